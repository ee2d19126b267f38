// The View Log dialog on the offscreen platform: what it shows of a log, its sorting by
// header clicks, the grey of the sorted column, and its refusals.
// With VELKARO_SCREENSHOT_LOG=<file.png> the dialog is also saved as a picture.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <cstdlib>
#include <ctime>

#include "base/AppSettings.h"
#include "gui/GuiTestSupport.h"
#include "records/gui/CViewLogDlg.h"
#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "ui/CSortArrowHeaderCtrl.h"
#include "ui/CSortableListCtrl.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

using ui::CSortableListCtrl;

// Seven entries over two days, after two header lines. Two details carry the sort tests: the
// second day's times are earlier than the first day's, so sorting by date and by time give
// different orders, and the Condition and Action entries share the second 14:05:00, so their order
// shows how ties are settled.
constexpr const char* kLog =
    "Velkaro [LOGVERSION 1.0]\r\n-\r\n"
    "2002 05 17 : 14 03 22 : I : Log started\r\n"
    "2002 05 17 : 14 03 23 : I : Connected to web1.office.example (10.0.0.7)\r\n"
    "2002 05 17 : 14 05 00 : C : CPU Load (%) 93 on web1.office.example (10.0.0.7)\r\n"
    "2002 05 17 : 14 05 00 : A : Email notification to ops@example.com for "
    "web1.office.example (10.0.0.7)\r\n"
    "2002 05 18 : 09 00 00 : P : Unable to resolve fileserver\r\n"
    "2002 05 18 : 09 12 41 : I : Report started\r\n"
    "2002 05 18 : 09 30 10 : I : Log ended\r\n";

// Exactly the entries of kLog from last to first. The tie at 14:05:00 is reversed too: the Action
// line, written after the Condition line, stands above it.
const std::vector<std::string> kNewestFirst = {
    "Log ended",
    "Report started",
    "Unable to resolve fileserver",
    "Email notification to ops@example.com for web1.office.example (10.0.0.7)",
    "CPU Load (%) 93 on web1.office.example (10.0.0.7)",
    "Connected to web1.office.example (10.0.0.7)",
    "Log started",
};

class LogViewerTest : public ::testing::Test {
protected:
    // Runs once before the first fixture object is built, so the zone and locale are in place
    // before the constructor asks for the Qt application. The expected date and time strings
    // depend on both.
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ value now.
        tzset();
        setenv("LC_ALL", "C", 1);  // dates "%m/%d/%y", times "%H:%M:%S"
    }
    // The members are already built when this body runs, so file() can use dir_. The application
    // comes first because Qt widgets cannot exist without one.
    LogViewerTest() {
        test::guiApp();
        settings_.logFile.logActive = 1;
        settings_.logFile.logFilename.set(file().string());
        test::writeFile(file(), kLog);
    }
    std::filesystem::path file() const { return dir_ / "velkaro.log"; }

    // Gives null when prepareViewLog refuses, so tests assert the result before using it. Waiting
    // until the window is exposed matters to the tests that click on the header or grab pixels:
    // they need a laid-out, visible list.
    std::unique_ptr<CViewLogDlg> open() {
        auto dialog = prepareViewLog(settings_, prompt_, nullptr);
        if (dialog) {
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        }
        return dialog;
    }
    // Reads from top to bottom as displayed, so the result reflects the current sort.
    static std::vector<std::string> column(const CSortableListCtrl& list, int c) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            texts.push_back(list.textAt(i, c).toStdString());
        }
        return texts;
    }
    // Aims 8 pixels inside the section's left edge, because a press right at a boundary can start
    // a resize instead of a sort. With Type 90 wide and first, a click on Date lands at x = 98.
    // The event goes to the viewport, since that is the widget which receives a header's mouse
    // input.
    static void clickHeader(CSortableListCtrl& list, int c) {
        QHeaderView* header = list.header();
        const QPoint at(header->sectionViewportPosition(c) + 8, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // A missing control yields a text that no expectation uses, so the comparison fails with a
    // readable message instead of a null dereference.
    static QString box(CViewLogDlg& dialog, int id) {
        auto* edit = ui::findControlAs<QLineEdit>(&dialog, id);
        return edit != nullptr ? edit->text() : QStringLiteral("(missing)");
    }

    // The dialogs are locals of the test bodies, so they are destroyed before the settings, the
    // prompt and the directory they were opened with.
    test::TempDir dir_;
    AppSettings settings_;
    test::RecordingPrompt prompt_;
};

TEST_F(LogViewerTest, OpensNewestFirstWithTheSummaryOfTheLog) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "View Log");
    EXPECT_EQ(dialog->dialogId(), 220);
    CSortableListCtrl& list = dialog->list();
    EXPECT_EQ(ui::controlIdOf(&list), res::kViewLogList);
    EXPECT_EQ(column(list, CViewLogDlg::kMessage), kNewestFirst);
    EXPECT_EQ(list.sortedColumn(), CViewLogDlg::kDate);
    EXPECT_FALSE(list.sortedAscending());
    EXPECT_EQ(list.arrowHeader()->arrowColumn(), CViewLogDlg::kDate);
    EXPECT_FALSE(list.arrowHeader()->arrowAscending());
    EXPECT_EQ(list.textAt(0, CViewLogDlg::kType), "Information");
    EXPECT_EQ(list.textAt(0, CViewLogDlg::kDate), "05/18/02");
    EXPECT_EQ(list.textAt(0, CViewLogDlg::kTime), "09:30:10");

    // In column order, so the index doubles as the column number; the second value is the width in
    // pixels.
    const std::pair<const char*, int> columns[] = {
        {"Type", 90}, {"Date", 75}, {"Time", 75}, {"Message", 237}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list.headerItem()->text(c), columns[c].first);
        EXPECT_EQ(list.columnWidth(c), columns[c].second);
    }
    EXPECT_TRUE(list.header()->sectionsMovable());

    EXPECT_EQ(box(*dialog, res::kViewLogFirstEntry), "05/17/02 (14:03:22)");
    EXPECT_EQ(box(*dialog, res::kViewLogLastEntry), "05/18/02 (09:30:10)");
    // kLog is under 500 bytes, which is shown as 0 kB.
    EXPECT_EQ(box(*dialog, res::kViewLogEntries), "7 (0 kB)");
    // The last three boxes each look for the newest entry of one type: the only P line is from the
    // second day, while the C and A lines share one time on the first.
    EXPECT_EQ(box(*dialog, res::kViewLogLastProblem), "05/18/02 (09:00:00)");
    EXPECT_EQ(box(*dialog, res::kViewLogLastCondition), "05/17/02 (14:05:00)");
    EXPECT_EQ(box(*dialog, res::kViewLogLastAction), "05/17/02 (14:05:00)");
    // Opening a log that has entries must not raise a message.
    EXPECT_TRUE(prompt_.shown().empty());

    EXPECT_TRUE(test::saveScreenshotIfAsked(*dialog, "VELKARO_SCREENSHOT_LOG"));
}

