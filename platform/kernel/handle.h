#pragma once
// Kernel object handles (files today; anything that CloseHandle closes). A
// handle names an entry of a process-wide table; the object lives as long as
// its handle is open and as long as a call that looked it up still uses it.

#include "platform/types.h"

#include <memory>

BOOL CloseHandle(HANDLE handle);

namespace ce {

// Base of everything a kernel handle can name. The destructor releases what
// the object holds on the host; it runs when the handle is closed (or, when a
// call on another thread still uses the object, when that call ends).
class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject() = default;
    // Called by CloseHandle before the object is dropped; false (with the last
    // error set) when closing failed on the host. The handle is gone either way.
    virtual bool Close() { return true; }
};

// A new handle for object; never NULL nor INVALID_HANDLE_VALUE.
HANDLE InsertKernelObject(std::shared_ptr<KernelObject> object);

// The object a handle names, or nullptr when the handle is not open.
std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle);

// The object as T, or nullptr when the handle is not open or names something else.
template <class T> std::shared_ptr<T> LookupKernelObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
}

} // namespace ce
