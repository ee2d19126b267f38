#pragma once

#include "monitor/MonitorState.h"
#include "rules/RuleEntry.h"

namespace velkaro {

// The host a notice is about: the one it carries (fleet mode, taken as the rule fired),
// else the connected host as it is now.
inline MonitorSnapshot noticeHost(const RuleEntry& notice, const MonitorState& state) {
    return notice.host ? *notice.host : state.snapshot();
}

}  // namespace velkaro
