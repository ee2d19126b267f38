#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro::desktop {

// The autostart of this program at the user's logon, iconized ("/i"): the XDG autostart
// entry $XDG_CONFIG_HOME/autostart/velkaro.desktop. The entry counts as ours only while
// its Exec names this very program, so the entry of another copy of the program is
// neither shown as ours nor removed.
class Autostart {
public:
    Autostart(std::filesystem::path entryFile, std::string program);
    // This user's entry file, and this program's path (/proc/self/exe).
    static Autostart forThisProgram();

    [[nodiscard]] const std::filesystem::path& entryFile() const { return entryFile_; }
    [[nodiscard]] const std::string& program() const { return program_; }

    // The entry exists and its Exec starts this program.
    [[nodiscard]] bool enabled() const;
    // Writes the entry (replacing another copy's); false when it could not be written.
    bool enable() const;
    // Removes the entry when it is ours; false only when ours stays.
    bool disable() const;

    // The whole text of the entry that starts `program` with "/i".
    static std::string entryText(std::string_view program);
    // Exec's value for `program`: "\"PROGRAM\" /i" with the Desktop Entry quoting and
    // escaping rules applied.
    static std::string execValue(std::string_view program);
    // The program that an entry's Exec starts (its first argument, unquoted), or nothing
    // when the entry has no Exec in its [Desktop Entry] group.
    static std::optional<std::string> programOf(std::string_view entryText);

private:
    std::filesystem::path entryFile_;
    std::string program_;
};

}  // namespace velkaro::desktop
