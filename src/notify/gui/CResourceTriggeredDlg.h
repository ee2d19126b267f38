#pragma once

#include "notify/VisualNoticeTexts.h"
#include "ui/CMyDialog.h"

namespace velkaro {

// Dialog 217: the host and the resource of a rule that fired, as they were when its
// notice started, and an OK button.
class CResourceTriggeredDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    explicit CResourceTriggeredDlg(const TriggeredDetails& details, QWidget* owner = nullptr);
};

}  // namespace velkaro
