#include "platform/lazy/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace velkaro::lazy {

namespace {

[[noreturn]] void missing(const char* what) {
    std::fprintf(stderr, "velkaro: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void* LazyLibrary::handle() {
    void* h = handle_.load(std::memory_order_acquire);
    if (h == nullptr) {
        // Two threads may open it at once; the loader counts both and hands out one handle.
        h = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            const char* error = ::dlerror();
            missing(error != nullptr ? error : soname_);
        }
        handle_.store(h, std::memory_order_release);
    }
    return h;
}

void* LazyLibrary::symbol(const char* name) {
    void* h = handle();
    ::dlerror();
    void* address = ::dlsym(h, name);
    if (address == nullptr) {
        const char* error = ::dlerror();
        missing(error != nullptr ? error : name);
    }
    return address;
}

}  // namespace velkaro::lazy
