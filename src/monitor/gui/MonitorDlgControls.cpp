/*
 * Creates the widgets of the main window, arranges them, and hands back pointers to those the
 * window has to reach later. buildMonitorDlgLayout passes one MonitorDlgControls through the
 * builders, and each puts its own widgets in it. Labels for values are also entered in its labels
 * table under their control id, so they can be filled by id. Widths are reserved from sample texts
 * and not from real contents, because the window has a fixed size that should not jump when data
 * arrives.
 */
#include "monitor/gui/MonitorDlgControls.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/ElidedLabel.h"

namespace velkaro {
namespace {

using ui::assignControlId;

// Gives a label its id and name and enters it in c.labels; a second label with the same id would
// take the place of the first. It takes an existing label so that top10Box can pass in an
// ElidedLabel. Text interaction is off, so the values cannot be selected with the mouse.
void registerLabel(MonitorDlgControls& c, QLabel* label, int id, const QString& name,
                   Qt::Alignment align) {
    assignControlId(label, id, name);
    label->setAlignment(align);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    c.labels[id] = label;
}

// The right alignment by default keeps the digits of numbers in one column; textLabel asks for the
// left instead.
QLabel* valueLabel(MonitorDlgControls& c, int id, const QString& name, QWidget* parent,
                   Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    auto* label = new QLabel(parent);
    registerLabel(c, label, id, name, align);
    return label;
}

// A text label as wide as a typical long text, which does not widen the window for a
// longer one: the window keeps one size whether connected or not.
QLabel* textLabel(MonitorDlgControls& c, int id, const QString& name, QWidget* parent,
                  const QString& typical) {
    QLabel* label = valueLabel(c, id, name, parent, Qt::AlignLeft | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(typical));
    // Ignored makes the layout disregard the width of the current text, so only the minimum set
    // from the sample counts. With Preferred, a longer text would widen the whole window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Gives the boxes with captions the same form: the captions stay beside their fields, and fields
// that can grow take up the spare width, which puts right-aligned numbers at the box's edge.
QFormLayout* formIn(QGroupBox* box) {
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return form;
}

// The width follows from ten characters and not from the longest item, so filling the list with
// long device names leaves the layout as it is.
QComboBox* dropList(int id, const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    assignControlId(box, id, name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    return box;
}

}  // namespace

const std::array<const char*, 9>& top10TemplateItems() {
    // The array is static, so the reference stays valid after the call. Its order is the order of
    // the items in the Top 10 box, so moving an entry changes the index it has there.
    static const std::array<const char*, 9> items = {
        "CPU (%)",           "IO Read (kB/sec)", "IO Total (kB/sec)",
        "IO Write (kB/sec)", "Memory (kB)",      "Memory Peak (kB)",
        "Page Faults/sec",   "Pagefile (kB)",    "Threads"};
    return items;
}

namespace {

QGroupBox* bootTimeBox(MonitorDlgControls& c, QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Boottime"), parent);
    // A layout built with the box as its argument is installed on that box at once, and the box
    // then owns it.
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(textLabel(c, res::kBootTime, QStringLiteral("bootTime"), box,
                                QStringLiteral("Wednesday, September 30, 2026 (00:00:00)")));
    return box;
}

QGroupBox* uptimeBox(MonitorDlgControls& c, QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Uptime"), parent);
    auto* layout = new QVBoxLayout(box);
    // The sample is a long uptime with two digits in each smaller unit, so that usual values fit
    // without being cut off.
    layout->addWidget(textLabel(c, res::kUptime, QStringLiteral("uptime"), box,
                                QStringLiteral("100 days, 23 hours, 59 minutes, 59 seconds")));
    return box;
}

QGroupBox* informationBox(MonitorDlgControls& c, QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Information"), parent);
    auto* form = formIn(box);
    // The samples in this box are far longer than the captions. The first is the longest and so
    // decides how wide the box must at least be.
    form->addRow(QStringLiteral("Windows"),
                 textLabel(c, res::kWindowsInfo, QStringLiteral("windowsInfo"), box,
                           QStringLiteral("6.10.12-123-generic (Debian GNU/Linux 12 (bookworm))")));
    form->addRow(QStringLiteral("Installed"),
                 textLabel(c, res::kInstalledInfo, QStringLiteral("installedInfo"), box,
                           QStringLiteral("Wed, Sep 30, 2026 (00:00:00)")));
    form->addRow(QStringLiteral("BIOS"), textLabel(c, res::kBiosInfo, QStringLiteral("biosInfo"),
                                                   box, QStringLiteral("Wed, Sep 30, 2026")));
    return box;
}

// The host box with its Connect button, and below them the status and the count-down.
QGroupBox* computerBox(MonitorDlgControls& c, QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Computer"), parent);
    auto* layout = new QVBoxLayout(box);
    auto* hostRow = new QHBoxLayout;
    c.hostBox = new QComboBox(box);
    assignControlId(c.hostBox, res::kHostBox, QStringLiteral("hostBox"));
    c.hostBox->setEditable(true);
    // The user can type a host, but Qt does not add the text to the list on Enter. Entries get
    // there only when code inserts them.
    c.hostBox->setInsertPolicy(QComboBox::NoInsert);
    c.hostBox->setMinimumContentsLength(14);
    c.hostBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.hostBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The stretch of 1 gives spare width to the host box, while the button keeps its natural size.
    hostRow->addWidget(c.hostBox, 1);
    c.connect = new QPushButton(QStringLiteral("Connect"), box);
    assignControlId(c.connect, res::kConnect, QStringLiteral("connectButton"));
    // As the dialog's default button it is pressed by Enter, so a host name can be typed and
    // confirmed without the mouse.
    c.connect->setDefault(true);
    c.connect->setAutoDefault(true);
    hostRow->addWidget(c.connect);
    layout->addLayout(hostRow);
    auto* statusRow = new QHBoxLayout;
    c.status = new QLabel(QStringLiteral("Not connected..."), box);
    assignControlId(c.status, res::kStatus, QStringLiteral("status"));
    // The status takes the spare width and so pushes the count-down to the right edge. The
    // count-down starts out empty.
    statusRow->addWidget(c.status, 1);
    c.countdown = new QLabel(box);
    assignControlId(c.countdown, res::kCountdown, QStringLiteral("countdown"));
    c.countdown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusRow->addWidget(c.countdown);
    layout->addLayout(statusRow);
    // Takes up spare height, so both rows stay at the top when the information box beside them is
    // taller.
    layout->addStretch(1);
    return box;
}

// Boot time, uptime, host information and the computer box.
QGridLayout* upperHalf(MonitorDlgControls& c, QWidget* parent) {
    // The grid is made without a parent; it gets its owner when buildMonitorDlgLayout adds it to
    // the outer layout. The group boxes need the dialog passed in as parent right away. Equal
    // stretch shares out spare width evenly between the two columns.
    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(bootTimeBox(c, parent), 0, 0);
    grid->addWidget(uptimeBox(c, parent), 0, 1);
    grid->addWidget(informationBox(c, parent), 1, 0);
    grid->addWidget(computerBox(c, parent), 1, 1);
    return grid;
}

QGroupBox* queryBox(MonitorDlgControls& c, QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Query"), parent);
    auto* form = formIn(box);
    // The three lists start out empty. They are kept in c so that they can be filled later.
    c.processorBox = dropList(res::kProcessorBox, QStringLiteral("processorBox"), box);
    c.diskBox = dropList(res::kDiskBox, QStringLiteral("diskBox"), box);
    c.networkBox = dropList(res::kNetworkBox, QStringLiteral("networkBox"), box);
    form->addRow(QStringLiteral("CPU"), c.processorBox);
    form->addRow(QStringLiteral("Disk drive"), c.diskBox);
    form->addRow(QStringLiteral("Net adapter"), c.networkBox);
    return box;
}

// The four value groups: caption, three rows of caption / number / object name, and
// their cell in the lower grid.
struct ValueRow {
    const char* caption;
    int id;
    const char* name;
};
// One entry describes a whole box, so a value is added or moved by editing the table alone. The
// three rows are part of the type: a group with fewer would leave a row with a null caption and
// name.
struct ValueGroupSpec {
    const char* title;
    std::array<ValueRow, 3> rows;
    int gridRow;
    int gridColumn;
};
// Grid rows start at 1 because lowerHalf puts the query box in row 0. The cells must differ, or
// two boxes would lie on top of each other. Each id is the key under which the label is later
// found in c.labels.
constexpr std::array<ValueGroupSpec, 4> kValueGroups = {{
    {"Memory",
     {{{"Used (MB)", res::kMemUsed, "memUsed"},
       {"Pages/sec", res::kMemPages, "memPages"},
       {"Pagefile (%)", res::kMemPagefile, "memPagefile"}}},
     1,
     0},
    {"CPU",
     {{{"Load (%)", res::kCpuLoad, "cpuLoad"},
       {"Processes", res::kProcesses, "processes"},
       {"Threads", res::kThreads, "threads"}}},
     1,
     1},
    {"Disk",
     {{{"Read (kB/s)", res::kDiskRead, "diskRead"},
       {"Write (kB/s)", res::kDiskWrite, "diskWrite"},
       {"Total (kB/s)", res::kDiskTotal, "diskTotal"}}},
     2,
     0},
    {"Network",
     {{{"Receive (kB/s)", res::kNetReceive, "netReceive"},
       {"Send (kB/s)", res::kNetSend, "netSend"},
       {"Total (kB/s)", res::kNetTotal, "netTotal"}}},
     2,
     1},
}};

void addValueGroups(MonitorDlgControls& c, QWidget* parent, QGridLayout* grid) {
    for (const ValueGroupSpec& spec : kValueGroups) {
        auto* box = new QGroupBox(QString::fromLatin1(spec.title), parent);
        auto* form = formIn(box);
        // Room for a five-digit number followed by a percentage is kept in every row, so the
        // columns hold their width while the values change.
        const int digits = box->fontMetrics().horizontalAdvance(QStringLiteral("00000 (100%)"));
        for (const ValueRow& row : spec.rows) {
            // The label is registered before it is placed; addRow then makes the caption and sets
            // the label beside it.
            QLabel* value = valueLabel(c, row.id, QString::fromLatin1(row.name), box);
            value->setMinimumWidth(digits);
            form->addRow(QString::fromLatin1(row.caption), value);
        }
        grid->addWidget(box, spec.gridRow, spec.gridColumn);
    }
}

// The Top 10 box and its ten rows of process name and value.
QGroupBox* top10Box(MonitorDlgControls& c, QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Processes (Top 10)"), parent);
    auto* layout = new QVBoxLayout(box);
    c.top10Box = dropList(res::kTop10Box, QStringLiteral("top10Box"), box);
    // The list is filled from the shared array, so the box and other users of top10TemplateItems
    // agree on the names and their order.
    for (const char* item : top10TemplateItems()) {
        c.top10Box->addItem(QString::fromLatin1(item));
    }
    layout->addWidget(c.top10Box);
    auto* rows = new QGridLayout;
    // Only the name column stretches, so spare width goes to the names and the values stay close
    // to the right edge.
    rows->setColumnStretch(0, 1);
    rows->setHorizontalSpacing(8);
    const int nameWidth = box->fontMetrics().horizontalAdvance(QStringLiteral("svchost.exe#12"));
    // The loop bound must match the sizes of the two id tables and of the arrays in c, which are
    // indexed without a check. The signed row serves the grid, and r is the same number as an
    // unsigned index.
    for (int row = 0; row < 10; ++row) {
        const auto r = static_cast<std::size_t>(row);
        auto* name = new ui::ElidedLabel(box);
        // Object names count from 1 while the arrays count from 0: row 0 becomes top10Name1 and
        // top10Value1, and row 9 becomes top10Name10.
        registerLabel(c, name, res::kTop10NameIds[r], QStringLiteral("top10Name%1").arg(row + 1),
                      Qt::AlignLeft | Qt::AlignVCenter);
        name->setMinimumWidth(nameWidth);
        // A long process name is cut (with "…") rather than crowding out its value.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        c.top10Names[r] = name;
        c.top10Values[r] =
            valueLabel(c, res::kTop10ValueIds[r], QStringLiteral("top10Value%1").arg(row + 1), box);
        rows->addWidget(c.top10Names[r], row, 0);
        rows->addWidget(c.top10Values[r], row, 1);
    }
    layout->addLayout(rows);
    layout->addStretch(1);
    return box;
}

// The query boxes and the four value groups on the left, the Top 10 on the right.
QGridLayout* lowerHalf(MonitorDlgControls& c, QWidget* parent) {
    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // The query box spans the two left columns of row 0, above the four value groups in rows 1 and
    // 2.
    grid->addWidget(queryBox(c, parent), 0, 0, 1, 2);
    addValueGroups(c, parent, grid);
    // Column 2 belongs to the Top 10 box, which spans all three rows and so reaches from the query
    // box down to the last value groups.
    grid->addWidget(top10Box(c, parent), 0, 2, 3, 1);
    return grid;
}

}  // namespace

// Call it once for a dialog, since a widget can hold only one layout. The result is returned by
// value and owns nothing: the widgets are children of the dialog and are deleted with it, so the
// pointers must not be used after that.
MonitorDlgControls buildMonitorDlgLayout(QDialog* dialog) {
    MonitorDlgControls c;
    auto* outer = new QVBoxLayout(dialog);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it. A label
    // whose width followed its text would therefore resize the window, which the minimum widths
    // and Ignored policies above prevent.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    c.menuBar = new QMenuBar(dialog);
    // Handing the bar to the layout places it above the contents and counts its height in the
    // fixed size. It is still empty here.
    outer->setMenuBar(c.menuBar);
    outer->addLayout(upperHalf(c, dialog));
    outer->addLayout(lowerHalf(c, dialog));
    return c;
}

}  // namespace velkaro
