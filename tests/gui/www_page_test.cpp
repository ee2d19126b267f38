// The WWW page and its help sheet, offscreen, driven by control number.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "app/gui/SettingsSheets.h"
#include "base/AppSettings.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "gui/GuiTestSupport.h"
#include "gui/SheetTestSupport.h"
#include "resources/ResourceIds.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "ui/CMyPropertySheet.h"
#include "ui/ControlId.h"
#include "web/gui/CWebsiteUpdateDlg.h"
#include "web/gui/CWwwTagsHelpSheet.h"

namespace velkaro {
namespace {

// The exact wording the prompt must have recorded after a refused address. Three tests compare
// against it, so a changed message in the page has to be changed here too.
constexpr const char* kRefusal =
    "You must enter a valid URL to the script if you activate the website update";

// Puts one page into a sheet of its own, backed by a store in a temporary directory and by a
// prompt that records messages instead of showing them. Each test gets a new fixture, so nothing
// stored by one test reaches the next.
class WwwPageTest : public ::testing::Test {
protected:
    // The settings are loaded from the still empty store before the page is built on them, so a
    // test starts from the default values. The fixture keeps a plain pointer to the page and never
    // deletes it.
    WwwPageTest() {
        settings.load(store);
        page = new CWebsiteUpdateDlg(store, settings, prompt);
        sheet.addPage(page);
        sheet.show();
    }

    QCheckBox* check(int id) const { return ui::findControlAs<QCheckBox>(page, id); }
    QLineEdit* edit(int id) const { return ui::findControlAs<QLineEdit>(page, id); }
    // Fills in three controls and leaves the host change box alone, which is why the third stored
    // value stays 1 in tests that don't untick it. Setting the text from code also works while the
    // boxes are disabled, so the order of the box and the texts doesn't matter.
    void type(bool active, const QString& interval, const QString& url) {
        check(res::kWwwActive)->setChecked(active);
        edit(res::kWwwInterval)->setText(interval);
        edit(res::kWwwScriptUrl)->setText(url);
    }
    // Reads the values back through a second store on the same directory and new settings. What it
    // returns has therefore really been written, and is not just held in `store` or `settings`.
    WwwValues stored() {
        RegistryStore reader(dir.path());
        AppSettings fresh;
        fresh.load(reader);
        return wwwValuesOf(fresh);
    }

