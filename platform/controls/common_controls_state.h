#pragma once
// What the common controls share: their per-window state (ControlStates)
// and the font of one drawing step.

#include "platform/controls/common_controls.h"
#include "platform/controls/control_states.h"
#include "platform/windowing/window.h"

namespace ce::detail {

// The control's font for one drawing step: the one set by WM_SETFONT, or the
// handheld's face made for this step and deleted with it.
class StepFont {
public:
    explicit StepFont(HFONT chosen);
    ~StepFont();
    StepFont(const StepFont&) = delete;
    StepFont& operator=(const StepFont&) = delete;
    HFONT get() const { return font_; }

private:
    HFONT font_;
    bool owned_;
};

// The height of the font's character cell in pixels.
int FontCellHeight(HFONT font);

} // namespace ce::detail
