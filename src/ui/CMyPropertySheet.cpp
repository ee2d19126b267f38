/*
 * Keeps a tab bar and a stack of pages in step and decides when pages are initialised, left,
 * applied or cancelled. Tab clicks and the page keys go through setActivePage(), which asks the
 * page in front before bringToFront() switches. active_ names the page in front, and the tab bar
 * is set from it with its signals blocked, so moving the tab from code does not start another
 * switch.
 */
#include "ui/CMyPropertySheet.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "ui/CMyPropertyPage.h"

namespace velkaro::ui {

CMyPropertySheet::CMyPropertySheet(const QString& caption, QWidget* owner, int firstPage)
    : QDialog(owner),
      tabBar_(new QTabBar(this)),
      stack_(new QStackedWidget(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      firstPage_(firstPage),
      fader_(this) {
    setWindowTitle(caption);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    stack_->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(stack_);
    layout->addSpacing(8);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CMyPropertySheet::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CMyPropertySheet::reject);
    // The tab bar changes its tab before anyone can object; the page in front is asked
    // afterwards and the tab goes back when it refuses, so the other page never shows.
    connect(tabBar_, &QTabBar::currentChanged, this, &CMyPropertySheet::onTabChosen);
}

void CMyPropertySheet::addPage(CMyPropertyPage* page) {
    pages_.push_back(page);
    stack_->addWidget(page);
    // addTab() makes the first tab current and would emit currentChanged for it.
    const QSignalBlocker quiet(tabBar_);
    tabBar_->addTab(page->title());
    tabBar_->setCurrentIndex(active_ < 0 ? 0 : active_);
}

// Switches without asking the page in front, so callers must have settled that first.
void CMyPropertySheet::bringToFront(int index) {
    CMyPropertyPage* p = pages_.at(static_cast<std::size_t>(index));
    active_ = index;
    p->initialise();
    stack_->setCurrentWidget(p);
    const QSignalBlocker quiet(tabBar_);
    tabBar_->setCurrentIndex(index);
}

bool CMyPropertySheet::setActivePage(int index) {
    if (index < 0 || index >= pageCount()) {
        return false;
    }
    if (index == active_) {
        return true;
    }
    if (active_ >= 0 && !pages_.at(static_cast<std::size_t>(active_))->onLeave()) {
        const QSignalBlocker quiet(tabBar_);
        tabBar_->setCurrentIndex(active_);
        return false;
    }
    bringToFront(index);
    return true;
}

void CMyPropertySheet::onTabChosen(int index) {
    if (initialised_) {
        setActivePage(index);
    }
}

void CMyPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A sheet shown without pages stays uninitialised, so a later show with pages still does the
    // set-up.
    if (initialised_ || pages_.empty()) {
        return;
    }
    initialised_ = true;
    fader_.apply(128, 255, 10);
    if (createAllPages_) {
        for (CMyPropertyPage* p : pages_) {
            p->initialise();
        }
    }
    bringToFront(firstPage_ >= 0 && firstPage_ < pageCount() ? firstPage_ : 0);
}

void CMyPropertySheet::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up back.
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    int step = 0;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown)) {
        step = 1;
    } else if (ctrl && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp)) {
        // Qt reports Shift+Tab as Key_Backtab, so Shift itself needs no test.
        step = -1;
    }
    if (step == 0 || pageCount() == 0) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Adding pageCount() keeps the sum from going negative: with 4 pages, one step back from page
    // 0 gives (0 - 1 + 4) % 4 = 3.
    setActivePage((active_ + step + pageCount()) % pageCount());
    event->accept();
}

void CMyPropertySheet::accept() {
    if (active_ >= 0 && !pages_.at(static_cast<std::size_t>(active_))->onLeave()) {
        return;
    }
    // These checks all come before the first apply(), so a refused value leaves every page
    // unapplied.
    for (int i = 0; i < pageCount(); ++i) {
        CMyPropertyPage* p = pages_[static_cast<std::size_t>(i)];
        if (i != active_ && p->initialised() && !p->validate()) {
            // bringToFront() and not setActivePage(): the page in front has already agreed through
            // onLeave(), and asking again would repeat whatever it does there.
            bringToFront(i);
            return;
        }
    }
    for (CMyPropertyPage* p : pages_) {
        if (p->initialised()) {
            p->apply();
        }
    }
    QDialog::accept();
}

// Escape and the window's close button arrive here too, so the pages are cancelled for them as
// well.
void CMyPropertySheet::reject() {
    for (CMyPropertyPage* p : pages_) {
        if (p->initialised()) {
            p->cancel();
        }
    }
    QDialog::reject();
}

}  // namespace velkaro::ui
