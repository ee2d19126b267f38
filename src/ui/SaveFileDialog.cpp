/*
 * Fills a QFileDialog from the request, runs it modally and returns the first selected path.
 */
#include "ui/SaveFileDialog.h"

#include <QFileDialog>

namespace velkaro::ui {

QString chooseSaveFile(QWidget* parent, const SaveFileRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // With the question turned off, a caller that wants to keep an existing file must check for it
    // itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace velkaro::ui
