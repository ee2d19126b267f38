#pragma once

#include <atomic>

namespace velkaro::lazy {

// A shared library that the program opens on its first use instead of at start-up, so
// that a command that never sends a web request, plays a sound or asks the secret service
// does not pay for loading those libraries and theirs. The forwarding functions
// (LazyCurl.cpp, LazyPcp.cpp, LazyPulse.cpp, LazySecret.cpp, LazyTls.cpp) carry the
// libraries' own names, so the code that calls them reads as if the library were linked.
//
// A library that cannot be opened when it is first needed ends the program with a message
// naming it: it belongs to the installation (scripts/install-deps.sh), as it did when the
// program would not even start without it.
class LazyLibrary {
public:
    constexpr explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The address of `name` in the library, opening it the first time.
    [[nodiscard]] void* symbol(const char* name);

    template <typename Function>
    [[nodiscard]] Function resolve(const char* name) {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    void* handle();

    const char* soname_;
    std::atomic<void*> handle_{nullptr};
};

}  // namespace velkaro::lazy

// Defines `name` with the library's own signature as a call of the library's function,
// looked up once. Hidden, so that it serves only this program's own calls: another library
// in the process that uses the same library (libpcp uses OpenSSL) still binds to the real one.
#define VELKARO_LAZY_HIDDEN __attribute__((visibility("hidden")))
#define VELKARO_LAZY_FORWARD(library, result, name, parameters, arguments)    \
    extern "C" VELKARO_LAZY_HIDDEN result name parameters {                   \
        static const auto real = (library).resolve<decltype(&(name))>(#name); \
        return real arguments;                                                \
    }
