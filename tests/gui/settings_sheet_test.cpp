// The settings sheets' framework: leaving a page, OK and Cancel page by page, the standard
// number messages, and the two sheets assembled from the page list.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <string>
#include <vector>

#include "app/gui/SettingsSheets.h"
#include "gui/SheetTestSupport.h"
#include "monitor/MonitorState.h"
#include "monitor/gui/CMonitorDlg.h"
#include "resources/ResourceIds.h"
#include "support/MemoryMainWindowStore.h"
#include "ui/CMyPropertyPage.h"
#include "ui/CMyPropertySheet.h"
#include "ui/CSystemTray.h"
#include "ui/DialogSwitches.h"
#include "ui/IntegerBox.h"

namespace velkaro {
namespace {

// A page that records what the sheet asked of it into a shared journal.
class JournalPage : public ui::CMyPropertyPage {
public:
    // The journal is held by reference and shared by all pages, so one list shows the order of
    // calls across pages. It must outlive them.
    JournalPage(QString title, std::vector<std::string>& journal)
        : CMyPropertyPage(1, std::move(title)), journal_(journal) {}
    // A test sets these two flags to make a page refuse: leaves answers the question asked when
    // moving away from the page in front, valid the one OK asks of other shown pages.
    bool leaves = true;
    bool valid = true;
    bool onLeave() override {
        note("leave");
        return leaves;
    }
    bool validate() override {
        note("validate");
        return valid;
    }
    void apply() override { note("apply"); }
    void cancel() override { note("cancel"); }

protected:
    void initialisePage() override { note("init"); }

private:
    // Entries have the form "One leave", the page title followed by the call, and are written
    // before the answer is returned, so refused calls are recorded too.
    void note(const char* what) { journal_.push_back(title().toStdString() + " " + what); }
    std::vector<std::string>& journal_;
};

// Members are built in the order they are declared, and Qt needs its application object before the
// first widget, so app must stay ahead of sheet. The journal also stands before sheet and is
// destroyed after it.
struct SheetFrameworkTest : ::testing::Test {
    // A sheet of three journal pages, shown.
    ui::CMyPropertySheet& sheetOfThree() {
        for (const char* title : {"One", "Two", "Three"}) {
            auto* page = new JournalPage(title, journal);
            pages.push_back(page);
            sheet.addPage(page);
        }
        // Showing the sheet initialises its first page, so each journal starts with "One init"
        // unless the test clears it.
        sheet.show();
        return sheet;
    }

