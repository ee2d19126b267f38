#include "platform/perf/ProcfsReader.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace velkaro::perf::procfs {

namespace fs = std::filesystem;

namespace {

// The head of a record getdents64 fills in (glibc 2.36 declares no such type); the
// zero-terminated name follows it.
struct DirentHead {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
};
constexpr std::size_t kDirentName = 19;

bool toU64(std::string_view s, std::uint64_t& out);

}  // namespace

std::optional<std::string> readSmallFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out = readWhole(fd);
    ::close(fd);
    return out;
}

std::optional<std::string> readWhole(int fd) {
    // /proc files report a size of 0, so the buffer is sized by experience: one read that
    // comes back short has the whole file; a full one is repeated from the start with a
    // larger buffer, which then stays for the files read after it on this thread.
    // Left unfilled: only what the kernel writes into it is touched.
    thread_local std::size_t size = 16384;
    thread_local std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(size);
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.get(), size, 0);
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < size) {
            return std::string(buffer.get(), static_cast<std::size_t>(n));
        }
        size *= 2;
        buffer = std::make_unique_for_overwrite<char[]>(size);
    }
}

namespace {

bool toU64(std::string_view s, std::uint64_t& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    out.reserve(16);  // the lines read have up to a dozen fields or so: one allocation
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

template <typename F>
void forEachLine(const std::string& text, F&& f) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        f(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

std::optional<CpuTimes> parseCpuLine(const std::vector<std::string_view>& w) {
    // user nice system idle iowait irq softirq steal [guest guest_nice]; guest time is
    // already inside user and nice.
    if (w.size() < 5) return std::nullopt;
    std::uint64_t v[8] = {};
    for (std::size_t i = 1; i < w.size() && i <= 8; ++i) {
        if (!toU64(w[i], v[i - 1])) return std::nullopt;
    }
    CpuTimes t;
    t.busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
    t.total = t.busy + v[3] + v[4];
    return t;
}

}  // namespace

std::optional<CpuStat> readCpuStat(const fs::path& proc) {
    const std::optional<std::string> text = readSmallFile(proc / "stat");
    if (!text) return std::nullopt;
    CpuStat stat;
    bool haveAll = false;
    forEachLine(*text, [&](std::string_view line) {
        if (!line.starts_with("cpu")) return;
        const std::vector<std::string_view> w = words(line);
        const std::optional<CpuTimes> t = parseCpuLine(w);
        if (!t) return;
        if (w[0] == "cpu") {
            stat.all = *t;
            haveAll = true;
            return;
        }
        std::uint64_t n = 0;
        if (toU64(w[0].substr(3), n)) stat.perCpu.emplace_back(static_cast<int>(n), *t);
    });
    if (!haveAll) return std::nullopt;
    std::sort(stat.perCpu.begin(), stat.perCpu.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return stat;
}

namespace {

// The first two words of a line, blank-separated, without building a list of them.
std::pair<std::string_view, std::string_view> firstTwoWords(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::string_view found[2];
    std::size_t i = 0;
    for (std::string_view& word : found) {
        while (i < line.size() && blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        word = line.substr(start, i - start);
    }
    return {found[0], found[1]};
}

std::map<std::string, std::uint64_t> parseKeyValues(
    const std::string& text, std::initializer_list<std::string_view> wanted = {}) {
    std::map<std::string, std::uint64_t> out;
    forEachLine(text, [&](std::string_view line) {
        auto [key, value] = firstTwoWords(line);
        if (value.empty()) return;
        if (key.ends_with(':')) key.remove_suffix(1);
        if (wanted.size() != 0 && std::find(wanted.begin(), wanted.end(), key) == wanted.end()) {
            return;
        }
        std::uint64_t v = 0;
        if (toU64(value, v)) out[std::string(key)] = v;
    });
    return out;
}

}  // namespace

std::map<std::string, std::uint64_t> readKeyValues(const fs::path& file,
                                                   std::initializer_list<std::string_view> wanted) {
    const std::optional<std::string> text = readSmallFile(file);
    return text ? parseKeyValues(*text, wanted) : std::map<std::string, std::uint64_t>{};
}

std::optional<double> readUptime(const fs::path& proc) {
    const std::optional<std::string> text = readSmallFile(proc / "uptime");
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    in.imbue(std::locale::classic());
    double up = 0;
    if (!(in >> up) || up < 0) return std::nullopt;
    return up;
}

LoadAvg readLoadAvg(const fs::path& proc) {
    LoadAvg out;
    const std::optional<std::string> text = readSmallFile(proc / "loadavg");
    if (!text) return out;
    // "0.35 2.52 3.72 1/736 506"
    const std::vector<std::string_view> w = words(std::string_view(*text).substr(
        0, text->find('\n') == std::string::npos ? text->size() : text->find('\n')));
    if (w.size() < 4) return out;
    const std::size_t slash = w[3].find('/');
    std::uint64_t v = 0;
    if (slash != std::string_view::npos && toU64(w[3].substr(slash + 1), v)) out.threads = v;
    if (w.size() >= 5 && toU64(w[4], v)) out.lastPid = v;
    return out;
}

std::optional<std::uint64_t> readThreadTotal(const fs::path& proc) {
    return readLoadAvg(proc).threads;
}

std::vector<DiskStat> readDiskStats(const fs::path& proc) {
    std::vector<DiskStat> out;
    const std::optional<std::string> text = readSmallFile(proc / "diskstats");
    if (!text) return out;
    forEachLine(*text, [&](std::string_view line) {
        // major minor name reads merged sectors ms writes merged sectors ms ...
        const std::vector<std::string_view> w = words(line);
        if (w.size() < 11) return;
        DiskStat d;
        d.device = std::string(w[2]);
        if (toU64(w[5], d.sectorsRead) && toU64(w[6], d.readMs) && toU64(w[9], d.sectorsWritten) &&
            toU64(w[10], d.writeMs)) {
            out.push_back(d);
        }
    });
    return out;
}

std::vector<std::string> wholeDisks(const fs::path& sys, const std::vector<DiskStat>& stats) {
    std::vector<std::string> out;
    for (const DiskStat& d : stats) {
        const std::string& n = d.device;
        if (n.starts_with("loop") || n.starts_with("ram") || n.starts_with("zram") ||
            n.starts_with("dm-") || n.starts_with("md")) {
            continue;
        }
        std::error_code ec;
        if (fs::exists(sys / "block" / n, ec)) out.push_back(n);
    }
    return out;
}

std::vector<NetStat> readNetDev(const fs::path& proc) {
    std::vector<NetStat> out;
    const std::optional<std::string> text = readSmallFile(proc / "net" / "dev");
    if (!text) return out;
    forEachLine(*text, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.find('|') != std::string_view::npos) return;
        const std::vector<std::string_view> name = words(line.substr(0, colon));
        const std::vector<std::string_view> w = words(line.substr(colon + 1));
        if (name.size() != 1 || w.size() < 9) return;
        NetStat s;
        s.name = std::string(name[0]);
        if (toU64(w[0], s.received) && toU64(w[8], s.sent)) out.push_back(s);
    });
    return out;
}

bool interfaceUp(const fs::path& sys, const std::string& name) {
    const std::optional<std::string> text = readSmallFile(sys / "class" / "net" / name / "flags");
    if (!text) return true;
    std::uint64_t flags = 0;
    try {
        flags = std::stoull(*text, nullptr, 16);
    } catch (const std::exception&) {
        return true;
    }
    return (flags & 0x1) != 0;
}

std::vector<SwapArea> readSwaps(const fs::path& proc) {
    std::vector<SwapArea> out;
    const std::optional<std::string> text = readSmallFile(proc / "swaps");
    if (!text) return out;
    forEachLine(*text, [&](std::string_view line) {
        // Filename Type Size Used Priority; the name may hold escaped spaces ("\040").
        const std::vector<std::string_view> w = words(line);
        if (w.size() < 4 || w[0] == "Filename") return;
        SwapArea a;
        a.name = std::string(w[0]);
        if (toU64(w[2], a.sizeKb) && toU64(w[3], a.usedKb)) out.push_back(a);
    });
    return out;
}

std::vector<int> listPids(const fs::path& proc) {
    std::vector<int> out;
    const int fd = ::open(proc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return out;
    // One pass of getdents64 with a buffer that holds a few thousand entries at a time;
    // from the heap, left unfilled, so that only what the kernel writes is touched (a
    // thread-local one was zeroed, all 64 kB, for every thread that started).
    constexpr std::size_t kBufferSize = 65536;
    const auto held = std::make_unique_for_overwrite<char[]>(kBufferSize);
    char* const buffer = held.get();
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, kBufferSize);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            DirentHead head{};
            std::memcpy(&head, buffer + at, sizeof head);
            const std::string_view name(buffer + at + kDirentName);
            at += head.reclen;
            std::uint64_t pid = 0;
            if (!name.empty() && name[0] != '0' && toU64(name, pid) && pid < 1u << 30) {
                out.push_back(static_cast<int>(pid));
            }
        }
    }
    ::close(fd);
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kTopBits = kEveryByte * 0x80;

// Bit 7 of a byte of the result is set where that byte of `word` is a space, and no other
// bit is: each byte is tested on its own, with no carry from one into the next.
std::uint64_t spaceBytes(std::uint64_t word) {
    const std::uint64_t x = word ^ (kEveryByte * ' ');
    const std::uint64_t low7 = kEveryByte * 0x7f;
    return ~(((x & low7) + low7) | x) & kTopBits;
}

// The bytes from `at` on, up to 8 and not past `end`, as one little-endian word, with a mask
// of the top bits of the bytes that lie in the text.
std::uint64_t wordAt(const char* at, const char* end, std::uint64_t& inText) {
    std::uint64_t word = 0;
    const auto left = static_cast<std::size_t>(end - at);
    if (left >= sizeof word) {
        std::memcpy(&word, at, sizeof word);
        inText = kTopBits;
    } else {
        std::memcpy(&word, at, left);
        inText = kTopBits & ((std::uint64_t{1} << (8 * left)) - 1);
    }
    return word;
}

// The number that starts at `at` and runs to a space or the end of the text; false when
// there is none, when something else ends it, or when it does not fit 64 bits.
bool numberAt(const char* at, const char* end, std::uint64_t& value) {
    const char* p = at;
    std::uint64_t v = 0;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
        v = v * 10 + static_cast<unsigned char>(*p - '0');
        ++p;
    }
    if (p == at || (p < end && *p != ' ')) return false;
    constexpr std::ptrdiff_t kSafeDigits = 19;  // below 2^64 whatever the digits
    if (p - at > kSafeDigits) {
        const auto r = std::from_chars(at, p, v);
        if (r.ec != std::errc()) return false;
    }
    value = v;
    return true;
}

}  // namespace

