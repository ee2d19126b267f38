#pragma once

#include <QWidget>

#include "monitor/SampleHistory.h"

namespace velkaro {

// The twelve values of a history as small line charts, one a resource in the order rules
// examine them (a row per group). Each chart spans the half hour that ends at the newest
// sample; the triggers the rules watch are dashed lines, and each firing is a red line on
// the chart of the resource it named. Painted here, since twelve plain line charts need
// no chart library.
class HistoryCharts final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryCharts(QWidget* parent = nullptr);

    void show(HistorySnapshot snapshot);
    [[nodiscard]] const HistorySnapshot& shown() const { return snapshot_; }
    // The value axis's top of a chart: the largest value or nearby trigger, rounded up.
    [[nodiscard]] std::int64_t scaleTop(ResourceKind kind) const;

    [[nodiscard]] QSize sizeHint() const override { return {900, 560}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChart(QPainter& p, const QRect& cell, ResourceKind kind) const;

    HistorySnapshot snapshot_;
};

}  // namespace velkaro
