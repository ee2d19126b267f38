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

namespace velkaro {
namespace {

using ui::assignControlId;

QLabel* valueLabel(MonitorDlgControls& c, int id, const QString& name, QWidget* parent,
                   Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    auto* label = new QLabel(parent);
    assignControlId(label, id, name);
    label->setAlignment(align);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    c.labels[id] = label;
    return label;
}

// A text label as wide as a typical long text, which does not widen the window for a
// longer one: the window keeps one size whether connected or not.
QLabel* textLabel(MonitorDlgControls& c, int id, const QString& name, QWidget* parent,
                  const QString& typical) {
    QLabel* label = valueLabel(c, id, name, parent, Qt::AlignLeft | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(typical));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QFormLayout* formIn(QGroupBox* box) {
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return form;
}

QComboBox* dropList(int id, const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    assignControlId(box, id, name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    return box;
}

}  // namespace

const std::array<const char*, 9>& top10TemplateItems() {
    static const std::array<const char*, 9> items = {
        "CPU (%)",           "IO Read (kB/sec)", "IO Total (kB/sec)",
        "IO Write (kB/sec)", "Memory (kB)",      "Memory Peak (kB)",
        "Page Faults/sec",   "Pagefile (kB)",    "Threads"};
    return items;
}

MonitorDlgControls buildMonitorDlgLayout(QDialog* dialog) {
    MonitorDlgControls c;
    auto* outer = new QVBoxLayout(dialog);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    c.menuBar = new QMenuBar(dialog);
    outer->setMenuBar(c.menuBar);

    // Upper half: boot time, uptime, host information and the computer box.
    auto* upper = new QGridLayout;
    upper->setColumnStretch(0, 1);
    upper->setColumnStretch(1, 1);

    auto* bootBox = new QGroupBox(QStringLiteral("Boottime"), dialog);
    auto* bootLayout = new QVBoxLayout(bootBox);
    bootLayout->addWidget(textLabel(c, res::kBootTime, QStringLiteral("bootTime"), bootBox,
                                    QStringLiteral("Wednesday, September 30, 2026 (00:00:00)")));
    upper->addWidget(bootBox, 0, 0);

    auto* uptimeBox = new QGroupBox(QStringLiteral("Uptime"), dialog);
    auto* uptimeLayout = new QVBoxLayout(uptimeBox);
    uptimeLayout->addWidget(
        textLabel(c, res::kUptime, QStringLiteral("uptime"), uptimeBox,
                  QStringLiteral("100 days, 23 hours, 59 minutes, 59 seconds")));
    upper->addWidget(uptimeBox, 0, 1);

    auto* infoBox = new QGroupBox(QStringLiteral("Information"), dialog);
    auto* infoForm = formIn(infoBox);
    infoForm->addRow(
        QStringLiteral("Windows"),
        textLabel(c, res::kWindowsInfo, QStringLiteral("windowsInfo"), infoBox,
                  QStringLiteral("6.10.12-123-generic (Debian GNU/Linux 12 (bookworm))")));
    infoForm->addRow(QStringLiteral("Installed"),
                     textLabel(c, res::kInstalledInfo, QStringLiteral("installedInfo"), infoBox,
                               QStringLiteral("Wed, Sep 30, 2026 (00:00:00)")));
    infoForm->addRow(QStringLiteral("BIOS"),
                     textLabel(c, res::kBiosInfo, QStringLiteral("biosInfo"), infoBox,
                               QStringLiteral("Wed, Sep 30, 2026")));
    upper->addWidget(infoBox, 1, 0);

    auto* computerBox = new QGroupBox(QStringLiteral("Computer"), dialog);
    auto* computerLayout = new QVBoxLayout(computerBox);
    auto* hostRow = new QHBoxLayout;
    c.hostBox = new QComboBox(computerBox);
    assignControlId(c.hostBox, res::kHostBox, QStringLiteral("hostBox"));
    c.hostBox->setEditable(true);
    c.hostBox->setInsertPolicy(QComboBox::NoInsert);
    c.hostBox->setMinimumContentsLength(14);
    c.hostBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.hostBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hostRow->addWidget(c.hostBox, 1);
    c.connect = new QPushButton(QStringLiteral("Connect"), computerBox);
    assignControlId(c.connect, res::kConnect, QStringLiteral("connectButton"));
    c.connect->setDefault(true);
    c.connect->setAutoDefault(true);
    hostRow->addWidget(c.connect);
    computerLayout->addLayout(hostRow);
    auto* statusRow = new QHBoxLayout;
    c.status = new QLabel(QStringLiteral("Not connected..."), computerBox);
    assignControlId(c.status, res::kStatus, QStringLiteral("status"));
    statusRow->addWidget(c.status, 1);
    c.countdown = new QLabel(computerBox);
    assignControlId(c.countdown, res::kCountdown, QStringLiteral("countdown"));
    c.countdown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusRow->addWidget(c.countdown);
    computerLayout->addLayout(statusRow);
    computerLayout->addStretch(1);
    upper->addWidget(computerBox, 1, 1);
    outer->addLayout(upper);

    // Lower half: the query boxes and four value groups on the left, the Top 10 right.
    auto* lower = new QGridLayout;
    lower->setColumnStretch(0, 1);
    lower->setColumnStretch(1, 1);
    lower->setColumnStretch(2, 1);

    auto* queryBox = new QGroupBox(QStringLiteral("Query"), dialog);
    auto* queryForm = formIn(queryBox);
    c.processorBox = dropList(res::kProcessorBox, QStringLiteral("processorBox"), queryBox);
    c.diskBox = dropList(res::kDiskBox, QStringLiteral("diskBox"), queryBox);
    c.networkBox = dropList(res::kNetworkBox, QStringLiteral("networkBox"), queryBox);
    queryForm->addRow(QStringLiteral("CPU"), c.processorBox);
    queryForm->addRow(QStringLiteral("Disk drive"), c.diskBox);
    queryForm->addRow(QStringLiteral("Net adapter"), c.networkBox);
    lower->addWidget(queryBox, 0, 0, 1, 2);

    // The four value groups: caption, three rows of caption / number / object name, and
    // their cell in the grid.
    struct ValueRow {
        const char* caption;
        int id;
        const char* name;
    };
    struct ValueGroupSpec {
        const char* title;
        std::array<ValueRow, 3> rows;
        int gridRow;
        int gridColumn;
    };
    static const std::array<ValueGroupSpec, 4> groups = {{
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
    for (const ValueGroupSpec& spec : groups) {
        auto* box = new QGroupBox(QString::fromLatin1(spec.title), dialog);
        auto* form = formIn(box);
        const int digits = box->fontMetrics().horizontalAdvance(QStringLiteral("00000 (100%)"));
        for (const ValueRow& row : spec.rows) {
            QLabel* value = valueLabel(c, row.id, QString::fromLatin1(row.name), box);
            value->setMinimumWidth(digits);
            form->addRow(QString::fromLatin1(row.caption), value);
        }
        lower->addWidget(box, spec.gridRow, spec.gridColumn);
    }

    auto* topBox = new QGroupBox(QStringLiteral("Processes (Top 10)"), dialog);
    auto* topLayout = new QVBoxLayout(topBox);
    c.top10Box = dropList(res::kTop10Box, QStringLiteral("top10Box"), topBox);
    for (const char* item : top10TemplateItems()) {
        c.top10Box->addItem(QString::fromLatin1(item));
    }
    topLayout->addWidget(c.top10Box);
    auto* rows = new QGridLayout;
    rows->setColumnStretch(0, 1);
    rows->setHorizontalSpacing(8);
    const int nameWidth = topBox->fontMetrics().horizontalAdvance(QStringLiteral("svchost.exe#12"));
    for (int row = 0; row < 10; ++row) {
        const auto r = static_cast<std::size_t>(row);
        c.top10Names[r] =
            valueLabel(c, res::kTop10NameIds[r], QStringLiteral("top10Name%1").arg(row + 1), topBox,
                       Qt::AlignLeft | Qt::AlignVCenter);
        c.top10Names[r]->setMinimumWidth(nameWidth);
        // A long process name is cut rather than crowding out its value.
        c.top10Names[r]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        c.top10Values[r] = valueLabel(c, res::kTop10ValueIds[r],
                                      QStringLiteral("top10Value%1").arg(row + 1), topBox);
        rows->addWidget(c.top10Names[r], row, 0);
        rows->addWidget(c.top10Values[r], row, 1);
    }
    topLayout->addLayout(rows);
    topLayout->addStretch(1);
    lower->addWidget(topBox, 0, 2, 3, 1);
    outer->addLayout(lower);
    return c;
}

}  // namespace velkaro