    // The order of these members matters. The application must exist before any widget, and the
    // directory before the store that uses it. The sheet comes after the store, settings and
    // prompt, so it is destroyed before the objects its page works with.
    QApplication& app = test::guiApp();
    test::TempDir dir;
    RegistryStore store{dir.path()};
    AppSettings settings;
    test::RecordingPrompt prompt;
    ui::CMyPropertySheet sheet{QStringLiteral("Notification Settings"), nullptr};
    CWebsiteUpdateDlg* page = nullptr;
};

TEST_F(WwwPageTest, OpensWithTheSettingsAndEnablesByTheActiveBox) {
    EXPECT_EQ(page->title(), "WWW");
    EXPECT_FALSE(check(res::kWwwActive)->isChecked());
    EXPECT_TRUE(check(res::kWwwHostChange)->isChecked());
    EXPECT_EQ(edit(res::kWwwInterval)->text(), "5");
    EXPECT_EQ(edit(res::kWwwScriptUrl)->text(), "www.example.com/cgi-bin/script.pl");
    // The controls that follow the active box: disabled while it is unticked, enabled as soon as
    // it is ticked, without leaving the page.
    const int others[] = {res::kWwwHostChange, res::kWwwInterval, res::kWwwScriptUrl,
                          res::kWwwHelp};
    for (const int id : others) {
        EXPECT_FALSE(ui::findControl(page, id)->isEnabled()) << id;
    }
    check(res::kWwwActive)->setChecked(true);
    for (const int id : others) {
        EXPECT_TRUE(ui::findControl(page, id)->isEnabled()) << id;
    }
}

TEST_F(WwwPageTest, TheAddressIsTestedOnItsLowerCasedText) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // The fifth row has a path, no double slash and no query, so only its upper-case scheme is
    // left as a reason to refuse it. The last row shows that a colon before a port is no such
    // reason.
    const Case cases[] = {
        {"http://www.example.com/cgi-bin/x.pl", false},
        {"www.example.com//cgi-bin/x.pl", false},
        {"www.example.com/cgi-bin/x.pl?a=1", false},
        {"www.example.com", false},
        {"HTTP:WWW.EXAMPLE.COM/X", false},
        {"WWW.EXAMPLE.COM/CGI-BIN/X.PL", true},
        {"status.example.net:8080/cgi-bin/x.pl", true},
    };
    for (const Case& c : cases) {
        // Set again for each row, because a refused row leaves 0 behind. Without it the check for
        // 0 after a refusal would pass even if the page had changed nothing.
        settings.www.active = 1;  // an update in force
        // The prompt collects messages over the whole loop, so each row compares with the count
        // before it: unchanged when accepted, one more when refused.
        const std::size_t messages = prompt.shown().size();
        type(true, "10", QString::fromLatin1(c.typed));
        EXPECT_EQ(page->onLeave(), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(prompt.shown().size(), messages) << c.typed;
            EXPECT_EQ(settings.www.active.load(), 1U) << c.typed;
            // The text is stored as typed: the upper-case row comes back in upper case, so
            // lower-casing serves the test of the address only.
            EXPECT_EQ(stored(), (WwwValues{1, 10, 1, c.typed})) << c.typed;
        } else {
            // An assertion that stops the test, since calling back() on an empty list below would
            // be undefined.
            ASSERT_EQ(prompt.shown().size(), messages + 1) << c.typed;
            EXPECT_EQ(prompt.shown().back(), kRefusal);
            EXPECT_EQ(prompt.icons().back(), PromptIcon::None);
            EXPECT_EQ(settings.www.active.load(), 0U) << c.typed;  // switched off at once
        }
    }
}

// With the box unticked the address is not examined, but the values are still stored, so the
// interval 7 and the odd text both come back.
TEST_F(WwwPageTest, AnUntickedUpdateTakesAnyAddress) {
    type(false, "7", "not an address");
    EXPECT_TRUE(page->onLeave());
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_EQ(stored(), (WwwValues{0, 7, 1, "not an address"}));
}

TEST_F(WwwPageTest, TheIntervalMustLieBetweenOneAndSixty) {
    const std::uint64_t replaces = store.fileReplaceCount();
    // The first two values lie just outside the limits. The third doesn't fit in 32 bits and must
    // get the range message too, not wrap round to some number that passes.
    for (const char* interval : {"0", "61", "99999999999"}) {
        type(true, QString::fromLatin1(interval), "www.example.com/x.pl");
        EXPECT_FALSE(page->onLeave()) << interval;
        EXPECT_EQ(prompt.shown().back(), "Please enter an integer between 1 and 60.");
    }
    // An empty box gets a message of its own, different from the one for a number out of range.
    type(true, "", "www.example.com/x.pl");
    EXPECT_FALSE(page->onLeave());
    EXPECT_EQ(prompt.shown().back(), "Please enter an integer.");
    EXPECT_EQ(store.fileReplaceCount(), replaces);  // nothing applied
    // Still the default: a refused interval changes neither the file nor the settings in memory.
    EXPECT_EQ(settings.www.interval.load(), 5U);
    // The upper limit itself is accepted.
    type(true, "60", "www.example.com/x.pl");
    EXPECT_TRUE(page->onLeave());
    EXPECT_EQ(settings.www.interval.load(), 60U);
}

// Leaving the page applies its values at once, to the settings and to the store. Cancelling the
// sheet afterwards does not take them back.
TEST_F(WwwPageTest, ValuesAcceptedOnLeavingStayAfterTheSheetsCancel) {
    type(true, "15", "www.example.com/cgi-bin/status.py");
    check(res::kWwwHostChange)->setChecked(false);
    ASSERT_TRUE(page->onLeave());
    sheet.reject();
    EXPECT_EQ(wwwValuesOf(settings), (WwwValues{1, 15, 0, "www.example.com/cgi-bin/status.py"}));
    EXPECT_EQ(stored(), (WwwValues{1, 15, 0, "www.example.com/cgi-bin/status.py"}));
}

TEST_F(WwwPageTest, OkWithARefusedAddressKeepsTheSheetOpen) {
    type(true, "5", "http://www.example.com/x.pl");
    // OK puts the page through the same address check as leaving it, and a refusal stops the sheet
    // from closing. After the correction below, the same sheet can be accepted.
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(prompt.shown().back(), kRefusal);
    type(true, "5", "www.example.com/x.pl");
    sheet.accept();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(stored().scriptUrl, "www.example.com/x.pl");
}

TEST_F(WwwPageTest, HelpTwiceLeavesOneTagsSheetInFront) {
    // The help button is enabled by this box, and a disabled button ignores clicks.
    check(res::kWwwActive)->setChecked(true);
    auto* help = ui::findControlAs<QPushButton>(page, res::kWwwHelp);
    QTest::mouseClick(help, Qt::LeftButton);
    CWwwTagsHelpSheet* first = page->helpSheet();
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(page->helpSheet(), first);
    // The equal pointer shows that the page kept its first help sheet; the count shows that the
    // second click left no extra one among the sheet's children.
    EXPECT_EQ(sheet.findChildren<CWwwTagsHelpSheet*>().size(), 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->windowTitle(), "WWW Tags Help");

    struct Expected {
        const char* caption;
        int tags;
        const char* firstTag;
        const char* firstMeaning;
    };
    const Expected pages[] = {{"Host", 8, "IP", "IP address of current host"},
                              {"Settings", 7, "APPVERSION", "The version of this application"},
                              {"Resources", 12, "MEMUSED", "Current memory usage (MB)"}};
    ASSERT_EQ(first->tabs()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first->tabs()->tabText(i), pages[i].caption);
        // Each tab has a list with the same control number, so the search starts at the tab's own
        // widget and not at the whole help sheet.
        auto* tags = ui::findControlAs<QTreeWidget>(first->tabs()->widget(i), res::kWwwTagsList);
        ASSERT_NE(tags, nullptr);
        EXPECT_EQ(tags->topLevelItemCount(), pages[i].tags);
        EXPECT_EQ(tags->topLevelItem(0)->text(0), pages[i].firstTag);
        EXPECT_EQ(tags->topLevelItem(0)->text(1), pages[i].firstMeaning);
    }
    first->close();
    // Events are processed until the page reports no help sheet, as the pointer need not be
    // cleared by the time close() returns. Only then does the next click show that help can be
    // opened anew.
    ASSERT_TRUE(test::processUntil([&] { return page->helpSheet() == nullptr; }));
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_NE(page->helpSheet(), nullptr);
}

