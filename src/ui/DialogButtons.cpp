/*
 * Builds the standard button pair of a dialog, with numbers, names and connections in place.
 */
#include "ui/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro::ui {

QDialogButtonBox* okCancelButtons(QDialog* dialog) {
    // The dialog owns the box as its parent, but the caller still has to place it in a layout.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    assignControlId(buttons->button(QDialogButtonBox::Ok), res::kIdOk, QStringLiteral("ok"));
    assignControlId(buttons->button(QDialogButtonBox::Cancel), res::kIdCancel,
                    QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace velkaro::ui
