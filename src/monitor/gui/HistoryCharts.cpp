/*
 * Paints a history snapshot as a grid of small charts, one for each resource. show stores the
 * snapshot and asks for a repaint, and paintEvent then gives each resource its cell and calls
 * paintChart. That takes the value axis from scaleTop and the time axis from shownSpan, and maps
 * samples, triggers and firings through the same two functions so that they line up. Nothing is
 * cached between paints: the snapshot is the only state, and what is drawn later covers what came
 * earlier.
 */
#include "monitor/gui/HistoryCharts.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <ctime>

namespace velkaro {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// The grid must have at least as many cells as there are resources: 3 times 4 holds the twelve,
// and a thirteenth would be painted below the widget's edge.
constexpr int kColumns = 3;
constexpr int kRows = 4;
// Samples further apart than any cycle (15 s and the collection) are a gap in the line:
// the host was lost or the round-robin was elsewhere.
constexpr std::chrono::seconds kGap{20};

const QColor kLine(40, 110, 200);
const QColor kTrigger(230, 140, 20);
const QColor kFiring(210, 40, 40);

// Tidy tops for the value axis: 1, 1.5, 2, 3, 4, 5, 6 or 8 times a power of ten.
std::int64_t tidyAbove(std::int64_t v) {
    if (v <= 1) {
        return 1;
    }
    std::int64_t power = 1;
    // Tries the steps at 1, 10, 100 and so on until one reaches v. For 130 the largest tops at the
    // first two powers are 8 and 80, then 100 is too small and 150 is returned. At power 1 the
    // step 15 rounds down to 1, a harmless repeat.
    while (true) {
        for (std::int64_t tenths : {10, 15, 20, 30, 40, 50, 60, 80}) {
            const std::int64_t top = tenths * power / 10;
            if (top >= v && top > 0) {
                return top;
            }
        }
        power *= 10;
    }
}

bool isPercentage(ResourceKind kind) {
    return kind == ResourceKind::CpuLoad || kind == ResourceKind::MemPagefile ||
           kind == ResourceKind::DiskRead || kind == ResourceKind::DiskWrite;
}

QString timeOfDay(Clock::WallTime wall) {
    const std::time_t t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    // localtime_r fills the caller's own struct, whereas localtime would return a shared one.
    localtime_r(&t, &local);
    return QString::asprintf("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

// The white background comes from the palette and is filled in by Qt before paintEvent runs, so
// the charts need not clear their cells.
HistoryCharts::HistoryCharts(QWidget* parent) : QWidget(parent) {
    setMinimumSize(600, 400);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// This hides QWidget::show() for callers that hold a HistoryCharts: it replaces the data and
// schedules a repaint but does not make the widget visible.
void HistoryCharts::show(HistorySnapshot snapshot) {
    snapshot_ = std::move(snapshot);
    update();
}

// With a largest value of 300, triggers up to 600 count; one at 500 raises the top to 500, a tenth
// is added to make 550, and tidyAbove returns 600. With only zeros and no trigger the result is 1,
// so the axis never has a height of zero.
std::int64_t HistoryCharts::scaleTop(ResourceKind kind) const {
    std::int64_t top = 0;
    for (const HistoryPoint& p : snapshot_.points) {
        top = std::max<std::int64_t>(top, p.values[indexOf(kind)]);
    }
    // A trigger far above what the host does (a rule's 1000000 for "not this one") would
    // flatten the line: only triggers within twice the values, or 100, widen the axis.
    const std::int64_t reach = std::max<std::int64_t>(2 * top, 100);
    for (const HistoryTrigger& t : snapshot_.triggers) {
        if (t.resource == kind && static_cast<std::int64_t>(t.value) <= reach) {
            top = std::max<std::int64_t>(top, t.value);
        }
    }
    // Shares read best against their whole range.
    if (isPercentage(kind) && top <= 100) {
        return 100;
    }
    return tidyAbove(top + std::max<std::int64_t>(1, top / 10));
}

HistoryCharts::Span HistoryCharts::shownSpan() const {
    // front and back may not be called on an empty list, so an empty history gets the shortest
    // span.
    if (snapshot_.points.empty()) {
        return kShortestSpan;
    }
    const Span kept = snapshot_.points.back().at - snapshot_.points.front().at;
    // Samples covering 20 seconds still get a chart of one minute, and the upper limit is the span
    // of SampleHistory.
    return std::clamp<Span>(kept, kShortestSpan, SampleHistory::kSpan);
}

void HistoryCharts::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int cellW = width() / kColumns;
    const int cellH = height() / kRows;
    for (ResourceKind kind : kAllResources) {
        const int i = static_cast<int>(indexOf(kind));
        // The index runs along the rows: resource 4 lands in column 1 of row 1. Cell sizes are
        // whole pixels, so a remainder of up to two pixels in width stays blank at the right.
        paintChart(p, QRect((i % kColumns) * cellW, (i / kColumns) * cellH, cellW, cellH), kind);
    }
}

void HistoryCharts::paintChart(QPainter& p, const QRect& cell, ResourceKind kind) const {
    const QFontMetrics fm = p.fontMetrics();
    // Leaves a line of text free above the plot for the name and newest value, and one below for
    // the times.
    const QRect plot = cell.adjusted(8, fm.height() + 6, -8, -(fm.height() + 6));
    p.setPen(QColor(90, 90, 90));
    const QString name =
        QString::fromLatin1(namesOf(kind).reportColumn.data(),
                            static_cast<qsizetype>(namesOf(kind).reportColumn.size()));
    const QString now = snapshot_.points.empty()
                            ? QString()
                            : QString::number(snapshot_.points.back().values[indexOf(kind)]);
    p.drawText(QRect(plot.left(), cell.top() + 2, plot.width(), fm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setPen(Qt::black);
    p.drawText(QRect(plot.left(), cell.top() + 2, plot.width(), fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, now);
    p.setPen(QColor(210, 210, 210));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(plot);
    // Without samples the name and an empty frame remain. The return must come before the calls to
    // back() below.
    if (snapshot_.points.empty()) {
        return;
    }

    const std::int64_t top = scaleTop(kind);
    // The right edge is the newest sample and not the present moment, so the chart stands still
    // when no samples arrive.
    const Clock::SteadyTime end = snapshot_.points.back().at;
    const Span span = shownSpan();
    const Clock::SteadyTime start = end - span;
    const double spanMs = static_cast<double>(duration_cast<milliseconds>(span).count());
    // The span is at least a minute, so the division is never by zero. With 20 seconds of samples
    // on a one-minute chart, the oldest sits two thirds of the way across.
    auto xOf = [&](Clock::SteadyTime at) {
        const double ms = static_cast<double>(duration_cast<milliseconds>(at - start).count());
        return plot.left() + plot.width() * ms / spanMs;
    };
    // Values are held between 0 and top so that nothing leaves the plot. Pixel rows count
    // downwards, hence the subtraction: 50 on an axis to 200 is drawn a quarter of the height
    // above the bottom.
    auto yOf = [&](std::int64_t v) {
        const double share =
            static_cast<double>(std::clamp<std::int64_t>(v, 0, top)) / static_cast<double>(top);
        return plot.bottom() - plot.height() * share;
    };

    // The axis: the times at both ends (its top value goes over the line, below).
    p.setPen(QColor(120, 120, 120));
    const QRect below(plot.left(), plot.bottom() + 2, plot.width(), fm.height());
    // Positions come from the steady clock and only these labels from the wall clock, so setting
    // the system time does not shift the line. The left time is the newest wall time less the
    // span.
    p.drawText(
        below, Qt::AlignLeft | Qt::AlignTop,
        timeOfDay(snapshot_.points.back().wall - duration_cast<Clock::WallTime::duration>(span)));
    p.drawText(below, Qt::AlignRight | Qt::AlignTop, timeOfDay(snapshot_.points.back().wall));

    for (const HistoryFiring& f : snapshot_.firings) {
        // A firing older than the left edge would get an x outside the plot and be drawn over the
        // neighbouring chart.
        if (f.resource != kind || f.at < start) {
            continue;
        }
        p.setPen(QPen(kFiring, 2));
        const double x = xOf(f.at);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }

    QStringList offScale;
    for (const HistoryTrigger& t : snapshot_.triggers) {
        if (t.resource != kind) {
            continue;
        }
        // yOf would pin such a trigger to the top edge as if it were set at that value, so its
        // number is written out with an arrow instead.
        if (static_cast<std::int64_t>(t.value) > top) {
            offScale << QString::number(t.value);
            continue;
        }
        p.setPen(QPen(kTrigger, 1.5, Qt::DashLine));
        const double y = yOf(t.value);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    if (!offScale.isEmpty()) {
        // Several triggers may share a value, which is then named once.
        offScale.removeDuplicates();
        p.setPen(kTrigger);
        p.drawText(QRect(plot.left(), plot.top() + 1, plot.width() - 3, fm.height()),
                   Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("trigger ") + offScale.join(QStringLiteral(", ")) +
                       QStringLiteral(" \u2191"));
    }

    QPainterPath line;
    bool open = false;
    Clock::SteadyTime previous{};
    for (const HistoryPoint& point : snapshot_.points) {
        const QPointF at(xOf(point.at), yOf(point.values[indexOf(kind)]));
        // The first point and a point more than 20 seconds after the one before start a new
        // stretch; others are joined to their predecessor. A pause thus shows as a break and not
        // as a slanting line.
        if (!open || point.at - previous > kGap) {
            line.moveTo(at);
            open = true;
        } else {
            line.lineTo(at);
        }
        previous = point.at;
    }
    p.setPen(QPen(kLine, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    const QString topText = QString::number(top);
    const QRect topLabel(plot.left() + 1, plot.top() + 1, fm.horizontalAdvance(topText) + 4,
                         fm.height());
    // The label is painted after the line, on a nearly opaque patch, so that a line near the top
    // does not make it unreadable.
    p.fillRect(topLabel, QColor(250, 250, 250, 200));
    p.setPen(QColor(120, 120, 120));
    p.drawText(topLabel, Qt::AlignCenter, topText);
    // A path with a single moveTo has nothing to stroke, so a lone sample is drawn as a dot at the
    // path's current position.
    if (snapshot_.points.size() == 1) {
        p.setPen(QPen(kLine, 1.5));
        p.setBrush(kLine);
        p.drawEllipse(line.currentPosition(), 2, 2);
    }
}

}  // namespace velkaro
