#pragma once

#include <string>
#include <string_view>

namespace velkaro::io {

enum class AppendOutcome { Written, OpenFailed, WriteFailed };

// Appends `data` to the file at `path`, creating it (mode 0644) when missing, with `header`
// in front when the file is empty. The file's own lock (flock), held from the size check
// to the last byte, keeps appenders of this and other processes from interleaving their
// lines or writing the header twice; a file deleted or replaced while we waited for the
// lock is opened again, so nothing goes to a file the path no longer names. A write that
// stops short (a full disk) is undone, so that no part of a line is left for the next
// append to be glued onto.
AppendOutcome appendLocked(const std::string& path, std::string_view header, std::string_view data);

}  // namespace velkaro::io
