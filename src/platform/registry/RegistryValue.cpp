#include "platform/registry/RegistryValue.h"

namespace velkaro {}  // namespace velkaro
