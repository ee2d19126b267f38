// The main window driven through MonitorView as the monitoring threads drive it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <atomic>
#include <thread>

#include "gui/GuiTestSupport.h"
#include "monitor/gui/CMonitorDlg.h"
#include "resources/ResourceIds.h"
#include "support/MemoryMainWindowStore.h"
#include "ui/CSystemTray.h"
#include "ui/ControlId.h"
#include "ui/ElidedLabel.h"

// Fontconfig and D-Bus keep a few allocations until the process ends; under LeakSanitizer they
// are reported as leaks that no code of ours can free.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its unmangled name, hence the C linkage. Each line is a
    // pattern matched against the frames of a leak's allocation stack, so leaks whose stacks touch
    // neither library are still reported.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace velkaro {
namespace {

using test::FakeTrayBackend;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::guiApp(); }

    // Set trayAvailable before calling this, as it is read only here. To open a second window in
    // one test, reset dlg first: assigning tray destroys the old tray, which the old dialog was
    // given by reference. The store is left alone, so a second window finds what the first one
    // saved.
    CMonitorDlg& openWindow(bool startIconized = false) {
        auto backend = std::make_unique<FakeTrayBackend>();
        // Keeps a plain pointer for inspection before ownership moves into the tray.
        fakeTray = backend.get();
        fakeTray->available = trayAvailable;
        tray = std::make_unique<ui::CSystemTray>(std::move(backend));
        dlg = std::make_unique<CMonitorDlg>(store, *tray, startIconized);
        dlg->open();
        return *dlg;
    }

    // These look in the current dlg, so they can be used only after openWindow, and the pointers
    // die with that window.
    QLabel* label(int id) const { return ui::findControlAs<QLabel>(dlg.get(), id); }
    QComboBox* box(int id) const { return ui::findControlAs<QComboBox>(dlg.get(), id); }

    // Runs `calls` on a worker thread, as the engine would, while the GUI thread serves.
    void fromWorker(const std::function<void(MonitorView&)>& calls) {
        // Written by the worker and read by the GUI thread, hence atomic.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            calls(*dlg);
            done = true;
        });
        // The GUI thread has to keep handling events here. A view call made on the worker can wait
        // for the GUI thread to serve it, so joining straight away would leave each thread waiting
        // for the other.
        EXPECT_TRUE(test::processUntil([&] { return done.load(); }));
        worker.join();
        // Handles events that are still queued after the last call, so the checks that follow see
        // the settled window.
        QCoreApplication::processEvents();
    }

    // The order matters: beginClose releases a worker still waiting in a view call, then the
    // dialog goes before the tray it was given. The test for null covers a test that opened no
    // window.
    void TearDown() override {
        if (dlg) {
            dlg->beginClose();
        }
        dlg.reset();
        tray.reset();
    }

    bool trayAvailable = true;
    MemoryMainWindowStore store;
    // Not owned: the backend belongs to tray, and this pointer is dangling once tray is reset or
    // replaced.
    FakeTrayBackend* fakeTray = nullptr;
    std::unique_ptr<ui::CSystemTray> tray;
    // Declared last and so destroyed first, ahead of the tray and the store it was constructed
    // with.
    std::unique_ptr<CMonitorDlg> dlg;
};

// The figures all differ, so a value that lands in the wrong label is noticed. Three rows give
// proc0 to proc2 with 100, 99 and 98. The subtraction is unsigned, so row counts above 101 would
// wrap round.
SamplePresentation sampleWithTop10(std::size_t rows) {
    SamplePresentation s;
    s.uptime = "1 day, 2 hours, 3 minutes, 4 seconds";
    s.cpuLoad = "17";
    s.processes = "211";
    s.threads = "901";
    s.memUsed = "2048";
    s.memPages = "3";
    s.memPagefile = "12";
    s.diskRead = "15 (5%)";
    s.diskWrite = "20 (6%)";
    s.diskTotal = "35";
    s.hasNetwork = true;
    s.netReceive = "4";
    s.netSend = "2";
    s.netTotal = "6";
    s.withTop10 = true;
    for (std::size_t i = 0; i < rows; ++i) {
        s.top10Names.push_back("proc" + std::to_string(i));
        s.top10Values.push_back(std::to_string(100 - i));
    }
    return s;
}

