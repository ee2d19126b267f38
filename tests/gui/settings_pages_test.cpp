// The General, Statistics and Triggers pages of the Global Settings sheet and the Local
// Triggers dialog, driven by their control numbers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QToolTip>
#include <cstdlib>

#include "app/gui/SettingsSheets.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "gui/SheetTestSupport.h"
#include "monitor/MonitorState.h"
#include "resources/ResourceIds.h"
#include "rules/RuleStore.h"
#include "rules/gui/CLocalTriggersDlg.h"
#include "rules/gui/TriggerForm.h"
#include "ui/CMyPropertyPage.h"
#include "ui/CMyPropertySheet.h"
#include "ui/ControlId.h"
#include "ui/DialogSwitches.h"

namespace velkaro {
namespace {

// Checks what the settings sheet does to live settings, stored values and on-screen controls when
// a user edits pages and then presses OK or Cancel. The fixture assembles a real sheet over
// temporary settings, and the enumerators double as page indices for setActivePage. Tests change
// the settings first, open the sheet, act on controls, close it, and then compare the live values
// with what a second reader finds in the settings folder. The triggers dialog is built directly
// from a TriggerSet and is asked for its result afterwards. Tool tip and window effect switches
// are static, so the fixture puts them back after each test.
enum GlobalPage { General, Statistics, Triggers, LogFile, Report };

// Member order matters here: sheet is declared after f, so it is destroyed first, while the
// settings, store and prompt it was assembled with still exist.
class GlobalSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ui::DialogSwitches::setToolTipsActive(true); }
    void TearDown() override {
        // Pressing OK or clicking a box can leave these static switches off, and without the reset
        // a later test in the same process would inherit that state.
        ui::DialogSwitches::setToolTipsActive(true);
        ui::DialogSwitches::setWindowFxActive(true);
        QToolTip::hideText();
    }

    // Each call replaces the previous sheet with a freshly assembled one, so its controls start
    // from the current settings. Settings that should appear on a page must therefore be stored
    // before this call. The sheet is shown first because later visibility checks depend on a
    // visible parent.
    void open(GlobalPage page = General) {
        sheet = assembleSheet(SheetKind::Global, settingsPages(), f.context(), nullptr);
        sheet->show();
        ASSERT_TRUE(sheet->setActivePage(page));
    }
    template <class T>
    T* control(int id) {
        // The lookup is limited to the current sheet. A missing control is reported with its
        // number, which the caller's own line would not reveal.
        T* found = ui::findControlAs<T>(sheet.get(), id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    QCheckBox* box(int id) { return control<QCheckBox>(id); }
    QLineEdit* edit(int id) { return control<QLineEdit>(id); }
    // The values a key of the settings file holds.
    RegistryValues storedIn(std::string_view key) {
        // A second store on the same folder reads what was really written, not values the
        // fixture's own store may still hold in memory. A key that was never written yields an
        // empty set, which the tests use to prove that nothing was stored.
        RegistryStore reader(f.dir.path() / "config");
        RegistryKey k(reader);
        k.open(RegistryRoot::CurrentUser, registry::productKey(key));
        return k.values();
    }

    test::SheetFixture f;
    std::unique_ptr<ui::CMyPropertySheet> sheet;
};

// With VELKARO_SHEET_SCREENSHOTS=<folder> on an X display, each page is also saved as
// <folder>/settings-<page>.png, framed by the window manager (ImageMagick's import).
TEST_F(GlobalSheetTest, TheSheetHasItsFivePagesInOrder) {
    const char* shots = std::getenv("VELKARO_SHEET_SCREENSHOTS");
    if (shots != nullptr) {  // values worth showing
        // These values go in before open() so that the pages pick them up for the pictures.
        // Without the variable the test runs on the fixture's defaults.
        f.settings.logFile.logActive.store(1);
        f.settings.logFile.logDetails.store(7);
        f.settings.logFile.logFilename.set((f.dir / "velkaro.log").string());
        f.settings.report.reportActive.store(1);
        f.settings.report.reportInterval.store(15);
        f.settings.report.reportFilename.set((f.dir / "report.txt").string());
        f.settings.trigger(ResourceKind::CpuLoad).store(90);
        f.settings.trigger(ResourceKind::MemUsed).store(1800);
    }
    open();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Global Settings"));
    ASSERT_EQ(sheet->pageCount(), 5);
    const char* titles[] = {"General", "Statistics", "Triggers", "Log File", "Report"};
    const char* files[] = {"general", "statistics", "triggers", "log-file", "report"};
    const int dialogs[] = {157, 156, 155, 160, 162};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sheet->page(i)->title(), QString::fromLatin1(titles[i]));
        EXPECT_EQ(sheet->page(i)->dialogId(), dialogs[i]);
        // Activating each page in turn also proves that every page, left untouched, lets itself be
        // left. Index 0 is already in front, and asking for it again must still succeed.
        ASSERT_TRUE(sheet->setActivePage(i));
        EXPECT_TRUE(sheet->page(i)->isVisible());
        // The import tool takes an X window number, so pictures are saved only when Qt runs on its
        // xcb platform. On other platforms, such as offscreen, the variable changes nothing but
        // the sample values.
        if (shots != nullptr && QGuiApplication::platformName() == QLatin1String("xcb")) {
            sheet->raise();
            sheet->activateWindow();
            QTest::qWait(400);  // let the window manager draw the frame
            const QString file = QStringLiteral("%1/settings-%2.png")
                                     .arg(QString::fromLocal8Bit(shots), QLatin1String(files[i]));
            // QProcess::execute blocks until the tool ends, so the page stays in front while it is
            // captured. A missing tool gives a negative result and fails the expectation.
            EXPECT_EQ(QProcess::execute(QStringLiteral("import"),
                                        {QStringLiteral("-window"), QString::number(sheet->winId()),
                                         QStringLiteral("-frame"), file}),
                      0);
        }
    }
}

