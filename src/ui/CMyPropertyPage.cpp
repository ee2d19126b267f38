/*
 * Runs a page's initialisePage() and tooltip set-up at the first initialise(); later calls do
 * nothing, so typed values stay.
 */
#include "ui/CMyPropertyPage.h"

#include <utility>

namespace velkaro::ui {

CMyPropertyPage::CMyPropertyPage(int dialogId, QString title)
    : dialogId_(dialogId), title_(std::move(title)), toolTips_(this) {}

void CMyPropertyPage::initialise() {
    if (initialised_) {
        return;
    }
    initialised_ = true;
    initialisePage();
    toolTips_.attach();
}

}  // namespace velkaro::ui
