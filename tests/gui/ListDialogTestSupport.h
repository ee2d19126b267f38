#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <string>

#include "app/gui/ListDialogs.h"
#include "base/AppSettings.h"
#include "base/WorkerSet.h"
#include "gui/GuiTestSupport.h"
#include "gui/SheetTestSupport.h"
#include "hosts/HostListStore.h"
#include "platform/registry/RegistryStore.h"
#include "resources/ResourceIds.h"
#include "rules/RuleStore.h"
#include "support/FakeResolver.h"
#include "support/RecordingPrompt.h"
#include "support/ScriptedSource.h"
#include "support/TempDir.h"
#include "ui/ControlId.h"

namespace velkaro::test {

// A resolver whose look-ups can be held at a gate, to catch a worker inside its first step.
class GateResolver final : public net::Resolver {
public:
    net::FakeResolver names;

    std::optional<std::string> resolve(const std::string& host) override {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            --waiting_;
        }
        return names.resolve(host);
    }
    std::optional<std::string> reverse(const std::string& ipv4) override {
        return names.reverse(ipv4);
    }
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Waits (at most five seconds) until a look-up waits at the closed gate.
    bool waitForCaller() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return waiting_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
};

// What the host and rule dialogs work with, in a folder of their own: the settings file,
// scripted hosts behind the router, a resolver without DNS, a prompt that records, and
// the workers of the look-ups (ended first, before what they use).
struct ListDialogFixture {
    TempDir dir;
    RegistryStore store{dir.path() / "config"};
    AppSettings settings;
    RecordingPrompt prompt;
    GateResolver resolver;
    perf::ScriptedSource scripted;
    perf::SourceRouter router{{&scripted, &scripted}, {&scripted, &scripted}};
    int reloads = 0;
    std::vector<std::pair<bool, bool>> hostListChanges;
    WorkerSet workers;

    ListDialogFixture() {
        guiApp();
        settings.load(store);
        perf::routeScriptedHosts(router, scripted);
    }
    ~ListDialogFixture() { resolver.open(); }

    // A complete scripted host with a name.
    void addHost(const std::string& name, const std::string& address) {
        resolver.names.add(name, address);
        scripted.host(address).standard();
    }

    HostLookupDeps lookup() { return {resolver, router, &router}; }

    ListDialogContext context() {
        return ListDialogContext{
            .settings = settings,
            .store = store,
            .prompt = prompt,
            .lookup = lookup(),
            .lookups = workers,
            .hostListChanged = [this](bool b, bool a) { hostListChanges.emplace_back(b, a); },
            .reloadRules = [this] { ++reloads; }};
    }

    // What a second reader finds in the settings file.
    std::vector<HostEntry> storedEntries() {
        RegistryStore reader(dir.path() / "config");
        return HostListStore(reader).readEntries();
    }
    std::vector<RuleEntry> storedRules() {
        RegistryStore reader(dir.path() / "config");
        const RuleStore rules(reader);
        return rules.readRules(rules.readCount());
    }
    std::vector<std::string> storedHistory(RuleHistory history) {
        RegistryStore reader(dir.path() / "config");
        return RuleStore(reader).readHistory(history);
    }
};

template <class T>
T* control(QWidget* root, int id) {
    return ui::findControlAs<T>(root, id);
}
inline void click(QWidget* root, int id) {
    QAbstractButton* button = control<QAbstractButton>(root, id);
    if (button != nullptr) {
        button->click();
    }
}
inline void type(QWidget* root, int id, const QString& text) {
    if (QLineEdit* edit = control<QLineEdit>(root, id)) {
        edit->setText(text);
    } else if (QComboBox* box = control<QComboBox>(root, id)) {
        box->setEditText(text);
    }
}
inline QString textOf(QWidget* root, int id) {
    const QLabel* label = control<QLabel>(root, id);
    return label != nullptr ? label->text() : QString();
}
inline QStringList itemsOf(QWidget* root, int id) {
    QStringList items;
    if (QListWidget* list = control<QListWidget>(root, id)) {
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    } else if (QComboBox* box = control<QComboBox>(root, id)) {
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    }
    return items;
}

}  // namespace velkaro::test
