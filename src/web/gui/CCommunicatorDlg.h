#pragma once

#include "web/MakerServices.h"
#include "web/gui/CServiceReplyDlg.h"

namespace velkaro {

class Prompt;

// Dialog 142, "Communicator": reads the maker's message file and shows its message, with
// its link when it has one.
class CCommunicatorDlg final : public CServiceReplyDlg {
    Q_OBJECT
public:
    CCommunicatorDlg(QWidget* owner, MakerServices services, Prompt& prompt);

protected:
    void initialiseDialog() override;

private:
    void present(const MessageOutcome& outcome);

    MakerServices services_;
    Prompt& prompt_;
};

}  // namespace velkaro
