#include "ui/CMyPropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/CMyPropertyPage.h"

namespace velkaro::ui {

CMyPropertySheet::CMyPropertySheet(const QString& caption, QWidget* owner, int firstPage)
    : QDialog(owner),
      tabs_(new QTabWidget(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      firstPage_(firstPage),
      fader_(this) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CMyPropertySheet::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CMyPropertySheet::reject);
    connect(tabs_, &QTabWidget::currentChanged, this, &CMyPropertySheet::activate);
}

void CMyPropertySheet::addPage(CMyPropertyPage* page) {
    pages_.push_back(page);
    tabs_->addTab(page, page->title());
}

void CMyPropertySheet::activate(int index) {
    if (index >= 0 && index < pageCount()) {
        pages_[static_cast<std::size_t>(index)]->initialise();
    }
}

void CMyPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (initialised_) {
        return;
    }
    initialised_ = true;
    fader_.apply(128, 255, 10);
    if (createAllPages_) {
        for (CMyPropertyPage* p : pages_) {
            p->initialise();
        }
    }
    if (firstPage_ >= 0 && firstPage_ < pageCount()) {
        tabs_->setCurrentIndex(firstPage_);
    }
    activate(tabs_->currentIndex());
}

void CMyPropertySheet::accept() {
    for (int i = 0; i < pageCount(); ++i) {
        CMyPropertyPage* p = pages_[static_cast<std::size_t>(i)];
        if (p->initialised() && !p->validate()) {
            tabs_->setCurrentIndex(i);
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

}  // namespace velkaro::ui
