#pragma once

#include <functional>

#include "rules/TriggerSet.h"
#include "ui/CMyPropertyPage.h"

namespace velkaro {

class AppSettings;
class Prompt;
class RegistryStore;
class TriggerForm;

// The Triggers page of the Global Settings sheet (dialog 155): the global trigger values.
// On OK they are stored in one commit and the rule evaluator reads them again at once.
class CSettingsOne final : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    struct Deps {
        AppSettings& settings;
        RegistryStore& store;
        Prompt& prompt;
        std::function<void()> reloadRules;
    };

    explicit CSettingsOne(Deps deps);

    bool validate() override;
    void apply() override;

protected:
    void initialisePage() override;

private:
    Deps d_;
    TriggerSet copy_;
    TriggerForm* form_;
};

}  // namespace velkaro
