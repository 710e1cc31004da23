/*
 * Builds the table of the six standard control classes once, on first use, and finds an entry by
 * name, handing out a pointer into that static table which stays valid and is not to be freed, or
 * nullptr for an unknown name.
 */
#include "platform/controls/system_classes.h"

#include "platform/link/messages.h"

#include <array>

namespace ce::detail {
namespace {

WNDCLASS Class(const char16_t* name, WNDPROC proc) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    // A system colour used as a class brush is given as its number plus one, so that colour 0
    // differs from no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    return wc;
}

const std::array<WNDCLASS, 6>& Table() {
    static const std::array<WNDCLASS, 6> table{
        Class(u"STATIC", StaticProc),
        Class(u"BUTTON", ButtonProc),
        Class(u"EDIT", EditProc),
        Class(u"COMBOBOX", ComboBoxProc),
        Class(u"SysListView32", ListViewProc),
        Class(u"SysTabControl32", TabControlProc),
    };
    return table;
}

} // namespace

// Only the letters a to z are folded; other characters must match exactly.
bool SameClassName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

const WNDCLASS* FindSystemClass(std::u16string_view name) {
    for (const WNDCLASS& wc : Table())
        if (SameClassName(wc.lpszClassName, name))
            return &wc;
    return nullptr;
}

} // namespace ce::detail
