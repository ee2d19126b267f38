/*
 * Edits the global trigger values on a settings page: initialisePage shows copy_, validate reads
 * the form into it, and apply saves it and then has the rules reloaded.
 */
#include "rules/gui/CSettingsOne.h"

#include <QVBoxLayout>

#include "base/AppSettings.h"
#include "resources/ResourceIds.h"
#include "rules/TriggerSettings.h"
#include "rules/gui/TriggerForm.h"

namespace velkaro {

CSettingsOne::CSettingsOne(Deps deps)
    : CMyPropertyPage(res::kTriggersPage, QStringLiteral("Triggers")),
      d_(std::move(deps)),
      copy_(globalTriggersOf(d_.settings)),
      form_(new TriggerForm(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_);
    layout->addStretch();
}

void CSettingsOne::initialisePage() {
    form_->show(copy_);
}

bool CSettingsOne::validate() {
    return form_->read(copy_, d_.prompt);
}

void CSettingsOne::apply() {
    // Only copy_ is saved, so validate must have succeeded beforehand for edits to count.
    d_.settings.save(d_.store, globalTriggerWrites(copy_));
    d_.reloadRules();
}

}  // namespace velkaro
