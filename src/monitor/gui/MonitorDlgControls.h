#pragma once

#include <QString>
#include <array>
#include <map>

class QComboBox;
class QDialog;
class QLabel;
class QMenuBar;
class QPushButton;

namespace velkaro {

namespace ui {
class ElidedLabel;
}

// The controls of dialog 102, built with layouts in the arrangement of its template so
// the window grows with the font.
struct MonitorDlgControls {
    QComboBox* hostBox = nullptr;
    QPushButton* connect = nullptr;
    QLabel* countdown = nullptr;
    QLabel* status = nullptr;
    QComboBox* processorBox = nullptr;
    QComboBox* diskBox = nullptr;
    QComboBox* networkBox = nullptr;
    QComboBox* top10Box = nullptr;
    std::array<ui::ElidedLabel*, 10> top10Names{};
    std::array<QLabel*, 10> top10Values{};
    // Every display label by its number (1005, 1326 to 1329, the twelve values).
    std::map<int, QLabel*> labels;
    QMenuBar* menuBar = nullptr;

    [[nodiscard]] QLabel* label(int id) const { return labels.at(id); }
};

MonitorDlgControls buildMonitorDlgLayout(QDialog* dialog);

// The items of the Top 10 box as the template has them, in the box's order.
const std::array<const char*, 9>& top10TemplateItems();

}  // namespace velkaro
