#pragma once
// What the edit and the combo box keep per window, kept the same way: one
// state object a window, shared with any message to it still running (a
// parent told of a change may destroy the control), and the handheld's face
// made for it only while its parent gave it no font.

#include "platform/controls/control_states.h"
#include "platform/gdi/gdi.h"
#include "platform/windowing/ui_style.h"

#include <memory>

namespace ce::detail {

// State: any type with `HFONT font, ownFont` and `bool gone`.
template <typename State> class TextControlStates : public ControlStates<State> {
public:
    // The window's state, made on first use, shared with the caller.
    std::shared_ptr<State> Of(HWND hwnd) { return this->Held(hwnd); }
    // Forgets the window: its own face goes, and a message still running on
    // the state sees it gone.
    void Remove(HWND hwnd) {
        std::shared_ptr<State> state = this->Drop(hwnd);
        if (state == nullptr)
            return;
        if (state->ownFont != nullptr)
            DeleteObject(state->ownFont);
        state->ownFont = nullptr;
        state->gone = true;
    }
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
