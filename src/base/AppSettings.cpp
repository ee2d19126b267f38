#include "base/AppSettings.h"

#include "base/RegistryBatch.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"

namespace velkaro {

namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

// One key of the product root at a time, created when a value of another key comes.
class ProductKeys {
public:
    explicit ProductKeys(RegistryStore& store) : key_(store) {}

    RegistryKey& at(std::string_view relative) {
        if (!opened_ || relative != relative_) {
            key_.create(kUser, registry::productKey(relative));
            relative_ = relative;
            opened_ = true;
        }
        return key_;
    }

private:
    RegistryKey key_;  // closing it commits its writes
    std::string_view relative_;
    bool opened_ = false;
};

}  // namespace

AppSettings::AppSettings() {
    for (const SettingEntry& e : settingTable()) {
        if (e.kind == SettingKind::Word) {
            e.word.writable(*this).store(e.wordDefault);
        } else {
            e.text.writable(*this).set(std::string(e.textDefault));
        }
    }
}

void AppSettings::loadMailAccountDefaults(RegistryStore& store) {
    RegistryKey key(store);
    std::string account;
    key.open(kUser, registry::kAccountManager);
    key.readString("Default Mail Account", account, "00000001");
    key.close();
    std::string server;
    std::uint32_t port = kDefaultSmtpPort;
    key.open(kUser, std::string(registry::kAccounts) + "\\" + account);
    key.readString("SMTP Server", server, kExampleSmtpHost);
    key.readDword("SMTP Port", port, kDefaultSmtpPort);
    key.close();
    defaultSmtpHost.set(server);
    defaultSmtpPort.store(port);
}

void AppSettings::load(RegistryStore& store) {
    // A first start creates the twelve keys; one batch makes that one file replace.
    RegistryBatch batch(store);
    // The default mail account supplies the defaults of the SMTP server and port.
    loadMailAccountDefaults(store);
    {  // the last key closes, and so joins the batch, at the end of this block
        ProductKeys keys(store);
        for (const SettingEntry& e : settingTable()) {
            RegistryKey& key = keys.at(e.key);
            if (e.kind == SettingKind::Word) {
                std::uint32_t value = 0;
                key.readDword(e.name, value, defaultWord(e.id));
                e.word.writable(*this).store(value);
            } else {
                std::string value;
                key.readString(e.name, value, defaultText(e.id));
                e.text.writable(*this).set(std::move(value));
            }
        }
    }
    // Systems before version 5 have no balloons and no layered windows. In memory only.
    if (osMajorVersion.load() < 5) {
        visual.balloon.store(0);
        general.balloonTipsActive.store(0);
        general.windowFxActive.store(0);
    }
    batch.finish();  // a failed write is not reported: reads already have their values
    changed.notify();
}

bool AppSettings::save(RegistryStore& store, const SettingWrites& writes) {
    RegistryBatch batch(store);
    {  // the last key closes, and so joins the batch, at the end of this block
        ProductKeys keys(store);
        for (const SettingWrites::Write& w : writes.writes()) {
            const SettingEntry& e = settingEntry(w.id);
            RegistryKey& key = keys.at(e.key);
            if (e.kind == SettingKind::Word) {
                e.word.writable(*this).store(w.word);
                key.writeDword(e.name, w.word);
            } else {
                e.text.writable(*this).set(w.text);
                key.writeString(e.name, w.text);
            }
        }
    }
    const bool written = batch.finish();
    changed.notify();
    return written;
}

std::uint32_t AppSettings::defaultWord(SettingId id) const {
    const SettingEntry& e = settingEntry(id);
    return e.defaultSource == DefaultSource::MailAccount ? defaultSmtpPort.load() : e.wordDefault;
}

std::string AppSettings::defaultText(SettingId id) const {
    const SettingEntry& e = settingEntry(id);
    return e.defaultSource == DefaultSource::MailAccount ? defaultSmtpHost.get()
                                                         : std::string(e.textDefault);
}

std::uint32_t AppSettings::effectiveWord(SettingId id) const {
    const SettingEntry& e = settingEntry(id);
    const std::uint32_t value = word(id).load();
    if (e.range.contains(value)) {
        return value;
    }
    // The mail account's port can be out of range too; then the table's default holds.
    const std::uint32_t fallback = defaultWord(id);
    return e.range.contains(fallback) ? fallback : e.wordDefault;
}

}  // namespace velkaro
