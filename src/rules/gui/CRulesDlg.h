#pragma once

#include <array>
#include <functional>

#include "rules/RulesCopy.h"
#include "rules/gui/CAddRuleDlg.h"
#include "ui/CMyDialog.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace velkaro {

// The Rules dialog (165): rule evaluation switched on or off, and the rules: added,
// edited and deleted (several at once), with the summary of the one selected, and whether
// a rule that fired gives notice when it is back below its triggers. Everything happens
// on a working copy; OK stores RulesActive, RecoveryNotice and the rules in one commit and, while
// rules are active, has the evaluator read them again. Cancel stores nothing.
class CRulesDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    struct Deps {
        AppSettings& settings;
        RegistryStore& store;
        Prompt& prompt;
        std::function<void()> reloadRules;
    };

    CRulesDlg(Deps deps, QWidget* owner);

    [[nodiscard]] const RulesCopy& copy() const { return copy_; }
    [[nodiscard]] QListWidget* list() const { return list_; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildInformation();
    void showRules();
    void selectionChanged();
    [[nodiscard]] CAddRuleDlg::Deps addRuleDeps() const;
    void add();
    void edit();
    void remove();

    Deps d_;
    RulesCopy copy_;
    QCheckBox* active_;
    QCheckBox* recovery_;  // RecoveryNotice
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    std::array<QLabel*, 5> summary_{};  // Host, Resources, Actions, Exceed, Triggers
};

}  // namespace velkaro
