#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace velkaro::ui {

// What a page asks of the platform's save-file dialog: its title, its one file type
// ("Log File (*.log)"), the extension added to a name without one, and the name it
// proposes. An existing file is taken without an overwrite question.
struct SaveFileRequest {
    QString title;
    QString filter;
    QString defaultSuffix;
    QString proposedName;
};

// Shows the dialog and returns the chosen path, or an empty text when cancelled. Tests
// put a chooser of their own in its place.
using SaveFileChooser = std::function<QString(QWidget* parent, const SaveFileRequest& request)>;
QString chooseSaveFile(QWidget* parent, const SaveFileRequest& request);

}  // namespace velkaro::ui