TEST_F(MainWindowTest, StartsIdleWithLocalhostAndNothingConnected) {
    openWindow();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(box(res::kHostBox)->currentText(), "localhost");
    EXPECT_EQ(label(res::kStatus)->text(), "Not connected...");
    EXPECT_TRUE(ui::findControl(dlg.get(), res::kConnect)->isEnabled());
    // One label from each area stands for the rest: load, times, host facts and the Top 10.
    for (int id : {res::kCpuLoad, res::kUptime, res::kBootTime, res::kTop10NameIds[0]}) {
        EXPECT_TRUE(label(id)->text().isEmpty()) << id;
        EXPECT_FALSE(label(id)->isEnabled()) << id;
    }
    for (int id : {res::kProcessorBox, res::kDiskBox, res::kNetworkBox, res::kTop10Box}) {
        EXPECT_FALSE(box(id)->isEnabled()) << id;
    }
    // The list of Top 10 counters is filled from the start, even though the box is disabled.
    EXPECT_EQ(box(res::kTop10Box)->itemText(0), "CPU (%)");
    EXPECT_EQ(fakeTray->toolTip, "Velkaro");
}

TEST_F(MainWindowTest, EveryControlOfTheTemplateCarriesItsNumber) {
    openWindow();
    std::vector<int> ids = {
        res::kBootTime,  res::kUptime,       res::kWindowsInfo, res::kInstalledInfo,
        res::kBiosInfo,  res::kHostBox,      res::kConnect,     res::kCountdown,
        res::kStatus,    res::kProcessorBox, res::kDiskBox,     res::kNetworkBox,
        res::kTop10Box,  res::kMemUsed,      res::kMemPages,    res::kMemPagefile,
        res::kCpuLoad,   res::kProcesses,    res::kThreads,     res::kDiskRead,
        res::kDiskWrite, res::kDiskTotal,    res::kNetReceive,  res::kNetSend,
        res::kNetTotal};
    // The name and value rows keep their numbers in arrays, so they are appended rather than
    // listed.
    ids.insert(ids.end(), std::begin(res::kTop10NameIds), std::end(res::kTop10NameIds));
    ids.insert(ids.end(), std::begin(res::kTop10ValueIds), std::end(res::kTop10ValueIds));
    for (int id : ids) {
        QWidget* control = ui::findControl(dlg.get(), id);
        // Asserted rather than expected, because the next line dereferences the control.
        ASSERT_NE(control, nullptr) << id;
        EXPECT_FALSE(control->objectName().isEmpty()) << id;
    }
}

