// Timers and the clock they run on.

#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <chrono>

using namespace ce;
using namespace ce::detail;

namespace {

class HostClock final : public Clock {
public:
    std::uint64_t NowMs() override {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

std::shared_ptr<Clock>& ClockSlot() {
    static std::shared_ptr<Clock> clock = std::make_shared<HostClock>();
    return clock;
}

// The pointer leads into the timer list, so it must not be kept across a call that adds or removes
// timers. A null hwnd finds the timers that belong to no window.
Timer* FindTimer(HWND hwnd, UINT_PTR id) {
    for (auto& t : State().timers)
        if (t.hwnd == hwnd && t.id == id)
            return &t;
    return nullptr;
}

} // namespace

namespace ce {

Clock& CurrentClock() {
    return *ClockSlot();
}

void SetClock(std::shared_ptr<Clock> clock) {
    ClockSlot() = clock ? std::move(clock) : std::make_shared<HostClock>();
}

std::optional<std::uint64_t> NextTimerDeadline() {
    return detail::NextTimerDue();
}

} // namespace ce

namespace ce::detail {

// Picks the timer that has been due longest, without changing it; on a tie the one earlier in the
// list wins. A filter lets through the timers of that window and of its children.
const Timer* DueTimer(std::uint64_t now, HWND filter) {
    const Timer* best = nullptr;
    for (const auto& t : State().timers) {
        if (t.due > now)
            continue;
        if (filter != nullptr && t.hwnd != filter && !IsChild(filter, t.hwnd))
            continue;
        if (best == nullptr || t.due < best->due)
            best = &t;
    }
    return best;
}

// Counts from now, not from the missed due time: period 10, due at 10, handled at 1000 gives 1010.
// Does nothing when the timer has been killed meanwhile.
void RescheduleTimer(HWND hwnd, UINT_PTR id, std::uint64_t now) {
    // One WM_TIMER per period at most: a program that was busy does not get a
    // burst of the ticks it missed.
    if (Timer* t = FindTimer(hwnd, id))
        t->due = now + t->period;
}

std::optional<std::uint64_t> NextTimerDue() {
    std::optional<std::uint64_t> next;
    for (const auto& t : State().timers)
        if (!next || t.due < *next)
            next = t.due;
    return next;
}

bool IsTimerCallback(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    const Timer* t = FindTimer(hwnd, id);
    return t != nullptr && proc != nullptr && t->proc == proc;
}

void KillTimersOf(HWND hwnd) {
    std::erase_if(State().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

} // namespace ce::detail

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    auto& st = State();
    if (hwnd != nullptr) {
        WindowRecord* w = Find(hwnd);
        if (w == nullptr)
            return 0;
        // Stored under the record's own handle, so that FindTimer and KillTimer, which compare
        // plain values, match however the caller wrote it.
        hwnd = w->hwnd;
    } else if (id == 0 || FindTimer(nullptr, id) == nullptr) {
        // A timer without a window gets an identifier of its own.
        do {
            id = ++st.nextThreadTimer;
        } while (FindTimer(nullptr, id) != nullptr);
    }
    // A period of 0 would leave the timer due again at the very moment it was rescheduled.
    UINT period = std::max<UINT>(elapseMs, 1);
    std::uint64_t due = CurrentClock().NowMs() + period;
    if (Timer* t = FindTimer(hwnd, id)) {
        t->period = period;
        t->due = due;
        t->proc = proc;
    } else {
        st.timers.push_back(Timer{hwnd, id, period, due, proc});
    }
    // 0 means failure, so a window's timer with id 0 reports 1, though the list keeps it under 0.
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = State().timers;
    HWND plain = hwnd != nullptr ? PlainHandle(hwnd) : nullptr;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == plain && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}

DWORD GetTickCount() {
    // Keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned differences stay
    // right across one wrap.
    return static_cast<DWORD>(CurrentClock().NowMs());
}
