/*
 * Turns a constant skin definition into the SkinLayout the program works with. A table entry
 * becomes a button with inclusive bounds and cleared pressed and dirty flags, and the metrics are
 * copied one for one. MakeSkin does this for a fresh layout, while BuildSkin can also refill an
 * existing one.
 */
#include "display/skin.h"

void BuildSkinButton(SkinButton& button, const SkinTableEntry& entry) {
    int width = entry.w < 0 ? -entry.w : entry.w;
    int height = entry.h < 0 ? -entry.h : entry.h;
    button.left = entry.x;
    button.top = entry.y;
    // Inclusive bounds, hence the minus one: x 121 with width -30 gives left 121 and right 150,
    // and the sign lives on only in roundX.
    button.right = entry.x + width - 1;
    button.bottom = entry.y + height - 1;
    button.code = entry.code;
    button.enabled = true;
    button.pressed = false;
    button.dirty = false;
    button.roundX = entry.w < 0;
    button.roundY = entry.h < 0;
}

void BuildSkin(SkinLayout& skin, const SkinDefinition& definition) {
    // The old handles are overwritten, not deleted, so a caller refilling a loaded skin must
    // release them first.
    skin.face = SkinBitmap{};
    skin.pressedFace = SkinBitmap{};
    skin.glyphStrip = SkinBitmap{};
    skin.backBuffer = SkinBitmap{};
    for (int i = 0; i < SkinButtonCount; ++i)
        BuildSkinButton(skin.buttons[i], definition.buttons[i]);

    const SkinMetrics& m = definition.metrics;
    skin.digitX = m.digitX;
    skin.digitY = m.digitY;
    skin.digitWidth = m.digitWidth;
    skin.digitHeight = m.digitHeight;
    skin.pointWidth = m.pointWidth;
    skin.markWidth = m.markWidth;
    skin.markHeight = m.markHeight;
    skin.markRow = m.markRow;
    skin.errorMarkX = m.errorMarkX;
    skin.errorMarkY = m.errorMarkY;
    skin.memoryMarkX = m.memoryMarkX;
    skin.memoryMarkY = m.memoryMarkY;
    skin.operatorMarkX = m.operatorMarkX;
    skin.operatorMarkY = m.operatorMarkY;
    skin.taxMarkX = m.taxMarkX;
    skin.taxMarkY = m.taxMarkY;
    skin.fontHeight = m.fontHeight;
    skin.fontWeight = m.fontWeight;
    skin.amountOffsetX = m.amountOffsetX;
    skin.amountOffsetY = m.amountOffsetY;
    skin.arrowX = m.arrowX;
    skin.arrowY = m.arrowY;
    skin.arrowWidth = m.arrowWidth;
    skin.arrowHeight = m.arrowHeight;
    skin.schemeRowHeight = m.schemeRowHeight;
    // Compared by address: a copy of the large definition would count as small.
    skin.large = &definition == &LargeSkinDefinition;
}

SkinLayout MakeSkin(const SkinDefinition& definition) {
    SkinLayout skin;
    BuildSkin(skin, definition);
    return skin;
}

const SkinDefinition& SkinDefinitionForSize(int size) {
    return size == 1 ? LargeSkinDefinition : SmallSkinDefinition;
}
