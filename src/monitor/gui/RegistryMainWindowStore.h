#pragma once

#include "base/AppSettings.h"
#include "monitor/gui/MainWindowStore.h"
#include "platform/registry/RegistryStore.h"

namespace velkaro {

// The main window's values in the settings store: Settings\Connect Box (Connect%d) and
// Init (HorizPos, VertPos, Iconized); XButtonQuit from the loaded settings.
class RegistryMainWindowStore final : public MainWindowStore {
public:
    RegistryMainWindowStore(RegistryStore& store, const AppSettings& settings)
        : store_(store), settings_(settings) {}

    std::vector<std::string> readHistory() override;
    void writeHistory(const std::vector<std::string>& items) override;
    WindowPlacement readPlacement() override;
    void writePlacement(const WindowPlacement& placement) override;
    [[nodiscard]] bool xButtonQuit() const override {
        return settings_.general.xButtonQuit.load() != 0;
    }

private:
    RegistryStore& store_;
    const AppSettings& settings_;
};

}  // namespace velkaro
