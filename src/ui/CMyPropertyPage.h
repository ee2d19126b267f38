#pragma once

#include <QString>
#include <QWidget>

#include "ui/ControlToolTips.h"

namespace velkaro::ui {

// The base of every settings page: tooltips like a dialog, no fader (the sheet fades).
// A page is initialised when it first becomes the sheet's active page (or at once when
// its sheet creates all pages); only initialised pages take part in OK and Cancel.
//
// A page takes its working copy of the settings when it is constructed (the sheet is
// created), fills its controls in initialisePage(), and hands the copy to its store in
// apply(). The sheet calls, in this order:
//   onLeave()  before another page comes to the front, and on OK for the page in front;
//   validate() on OK for every other initialised page;
//   apply()    on OK, for every initialised page in page order;
//   cancel()   on Cancel (or the close button), for every initialised page.
class CMyPropertyPage : public QWidget {
    Q_OBJECT
public:
    CMyPropertyPage(int dialogId, QString title);

    [[nodiscard]] int dialogId() const { return dialogId_; }
    [[nodiscard]] const QString& title() const { return title_; }
    [[nodiscard]] bool initialised() const { return initialised_; }
    void initialise();

    // The page is about to be left: it checks its values (refusing out-of-range numbers
    // with the standard message) and may act on them (a page creates its file). False
    // keeps the page in front. By default the page's validate().
    virtual bool onLeave() { return validate(); }
    // Checks the page's values and takes them into its working copy, showing the
    // message of the first that is refused; false keeps the sheet open on this page.
    virtual bool validate() { return true; }
    // The sheet was confirmed: hand the working copy to its store.
    virtual void apply() {}
    // The sheet was cancelled: undo what the page changed while it was open.
    virtual void cancel() {}

protected:
    virtual void initialisePage() {}

private:
    int dialogId_;
    QString title_;
    bool initialised_ = false;
    ControlToolTips toolTips_;
};

}  // namespace velkaro::ui
