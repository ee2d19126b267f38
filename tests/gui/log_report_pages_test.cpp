// The Log File and Report pages: enabling, the checks on leaving, Browse, a dropped file,
// "Clear..." and what OK writes, driven by their control numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <cstdlib>
#include <ctime>

#include "app/gui/SettingsSheets.h"
#include "gui/SheetTestSupport.h"
#include "records/RecordPagesApply.h"
#include "resources/ResourceIds.h"
#include "ui/CMyPropertyPage.h"
#include "ui/CMyPropertySheet.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

namespace fs = std::filesystem;

// The values are the page positions handed to setActivePage() and page(), so LogFile is 3 and
// Report is 4. They have to follow the order in which the pages stand in the global sheet.
enum GlobalPage { General, Statistics, Triggers, LogFile, Report };

// What tells the two pages' common controls apart.
struct FilePage {
    const char* name;
    GlobalPage page;
    int active, filename, browse, clear;
    SettingId activeId, filenameId;
    const char* createFailure;
    const char* clearQuestion;
    const char* clearFailure;
};

// The values are matched to the fields by position. Two of the four control numbers swapped would
// still compile, and the tests would then drive the wrong control.
const FilePage kLogPage = {"Log File",
                           LogFile,
                           res::kLogActiveBox,
                           res::kLogFilenameBox,
                           res::kLogBrowse,
                           res::kLogClear,
                           SettingId::LogActive,
                           SettingId::LogFilename,
                           "Failed to create log file",
                           "Clear all entries in the log file?",
                           "Unable to clear the entries in the log file"};
const FilePage kReportPage = {"Report",
                              Report,
                              res::kReportActiveBox,
                              res::kReportFilenameBox,
                              res::kReportBrowse,
                              res::kReportClear,
                              SettingId::ReportActive,
                              SettingId::ReportFilename,
                              "Failed to create report file",
                              "Clear all entries in the report file?",
                              "Unable to clear the entries in the report file"};

// Opens the global sheet on one page and works its controls through the numbers in `p_`. The page
// comes in through the constructor, so the tests that run for both pages and those written for a
// single page can share the same helpers.
class RecordPageTestBase : public ::testing::Test {
protected:
    explicit RecordPageTestBase(FilePage page) : p_(page) {}

