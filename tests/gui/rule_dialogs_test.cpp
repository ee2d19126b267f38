// The Rules and Add Rule dialogs, driven by their control numbers.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QKeyEvent>

#include "gui/ListDialogTestSupport.h"
#include "rules/RuleChecks.h"
#include "rules/gui/CAddRuleDlg.h"
#include "rules/gui/CLocalTriggersDlg.h"
#include "rules/gui/CRulesDlg.h"
#include "rules/gui/TriggerForm.h"

namespace velkaro {
namespace {

using test::click;
using test::control;
using test::itemsOf;
using test::textOf;
using test::type;

// Opens the dialogs over a known set of hosts, rules and histories, works them by clicks and typed
// text, and compares the prompts, the settings in memory and the store. The Rules dialog edits a
// copy of the rules that is stored on OK, while Add Rule hands its rule back and stores its
// histories by itself. Where one dialog opens another, test::whileModal() runs its first function
// to open it and its second while it is up. The rule built here watches CPU and memory and has
// local triggers and two actions, which gives each line of the summary something to show.
RuleEntry storedRule(std::string name, std::string host) {
    RuleEntry r;
    r.Name = std::move(name);
    r.Host = std::move(host);
    r.ConditionCpu = 1;
    r.ConditionMemory = 1;
    r.ExceedValue = 30;
    r.LocalTriggers = 1;
    r.triggers[ResourceKind::CpuLoad] = 75;
    r.ActionVisual = 1;
    r.ActionEmail = 1;
    r.EmailAddress = "ops@example.org";
    return r;
}

class RuleDialogsTest : public testing::Test {
protected:
    RuleDialogsTest() {
        HostEntry web;
        web.text = "web1";
        HostEntry range;
        range.text = "10.0.0.1 - 10.0.0.9";
        // "old-host", the host of the rule "Gone" below, is missing from this list, which gives
        // one test a rule whose host no longer exists.
        HostListStore(f.store).writeEntries({web, range});
        // Rows 0, 1 and 2 of the rules list, in this order; the tests pick rules by these numbers.
        RuleStore(f.store).writeRules({storedRule("Busy", "web1"), storedRule("Gone", "old-host"),
                                       storedRule("Net", "web1")});
        RuleStore(f.store).writeHistory(RuleHistory::Name, {"Busy", "Disk full", "Net"});
        RuleStore(f.store).writeHistory(RuleHistory::Email, {"a@example.org", "ops@example.org"});
    }
    void openRules() {
        // Replaces any dialog opened before, so pointers to its widgets end here. The last
        // function stands for the evaluator's reload and just counts the calls.
        rules = std::make_unique<CRulesDlg>(
            CRulesDlg::Deps{f.settings, f.store, f.prompt, [this] { ++f.reloads; }}, nullptr);
        rules->show();
    }
    // Opens Add Rule without the Rules dialog. The caller keeps the dialog to read result() and
    // rule() after OK.
    std::unique_ptr<CAddRuleDlg> openAddRule() {
        auto dialog = std::make_unique<CAddRuleDlg>(
            CAddRuleDlg::Deps{f.settings, f.store, f.prompt}, nullptr);
        dialog->show();
        return dialog;
    }
    void selectRows(std::initializer_list<int> rows) {
        QListWidget* list = rules->list();
        // Makes the given rows the whole selection. setSelected() does not move the current row,
        // so a test that relies on the current row sets it too.
        list->clearSelection();
        for (int row : rows) list->item(row)->setSelected(true);
    }
    QStringList ruleNames() { return itemsOf(rules.get(), res::kRulesList); }
    // Adds to the selection without clearing it. As the tests show, row 0 is CPU, 1 is disk and 3
    // is network.
    static void selectResources(QWidget* addRule, std::initializer_list<int> rows) {
        auto* list = control<QListWidget>(addRule, res::kAddRuleResources);
        for (int row : rows) list->item(row)->setSelected(true);
    }

