#pragma once

#include <QColor>
#include <QFlags>
#include <QLabel>
#include <QString>

namespace velkaro::ui {

// A text that opens a web or mail address with the desktop's handler: the link colours,
// a hand cursor, and a tooltip that shows the target. The four colours are shared by all
// links of the program.
class CHyperLink : public QLabel {
    Q_OBJECT
public:
    enum Option {
        Underline = 0x01,
        UseHoverColour = 0x02,
        AdjustToText = 0x04,
        OpenOnButtonDown = 0x08,
        FocusOnClick = 0x10,
        DefaultCursor = 0x20,
        NoActiveColour = 0x40,
    };
    Q_DECLARE_FLAGS(Options, Option)
    static constexpr Options kDefaultOptions{Underline | AdjustToText | FocusOnClick};

    // An empty target takes the text, an empty text the target.
    CHyperLink(const QString& text, const QString& target, QWidget* parent,
               Options options = kDefaultOptions);

    void setLink(const QString& target);
    [[nodiscard]] const QString& link() const { return target_; }
    void setLinkFont(const QFont& font);
    // The colours of every link; an invalid hover colour means the desktop's highlight.
    static void setColours(const QColor& link, const QColor& active, const QColor& visited,
                           const QColor& hover);

    // Asks the desktop to open the target; false when it could not.
    static bool openLink(const QString& target);
    // "Can't open link:\n\n" and the reason for a failure code (31: nothing to open it with).
    static QString linkErrorText(int code);
    void reportLinkError(int code);

    [[nodiscard]] bool over() const { return over_; }
    [[nodiscard]] bool active() const { return active_; }
    [[nodiscard]] bool visited() const { return visited_; }
    // The colour the text is drawn in now.
    [[nodiscard]] QColor textColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void open();
    void fitSize();

    QString target_;
    Options options_;
    bool over_ = false;
    bool active_ = false;
    bool visited_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CHyperLink::Options)

}  // namespace velkaro::ui