    // Runs once before the first test of a suite. One test compares a written time stamp to the
    // second, so the zone must not depend on the machine; tzset() makes the C library take up the
    // new TZ.
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Builds a new sheet each time, replacing the one from an earlier call. Tests change the
    // settings they want to see on a page before they call this. The prompts are cleared last, so
    // that shown() holds only what the test itself causes.
    void open(GlobalPage page) {
        sheet = assembleSheet(SheetKind::Global, settingsPages(), f.context(), nullptr);
        sheet->show();
        ASSERT_TRUE(sheet->setActivePage(page));
        f.prompt.clear();
    }
    void openFilePage() { open(p_.page); }
    template <class T>
    T* control(int id) {
        T* found = ui::findControlAs<T>(sheet.get(), id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    QCheckBox* activeBox() { return control<QCheckBox>(p_.active); }
    QLineEdit* nameBox() { return control<QLineEdit>(p_.filename); }
    // The page is switched on with the given file; true when it could be left.
    bool leaveWith(const fs::path& file) {
        // Asking for another page makes the sheet check the current one first. If the page
        // refuses, setActivePage() gives false and the page stays in front.
        activeBox()->setChecked(true);
        nameBox()->setText(QString::fromStdString(file.string()));
        return sheet->setActivePage(General);
    }
    // Changes the setting in memory, not the name box. "Clear..." works on this file, whatever has
    // been typed on the page.
    void setFileInForce(const fs::path& file) { f.settings.text(p_.filenameId).set(file.string()); }

    FilePage p_;
    // Declared before `sheet`, which is built from f.context(): members are destroyed in reverse
    // order, so the sheet goes while the fixture is still there.
    test::SheetFixture f;
    std::unique_ptr<ui::CMyPropertySheet> sheet;
};

class RecordPagesTest : public RecordPageTestBase, public ::testing::WithParamInterface<FilePage> {
protected:
    // GetParam() is static in GoogleTest, so it can be called here although the WithParamInterface
    // base is not constructed yet.
    RecordPagesTest() : RecordPageTestBase(GetParam()) {}
};

TEST_P(RecordPagesTest, TheOtherControlsFollowTheCheckBox) {
    openFilePage();
    // Three controls exist on both pages; the branches below add those that only one page has.
    std::vector<int> dependents = {p_.filename, p_.browse, p_.clear};
    if (p_.page == LogFile) {
        dependents.insert(dependents.end(), {res::kLogEventsList, res::kLogEventsLabel});
    } else {
        dependents.insert(dependents.end(), {res::kReportAverageBox, res::kReportIntervalBox,
                                             res::kReportIntervalLabel});
    }
    // The last step matters as well: it shows that the controls are disabled again after having
    // been enabled, and not just that they start out that way.
    for (bool on : {false, true, false}) {
        activeBox()->setChecked(on);
        for (int id : dependents) {
            EXPECT_EQ(control<QWidget>(id)->isEnabled(), on) << id;
        }
    }
    EXPECT_TRUE(activeBox()->isEnabled());
}

TEST_P(RecordPagesTest, LeavingRefusesAReadOnlyFileAndOneThatCannotBeCreated) {
    openFilePage();
    const fs::path readOnly = f.dir / "kept.txt";
    test::writeFile(readOnly, "x");
    // Mode 0444 takes the write permission from the owner too, so the file exists and can be read
    // but not written.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    EXPECT_FALSE(leaveWith(readOnly));
    EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{readOnly.string() + " is read only"});
    EXPECT_EQ(f.prompt.icons(), std::vector<PromptIcon>{PromptIcon::Error});
    EXPECT_EQ(sheet->activeIndex(), p_.page);

    f.prompt.clear();
    // The folder in the middle is missing, so the file can't be created. Leaving the page doesn't
    // make folders.
    const fs::path impossible = f.dir / "no such folder" / "file.txt";
    EXPECT_FALSE(leaveWith(impossible));
    EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{p_.createFailure});
    sheet->accept();  // OK asks the page in front the same
    EXPECT_TRUE(sheet->isVisible());
    // The prompts were not cleared in between: one comes from leaveWith(), the second from
    // accept().
    EXPECT_EQ(f.prompt.shown().size(), 2U);

    // Switched off, the file is not looked at.
    activeBox()->setChecked(false);
    // The impossible name is still in the box, so the check box alone decides that the page can
    // now be left.
    EXPECT_TRUE(sheet->setActivePage(General));
}

TEST_P(RecordPagesTest, LeavingWithAFileThatCanBeCreatedCreatesItEmpty) {
    openFilePage();
    const fs::path file = f.dir / "fresh.txt";
    // The file is created while the page is being left, before OK or Cancel has been chosen.
    EXPECT_TRUE(leaveWith(file));
    EXPECT_TRUE(f.prompt.shown().empty());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0U);
    // Cancel keeps the empty file but stores nothing.
    sheet->reject();
    // Still 0 although leaveWith() ticked the box: values reach the store through OK.
    EXPECT_EQ(f.storedWord(p_.activeId), 0U);
}

TEST_P(RecordPagesTest, BrowseAsksTheSaveFileDialogAndFillsTheNameBox) {
    openFilePage();
    // What the fixture's file dialog will answer. An empty string, set further down, counts as a
    // cancelled dialog, and each request is recorded in f.browsed.
    f.chosenFile = QStringLiteral("/var/tmp/chosen.file");
    activeBox()->setChecked(true);
    control<QPushButton>(p_.browse)->click();
    EXPECT_EQ(nameBox()->text(), f.chosenFile);
    // An ASSERT, because the next line reads element 0 and the test must stop if there is none.
    ASSERT_EQ(f.browsed.size(), 1U);
    const ui::SaveFileRequest& r = f.browsed[0];
    if (p_.page == LogFile) {
        EXPECT_EQ(r.title, QStringLiteral("Create/Open Log File"));
        EXPECT_EQ(r.filter, QStringLiteral("Log File (*.log)"));
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("log"));
        EXPECT_EQ(r.proposedName, QStringLiteral("velkaro"));
    } else {
        EXPECT_EQ(r.title, QStringLiteral("Create/Open Report File"));
        EXPECT_EQ(r.filter, QStringLiteral("Report File (*.txt)"));
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("txt"));
        EXPECT_EQ(r.proposedName, QStringLiteral("report"));
    }
    // A cancelled dialog leaves the box alone.
    f.chosenFile.clear();
    control<QPushButton>(p_.browse)->click();
    EXPECT_EQ(nameBox()->text(), QStringLiteral("/var/tmp/chosen.file"));
}