TEST_F(GlobalSheetTest, GeneralOkStoresTheEightValuesAndTheSwitchesOfOpenWindows) {
    // Starting from 1 makes the later click on the effects box a change to 0, which can then be
    // seen both in the stored word and in the static switch.
    f.settings.general.windowFxActive.store(1);
    open();
    box(res::kMultipleInstancesBox)->click();
    box(res::kXButtonQuitBox)->click();
    box(res::kWindowFxBox)->click();
    box(res::kCheckUpdatesBox)->click();
    ASSERT_FALSE(box(res::kTrayLoadIconBox)->isChecked()) << "TrayLoadIcon is 0 by default";
    box(res::kTrayLoadIconBox)->click();
    EXPECT_TRUE(box(res::kTrayLoadIconBox)->toolTip().contains("CPU load"));
    sheet->accept();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(f.storedWord(SettingId::MultInstanceActive), 1U);
    EXPECT_EQ(f.storedWord(SettingId::XButtonQuit), 1U);
    EXPECT_EQ(f.storedWord(SettingId::WindowFxActive), 0U);
    EXPECT_EQ(f.storedWord(SettingId::CheckUpdates), 0U);
    // Balloon tips and tool tips were not clicked, yet they are stored as well: OK writes the
    // whole page and not just what changed.
    EXPECT_EQ(f.storedWord(SettingId::BalloonTipsActive), 1U);
    EXPECT_EQ(f.storedWord(SettingId::ToolTipActive), 1U);
    EXPECT_EQ(f.storedWord(SettingId::TrayLoadIcon), 1U);
    EXPECT_EQ(f.settings.general.trayLoadIcon.load(), 1U) << "the next sample draws the load";
    // The count guards against a value being left out or an extra one slipping into the key, which
    // the single checks above would not notice.
    EXPECT_EQ(storedIn(registry::kGeneral).size(), 8U);
    EXPECT_EQ(f.settings.general.multInstanceActive.load(), 1U);
    EXPECT_FALSE(ui::DialogSwitches::windowFxActive());
    // The pages never shown applied nothing.
    EXPECT_TRUE(storedIn(registry::kStatistics).empty());
    EXPECT_TRUE(storedIn(registry::kTriggers).empty());
    EXPECT_TRUE(storedIn(registry::kLogFile).empty());
    EXPECT_TRUE(storedIn(registry::kReport).empty());
    // Rules are reloaded and events logged only for changes on other pages, so OK on General must
    // leave both untouched.
    EXPECT_EQ(f.reloads, 0);
    EXPECT_TRUE(f.events.empty());
}

