/*
 * Maps one typed character to itself, to a point, or to 0 when the field's text leaves no place
 * for it.
 */
#include "settings_ui/numeric_filter.h"

WPARAM NumericFieldChar(WPARAM typed, std::u16string_view text)
{
    if (typed == u',')
        typed = u'.';
    if ((typed >= u'0' && typed <= u'9') || typed == VK_BACK)
        return typed;
    if (typed == u'.') {
        // substr clamps the count, so a shorter or empty text is searched whole.
        const std::u16string_view looked = text.substr(0, NumericFilterTextChars);
        return looked.find(u'.') == std::u16string_view::npos ? typed : 0;
    }
    return 0;
}
