#pragma once

#include <functional>
#include <vector>

#include "app/gui/SheetContext.h"

namespace velkaro {

namespace ui {
class CMyPropertyPage;
}

enum class SheetKind { Global, Notification };

// One page of a settings sheet: which sheet, its place there (1 for the first tab), and
// how to make it when the sheet is created.
struct PageRegistration {
    SheetKind sheet;
    int position;
    std::function<ui::CMyPropertyPage*(const SheetContext&)> make;
};

// Every settings page of the program. A feature adds its page with one line here.
const std::vector<PageRegistration>& settingsPages();

}  // namespace velkaro
