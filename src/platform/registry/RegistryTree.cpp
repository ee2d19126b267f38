#include "platform/registry/RegistryTree.h"

#include <string_view>
#include <vector>

namespace velkaro {

namespace {

// True when `path` is `prefix` followed by a separator and more.
bool isBelowPath(std::string_view path, std::string_view prefix) {
    if (prefix.empty()) {
        return !path.empty();
    }
    return path.size() > prefix.size() + 1 && path[prefix.size()] == '\\' &&
           equalNoCase(path.substr(0, prefix.size()), prefix);
}

}  // namespace

bool KeyNameLess::operator()(const KeyName& a, const KeyName& b) const {
    if (a.root != b.root) {
        return a.root < b.root;
    }
    return CaseInsensitiveLess{}(a.path, b.path);
}

std::string normalizeKeyPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) {
            continue;
        }
        out.push_back(c);
    }
    if (!out.empty() && out.back() == '\\') {
        out.pop_back();
    }
    return out;
}

bool isValidKeyPath(std::string_view path) {
    for (char c : path) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            return false;
        }
    }
    return true;
}

bool createKey(RegistryKeys& keys, const KeyName& key) {
    // A key that exists has all its parents (the tree never holds a key without them), so
    // only the keys below the nearest existing one are missing: a key read or written next
    // to its siblings costs two look-ups, not one per level.
    std::vector<std::string_view> missing;
    std::string_view path = key.path;
    while (!keys.contains(KeyName{key.root, std::string(path)})) {
        missing.push_back(path);
        if (path.empty()) {
            break;  // not even the root: everything is missing
        }
        const std::size_t separator = path.rfind('\\');
        path = separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        keys.try_emplace(KeyName{key.root, std::string(*it)});
    }
    return !missing.empty();
}

bool applyChanges(RegistryKeys& keys, const RegistryChanges& changes) {
    bool changed = false;
    // A commit holds runs of changes to one key (a key's writes come together): the key is
    // looked up once a run, not once a change.
    const KeyName* runKey = nullptr;
    RegistryKeys::iterator runAt = keys.end();
    for (const auto& change : changes) {
        switch (change.op) {
            case RegistryChange::Op::CreateKey:
                changed |= createKey(keys, change.key);
                break;
            case RegistryChange::Op::SetValue: {
                if (runKey == nullptr || runAt == keys.end() || !(*runKey == change.key)) {
                    // A key deleted meanwhile by someone else comes back rather than the
                    // write being lost.
                    changed |= createKey(keys, change.key);
                    runAt = keys.find(change.key);
                    runKey = &change.key;
                }
                RegistryValues& values = runAt->second;
                auto it = values.find(change.name);
                if (it == values.end()) {
                    values.emplace(change.name, change.value);
                    changed = true;
                } else if (!(it->second == change.value)) {
                    it->second = change.value;  // the name keeps its first spelling
                    changed = true;
                }
                break;
            }
            case RegistryChange::Op::DeleteValue: {
                auto it = keys.find(change.key);
                if (it != keys.end()) {
                    changed |= it->second.erase(change.name) > 0;
                }
                break;
            }
        }
    }
    return changed;
}

std::vector<std::string> subkeyNames(const RegistryKeys& keys, const KeyName& key) {
    // Every path below `key` starts with "key\", and paths sharing a prefix are adjacent.
    std::string prefix = key.path.empty() ? std::string() : key.path + "\\";
    std::vector<std::string> names;
    for (auto it = keys.lower_bound(KeyName{key.root, prefix});
         it != keys.end() && it->first.root == key.root; ++it) {
        const std::string& path = it->first.path;
        if (!isBelowPath(path, key.path)) {
            if (path.empty()) {
                continue;  // the root itself, when listing the root
            }
            break;
        }
        std::string_view rest = std::string_view(path).substr(prefix.size());
        if (rest.find('\\') == std::string_view::npos) {
            names.emplace_back(rest);
        }
    }
    return names;
}

bool isSameOrBelow(const KeyName& candidate, const KeyName& key) {
    return candidate.root == key.root &&
           (equalNoCase(candidate.path, key.path) || isBelowPath(candidate.path, key.path));
}

std::string_view rootName(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::optional<RegistryRoot> rootFromName(std::string_view name) {
    if (equalNoCase(name, "HKEY_CURRENT_USER") || equalNoCase(name, "HKCU")) {
        return RegistryRoot::CurrentUser;
    }
    if (equalNoCase(name, "HKEY_LOCAL_MACHINE") || equalNoCase(name, "HKLM")) {
        return RegistryRoot::LocalMachine;
    }
    return std::nullopt;
}

}  // namespace velkaro
