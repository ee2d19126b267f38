/*
 * Builds the dialog for a rule that fired: the host, the resource, the heaviest processes and an
 * OK button. The constructor describes the first two groups as lists of Line, and group() turns
 * each list into labelled rows; processesGroup() handles the one text that spans several lines.
 * The texts are copied into the labels during construction, so the details need not outlive the
 * constructor, and later changes to them do not show.
 */
#include "notify/gui/CResourceTriggeredDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

// One row of a group. The member pointer names a field of TriggeredDetails without needing an
// object; group() joins the two with the .* operator. A Line with "Uptime:" and
// &TriggeredDetails::uptime therefore shows details.uptime beside that label. A new row needs just
// a new Line in the constructor.
struct Line {
    const char* label;
    const std::string TriggeredDetails::*text;
    int id;
    const char* name;
};

// A group with its icon at the left and one labelled text per line.
QGroupBox* group(const QString& title, int iconId, const TriggeredDetails& details,
                 std::initializer_list<Line> lines, QWidget* parent) {
    // The box belongs to its parent and the widgets inside belong to the box, so deleting the
    // dialog frees them all and callers delete nothing.
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    auto* icon = new QLabel(box);
    icon->setPixmap(res::loadIcon(iconId).pixmap(32, 32));
    // Keeps the icon level with the first row instead of centring it beside the form.
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    auto* form = new QFormLayout;
    for (const Line& line : lines) {
        auto* value = new QLabel(QString::fromStdString(details.*line.text), box);
        ui::assignControlId(value, line.id, QString::fromLatin1(line.name));
        // The value stays read-only, but can be marked with the mouse and copied.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromLatin1(line.label), value);
    }
    // The stretch of 1 hands the spare width to the form; the icon keeps its own width.
    row->addLayout(form, 1);
    return box;
}

// The heaviest processes of the fired resource, in a fixed-width font so that their
// values line up.
QGroupBox* processesGroup(const TriggeredDetails& details, QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Processes"), parent);
    auto* layout = new QVBoxLayout(box);
    auto* text = new QLabel(QString::fromStdString(details.processes), box);
    ui::assignControlId(text, res::kTriggeredProcesses, QStringLiteral("processes"));
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // By default a QLabel guesses the format of its text, and a process name that looks like
    // markup could be rendered instead of shown as it is.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    return box;
}

}  // namespace

CResourceTriggeredDlg::CResourceTriggeredDlg(const TriggeredDetails& details, QWidget* owner)
    : CMyDialog(res::kResourceTriggeredDialog, owner) {
    setWindowTitle(QStringLiteral("Velkaro - Resource Triggered"));
    auto* outer = new QVBoxLayout(this);
    // The dialog takes its size from its content, so a longer process list makes it larger, and
    // the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(
        group(QStringLiteral("Host"), res::kHostIcon, details,
              {{"Hostname:", &TriggeredDetails::hostName, res::kTriggeredHostName, "hostName"},
               {"IP Address:", &TriggeredDetails::address, res::kTriggeredAddress, "address"},
               {"Uptime:", &TriggeredDetails::uptime, res::kTriggeredUptime, "uptime"},
               {"Boottime:", &TriggeredDetails::bootTime, res::kTriggeredBootTime, "bootTime"}},
              this));
    outer->addWidget(
        group(QStringLiteral("Resource"), res::kResourceIcon, details,
              {{"Resource:", &TriggeredDetails::resource, res::kTriggeredResource, "resource"},
               {"Current Value:", &TriggeredDetails::currentValue, res::kTriggeredCurrentValue,
                "currentValue"},
               {"Trigger Value:", &TriggeredDetails::triggerValue, res::kTriggeredTriggerValue,
                "triggerValue"}},
              this));
    outer->addWidget(processesGroup(details, this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // accept() ends the dialog and emits finished, the signal QtNoticeScreen uses to release the
    // notice's waiting thread.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);
}

}  // namespace velkaro
