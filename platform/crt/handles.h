// Handles of the layer's kernel-style objects (threads, file searches): numbers
// that are never reused, so a stale or closed handle is simply unknown.
#pragma once

#include "platform/win32.h"

#include <memory>

namespace platform::crt {

struct HandleObject {
    virtual ~HandleObject() = default;
};

HANDLE AddHandle(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> FindHandle(HANDLE handle);
// False when the handle was not open.
bool RemoveHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> FindHandleOf(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

// Closes a handle of the given kind only; anything else fails with ERROR_INVALID_HANDLE.
template <class T>
BOOL CloseHandleOf(HANDLE handle) {
    if (!FindHandleOf<T>(handle) || !RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // namespace platform::crt
