// The Fleet window on the offscreen platform: its rows, their order under each column, a
// row that moves and keeps its selection as values change, and the double-click that
// connects the main window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeView>
#include <chrono>

#include "app/gui/FleetWindow.h"
#include "base/AppSettings.h"
#include "fleet/FleetWatcher.h"
#include "fleet/gui/CFleetDlg.h"
#include "gui/GuiTestSupport.h"
#include "hosts/HostListStore.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorState.h"
#include "monitor/gui/CMonitorDlg.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "platform/registry/RegistryStore.h"
#include "records/EventLog.h"
#include "resources/ResourceIds.h"
#include "rules/RuleStore.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/MemoryMainWindowStore.h"
#include "support/RecordingPrompt.h"
#include "support/RecordingView.h"
#include "support/ScriptedSource.h"
#include "support/TempDir.h"
#include "ui/CSortArrowHeaderCtrl.h"
#include "ui/CSortableListCtrl.h"
#include "ui/CSystemTray.h"
#include "ui/ControlId.h"
#include "ui/ControlToolTips.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;
using fleet::FleetHostSnapshot;
using State = fleet::FleetHostState;

// The host text goes into the list text, name and address alike, and sampleValid is set, so the
// row counts as sampled whatever its state. The numbers land in cpuLoad, memUsed, diskReadRate and
// netSend; other resource fields keep their defaults.
FleetHostSnapshot row(const char* host, State state, std::int64_t cpu, std::int64_t mem,
                      std::int64_t disk, std::int64_t net) {
    FleetHostSnapshot s;
    s.listText = host;
    s.hostName = host;
    s.address = host;
    s.state = state;
    s.sampleValid = true;
    s.current.cpuLoad = cpu;
    s.current.memUsed = mem;
    s.current.diskReadRate = disk;
    s.current.netSend = net;
    return s;
}
// A host with a state but no sample: sampleValid, name and address keep their defaults. That is
// enough for the summary test, which counts states.
FleetHostSnapshot unsampled(const char* host, State state) {
    FleetHostSnapshot s;
    s.listText = host;
    s.state = state;
    return s;
}
// The hosts in list order, each at its place.
std::vector<FleetHostSnapshot> listed(std::vector<FleetHostSnapshot> hosts) {
    // The index is a host's place in the host list, which stays the same while sorting changes its
    // row. The vector is taken by value, so the caller's rows are not renumbered.
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        hosts[i].index = i;
    }
    return hosts;
}

// Reads the rows from top to bottom through rowAt, so the result is the order after sorting, not
// the host list order. The loop stays below rowCount, so each rowAt has a row to return.
std::vector<std::string> shownHosts(const CFleetDlg& dialog) {
    std::vector<std::string> hosts;
    for (int i = 0; i < dialog.model().rowCount(); ++i) {
        hosts.push_back(dialog.rowAt(i)->listText);
    }
    return hosts;
}

