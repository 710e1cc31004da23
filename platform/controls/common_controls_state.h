#pragma once
// Each common control keeps its own record beside its window: made when the
// window is created, dropped when it is destroyed. The window's extra bytes
// and user data stay the program's.

#include "platform/controls/common_controls.h"
#include "platform/windowing/window.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace ce::detail {

template <typename Record> class ControlRecords {
public:
    // A fresh record (a reused handle must not inherit an old window's items).
    Record& Fresh(HWND hwnd) {
        auto& slot = table_[Key(hwnd)];
        slot = std::make_unique<Record>();
        return *slot;
    }
    // The window's record, made on first use.
    Record& Of(HWND hwnd) {
        auto& slot = table_[Key(hwnd)];
        if (!slot)
            slot = std::make_unique<Record>();
        return *slot;
    }
    void Drop(HWND hwnd) { table_.erase(Key(hwnd)); }

private:
    static std::uintptr_t Key(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }
    std::unordered_map<std::uintptr_t, std::unique_ptr<Record>> table_;
};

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