TEST_F(LogViewerTest, EachRowCarriesTheIconOfItsType) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    // Icons are compared as rendered 16 by 16 images, because QIcon itself has no equality
    // operator.
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    QStyle* style = dialog->style();
    const std::map<QString, QImage> expected = {
        {"Information", image(style->standardIcon(QStyle::SP_MessageBoxInformation))},
        {"Problem", image(style->standardIcon(QStyle::SP_MessageBoxCritical))},
        {"Condition", image(style->standardIcon(QStyle::SP_MessageBoxWarning))},
        {"Action", image(res::loadIcon(res::kMainIcon))},
    };
    CSortableListCtrl& list = dialog->list();
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QString type = list.topLevelItem(i)->text(0);
        // at() throws for a type text that is not in the map, so an unexpected type fails the test
        // as well.
        EXPECT_EQ(image(list.topLevelItem(i)->icon(0)), expected.at(type)) << type.toStdString();
    }
}

// The clicks build on each other: each expectation depends on the column and direction left by the
// click before, so steps cannot be reordered or dropped on their own.
TEST_F(LogViewerTest, HeaderClicksToggleTheDirectionAndMoveTheArrow) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    CSortableListCtrl& list = dialog->list();
    std::vector<std::string> oldestFirst(kNewestFirst.rbegin(), kNewestFirst.rend());

    clickHeader(list, CViewLogDlg::kDate);  // already sorted descending: ascending now
    EXPECT_EQ(column(list, CViewLogDlg::kMessage), oldestFirst);
    EXPECT_TRUE(list.arrowHeader()->arrowAscending());
    clickHeader(list, CViewLogDlg::kDate);
    EXPECT_EQ(column(list, CViewLogDlg::kMessage), kNewestFirst);
    EXPECT_FALSE(list.arrowHeader()->arrowAscending());

    clickHeader(list, CViewLogDlg::kMessage);  // another column: ascending first
    std::vector<std::string> byText = kNewestFirst;
    // Compares by character code, so "CPU Load" comes before "Connected" because 'P' is below 'o'.
    // The seven messages differ, so the descending order is the exact reverse.
    std::sort(byText.begin(), byText.end());
    EXPECT_EQ(column(list, CViewLogDlg::kMessage), byText);
    EXPECT_EQ(list.arrowHeader()->arrowColumn(), CViewLogDlg::kMessage);
    EXPECT_TRUE(list.arrowHeader()->arrowAscending());
    clickHeader(list, CViewLogDlg::kMessage);
    std::reverse(byText.begin(), byText.end());
    EXPECT_EQ(column(list, CViewLogDlg::kMessage), byText);
    EXPECT_FALSE(list.arrowHeader()->arrowAscending());

    // The sort is stable: the four Information rows keep the descending text order.
    clickHeader(list, CViewLogDlg::kType);
    EXPECT_EQ(column(list, CViewLogDlg::kType),
              (std::vector<std::string>{"Action", "Condition", "Information", "Information",
                                        "Information", "Information", "Problem"}));
    // Before this click the Information messages ran Report started, Log started, Log ended,
    // Connected. They now fill rows 2 to 5 in that same order.
    EXPECT_EQ(list.textAt(2, CViewLogDlg::kMessage), "Report started");
    EXPECT_EQ(list.textAt(5, CViewLogDlg::kMessage), "Connected to web1.office.example (10.0.0.7)");

    // Time of day: the second day's morning rows come before the first day's afternoon.
    clickHeader(list, CViewLogDlg::kTime);
    EXPECT_EQ(column(list, CViewLogDlg::kTime),
              (std::vector<std::string>{"09:00:00", "09:12:41", "09:30:10", "14:03:22", "14:03:23",
                                        "14:05:00", "14:05:00"}));
    // The entries at 14:05:00 are numbers 2 (Condition) and 3 (Action) of the log, counted from 0.
    // The type sort had just put Action above Condition, so keeping the previous order would give
    // 3 before 2; here the position in the log settles the tie.
    EXPECT_EQ(list.rowAt(5), 2);  // the earlier line of the same second first
    EXPECT_EQ(list.rowAt(6), 3);
}

