#pragma once
// Dialog templates: the text a DIALOG resource holds (its format is described
// in cmake/Resources.cmake) read into the dialog and its controls, in dialog
// units. The reader takes any bytes and either gives a whole template or
// nothing; a template it gives can be created as it stands, except that a
// CONTROL line may name a class that is not registered when the dialog opens.

#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ce {

struct DialogControlTemplate {
    int id = -1;              // -1: a control nobody asks for by identifier
    std::u16string className; // "STATIC", "BUTTON", ... or the class a CONTROL line names
    std::u16string text;
    int textResource = -1; // #n instead of a quoted text: resource n (icon or bitmap of a static)
    DWORD style = 0;       // WS_CHILD and WS_VISIBLE included unless taken away with NOT
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::u16string caption;
    std::u16string className; // empty: the standard class "Dialog"
    std::u16string fontFace;  // empty: the system's own face and size
    int fontPoints = 0;
    std::vector<DialogControlTemplate> controls;
};

// Limits past which a template is refused rather than read.
inline constexpr std::size_t MaxDialogControls = 255;
inline constexpr std::size_t MaxDialogText = 4096; // UTF-8 bytes of one quoted text
inline constexpr int MaxDialogCoordinate = 32767;  // dialog units, either sign for a position

// The template in these bytes; nothing when they do not read as one whole
// template (unknown keyword, kind or flag name, negative size, a text without
// its closing quote, a line short of fields, no END).
std::optional<DialogTemplate> ReadDialogTemplate(std::span<const unsigned char> data);

// The DIALOG resource of that identifier, read; nothing when there is none or
// it does not read.
std::optional<DialogTemplate> LoadDialogTemplate(int id);

} // namespace ce