TEST_F(MainWindowTest, AConnectionShowsItsValuesInTheRightLabels) {
    openWindow();
    // The calls of a connection attempt, in order: lock the inputs, empty the window, then fill
    // the instance boxes while the status moves on.
    fromWorker([](MonitorView& v) {
        v.setConnectEnabled(false);
        v.clearDisplay();
        v.showStatus("Connecting to 127.0.0.1...");
        // The number after the items is the index to select: 2 picks "All".
        v.showInstanceBox(InstanceBox::Processor, {{"0", "1", "All"}, 2});
        v.showInstanceBox(InstanceBox::Disk, {{"All"}, 0});
        v.showInstanceBox(InstanceBox::Network, {{"eth0"}, 0});
        v.showStatus("Querying 127.0.0.1...");
    });
    EXPECT_EQ(label(res::kStatus)->text(), "Querying 127.0.0.1...");
    EXPECT_FALSE(ui::findControl(dlg.get(), res::kConnect)->isEnabled());
    // Nothing named the host box; switching off Connect locks it as well.
    EXPECT_FALSE(box(res::kHostBox)->isEnabled());
    EXPECT_EQ(box(res::kProcessorBox)->count(), 3);
    EXPECT_EQ(box(res::kProcessorBox)->currentText(), "All");

    // The connection result and the first sample, as the engine presents them.
    dlg->enableDisplay({true, true});
    // These calls come from the GUI thread itself and must be carried out directly: a call that
    // waited here for the GUI thread to serve it would never return.
    dlg->showHostText("myhost");
    dlg->showStatus("Connected to 127.0.0.1...");
    dlg->showHostInformation({"Wednesday, March 20, 2002 (16:38:22)", true,
                              "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))",
                              "Fri, Feb 22, 2002 (13:45:32)", "Mon, Dec 3, 2001"});
    fromWorker([](MonitorView& v) { v.presentSample(sampleWithTop10(3)); });

    // The sample has three Top 10 rows, so rows 0 and 2 are filled while rows 3 and 9 are empty.
    // The loop below still expects those empty rows to be enabled, since the sample as a whole
    // carries a Top 10.
    const std::pair<int, const char*> expected[] = {
        {res::kUptime, "1 day, 2 hours, 3 minutes, 4 seconds"},
        {res::kCpuLoad, "17"},
        {res::kProcesses, "211"},
        {res::kThreads, "901"},
        {res::kMemUsed, "2048"},
        {res::kMemPages, "3"},
        {res::kMemPagefile, "12"},
        {res::kDiskRead, "15 (5%)"},
        {res::kDiskWrite, "20 (6%)"},
        {res::kDiskTotal, "35"},
        {res::kNetReceive, "4"},
        {res::kNetSend, "2"},
        {res::kNetTotal, "6"},
        {res::kBootTime, "Wednesday, March 20, 2002 (16:38:22)"},
        {res::kWindowsInfo, "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"},
        {res::kInstalledInfo, "Fri, Feb 22, 2002 (13:45:32)"},
        {res::kBiosInfo, "Mon, Dec 3, 2001"},
        {res::kTop10NameIds[0], "proc0"},
        {res::kTop10ValueIds[0], "100"},
        {res::kTop10NameIds[2], "proc2"},
        {res::kTop10ValueIds[2], "98"},
        {res::kTop10NameIds[3], ""},
        {res::kTop10ValueIds[9], ""},
    };
    for (const auto& [id, text] : expected) {
        EXPECT_EQ(label(id)->text(), QString::fromUtf8(text)) << id;
        EXPECT_TRUE(label(id)->isEnabled()) << id;
    }
    EXPECT_EQ(box(res::kHostBox)->currentText(), "myhost");
    // The host box is usable again although setConnectEnabled(true) was not called in between.
    EXPECT_TRUE(box(res::kHostBox)->isEnabled());
    EXPECT_TRUE(box(res::kTop10Box)->isEnabled());
    EXPECT_TRUE(box(res::kNetworkBox)->isEnabled());
}