// The position is the row as shown, not the place in the host list. The cell's rectangle is in
// viewport coordinates, so the clicks go to the viewport and not to the view itself. The dialog
// must be shown first, or the cell has no useful rectangle to click.
void doubleClickRow(CFleetDlg& dialog, int position) {
    QTreeView* view = dialog.view();
    const QRect cell = view->visualRect(view->model()->index(position, 0));
    // A double-click is a press and a release, then the second press as a double-click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

class FleetWindowModelTest : public ::testing::Test {
protected:
    // Shown before each test because the mouse tests need laid-out rows and header sections to aim
    // at.
    FleetWindowModelTest() { dialog.show(); }
    // Declared before the dialog because members are built in this order, and Qt needs its
    // application object before the first widget exists.
    QApplication& app = test::guiApp();
    CFleetDlg dialog;
};

// The rows are given once and each case sorts them again, so the cases also show that one sort
// leaves nothing behind for the next. The values of db2 are the largest in every column, so it
// would come first in a descending sort if they were still used.
TEST_F(FleetWindowModelTest, EachColumnSortsByWhatItShows) {
    // db2 was lost after a sample: its old values are shown and sorted as none.
    dialog.showRows(listed({row("10.0.0.10", State::Ok, 5, 900, 40, 7),
                            row("10.0.0.9", State::Fired, 97, 120, 3, 1200),
                            row("db2", State::Lost, 99, 9999, 999, 9999),
                            row("Alpha", State::AboveTrigger, 60, 4000, 0, 20)}),
                    true);
    struct Case {
        int column;
        bool ascending;
        std::vector<std::string> order;
    };
    // The numbers are picked so that sorting them as text gives another order. Network values
    // 1200, 20 and 7 descend as numbers, while as text 7 would come first. On the disk column
    // Alpha has a real 0 and still stands above db2, which has no value.
    const Case cases[] = {
        // Names with their numbers as numbers, without regard to case.
        {FleetTableModel::kHost, true, {"10.0.0.9", "10.0.0.10", "Alpha", "db2"}},
        {FleetTableModel::kHost, false, {"db2", "Alpha", "10.0.0.10", "10.0.0.9"}},
        // The states from ok to lost.
        {FleetTableModel::kState, true, {"10.0.0.10", "Alpha", "10.0.0.9", "db2"}},
        // Values as numbers; a host without values below every value.
        {FleetTableModel::kCpu, false, {"10.0.0.9", "Alpha", "10.0.0.10", "db2"}},
        {FleetTableModel::kMemory, true, {"db2", "10.0.0.9", "10.0.0.10", "Alpha"}},
        {FleetTableModel::kDisk, false, {"10.0.0.10", "10.0.0.9", "Alpha", "db2"}},
        {FleetTableModel::kNetwork, false, {"10.0.0.9", "Alpha", "10.0.0.10", "db2"}},
    };
    for (const Case& c : cases) {
        dialog.SortBy(c.column, c.ascending);
        EXPECT_EQ(shownHosts(dialog), c.order) << c.column << (c.ascending ? " up" : " down");
    }
    ASSERT_EQ(dialog.rowAt(3)->listText, "db2");
    EXPECT_EQ(dialog.view()->model()->index(3, FleetTableModel::kNetwork).data().toString(), "");
    EXPECT_EQ(dialog.view()->model()->index(0, FleetTableModel::kNetwork).data().toString(),
              "1200");
}

// States without hosts are left out of the text, and a single host is written in the singular. The
// states have a fixed order of their own: in the third case the lost host comes before the fired
// one in the list, yet the text names fired first.
TEST_F(FleetWindowModelTest, TheSummaryCountsTheStatesThatHaveHosts) {
    struct Case {
        std::vector<FleetHostSnapshot> rows;
        bool active;
        const char* text;
    };
    const Case cases[] = {
        {{}, true, "0 hosts"},
        {{unsampled("a", State::Connecting)}, true, "1 host: 1 connecting"},
        {{row("a", State::Ok, 1, 1, 1, 1), unsampled("b", State::Lost),
          row("c", State::Fired, 1, 1, 1, 1), row("d", State::Ok, 1, 1, 1, 1)},
         true,
         "4 hosts: 2 OK, 1 fired, 1 lost"},
        {{row("a", State::Ok, 1, 1, 1, 1)},
         false,
         "Fleet mode is off: check \"Watch every host at once\" in the Host List to watch "
         "these hosts."},
    };
    // One dialog takes all the cases in turn, so showRows has to replace the rows and not add to
    // them: the row count goes 0, 1, 4, 1. In the last case fleet mode is off, which changes the
    // summary but keeps the row.
    for (const Case& c : cases) {
        dialog.showRows(listed(c.rows), c.active);
        EXPECT_EQ(dialog.summaryText(), c.text);
        EXPECT_EQ(dialog.model().rowCount(), static_cast<int>(c.rows.size()));
    }
}

// The hosts are listed as b then a, so that the first ascending sort by name visibly changes the
// order. Until a header is clicked the rows keep the host list order.
TEST_F(FleetWindowModelTest, HeaderClicksSortAscendingFirstThenToggle) {
    dialog.showRows(listed({row("b", State::Ok, 1, 1, 1, 1), row("a", State::Ok, 2, 2, 2, 2)}),
                    true);
    EXPECT_EQ(shownHosts(dialog), (std::vector<std::string>{"b", "a"})) << "host list order";
    auto* header = qobject_cast<ui::CSortArrowHeaderCtrl*>(dialog.view()->header());
    ASSERT_NE(header, nullptr);
    // Clicks the middle of a section, away from its edges, where a press would start resizing the
    // column. The section's viewport position already allows for horizontal scrolling.
    const auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    clickHeader(FleetTableModel::kHost);
    EXPECT_EQ(shownHosts(dialog), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(header->arrowColumn(), FleetTableModel::kHost);
    EXPECT_TRUE(header->arrowAscending());
    clickHeader(FleetTableModel::kHost);
    EXPECT_EQ(shownHosts(dialog), (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(header->arrowAscending());
    // Another column starts ascending again even though the last sort was descending. CPU 1 for b
    // and 2 for a gives the same order as before, so it is the arrow check that tells a fresh
    // ascending sort from a leftover descending one.
    clickHeader(FleetTableModel::kCpu);
    EXPECT_EQ(shownHosts(dialog), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(header->arrowAscending());
    // The sorted column is on the grey of the other sortable lists.
    const QModelIndex cell = dialog.view()->model()->index(0, FleetTableModel::kCpu);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(),
              QColor(ui::CSortableListCtrl::kSortedBackground));
    // A column that is not sorted gives no background at all, an invalid value and not white, so
    // the view paints its usual one.
    EXPECT_FALSE(dialog.view()
                     ->model()
                     ->index(0, FleetTableModel::kHost)
                     .data(Qt::BackgroundRole)
                     .isValid());
}

// With CPU 10, 20 and 30 in descending order web1 starts at row 2. Its new value of 95 must bring
// it to row 0 without another call to SortBy, and the selection must move along instead of staying
// on row 2.
TEST_F(FleetWindowModelTest, ANewSampleMovesItsRowUnderTheSortAndKeepsItSelected) {
    std::vector<FleetHostSnapshot> rows =
        listed({row("web1", State::Ok, 10, 1, 1, 1), row("web2", State::Ok, 20, 1, 1, 1),
                row("web3", State::Ok, 30, 1, 1, 1)});
    dialog.showRows(rows, true);
    dialog.SortBy(FleetTableModel::kCpu, false);
    dialog.view()->setCurrentIndex(dialog.view()->model()->index(2, 0));  // web1, at the bottom
    ASSERT_EQ(dialog.rowAt(2)->listText, "web1");

    // The same vector is changed and shown again, so web1 keeps its index 0 and is the same host
    // with newer values, as when a sample arrives.
    rows[0].current.cpuLoad = 95;
    rows[0].state = State::AboveTrigger;
    dialog.showRows(rows, true);
    EXPECT_EQ(shownHosts(dialog), (std::vector<std::string>{"web1", "web3", "web2"}));
    // selectedRows counts a row only when all its columns are selected, so this also checks that
    // choosing one cell selects the whole row.
    const QModelIndexList selected = dialog.view()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 0) << "the selection went with its host";
    EXPECT_EQ(dialog.view()->model()->index(0, FleetTableModel::kState).data().toString(),
              "Above a trigger");
    EXPECT_EQ(dialog.view()->model()->index(0, FleetTableModel::kCpu).data().toString(), "95");
    EXPECT_EQ(dialog.summaryText(), "3 hosts: 2 OK, 1 above a trigger");
}

// Sorted by CPU descending, web2 with 20 is at row 0 although it is second in the host list. The
// request must name the host of the row as shown; taking the row number as a list index would give
// web1.
TEST_F(FleetWindowModelTest, ADoubleClickAsksToConnectToThatRowsHost) {
    dialog.showRows(
        listed({row("web1", State::Ok, 10, 1, 1, 1), row("web2", State::Fired, 20, 1, 1, 1)}),
        true);
    dialog.SortBy(FleetTableModel::kCpu, false);
    QSignalSpy asked(&dialog, &CFleetDlg::connectRequested);
    doubleClickRow(dialog, 0);
    // The helper sends a single click and then a double-click, and together they must make one
    // request, not two.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), "web2");
}

// The Fleet window as the program runs it, on three scripted hosts watched by the fleet
// on a fake clock, beside a main window with its own engine (on a clock of its own that
// never moves, so only the fleet's workers take part in the fleet's time).
class FleetWindowTest : public ::testing::Test {
protected:
    // Used both for the number of workers the fleet is given and for the number of sleepers the
    // clock waits for. The two must agree: with a higher count the clock would wait for a thread
    // that does not exist, with a lower one time could move while a worker is still busy.
    static constexpr std::size_t kWorkers = 2;

    // Scripts, rule and host list are all in place before start() is called, so the fleet finds
    // them on its first read. Each host gets the standard script first; hosts 2 and 3 are then
    // changed on top of it.
    FleetWindowTest() {
        settings.statistics.queryInterval = 1;
        settings.rules.rulesActive = 1;
        for (int n = 1; n <= 3; ++n) {
            const std::string address = "10.0.0." + std::to_string(n);
            resolver.add("node-" + std::to_string(n), address);
            scripted.host(address).standard();
        }
        perf::routeScriptedHosts(router, scripted);
        // Host 2 goes busy from its fifth collection on; host 3 stops answering at its
        // eighth.
        scripted.host("10.0.0.2")
            .counter("Processor", "*", "% Processor Time", {12, 12, 12, 12, 97});
        scripted.host("10.0.0.3").failCollectFrom(8);
        // The rule covers all three hosts, but its triggers are first set to a million, far above
        // the memory, disk and network values the tests read (512, 40 and 15). CPU load alone is
        // then lowered to 90, which 12 stays under and 97 exceeds.
        RuleEntry busy;
        busy.Name = "Busy";
        busy.Host = "10.0.0.1 - 10.0.0.3";
        busy.ConditionCpu = 1;
        busy.ExceedValue = 2;
        busy.LocalTriggers = 1;
        for (ResourceKind k : kAllResources) {
            busy.triggers[k] = 1000000;
        }
        busy.triggers[ResourceKind::CpuLoad] = 90;
        rules.writeRules({busy});
        HostEntry range;
        range.text = "10.0.0.1 - 10.0.0.3";
        hosts.writeEntries({range});

        engine = std::make_unique<MonitorEngine>(
            MonitorEngine::Deps{router, resolver, windowClock, log, prompt, tray, settings,
                                registry, &router, state, mainWindow});
        // Links the main window's request to the engine. The lambda reads the engine member when
        // the signal comes, so it must not be emitted after the engine is gone; the destructor
        // closes the window and stops the engine before any member is destroyed.
        QObject::connect(
            &mainWindow, &CMonitorDlg::connectRequested, &mainWindow,
            [this](const QString& host) { engine->startConnection(host.toStdString()); });
        mainWindow.open();
    }
    // Stops everything that runs while all members still exist. The Fleet window goes first
    // because it was built on the fleet and the main window; the fleet stops before the dispatcher
    // it was given. Resetting the window does no harm when a test never called start().
    ~FleetWindowTest() override {
        window.reset();
        fleet.stop();
        dispatcher.stopAll();
        mainWindow.beginClose();
        engine->stop();
    }

    // Waits until both workers sleep on the clock before the window is built. No fake time has
    // passed by then, so the window opens on hosts that are still connecting.
    void start() {
        ASSERT_TRUE(fleet.start());
        ASSERT_TRUE(clock.waitForParked(kWorkers));
        window = std::make_unique<FleetWindow>(fleet, mainWindow);
        window->open();
    }
    // Moves the fleet's time with the workers in step. What they post to the window is not shown
    // yet when this returns, because the test's own thread has to process its events first;
    // shows() does that.
    void run(std::chrono::milliseconds span) { ASSERT_TRUE(clock.runFor(span, kWorkers)); }

    CFleetDlg& dialog() const { return window->dialog(); }
    // The row of the host at its place in the list, as the window shows it.
    QString cell(std::size_t listIndex, int column) const {
        // Looks the host up by its place in the list, so the checks hold under any sort. A missing
        // row gives a text of its own, since an empty string is what a host without values shows.
        for (int i = 0; i < dialog().model().rowCount(); ++i) {
            if (dialog().rowAt(i)->index == listIndex) {
                return dialog().view()->model()->index(i, column).data().toString();
            }
        }
        return QStringLiteral("(no row)");
    }
    // Waits until the window shows what the fleet holds now.
    bool shows(std::size_t listIndex, const char* state) const {
        // Keeps processing events until the state matches or the wait runs out, since the workers'
        // updates reach the window through the event loop. Once it returns true, the other cells
        // of the same host can be read directly.
        return test::processUntil(
            [&] { return cell(listIndex, FleetTableModel::kState) == QString::fromLatin1(state); });
    }
    QLabel* mainLabel(int id) { return ui::findControlAs<QLabel>(&mainWindow, id); }

    // The order of these members matters: the application must exist before mainWindow, and each
    // object that takes references comes after what it refers to. Destruction runs the other way
    // round, so nothing outlives what it uses.
    QApplication& app = test::guiApp();
    test::TempDir dir;
    RegistryStore registry{dir.path()};
    RuleStore rules{registry};
    HostListStore hosts{registry};
    AppSettings settings;
    FakeClock clock;
    FakeClock windowClock;
    test::RecordingPrompt prompt;
    EventLog log{clock, nullptr};
    MonitorState state;
    net::FakeResolver resolver;
    test::RecordingTray fleetTray;
    NoVisualNotifier visual;
    NoAudioNotifier audio;
    NotificationDispatcher dispatcher{{state, log, visual, audio, [] { return NoticeSettings{}; }}};
    perf::ScriptedSource scripted;
    perf::SourceRouter router{{&scripted, &scripted}, {&scripted, &scripted}};
    // Every host is given the same scripted source through a shared_ptr with an empty owner: it
    // carries the address but never deletes the object. The source is declared above, so it
    // outlives the fleet that reads it.
    fleet::FleetWatcher fleet{{clock, settings, hosts, rules, resolver, log, fleetTray, dispatcher,
                               [this](const std::string&) {
                                   // Not owned: every host reads the one scripted source.
                                   return std::shared_ptr<perf::Source>(
                                       std::shared_ptr<perf::Source>(), &scripted);
                               },
                               fleet::FleetWatcher::Options{.workers = kWorkers}}};
    MemoryMainWindowStore windowStore;
    ui::CSystemTray tray{std::make_unique<test::FakeTrayBackend>()};
    CMonitorDlg mainWindow{windowStore, tray, false};
    // Held by pointer because they are made later than the other members: the engine in the
    // constructor's body, after the scripts are routed, and the window in start(), once the fleet
    // is running.
    std::unique_ptr<MonitorEngine> engine;
    std::unique_ptr<FleetWindow> window;
};

// Follows the script through fake time: after 3 seconds every host is OK, after 5 host 2 is over
// its trigger, and after 11 its rule has fired and host 3 is lost. Each step waits for the State
// cell before it reads the others.
TEST_F(FleetWindowTest, TheRowsFollowTheScriptedHostsAsTheySample) {
    start();
    ASSERT_EQ(dialog().model().rowCount(), 3) << "one row per address of the range";
    EXPECT_EQ(dialog().view()->toolTip(), ui::ControlToolTips::textFor(res::kFleetHosts));
    EXPECT_EQ(cell(0, FleetTableModel::kState), "Connecting");
    EXPECT_EQ(cell(0, FleetTableModel::kCpu), "");

    run(3s);
    // Each host is waited for by itself, because their updates may reach the window one after
    // another.
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(shows(i, "OK")) << i << ": " << cell(i, FleetTableModel::kState).toStdString();
    }
    EXPECT_EQ(cell(1, FleetTableModel::kHost), "node-2");
    EXPECT_EQ(cell(1, FleetTableModel::kAddress), "10.0.0.2");
    EXPECT_EQ(cell(1, FleetTableModel::kCpu), "12");
    EXPECT_EQ(cell(1, FleetTableModel::kMemory), "512");
    EXPECT_EQ(cell(1, FleetTableModel::kDisk), "40");
    EXPECT_EQ(cell(1, FleetTableModel::kNetwork), "15");

    // Host 2 goes over its trigger, then stays over for longer than the rule's two
    // seconds; host 3 stops answering.
    dialog().SortBy(FleetTableModel::kCpu, false);
    // The query interval is one second, so by now host 2 is past the four collections that read 12
    // and shows 97. That is over the trigger of 90, but not yet for longer than two seconds, so
    // the rule has not fired.
    run(2s);
    ASSERT_TRUE(shows(1, "Above a trigger")) << cell(1, FleetTableModel::kState).toStdString();
    EXPECT_EQ(cell(1, FleetTableModel::kCpu), "97");
    EXPECT_EQ(dialog().rowAt(0)->listText, "10.0.0.2") << "the busy host moved to the top";
    run(6s);
    ASSERT_TRUE(shows(1, "Fired"));
    ASSERT_TRUE(shows(2, "Lost"));
    EXPECT_EQ(cell(2, FleetTableModel::kCpu), "") << "a lost host shows no old values";
    // Why it is lost, on its State cell.
    const QModelIndex lost = dialog().view()->model()->index(2, FleetTableModel::kState);
    // Row 2 here is a shown row, not a list index. Under the descending CPU sort the lost host has
    // no value and sinks to the bottom; this check makes sure the tooltip that was read belongs to
    // it.
    ASSERT_EQ(dialog().rowAt(2)->listText, "10.0.0.3");
    EXPECT_TRUE(lost.data(Qt::ToolTipRole).toString().contains("10.0.0.3"))
        << lost.data(Qt::ToolTipRole).toString().toStdString();
    EXPECT_EQ(cell(0, FleetTableModel::kState), "OK");
    EXPECT_EQ(dialog().summaryText(), "3 hosts: 1 OK, 1 fired, 1 lost");
    EXPECT_EQ(dialog().rowAt(0)->listText, "10.0.0.2");
    EXPECT_EQ(dialog().rowAt(2)->listText, "10.0.0.3");

    EXPECT_TRUE(test::saveScreenshotIfAsked(dialog(), "VELKARO_SCREENSHOT_FLEET"));
}

// The fleet shows the host by name, while its list text is the address. The test follows both: the
// address goes into the host box and the monitor state, the name into the history.
TEST_F(FleetWindowTest, ADoubleClickConnectsTheMainWindowToThatHost) {
    start();
    run(3s);
    ASSERT_TRUE(shows(1, "OK"));
    dialog().SortBy(FleetTableModel::kHost, false);  // node-3, node-2, node-1
    ASSERT_EQ(dialog().rowAt(1)->listText, "10.0.0.2");
    doubleClickRow(dialog(), 1);

    // The main window's own connect path: the host box, the connection, the history.
    EXPECT_EQ(ui::findControlAs<QComboBox>(&mainWindow, res::kHostBox)->currentText(), "10.0.0.2");
    // The main window's time moves whenever its monitoring thread waits on it.
    ASSERT_TRUE(test::processUntil([&] {
        // Nothing else moves this clock, so without the steps of 100 ms a monitoring thread that
        // sleeps on it would never wake and the status would never change. The condition is tried
        // again and again, so each try can carry the connection a little further.
        if (windowClock.parked() > 0) {
            windowClock.advance(100ms);
        }
        return mainLabel(res::kStatus)->text() == "Connected to 10.0.0.2...";
    })) << mainLabel(res::kStatus)->text().toStdString();
    EXPECT_EQ(state.hostAddress(), "10.0.0.2");
    // As for a typed address, the history keeps the host's name.
    EXPECT_EQ(windowStore.readHistory(), (std::vector<std::string>{"localhost", "node-2"}));
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(prompt.shown().empty());
}

// While the window is closed the fleet goes on, but its updates must leave the rows as they were.
// Opening again must take the present states at once.
TEST_F(FleetWindowTest, AClosedWindowStopsFollowingAndOpensOnTheFleetAsItIsNow) {
    start();
    run(3s);
    ASSERT_TRUE(shows(1, "OK"));
    dialog().close();
    run(6s);  // host 2 fires, host 3 is lost, while the window is closed
    // Whatever the workers posted before they went to sleep comes before this.
    bool drained = false;
    // Posted events for one thread are handled in the order they were posted, so when this one
    // runs, all updates sent earlier have had their turn. Without it the rows might look unchanged
    // just because the updates were still waiting.
    QMetaObject::invokeMethod(
        &dialog(), [&] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(test::processUntil([&] { return drained; }));
    EXPECT_EQ(cell(1, FleetTableModel::kState), "OK") << "closed: not following";
    EXPECT_EQ(cell(2, FleetTableModel::kState), "OK");

    // The cells are read without waiting, so open() itself has to fill the rows from the fleet and
    // must not leave that to the next sample.
    window->open();
    EXPECT_EQ(cell(1, FleetTableModel::kState), "Fired");
    EXPECT_EQ(cell(2, FleetTableModel::kState), "Lost");
    run(1s);
    EXPECT_TRUE(shows(1, "Fired")) << "following again";

    fleet.stop();
    // The window is told of the switch explicitly. It then keeps the three rows and changes its
    // summary to say that fleet mode is off.
    window->fleetSwitched();
    EXPECT_EQ(dialog().model().rowCount(), 3) << "the last run's hosts stay";
    EXPECT_TRUE(dialog().summaryText().startsWith("Fleet mode is off"));
}

// Both runs have the same hosts at the same indexes, so a late update of the first run would fit a
// row of the second. If it were taken, a host would show OK and old values before the new run had
// sampled it.
TEST_F(FleetWindowTest, ANewRunIsNeverOverwrittenByWhatTheLastRunLeftOnItsWay) {
    start();
    run(3s);  // the workers' steps are posted, and the window has shown none of them yet
    fleet.stop();
    ASSERT_TRUE(fleet.start());  // the same list: the same hosts at the same places
    // The window moves to the new run before any events are processed, so the old run's updates
    // are still queued and arrive after the switch.
    window->fleetSwitched();
    bool drained = false;
    QMetaObject::invokeMethod(
        &dialog(), [&] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(test::processUntil([&] { return drained; }));
    // Fake time has not moved since the restart, so no host can have a sample of the new run yet.
    // Any state but Connecting, or any CPU value, would come from the run before.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cell(i, FleetTableModel::kState), "Connecting") << i;
        EXPECT_EQ(cell(i, FleetTableModel::kCpu), "") << i;
    }
    // The restarted workers must be asleep on the clock again before time moves, as in start().
    ASSERT_TRUE(clock.waitForParked(kWorkers));
    run(3s);
    EXPECT_TRUE(shows(0, "OK")) << "following the new run";
}

}  // namespace
}  // namespace velkaro
