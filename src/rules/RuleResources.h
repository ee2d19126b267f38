#pragma once

#include <string_view>

#include "base/ResourceModel.h"

namespace velkaro {

// The name by which notices, the event log and the tags call a resource that exceeded its
// trigger ("CPU Load (%)").
std::string_view ruleResourceName(ResourceKind kind);

}  // namespace velkaro
