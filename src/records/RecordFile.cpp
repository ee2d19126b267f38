/*
 * Checks, creates and deletes the files that the log and the report are written to.
 */
#include "records/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkaro {

FileReadiness prepareRecordFile(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return FileReadiness::CannotCreate;
        }
        // Mode 0444 shares no bit with 0222 and is ReadOnly; a single write bit, whoever holds it,
        // gives Ready.
        return (st.st_mode & 0222) == 0 ? FileReadiness::ReadOnly : FileReadiness::Ready;
    }
    // With O_EXCL the open succeeds only if it creates the file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return FileReadiness::CannotCreate;
    }
    ::close(fd);
    return FileReadiness::Ready;
}

bool deleteRecordFile(const std::string& name) {
    return ::unlink(name.c_str()) == 0;
}

}  // namespace velkaro
