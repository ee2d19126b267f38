/*
 * Supplies the controls and file handling shared by pages that switch a record file on and name
 * it. The constructor builds the layout and leaves a grid that derived constructors fill,
 * registering their own controls as dependents. Browsing or dropping a file changes just the name
 * box; the file itself is touched by fileReady when a page is left, and by clear after a
 * confirmation.
 */
#include "records/gui/RecordFilePage.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/Prompt.h"
#include "records/RecordFile.h"
#include "ui/ControlId.h"

namespace velkaro {

namespace {

// Builds a control's object name: "log" and "Active" give "logActive".
QString named(const char* prefix, const char* what) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(what);
}

// The first dropped file, or an empty text when the drop holds none.
QString firstDroppedFile(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    // Addresses that are not local files are passed over: for a web address followed by two local
    // files, the first of those two is returned.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

}  // namespace

// Members are initialised in declaration order, so texts_ is ready when active_ takes its label
// from it. rows_ starts without a parent; addLayout below hands it to the page's layout.
RecordFilePage::RecordFilePage(int dialogId, QString title, RecordPageDeps deps,
                               RecordFileTexts texts)
    : CMyPropertyPage(dialogId, std::move(title)),
      d_(std::move(deps)),
      texts_(std::move(texts)),
      active_(new QCheckBox(QString::fromLatin1(texts_.activeText), this)),
      rows_(new QGridLayout),
      filename_(new QLineEdit(this)),
      browseButton_(new QPushButton(QStringLiteral("Browse..."), this)),
      clearButton_(new QPushButton(QStringLiteral("Clear..."), this)) {
    const char* prefix = texts_.objectPrefix;
    ui::assignControlId(active_, texts_.activeId, named(prefix, "Active"));
    ui::assignControlId(filename_, texts_.filenameId, named(prefix, "Filename"));
    ui::assignControlId(browseButton_, texts_.browseId, named(prefix, "Browse"));
    ui::assignControlId(clearButton_, texts_.clearId, named(prefix, "Clear"));
    // A file dropped onto the box lands on the page, which takes its path.
    filename_->setAcceptDrops(false);
    filename_->setMinimumWidth(280);
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(active_);
    layout->addLayout(rows_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(filename_, 1);
    fileRow->addWidget(browseButton_);
    fileRow->addWidget(clearButton_);
    layout->addLayout(fileRow);
    layout->addStretch();
    addDependent(filename_);
    addDependent(browseButton_);
    addDependent(clearButton_);

    // toggled reports changes only, so a derived page also calls updateEnabling itself after it
    // has set the initial state.
    connect(active_, &QCheckBox::toggled, this, &RecordFilePage::updateEnabling);
    connect(browseButton_, &QPushButton::clicked, this, &RecordFilePage::browse);
    connect(clearButton_, &QPushButton::clicked, this, &RecordFilePage::clear);
}

void RecordFilePage::addDependent(QWidget* control) {
    dependents_.push_back(control);
}

void RecordFilePage::updateEnabling() {
    for (QWidget* w : dependents_) {
        w->setEnabled(active_->isChecked());
    }
}

bool RecordFilePage::fileReady() {
    // With the box unticked the page can be left whatever name it holds, and the file is not
    // touched.
    if (!active_->isChecked()) {
        return true;
    }
    const std::string name = filename_->text().toStdString();
    switch (prepareRecordFile(name)) {
        case FileReadiness::Ready:
            return true;
        case FileReadiness::ReadOnly:
            d_.prompt.show(name + " is read only", PromptIcon::Error);
            break;
        case FileReadiness::CannotCreate:
            d_.prompt.show(texts_.createFailure, PromptIcon::Error);
            break;
    }
    // Both failures arrive here, so the operator is returned to the name that was refused.
    filename_->setFocus(Qt::OtherFocusReason);
    return false;
}

void RecordFilePage::browse() {
    const QString chosen = d_.chooseFile(this, texts_.browse);
    // An empty result means that no file was chosen, and the name in the box stays.
    if (!chosen.isEmpty()) {
        filename_->setText(chosen);
    }
}

void RecordFilePage::clear() {
    if (d_.prompt.show(texts_.clearQuestion, PromptIcon::Question, PromptButtons::OkCancel) !=
        PromptAnswer::Ok) {
        return;
    }
    // Deletes the file named in the applied settings, even when the box already shows another name
    // that has not been applied.
    if (!deleteRecordFile(fileInForce())) {
        d_.prompt.show(texts_.clearFailure, PromptIcon::Error);
    }
}

void RecordFilePage::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only where the drag was accepted, so a drag without a local file is
    // already turned away here.
    if (!firstDroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void RecordFilePage::dropEvent(QDropEvent* event) {
    const QString file = firstDroppedFile(event->mimeData());
    if (!file.isEmpty()) {
        filename_->setText(file);
        event->acceptProposedAction();
    }
}

}  // namespace velkaro