// Ticking this box acts on the live setting before OK, so Cancel has to undo it actively instead
// of just discarding the edit. The second half checks that OK keeps the change and stores it.
TEST_F(GlobalSheetTest, ShowTooltipsTakesEffectAtOnceAndCancelRestoresIt) {
    open();
    QCheckBox* tips = box(res::kShowTooltipsBox);
    const auto tooltipShows = [&] {
        // QToolTip hides its label after a delay, so the helper waits until it is gone. Otherwise
        // a tip left from the previous call would count as a new one.
        QToolTip::hideText();
        EXPECT_TRUE(test::processUntil([] { return !QToolTip::isVisible(); }));
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), tips->mapToGlobal(QPoint(2, 2)));
        // sendEvent delivers synchronously, so the tip's state can be read on the next line, and
        // the event may live on the stack. Going through the event avoids waiting for a real mouse
        // to hover.
        QCoreApplication::sendEvent(tips, &event);
        return QToolTip::isVisible() && QToolTip::text().contains("online help");
    };
    EXPECT_TRUE(tooltipShows());
    tips->click();
    EXPECT_EQ(f.settings.general.toolTipActive.load(), 0U);
    EXPECT_FALSE(ui::DialogSwitches::toolTipsActive());
    EXPECT_FALSE(tooltipShows());
    sheet->reject();
    EXPECT_EQ(f.settings.general.toolTipActive.load(), 1U);
    EXPECT_TRUE(ui::DialogSwitches::toolTipsActive());
    EXPECT_TRUE(tooltipShows());
    EXPECT_TRUE(storedIn(registry::kGeneral).empty());  // Cancel stores nothing

    open();
    box(res::kShowTooltipsBox)->click();
    sheet->accept();
    EXPECT_EQ(f.storedWord(SettingId::ToolTipActive), 0U);
    EXPECT_FALSE(ui::DialogSwitches::toolTipsActive());
}

TEST_F(GlobalSheetTest, TickingTheFirstBoxWritesTheAutostartEntryAndUntickingRemovesIt) {
    open();
    EXPECT_FALSE(box(res::kLaunchTrayBox)->isChecked());
    box(res::kLaunchTrayBox)->click();
    sheet->accept();
    // The whole text is compared, so the quotes round the program path and the /i argument after
    // them are part of what is checked.
    EXPECT_EQ(test::readFile(f.autostartFile),
              "[Desktop Entry]\nType=Application\nName=Velkaro\n"
              "Comment=Watches the performance of the machines of your network\n"
              "Exec=\"/opt/velkaro/bin/velkaro\" /i\nTerminal=false\n");
    EXPECT_EQ(f.storedWord(SettingId::LaunchTrayActive), 1U);

    // The second sheet is built from the state the first one left behind, so a ticked box here
    // shows that the change survives closing. Clicking it again must delete the file, not merely
    // rewrite it.
    open();
    EXPECT_TRUE(box(res::kLaunchTrayBox)->isChecked());
    box(res::kLaunchTrayBox)->click();
    sheet->accept();
    EXPECT_FALSE(std::filesystem::exists(f.autostartFile));
    EXPECT_EQ(f.storedWord(SettingId::LaunchTrayActive), 0U);
}

TEST_F(GlobalSheetTest, AnotherCopysAutostartEntryLeavesTheBoxUntickedAndStays) {
    // The entry has the usual form but names a different program path, which is the only thing
    // that marks it as belonging to another copy.
    const std::string other = desktop::Autostart::entryText("/usr/local/bin/velkaro");
    std::filesystem::create_directories(f.autostartFile.parent_path());
    test::writeFile(f.autostartFile, other);
    open();
    EXPECT_FALSE(box(res::kLaunchTrayBox)->isChecked());
    // OK with the box unticked normally means no entry. Here it must not delete the file, because
    // the entry starts another program.
    sheet->accept();
    EXPECT_EQ(test::readFile(f.autostartFile), other);
}

