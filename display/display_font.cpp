#include "display/display_panel.h"

#include <cstring>

HFONT CreateDisplayFont(LPCWSTR faceName, int height, int weight) {
    LOGFONT font;
    std::memset(&font, 0, sizeof font);
    // A negative height asks for the character height, not the cell height.
    font.lfHeight = -height;
    font.lfWeight = weight;
    int i = 0;
    for (; faceName != nullptr && faceName[i] != 0 && i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = faceName[i];
    font.lfFaceName[i] = 0;
    return CreateFontIndirect(&font);
}

HFONT CreateSkinFont(const SkinLayout& skin) {
    return CreateDisplayFont(u"Tahoma", skin.fontHeight, skin.fontWeight);
}
