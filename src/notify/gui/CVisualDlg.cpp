/*
 * Lets the user choose which parts a visual notice shows and how long they last, working on copy_
 * instead of the live settings. The constructor loads copy_, initialisePage shows it in the
 * widgets, validate reads the widgets back and apply saves it. validate is the gate: it changes
 * copy_ only when the duration is accepted, and apply writes whatever copy_ then holds.
 */
#include "notify/gui/CVisualDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/AppSettings.h"
#include "base/SettingWrites.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/IntegerBox.h"

namespace velkaro {
namespace {

// The parent owns the box; the caller still has to add it to a layout.
QCheckBox* checkBox(const char* text, int id, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    ui::assignControlId(box, id, QString::fromLatin1(name));
    return box;
}

}  // namespace

// copy_ is filled by position, in the order balloon, dialog, effect, flash, duration. All five are
// the same type, so swapped values would compile and silently exchange settings.
CVisualDlg::CVisualDlg(AppSettings& settings, RegistryStore& store, Prompt& prompt)
    : CMyPropertyPage(res::kVisualPage, QStringLiteral("Visual")),
      settings_(settings),
      store_(store),
      prompt_(prompt),
      copy_{settings.visual.balloon.load(), settings.visual.dialog.load(),
            settings.visual.effect.load(), settings.visual.flash.load(),
            settings.visual.duration.load()} {
    auto* outer = new QVBoxLayout(this);
    auto* events = new QGroupBox(QStringLiteral("Events"), this);
    auto* column = new QVBoxLayout(events);
    balloon_ = checkBox("Windows 2000 balloon tip", res::kVisualBalloon, "balloon", events);
    dialog_ = checkBox("Dialog box with message", res::kVisualDialog, "dialog", events);
    effect_ = checkBox("Visual effect in top of screen", res::kVisualEffect, "effect", events);
    flash_ = checkBox("Flash icon in system tray", res::kVisualFlash, "flash", events);
    for (QCheckBox* box : {balloon_, dialog_, effect_, flash_}) {
        column->addWidget(box);
    }
    auto* row = new QHBoxLayout;
    duration_ = new QLineEdit(events);
    ui::assignControlId(duration_, res::kVisualDuration, QStringLiteral("duration"));
    // This concerns just what can be typed; the range is checked in validate().
    ui::acceptDigitsOnly(duration_);
    duration_->setMaximumWidth(60);
    row->addWidget(duration_);
    row->addWidget(new QLabel(QStringLiteral("Duration of notifications (sec)"), events), 1);
    column->addLayout(row);
    outer->addWidget(events);
    outer->addStretch(1);
}

void CVisualDlg::initialisePage() {
    // Just 1 ticks a box. A stored 2 shows unticked, and the next successful validate() turns it
    // into 0.
    balloon_->setChecked(copy_.balloon == 1);
    dialog_->setChecked(copy_.dialog == 1);
    effect_->setChecked(copy_.effect == 1);
    flash_->setChecked(copy_.flash == 1);
    duration_->setText(QString::number(copy_.duration));
    // Systems without balloons (start-up set Balloon to 0 on them).
    balloon_->setEnabled(settings_.osMajorVersion.load() >= 5);
}

bool CVisualDlg::validate() {
    // The limits come from the setting's own entry, so the page keeps no second copy of them that
    // could drift apart.
    const auto duration =
        ui::readInteger(duration_, settingEntry(SettingId::VisualDuration).range, prompt_);
    // Leaves before copy_ is touched: with a range of 1 to 900, typing 901 keeps the earlier ticks
    // as well as the earlier duration.
    if (!duration) {
        return false;
    }
    // Same positional order as in the constructor. A greyed balloon box is read too, with the tick
    // it shows.
    copy_ = {balloon_->isChecked() ? 1U : 0U, dialog_->isChecked() ? 1U : 0U,
             effect_->isChecked() ? 1U : 0U, flash_->isChecked() ? 1U : 0U, *duration};
    return true;
}

void CVisualDlg::apply() {
    SettingWrites writes;
    // word() hands back the collection, so the five values are gathered in one chain and saved
    // together.
    writes.word(SettingId::VisualBalloon, copy_.balloon)
        .word(SettingId::VisualDialog, copy_.dialog)
        .word(SettingId::VisualEffect, copy_.effect)
        .word(SettingId::VisualFlash, copy_.flash)
        .word(SettingId::VisualDuration, copy_.duration);
    settings_.save(store_, writes);
}

}  // namespace velkaro
