#pragma once

#include <cstdint>

namespace velkaro::ui {

// The few libxcb functions the program calls itself, looked up at run time: the program
// has no link-time tie to X11, and on a desktop without it the library is simply absent.
// Types are those of xcb's ABI; a connection is opaque.
class XcbLibrary {
public:
    struct Cookie {
        unsigned int sequence;
    };
    struct AtomReply {
        std::uint8_t responseType, pad0;
        std::uint16_t sequence;
        std::uint32_t length, atom;
    };
    struct OwnerReply {
        std::uint8_t responseType, pad0;
        std::uint16_t sequence;
        std::uint32_t length, owner;
    };

    XcbLibrary();
    ~XcbLibrary();
    XcbLibrary(const XcbLibrary&) = delete;
    XcbLibrary& operator=(const XcbLibrary&) = delete;

    // Whether the library and every function below were found.
    [[nodiscard]] bool loaded() const { return loaded_; }

    // Whether an X server answers at `display` (the DISPLAY form; nullptr for $DISPLAY).
    [[nodiscard]] bool serverAnswers(const char* display) const;
    // Whether some client owns the selection `name` on `connection` (Qt's connection).
    [[nodiscard]] bool selectionOwned(void* connection, const char* name) const;

private:
    void* handle_ = nullptr;
    bool loaded_ = false;
    void* (*connect_)(const char*, int*) = nullptr;
    int (*hasError_)(void*) = nullptr;
    void (*disconnect_)(void*) = nullptr;
    Cookie (*internAtom_)(void*, std::uint8_t, std::uint16_t, const char*) = nullptr;
    AtomReply* (*internAtomReply_)(void*, Cookie, void**) = nullptr;
    Cookie (*getSelectionOwner_)(void*, std::uint32_t) = nullptr;
    OwnerReply* (*getSelectionOwnerReply_)(void*, Cookie, void**) = nullptr;
};

}  // namespace velkaro::ui