TEST_F(WwwPageTest, ThePagesControlsHaveTheirTooltips) {
    for (const int id : {res::kWwwActive, res::kWwwHostChange, res::kWwwInterval,
                         res::kWwwScriptUrl, res::kWwwHelp}) {
        EXPECT_FALSE(ui::findControl(page, id)->toolTip().isEmpty()) << id;
    }
    // This tooltip tells the user beforehand about a rule the page enforces: an address with
    // "?a=1" behind the script is refused.
    EXPECT_TRUE(ui::findControl(page, res::kWwwScriptUrl)
                    ->toolTip()
                    .contains("Only the script without any parameters should be supplied"));
}

// The page in the program's Notification Settings sheet.
class WwwInTheSheetTest : public ::testing::Test {
protected:
    // Here the page is created by its registration, so the controls are looked up from the sheet
    // and not from a page pointer.
    static QLineEdit* edit(QWidget* sheet, int id) {
        return ui::findControlAs<QLineEdit>(sheet, id);
    }
    static QCheckBox* check(QWidget* sheet, int id) {
        return ui::findControlAs<QCheckBox>(sheet, id);
    }

    test::SheetFixture f;
};

TEST_F(WwwInTheSheetTest, ItIsTheFirstPageOfNotificationSettings) {
    const auto sheet =
        assembleSheet(SheetKind::Notification, settingsPages(), f.context(), nullptr);
    ASSERT_GE(sheet->pageCount(), 1);
    EXPECT_EQ(sheet->page(0)->title(), "WWW");
    EXPECT_EQ(sheet->page(0)->dialogId(), res::kWwwPage);
    // The same registrations assembled for the other kind of sheet must not bring this page along.
    EXPECT_EQ(assembleSheet(SheetKind::Global, settingsPages(), f.context(), nullptr)
                  ->findChildren<CWebsiteUpdateDlg*>()
                  .size(),
              0);
}

