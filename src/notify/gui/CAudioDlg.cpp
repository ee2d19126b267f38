/*
 * Lets the user pick the three parts of the spoken notice, working on copy_, the page's own set of
 * list positions. The constructor fills copy_ from the settings, initialisePage shows it in the
 * boxes, validate reads the boxes back and apply saves it. apply does not look at the boxes, so
 * validate has to run first for a new choice to be saved. lists(), copy_ and lists_ are matched by
 * index alone and must keep the same order.
 */
#include "notify/gui/CAudioDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QStringList>
#include <QVBoxLayout>

#include "base/AppSettings.h"
#include "base/SettingWrites.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

// One combo box and its setting. What is stored is the position in items, not the words: for the
// prefix, 0 is "-" and 2 is "warning". Reordering the items or inserting one in the middle changes
// what an already saved number selects.
struct List {
    const char* label;
    int id;
    const char* name;
    SettingId setting;
    QStringList items;
};

const std::array<List, 3>& lists() {
    // Built at the first call and kept until the program ends, so references to its rows stay
    // valid.
    static const std::array<List, 3> kLists = {{
        {"1) Prefix",
         res::kAudioPrefix,
         "prefix",
         SettingId::AudioPrefix,
         {QStringLiteral("-"), QStringLiteral("attention"), QStringLiteral("warning")}},
        {"2) Resource",
         res::kAudioResource,
         "resource",
         SettingId::AudioResource,
         {QStringLiteral("-"), QStringLiteral("resource [resource] triggered"),
          QStringLiteral("[resource] triggered"), QStringLiteral("[resource]")}},
        {"3) IP",
         res::kAudioIp,
         "ip",
         SettingId::AudioIp,
         {QStringLiteral("-"), QStringLiteral("on IP [IP]"), QStringLiteral("IP [IP]"),
          QStringLiteral("[last group of digits in IP]")}},
    }};
    return kLists;
}

}  // namespace

CAudioDlg::CAudioDlg(AppSettings& settings, RegistryStore& store)
    : CMyPropertyPage(res::kAudioPage, QStringLiteral("Audio")),
      settings_(settings),
      store_(store) {
    auto* outer = new QVBoxLayout(this);
    auto* pattern = new QGroupBox(QStringLiteral("Play Pattern"), this);
    auto* form = new QFormLayout(pattern);
    for (std::size_t i = 0; i < lists().size(); ++i) {
        const List& list = lists()[i];
        // A stored index beyond its list shows as the list's default.
        copy_[i] = settings.effectiveWord(list.setting);
        auto* box = new QComboBox(pattern);
        ui::assignControlId(box, list.id, QString::fromLatin1(list.name));
        box->addItems(list.items);
        form->addRow(QString::fromLatin1(list.label), box);
        lists_[i] = box;
    }
    outer->addWidget(pattern);
    outer->addStretch(1);
}

void CAudioDlg::initialisePage() {
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        // Shows copy_ rather than the settings, so a choice that validate() has taken but apply()
        // has not yet saved is kept.
        lists_[i]->setCurrentIndex(static_cast<int>(copy_[i]));
    }
}

bool CAudioDlg::validate() {
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        // currentIndex() is -1 when nothing is selected, which would turn into 4294967295 as an
        // unsigned word; it is raised to 0, the "-" entry.
        copy_[i] = static_cast<std::uint32_t>(std::max(lists_[i]->currentIndex(), 0));
    }
    return true;
}

void CAudioDlg::apply() {
    // Prefix, Resource, IP: start-up reads the last as "IP", the same value as "Ip".
    SettingWrites writes;
    for (std::size_t i = 0; i < lists().size(); ++i) {
        writes.word(lists()[i].setting, copy_[i]);
    }
    settings_.save(store_, writes);
}

}  // namespace velkaro