TEST_F(MainWindowTest, ControlCharactersOfHostTextsShowAsQuestionMarks) {
    openWindow();
    dlg->enableDisplay({true, true});
    fromWorker([](MonitorView& v) {
        v.showStatus("Connecting to evil\r\nhost...");
        // The hexadecimal escape ends at '[', which is no hex digit, so the text holds a single
        // escape character followed by ordinary ones.
        v.showInstanceBox(InstanceBox::Network, {{"eth\x1b[31m0"}, 0});
        // A lone 0x85 byte is not valid UTF-8; the space after it ends the escape before the
        // digits of "12".
        v.showHostInformation({"boot", true, "6.1.0 (Debian\x85 12)", "", ""});
        SamplePresentation s = sampleWithTop10(3);
        s.top10Names[0] = "two\nlines";
        s.top10Names[1] = "\x1b]0;title\x07";
        s.top10Names[2] = "caf\xc3\xa9 \xe2\x80\x94 \xff";  // "é", "—" kept; a stray byte
        v.presentSample(s);
    });
    // Each replaced character gives its own question mark, so the carriage return and the line
    // feed become two.
    EXPECT_EQ(label(res::kStatus)->text(), "Connecting to evil??host...");
    EXPECT_EQ(box(res::kNetworkBox)->itemText(0), "eth?[31m0");
    EXPECT_EQ(label(res::kWindowsInfo)->text(), "6.1.0 (Debian? 12)");
    EXPECT_EQ(label(res::kTop10NameIds[0])->text(), "two?lines");
    EXPECT_EQ(label(res::kTop10NameIds[1])->text(), "?]0;title?");
    // The replacement works on decoded characters and not on bytes: the two bytes of "é" and the
    // three of the dash survive as one character each, and only the stray byte turns into a
    // question mark.
    EXPECT_EQ(label(res::kTop10NameIds[2])->text(),
              QString::fromUtf8("caf\xc3\xa9 \xe2\x80\x94 ?"));
}

TEST_F(MainWindowTest, TheWindowKeepsItsSizeWhenValuesArrive) {
    openWindow();
    // Lets the first layout finish, so that the size taken next is the settled one.
    QCoreApplication::processEvents();
    const QSize idle = dlg->size();
    dlg->enableDisplay({true, true});
    // Texts far longer than usual: if the labels asked for room to fit them, the layout would
    // widen the window.
    dlg->showHostInformation({"Wednesday, September 30, 2026 (23:59:59)", true,
                              "6.12.38-1-cloud-amd64-long-build-name (Some Very Long Distribution "
                              "Name 2026 (codename))",
                              "Wed, Sep 30, 2026 (23:59:59)", "Mon, Dec 3, 2001"});
    fromWorker([](MonitorView& v) { v.presentSample(sampleWithTop10(10)); });
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->size(), idle);
}

TEST_F(MainWindowTest, ALongProcessNameIsCutWithAnEllipsis) {
    openWindow();
    QCoreApplication::processEvents();
    SamplePresentation sample = sampleWithTop10(2);
    sample.top10Names[0] = "gnome-software-service-with-a-very-long-name";
    fromWorker([&](MonitorView& v) { v.presentSample(sample); });
    // Taken from controls() and not through label(), because shownText() belongs to ElidedLabel
    // and a plain QLabel does not have it.
    const ui::ElidedLabel* cut = dlg->controls().top10Names[0];
    const ui::ElidedLabel* whole = dlg->controls().top10Names[1];
    // The label keeps the whole name; what it draws ends in "…" where it does not fit.
    EXPECT_EQ(cut->text(), QString::fromStdString(sample.top10Names[0]));
    EXPECT_TRUE(cut->shownText().endsWith(QChar(0x2026))) << cut->shownText().toStdString();
    // chopped(1) drops the ellipsis, and what is left must be found at position 0, so the name is
    // cut at its end and not in the middle.
    EXPECT_TRUE(sample.top10Names[0].find(cut->shownText().chopped(1).toStdString()) == 0);
    // Measured with the label's own font, the shortened text has to fit the space inside the
    // label.
    EXPECT_LE(cut->fontMetrics().horizontalAdvance(cut->shownText()), cut->contentsRect().width());
    EXPECT_EQ(whole->shownText(), "proc1");
}

