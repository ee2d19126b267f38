#pragma once

namespace velkaro {

class AppSettings;
class Prompt;
class RegistryStore;

// What the Email page and the message dialog it opens work with: the settings, the
// settings file they are stored in, and the message boxes.
struct EmailDialogDeps {
    AppSettings& settings;
    RegistryStore& store;
    Prompt& prompt;
};

}  // namespace velkaro
