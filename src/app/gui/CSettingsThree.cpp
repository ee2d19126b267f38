/*
 * Carries eight on/off settings between the stored settings and a column of check boxes. The
 * constructor reads them into copy_, initialisePage shows copy_ in the boxes, validate reads the
 * boxes back, and apply saves copy_ and switches the running dialogs. Since apply looks at copy_
 * and not at the boxes, validate has to run before it. The tooltip box is the exception, as a
 * click on it acts at once.
 */
#include "app/gui/CSettingsThree.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "base/AppSettings.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/DialogSwitches.h"

namespace velkaro {

namespace {

struct BoxLine {
    int id;
    const char* text;
    const char* name;
};

// Rows stand in the order of enum Box, because boxes_[i] is made from row i and later addressed by
// enum name. Row 3, for example, must be the XButtonQuit box; moving a row here alone would save
// its state under another setting.
constexpr std::array<BoxLine, 8> kBoxLines = {{
    {res::kLaunchTrayBox, "Launch iconized in system tray on startup", "launchTray"},
    {res::kShowTooltipsBox, "Show tooltips", "showTooltips"},
    {res::kMultipleInstancesBox, "Allow multiple instances", "multipleInstances"},
    {res::kXButtonQuitBox, "Quit application when [X] button is pressed", "xButtonQuit"},
    {res::kCheckUpdatesBox, "Automatically check for updates every week", "checkUpdates"},
    {res::kBalloonTipsBox, "Use Windows 2000 balloon tips to display problems", "balloonTips"},
    {res::kWindowFxBox, "Enable window alpha blending effects", "windowFx"},
    {res::kTrayLoadIconBox, "Show CPU and memory load in the system tray icon", "trayLoadIcon"},
}};

}  // namespace

CSettingsThree::CSettingsThree(Deps deps)
    : CMyPropertyPage(res::kGeneralPage, QStringLiteral("General")),
      d_(std::move(deps)),
      toolTipsAtCreation_(d_.settings.general.toolTipActive.load()) {
    const GeneralSettings& g = d_.settings.general;
    // Asks the autostart entry itself, so the box shows what is in force whatever LaunchTrayActive
    // holds.
    copy_[LaunchTray] = d_.autostart.enabled() ? 1 : 0;
    copy_[ShowTooltips] = g.toolTipActive.load();
    copy_[MultInstance] = g.multInstanceActive.load();
    copy_[XButtonQuit] = g.xButtonQuit.load();
    copy_[CheckUpdates] = g.checkUpdates.load();
    copy_[BalloonTips] = g.balloonTipsActive.load();
    copy_[WindowFx] = g.windowFxActive.load();
    copy_[TrayLoadIcon] = g.trayLoadIcon.load();

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* column = new QVBoxLayout(group);
    for (std::size_t i = 0; i < kBoxLines.size(); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kBoxLines[i].text), group);
        ui::assignControlId(box, kBoxLines[i].id, QString::fromLatin1(kBoxLines[i].name));
        column->addWidget(box);
        boxes_[i] = box;
    }
    layout->addWidget(group);
    layout->addStretch();
    // clicked comes only from the user, while toggled would also fire on the setChecked calls of
    // initialisePage and store the setting while the page is being filled.
    connect(boxes_[ShowTooltips], &QCheckBox::clicked, this, &CSettingsThree::toolTipsClicked);
}

void CSettingsThree::initialisePage() {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        // Only 1 counts as on: a stored 2 shows as a clear box and becomes 0 in validate.
        boxes_[i]->setChecked(copy_[i] == 1);
    }
    // Systems before version 5 have neither balloons nor translucent windows.
    if (d_.settings.osMajorVersion.load() < 5) {
        // A disabled box keeps its check mark, so validate and apply still carry the stored value
        // through unchanged.
        boxes_[BalloonTips]->setEnabled(false);
        boxes_[WindowFx]->setEnabled(false);
    }
}

void CSettingsThree::toolTipsClicked(bool on) {
    copy_[ShowTooltips] = on ? 1 : 0;
    // Changes the value in memory only; apply is what passes it to the store, and cancel puts the
    // old one back.
    d_.settings.general.toolTipActive.store(copy_[ShowTooltips]);
    ui::DialogSwitches::setToolTipsActive(on);
}

bool CSettingsThree::validate() {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        copy_[i] = boxes_[i]->isChecked() ? 1 : 0;
    }
    return true;
}

void CSettingsThree::apply() {
    d_.settings.save(d_.store, SettingWrites()
                                   .word(SettingId::BalloonTipsActive, copy_[BalloonTips])
                                   .word(SettingId::LaunchTrayActive, copy_[LaunchTray])
                                   .word(SettingId::MultInstanceActive, copy_[MultInstance])
                                   .word(SettingId::WindowFxActive, copy_[WindowFx])
                                   .word(SettingId::ToolTipActive, copy_[ShowTooltips])
                                   .word(SettingId::XButtonQuit, copy_[XButtonQuit])
                                   .word(SettingId::CheckUpdates, copy_[CheckUpdates])
                                   .word(SettingId::TrayLoadIcon, copy_[TrayLoadIcon]));
    ui::DialogSwitches::setToolTipsActive(copy_[ShowTooltips] == 1);
    ui::DialogSwitches::setWindowFxActive(copy_[WindowFx] == 1);
    // Not reported when it fails, like every other store of the settings.
    if (copy_[LaunchTray] == 1) {
        d_.autostart.enable();
    } else {
        d_.autostart.disable();
    }
}

void CSettingsThree::cancel() {
    d_.settings.general.toolTipActive.store(toolTipsAtCreation_);
    ui::DialogSwitches::setToolTipsActive(toolTipsAtCreation_ == 1);
}

}  // namespace velkaro
