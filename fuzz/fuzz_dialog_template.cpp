// The dialog template reader on any bytes at all. Whatever they are, the reader
// must not fault, and a template it gives must be one the dialog manager can
// lay out: sizes not below zero, places and sizes in range, a class for every
// control, no more controls and no longer texts than a template holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/resources/dialog_template.h"

// Undefined behaviour is a finding, not a warning.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool InPlace(int v) {
    return v >= -ce::MaxDialogCoordinate && v <= ce::MaxDialogCoordinate;
}
bool InSize(int v) {
    return v >= 0 && v <= ce::MaxDialogCoordinate;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto t = ce::ReadDialogTemplate({data, size});
    if (!t)
        return 0;
    Require(InPlace(t->x) && InPlace(t->y) && InSize(t->cx) && InSize(t->cy));
    Require(t->fontFace.empty() == (t->fontPoints == 0));
    Require(t->fontPoints >= 0 && t->fontPoints <= 72);
    Require(t->controls.size() <= ce::MaxDialogControls);
    Require(t->caption.size() <= ce::MaxDialogText);
    for (const auto& c : t->controls) {
        Require(InPlace(c.x) && InPlace(c.y) && InSize(c.cx) && InSize(c.cy));
        Require(!c.className.empty());
        Require(c.id >= -1 && c.id <= 65535);
        Require(c.textResource >= -1 && c.textResource <= 65535);
        Require(c.textResource < 0 || c.text.empty());
        Require(c.text.size() <= ce::MaxDialogText);
    }
    return 0;
}
