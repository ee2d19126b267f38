#pragma once

#include <QString>
#include <string>
#include <vector>

#include "ui/CMyPropertyPage.h"
#include "ui/SaveFileDialog.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace velkaro {

class AppSettings;
class EventLog;
class Prompt;
class RegistryStore;

// What the Log File and Report pages work with.
struct RecordPageDeps {
    AppSettings& settings;
    RegistryStore& store;
    Prompt& prompt;
    EventLog& log;
    ui::SaveFileChooser chooseFile = ui::chooseSaveFile;
};

// What tells the two pages apart besides their own controls.
struct RecordFileTexts {
    int activeId, filenameId, browseId, clearId;
    const char* activeText;    // the check box
    const char* objectPrefix;  // "log", "report": the controls' object names
    ui::SaveFileRequest browse;
    const char* createFailure;  // "Failed to create log file"
    const char* clearQuestion;
    const char* clearFailure;
};

// The common part of the Log File and Report pages: the check box that switches the file
// on, the file name box with "Browse..." and "Clear...", a file dropped onto the page
// filling the name box, and the file's check when the page is left with the box ticked.
// Every other control of the page is enabled only while the box is ticked.
class RecordFilePage : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    [[nodiscard]] QCheckBox* activeBox() const { return active_; }
    [[nodiscard]] QLineEdit* filenameBox() const { return filename_; }

protected:
    RecordFilePage(int dialogId, QString title, RecordPageDeps deps, RecordFileTexts texts);

    // The rows for the page's own controls, between the check box and the file name.
    [[nodiscard]] QGridLayout* rows() const { return rows_; }
    // A control that is enabled only while the check box is ticked.
    void addDependent(QWidget* control);
    void updateEnabling();
    // Ticked: the named file exists and may be written, or was created empty now;
    // otherwise its message was shown.
    bool fileReady();
    // The file name in force, which "Clear..." deletes.
    [[nodiscard]] virtual std::string fileInForce() const = 0;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    RecordPageDeps d_;

private:
    void browse();
    void clear();

    RecordFileTexts texts_;
    QCheckBox* active_;
    QGridLayout* rows_;
    QLineEdit* filename_;
    QPushButton* browseButton_;
    QPushButton* clearButton_;
    std::vector<QWidget*> dependents_;
};

}  // namespace velkaro