// Read twice per process and collection (a thousand lines a sample make this the engine's
// hottest loop), so the line is walked eight bytes at a time: the name runs to the last ')'
// (a name may hold one), each field after it starts where a byte that is not a space
// follows a space, and only the wanted fields are read, in place.
std::optional<PidStat> parsePidStat(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const auto* open = static_cast<const char*>(std::memchr(begin, '(', text.size()));
    const auto* close = static_cast<const char*>(::memrchr(begin, ')', text.size()));
    if (open == nullptr || close == nullptr || close < open) return std::nullopt;
    PidStat s;
    s.comm.assign(open + 1, close);
    // Fields after the name, counted from 3 (state) as in proc(5); the last one wanted is
    // 24 (rss).
    constexpr std::size_t kLastWanted = 24;
    std::uint64_t* wanted[kLastWanted + 1] = {};
    wanted[10] = &s.minflt;
    wanted[12] = &s.majflt;
    wanted[14] = &s.utime;
    wanted[15] = &s.stime;
    wanted[20] = &s.threads;
    wanted[22] = &s.startTime;
    wanted[24] = &s.rssPages;
    std::size_t field = 2;
    // Whether the byte before the word is a space, as bit 7 of the word's first byte; the
    // name's ')' counts as one, so the state may follow it directly.
    std::uint64_t spaceBefore = 0x80;
    for (const char* word = close + 1; word < end; word += sizeof(std::uint64_t)) {
        std::uint64_t inText = 0;
        const std::uint64_t spaces = spaceBytes(wordAt(word, end, inText));
        std::uint64_t starts = ~spaces & ((spaces << 8) | spaceBefore) & inText;
        spaceBefore = spaces >> 56;
        for (; starts != 0; starts &= starts - 1) {
            ++field;
            const char* const at = word + std::countr_zero(starts) / 8;
            if (wanted[field] != nullptr && !numberAt(at, end, *wanted[field])) {
                return std::nullopt;
            }
            if (field == kLastWanted) return s;
        }
    }
    return std::nullopt;  // the line ends before the last wanted field
}

