#pragma once

#include <QString>
#include <QWidget>

#include "ui/ControlToolTips.h"

namespace velkaro::ui {

// The base of every settings page: tooltips like a dialog, no fader (the sheet fades).
// A page is initialised when it first becomes the sheet's active page (or at once when
// its sheet creates all pages); only initialised pages take part in OK.
class CMyPropertyPage : public QWidget {
    Q_OBJECT
public:
    CMyPropertyPage(int dialogId, QString title);

    [[nodiscard]] int dialogId() const { return dialogId_; }
    [[nodiscard]] const QString& title() const { return title_; }
    [[nodiscard]] bool initialised() const { return initialised_; }
    void initialise();

    // Checks the page's values (refusing out-of-range numbers) and takes them into its
    // working copy; false keeps the sheet open on this page.
    virtual bool validate() { return true; }
    // The sheet was confirmed: hand the working copy to its store.
    virtual void apply() {}

protected:
    virtual void initialisePage() {}

private:
    int dialogId_;
    QString title_;
    bool initialised_ = false;
    ControlToolTips toolTips_;
};

}  // namespace velkaro::ui
