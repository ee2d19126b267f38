#pragma once

#include "ui/CMyDialog.h"

namespace velkaro::ui {

// Dialog 100: the program's icon, its version and build date, and where to find its
// maker (web site and support mail as links).
class CAboutDlg final : public CMyDialog {
    Q_OBJECT
public:
    static constexpr const char* kWebSite = "https://www.example.com/velkaro/";
    static constexpr const char* kSupportMail = "support@example.com";

    explicit CAboutDlg(QWidget* owner);
};

}  // namespace velkaro::ui
