/*
 * Maps handle values to shared kernel objects through one process-wide table, guarded by its own
 * mutex. Inserting takes the next value and stores the object, looking up copies the shared
 * pointer out, and closing removes the entry. A caller that already has its copy can therefore go
 * on using an object whose handle is closed meanwhile.
 */
#include "platform/kernel/handle.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/kernel/error.h"

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<ce::KernelObject>> objects;
    // Handle values are never reused, so a stale handle cannot reach a newer object.
    std::uintptr_t next = 0x100;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

} // namespace

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<ce::KernelObject> object;
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Move the object out before erasing, so that Close and the destructor run after the lock
        // is released; either could otherwise deadlock by using a handle, because std::mutex is
        // not recursive.
        object = std::move(it->second);
        table.objects.erase(it);
    }
    return object->Close() ? TRUE : FALSE;
}

namespace ce {

HANDLE InsertKernelObject(std::shared_ptr<KernelObject> object) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const std::uintptr_t value = table.next;
    // Multiples of four, as the handheld's handles are.
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

} // namespace ce
