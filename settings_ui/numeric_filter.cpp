#include "settings_ui/numeric_filter.h"

#include <vector>

WPARAM NumericFieldChar(WPARAM typed, std::u16string_view text) {
    if (typed == u',')
        typed = u'.';
    if ((typed >= u'0' && typed <= u'9') || typed == VK_BACK)
        return typed;
    if (typed == u'.') {
        const std::u16string_view looked = text.substr(0, NumericFilterTextChars);
        return looked.find(u'.') == std::u16string_view::npos ? typed : 0;
    }
    return 0;
}

namespace {

struct FilteredField {
    HWND field;
    WNDPROC previous;
};

// The fields the filter stands in front of, while they live.
std::vector<FilteredField> filteredFields;

WNDPROC PreviousProcedure(HWND field) {
    for (const FilteredField& f : filteredFields) {
        if (f.field == field)
            return f.previous;
    }
    return nullptr;
}

LRESULT CALLBACK NumericFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = PreviousProcedure(field);
    if (message == WM_CHAR) {
        WCHAR text[NumericFilterTextChars + 1] = {0};
        GetWindowText(field, text, NumericFilterTextChars + 1);
        wParam = NumericFieldChar(wParam, text);
    }
    if (message == WM_NCDESTROY) {
        std::erase_if(filteredFields, [field](const FilteredField& f) { return f.field == field; });
    }
    return previous != nullptr ? CallWindowProc(previous, field, message, wParam, lParam)
                               : DefWindowProc(field, message, wParam, lParam);
}

} // namespace

void InstallNumericFilter(HWND field) {
    if (field == nullptr || PreviousProcedure(field) != nullptr)
        return;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(field, GWL_WNDPROC));
    filteredFields.push_back({field, previous});
    SetWindowLongPtr(field, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(NumericFieldProc));
}
