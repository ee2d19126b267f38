// The Add Host dialog with its Progress window and the Host List dialog, driven by their
// control numbers against scripted hosts.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QRadioButton>

#include "app/gui/FleetModeSwitch.h"
#include "gui/ListDialogTestSupport.h"
#include "hosts/gui/CAddHostDlg.h"
#include "hosts/gui/CHostListDlg.h"
#include "hosts/gui/CProgressDlg.h"
#include "hosts/gui/HostListBox.h"
#include "monitor/gui/CMonitorDlg.h"
#include "rules/gui/CRulesDlg.h"
#include "support/MemoryMainWindowStore.h"
#include "ui/CSystemTray.h"
#include "ui/ControlToolTips.h"

namespace velkaro {
namespace {

using test::click;
using test::control;
using test::itemsOf;
using test::textOf;
using test::type;

class AddHostDialogTest : public testing::Test {
protected:
    AddHostDialogTest() {
        f.addHost("web1", "10.0.0.7");
        dialog = std::make_unique<CAddHostDlg>(deps(), nullptr);
        dialog->show();
    }

    // Every dialog made from this shares the fixture's store, prompt and workers, so the checks on
    // them see what any of the dialogs did.
    CAddHostDlg::Deps deps() { return {f.lookup(), f.store, f.prompt, f.workers}; }
    // Reads through a new store on the same directory, so the answer comes from what was written
    // to disk and not from what the fixture's store holds in memory.
    AddHostOptions storedOptions() {
        RegistryStore reader(f.dir.path() / "config");
        return HostListStore(reader).readAddHostOptions();
    }
    // When the input is good this opens the modal Progress window, and the call returns after that
    // window has closed. Tests can therefore check the result on the next line.
    void pressOk() { click(dialog.get(), res::kIdOk); }

