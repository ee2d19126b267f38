// velkaro-cli settings: look at and change the settings file from scripts.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "cli/Commands.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/SettingsText.h"

namespace velkaro::cli {

namespace {

// Exit code for refused arguments; main returns the same 2 when the command line itself cannot be
// parsed.
constexpr int kBadInput = 2;
// Exit code when the request could not be carried out: an unusable store, a key or value not
// found, or a failed write.
constexpr int kFailed = 1;

// One object serves all four subcommands; each binds just the fields it needs, and list leaves key
// empty when KEY is not given.
struct SettingsArgs {
    std::string key;
    std::string value;
    std::string kind;
    std::string data;
};

void complain(const std::string& message) {
    std::fputs(fmt::format("velkaro-cli settings: {}\n", message).c_str(), stderr);
}

// KEY is relative to the product root; a full path is refused so that the command stays
// inside the program's own settings.
std::optional<std::string> productPath(const std::string& key) {
    // The key is checked as typed, before it is normalized. An empty result means the complaint is
    // already printed, so callers just return kBadInput.
    if (!isValidKeyPath(key)) {
        complain("the key must not contain control characters");
        return std::nullopt;
    }
    return registry::productKey(normalizeKeyPath(key));
}

// Accepts decimal or 0x-prefixed hexadecimal, nothing else, within 32 bits.
std::optional<std::uint32_t> parseDword(const std::string& text) {
    std::string_view digits = text;
    int base = 10;
    // The prefix counts only with something after it: "0x1F" gives 31, while a bare "0x" stays
    // decimal and fails below because parsing stops at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Both tests are needed: 4294967296 overflows and sets ec, while "12abc" parses as 12 without
    // an error but stops before the end of the text.
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// Expects a path that is the product root or lies below it, since only lengths are compared.
// listKeys ensures this with isSameOrBelow. The extra 1 skips the separator after the root.
std::string relativeName(const std::string& path) {
    std::string root = registry::productKey("");
    if (path.size() == root.size()) {
        return "\\";  // the product root itself
    }
    return path.substr(root.size() + 1);
}

int listKeys(RegistryStore& store, const std::string& key) {
    auto path = productPath(key);
    if (!path) {
        return kBadInput;
    }
    KeyName top{RegistryRoot::CurrentUser, *path};
    RegistryKeys keys = store.snapshot();
    bool found = false;
    // Collected first and printed at the end, so a key that is not found leaves standard output
    // empty.
    std::string out;
    for (const auto& [name, values] : keys) {
        if (!isSameOrBelow(name, top)) {
            continue;
        }
        // Set before the skip below, so a key that holds nothing but subkeys still counts as
        // found.
        found = true;
        // A key with neither values nor subkeys is still listed, as a bare heading; otherwise it
        // would not show up at all.
        if (values.empty() && !subkeyNames(keys, name).empty()) {
            continue;  // implied by the keys below it
        }
        out += fmt::format("[{}]\n", relativeName(name.path));
        for (const auto& [valueName, value] : values) {
            out += fmt::format("{}={}\n", quoteSettingsString(valueName), formatValueData(value));
        }
        out += "\n";
    }
    if (!found) {
        complain(fmt::format("no key {} in {}", key.empty() ? "(product root)" : key,
                             store.filePath().string()));
        return kFailed;
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

int getValue(RegistryStore& store, const SettingsArgs& args) {
    auto path = productPath(args.key);
    if (!path) {
        return kBadInput;
    }
    KeyView view = store.readKey(KeyName{RegistryRoot::CurrentUser, *path});
    auto it = view.values.find(args.value);
    if (it == view.values.end()) {
        complain(fmt::format("no value {} in key {}", args.value, args.key));
        return kFailed;
    }
    const RegistryValue& v = it->second;
    std::string text;
    // Numbers print in decimal however they were entered, so a dword set as 0x1F reads back as 31.
    // Strings come out raw, without the quoting that list applies, which suits use in scripts.
    switch (v.kind) {
        case RegistryValue::Kind::Dword:
            text = std::to_string(v.dword);
            break;
        case RegistryValue::Kind::Qword:
            text = std::to_string(v.qword);
            break;
        case RegistryValue::Kind::String:
            text = v.text;
            break;
        case RegistryValue::Kind::Binary:
            text = formatValueData(v);
            break;
    }
    // Written by length, because a string value may contain a NUL byte at which fputs would stop.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// Last step of both set and delete: the change counts as done only when commit() succeeds, and the
// store supplies the reason when it does not.
int reportCommit(RegistryStore& store, RegistryKey& key) {
    if (!key.commit()) {
        complain(fmt::format("cannot write the settings file: {}", store.lastError()));
        return kFailed;
    }
    return 0;
}

int setValue(RegistryStore& store, const SettingsArgs& args) {
    auto path = productPath(args.key);
    if (!path) {
        return kBadInput;
    }
    // Filled for dword only, and its presence later selects the type to write. The test is for
    // presence, not for the number, so a dword of 0 is still written as a dword.
    std::optional<std::uint32_t> number;
    if (args.kind == "dword") {
        number = parseDword(args.data);
        if (!number) {
            complain(fmt::format("'{}' is not a 32-bit unsigned number", args.data));
            return kBadInput;
        }
    } else if (args.kind != "string") {
        complain(fmt::format("unknown kind '{}': use dword or string", args.kind));
        return kBadInput;
    }
    // Kind and number have been checked by now, so refused input returns before any key is
    // created.
    RegistryKey key(store);
    key.create(RegistryRoot::CurrentUser, *path);
    if (number) {
        key.writeDword(args.value, *number);
    } else {
        key.writeString(args.value, args.data);
    }
    return reportCommit(store, key);
}

int deleteValue(RegistryStore& store, const SettingsArgs& args) {
    auto path = productPath(args.key);
    if (!path) {
        return kBadInput;
    }
    RegistryKey key(store);
    // Both calls return 0 on failure, and the || keeps deleteValue from running on a key that did
    // not open. A missing key and a missing value thus give the same message, and nothing is
    // committed.
    if (key.open(RegistryRoot::CurrentUser, *path) == 0 || key.deleteValue(args.value) == 0) {
        complain(fmt::format("no value {} in key {}", args.value, args.key));
        return kFailed;
    }
    return reportCommit(store, key);
}

}  // namespace

// Registers the subcommands; their work runs later, inside app.parse. The callbacks share
// ownership of args, which keeps the fields bound to the options alive after this function
// returns. The context is held by reference and must outlive the parse.
void addSettingsCommand(CLI::App& app, Context& context) {
    auto args = std::make_shared<SettingsArgs>();
    CLI::App* settings = app.add_subcommand(
        "settings",
        "Show or change the settings file (keys relative to Software\\Quorvane\\Velkaro)");
    // Exactly one subcommand per run, so the shared args and the exit code are not used by two of
    // them.
    settings->require_subcommand(1);

    // Each runs on the settings only when they can be used at all.
    auto withStore = [&context](auto run) {
        return [&context, run] {
            // Opened when the callback runs, not at registration, because configDir is filled in
            // by the parse.
            RegistryStore store(RegistryStore::chooseFolder(context.configDir));
            if (const std::string problem = store.problem(); !problem.empty()) {
                complain(problem);
                context.exitCode = kFailed;
                return;
            }
            context.exitCode = run(store);
        };
    };

    CLI::App* list = settings->add_subcommand("list", "List a key and the keys below it");
    list->add_option("KEY", args->key, "Key, e.g. Settings\\General (default: all)");
    list->callback(withStore([args](RegistryStore& store) { return listKeys(store, args->key); }));

    CLI::App* get = settings->add_subcommand("get", "Print one value");
    get->add_option("KEY", args->key)->required();
    get->add_option("VALUE", args->value)->required();
    get->callback(withStore([args](RegistryStore& store) { return getValue(store, *args); }));

    CLI::App* set = settings->add_subcommand("set", "Write one value");
    set->add_option("KEY", args->key)->required();
    set->add_option("VALUE", args->value)->required();
    // CLI11 accepts any word here; setValue refuses the unknown ones with its own message.
    set->add_option("KIND", args->kind, "dword or string")->required();
    set->add_option("DATA", args->data)->required();
    set->callback(withStore([args](RegistryStore& store) { return setValue(store, *args); }));

    CLI::App* del = settings->add_subcommand("delete", "Delete one value");
    del->add_option("KEY", args->key)->required();
    del->add_option("VALUE", args->value)->required();
    del->callback(withStore([args](RegistryStore& store) { return deleteValue(store, *args); }));

    // The global option may also be given after the subcommand.
    for (CLI::App* sub : {list, get, set, del}) {
        // Binds to the same configDir as the global option in main, so chooseFolder gets the
        // folder from either position.
        sub->add_option("--config-dir", context.configDir, "Folder of the settings file");
    }
}

}  // namespace velkaro::cli
