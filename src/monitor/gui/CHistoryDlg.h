#pragma once

#include <QTimer>
#include <cstdint>

#include "ui/CMyDialog.h"

class QLabel;

namespace velkaro {

class HistoryCharts;
class SampleHistory;

// The History window (Activities > History...): the connected host's last half hour,
// drawn from the engine's history and renewed whenever it has changed. Modeless; the
// window only shows what the engine recorded.
class CHistoryDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;

    CHistoryDlg(const SampleHistory& history, QWidget* owner);

    // Copies the history again if it changed since the last copy (the timer calls it).
    void refresh();
    [[nodiscard]] const HistoryCharts& charts() const { return *charts_; }
    [[nodiscard]] QString hostText() const;

private:
    const SampleHistory& history_;
    QLabel* host_ = nullptr;
    HistoryCharts* charts_ = nullptr;
    QTimer poll_;
    std::uint64_t shownVersion_ = UINT64_MAX;
};

}  // namespace velkaro