TEST_F(GlobalSheetTest, BeforeVersionFiveBalloonsAndEffectsCannotBeChanged) {
    // Major version 4 is the highest that falls below the limit. Both settings start at 0 so that
    // the test can tell an untouched value from one reset to its default.
    f.settings.osMajorVersion.store(4);
    f.settings.general.balloonTipsActive.store(0);
    f.settings.general.windowFxActive.store(0);
    open();
    EXPECT_FALSE(box(res::kBalloonTipsBox)->isEnabled());
    EXPECT_FALSE(box(res::kWindowFxBox)->isEnabled());
    EXPECT_TRUE(box(res::kCheckUpdatesBox)->isEnabled());
    // Disabled boxes still take part in OK: their values are written back as they were, here 0 and
    // 0.
    sheet->accept();
    EXPECT_EQ(f.storedWord(SettingId::BalloonTipsActive), 0U);
    EXPECT_EQ(f.storedWord(SettingId::WindowFxActive), 0U);
}

TEST_F(GlobalSheetTest, TheBandwidthEstimateFollowsTheBoxesAndOkTakesOnlyOneToFifteen) {
    struct Case {
        bool top10;
        const char* interval;
        const char* shown;
        bool accepted;
    };
    // With 25 processes the estimate for interval 1 is 19 and larger intervals divide it, dropping
    // the fraction: 3 gives 6, 15 gives 1 and 80 gives 0. Intervals 0 and empty are estimated like
    // 1, which avoids a division by zero, although OK refuses them.
    const Case cases[] = {
        {true, "1", "19", true},  {true, "3", "6", true},   {false, "3", "3", true},
        {true, "0", "19", false}, {true, "80", "0", false}, {true, "15", "1", true},
        {true, "", "19", false},
    };
    for (const Case& c : cases) {
        f.settings.statistics.top10Active.store(c.top10 ? 1 : 0);
        open(Statistics);
        EXPECT_EQ(control<QComboBox>(res::kProcessCountList)->currentText(), QStringLiteral("25"));
        // The process count and its two labels matter only for the top 10 list, so they are
        // hidden, not just disabled, when it is off.
        EXPECT_EQ(control<QComboBox>(res::kProcessCountList)->isVisible(), c.top10);
        EXPECT_EQ(control<QLabel>(res::kWhenLabel)->isVisible(), c.top10);
        EXPECT_EQ(control<QLabel>(res::kProcessesLabel)->isVisible(), c.top10);
        edit(res::kQueryIntervalBox)->setText(QString::fromLatin1(c.interval));
        EXPECT_EQ(control<QLabel>(res::kBandwidth)->text(), QString::fromLatin1(c.shown))
            << c.interval;
        // The prompt collects messages across cases, so it is emptied here to make entry 0 the
        // message of this case.
        f.prompt.clear();
        sheet->accept();
        EXPECT_EQ(sheet->isVisible(), !c.accepted) << c.interval;
        if (!c.accepted) {
            EXPECT_EQ(f.prompt.shown().at(0), c.interval[0] == '\0'
                                                  ? "Please enter an integer."
                                                  : "Please enter an integer between 1 and 15.");
            EXPECT_EQ(sheet->activeIndex(), Statistics);
            EXPECT_FALSE(sheet->setActivePage(General));  // leaving is refused as well
            // A refused sheet is still open; Cancel closes it without storing the bad interval, so
            // the next case starts cleanly.
            sheet->reject();
        }
    }
    // The last accepted case was 15. The empty interval after it was refused and must not have
    // replaced it.
    EXPECT_EQ(f.storedWord(SettingId::QueryInterval), 15U);
}

TEST_F(GlobalSheetTest, TheEstimateTakesTheChosenProcessCountAndTheTop10Box) {
    open(Statistics);
    edit(res::kQueryIntervalBox)->setText(QStringLiteral("2"));
    auto* processes = control<QComboBox>(res::kProcessCountList);
    QStringList items;
    for (int i = 0; i < processes->count(); ++i) {
        items << processes->itemText(i);
    }
    EXPECT_EQ(items.join(','), QStringLiteral("15,25,50,75,100,125,150,175"));
    processes->setCurrentIndex(processes->findText(QStringLiteral("175")));
    // For interval 2 and 175 processes the estimate is 26. Without the top 10 it falls to 5, so
    // the process count has no part in it once the box is off.
    EXPECT_EQ(control<QLabel>(res::kBandwidth)->text(), QStringLiteral("26"));
    box(res::kTop10ActiveBox)->click();
    EXPECT_FALSE(processes->isVisible());
    EXPECT_EQ(control<QLabel>(res::kBandwidth)->text(), QStringLiteral("5"));
}