    QApplication& app = test::guiApp();  // before the sheet
    std::vector<std::string> journal;
    std::vector<JournalPage*> pages;
    ui::CMyPropertySheet sheet{"Settings", nullptr};
};

TEST_F(SheetFrameworkTest, APageThatRefusesToBeLeftStaysInFrontAndTheOtherNeverShows) {
    sheetOfThree();
    pages[0]->leaves = false;
    EXPECT_FALSE(sheet.setActivePage(2));
    EXPECT_EQ(sheet.activeIndex(), 0);
    EXPECT_FALSE(pages[2]->initialised());

    // A click on the tab is asked the same way; the tab goes back.
    auto* tabs = sheet.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // The tab bar has already switched when the sheet hears of the click, so a refusal has to put
    // the tab back to 0.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(pages[1]->initialised());

    pages[0]->leaves = true;
    tabs->setCurrentIndex(1);
    EXPECT_EQ(sheet.activeIndex(), 1);
    EXPECT_TRUE(pages[1]->initialised());
    // The three "One leave" entries are the refused setActivePage, the refused tab click and the
    // accepted one. Setting the tab back after a refusal must not ask the page again, or there
    // would be a fourth.
    EXPECT_EQ(journal, (std::vector<std::string>{"One init", "One leave", "One leave", "One leave",
                                                 "Two init"}));
}

TEST_F(SheetFrameworkTest, OkLeavesThePageInFrontThenAppliesTheShownPagesInOrder) {
    sheetOfThree();
    ASSERT_TRUE(sheet.setActivePage(2));
    // Opening page Three has already recorded initialisation and a leave, so the journal is
    // emptied to hold only what OK does.
    journal.clear();
    sheet.accept();
    // The page never shown (Two) is neither asked nor applied.
    EXPECT_EQ(journal, (std::vector<std::string>{"Three leave", "One validate", "One apply",
                                                 "Three apply"}));
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(SheetFrameworkTest, OkRefusedByThePageInFrontAppliesNothing) {
    // Only One has been shown, so it is the only page asked, and its refusal ends OK before any
    // apply.
    sheetOfThree();
    pages[0]->leaves = false;
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(journal, (std::vector<std::string>{"One init", "One leave"}));
}

TEST_F(SheetFrameworkTest, OkRefusedByAnotherPageBringsItToTheFront) {
    sheetOfThree();
    ASSERT_TRUE(sheet.setActivePage(1));
    // The flag is set while Two is in front, after One has been left, so only OK will come across
    // it.
    pages[0]->valid = false;
    ASSERT_TRUE(sheet.setActivePage(2));  // leaving asks onLeave, not validate
    journal.clear();
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.activeIndex(), 0);
    // Three had already agreed but is not applied: one refusal stops the whole OK, so settings are
    // never stored by halves.
    EXPECT_EQ(journal, (std::vector<std::string>{"Three leave", "One validate"}));
}

TEST_F(SheetFrameworkTest, CancelReachesOnlyTheShownPagesAndAppliesNothing) {
    sheetOfThree();
    ASSERT_TRUE(sheet.setActivePage(1));
    journal.clear();
    sheet.reject();
    EXPECT_FALSE(sheet.isVisible());
    // Cancel asks neither onLeave nor validate, so a page holding a bad value cannot keep the
    // sheet open. Three was never shown and has nothing to undo.
    EXPECT_EQ(journal, (std::vector<std::string>{"One cancel", "Two cancel"}));
}

TEST_F(SheetFrameworkTest, CtrlTabGoesToTheNextPageWhenTheCurrentOneAgrees) {
    sheetOfThree();
    QTest::keyClick(&sheet, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet.activeIndex(), 1);
    QTest::keyClick(&sheet, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(sheet.activeIndex(), 0);
    // Going back from the first page wraps round to the last, from index 0 to 2.
    QTest::keyClick(&sheet, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(sheet.activeIndex(), 2);
}

// The standard messages of a number box.
TEST(IntegerBoxTest, RefusesWhatIsNoNumberOrOutOfRangeWithTheStandardMessage) {
    test::guiApp();
    struct Case {
        const char* text;
        std::int64_t low, high;
        std::optional<std::int64_t> value;
        const char* message;
    };
    // Spaces round the number and a single plus sign are accepted. "-1" is a number and gets the
    // range message, while "+-2" and "12a" are none. Twenty nines overflow 64 bits yet still count
    // as a number out of range, not as bad text.
    const Case cases[] = {
        {"7", 1, 15, 7, nullptr},
        {" 15 ", 1, 15, 15, nullptr},
        {"+3", 1, 15, 3, nullptr},
        {"0", 1, 15, std::nullopt, "Please enter an integer between 1 and 15."},
        {"16", 1, 15, std::nullopt, "Please enter an integer between 1 and 15."},
        {"-1", 0, 180, std::nullopt, "Please enter an integer between 0 and 180."},
        {"", 1, 15, std::nullopt, "Please enter an integer."},
        {"12a", 1, 15, std::nullopt, "Please enter an integer."},
        {"+-2", 1, 15, std::nullopt, "Please enter an integer."},
        {"99999999999999999999", 0, 4294967295, std::nullopt,
         "Please enter an integer between 0 and 4294967295."},
    };
    for (const Case& c : cases) {
        QLineEdit box;
        box.setText(QString::fromLatin1(c.text));
        test::RecordingPrompt prompt;
        // The result is an optional, so a refusal cannot be mistaken for a value such as 0.
        EXPECT_EQ(ui::readInteger(&box, c.low, c.high, prompt), c.value) << c.text;
        if (c.message == nullptr) {
            EXPECT_TRUE(prompt.shown().empty()) << c.text;
        } else {
            EXPECT_EQ(prompt.shown(), std::vector<std::string>{c.message}) << c.text;
            EXPECT_EQ(prompt.icons(), std::vector<PromptIcon>{PromptIcon::Warning});
            // After a refusal the whole text is selected, so typing replaces it at once. For the
            // empty box both sides are empty.
            EXPECT_EQ(box.selectedText(), box.text());
        }
    }
}

TEST(IntegerBoxTest, ANumberBoxTakesDigitsOnly) {
    test::guiApp();
    QLineEdit box;
    ui::acceptDigitsOnly(&box);
    // The keys are typed one by one, and the letter, the minus sign and the space are dropped
    // without ending the input, leaving 1, 2 and 3.
    QTest::keyClicks(&box, "1a-2 3");
    EXPECT_EQ(box.text(), QStringLiteral("123"));
}

// The sheets made from the page list, and what follows closing them.
class TogglePage : public ui::CMyPropertyPage {
public:
    // The page keeps a reference to a live setting and writes the fixed value only in apply(). OK
    // therefore changes the setting and Cancel does not, with no controls involved.
    TogglePage(QString title, SettingWord& word, std::uint32_t value)
        : CMyPropertyPage(1, std::move(title)), word_(word), value_(value) {}
    void apply() override { word_.store(value_); }

private:
    SettingWord& word_;
    std::uint32_t value_;
};

// Builds a list entry whose factory makes an empty page. The lambda copies only the pointer, so
// the title's characters must still exist when the sheet is assembled; the string literals passed
// here do.
PageRegistration page(SheetKind sheet, int position, const char* title) {
    return {sheet, position, [title](const SheetContext&) {
                return new ui::CMyPropertyPage(1, QString::fromLatin1(title));
            }};
}

struct SheetCommandsTest : ::testing::Test {
    test::SheetFixture f;
    MonitorState state;
};

TEST_F(SheetCommandsTest, ASheetShowsItsPagesInTheOrderOfTheirPositions) {
    // The list is out of order and mixes both kinds. The positions 3, 1 and 2 of the notification
    // pages must come out as WWW, Email, Visual, and the global page at position 1 does not clash
    // with WWW, since positions count within one sheet.
    const std::vector<PageRegistration> list = {
        page(SheetKind::Notification, 3, "Visual"), page(SheetKind::Global, 1, "General"),
        page(SheetKind::Notification, 1, "WWW"), page(SheetKind::Notification, 2, "Email")};
    const auto sheet = assembleSheet(SheetKind::Notification, list, f.context(), nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Notification Settings"));
    ASSERT_EQ(sheet->pageCount(), 3);
    EXPECT_EQ(sheet->page(0)->title(), QStringLiteral("WWW"));
    EXPECT_EQ(sheet->page(1)->title(), QStringLiteral("Email"));
    EXPECT_EQ(sheet->page(2)->title(), QStringLiteral("Visual"));
    EXPECT_EQ(assembleSheet(SheetKind::Global, list, f.context(), nullptr)->windowTitle(),
              QStringLiteral("Global Settings"));
}

TEST_F(SheetCommandsTest, AMenuItemIsEnabledOnceItsSheetHasAPage) {
    MemoryMainWindowStore windowStore;
    ui::CSystemTray tray(std::make_unique<test::FakeTrayBackend>());
    // The window is handed the store and the tray, so both are declared before it and outlive it.
    CMonitorDlg window(windowStore, tray, false);
    const std::vector<PageRegistration> onlyGlobal = {page(SheetKind::Global, 1, "General")};
    installSettingsCommands(window, f.context(), state, onlyGlobal);
    EXPECT_TRUE(window.commandEnabled(res::kCmdGlobalSettings));
    EXPECT_FALSE(window.commandEnabled(res::kCmdNotificationSettings));
    const std::vector<PageRegistration> both = {page(SheetKind::Notification, 4, "Audio"),
                                                page(SheetKind::Global, 1, "General")};
    // Installing a second time on the same window brings its menu up to date: the notification
    // item goes from disabled to enabled.
    installSettingsCommands(window, f.context(), state, both);
    EXPECT_TRUE(window.commandEnabled(res::kCmdNotificationSettings));
    window.beginClose();
}

TEST_F(SheetCommandsTest, ChangedAveragesAreLoggedAndRestartedOnlyWhenOkChangedThem) {
    ui::CMyDialog mainWindow(102, nullptr);
    const std::vector<PageRegistration> list = {
        {SheetKind::Global, 1, [](const SheetContext& c) {
             // The page would turn the averages on from their initial off state. Cancel never
             // calls apply(), so the first run leaves the setting alone and the second sees a real
             // change.
             return new TogglePage("Statistics", c.settings.statistics.averageActive, 1);
         }}};
    const auto run = [&] { runGlobalSettings(f.context(), state, mainWindow, list); };

    ASSERT_TRUE(test::whileModal(
        run, [](QWidget* sheet) { static_cast<ui::CMyPropertySheet*>(sheet)->reject(); }));
    EXPECT_TRUE(f.events.empty());
    EXPECT_FALSE(state.totalsResetPending());

    ASSERT_TRUE(test::whileModal(
        run, [](QWidget* sheet) { static_cast<ui::CMyPropertySheet*>(sheet)->accept(); }));
    EXPECT_EQ(f.events, std::vector<std::string>{"Average values turned on"});
    // Turning the averages on marks the totals for a restart, so that the new averages do not
    // build on old sums.
    EXPECT_TRUE(state.totalsResetPending());
}

TEST_F(SheetCommandsTest, TheMainWindowFadesAfterwardsOnlyWithWindowEffectsOn) {
    // The probe is replaced so that fading counts as supported on whatever display the test runs
    // on. It is static, which is why the last line of the test removes it again.
    ui::WindowFader::setSupportProbe([] { return true; });
    ui::DialogSwitches::setWindowFxActive(true);
    ui::CMyDialog mainWindow(102, nullptr);
    mainWindow.show();
    const std::vector<PageRegistration> list = {page(SheetKind::Global, 1, "General")};
    // Both runs end in Cancel, so the fading that follows depends on the window effects setting
    // and not on OK.
    const auto closeIt = [](QWidget* sheet) { static_cast<QDialog*>(sheet)->reject(); };
    f.settings.general.windowFxActive.store(0);
    ASSERT_TRUE(test::whileModal([&] { runGlobalSettings(f.context(), state, mainWindow, list); },
                                 closeIt));
    // The static switch was turned on above, yet the setting of 0 decides and the window stays
    // unlayered.
    EXPECT_FALSE(mainWindow.fader().layered());
    f.settings.general.windowFxActive.store(1);
    ASSERT_TRUE(test::whileModal([&] { runGlobalSettings(f.context(), state, mainWindow, list); },
                                 closeIt));
    EXPECT_TRUE(mainWindow.fader().layered());
    ui::WindowFader::setSupportProbe({});
}

TEST_F(SheetCommandsTest, SwitchingTheWebsiteUpdateIsLogged) {
    const std::vector<PageRegistration> list = {
        {SheetKind::Notification, 1,
         [](const SheetContext& c) { return new TogglePage("WWW", c.settings.www.active, 1); }}};
    // The website update starts off and OK stores 1, so exactly one event is expected. The log
    // names the change of state, not the closing of the sheet.
    ASSERT_TRUE(test::whileModal([&] { runNotificationSettings(f.context(), nullptr, list); },
                                 [](QWidget* sheet) { static_cast<QDialog*>(sheet)->accept(); }));
    EXPECT_EQ(f.events, std::vector<std::string>{"Website update activated"});
}

}  // namespace
}  // namespace velkaro
