/*
 * Builds numbered buttons and caption rows for dialogs, giving each control its number and object
 * name through ControlId.
 */
#include "ui/DialogControls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro::ui {

QDialogButtonBox* okCancelButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // button() finds both buttons because the box was created with exactly these two.
    assignControlId(buttons->button(QDialogButtonBox::Ok), res::kIdOk, QStringLiteral("ok"));
    assignControlId(buttons->button(QDialogButtonBox::Cancel), res::kIdCancel,
                    QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton* commandButton(const char* text, int id, const char* objectName, QWidget* parent) {
    auto* button = numbered(new QPushButton(QString::fromLatin1(text), parent), id, objectName);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would press
    // one that has the focus.
    button->setAutoDefault(false);
    return button;
}

// The returned label starts empty and the caller fills it in. A caption "Host" names the object
// "host".
QLabel* addTextRow(QFormLayout* form, TextRow row, int minimumWidth) {
    const QString caption = QString::fromLatin1(row.caption);
    auto* text = new QLabel(form->parentWidget());
    assignControlId(text, row.id, caption.toLower());
    text->setMinimumWidth(minimumWidth);
    form->addRow(caption + QLatin1Char(':'), text);
    return text;
}

}  // namespace velkaro::ui
