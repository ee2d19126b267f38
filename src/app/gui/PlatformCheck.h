#pragma once

#include <functional>

#include "base/Prompt.h"
#include "platform/perf/Source.h"
#include "platform/registry/RegistryValue.h"

namespace velkaro {

class Clock;

// What the monitor needs of this machine before anything else runs, each failure with
// its message in an error box: the counter layer answers for this machine (57687), can
// open a query (57688), the host information of this machine can be read (57678; a start
// from the autostart entry gives it up to 15 seconds, since right after logon not every
// part of the system may be up), and the counter of uptime can be added (57680).
// Returns 0, or -1 when the program must end.
int checkPlatform(perf::Source& source, RemoteRegistry& hostRegistry, Prompt& prompt, Clock& clock,
                  bool startIconized);

}  // namespace velkaro