TEST_F(MainWindowTest, WithoutNetworkOrTop10TheirControlsStayEmptyAndDisabled) {
    openWindow();
    dlg->enableDisplay({false, true});
    SamplePresentation s = sampleWithTop10(5);
    // The sample still holds network figures and five Top 10 rows. Only the flags are cleared, so
    // the test shows that the flags decide and not the presence of texts.
    s.hasNetwork = false;
    s.withTop10 = false;
    fromWorker([&](MonitorView& v) { v.presentSample(s); });
    EXPECT_EQ(label(res::kCpuLoad)->text(), "17");
    for (int id : {res::kNetReceive, res::kNetSend, res::kNetTotal}) {
        EXPECT_TRUE(label(id)->text().isEmpty()) << id;
        EXPECT_FALSE(label(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(box(res::kNetworkBox)->isEnabled());
    EXPECT_FALSE(box(res::kTop10Box)->isEnabled());
    for (int row = 0; row < 10; ++row) {
        EXPECT_TRUE(label(res::kTop10NameIds[row])->text().isEmpty());
        EXPECT_FALSE(label(res::kTop10NameIds[row])->isEnabled());
        EXPECT_FALSE(label(res::kTop10ValueIds[row])->isEnabled());
    }
    // The next sample with a Top 10 brings the rows back.
    fromWorker([](MonitorView& v) { v.presentSample(sampleWithTop10(10)); });
    // The sample alone switches the box back on; enableDisplay is not called again.
    EXPECT_TRUE(box(res::kTop10Box)->isEnabled());
    EXPECT_EQ(label(res::kTop10NameIds[9])->text(), "proc9");
}

TEST_F(MainWindowTest, ALostConnectionShowsNotConnectedAndAnEmptyWindow) {
    openWindow();
    dlg->enableDisplay({true, true});
    fromWorker([](MonitorView& v) {
        v.presentSample(sampleWithTop10(4));
        v.showStatus("Not connected...");
        v.clearDisplay();
    });
    EXPECT_EQ(label(res::kStatus)->text(), "Not connected...");
    // Goes through the whole map of value labels. The status label is checked separately above, as
    // it has to keep its text.
    for (const auto& [id, widget] : dlg->controls().labels) {
        EXPECT_TRUE(widget->text().isEmpty()) << id;
        EXPECT_FALSE(widget->isEnabled()) << id;
    }
    EXPECT_EQ(box(res::kProcessorBox)->count(), 0);
    EXPECT_TRUE(ui::findControl(dlg.get(), res::kConnect)->isEnabled());
}

TEST_F(MainWindowTest, AClosingWindowReleasesAWorkerWaitingToPresent) {
    openWindow();
    // A bare thread instead of fromWorker, which would handle events and so serve the call. The
    // worker may reach presentSample before or after beginClose, and it has to return in both
    // cases.
    std::thread worker([this] { dlg->presentSample(sampleWithTop10(1)); });
    // The GUI thread never serves the call: closing alone must let the worker go.
    dlg->beginClose();
    // If the worker were not released, the test would hang here instead of failing an expectation.
    worker.join();
    // The released call gives up its sample; nothing of it reaches the window.
    EXPECT_TRUE(label(res::kCpuLoad)->text().isEmpty());
    dlg->presentSample(sampleWithTop10(1));  // and later calls return at once
}

TEST_F(MainWindowTest, OperatorChoicesGoToTheEngine) {
    openWindow();
    // The spies are attached before any input, so signals sent by mistake are counted too.
    QSignalSpy connectSpy(dlg.get(), &CMonitorDlg::connectRequested);
    QSignalSpy instanceSpy(dlg.get(), &CMonitorDlg::instanceSelected);
    QSignalSpy top10Spy(dlg.get(), &CMonitorDlg::top10Selected);

    // A host made only of blanks counts as empty.
    box(res::kHostBox)->setEditText("  ");
    QTest::mouseClick(ui::findControl(dlg.get(), res::kConnect), Qt::LeftButton);
    EXPECT_EQ(connectSpy.count(), 0);  // nothing to connect to
    box(res::kHostBox)->setEditText("fileserver");
    QTest::keyClick(box(res::kHostBox), Qt::Key_Return);  // Connect is the default button
    // Asserted, because reading the first recorded signal needs one to exist.
    ASSERT_EQ(connectSpy.count(), 1);
    EXPECT_EQ(connectSpy.at(0).at(0).toString(), "fileserver");

    dlg->enableDisplay({true, true});
    dlg->showInstanceBox(InstanceBox::Disk, {{"0 vda", "1 vdb", "All"}, 2});
    EXPECT_EQ(instanceSpy.count(), 0);  // filling a box is not a choice
    // The box stood at index 2, so this is a real change. The signal carries the box first and the
    // chosen index second.
    box(res::kDiskBox)->setCurrentIndex(0);
    ASSERT_EQ(instanceSpy.count(), 1);
    EXPECT_EQ(instanceSpy.at(0).at(0).toInt(), static_cast<int>(InstanceBox::Disk));
    EXPECT_EQ(instanceSpy.at(0).at(1).toInt(), 0);
    box(res::kTop10Box)->setCurrentIndex(3);
    ASSERT_EQ(top10Spy.count(), 1);
    EXPECT_EQ(top10Spy.at(0).at(0).toInt(), 3);
}

TEST_F(MainWindowTest, HostHistoryRoundTripsThroughTheStore) {
    // Stored out of order on purpose. The window lists the names sorted with case ignored; by
    // character code "LOCALHOST" would come before "beta".
    store.writeHistory({"beta", "Alpha", "LOCALHOST"});
    openWindow();
    EXPECT_EQ(dlg->historyItems(), (std::vector<std::string>{"Alpha", "beta", "LOCALHOST"}));

    fromWorker([](MonitorView& v) {
        v.rememberHost("gamma");
        v.rememberHost("ALPHA");  // already there, case ignored
    });
    // "gamma" is sorted in, and "ALPHA" neither adds an entry nor changes the spelling of the
    // stored "Alpha".
    EXPECT_EQ(store.readHistory(),
              (std::vector<std::string>{"Alpha", "beta", "gamma", "LOCALHOST"}));

    // Delete while the list is dropped down removes the selected entry at once.
    QComboBox* hosts = box(res::kHostBox);
    hosts->showPopup();
    // Row 1 of Alpha, beta, gamma, LOCALHOST is "beta", the entry missing from the list expected
    // below.
    hosts->view()->setCurrentIndex(hosts->model()->index(1, 0));
    // Sent to the popup's view, which has the selection; the line edit handles the same key
    // differently further down.
    QTest::keyClick(hosts->view(), Qt::Key_Delete);
    hosts->hidePopup();
    EXPECT_EQ(store.readHistory(), (std::vector<std::string>{"Alpha", "gamma", "LOCALHOST"}));

    // With the list closed, Delete edits the text.
    const int writes = store.historyWrites();
    hosts->setEditText("abc");
    // With the cursor at 0, Delete takes the first letter: "abc" becomes "bc".
    hosts->lineEdit()->setCursorPosition(0);
    QTest::keyClick(hosts->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(hosts->currentText(), "bc");
    EXPECT_EQ(store.historyWrites(), writes);

    // The next run lists the saved entries (and localhost only once).
    dlg->beginClose();
    // The old dialog has to go before openWindow replaces the tray it was given.
    dlg.reset();
    openWindow();
    // The stored "LOCALHOST" stands for the built-in entry, whatever its case, and keeps its
    // spelling.
    EXPECT_EQ(dlg->historyItems(), (std::vector<std::string>{"Alpha", "gamma", "LOCALHOST"}));
}

TEST_F(MainWindowTest, FirstRunListsOnlyLocalhost) {
    openWindow();
    // With nothing in the store, the built-in entry is the whole list.
    EXPECT_EQ(dlg->historyItems(), std::vector<std::string>{"localhost"});
}

TEST_F(MainWindowTest, EscapeDoesNotCloseTheWindow) {
    openWindow();
    // A plain QDialog answers Escape by rejecting, which hides it. Here the window must stay
    // visible, and it must not be iconized instead.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->iconized());
}

}  // namespace
}  // namespace velkaro
