#pragma once

#include <string>
#include <vector>

#include "rules/RuleEntry.h"
#include "rules/RuleStore.h"
#include "ui/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velkaro {

class AppSettings;
class Prompt;
class RegistryStore;

// The Add Rule dialog (166, "Edit Rule" when editing): one rule's name, host or range,
// resources, exceed time, local triggers and actions, with the name and e-mail address
// suggestions kept as histories. exec() refuses at once, with its message, while the host
// list is empty. OK checks the rule and hands it back in rule().
class CAddRuleDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    struct Deps {
        const AppSettings& settings;  // the global trigger values a new rule starts with
        RegistryStore& store;         // host-list texts and the two histories
        Prompt& prompt;
    };

    CAddRuleDlg(Deps deps, QWidget* owner);

    // Before the dialog is shown: edit this rule.
    void setRule(const RuleEntry& rule);
    [[nodiscard]] const RuleEntry& rule() const { return rule_; }

    int exec() override;
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildIdentifier();
    QWidget* buildConditions();
    QWidget* buildActions();
    void showHistory(QComboBox* box, const std::vector<std::string>& items);
    // A click on "Use local triggers" or "Email notice": the exceed box is checked first.
    void switchClicked(QCheckBox* box, QWidget* follower);
    void openTriggers();
    [[nodiscard]] bool anyResourceSelected() const;
    [[nodiscard]] RuleEntry readRule(std::uint32_t exceed) const;
    void keepInHistories(const RuleEntry& rule);
    void deleteHighlighted(QComboBox* box, RuleHistory history);

    Deps d_;
    RuleEntry rule_;
    std::vector<std::string> names_;
    std::vector<std::string> emails_;
    QComboBox* name_;
    QListWidget* resources_;
    QComboBox* host_;
    QCheckBox* localTriggers_;
    QPushButton* triggers_;
    QLineEdit* exceed_;
    QCheckBox* visual_;
    QCheckBox* audio_;
    QCheckBox* email_;
    QComboBox* address_;
};

}  // namespace velkaro
