#pragma once

#include <QWidget>

#include "monitor/SampleHistory.h"

namespace velkaro {

// The twelve values of a history as small line charts, one a resource in the order rules
// examine them (a row per group). Each chart ends at the newest sample and spans the half
// hour before it (or what the history holds, while that is less); the triggers the rules watch are
// dashed lines, and each firing is a red line on the chart of the resource it named. Painted here,
// since twelve plain line charts need no chart library.
class HistoryCharts final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryCharts(QWidget* parent = nullptr);

    void show(HistorySnapshot snapshot);
    [[nodiscard]] const HistorySnapshot& shown() const { return snapshot_; }
    // The value axis's top of a chart: the largest value or nearby trigger, rounded up.
    [[nodiscard]] std::int64_t scaleTop(ResourceKind kind) const;
    // The time the charts span: what the history holds, at least a minute, at most its
    // half hour, so that the first minutes fill the width rather than its last sliver.
    using Span = Clock::SteadyTime::duration;
    static constexpr std::chrono::minutes kShortestSpan{1};
    [[nodiscard]] Span shownSpan() const;

    [[nodiscard]] QSize sizeHint() const override { return {900, 560}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChart(QPainter& p, const QRect& cell, ResourceKind kind) const;

    HistorySnapshot snapshot_;
};

}  // namespace velkaro
