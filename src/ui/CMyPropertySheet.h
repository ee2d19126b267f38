#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "ui/WindowFader.h"

class QDialogButtonBox;
class QStackedWidget;
class QTabBar;

namespace velkaro::ui {

class CMyPropertyPage;

// The base of every settings sheet: pages on tabs, OK and Cancel only, the fade while
// dragged. A page is left only when it agrees (CMyPropertyPage::onLeave); a page never
// brought to the front is never initialised and takes no part in OK or Cancel. OK asks
// the page in front to be left and every other initialised page to validate, then
// applies the initialised pages in page order.
class CMyPropertySheet : public QDialog {
    Q_OBJECT
public:
    CMyPropertySheet(const QString& caption, QWidget* owner, int firstPage = 0);

    // The sheet takes ownership of the page.
    void addPage(CMyPropertyPage* page);
    // Before the sheet is shown: every page is initialised, so every page takes part in
    // OK even if the operator never opens it.
    void setCreateAllPages(bool on) { createAllPages_ = on; }
    [[nodiscard]] int pageCount() const { return static_cast<int>(pages_.size()); }
    [[nodiscard]] CMyPropertyPage* page(int index) const { return pages_.at(index); }
    // The page in front, or -1 before the sheet was shown.
    [[nodiscard]] int activeIndex() const { return active_; }
    // Brings another page to the front, as a click on its tab does: false when the page
    // in front refused to be left (it stays in front).
    bool setActivePage(int index);
    [[nodiscard]] WindowFader& fader() { return fader_; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void bringToFront(int index);
    void onTabChosen(int index);

    QTabBar* tabBar_;
    QStackedWidget* stack_;
    QDialogButtonBox* buttons_;
    std::vector<CMyPropertyPage*> pages_;
    int firstPage_;
    int active_ = -1;
    bool createAllPages_ = false;
    bool initialised_ = false;
    WindowFader fader_;
};

}  // namespace velkaro::ui
