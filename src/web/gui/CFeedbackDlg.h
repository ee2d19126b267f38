#pragma once

#include "ui/CMyDialog.h"
#include "web/FeedbackForm.h"
#include "web/MakerServices.h"
#include "web/gui/DialogWorker.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velkaro {

class Prompt;

// Dialog 138, "Feedback": a short form that is posted to the maker's server. Submit with
// an empty comment closes the dialog without sending anything.
class CFeedbackDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    CFeedbackDlg(QWidget* owner, MakerServices services, SystemFacts facts, Prompt& prompt);

    [[nodiscard]] bool requestsDone() const { return worker_.idle(); }
    void submit();

protected:
    void initialiseDialog() override;
    void done(int result) override;

private:
    void buildForm(QWidget* group);
    void setFormEnabled(bool on);
    void onPosted(ServiceStatus status);

    MakerServices services_;
    SystemFacts facts_;
    Prompt& prompt_;
    DialogWorker worker_;
    QLabel* status_ = nullptr;
    QComboBox* about_ = nullptr;
    QComboBox* problem_ = nullptr;
    QComboBox* used_ = nullptr;
    QLineEdit* email_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QPushButton* submit_ = nullptr;
};

}  // namespace velkaro
