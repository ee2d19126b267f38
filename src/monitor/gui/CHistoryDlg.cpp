/*
 * Shows one host's recorded history as a summary line above charts, and keeps both current by
 * polling. A timer calls refresh(), which compares the history's version with the one last shown
 * and copies a snapshot only when they differ. The label is filled from that snapshot before the
 * charts take it over.
 */
#include "monitor/gui/CHistoryDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "monitor/SampleHistory.h"
#include "monitor/gui/HistoryCharts.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CHistoryDlg::CHistoryDlg(const SampleHistory& history, QWidget* owner)
    : CMyDialog(res::kHistoryWindow, owner), history_(history) {
    setWindowTitle(QStringLiteral("History"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    host_ = new QLabel(this);
    host_->setTextFormat(Qt::PlainText);
    ui::assignControlId(host_, res::kHistoryHostLabel, QStringLiteral("historyHost"));
    charts_ = new HistoryCharts(this);
    ui::assignControlId(charts_, res::kHistoryCharts, QStringLiteral("historyCharts"));
    layout->addWidget(host_);
    layout->addWidget(charts_, 1);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &CHistoryDlg::refresh);
    poll_.start();
    // Fills the window at once rather than after the first 500 ms; shownVersion_ starts at
    // UINT64_MAX, so an ordinary version differs from it.
    refresh();
}

void CHistoryDlg::refresh() {
    const std::uint64_t version = history_.version();
    if (version == shownVersion_) {
        return;
    }
    // The version is read before the snapshot: a change landing between the two leaves an older
    // number here, so the next poll copies again instead of missing it.
    shownVersion_ = version;
    HistorySnapshot snap = history_.snapshot();
    if (snap.hostAddress.empty()) {
        host_->setText(QStringLiteral("No samples yet"));
    } else {
        const auto count = [](std::size_t n, const char* one, const char* many) {
            return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
        };
        host_->setText(QStringLiteral("%1 (%2): %3, %4")
                           .arg(fromUtf8(snap.hostName), fromUtf8(snap.hostAddress),
                                count(snap.points.size(), "sample", "samples"),
                                count(snap.firings.size(), "firing", "firings")));
    }
    // Moved from, so this has to stay the last use of snap.
    charts_->show(std::move(snap));
}

QString CHistoryDlg::hostText() const {
    return host_->text();
}

}  // namespace velkaro