    test::ListDialogFixture f;
    std::unique_ptr<CAddHostDlg> dialog;
};

// Each case breaks one rule: a character not allowed in a name, a range that ends where it starts,
// a range across two values of the third number, and a last number of 300, above 255. One message
// must come for each, and the same dialog stays open for the next.
TEST_F(AddHostDialogTest, RefusedInputNamesItsFaultAndKeepsTheDialogOpen) {
    struct Case {
        int mode;
        const char* name;
        const char* first;
        const char* last;
        const char* message;
    };
    const Case cases[] = {
        {res::kAddHostSingle, "a_b", "", "", "Invalid Hostname, IP address or NetBIOS name"},
        {res::kAddHostSingle, "server 01", "", "", "Invalid Hostname, IP address or NetBIOS name"},
        {res::kAddHostRange, "", "192.168.0.5", "192.168.0.5", "Invalid IP range"},
        {res::kAddHostRange, "", "192.168.0.5", "192.168.1.9",
         "IP addresses must be on the same C-net"},
        {res::kAddHostRange, "", "192.168.0.5", "192.168.0.300", "Invalid IP address"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the comparison below also proves that just one message was
        // shown.
        f.prompt.clear();
        // The mode is chosen before the typing, because a box takes text only while its own radio
        // button is on. Boxes that a case does not use are emptied, so nothing is left from the
        // case before.
        click(dialog.get(), c.mode);
        type(dialog.get(), res::kAddHostName, QString::fromLatin1(c.name));
        type(dialog.get(), res::kAddHostFirst, QString::fromLatin1(c.first));
        type(dialog.get(), res::kAddHostLast, QString::fromLatin1(c.last));
        pressOk();
        EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{c.message}) << c.name << c.first;
        EXPECT_EQ(f.prompt.icons(), std::vector<PromptIcon>{PromptIcon::Error});
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(f.workers.running(), 0u) << "nothing was looked up";
}

TEST_F(AddHostDialogTest, TheRadioButtonsChooseWhichBoxesTakeText) {
    EXPECT_TRUE(control<QRadioButton>(dialog.get(), res::kAddHostSingle)->isChecked());
    EXPECT_TRUE(control<QLineEdit>(dialog.get(), res::kAddHostName)->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(dialog.get(), res::kAddHostFirst)->isEnabled());
    click(dialog.get(), res::kAddHostRange);
    EXPECT_FALSE(control<QLineEdit>(dialog.get(), res::kAddHostName)->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(dialog.get(), res::kAddHostFirst)->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(dialog.get(), res::kAddHostLast)->isEnabled());

    // A second dialog given the text of a range must choose the range mode by itself and split the
    // text at the dash into the first and last address, without the spaces around it.
    CAddHostDlg edit(deps(), nullptr);
    edit.setEditText("10.0.0.1 - 10.0.0.9");
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit Host"));
    EXPECT_TRUE(control<QRadioButton>(&edit, res::kAddHostRange)->isChecked());
    EXPECT_EQ(control<QLineEdit>(&edit, res::kAddHostFirst)->text(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(control<QLineEdit>(&edit, res::kAddHostLast)->text(), QStringLiteral("10.0.0.9"));
    EXPECT_FALSE(control<QLineEdit>(&edit, res::kAddHostName)->isEnabled());
}

// The name is looked up and the host verified, so the entry carries its findings along with the
// text. The options are written as part of the same success.
TEST_F(AddHostDialogTest, AVerifiedHostEndsTheDialogWithItsFindingsAndStoresTheOptions) {
    // With this box off the entry keeps the typed name. The next test leaves it on, and the same
    // web1 is then stored as 10.0.0.7.
    control<QCheckBox>(dialog.get(), res::kAddHostStoreIp)->setChecked(false);
    type(dialog.get(), res::kAddHostName, QStringLiteral("web1"));
    pressOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(f.prompt.shown().empty());
    const HostEntry& found = dialog->entry();
    EXPECT_EQ(found.text, "web1") << "stored as typed";
    // One processor to a line, each line ended by a newline, with "All" last. The Host List splits
    // this text into the items of its chooser.
    EXPECT_EQ(found.cpu, "0\n1\nAll\n");
    EXPECT_EQ(found.bios, "12/03/01");
    const AddHostOptions options = storedOptions();
    EXPECT_EQ(options.AlwaysStoreIp, 0u);
    EXPECT_EQ(options.VerifyConnection, 1u);
}

// Verification is switched off but the name must still resolve, so an unknown name fails all the
// same. The dialog stays usable, and a second try with a good name ends it.
TEST_F(AddHostDialogTest, AFailedLookUpShowsItsMessageAndStoresNothing) {
    control<QCheckBox>(dialog.get(), res::kAddHostVerify)->setChecked(false);
    type(dialog.get(), res::kAddHostName, QStringLiteral("nowhere"));
    pressOk();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{"Could not resolve nowhere"});
    EXPECT_EQ(f.prompt.icons(), std::vector<PromptIcon>{PromptIcon::Error});
    // The box is off by now while the stored value is still 1: a failed attempt leaves the stored
    // options alone. After the second try succeeds the stored value is 0.
    EXPECT_EQ(storedOptions().VerifyConnection, 1u) << "the options are written only on success";

    // Another try with a name that resolves succeeds.
    f.prompt.clear();
    type(dialog.get(), res::kAddHostName, QStringLiteral("web1"));
    pressOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->entry().text, "10.0.0.7");
    EXPECT_EQ(storedOptions().VerifyConnection, 0u);
}

// The closed resolver holds the worker inside its look-up, so Cancel comes at a moment when the
// worker cannot stop. The dialog must return to editing at once, and the late failure must not
// bring up a message.
TEST_F(AddHostDialogTest, CancelLeavesTheWorkerToFinishItsStepSilently) {
    f.resolver.close();
    type(dialog.get(), res::kAddHostName, QStringLiteral("nowhere"));
    QString status;
    // The first function blocks in the modal loop of the Progress window; the second runs inside
    // that loop and drives the window. It has to close the window, or the first would never
    // return.
    ASSERT_TRUE(test::whileModal([&] { pressOk(); },
                                 [&](QWidget* modal) {
                                     ASSERT_NE(dialog->progress(), nullptr);
                                     EXPECT_EQ(modal, dialog->progress());
                                     // Makes sure the worker is really inside the look-up before
                                     // Cancel is pressed. Otherwise the test could cancel before
                                     // the worker had begun and prove nothing.
                                     EXPECT_TRUE(f.resolver.waitForCaller());
                                     // The status text reaches the window through the event loop,
                                     // so events are processed until it differs from the text the
                                     // window starts with.
                                     test::processUntil([&] {
                                         return dialog->progress()->status() !=
                                                QStringLiteral("Status...");
                                     });
                                     status = dialog->progress()->status();
                                     click(modal, res::kIdCancel);
                                 }));
    EXPECT_EQ(status, QStringLiteral("Looking up computer..."));
    EXPECT_EQ(dialog->progress(), nullptr);
    EXPECT_TRUE(dialog->isVisible()) << "back to editing";
    // The resolver is still closed, so the worker cannot have finished; a count of 1 shows that
    // Cancel returned without it.
    EXPECT_EQ(f.workers.running(), 1u) << "the dialog did not wait";

    f.resolver.open();  // the look-up fails now, but nobody waits for it any more
    // First the worker ends, then the test gives events another 50 ms. A message posted just
    // before the worker finished would show up in that time, so the empty prompt below means
    // something.
    ASSERT_TRUE(test::processUntil([&] { return f.workers.running() == 0; }));
    QTest::qWait(50);
    EXPECT_TRUE(f.prompt.shown().empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

// Goes one step further than the cancel test: the dialog itself is destroyed while its worker is
// in the look-up. The worker must not hold up the destructor or reach the dialog afterwards.
TEST_F(AddHostDialogTest, ClosingTheDialogNeverWaitsForItsWorker) {
    f.resolver.close();
    type(dialog.get(), res::kAddHostName, QStringLiteral("web1"));
    ASSERT_TRUE(test::whileModal([&] { pressOk(); },
                                 [&](QWidget* modal) {
                                     EXPECT_TRUE(f.resolver.waitForCaller());
                                     click(modal, res::kIdCancel);
                                 }));
    dialog.reset();  // while the worker is still inside its name look-up
    f.resolver.open();
    ASSERT_TRUE(test::processUntil([&] { return f.workers.running() == 0; }));
    QTest::qWait(50);  // what it posted is dropped, not delivered to the closed dialog
    EXPECT_TRUE(f.prompt.shown().empty());
}

// The Host List dialog on five stored entries, a to e; the second has its information.
class HostListDialogTest : public testing::Test {
protected:
    // The entries are written before the dialog opens, because it works on a copy it takes of the
    // stored list. Only "b" has findings. Its network cards are stored as eth1, eth0, out of
    // order, so that a test can see them sorted, and its stored disk choice is 1, the second line.
    HostListDialogTest() {
        f.addHost("web1", "10.0.0.7");
        std::vector<HostEntry> entries;
        for (const char* t : {"a", "b", "c", "d", "e"}) {
            HostEntry e;
            e.text = t;
            entries.push_back(e);
        }
        entries[1].windows = "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))";
        entries[1].cpu = "All\n";
        entries[1].disk = "0 vda\n1 vdb\nAll\n";
        entries[1].network = "eth1\neth0\n";
        entries[1].diskSel = 1;
        HostListStore(f.store).writeEntries(entries);
        f.settings.hosts.hostListInterval = 7;
        open();
    }
    // Also used in the middle of a test, after OK or Cancel, to see what a new dialog reads back.
    // The new dialog replaces the old one, so pointers to the old dialog's controls must not be
    // used after this.
    void open() {
        dialog = std::make_unique<CHostListDlg>(
            CHostListDlg::Deps{
                f.settings, f.store, f.prompt, {f.lookup(), f.store, f.prompt, f.workers}},
            nullptr);
        dialog->show();
    }
    QStringList order() { return itemsOf(dialog.get(), res::kHostListBox); }
    void select(int row) { dialog->list()->setCurrentRow(row); }
    // What the operator's drag of the current item onto the item at `row` delivers.
    void dropOnto(int row) {
        // The row dragged is the current one, so select() must come first. A row below 0 means the
        // empty space under the last item, found near the bottom of the viewport.
        HostListBox* list = dialog->list();
        const QPoint at = row >= 0 ? list->visualItemRect(list->item(row)).center()
                                   : QPoint(5, list->viewport()->height() - 2);
        const std::unique_ptr<QMimeData> data(
            list->model()->mimeData({list->model()->index(list->currentRow(), 0)}));
        ASSERT_NE(data, nullptr);
        // Enter, move and drop are sent straight to the viewport in the order Qt delivers them in
        // a real drag. A real drag would run its own event loop and need a moving mouse.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent over(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &over);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    QComboBox* chooser(int id) { return control<QComboBox>(dialog.get(), id); }
    // Joins the stored texts into one string, so an order reads as "abcde". It shows what has been
    // stored, while order() shows the items in the open dialog.
    std::string storedOrder() {
        std::string out;
        for (const HostEntry& e : f.storedEntries()) out += e.text;
        return out;
    }

    test::ListDialogFixture f;
    std::unique_ptr<CHostListDlg> dialog;
};

// The dragged entry lands just before the one it is dropped on, whether it moves up or down. So it
// never becomes the last entry by a drop on an item, and a drop below the last item changes
// nothing.
TEST_F(HostListDialogTest, DroppingAnEntryOnAnotherMovesItJustBefore) {
    select(2);
    dropOnto(0);
    EXPECT_EQ(order(), (QStringList{"c", "a", "b", "d", "e"}));
    EXPECT_EQ(dialog->list()->currentRow(), 0) << "the moved entry stays selected";
    select(1);  // "a" onto "b", the item just below it: nothing moves
    dropOnto(2);
    EXPECT_EQ(order(), (QStringList{"c", "a", "b", "d", "e"}));
    // Moving down, the target shifts once the entry is taken out: "c" leaves row 0, "d" goes from
    // row 3 to row 2, and "c" is put in at 2. Using 3 unchanged would put it after "d".
    select(0);
    dropOnto(3);
    EXPECT_EQ(order(), (QStringList{"a", "b", "c", "d", "e"}));
    select(1);
    dropOnto(-1);  // below the last item
    EXPECT_EQ(order(), (QStringList{"a", "b", "c", "d", "e"}));
    // "b" is dropped on "e" at row 4 and ends at row 3. The entries of the copy must move in step
    // with the items, or "b" would show the findings of another host.
    select(1);  // "b", with its information, onto the last
    dropOnto(4);
    EXPECT_EQ(order(), (QStringList{"a", "c", "d", "b", "e"}));
    EXPECT_EQ(dialog->copy().entries[3].cpu, "All\n") << "the entry's data moved with its item";
    EXPECT_EQ(storedOrder(), "abcde") << "nothing is stored before OK";
    click(dialog.get(), res::kIdOk);
    EXPECT_EQ(storedOrder(), "acdbe");
    EXPECT_EQ(f.storedEntries()[3].diskSel, 1u);
}

// Nothing is selected when the dialog opens, so the buttons and choosers are off. Selecting "b"
// fills them from its stored lines, and selecting "a", which has none, must empty them again.
TEST_F(HostListDialogTest, TheSelectedEntryShowsWhatIsKnownAndItsChoices) {
    EXPECT_FALSE(control<QPushButton>(dialog.get(), res::kHostListEdit)->isEnabled());
    EXPECT_FALSE(chooser(res::kHostListCpu)->isEnabled());
    select(1);
    EXPECT_TRUE(control<QPushButton>(dialog.get(), res::kHostListEdit)->isEnabled());
    EXPECT_EQ(textOf(dialog.get(), res::kHostListWindows),
              QStringLiteral("6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"));
    EXPECT_EQ(textOf(dialog.get(), res::kHostListInstalled), QString());
    EXPECT_EQ(textOf(dialog.get(), res::kHostListBios), QString());
    EXPECT_TRUE(control<QLabel>(dialog.get(), res::kHostListBios)->isEnabled())
        << "enabled while any text is known";
    // One processor: "All" alone, offered and chosen.
    EXPECT_EQ(itemsOf(dialog.get(), res::kHostListCpu), QStringList{"All"});
    EXPECT_TRUE(chooser(res::kHostListCpu)->isEnabled());
    EXPECT_EQ(chooser(res::kHostListCpu)->currentText(), QStringLiteral("All"));
    EXPECT_EQ(chooser(res::kHostListDisk)->currentText(), QStringLiteral("1 vdb")) << "stored 1";
    EXPECT_EQ(itemsOf(dialog.get(), res::kHostListNetwork), (QStringList{"eth0", "eth1"}));
    EXPECT_EQ(chooser(res::kHostListNetwork)->currentIndex(), 0) << "none stored: the first";
    // The signal is raised by hand because Qt sends activated for a user's choice, not when code
    // sets the index. Choosing "All" again, though already shown, still records 0 where nothing
    // was stored before.
    chooser(res::kHostListCpu)->activated(0);
    chooser(res::kHostListNetwork)->setCurrentIndex(1);
    chooser(res::kHostListNetwork)->activated(1);
    EXPECT_EQ(dialog->copy().entries[1].cpuSel, 0u);
    EXPECT_EQ(dialog->copy().entries[1].networkSel, 1u);

    select(0);  // added without verification: nothing known, nothing to choose
    EXPECT_EQ(textOf(dialog.get(), res::kHostListWindows), QString());
    EXPECT_FALSE(control<QLabel>(dialog.get(), res::kHostListWindows)->isEnabled());
    EXPECT_EQ(chooser(res::kHostListCpu)->count(), 0);
    EXPECT_FALSE(chooser(res::kHostListCpu)->isEnabled());
}

// All the changes happen on the dialog's copy. They are read from it along the way, and the stored
// list is checked at the end to be still "abcde".
TEST_F(HostListDialogTest, AddEditAndDeleteWorkOnTheCopyUntilOk) {
    select(1);
    // Add: the found entry goes to the end; the selection stays.
    ASSERT_TRUE(test::whileModal([&] { click(dialog.get(), res::kHostListAdd); },
                                 [&](QWidget* add) {
                                     EXPECT_EQ(add->windowTitle(), QStringLiteral("Add Host"));
                                     type(add, res::kAddHostName, QStringLiteral("web1"));
                                     click(add, res::kIdOk);
                                 }));
    EXPECT_EQ(order(), (QStringList{"a", "b", "c", "d", "e", "10.0.0.7"}));
    EXPECT_EQ(dialog->copy().entries[5].cpu, "0\n1\nAll\n");
    EXPECT_EQ(dialog->list()->currentRow(), 1);

    // Edit "b": its findings are replaced and its choices forgotten.
    ASSERT_TRUE(test::whileModal(
        [&] { click(dialog.get(), res::kHostListEdit); },
        [&](QWidget* edit) {
            EXPECT_EQ(edit->windowTitle(), QStringLiteral("Edit Host"));
            EXPECT_EQ(control<QLineEdit>(edit, res::kAddHostName)->text(), QStringLiteral("b"));
            // The edited host is not verified, so it brings no findings and the old ones of "b"
            // must go. A disk choice of 1 would point into a list that no longer exists, so the
            // choice goes back to none.
            type(edit, res::kAddHostName, QStringLiteral("web1"));
            control<QCheckBox>(edit, res::kAddHostVerify)->setChecked(false);
            click(edit, res::kIdOk);
        }));
    EXPECT_EQ(order()[1], QStringLiteral("10.0.0.7"));
    EXPECT_EQ(dialog->copy().entries[1].disk, "") << "not verified: no findings";
    EXPECT_EQ(dialog->copy().entries[1].diskSel, kNoSelection);
    EXPECT_EQ(dialog->list()->currentRow(), 1);

    // Delete asks once; the Delete key does the same while the list has the focus.
    click(dialog.get(), res::kHostListDelete);
    // The prompt has not been cleared since the test began, so a single entry also shows that the
    // add and the edit above asked nothing.
    EXPECT_EQ(f.prompt.shown(),
              std::vector<std::string>{
                  "This will delete the selected host from the list, are you sure?"});
    EXPECT_EQ(f.prompt.icons(), std::vector<PromptIcon>{PromptIcon::Question});
    EXPECT_EQ(order(), (QStringList{"a", "c", "d", "e", "10.0.0.7"}));
    // The deletion leaves no entry selected, so Edit and Delete are off until the next selection.
    // It does not move on to the neighbour, which a second press would delete.
    EXPECT_FALSE(control<QPushButton>(dialog.get(), res::kHostListEdit)->isEnabled());
    EXPECT_FALSE(control<QPushButton>(dialog.get(), res::kHostListDelete)->isEnabled());
    EXPECT_EQ(textOf(dialog.get(), res::kHostListWindows), QString());
    select(0);
    // The same key is pressed twice, first with the question declined and then accepted, so the
    // entry count shows that the answer decides and not the key.
    f.prompt.declineQuestions(true);
    QTest::keyClick(dialog->list(), Qt::Key_Delete);
    EXPECT_EQ(order().size(), 5) << "declined";
    f.prompt.declineQuestions(false);
    QTest::keyClick(dialog->list(), Qt::Key_Delete);
    EXPECT_EQ(order(), (QStringList{"c", "d", "e", "10.0.0.7"}));

    EXPECT_EQ(storedOrder(), "abcde");
    click(dialog.get(), res::kIdCancel);
    EXPECT_EQ(storedOrder(), "abcde") << "Cancel stores nothing";
}

// OK checks the interval before it changes anything. With 0 the dialog stays open and the ticked
// switch is not taken over either; with 3 the list, the switch and the interval are stored
// together.
TEST_F(HostListDialogTest, OkChecksTheIntervalAndStoresTheSwitchForTheRoundRobin) {
    EXPECT_EQ(control<QLineEdit>(dialog.get(), res::kHostListInterval)->text(),
              QStringLiteral("7"));
    EXPECT_FALSE(control<QCheckBox>(dialog.get(), res::kHostListActive)->isChecked());
    control<QCheckBox>(dialog.get(), res::kHostListActive)->setChecked(true);
    type(dialog.get(), res::kHostListInterval, QStringLiteral("0"));
    click(dialog.get(), res::kIdOk);
    EXPECT_EQ(f.prompt.shown(),
              std::vector<std::string>{"Please enter an integer between 1 and 60."});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(f.settings.hosts.hostListActive.load(), 0u);

    type(dialog.get(), res::kHostListInterval, QStringLiteral("3"));
    // Counts how often the store replaces its file. A rise of exactly one means the list and the
    // settings went out in one write, so no reader can find one without the other.
    const std::uint64_t before = f.store.fileReplaceCount();
    click(dialog.get(), res::kIdOk);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(f.store.fileReplaceCount(), before + 1) << "one commit";
    EXPECT_EQ(f.settings.hosts.hostListActive.load(), 1u);
    EXPECT_EQ(f.settings.hosts.hostListInterval.load(), 3u);
    // Loaded by new objects from the same directory, which shows the values are on disk and not
    // just in the running settings.
    AppSettings fresh;
    RegistryStore reader(f.dir.path() / "config");
    fresh.load(reader);
    EXPECT_EQ(fresh.hosts.hostListActive.load(), 1u);
    EXPECT_EQ(fresh.hosts.hostListInterval.load(), 3u);
}

// Each OK is reported as a pair of the switch before and after. The second run changes nothing and
// is still reported as true, true, so the receiver has to compare the two values itself.
TEST_F(HostListDialogTest, TheMainWindowLearnsWhenTheListWasSwitchedOnOrOff) {
    // The fixture's own dialog is closed first, because runHostList opens one of its own on the
    // same store.
    dialog.reset();
    const auto run = [&](bool tick) {
        ASSERT_TRUE(
            test::whileModal([&] { runHostList(f.context(), nullptr); },
                             [&](QWidget* list) {
                                 control<QCheckBox>(list, res::kHostListActive)->setChecked(tick);
                                 click(list, res::kIdOk);
                             }));
    };
    run(true);
    run(true);
    run(false);
    EXPECT_EQ(f.hostListChanges,
              (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}, {true, false}}));
}

// The fleet switch goes into the same write as the list and is independent of the round-robin
// switch. The test ticks it and cancels, ticks it and accepts, then clears it, with a new dialog
// each time.
TEST_F(HostListDialogTest, TheFleetBoxStoresFleetActiveInTheSameCommit) {
    QCheckBox* fleet = control<QCheckBox>(dialog.get(), res::kHostListFleetActive);
    ASSERT_NE(fleet, nullptr);
    EXPECT_EQ(fleet->text(), QStringLiteral("Watch every host at once"));
    EXPECT_FALSE(fleet->isChecked()) << "nothing stored: off";
    EXPECT_EQ(fleet->toolTip(), ui::ControlToolTips::textFor(res::kHostListFleetActive));
    EXPECT_TRUE(fleet->toolTip().contains(QStringLiteral("every host in the list")));

    fleet->setChecked(true);
    click(dialog.get(), res::kIdCancel);
    EXPECT_EQ(f.settings.hosts.fleetActive.load(), 0u) << "Cancel stores nothing";

    open();
    control<QCheckBox>(dialog.get(), res::kHostListFleetActive)->setChecked(true);
    const std::uint64_t before = f.store.fileReplaceCount();
    click(dialog.get(), res::kIdOk);
    EXPECT_EQ(f.store.fileReplaceCount(), before + 1) << "one commit with the list";
    EXPECT_EQ(f.settings.hosts.fleetActive.load(), 1u);
    EXPECT_EQ(f.settings.hosts.hostListActive.load(), 0u) << "the round-robin is its own switch";
    AppSettings fresh;
    RegistryStore reader(f.dir.path() / "config");
    fresh.load(reader);
    EXPECT_EQ(fresh.hosts.fleetActive.load(), 1u);

    open();
    EXPECT_TRUE(control<QCheckBox>(dialog.get(), res::kHostListFleetActive)->isChecked());
    control<QCheckBox>(dialog.get(), res::kHostListFleetActive)->setChecked(false);
    click(dialog.get(), res::kIdOk);
    // A new reader is opened after the last OK, so this value cannot come from what the first
    // reader loaded earlier. The settings object still holds 1 from before, so the load must also
    // overwrite it with 0.
    RegistryStore again(f.dir.path() / "config");
    fresh.load(again);
    EXPECT_EQ(fresh.hosts.fleetActive.load(), 0u);
}

// Four runs of the dialog give three reports, since the cancelled one gives none. Each report
// holds the switch before and after and whether the entries changed, which is what
// applyFleetSwitch decides on.
TEST_F(HostListDialogTest, FleetModeLearnsWhatEachOkStored) {
    dialog.reset();
    std::vector<StoredHostList> stored;
    ListDialogContext context = f.context();
    context.hostListStored = [&](const StoredHostList& s) { stored.push_back(s); };
    const auto run = [&](const std::function<void(QWidget*)>& drive) {
        ASSERT_TRUE(test::whileModal([&] { runHostList(context, nullptr); }, drive));
    };
    const auto tick = [](QWidget* list, bool on) {
        control<QCheckBox>(list, res::kHostListFleetActive)->setChecked(on);
    };
    run([&](QWidget* list) {
        tick(list, true);
        click(list, res::kIdOk);
    });
    run([&](QWidget* list) {
        tick(list, false);
        click(list, res::kIdCancel);  // nothing stored: nothing to learn
    });
    // The fleet box is left alone here, so the switch stays on while an entry goes. That the
    // report says it was on before also proves that the cancelled run did not store its cleared
    // box.
    run([&](QWidget* list) {
        control<QListWidget>(list, res::kHostListBox)->setCurrentRow(0);
        click(list, res::kHostListDelete);
        click(list, res::kIdOk);
    });
    run([&](QWidget* list) {
        tick(list, false);
        click(list, res::kIdOk);
    });
    ASSERT_EQ(stored.size(), 3u);
    // Puts the three fields into a tuple so that a report can be compared in one check.
    const auto fields = [](const StoredHostList& s) {
        return std::tuple{s.fleetBefore, s.fleetAfter, s.entriesChanged};
    };
    EXPECT_EQ(fields(stored[0]), std::tuple(false, true, false));
    EXPECT_EQ(fields(stored[1]), std::tuple(true, true, true)) << "an entry deleted";
    EXPECT_EQ(fields(stored[2]), std::tuple(true, false, false));
}

// The three flags are the switch before, the switch after and whether the entries changed. A
// changed list matters only while fleet mode stays on: then it must stop and start again to take
// up the new hosts. With the mode off before and after, nothing is called.
TEST(FleetModeSwitchTest, AnOkStartsStopsOrRestartsFleetModeOnlyWhenItMust) {
    struct Case {
        StoredHostList stored;
        const char* calls;
    };
    const Case cases[] = {
        {{false, false, false}, ""},
        {{false, false, true}, ""},
        {{false, true, false}, "start;"},
        {{false, true, true}, "start;"},
        {{true, false, true}, "stop;"},
        {{true, true, false}, ""},  // the running hosts keep their exceed times
        {{true, true, true}, "stop;start;"},
    };
    for (const Case& c : cases) {
        // The calls are collected as text so that their order is checked too: a restart must stop
        // before it starts. The return value must be true exactly when something was called.
        std::string calls;
        const bool acted = applyFleetSwitch(
            c.stored, [&] { calls += "start;"; }, [&] { calls += "stop;"; });
        EXPECT_EQ(calls, c.calls) << c.stored.fleetBefore << c.stored.fleetAfter
                                  << c.stored.entriesChanged;
        EXPECT_EQ(acted, !calls.empty());
    }
}

// Both commands are off in a new main window and come on once installListCommands has run. Each
// must open its own dialog, which is told by its title and closed with Cancel so that nothing is
// stored.
TEST(ListCommandsTest, TheMainWindowsHostListAndRulesItemsOpenTheirDialogs) {
    test::ListDialogFixture f;
    MemoryMainWindowStore windowStore;
    ui::CSystemTray tray(std::make_unique<test::FakeTrayBackend>());
    CMonitorDlg window(windowStore, tray, false);
    EXPECT_FALSE(window.commandEnabled(res::kCmdHostList));
    EXPECT_FALSE(window.commandEnabled(res::kCmdRules));
    installListCommands(window, f.context());
    EXPECT_TRUE(window.commandEnabled(res::kCmdHostList));
    EXPECT_TRUE(window.commandEnabled(res::kCmdRules));
    // The titles are added in the order the dialogs open, so one comparison checks both the
    // dialogs and that each command opened one window.
    QString opened;
    const auto run = [&](int command) {
        return test::whileModal([&] { window.runCommand(command); },
                                [&](QWidget* modal) {
                                    opened += modal->windowTitle() + QLatin1Char(';');
                                    click(modal, res::kIdCancel);
                                });
    };
    EXPECT_TRUE(run(res::kCmdHostList));
    EXPECT_TRUE(run(res::kCmdRules));
    EXPECT_EQ(opened, QStringLiteral("Host List;Rules;"));
    window.beginClose();
}

}  // namespace
}  // namespace velkaro
