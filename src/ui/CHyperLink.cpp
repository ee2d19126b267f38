/*
 * Paints a label as a link and opens its target on a left click or the space bar. Mouse and focus
 * events set the hover and active flags, a successful open sets the visited flag, and the repaint
 * that follows turns the flags into a colour through textColour(). A failed open ends in a message
 * box. The four colours live in one shared object, while target, options and flags belong to the
 * single link.
 */
#include "ui/CHyperLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QUrl>
#include <array>
#include <utility>

namespace velkaro::ui {
namespace {

struct LinkColours {
    QColor link{0, 0, 255};
    QColor active{0, 128, 128};
    QColor visited{128, 0, 128};
    QColor hover{255, 0, 0};
};

LinkColours& colours() {
    static LinkColours shared;
    return shared;
}

}  // namespace

CHyperLink::CHyperLink(const QString& text, const QString& target, QWidget* parent, Options options)
    : QLabel(text.isEmpty() ? target : text, parent),
      target_(target.isEmpty() ? text : target),
      options_(options) {
    // Keeps QLabel from taking a text that contains markup for rich text.
    setTextFormat(Qt::PlainText);
    setLinkFont(font());
    if (!options_.testFlag(DefaultCursor)) {
        setCursor(Qt::PointingHandCursor);
    }
    // With FocusOnClick a click gives the link focus but Tab passes it by; without it, neither
    // does.
    setFocusPolicy(options_.testFlag(FocusOnClick) ? Qt::ClickFocus : Qt::NoFocus);
    setToolTip(target_);
}

// The visible text and the visited flag stay as they are.
void CHyperLink::setLink(const QString& target) {
    target_ = target;
    fitSize();
    setToolTip(target_);
    update();
}

void CHyperLink::setLinkFont(const QFont& font) {
    QFont copy(font);
    // The option decides the underline, whatever the passed font says.
    copy.setUnderline(options_.testFlag(Underline));
    setFont(copy);
    fitSize();
}

void CHyperLink::setColours(const QColor& link, const QColor& active, const QColor& visited,
                            const QColor& hover) {
    colours() = {link, active, visited, hover};
    // The colours are shared, so the links already on screen have to be repainted along with the
    // new values.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qobject_cast<CHyperLink*>(widget) != nullptr) {
            widget->update();
        }
    }
}

// Hover wins over active, and active over visited. The default options leave hover out, so a link
// opened by a click stays in the active colour while it has focus and turns to the visited colour
// when focus leaves.
QColor CHyperLink::textColour() const {
    const LinkColours& c = colours();
    if (over_ && options_.testFlag(UseHoverColour)) {
        return c.hover.isValid() ? c.hover : palette().color(QPalette::Highlight);
    }
    if (active_ && !options_.testFlag(NoActiveColour)) {
        return c.active;
    }
    return visited_ ? c.visited : c.link;
}

bool CHyperLink::openLink(const QString& target) {
    const QUrl url(target, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
}

QString CHyperLink::linkErrorText(int code) {
    static const std::array<std::pair<int, const char*>, 13> kReasons = {{
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30,
         "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
         "being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
    }};
    // The fallback is set first and stays when no entry matches: code 7 gives "Unknown Error (7)
    // occurred."
    QString reason = QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    for (const auto& [known, text] : kReasons) {
        if (known == code) {
            reason = QString::fromLatin1(text);
        }
    }
    return QStringLiteral("Can't open link:\n\n") + reason;
}

void CHyperLink::reportLinkError(int code) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Velkaro"), linkErrorText(code),
                    QMessageBox::Ok, window());
    box.exec();
}

void CHyperLink::open() {
    if (openLink(target_)) {
        visited_ = true;
        update();
        return;
    }
    QApplication::beep();
    reportLinkError(31);  // the desktop had nothing to open it with
}

void CHyperLink::fitSize() {
    if (options_.testFlag(AdjustToText)) {
        // The fixed policy stops a layout from stretching the label, which would make blank space
        // beside the text clickable.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        adjustSize();
    }
}

void CHyperLink::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // A copy, because changing the widget's own palette while painting would ask for another
    // repaint.
    QPalette colour = palette();
    colour.setColor(QPalette::WindowText, textColour());
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), colour,
                          isEnabled(), text(), QPalette::WindowText);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    over_ = true;
    update();
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    over_ = false;
    update();
    QLabel::leaveEvent(event);
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (options_.testFlag(FocusOnClick)) {
        setFocus(Qt::MouseFocusReason);
    }
    active_ = true;
    update();
    if (options_.testFlag(OpenOnButtonDown)) {
        open();
    }
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the label after a press on it, so dragging off cancels the
    // click. With OpenOnButtonDown the press has already opened the target, and it must not open
    // twice.
    if (event->button() == Qt::LeftButton && active_ && !options_.testFlag(OpenOnButtonDown) &&
        rect().contains(event->position().toPoint())) {
        open();
    }
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CHyperLink::focusInEvent(QFocusEvent* event) {
    active_ = true;
    update();
    QLabel::focusInEvent(event);
}

void CHyperLink::focusOutEvent(QFocusEvent* event) {
    // The hover flag goes as well and returns with the next enterEvent().
    over_ = false;
    active_ = false;
    update();
    QLabel::focusOutEvent(event);
}

}  // namespace velkaro::ui
