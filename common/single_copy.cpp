#include "common/single_copy.h"

namespace {

// How long a later copy waits for the first copy's window to appear, and how
// often it looks.
constexpr DWORD WaitForFirstMs = 3000;
constexpr DWORD LookEveryMs = 20;

HANDLE Claim = nullptr;

bool BringForward(LPCWSTR className, LPCWSTR title, bool withOwned) {
    HWND running = FindWindow(className, title);
    if (running == nullptr)
        return false;
    if (withOwned)
        running = reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(running) | 1);
    SetForegroundWindow(running);
    return true;
}

// The claim when this copy gets it; NULL when another copy holds it.
HANDLE TryClaim(LPCWSTR claimName, bool& couldAsk) {
    HANDLE h = CreateMutexW(nullptr, FALSE, claimName);
    couldAsk = h != nullptr;
    if (h != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return nullptr;
    }
    return h;
}

} // namespace

bool ClaimSingleCopy(LPCWSTR claimName, LPCWSTR className, LPCWSTR title, bool withOwned) {
    if (BringForward(className, title, withOwned))
        return false;
    for (DWORD waited = 0;; waited += LookEveryMs) {
        bool couldAsk = false;
        Claim = TryClaim(claimName, couldAsk);
        // With no one to arbitrate, the window search is all there is.
        if (Claim != nullptr || !couldAsk)
            return true;
        // The first copy may still be creating its window, or may be ending:
        // then its claim goes, and this copy takes over.
        if (BringForward(className, title, withOwned))
            return false;
        if (waited >= WaitForFirstMs)
            return false;
        Sleep(LookEveryMs);
    }
}

void ReleaseSingleCopy() {
    if (Claim != nullptr)
        CloseHandle(Claim);
    Claim = nullptr;
}
