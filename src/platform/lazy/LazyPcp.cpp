// libpcp, opened when the program first talks to a pmcd host (PcpSource): the functions of
// it that the program calls. Machines watched through procfs never load it, nor the chain
// it brings (libssl, libsasl2, libsystemd, the compression libraries). No data of libpcp is
// used: its constants are macros, and it reports everything through return values.
//
// libpcp puts the variables of pcp.conf into the environment on its first use; the program
// does that itself beforehand (PcpConfigFile), so that first use may happen on any thread.
// Only when the file is missing does it ask libpcp (pmGetOptionalConfig) at start.
#include <pcp/pmapi.h>

#include "platform/lazy/LazyLibrary.h"

namespace {
velkaro::lazy::LazyLibrary libpcp("libpcp.so.3");
}

#define LIBPCP(result, name, parameters, arguments) \
    VELKARO_LAZY_FORWARD(libpcp, result, name, parameters, arguments)

LIBPCP(int, pmNewContext, (int type, const char* name), (type, name))
LIBPCP(int, pmUseContext, (int handle), (handle))
LIBPCP(int, pmDestroyContext, (int handle), (handle))

LIBPCP(int, pmLookupName, (int count, const char** names, pmID* ids), (count, names, ids))
LIBPCP(int, pmLookupDescs, (int count, pmID* ids, pmDesc* descs), (count, ids, descs))
LIBPCP(int, pmGetInDom, (pmInDom domain, int** ids, char*** names), (domain, ids, names))

LIBPCP(int, pmAddProfile, (pmInDom domain, int count, int* instances), (domain, count, instances))
LIBPCP(int, pmDelProfile, (pmInDom domain, int count, int* instances), (domain, count, instances))

LIBPCP(char*, pmGetOptionalConfig, (const char* name), (name))

LIBPCP(int, pmFetch, (int count, pmID* ids, pmResult** result), (count, ids, result))
LIBPCP(void, pmFreeResult, (pmResult * result), (result))
LIBPCP(int, pmExtractValue,
       (int format, const pmValue* value, int type, pmAtomValue* out, int outType),
       (format, value, type, out, outType))
