#pragma once

#include <QLabel>

namespace velkaro::ui {

// A one-line label that shows a text too long for its width cut with "…" at the end.
// text() keeps the whole text; only what is drawn is cut.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // The text as drawn at the label's present width.
    [[nodiscard]] QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velkaro::ui
