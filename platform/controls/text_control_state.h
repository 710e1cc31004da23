#pragma once
// What the edit and the combo box keep per window, kept the same way: one
// state object a window, shared with any message to it still running (a
// parent told of a change may destroy the control), and the handheld's face
// made for it only while its parent gave it no font.

#include "platform/gdi/gdi.h"
#include "platform/windowing/ui_style.h"

#include <memory>
#include <unordered_map>

namespace ce::detail {

// State: any type with `HFONT font, ownFont` and `bool gone`.
template <typename State> class TextControlStates {
public:
    // The window's state, made on first use.
    std::shared_ptr<State> Of(HWND hwnd) {
        auto it = states_.find(hwnd);
        if (it != states_.end())
            return it->second;
        return states_.emplace(hwnd, std::make_shared<State>()).first->second;
    }
    // The window's state if it has one; nullptr otherwise.
    std::shared_ptr<State> Find(HWND hwnd) const {
        auto it = states_.find(hwnd);
        return it != states_.end() ? it->second : nullptr;
    }
    void Add(HWND hwnd, std::shared_ptr<State> state) { states_[hwnd] = std::move(state); }
    // Forgets the window: its own face goes, and a message still running on
    // the state sees it gone.
    void Remove(HWND hwnd) {
        auto it = states_.find(hwnd);
        if (it == states_.end())
            return;
        if (it->second->ownFont != nullptr)
            DeleteObject(it->second->ownFont);
        it->second->ownFont = nullptr;
        it->second->gone = true;
        states_.erase(it);
    }

private:
    std::unordered_map<HWND, std::shared_ptr<State>> states_;
};

// The font the control draws with: its parent's, or the handheld's face.
template <typename State> HFONT FontOf(State& s) {
    if (s.font != nullptr || s.gone)
        return s.font;
    if (s.ownFont == nullptr)
        s.ownFont = ce::ui::CreateUiFont();
    return s.ownFont;
}

} // namespace ce::detail
