/*
 * Creates the handle behind a mutex and leaves the question of who holds a name to the device. A
 * named request first opens the name over the link, then wraps it in a kernel object whose
 * destructor gives the name back. Unnamed ones never reach the device.
 */
#include "platform/link/mutex.h"

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "platform/link/device_link.h"

#include <string>

namespace {

// Holds its name open on the device for as long as the handle is.
class Mutex final : public ce::KernelObject {
public:
    explicit Mutex(std::u16string name) : name_(std::move(name)) {}
    ~Mutex() override {
        if (!name_.empty())
            ce::Link().CloseNamedObject(name_);
    }

private:
    std::u16string name_;
};

constexpr std::size_t kMaxNameLength = 260;

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name) {
    std::u16string named = name != nullptr ? std::u16string(name) : std::u16string();
    if (named.size() > kMaxNameLength) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    bool taken = false;
    if (!named.empty()) {
        std::optional<bool> free = ce::Link().OpenNamedObject(named);
        if (!free) {
            SetLastError(ERROR_GEN_FAILURE);
            return nullptr;
        }
        taken = !*free;
    }
    HANDLE h = ce::InsertKernelObject(std::make_shared<Mutex>(std::move(named)));
    // Written on success too, so that an older error cannot pass for a taken name.
    SetLastError(taken ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}
