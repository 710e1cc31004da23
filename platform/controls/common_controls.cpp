#include "platform/controls/common_controls.h"

#include "platform/controls/common_controls_state.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/windowing/ui_style.h"

// The list view and tab control are system classes, found by name from the
// program's first CreateWindowEx; there is nothing left to register.
void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

namespace ce::detail {

StepFont::StepFont(HFONT chosen)
    : font_(chosen != nullptr ? chosen : ce::ui::CreateUiFont()), owned_(chosen == nullptr) {}

StepFont::~StepFont() {
    if (owned_)
        DeleteObject(font_);
}

int FontCellHeight(HFONT font) {
    StepFont step(font);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, step.get());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : ce::ui::TextHeight;
}

} // namespace ce::detail