    // Declared before the dialog, which uses the fixture's settings, store and prompt and so must
    // go first.
    test::ListDialogFixture f;
    std::unique_ptr<CRulesDlg> rules;
};

TEST_F(RuleDialogsTest, OneSelectedRuleShowsItsSummaryAndTwoNeedOneConfirmationToGo) {
    openRules();
    EXPECT_EQ(ruleNames(), (QStringList{"Busy", "Gone", "Net"}));
    EXPECT_FALSE(control<QPushButton>(rules.get(), res::kRulesDelete)->isEnabled());
    selectRows({0});
    EXPECT_TRUE(control<QPushButton>(rules.get(), res::kRulesEdit)->isEnabled());
    EXPECT_EQ(textOf(rules.get(), res::kRulesHost), QStringLiteral("web1"));
    EXPECT_EQ(textOf(rules.get(), res::kRulesResources), QStringLiteral("CPU, Memory"));
    EXPECT_EQ(textOf(rules.get(), res::kRulesActions),
              QStringLiteral("Visual, Email (ops@example.org)"));
    EXPECT_EQ(textOf(rules.get(), res::kRulesExceed), QStringLiteral("30 seconds"));
    EXPECT_EQ(textOf(rules.get(), res::kRulesTriggers), QStringLiteral("Local"));

    // With two rows, Edit is off because it needs exactly one rule, Delete stays on, and the
    // summary is emptied and greyed.
    selectRows({0, 2});
    EXPECT_FALSE(control<QPushButton>(rules.get(), res::kRulesEdit)->isEnabled());
    EXPECT_TRUE(control<QPushButton>(rules.get(), res::kRulesDelete)->isEnabled());
    EXPECT_EQ(textOf(rules.get(), res::kRulesHost), QString());
    EXPECT_FALSE(control<QLabel>(rules.get(), res::kRulesHost)->isEnabled());
    click(rules.get(), res::kRulesDelete);
    // One question covers both rules; the exact comparison would fail on a second prompt.
    EXPECT_EQ(f.prompt.shown(),
              std::vector<std::string>{"This will delete the selected rules from the list, are you "
                                       "sure?"});
    EXPECT_EQ(f.prompt.icons(), std::vector<PromptIcon>{PromptIcon::Question});
    EXPECT_EQ(ruleNames(), QStringList{"Gone"});

    selectRows({0});
    // The key goes to the list itself, where "Gone" is the one rule left.
    QTest::keyClick(rules->list(), Qt::Key_Delete);
    EXPECT_TRUE(ruleNames().isEmpty()) << "the Delete key asks the same";
    // All three rules are still in the store, since the deletions so far touched the dialog's
    // copy.
    EXPECT_EQ(f.storedRules().size(), 3u) << "nothing stored before OK";

    // Every rule deleted and OK with rules active: an empty list, and the evaluator reloads.
    control<QCheckBox>(rules.get(), res::kRulesActive)->setChecked(true);
    // Read after the box is checked and before OK, so the difference is what OK wrote.
    const std::uint64_t before = f.store.fileReplaceCount();
    click(rules.get(), res::kIdOk);
    EXPECT_EQ(f.store.fileReplaceCount(), before + 1) << "RulesActive and the rules in one commit";
    EXPECT_TRUE(f.storedRules().empty());
    EXPECT_EQ(f.settings.rules.rulesActive.load(), 1u);
    EXPECT_EQ(f.reloads, 1);
}

TEST_F(RuleDialogsTest, OkWithRulesInactiveStoresThemWithoutAReload) {
    // Starts with the rules on, so OK has a real change to store.
    f.settings.rules.rulesActive = 1;
    openRules();
    control<QCheckBox>(rules.get(), res::kRulesActive)->setChecked(false);
    click(rules.get(), res::kIdOk);
    EXPECT_EQ(f.settings.rules.rulesActive.load(), 0u);
    EXPECT_EQ(f.reloads, 0);
    EXPECT_EQ(f.storedRules().size(), 3u);
}

// Storing RulesActive wakes a resting evaluator at once, so the reload is asked for while
// the switch is still off: the first pass then starts every exceed time afresh.
TEST_F(RuleDialogsTest, SwitchingRulesOnAsksForTheReloadBeforeTheSwitchIsStored) {
    // If the switch were on already, the callback would see 1 in either order and the test would
    // prove nothing.
    ASSERT_EQ(f.settings.rules.rulesActive.load(), 0u);
    std::vector<std::uint32_t> activeAtReload;
    // Built by hand because the callback of openRules() only counts, while this one notes the
    // switch at the moment of the reload.
    rules = std::make_unique<CRulesDlg>(
        CRulesDlg::Deps{f.settings, f.store, f.prompt,
                        [this, &activeAtReload] {
                            activeAtReload.push_back(f.settings.rules.rulesActive.load());
                        }},
        nullptr);
    rules->show();
    control<QCheckBox>(rules.get(), res::kRulesActive)->setChecked(true);
    click(rules.get(), res::kIdOk);
    // One entry, so one reload, and it is 0, so the switch was still off. Storing first would give
    // 1.
    EXPECT_EQ(activeAtReload, std::vector<std::uint32_t>{0});
    EXPECT_EQ(f.settings.rules.rulesActive.load(), 1u);
}

TEST_F(RuleDialogsTest, TheRecoveryNoticeBoxIsStoredWithTheRulesInOneCommit) {
    openRules();
    auto* recovery = control<QCheckBox>(rules.get(), res::kRulesRecoveryNotice);
    EXPECT_FALSE(recovery->isChecked()) << "off unless the file says otherwise";
    EXPECT_FALSE(recovery->toolTip().isEmpty());
    recovery->setChecked(true);
    const std::uint64_t before = f.store.fileReplaceCount();
    click(rules.get(), res::kIdOk);
    EXPECT_EQ(f.store.fileReplaceCount(), before + 1);
    EXPECT_EQ(f.settings.rules.recoveryNotice.load(), 1u);
    // Fresh settings loaded from the store show that the value was written and not just set in
    // f.settings.
    AppSettings reread;
    reread.load(f.store);
    EXPECT_EQ(reread.rules.recoveryNotice.load(), 1u);

    // Destroys the first dialog, and with it the box that "recovery" points to; hence the new
    // lookup below.
    openRules();
    EXPECT_TRUE(control<QCheckBox>(rules.get(), res::kRulesRecoveryNotice)->isChecked());
    control<QCheckBox>(rules.get(), res::kRulesRecoveryNotice)->setChecked(false);
    click(rules.get(), res::kIdCancel);
    EXPECT_EQ(f.settings.rules.recoveryNotice.load(), 1u) << "Cancel stores nothing";
}

TEST_F(RuleDialogsTest, EditingARuleWhoseHostHasGoneAsksForAHost) {
    openRules();
    selectRows({1});
    // Selecting the row does not make it current, and the test later checks that the current row
    // is still 1 after the edit.
    rules->list()->setCurrentRow(1);
    ASSERT_TRUE(test::whileModal(
        [&] { click(rules.get(), res::kRulesEdit); },
        [&](QWidget* edit) {
            EXPECT_EQ(edit->windowTitle(), QStringLiteral("Edit Rule"));
            EXPECT_EQ(control<QComboBox>(edit, res::kAddRuleName)->currentText(),
                      QStringLiteral("Gone"));
            // No item matches "old-host", so nothing is chosen; a wrong preselection would quietly
            // move the rule to another host.
            EXPECT_EQ(control<QComboBox>(edit, res::kAddRuleHost)->currentIndex(), -1);
            // Triggers and address are open for input at once because the stored rule has local
            // triggers and the e-mail action on.
            EXPECT_TRUE(control<QPushButton>(edit, res::kAddRuleTriggers)->isEnabled());
            EXPECT_TRUE(control<QComboBox>(edit, res::kAddRuleEmailAddress)->isEnabled());
            // The refusal has to leave the dialog open, as the second OK below is clicked in the
            // same one.
            click(edit, res::kIdOk);
            EXPECT_EQ(f.prompt.shown(),
                      std::vector<std::string>{"You must select a host or IP range to monitor"});
            EXPECT_EQ(f.prompt.icons(), std::vector<PromptIcon>{PromptIcon::None});
            EXPECT_TRUE(edit->isVisible());
            // Item 1 is the IP range.
            control<QComboBox>(edit, res::kAddRuleHost)->setCurrentIndex(1);
            click(edit, res::kIdOk);
        }));
    // copy() is the Rules dialog's working copy; nothing has been stored at this point.
    EXPECT_EQ(rules->copy().rules[1].Host, "10.0.0.1 - 10.0.0.9");
    // 75 comes from the rule itself: editing must not fill in the global trigger values as adding
    // does.
    EXPECT_EQ(rules->copy().rules[1].triggers[ResourceKind::CpuLoad], 75u) << "its own values";
    EXPECT_EQ(rules->list()->currentRow(), 1);
    EXPECT_EQ(textOf(rules.get(), res::kRulesHost), QStringLiteral("10.0.0.1 - 10.0.0.9"));
}

TEST_F(RuleDialogsTest, WithAnEmptyHostListAddRefusesAndTheListStaysAsItWas) {
    // Overwrites the two hosts from the constructor, before the dialog opens.
    HostListStore(f.store).writeEntries({});
    openRules();
    // False means that no dialog came up. Should one appear after all, the second function closes
    // it so that the test does not hang.
    EXPECT_FALSE(test::whileModal([&] { click(rules.get(), res::kRulesAdd); },
                                  [](QWidget* modal) { modal->close(); }));
    EXPECT_EQ(f.prompt.shown(),
              std::vector<std::string>{
                  "You must first add a host in the host list to which the rule can be applied "
                  "for"});
    EXPECT_EQ(ruleNames().size(), 3);
}

TEST_F(RuleDialogsTest, TheChecksSpeakInTheirOrder) {
    auto add = openAddRule();
    EXPECT_EQ(add->windowTitle(), QStringLiteral("Add Rule"));
    EXPECT_EQ(control<QLineEdit>(add.get(), res::kAddRuleExceed)->text(), QStringLiteral("15"));
    EXPECT_EQ(control<QComboBox>(add.get(), res::kAddRuleHost)->currentText(),
              QStringLiteral("web1"));
    EXPECT_EQ(itemsOf(add.get(), res::kAddRuleHost), (QStringList{"web1", "10.0.0.1 - 10.0.0.9"}));
    // Presses OK and returns the first message, or an empty string if there was none. Each refusal
    // keeps the dialog open, so the steps below mend one fault at a time and meet the next check.
    const auto okSays = [&]() {
        f.prompt.clear();
        click(add.get(), res::kIdOk);
        const auto shown = f.prompt.shown();
        return shown.empty() ? std::string() : shown.front();
    };
    // Name, resource and action are missing too at this point, so the message proves that the
    // exceed time is checked first. 3601 is just past the limit.
    type(add.get(), res::kAddRuleExceed, QStringLiteral("3601"));
    EXPECT_EQ(okSays(), "Please enter an integer between 1 and 3600.");
    type(add.get(), res::kAddRuleExceed, QStringLiteral("60"));
    EXPECT_EQ(okSays(), "You have to enter a name for this rule");
    // Differs only in case from "Disk full" in the history, which the check of the history below
    // builds on.
    type(add.get(), res::kAddRuleName, QStringLiteral("disk FULL"));
    EXPECT_EQ(okSays(), "You must select at least one resource to monitor");
    selectResources(add.get(), {1});
    EXPECT_EQ(okSays(), "You must select at least one action to execute");
    click(add.get(), res::kAddRuleEmail);
    // An address without an @ sign is refused while the e-mail action is on.
    type(add.get(), res::kAddRuleEmailAddress, QStringLiteral("opsexample.org"));
    EXPECT_EQ(okSays(), "You must enter a valid email address to use email notification");
    // A second click switches e-mail off again, so the bad address no longer stands in the way;
    // the visual notice then supplies the needed action.
    click(add.get(), res::kAddRuleEmail);
    click(add.get(), res::kAddRuleVisual);
    EXPECT_EQ(okSays(), "") << "a visual notice needs no address";
    EXPECT_EQ(add->result(), QDialog::Accepted);
    const RuleEntry& rule = add->rule();
    EXPECT_EQ(rule.Name, "disk FULL");
    EXPECT_EQ(rule.Host, "web1");
    EXPECT_EQ(rule.ConditionDisk, 1u);
    EXPECT_EQ(rule.ConditionCpu, 0u);
    EXPECT_EQ(rule.ExceedValue, 60u);
    EXPECT_EQ(rule.ActionEmail, 0u);
    EXPECT_EQ(rule.EmailAddress, "opsexample.org") << "kept though e-mail is off";
    EXPECT_EQ(f.storedHistory(RuleHistory::Name),
              (std::vector<std::string>{"Busy", "Disk full", "Net"}))
        << "a name differing only in case is not added again";
    EXPECT_EQ(f.storedHistory(RuleHistory::Email),
              (std::vector<std::string>{"a@example.org", "ops@example.org"}))
        << "the e-mail history is written only with the e-mail notice";
}

TEST_F(RuleDialogsTest, ANewRulesLocalTriggersStartAsTheGlobalValues) {
    // Set before the dialog opens, as a new rule takes these over as its starting values.
    f.settings.trigger(ResourceKind::CpuLoad).store(90);
    f.settings.trigger(ResourceKind::CpuProcess).store(400);
    f.settings.trigger(ResourceKind::MemUsed).store(1800);
    auto add = openAddRule();
    // The button opens the trigger values only once the local triggers box is checked.
    EXPECT_FALSE(control<QPushButton>(add.get(), res::kAddRuleTriggers)->isEnabled());
    click(add.get(), res::kAddRuleLocalTriggers);
    EXPECT_TRUE(control<QPushButton>(add.get(), res::kAddRuleTriggers)->isEnabled());

    click(add.get(), res::kAddRuleTriggers);  // no resource yet
    EXPECT_EQ(f.prompt.shown(),
              std::vector<std::string>{"You must select at least one resource to monitor"});
    selectResources(add.get(), {0});
    ASSERT_TRUE(test::whileModal(
        [&] { click(add.get(), res::kAddRuleTriggers); },
        [&](QWidget* modal) {
            // The cast gives access to form() and also proves which dialog came up. A failed
            // ASSERT leaves just this function, not the test.
            auto* local = dynamic_cast<CLocalTriggersDlg*>(modal);
            ASSERT_NE(local, nullptr);
            TriggerForm& form = local->form();
            EXPECT_EQ(form.box(ResourceKind::CpuLoad)->text(), QStringLiteral("90"));
            EXPECT_EQ(form.box(ResourceKind::CpuProcess)->text(), QStringLiteral("400"));
            EXPECT_EQ(form.box(ResourceKind::MemUsed)->text(), QStringLiteral("1800"));
            EXPECT_TRUE(form.box(ResourceKind::CpuLoad)->isEnabled());
            // The box still shows 1800 though it cannot be edited, and that value ends up in the
            // rule all the same.
            EXPECT_FALSE(form.box(ResourceKind::MemUsed)->isEnabled()) << "memory not watched";
            // The only trigger changed: CPU load goes from 90 to 80, the others keep the global
            // values.
            form.box(ResourceKind::CpuLoad)->setText(QStringLiteral("80"));
            click(modal, res::kIdOk);
        }));
    type(add.get(), res::kAddRuleName, QStringLiteral("Busy"));
    click(add.get(), res::kAddRuleAudio);
    click(add.get(), res::kIdOk);
    ASSERT_EQ(add->result(), QDialog::Accepted);
    EXPECT_EQ(add->rule().LocalTriggers, 1u);
    EXPECT_EQ(add->rule().triggers[ResourceKind::CpuLoad], 80u);
    EXPECT_EQ(add->rule().triggers[ResourceKind::CpuProcess], 400u) << "not twelve zeros";
    EXPECT_EQ(add->rule().triggers[ResourceKind::MemUsed], 1800u);
}

TEST_F(RuleDialogsTest, ASwitchClickedWithABadExceedTimeChangesNothing) {
    auto add = openAddRule();
    // Just below the lowest allowed value, 1.
    type(add.get(), res::kAddRuleExceed, QStringLiteral("0"));
    click(add.get(), res::kAddRuleEmail);
    EXPECT_EQ(f.prompt.shown(),
              std::vector<std::string>{"Please enter an integer between 1 and 3600."});
    // The click alone would have checked the box; because the exceed time is refused, it is
    // unchecked again and the address stays closed.
    EXPECT_FALSE(control<QCheckBox>(add.get(), res::kAddRuleEmail)->isChecked());
    EXPECT_FALSE(control<QComboBox>(add.get(), res::kAddRuleEmailAddress)->isEnabled());
    type(add.get(), res::kAddRuleExceed, QStringLiteral("10"));
    click(add.get(), res::kAddRuleEmail);
    EXPECT_TRUE(control<QComboBox>(add.get(), res::kAddRuleEmailAddress)->isEnabled());
}

TEST_F(RuleDialogsTest, TheDeleteKeyInADroppedDownHistoryRemovesTheItemAndStoresAtOnce) {
    auto add = openAddRule();
    // Works on the opened list of the combo box. The key goes to the list's view, because in the
    // edit line Delete would remove typed text instead.
    const auto deleteRow = [&](int id, int row) {
        QComboBox* box = control<QComboBox>(add.get(), id);
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(row, 0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack and is handled before the list closes.
        QApplication::sendEvent(box->view(), &press);
        box->hidePopup();
    };
    // Text that is in neither history nor list, to show that removing an item leaves the edit line
    // alone.
    type(add.get(), res::kAddRuleName, QStringLiteral("typed"));
    // Row 1 is "Disk full".
    deleteRow(res::kAddRuleName, 1);
    EXPECT_EQ(itemsOf(add.get(), res::kAddRuleName), (QStringList{"Busy", "Net"}));
    EXPECT_EQ(control<QComboBox>(add.get(), res::kAddRuleName)->currentText(),
              QStringLiteral("typed"));
    // Read while the dialog is still open: the removal did not wait for OK.
    EXPECT_EQ(f.storedHistory(RuleHistory::Name), (std::vector<std::string>{"Busy", "Net"}));
    deleteRow(res::kAddRuleEmailAddress, 0);
    EXPECT_EQ(f.storedHistory(RuleHistory::Email), std::vector<std::string>{"ops@example.org"});
    click(add.get(), res::kIdCancel);
    EXPECT_EQ(f.storedHistory(RuleHistory::Email), std::vector<std::string>{"ops@example.org"})
        << "kept, whatever the dialog ends with";
}

TEST_F(RuleDialogsTest, AnAddedRuleGoesToTheEndAndEveryRuleIsStoredOnOk) {
    openRules();
    ASSERT_TRUE(test::whileModal([&] { click(rules.get(), res::kRulesAdd); },
                                 [&](QWidget* add) {
                                     type(add, res::kAddRuleName, QStringLiteral("Mail me"));
                                     // Row 3 is the network, seen below as ConditionNetwork.
                                     selectResources(add, {3});
                                     control<QComboBox>(add, res::kAddRuleHost)->setCurrentIndex(1);
                                     // The address box is disabled until the e-mail action is on,
                                     // so this click comes before the typing.
                                     click(add, res::kAddRuleEmail);
                                     type(add, res::kAddRuleEmailAddress,
                                          QStringLiteral("new@example.org"));
                                     click(add, res::kIdOk);
                                 }));
    // Rules keep the order in which they were added; the histories below are sorted instead, with
    // "Mail me" between "Disk full" and "Net".
    EXPECT_EQ(ruleNames(), (QStringList{"Busy", "Gone", "Net", "Mail me"}));
    // Both histories were stored by the OK of Add Rule, before the Rules dialog itself is
    // confirmed.
    EXPECT_EQ(f.storedHistory(RuleHistory::Email),
              (std::vector<std::string>{"a@example.org", "new@example.org", "ops@example.org"}));
    EXPECT_EQ(f.storedHistory(RuleHistory::Name),
              (std::vector<std::string>{"Busy", "Disk full", "Mail me", "Net"}));
    // Only this OK puts the new rule in the store, along with the three that were there.
    click(rules.get(), res::kIdOk);
    const std::vector<RuleEntry> stored = f.storedRules();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3].Name, "Mail me");
    EXPECT_EQ(stored[3].Host, "10.0.0.1 - 10.0.0.9");
    EXPECT_EQ(stored[3].ConditionNetwork, 1u);
    EXPECT_EQ(stored[3].ActionEmail, 1u);
    EXPECT_EQ(stored[3].EmailAddress, "new@example.org");
    EXPECT_EQ(stored[0], f.storedRules()[0]);
}

}  // namespace
}  // namespace velkaro
