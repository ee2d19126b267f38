#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace velkaro {

// The red bar of a visual notice across the top of the work area: a frameless window
// above all others that takes no input and no focus and has no task bar entry, drawn
// frame by frame with the red its notice hands it. The text is written twice, a black
// shadow 2 px down and right, then white.
class NoticeBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    NoticeBar();

    // Puts the bar at the top-left of `workArea`, as wide as it.
    void place(const QRect& workArea);
    void setText(const QString& text);
    // Draws the bar with this red (0 to 255) now.
    void setRed(int red);
    [[nodiscard]] int red() const { return red_; }
    [[nodiscard]] const QString& text() const { return text_; }
    [[nodiscard]] const QFont& textFont() const { return font_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int red_ = 0;
    QPixmap icon_;
    QFont font_;
};

}  // namespace velkaro
