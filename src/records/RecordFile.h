#pragma once

#include <string>

namespace velkaro {

// What leaving the Log File or Report page finds about the file it names.
enum class FileReadiness {
    Ready,         // it exists and may be written, or it was created empty now
    ReadOnly,      // it exists and its mode has no write bit (whoever we are, root too)
    CannotCreate,  // it does not exist and cannot be created (or names a folder)
};

// Checks the file that a page is about to switch on, creating it empty when it is
// missing, so that the first event or row finds it.
FileReadiness prepareRecordFile(const std::string& name);

// "Clear...": deletes the file; the next event or row creates it again with its header.
// False when it could not be deleted, also when there was none.
bool deleteRecordFile(const std::string& name);

}  // namespace velkaro
