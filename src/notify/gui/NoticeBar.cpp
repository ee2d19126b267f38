/*
 * Draws the red bar of a visual notice as a borderless window that lets input pass through.
 * place() and setText() prepare it, and each setRed() then paints one frame at once, so position
 * and text should be set before the first red. The icon and font are made once in the constructor,
 * because paintEvent runs for every frame.
 */
#include "notify/gui/NoticeBar.h"

#include <QApplication>
#include <QPainter>
#include <QPen>

#include "resources/Icons.h"
#include "resources/ResourceIds.h"

namespace velkaro {
namespace {

constexpr int kIconSize = 32;
// Centres the icon in the bar's height: (50 - 32) / 2 = 9.
constexpr int kIconInset = 9;
constexpr int kShadowOffset = 2;
constexpr int kLineWidth = 3;
constexpr int kFontPixels = 25;

// Sized in pixels, not points, so the text keeps its proportion to the bar's fixed height whatever
// the font resolution.
QFont barFont() {
    QFont font = QApplication::font();
    font.setPixelSize(kFontPixels);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

NoticeBar::NoticeBar()
    // A tool-tip window is left alone by the window manager: no frame, no focus, no task
    // bar entry, exactly where it is put, above the managed windows.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      icon_(res::loadIcon(res::kMainIcon).pixmap(kIconSize, kIconSize)),
      font_(barFont()) {
    setObjectName(QStringLiteral("noticeBar"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Promises Qt that paintEvent covers the whole widget, so no background is drawn first; the
    // fill there must go on reaching every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void NoticeBar::place(const QRect& workArea) {
    setGeometry(workArea.left(), workArea.top(), workArea.width(), kHeight);
}

void NoticeBar::setText(const QString& text) {
    // Asks for no redraw itself; the new text appears with the next paint, normally the next
    // setRed().
    text_ = text;
}

void NoticeBar::setRed(int red) {
    red_ = std::clamp(red, 0, 255);
    // repaint() draws a visible bar before it returns, whereas update() would queue the paint and
    // could merge frames that the caller paces.
    repaint();
}

void NoticeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int right = width();
    const QRect bar(0, 0, right, kHeight);
    painter.fillRect(bar, QColor(red_, 0, 0));
    // The line lies on the bar's lower edge: its upper half shows.
    painter.setPen(QPen(Qt::black, kLineWidth));
    painter.drawLine(0, kHeight, right, kHeight);
    painter.drawPixmap(kIconInset, kIconInset, icon_);
    // Mirrors the left icon: on a bar 1920 px wide it starts at 1879 and ends 9 px before the
    // edge.
    painter.drawPixmap(right - kIconSize - kIconInset, kIconInset, icon_);
    painter.setFont(font_);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // The black copy goes first so that the white text lies on top of it.
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(kShadowOffset, kShadowOffset, right - kShadowOffset, kHeight - kShadowOffset), flags,
        text_);
    painter.setPen(Qt::white);
    painter.drawText(bar, flags, text_);
}

}  // namespace velkaro
