/*
 * Builds a wizard page from a table of groups and reads its check boxes back as flags. The
 * constructor and ticks() share boxes_, whose order is the table's order, so a flag's position
 * identifies its line.
 */
#include "mail/gui/EmailWizardPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {

namespace {

QString latin1(std::string_view text) {
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// content_ is a reference, so the table passed in must outlive the page.
EmailWizardPage::EmailWizardPage(int dialogId, const mail::WizardPage& content, int firstBoxId)
    : CMyPropertyPage(dialogId, latin1(content.caption)), content_(content) {
    auto* layout = new QVBoxLayout(this);
    int id = firstBoxId;
    for (const mail::WizardGroup& group : content_.groups) {
        auto* frame = new QGroupBox(latin1(group.name), this);
        auto* rows = new QVBoxLayout(frame);
        for (const mail::WizardBox& b : group.boxes) {
            auto* box = new QCheckBox(latin1(b.label), frame);
            // The number runs on across pages while the name counts from 0 on each: with
            // firstBoxId 108, the third box gets number 110 and the name wizardBox2.
            ui::assignControlId(box, id, QStringLiteral("wizardBox%1").arg(id - firstBoxId));
            box->setChecked(true);
            rows->addWidget(box);
            boxes_.push_back(box);
            ++id;
        }
        layout->addWidget(frame);
    }
    layout->addStretch();
}

mail::WizardTicks EmailWizardPage::ticks() const {
    mail::WizardTicks out;
    out.reserve(boxes_.size());
    for (const QCheckBox* box : boxes_) {
        out.push_back(box->isChecked());
    }
    return out;
}

// The index into wizardPages() must match the dialog number beside it, here and in the two
// constructors below.
CEmailWizardOneDlg::CEmailWizardOneDlg(int firstBoxId)
    : EmailWizardPage(res::kEmailWizardHostPage, mail::wizardPages()[0], firstBoxId) {}

CEmailWizardTwoDlg::CEmailWizardTwoDlg(int firstBoxId)
    : EmailWizardPage(res::kEmailWizardSettingsPage, mail::wizardPages()[1], firstBoxId) {}

CEmailWizardThreeDlg::CEmailWizardThreeDlg(int firstBoxId)
    : EmailWizardPage(res::kEmailWizardResourcesPage, mail::wizardPages()[2], firstBoxId) {}

}  // namespace velkaro