TEST_F(LogViewerTest, TheSortedColumnIsDrawnOnLightGrey) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    CSortableListCtrl& list = dialog->list();
    // A selected or current row may be painted with a highlight, which would hide the column's
    // background.
    list.clearSelection();
    list.setCurrentItem(nullptr);
    // Samples one pixel 3 inside the cell's right edge, away from where the text starts; for Date
    // that is x = 90 + 75 - 3 = 162. Each call grabs the viewport afresh and so sees the repaint
    // after a click. Widget coordinates serve as image coordinates, which holds at a device pixel
    // ratio of 1.
    const auto colourAt = [&list](int row, int c) {
        const QImage shot = list.viewport()->grab().toImage();
        const QRect cell = list.visualItemRect(list.topLevelItem(row));
        const int x = list.header()->sectionViewportPosition(c) + list.columnWidth(c) - 3;
        return QColor(shot.pixel(x, cell.center().y()));
    };
    const QColor grey(CSortableListCtrl::kSortedBackground);
    const QColor window = list.palette().color(QPalette::Base);
    // If both colours were equal, the checks below could not tell a sorted column from the others.
    ASSERT_NE(grey, window);
    EXPECT_EQ(colourAt(3, CViewLogDlg::kDate), grey);
    EXPECT_EQ(colourAt(3, CViewLogDlg::kType), window);
    EXPECT_EQ(colourAt(3, CViewLogDlg::kTime), window);
    clickHeader(list, CViewLogDlg::kTime);
    EXPECT_EQ(colourAt(3, CViewLogDlg::kTime), grey);
    EXPECT_EQ(colourAt(3, CViewLogDlg::kDate), window);
}

TEST_F(LogViewerTest, RefusesWithAMessageWhenTheLogIsOffOrHoldsNoEntry) {
    struct Case {
        std::uint32_t active;
        std::string content;  // "" leaves no file
        std::string message;
    };
    // The first case keeps a full log on disk, so its refusal can only come from the setting. The
    // third has the header lines but no entry.
    const std::vector<Case> cases = {
        {0, kLog, "The log has not been activated in the settings"},
        {1, "", "The log file has no entries"},
        {1, "Velkaro [LOGVERSION 1.0]\r\n-\r\n", "The log file has no entries"},
    };
    for (const Case& c : cases) {
        // The constructor has written kLog to this path, and the case without a file would
        // otherwise find it. Removing a file that does not exist is not an error.
        std::filesystem::remove(file());
        if (!c.content.empty()) {
            test::writeFile(file(), c.content);
        }
        settings_.logFile.logActive = c.active;
        // A fresh prompt for each case, so that exactly one message is expected in it.
        test::RecordingPrompt prompt;
        EXPECT_EQ(prepareViewLog(settings_, prompt, nullptr), nullptr) << c.message;
        EXPECT_EQ(prompt.shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(prompt.icons(), std::vector<PromptIcon>{PromptIcon::None});
    }
}

TEST(SortableListTexts, CompareAsNumbersDatesOrTextByTheFirstText) {
    test::guiApp();
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // The two date cases would come out the other way round if compared as text: "17" is above
    // "01", and "01" is below "31".
    const Case cases[] = {
        {"9", "12", -1},                   // numbers, not text
        {"", "5", -1},                     // an empty text counts as a number
        {"12", "12abc", 0},                // the leading digits of the other
        {"17/05/2002", "01/06/2002", -1},  // day/month/year: the month decides
        {"01/06/2002", "31/12/2001", 1},   // the year first
        {"abc", "abd", -1},
        {"Problem", "Action", 1},
    };
    for (const Case& c : cases) {
        const int order = ui::compareListTexts(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Reduces the result to its sign, so only the direction counts: an order of 7 gives 1 - 0
        // = 1, and -7 gives 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
}  // namespace velkaro
