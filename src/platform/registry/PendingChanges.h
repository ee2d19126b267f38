#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "platform/registry/RegistryTree.h"

namespace velkaro {

// The changes of an open batch, indexed by key so that a reader sees them on top of the
// file without walking the whole batch on every read.
class PendingChanges {
public:
    void append(RegistryChanges changes);
    // What the pending changes do to `key`, on top of `view`.
    void overlay(KeyView& view, const KeyName& key) const;

    [[nodiscard]] bool empty() const { return changes_.empty(); }
    [[nodiscard]] const RegistryChanges& changes() const { return changes_; }
    [[nodiscard]] RegistryChanges take();

private:
    RegistryChanges changes_;
    std::map<KeyName, std::vector<std::size_t>, KeyNameLess> byKey_;
    std::set<KeyName, KeyNameLess> madeToExist_;  // created keys and all their parents
};

}  // namespace velkaro
