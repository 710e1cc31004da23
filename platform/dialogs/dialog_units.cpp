/*
 * Measures a face by selecting it into a temporary memory device context, giving the pixel base
 * that the header's conversions scale by.
 */
#include "platform/dialogs/dialog_units.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/windowing/ui_style.h"

#include <string>

namespace ce {

int FontHeightForPoints(int points) {
    return -MulDivRound(points, 96, 72);
}

DialogBaseUnits BaseUnitsOfFont(std::u16string_view face, int points) {
    if (face.empty()) {
        face = ui::FaceName;
        points = 8;
    }
    // The copy supplies the terminating null a view may lack, and 31 characters plus that null
    // fill a LOGFONT face name.
    std::u16string name(face.substr(0, 31));
    HFONT font = CreateFont(FontHeightForPoints(points), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, name.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    static constexpr char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{0, 0};
    GetTextExtentPoint32(dc, letters, 52, &extent);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    // The font must be out of the context before DeleteObject can free it.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    // Adding half of 52 rounds to nearest: an extent of 285 gives 5, 286 gives 6.
    return {static_cast<int>((extent.cx + 26) / 52), static_cast<int>(metrics.tmHeight)};
}

} // namespace ce
