#pragma once
// Mutexes as kernel objects. A named one is shared by every program on the
// device, which arbitrates the name: the first CreateMutexW of a name makes
// it, later ones (of any program) open the same one and are told so with the
// last error ERROR_ALREADY_EXISTS. The name is free again once every handle
// to it is closed or its program has gone. This is how a program finds out,
// without a race, that another copy of it already runs.
//
// Waiting on a mutex and owning it are not provided: no program here waits.

#include "platform/kernel/file.h"
#include "platform/types.h"

// A handle, or NULL (with the last error) when the name is too long or the
// device could not be asked. The last error is ERROR_ALREADY_EXISTS when the
// name was taken, else ERROR_SUCCESS. initialOwner is not used.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
    return CreateMutexW(attributes, initialOwner, name);
}
