/*
 * Collects one host or an address range, has it looked up on a worker thread and keeps the
 * resulting entry. accept() checks the input, then lookUp() runs the Progress window in its own
 * event loop while the worker from startWorker() does the look-up. The worker reports through
 * guard_: status texts go to the Progress window, and the outcome goes to lookupFinished(), which
 * stores it and ends that window. Each look-up gets a fresh guard, so disconnecting one silences
 * its worker without waiting for it.
 */
#include "hosts/gui/CAddHostDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/Prompt.h"
#include "base/WorkerSet.h"
#include "hosts/HostListStore.h"
#include "hosts/gui/CProgressDlg.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/DialogControls.h"
#include "ui/PostGuard.h"

namespace velkaro {
namespace {

using Mode = AddHostInput::Mode;

// The worker's side of the Progress window: status texts go through the guard, and the
// look-up is abandoned once the dialog disconnected it or the program stops.
class GuardedProgress final : public HostLookupProgress {
public:
    GuardedProgress(std::shared_ptr<ui::PostGuard> guard, std::stop_token stop,
                    std::function<void(const QString&)> show)
        : guard_(std::move(guard)), stop_(std::move(stop)), show_(std::move(show)) {}

    void status(const std::string& text) override {
        // The task owns copies of the callback and the text, because it may run after this object,
        // a local of the worker, is gone.
        guard_->post([show = show_, text = QString::fromStdString(text)] { show(text); });
    }
    [[nodiscard]] bool abandoned() const override {
        return stop_.stop_requested() || !guard_->connected();
    }

private:
    std::shared_ptr<ui::PostGuard> guard_;
    std::stop_token stop_;
    std::function<void(const QString&)> show_;
};

}  // namespace

CAddHostDlg::CAddHostDlg(Deps deps, QWidget* owner)
    : CMyDialog(res::kAddHostDialog, owner),
      d_(deps),
      single_(
          ui::numbered(new QRadioButton(QStringLiteral("Single")), res::kAddHostSingle, "single")),
      range_(
          ui::numbered(new QRadioButton(QStringLiteral("IP Range")), res::kAddHostRange, "range")),
      hostName_(ui::numbered(new QLineEdit(this), res::kAddHostName, "hostName")),
      first_(ui::numbered(new QLineEdit(this), res::kAddHostFirst, "firstAddress")),
      last_(ui::numbered(new QLineEdit(this), res::kAddHostLast, "lastAddress")),
      verify_(ui::numbered(
          new QCheckBox(QStringLiteral("Verify connection and get information for host")),
          res::kAddHostVerify, "verify")),
      storeIp_(ui::numbered(
          new QCheckBox(QStringLiteral("Always store IP address in host list (resolve hostnames)")),
          res::kAddHostStoreIp, "storeIp")) {
    setWindowTitle(QStringLiteral("Add Host"));

    auto* names = new QGroupBox(QStringLiteral("Hostname / IP Address"), this);
    auto* grid = new QGridLayout(names);
    // The radio buttons are created without a parent. The grid puts both into the same group box,
    // and sharing a parent is what makes them exclude each other.
    grid->addWidget(single_, 0, 0);
    grid->addWidget(hostName_, 0, 1, 1, 3);
    grid->addWidget(range_, 1, 0);
    grid->addWidget(first_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), names), 1, 2);
    grid->addWidget(last_, 1, 3);
    auto* processing = new QGroupBox(QStringLiteral("Processing"), this);
    auto* checks = new QVBoxLayout(processing);
    checks->addWidget(verify_);
    checks->addWidget(storeIp_);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(names);
    layout->addWidget(processing);
    layout->addWidget(ui::okCancelButtons(this));

    // clicked comes from the operator and not from setChecked(), so showMode() can set the buttons
    // without being called again.
    connect(single_, &QRadioButton::clicked, this, [this] { showMode(Mode::Single); });
    connect(range_, &QRadioButton::clicked, this, [this] { showMode(Mode::Range); });
    const AddHostOptions options = HostListStore(d_.store).readAddHostOptions();
    verify_->setChecked(options.VerifyConnection != 0);
    storeIp_->setChecked(options.AlwaysStoreIp != 0);
    // Going through showInput() also runs showMode(), so the enabled fields match the checked
    // button from the start.
    showInput(AddHostInput{});
}

CAddHostDlg::~CAddHostDlg() {
    // The guard is null when no look-up was ever started. Otherwise tasks still to come hold
    // `this` and must not run once the dialog is gone.
    if (guard_) {
        guard_->disconnect();
    }
}

