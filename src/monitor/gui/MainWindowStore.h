#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velkaro {

// Where the main window was and whether it was hidden in the tray (key Init).
struct WindowPlacement {
    std::int32_t horizPos = 0;
    std::int32_t vertPos = 0;
    std::uint32_t iconized = 0;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// What the main window keeps in the settings: the host box history, its placement, and
// the one setting it obeys itself (XButtonQuit).
class MainWindowStore {
public:
    virtual ~MainWindowStore() = default;
    virtual std::vector<std::string> readHistory() = 0;
    virtual void writeHistory(const std::vector<std::string>& items) = 0;
    virtual WindowPlacement readPlacement() = 0;
    virtual void writePlacement(const WindowPlacement& placement) = 0;
    [[nodiscard]] virtual bool xButtonQuit() const = 0;
};

}  // namespace velkaro
