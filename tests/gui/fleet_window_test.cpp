// The Fleet window on the offscreen platform: its rows, their order under each column, a
// row that moves and keeps its selection as values change, and the double-click that
// connects the main window.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTreeView>

#include "fleet/gui/CFleetDlg.h"
#include "gui/GuiTestSupport.h"
#include "resources/ResourceIds.h"
#include "ui/CSortArrowHeaderCtrl.h"
#include "ui/CSortableListCtrl.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

using fleet::FleetHostSnapshot;
using State = fleet::FleetHostState;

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
FleetHostSnapshot unsampled(const char* host, State state) {
    FleetHostSnapshot s;
    s.listText = host;
    s.state = state;
    return s;
}
// The hosts in list order, each at its place.
std::vector<FleetHostSnapshot> listed(std::vector<FleetHostSnapshot> hosts) {
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        hosts[i].index = i;
    }
    return hosts;
}

std::vector<std::string> shownHosts(const CFleetDlg& dialog) {
    std::vector<std::string> hosts;
    for (int i = 0; i < dialog.model().rowCount(); ++i) {
        hosts.push_back(dialog.rowAt(i)->listText);
    }
    return hosts;
}

void doubleClickRow(CFleetDlg& dialog, int position) {
    QTreeView* view = dialog.view();
    const QRect cell = view->visualRect(view->model()->index(position, 0));
    // A double-click is a press and a release, then the second press as a double-click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

class FleetWindowModelTest : public ::testing::Test {
protected:
    FleetWindowModelTest() { dialog.show(); }
    QApplication& app = test::guiApp();
    CFleetDlg dialog;
};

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
    for (const Case& c : cases) {
        dialog.showRows(listed(c.rows), c.active);
        EXPECT_EQ(dialog.summaryText(), c.text);
        EXPECT_EQ(dialog.model().rowCount(), static_cast<int>(c.rows.size()));
    }
}

TEST_F(FleetWindowModelTest, HeaderClicksSortAscendingFirstThenToggle) {
    dialog.showRows(listed({row("b", State::Ok, 1, 1, 1, 1), row("a", State::Ok, 2, 2, 2, 2)}),
                    true);
    EXPECT_EQ(shownHosts(dialog), (std::vector<std::string>{"b", "a"})) << "host list order";
    auto* header = qobject_cast<ui::CSortArrowHeaderCtrl*>(dialog.view()->header());
    ASSERT_NE(header, nullptr);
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
    clickHeader(FleetTableModel::kCpu);
    EXPECT_EQ(shownHosts(dialog), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(header->arrowAscending());
    // The sorted column is on the grey of the other sortable lists.
    const QModelIndex cell = dialog.view()->model()->index(0, FleetTableModel::kCpu);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(),
              QColor(ui::CSortableListCtrl::kSortedBackground));
    EXPECT_FALSE(dialog.view()
                     ->model()
                     ->index(0, FleetTableModel::kHost)
                     .data(Qt::BackgroundRole)
                     .isValid());
}

TEST_F(FleetWindowModelTest, ANewSampleMovesItsRowUnderTheSortAndKeepsItSelected) {
    std::vector<FleetHostSnapshot> rows =
        listed({row("web1", State::Ok, 10, 1, 1, 1), row("web2", State::Ok, 20, 1, 1, 1),
                row("web3", State::Ok, 30, 1, 1, 1)});
    dialog.showRows(rows, true);
    dialog.SortBy(FleetTableModel::kCpu, false);
    dialog.view()->setCurrentIndex(dialog.view()->model()->index(2, 0));  // web1, at the bottom
    ASSERT_EQ(dialog.rowAt(2)->listText, "web1");

    rows[0].current.cpuLoad = 95;
    rows[0].state = State::AboveTrigger;
    dialog.showRows(rows, true);
    EXPECT_EQ(shownHosts(dialog), (std::vector<std::string>{"web1", "web3", "web2"}));
    const QModelIndexList selected = dialog.view()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 0) << "the selection went with its host";
    EXPECT_EQ(dialog.view()->model()->index(0, FleetTableModel::kState).data().toString(),
              "Above a trigger");
    EXPECT_EQ(dialog.view()->model()->index(0, FleetTableModel::kCpu).data().toString(), "95");
    EXPECT_EQ(dialog.summaryText(), "3 hosts: 2 OK, 1 above a trigger");
}

TEST_F(FleetWindowModelTest, ADoubleClickAsksToConnectToThatRowsHost) {
    dialog.showRows(
        listed({row("web1", State::Ok, 10, 1, 1, 1), row("web2", State::Fired, 20, 1, 1, 1)}),
        true);
    dialog.SortBy(FleetTableModel::kCpu, false);
    QSignalSpy asked(&dialog, &CFleetDlg::connectRequested);
    doubleClickRow(dialog, 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), "web2");
}

}  // namespace
}  // namespace velkaro
