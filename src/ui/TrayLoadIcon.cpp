/*
 * Paints two load percentages as upright bars for the tray. loadIcon() has loadIconImage() draw
 * every size afresh instead of scaling one picture; that function works out the layout and leaves
 * each bar to drawBar().
 */
#include "ui/TrayLoadIcon.h"

#include <QPainter>
#include <algorithm>

namespace velkaro::ui {

namespace {

// Green while there is room, amber when getting tight, red when nearly full.
QColor cpuColour(int percent) {
    if (percent >= 90) {
        return {220, 50, 40};
    }
    if (percent >= 70) {
        return {240, 170, 30};
    }
    return {60, 190, 70};
}

void drawBar(QPainter& p, const QRect& frame, int percent, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(frame);
    // The dark frame is already painted, so an unknown value looks the same as 0 percent.
    if (percent < 0) {
        return;
    }
    const int inner = frame.height();
    // Adding 50 rounds to the nearest pixel: in a frame 14 high, 3 percent gives 0 pixels, 4
    // percent gives 1 and 50 percent gives 7.
    const int filled = (inner * std::clamp(percent, 0, 100) + 50) / 100;
    if (filled > 0) {
        p.setBrush(fill);
        // QRect's bottom() is the last row inside the frame, hence the + 1; a full bar then starts
        // at the frame's top.
        p.drawRect(QRect(frame.left(), frame.bottom() - filled + 1, frame.width(), filled));
    }
}

}  // namespace

QImage loadIconImage(int cpuPercent, int memoryPercent, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Two bars with a gap between them and a one-pixel margin, whatever the size.
    const int margin = std::max(1, size / 16);
    const int gap = std::max(1, size / 8);
    // At size 16 the margin is 1 and the gap 2, so the bars are 6 wide and start at 1 and 9. At 48
    // the margin is 3.
    const int barWidth = (size - 2 * margin - gap) / 2;
    const int height = size - 2 * margin;
    const QRect cpu(margin, margin, barWidth, height);
    const QRect memory(margin + barWidth + gap, margin, barWidth, height);
    drawBar(p, cpu, cpuPercent, cpuColour(cpuPercent));
    drawBar(p, memory, memoryPercent, QColor(60, 130, 230));
    return image;
}

QIcon loadIcon(int cpuPercent, int memoryPercent) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        icon.addPixmap(QPixmap::fromImage(loadIconImage(cpuPercent, memoryPercent, size)));
    }
    return icon;
}

}  // namespace velkaro::ui
