#pragma once

#include <memory>
#include <optional>

#include "hosts/HostEntry.h"
#include "hosts/HostLookup.h"
#include "ui/CMyDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace velkaro {

class CProgressDlg;
class Prompt;
class RegistryStore;
class WorkerSet;
namespace ui {
class PostGuard;
}

// The Add Host dialog (167, "Edit Host" when editing): a host or a range of addresses,
// checked, then looked up on a worker thread while the Progress window shows its steps.
// OK ends the dialog only after a successful look-up; entry() then holds it.
// Cancelling the Progress window, or closing this dialog, never waits for the worker: it
// ends its current step by itself, and nothing it reports afterwards reaches the dialog.
class CAddHostDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    struct Deps {
        HostLookupDeps lookup;
        RegistryStore& store;  // AlwaysStoreIp and VerifyConnection
        Prompt& prompt;
        WorkerSet& workers;  // where look-ups run; outlives every dialog
    };

    CAddHostDlg(Deps deps, QWidget* owner);
    ~CAddHostDlg() override;

    // Before the dialog is shown: edit the entry with this text.
    void setEditText(const std::string& text);
    [[nodiscard]] const HostEntry& entry() const { return found_; }
    // The Progress window while a look-up runs, else null.
    [[nodiscard]] CProgressDlg* progress() const { return progress_; }

    void accept() override;

private:
    void showInput(const AddHostInput& input);
    [[nodiscard]] AddHostInput readInput() const;
    void showMode(AddHostInput::Mode mode);
    // Runs the look-up with the Progress window; true when it succeeded.
    bool lookUp(const HostLookupRequest& request);
    bool startWorker(const HostLookupRequest& request);
    void lookupFinished(const HostLookupOutcome& outcome);

    Deps d_;
    QRadioButton* single_;
    QRadioButton* range_;
    QLineEdit* hostName_;
    QLineEdit* first_;
    QLineEdit* last_;
    QCheckBox* verify_;
    QCheckBox* storeIp_;
    HostEntry found_;
    CProgressDlg* progress_ = nullptr;
    std::shared_ptr<ui::PostGuard> guard_;
    std::optional<HostLookupOutcome> outcome_;
};

}  // namespace velkaro
