#pragma once

#include <QDialogButtonBox>

class QDialog;

namespace velkaro::ui {

// The "OK" and "Cancel" buttons of a dialog, numbered 1 and 2 as the framework numbers them,
// wired to the dialog's accept() and reject().
QDialogButtonBox* okCancelButtons(QDialog* dialog);

}  // namespace velkaro::ui
