#pragma once

#include <array>

#include "platform/desktop/Autostart.h"
#include "ui/CMyPropertyPage.h"

class QCheckBox;

namespace velkaro {

class AppSettings;
class RegistryStore;

// The General page of the Global Settings sheet (dialog 157): start-up, tooltips,
// instances, the close button, update checks, balloons, window effects and the load in
// the tray icon. "Show
// tooltips" takes effect at once in every open window, and Cancel undoes it. The first box
// is the autostart entry as well as LaunchTrayActive.
class CSettingsThree final : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    struct Deps {
        AppSettings& settings;
        RegistryStore& store;
        desktop::Autostart autostart;
    };

    explicit CSettingsThree(Deps deps);

    bool validate() override;
    void apply() override;
    void cancel() override;

protected:
    void initialisePage() override;

private:
    // The boxes from top to bottom.
    enum Box {
        LaunchTray,
        ShowTooltips,
        MultInstance,
        XButtonQuit,
        CheckUpdates,
        BalloonTips,
        WindowFx,
        TrayLoadIcon,
        kBoxCount
    };

    void toolTipsClicked(bool on);

    Deps d_;
    std::array<std::uint32_t, kBoxCount> copy_{};
    std::uint32_t toolTipsAtCreation_;
    std::array<QCheckBox*, kBoxCount> boxes_{};
};

}  // namespace velkaro