TEST_P(RecordPagesTest, AFileDroppedOntoThePageFillsTheNameBoxWithTheFirstFile) {
    openFilePage();
    QMimeData data;
    // The web address comes first on purpose. It is not a local file and has to be passed over; of
    // the two local files the first one wins.
    data.setUrls({QUrl(QStringLiteral("https://example.org/x")),
                  QUrl::fromLocalFile(QStringLiteral("/srv/logs/first.log")),
                  QUrl::fromLocalFile(QStringLiteral("/srv/logs/second.log"))});
    ui::CMyPropertyPage* page = sheet->page(p_.page);
    // Dropped onto the name box, the drop reaches the page.
    EXPECT_FALSE(nameBox()->acceptDrops());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The events go straight to the page, in the order Qt uses: a drop follows only where the
    // enter event was accepted. Both merely point to `data`, which must outlive them.
    QCoreApplication::sendEvent(page, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
    EXPECT_EQ(nameBox()->text(), QStringLiteral("/srv/logs/first.log"));
}

TEST_P(RecordPagesTest, ClearDeletesTheFileInForceNotTheOneInTheBox) {
    const fs::path inForce = f.dir / "in-force.txt";
    const fs::path inBox = f.dir / "in-box.txt";
    test::writeFile(inForce, "old");
    test::writeFile(inBox, "typed");
    // Must come before openFilePage(), so that the page opens with this file as the one in force.
    // The name typed below is never applied, which keeps the two files apart.
    setFileInForce(inForce);
    openFilePage();
    activeBox()->setChecked(true);
    nameBox()->setText(QString::fromStdString(inBox.string()));
    auto* clear = control<QPushButton>(p_.clear);

    // The first click is answered with no and must leave the file alone; the second is answered
    // with yes and deletes it. Two questions and no error are expected in all.
    f.prompt.declineQuestions(true);
    clear->click();
    EXPECT_TRUE(fs::exists(inForce));
    f.prompt.declineQuestions(false);
    clear->click();
    EXPECT_FALSE(fs::exists(inForce));
    EXPECT_TRUE(fs::exists(inBox));
    EXPECT_EQ(f.prompt.shown(), (std::vector<std::string>{p_.clearQuestion, p_.clearQuestion}));
    EXPECT_EQ(f.prompt.icons(),
              (std::vector<PromptIcon>{PromptIcon::Question, PromptIcon::Question}));

    // Nothing left to delete.
    f.prompt.clear();
    // The file in force is gone by now. The question is still asked first, and only then does the
    // failed deletion bring up the error.
    clear->click();
    EXPECT_EQ(f.prompt.shown(), (std::vector<std::string>{p_.clearQuestion, p_.clearFailure}));
    EXPECT_EQ(f.prompt.icons().back(), PromptIcon::Error);
}

// Runs every TEST_P once per page. The function supplies the end of each test's name, where
// GoogleTest allows only letters, digits and underscores; "Log File" with its space would be
// refused.
INSTANTIATE_TEST_SUITE_P(BothPages, RecordPagesTest, ::testing::Values(kLogPage, kReportPage),
                         [](const auto& info) {
                             return info.param.page == LogFile ? std::string("LogFile")
                                                               : std::string("Report");
                         });

struct LogFilePageTest : RecordPageTestBase {
    LogFilePageTest() : RecordPageTestBase(kLogPage) {}
};

TEST_F(LogFilePageTest, TheListShowsTheSelectedCategories) {
    // Bit n stands for row n of the list: 0b1010 has bits 1 and 3 set, so "Problem" and "Action"
    // must be selected. It is stored before open(), as the page takes its selection from the
    // settings.
    f.settings.logFile.logDetails.store(0b1010);
    open(LogFile);
    auto* events = control<QListWidget>(res::kLogEventsList);
    ASSERT_EQ(events->count(), 4);
    const char* names[] = {"Information", "Problem", "Condition", "Action"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events->item(i)->text(), QString::fromLatin1(names[i]));
        EXPECT_EQ(events->item(i)->isSelected(), i == 1 || i == 3) << i;
    }
    EXPECT_EQ(events->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(LogFilePageTest, AnActiveLogWithoutEventsCannotBeLeft) {
    open(LogFile);
    // The file name used below could be created without trouble, so the missing selection is the
    // only reason for the refusal.
    control<QListWidget>(res::kLogEventsList)->clearSelection();
    const fs::path file = f.dir / "events.log";
    EXPECT_FALSE(leaveWith(file));
    EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{"You have to select at least one event "
                                                         "to log if the log file is active"});
    EXPECT_EQ(f.prompt.icons(), std::vector<PromptIcon>{PromptIcon::None});
    EXPECT_EQ(sheet->activeIndex(), LogFile);
}

TEST_F(LogFilePageTest, OkSwitchesTheLogOnWithLogStartedAndStoresTheValues) {
    const fs::path file = f.dir / "events.log";
    open(LogFile);
    auto* events = control<QListWidget>(res::kLogEventsList);
    // Starts from an empty selection, so that the result doesn't depend on the default. Rows 0 and
    // 2 then give 1 + 4 = 5, the value expected for the details below.
    events->clearSelection();
    events->item(0)->setSelected(true);
    events->item(2)->setSelected(true);
    activeBox()->setChecked(true);
    nameBox()->setText(QString::fromStdString(file.string()));
    sheet->accept();
    EXPECT_FALSE(sheet->isVisible());
    // The whole content is compared, including the CRLF line ends and the time, which is why the
    // suite sets the zone to UTC.
    EXPECT_EQ(test::readFile(file),
              "Velkaro [LOGVERSION 1.0]\r\n-\r\n"
              "2002 03 21 : 18 41 26 : I : Log started\r\n");
    EXPECT_EQ(f.storedWord(SettingId::LogActive), 1U);
    EXPECT_EQ(f.storedWord(SettingId::LogDetails), 5U);
    EXPECT_EQ(f.storedText(SettingId::LogFilename), file.string());
    // The running log must have taken the new value too, not just the store.
    EXPECT_EQ(f.log.settings().details, 5U);
}

struct ReportPageTest : RecordPageTestBase {
    ReportPageTest() : RecordPageTestBase(kReportPage) {}
};

TEST_F(ReportPageTest, AnIntervalOutsideOneTo180KeepsThePage) {
    // The nearest values outside the range on either side. Each pass opens a new sheet with the
    // prompts cleared, so exactly one message is expected every time.
    for (const char* interval : {"0", "181"}) {
        open(Report);
        control<QLineEdit>(res::kReportIntervalBox)->setText(QString::fromLatin1(interval));
        EXPECT_FALSE(sheet->setActivePage(General));
        EXPECT_EQ(f.prompt.shown(),
                  std::vector<std::string>{"Please enter an integer between 1 and 180."});
        sheet->reject();
    }
}

TEST_F(ReportPageTest, OkSwitchesTheReportOnAndLogsReportStarted) {
    const fs::path log = f.dir / "events.log";
    f.settings.logFile.logActive.store(1);
    f.settings.logFile.logFilename.set(log.string());
    // Changing the settings alone doesn't reach the log; configure() hands them over. The log has
    // to be on before OK is pressed, or there would be nothing to take the "Report started" entry.
    f.log.configure(eventLogSettingsOf(f.settings));
    const fs::path report = f.dir / "report.txt";
    open(Report);
    activeBox()->setChecked(true);
    control<QCheckBox>(res::kReportAverageBox)->setChecked(false);
    control<QLineEdit>(res::kReportIntervalBox)->setText(QStringLiteral("30"));
    nameBox()->setText(QString::fromStdString(report.string()));
    sheet->accept();
    EXPECT_FALSE(sheet->isVisible());
    // Exactly one entry: switching the log on through configure() above adds none of its own.
    EXPECT_EQ(f.events, std::vector<std::string>{"Report started"});
    EXPECT_EQ(test::readFile(report), "");  // created empty when the page was left
    EXPECT_EQ(f.storedWord(SettingId::ReportActive), 1U);
    EXPECT_EQ(f.storedWord(SettingId::ReportAverage), 0U);
    EXPECT_EQ(f.storedWord(SettingId::ReportInterval), 30U);
    EXPECT_EQ(f.storedText(SettingId::ReportFilename), report.string());
}

}  // namespace
}  // namespace velkaro