TEST_F(GlobalSheetTest, StatisticsOkStoresItsFourValues) {
    open(Statistics);
    box(res::kTop10MinDisBox)->click();
    box(res::kAverageActiveBox)->click();
    edit(res::kQueryIntervalBox)->setText(QStringLiteral("7"));
    sheet->accept();
    EXPECT_EQ(storedIn(registry::kStatistics).size(), 4U);
    // Top10Active was never clicked but is among the four stored values; the two clicked boxes
    // flip from 1 to 0 and from 0 to 1.
    EXPECT_EQ(f.storedWord(SettingId::Top10Active), 1U);
    EXPECT_EQ(f.storedWord(SettingId::Top10MinDis), 0U);
    EXPECT_EQ(f.storedWord(SettingId::AverageActive), 1U);
    EXPECT_EQ(f.storedWord(SettingId::QueryInterval), 7U);
    EXPECT_EQ(f.settings.statistics.queryInterval.load(), 7U);
}

TEST_F(GlobalSheetTest, TurningTheAveragesOnFromTheMenuCommandLogsAndRestartsThem) {
    MonitorState state;
    ui::CMyDialog mainWindow(res::kMainDialog, nullptr);
    // runGlobalSettings returns only after its sheet is closed, so every interaction has to happen
    // inside whileModal, which hands the open sheet to the callback.
    const auto run = [&] { runGlobalSettings(f.context(), state, mainWindow); };
    const auto toggleAverages = [this](QWidget* modal, bool confirm) {
        auto* s = static_cast<ui::CMyPropertySheet*>(modal);
        ASSERT_TRUE(s->setActivePage(Statistics));
        // This sheet belongs to runGlobalSettings and not to the fixture, so the control is
        // searched from the modal window instead of through box().
        ui::findControlAs<QCheckBox>(s, res::kAverageActiveBox)->click();
        confirm ? s->accept() : s->reject();
    };
    ASSERT_TRUE(test::whileModal(run, [&](QWidget* m) { toggleAverages(m, false); }));
    // The box was toggled but the sheet cancelled, so neither the log nor the totals may react.
    // The next run therefore still starts with the averages off.
    EXPECT_TRUE(f.events.empty());
    EXPECT_FALSE(state.totalsResetPending());
    ASSERT_TRUE(test::whileModal(run, [&](QWidget* m) { toggleAverages(m, true); }));
    EXPECT_EQ(f.events, std::vector<std::string>{"Average values turned on"});
    EXPECT_TRUE(state.totalsResetPending());
    ASSERT_TRUE(test::whileModal(run, [&](QWidget* m) { toggleAverages(m, true); }));
    EXPECT_EQ(f.events.back(), "Average values turned off");
}

TEST_F(GlobalSheetTest, TriggersOkStoresTheTwelveValuesAndReloadsTheRules) {
    open(Triggers);
    TriggerSet expected;
    std::uint32_t v = 1;
    for (ResourceKind kind : kAllResources) {
        // Each box gets its own multiple of 11 (11, 22, 33 and so on), so two boxes swapped
        // between form and store would show up. v advances only in the next line, after both uses
        // have seen the same number.
        expected[kind] = v * 11;
        edit(TriggerForm::boxId(kind))->setText(QString::number(v++ * 11));
    }
    // The largest unsigned 32-bit number replaces the multiple for this one box, which shows that
    // no signed conversion cuts it down on the way to the store.
    edit(TriggerForm::boxId(ResourceKind::NetworkTotal))->setText(QStringLiteral("4294967295"));
    expected[ResourceKind::NetworkTotal] = 4294967295U;
    sheet->accept();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(RuleStore(f.store).readGlobalTriggers(), expected);
    EXPECT_EQ(f.settings.triggerValue(ResourceKind::NetworkTotal), 4294967295U);
    // Twelve changed values lead to one reload, not one for each box.
    EXPECT_EQ(f.reloads, 1);
}