void CAddHostDlg::setEditText(const std::string& text) {
    showInput(inputForEditing(text));
    setWindowTitle(QStringLiteral("Edit Host"));
}

void CAddHostDlg::showInput(const AddHostInput& input) {
    hostName_->setText(QString::fromStdString(input.hostName));
    first_->setText(QString::fromStdString(input.firstAddress));
    last_->setText(QString::fromStdString(input.lastAddress));
    showMode(input.mode);
}

void CAddHostDlg::showMode(Mode mode) {
    single_->setChecked(mode == Mode::Single);
    range_->setChecked(mode == Mode::Range);
    hostName_->setEnabled(mode == Mode::Single);
    first_->setEnabled(mode == Mode::Range);
    last_->setEnabled(mode == Mode::Range);
}

// Reads the disabled fields too, since they keep their text when the mode changes; the mode tells
// which of them count.
AddHostInput CAddHostDlg::readInput() const {
    AddHostInput input;
    input.mode = range_->isChecked() ? Mode::Range : Mode::Single;
    input.hostName = hostName_->text().toStdString();
    input.firstAddress = first_->text().toStdString();
    input.lastAddress = last_->text().toStdString();
    return input;
}

void CAddHostDlg::accept() {
    const AddHostInput input = readInput();
    const EntryCheck check = checkInput(input);
    if (check != EntryCheck::Ok) {
        d_.prompt.show(messageOf(check), PromptIcon::Error);
        return;
    }
    if (!lookUp({input, verify_->isChecked(), storeIp_->isChecked()})) {
        return;  // the operator may try again, or cancel
    }
    // Reached only after a successful look-up, so a failed or cancelled one leaves the stored
    // options as they were.
    HostListStore(d_.store).writeAddHostOptions(
        {storeIp_->isChecked() ? 1U : 0U, verify_->isChecked() ? 1U : 0U});
    // outcome_ holds a value here, because lookUp() returns true only when it does.
    found_ = outcome_->entry;
    CMyDialog::accept();
}

bool CAddHostDlg::lookUp(const HostLookupRequest& request) {
    if (guard_) {
        guard_->disconnect();  // an earlier worker still running reports to no one
    }
    guard_ = ui::PostGuard::create(this);
    // Cleared so that the success of an earlier attempt cannot pass for the result of this one.
    outcome_.reset();
    CProgressDlg progress(this);
    if (!startWorker(request)) {
        return false;
    }
    // Points to a local window, so it is valid only during exec() and is cleared right after.
    // lookupFinished() and the status callback take null as "no window to update".
    progress_ = &progress;
    const int end = progress.exec();
    progress_ = nullptr;
    // After a cancel the worker may still be running; from here on its reports are dropped and
    // abandoned() tells it to give up.
    guard_->disconnect();
    return end == CProgressDlg::Succeeded && outcome_.has_value();
}

bool CAddHostDlg::startWorker(const HostLookupRequest& request) {
    // The worker can outlive this dialog, so it gets its own copies of the guard, the dependencies
    // and the request. It passes `this` on to posted tasks and does not use it on its own thread.
    const std::shared_ptr<ui::PostGuard> guard = guard_;
    const HostLookupDeps lookup = d_.lookup;
    // The posted tasks run only while the guard is connected, so only while `this` lives.
    const auto show = [this](const QString& text) {
        if (progress_ != nullptr) {
            progress_->setStatus(text);
        }
    };
    return d_.workers.start([guard, lookup, request, show, this](std::stop_token stop) {
        GuardedProgress progress(guard, std::move(stop), show);
        HostLookupOutcome outcome = lookUpHost(request, lookup, progress);
        guard->post([this, outcome = std::move(outcome)] { lookupFinished(outcome); });
    });
}

void CAddHostDlg::lookupFinished(const HostLookupOutcome& outcome) {
    if (progress_ == nullptr) {
        return;
    }
    if (outcome.end == HostLookupOutcome::End::Succeeded) {
        // Stored before the window ends, because lookUp() reads outcome_ as soon as exec()
        // returns.
        outcome_ = outcome;
        progress_->end(CProgressDlg::Succeeded);
        return;
    }
    // On failure outcome_ stays empty, so lookUp() returns false and the Add Host dialog stays
    // open. An outcome without a message ends the Progress window silently.
    if (!outcome.message.empty()) {
        d_.prompt.show(outcome.message, PromptIcon::Error);
    }
    if (progress_ != nullptr) {
        progress_->end(CProgressDlg::Failed);
    }
}

}  // namespace velkaro
