#pragma once

#include <string>

namespace velkaro::perf::pcp {

// PCP's installation settings (PCP_VAR_DIR, PCP_RUN_DIR...) live in pcp.conf, and libpcp
// puts them into the environment on its first use. Its first use comes on a call thread,
// where that setenv would race every getenv of other threads, so the program puts them
// there itself before it starts any: libpcp leaves a variable that is already set alone,
// and its own pass then writes nothing.

// The file libpcp reads: $PCP_CONF, else $PCP_DIR/etc/pcp.conf, else /etc/pcp.conf.
std::string configFilePath();

// Sets each variable of the file that the environment does not have yet, read as libpcp
// reads it: a line that starts with '#' or has no '=' says nothing; the name is what comes
// before the first '=', the value the rest of the line, without one pair of matching
// quotes (' or ") around it. The number of variables set, or -1 when the file cannot be
// read (libpcp's own first pass would then end the program, unless told the file is
// optional: PcpSource does that).
int loadConfigFile();

}  // namespace velkaro::perf::pcp