TEST_F(WwwInTheSheetTest, ARefusedAddressKeepsThePageInFrontOfAnotherTab) {
    // Positions in the registrations count from 1 and page indexes from 0, so position 1 is the
    // page that the sheet returns as page(0).
    const auto www =
        std::find_if(settingsPages().begin(), settingsPages().end(), [](const PageRegistration& r) {
            return r.sheet == SheetKind::Notification && r.position == 1;
        });
    ASSERT_NE(www, settingsPages().end());
    // The real registration is paired with a plain second page, so the test has a tab to switch to
    // without depending on the other registered pages.
    const std::vector<PageRegistration> list = {
        *www, {SheetKind::Notification, 2, [](const SheetContext&) {
                   return new ui::CMyPropertyPage(9999, QStringLiteral("Email"));
               }}};
    const auto sheet = assembleSheet(SheetKind::Notification, list, f.context(), nullptr);
    sheet->show();
    check(sheet.get(), res::kWwwActive)->setChecked(true);
    edit(sheet.get(), res::kWwwScriptUrl)->setText("http://www.example.com/x.pl");
    // Changing tabs leaves the current page, so a refused address makes the call fail and the
    // index stays at 0.
    EXPECT_FALSE(sheet->setActivePage(1));
    EXPECT_EQ(sheet->activeIndex(), 0);
    edit(sheet.get(), res::kWwwScriptUrl)->setText("www.example.com/x.pl");
    EXPECT_TRUE(sheet->setActivePage(1));
    // The values are in the store after the change of tab alone; the sheet has not been accepted.
    EXPECT_EQ(f.storedWord(SettingId::WwwActive), 1U);
    EXPECT_EQ(f.storedText(SettingId::WwwScriptUrl), "www.example.com/x.pl");
}

TEST_F(WwwInTheSheetTest, AnUpdateSwitchedOffByARefusedAddressIsLoggedWhenTheSheetCloses) {
    // Set before the sheet is opened, so the page starts with its box ticked. With the box
    // unticked "no-path" would be accepted and nothing would be switched off.
    f.settings.www.active = 1;
    ASSERT_TRUE(test::whileModal([&] { runNotificationSettings(f.context(), nullptr); },
                                 [](QWidget* sheet) {
                                     edit(sheet, res::kWwwScriptUrl)->setText("no-path");
                                     static_cast<QDialog*>(sheet)->accept();  // refused
                                     EXPECT_TRUE(sheet->isVisible());
                                     // The refused OK left the modal sheet open, so it has to be
                                     // cancelled here for runNotificationSettings to return.
                                     static_cast<QDialog*>(sheet)->reject();
                                 }));
    EXPECT_EQ(f.settings.www.active.load(), 0U);
    // The refusal had already set the value to 0, and cancelling doesn't restore it, so the change
    // is logged, exactly once, although the sheet was never accepted.
    EXPECT_EQ(f.events, std::vector<std::string>{"Website update deactivated"});
    // A single message: cancelling does not check the address a second time.
    EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{kRefusal});
}

}  // namespace
}  // namespace velkaro
