/*
 * Writes, reads back and removes the desktop entry that starts this program at logon. The text is
 * built in two layers: execValue quotes the program path and then applies the string escapes, and
 * programOf undoes them in the opposite order. enabled() compares the path read back with
 * program_, and disable() relies on that answer before it deletes. The two layers must stay
 * inverses of each other, or an entry just written would no longer be recognised as ours.
 */
#include "platform/desktop/Autostart.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/io/ConfigHome.h"
#include "platform/io/WriteAll.h"

namespace velkaro::desktop {

namespace {

// Characters that take a backslash inside a quoted Exec argument. execValue and firstArgument
// share the list, so that what one escapes the other unescapes.
constexpr std::string_view kQuotedSpecials = "\"`$\\";

// The escapes of every string value of a desktop entry (applied after the quoting).
std::string escapeValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses escapeValue and also accepts \s for a space. An unknown escape such as \q keeps its
// backslash, and a lone backslash at the end stays as it is.
std::string unescapeValue(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (const char next = text[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\';
                out += next;
        }
    }
    return out;
}

// Exec's first argument, with its quoting undone and "%%" as "%".
std::string firstArgument(std::string_view exec) {
    std::string arg;
    std::size_t i = 0;
    // A quoted argument runs to the first unescaped quote, or to the end of the text when none
    // follows; an unquoted one ends at the first space.
    if (!exec.empty() && exec.front() == '"') {
        for (i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size() &&
                kQuotedSpecials.find(exec[i + 1]) != std::string_view::npos) {
                ++i;
            }
            arg += exec[i];
        }
    } else {
        arg = std::string(exec.substr(0, exec.find(' ')));
    }
    std::string out;
    for (std::size_t k = 0; k < arg.size(); ++k) {
        out += arg[k];
        if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%') {
            ++k;
        }
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Empty when the link cannot be read; enabled() then answers false.
std::string ownExecutable() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

}  // namespace

Autostart::Autostart(std::filesystem::path entryFile, std::string program)
    : entryFile_(std::move(entryFile)), program_(std::move(program)) {}

Autostart Autostart::forThisProgram() {
    return Autostart(io::configHome() / "autostart" / "velkaro.desktop", ownExecutable());
}

// The path /opt/a$b%c is first quoted as "/opt/a\$b%%c" /i, and the value escapes then double the
// backslash: "/opt/a\\$b%%c" /i. A backslash in the path itself therefore ends up as four.
std::string Autostart::execValue(std::string_view program) {
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (kQuotedSpecials.find(c) != std::string_view::npos) {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += "\" /i";
    return escapeValue(quoted);
}

std::string Autostart::entryText(std::string_view program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Velkaro\n"
           "Comment=Watches the performance of the machines of your network\n"
           "Exec=" +
           execValue(program) +
           "\n"
           "Terminal=false\n";
}

std::optional<std::string> Autostart::programOf(std::string_view entryText) {
    std::istringstream lines{std::string(entryText)};
    std::string line;
    bool inEntryGroup = false;
    while (std::getline(lines, line)) {
        const std::string_view l = trimmed(line);
        if (l.empty() || l.front() == '#') {
            continue;
        }
        // Other groups may hold an Exec of their own, so each group header decides anew whether
        // the lines after it count.
        if (l.front() == '[') {
            inEntryGroup = l == "[Desktop Entry]";
            continue;
        }
        const auto equals = l.find('=');
        if (!inEntryGroup || equals == std::string_view::npos ||
            trimmed(l.substr(0, equals)) != "Exec") {
            continue;
        }
        // The first Exec of the group wins. Trimming comes before unescaping, so that a space
        // written as \s survives it, and unquoting comes last because execValue quotes first.
        return firstArgument(unescapeValue(trimmed(l.substr(equals + 1))));
    }
    return std::nullopt;
}

bool Autostart::enabled() const {
    std::ifstream in(entryFile_, std::ios::binary);
    // An empty program_ must not reach the comparison: an entry whose Exec argument is empty would
    // match it.
    if (!in || program_.empty()) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return programOf(text.str()) == program_;
}

bool Autostart::enable() const {
    std::error_code error;
    // The error is not examined here: if the folder is still missing, the open below fails and the
    // result is false.
    std::filesystem::create_directories(entryFile_.parent_path(), error);
    // Written beside the entry and renamed over it, so a session that starts meanwhile
    // reads the old entry or the new one, never half of one.
    static std::atomic<unsigned> sequence{0};
    // The process id and the counter keep concurrent writers from sharing a temporary file. It
    // lies in the entry's own folder because rename cannot cross file systems.
    const std::filesystem::path temp = entryFile_.string() + ".tmp-" + std::to_string(::getpid()) +
                                       "-" + std::to_string(sequence.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = io::writeAll(fd, entryText(program_));
    // Some file systems report a failed write only at close, so its result must be known before
    // the rename replaces the old entry.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), entryFile_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool Autostart::disable() const {
    // A missing entry, or one that names another program, counts as success and is left untouched.
    if (!enabled()) {
        return true;
    }
    return ::unlink(entryFile_.c_str()) == 0;
}

}  // namespace velkaro::desktop
