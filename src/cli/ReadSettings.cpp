/*
 * Marks a temporary store read-only before loading, and lets the store's problem text decide
 * whether the caller's settings are filled at all.
 */
#include "cli/ReadSettings.h"

#include "base/AppSettings.h"
#include "platform/registry/RegistryStore.h"

namespace velkaro::cli {

std::string readSettings(const Context& context, AppSettings& settings) {
    RegistryStore store(RegistryStore::chooseFolder(context.configDir));
    store.setReadOnly(true);
    std::string problem = store.problem();
    if (problem.empty()) {
        settings.load(store);
    }
    return problem;
}

}  // namespace velkaro::cli