TEST_F(GlobalSheetTest, ATriggerBoxWithoutANumberOf32BitsKeepsThePage) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"", "Please enter an integer."},
                 {"4294967296", "Please enter an integer between 0 and 4294967295."}};
    for (const auto& c : cases) {
        open(Triggers);
        f.prompt.clear();
        QLineEdit* threads = edit(TriggerForm::boxId(ResourceKind::CpuThread));
        threads->setText(QString::fromLatin1(c.text));
        EXPECT_FALSE(sheet->setActivePage(LogFile));
        // Exactly one message is expected, so this check stands before accept(), which asks the
        // same page again.
        EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{c.message});
        sheet->accept();
        EXPECT_TRUE(sheet->isVisible());
        sheet->reject();
    }
    EXPECT_EQ(f.reloads, 0);
}

TEST(LocalTriggersTest, ARuleWatchingOnlyCpuEditsTheCpuValuesAndKeepsTheOthers) {
    test::guiApp();
    test::RecordingPrompt prompt;
    TriggerSet own;
    own[ResourceKind::MemUsed] = 512;
    own[ResourceKind::CpuLoad] = 90;
    // A true flag locks the group and a false one leaves it editable: here only the CPU boxes are
    // enabled, as the loop below checks.
    CLocalTriggersDlg dlg(own, {.cpu = false, .memory = true, .disk = true, .network = true},
                          prompt, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Local Triggers"));
    EXPECT_EQ(dlg.dialogId(), res::kLocalTriggersDialog);
    for (ResourceKind kind : kAllResources) {
        auto* b = ui::findControlAs<QLineEdit>(&dlg, TriggerForm::boxId(kind));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isEnabled(), groupOf(kind) == ResourceGroup::Cpu);
        // Locked boxes still show the rule's own values, such as 512 for MemUsed, and unset kinds
        // read as 0.
        EXPECT_EQ(b->text().toUInt(), own[kind]);
    }
    ui::findControlAs<QLineEdit>(&dlg, TriggerForm::boxId(ResourceKind::CpuLoad))
        ->setText(QStringLiteral("75"));
    ui::findControlAs<QLineEdit>(&dlg, TriggerForm::boxId(ResourceKind::CpuThread))
        ->setText(QStringLiteral("2000"));
    dlg.accept();
    // Starting from own makes the comparison cover the locked kinds too: MemUsed must still be 512
    // after OK.
    TriggerSet expected = own;
    expected[ResourceKind::CpuLoad] = 75;
    expected[ResourceKind::CpuThread] = 2000;
    EXPECT_EQ(dlg.triggers(), expected);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(LocalTriggersTest, CancelChangesNothingAndABadBoxKeepsTheDialogOpen) {
    test::guiApp();
    test::RecordingPrompt prompt;
    TriggerSet own;
    own[ResourceKind::DiskTotal] = 300;
    CLocalTriggersDlg dlg(own, {}, prompt, nullptr);
    dlg.show();
    auto* disk = ui::findControlAs<QLineEdit>(&dlg, TriggerForm::boxId(ResourceKind::DiskTotal));
    disk->clear();
    // An empty box makes OK fail with a message and leaves the dialog up, so the user can correct
    // the number.
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(prompt.shown(), std::vector<std::string>{"Please enter an integer."});
    // The box now holds a valid 1, so the unchanged 300 afterwards is due to Cancel and not to a
    // refused number.
    disk->setText(QStringLiteral("1"));
    dlg.reject();
    EXPECT_EQ(dlg.triggers(), own);
}

TEST(LocalTriggersTest, OpensTwentyRightAndAHundredBelowWhereItWould) {
    test::guiApp();
    test::RecordingPrompt prompt;
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    CLocalTriggersDlg reference({}, {}, prompt, &owner);
    // With a zero offset, set before show(), this dialog lands where the placement would put it by
    // itself. Measuring that point keeps the test independent of screen size and window manager.
    reference.setPlacementOffset(0, 0);
    reference.show();
    const QPoint base = reference.pos();
    reference.hide();
    CLocalTriggersDlg dlg({}, {}, prompt, &owner);
    // The second dialog has the same owner and its default offset, so the difference between the
    // two positions is just the offset: 20 to the right and 100 down.
    dlg.show();
    EXPECT_EQ(dlg.pos(), base + QPoint(20, 100));
}

}  // namespace
}  // namespace velkaro
