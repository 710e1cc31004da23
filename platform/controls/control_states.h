#pragma once
// What each control keeps per window, kept one way for every control: a state
// object beside the window, made on first use (or afresh when the window is
// created, so that a reused handle does not inherit an old window's), dropped
// when the window is destroyed. The window's extra bytes and user data stay the
// program's. The state is shared, so that a message to the control still
// running when the window goes (a parent told of a change may destroy it)
// keeps what it works on.

#include "platform/types.h"

#include <memory>
#include <unordered_map>
#include <utility>

namespace ce::detail {

template <typename State> class ControlStates {
public:
    // The window's state, made on first use.
    State& Of(HWND hwnd) { return *Held(hwnd); }
    // The same, for a caller that must keep it past the window's end.
    std::shared_ptr<State> Held(HWND hwnd) {
        auto& slot = states_[hwnd];
        if (!slot)
            slot = std::make_shared<State>();
        return slot;
    }
    // The window's state if it has one; nullptr otherwise.
    std::shared_ptr<State> Find(HWND hwnd) const {
        auto it = states_.find(hwnd);
        return it != states_.end() ? it->second : nullptr;
    }
    // A fresh state for a window being created.
    State& Fresh(HWND hwnd) {
        auto& slot = states_[hwnd];
        slot = std::make_shared<State>();
        return *slot;
    }
    void Add(HWND hwnd, std::shared_ptr<State> state) { states_[hwnd] = std::move(state); }
    // Forgets the window; whoever still holds its state keeps it.
    std::shared_ptr<State> Drop(HWND hwnd) {
        auto it = states_.find(hwnd);
        if (it == states_.end())
            return nullptr;
        std::shared_ptr<State> state = std::move(it->second);
        states_.erase(it);
        return state;
    }

private:
    std::unordered_map<HWND, std::shared_ptr<State>> states_;
};

} // namespace ce::detail
