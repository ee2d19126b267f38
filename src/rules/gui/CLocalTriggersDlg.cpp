/*
 * Lets the operator edit a copy of one rule's trigger values in a TriggerForm. The constructor
 * shows the values and enables the groups of the watched resources; accept reads the form back,
 * and the caller fetches the result through triggers().
 */
#include "rules/gui/CLocalTriggersDlg.h"

#include <QVBoxLayout>

#include "resources/ResourceIds.h"
#include "rules/gui/TriggerForm.h"
#include "ui/DialogControls.h"

namespace velkaro {

CLocalTriggersDlg::CLocalTriggersDlg(const TriggerSet& own, NotSelected notSelected, Prompt& prompt,
                                     QWidget* owner)
    : CMyDialog(res::kLocalTriggersDialog, owner),
      triggers_(own),
      prompt_(prompt),
      form_(new TriggerForm(this)) {
    setWindowTitle(QStringLiteral("Local Triggers"));
    setPlacementOffset(20, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(form_);
    layout->addWidget(ui::okCancelButtons(this));
    form_->show(triggers_);
    form_->setGroupEnabled(ResourceGroup::Cpu, !notSelected.cpu);
    form_->setGroupEnabled(ResourceGroup::Memory, !notSelected.memory);
    form_->setGroupEnabled(ResourceGroup::Disk, !notSelected.disk);
    form_->setGroupEnabled(ResourceGroup::Network, !notSelected.network);
}

void CLocalTriggersDlg::accept() {
    // Reading into a separate set keeps triggers_ as it was when the form is refused halfway; the
    // dialog then stays open.
    TriggerSet read;
    if (!form_->read(read, prompt_)) {
        return;
    }
    triggers_ = read;
    CMyDialog::accept();
}

}  // namespace velkaro
