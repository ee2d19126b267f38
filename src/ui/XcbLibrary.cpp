/*
 * Opens libxcb at run time, resolves seven of its functions into typed pointers, and uses them to
 * answer whether an X server responds and whether a selection has an owner. The constructor does
 * all the loading; both queries test loaded_ first and answer false without it, so a null pointer
 * is not called. The handle stays open until the destructor, because the resolved pointers lead
 * into the library.
 */
#include "ui/XcbLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace velkaro::ui {
namespace {

template <typename Function>
bool lookUp(void* handle, const char* name, Function& out) {
    out = reinterpret_cast<Function>(dlsym(handle, name));
    return out != nullptr;
}

}  // namespace

XcbLibrary::XcbLibrary() : handle_(dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        return;
    }
    // The chain stops at the first missing symbol: later pointers stay null and loaded_ stays
    // false, while handle_ remains set for the destructor to close.
    loaded_ = lookUp(handle_, "xcb_connect", connect_) &&
              lookUp(handle_, "xcb_connection_has_error", hasError_) &&
              lookUp(handle_, "xcb_disconnect", disconnect_) &&
              lookUp(handle_, "xcb_intern_atom", internAtom_) &&
              lookUp(handle_, "xcb_intern_atom_reply", internAtomReply_) &&
              lookUp(handle_, "xcb_get_selection_owner", getSelectionOwner_) &&
              lookUp(handle_, "xcb_get_selection_owner_reply", getSelectionOwnerReply_);
}

XcbLibrary::~XcbLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

bool XcbLibrary::serverAnswers(const char* display) const {
    if (!loaded_) {
        return false;
    }
    // xcb_connect always returns a connection object, one in an error state when no
    // server answers; either way it must be disconnected.
    void* connection = connect_(display, nullptr);
    const bool answers = connection != nullptr && hasError_(connection) == 0;
    if (connection != nullptr) {
        disconnect_(connection);
    }
    return answers;
}

bool XcbLibrary::selectionOwned(void* connection, const char* name) const {
    if (!loaded_ || connection == nullptr) {
        return false;
    }
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    // The 0 lets the server create the atom when the name is new. The reply call blocks until the
    // answer arrives and gives null on an error.
    AtomReply* atom =
        internAtomReply_(connection, internAtom_(connection, 0, length, name), nullptr);
    bool owned = false;
    if (atom != nullptr) {
        OwnerReply* owner = getSelectionOwnerReply_(
            connection, getSelectionOwner_(connection, atom->atom), nullptr);
        // Owner 0 is X11's "none", so both a failed request and an unowned selection give false.
        owned = owner != nullptr && owner->owner != 0;
        std::free(owner);  // NOLINT: xcb replies are malloc'ed
    }
    std::free(atom);  // NOLINT
    return owned;
}

}  // namespace velkaro::ui
