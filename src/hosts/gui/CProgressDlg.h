#pragma once

#include "ui/CMyDialog.h"

class QLabel;

namespace velkaro {

// The Progress window (dialog 179) of an Add Host look-up: what the look-up is doing and
// "Cancel". It ends with the look-up's result, or as cancelled.
class CProgressDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    // What exec() returns.
    enum End { Cancelled = 0, Succeeded = 1, Failed = 2 };

    explicit CProgressDlg(QWidget* owner);

    void setStatus(const QString& text);
    [[nodiscard]] QString status() const;
    void end(End how) { done(how); }

private:
    QLabel* status_;
};

}  // namespace velkaro