namespace {

// Per-process files are read hundreds of times a sample: build their paths plainly.
std::optional<std::string> readPidFile(const fs::path& proc, int pid, const char* name) {
    std::string path = proc.native();
    path += '/';
    path += std::to_string(pid);
    path += '/';
    path += name;
    return readSmallFile(path);
}

}  // namespace

std::optional<PidStat> readPidStat(const fs::path& proc, int pid) {
    const std::optional<std::string> text = readPidFile(proc, pid, "stat");
    if (!text) return std::nullopt;
    return parsePidStat(*text);
}

std::optional<PidMemory> readPidMemory(const fs::path& proc, int pid) {
    const std::optional<std::string> text = readPidFile(proc, pid, "status");
    if (!text) return std::nullopt;
    const std::map<std::string, std::uint64_t> kv =
        parseKeyValues(*text, {"VmRSS", "VmHWM", "VmSwap"});
    PidMemory m;
    auto get = [&](const char* key) {
        auto it = kv.find(key);
        return it == kv.end() ? 0 : it->second;
    };
    // Kernel threads have no memory lines: all three stay 0.
    m.rssKb = get("VmRSS");
    m.hwmKb = get("VmHWM");
    m.swapKb = get("VmSwap");
    return m;
}

std::optional<PidIo> readPidIo(const fs::path& proc, int pid) {
    const std::optional<std::string> text = readPidFile(proc, pid, "io");
    if (!text) return std::nullopt;
    const std::map<std::string, std::uint64_t> kv = parseKeyValues(*text, {"rchar", "wchar"});
    auto r = kv.find("rchar");
    auto w = kv.find("wchar");
    if (r == kv.end() || w == kv.end()) return std::nullopt;
    return PidIo{r->second, w->second};
}

}  // namespace velkaro::perf::procfs
