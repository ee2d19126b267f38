#pragma once

#include <optional>

#include "web/MakerServices.h"
#include "web/gui/CServiceReplyDlg.h"

namespace velkaro {

class Prompt;

// Dialog 131, "Checking Updates": reads the version file of the maker's server and tells
// whether a newer version exists, with a link to it and the version history.
class CUpdateCheckDlg final : public CServiceReplyDlg {
    Q_OBJECT
public:
    enum class Result { None = 0, UpdateAvailable = 1, NoUpdate = 2 };

    // Checks when it opens, on a thread of its own.
    CUpdateCheckDlg(QWidget* owner, MakerServices services, Prompt& prompt);
    // The automatic mode of the weekly check: shows what that check found.
    CUpdateCheckDlg(QWidget* owner, UpdateCheckOutcome found, Prompt& prompt);

    [[nodiscard]] Result result() const { return result_; }
    [[nodiscard]] bool automatic() const { return found_.has_value(); }

protected:
    void initialiseDialog() override;

private:
    void present(const UpdateCheckOutcome& outcome);

    std::optional<MakerServices> services_;
    std::optional<UpdateCheckOutcome> found_;
    Prompt& prompt_;
    Result result_ = Result::None;
};

}  // namespace velkaro
