#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryValue.h"

namespace velkaro {

// A key's full name: its root and its path below the root ("Software\Quorvane\Velkaro").
// Paths compare without regard to ASCII case, as the registry does.
struct KeyName {
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string path;
    // Exact equality (spelling included); use KeyNameLess for the registry's matching.
    friend bool operator==(const KeyName&, const KeyName&) = default;
};

struct KeyNameLess {
    bool operator()(const KeyName& a, const KeyName& b) const;
};

// The whole hierarchy: every existing key with its values. A key's parents are keys too.
using RegistryKeys = std::map<KeyName, RegistryValues, KeyNameLess>;

// One change of a commit. Changes are applied in order on top of what the file holds.
struct RegistryChange {
    enum class Op { CreateKey, SetValue, DeleteValue };
    Op op = Op::CreateKey;
    KeyName key;
    std::string name;     // SetValue, DeleteValue
    RegistryValue value;  // SetValue
};
using RegistryChanges = std::vector<RegistryChange>;

// "a\\b\" -> "a\b": separators collapsed, none at either end. Empty when the path names
// the root itself.
std::string normalizeKeyPath(std::string_view path);

// Key paths may not hold control characters, so that every key can be written as one
// section header line and read back.
bool isValidKeyPath(std::string_view path);

// Creates a key and every missing key above it; true when one was missing.
bool createKey(RegistryKeys& keys, const KeyName& key);
// True when a change made a difference (a key made, a value new, different or deleted).
bool applyChanges(RegistryKeys& keys, const RegistryChanges& changes);

// One key as a reader sees it: whether it exists, and its values.
struct KeyView {
    bool exists = false;
    RegistryValues values;
};

// Names of the direct subkeys of `key`, in the tree's order.
std::vector<std::string> subkeyNames(const RegistryKeys& keys, const KeyName& key);

// `key` itself and every key below it.
bool isSameOrBelow(const KeyName& candidate, const KeyName& key);

std::string_view rootName(RegistryRoot root);
std::optional<RegistryRoot> rootFromName(std::string_view name);

}  // namespace velkaro
