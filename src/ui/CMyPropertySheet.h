#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "ui/WindowFader.h"

class QTabWidget;
class QDialogButtonBox;

namespace velkaro::ui {

class CMyPropertyPage;

// The base of every settings sheet: pages on tabs, OK and Cancel, the fade while
// dragged. OK checks every initialised page, then applies them in order.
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
    [[nodiscard]] WindowFader& fader() { return fader_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activate(int index);

    QTabWidget* tabs_;
    QDialogButtonBox* buttons_;
    std::vector<CMyPropertyPage*> pages_;
    int firstPage_;
    bool createAllPages_ = false;
    bool initialised_ = false;
    WindowFader fader_;
};

}  // namespace velkaro::ui
