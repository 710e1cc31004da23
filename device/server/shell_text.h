#pragma once
// Text for the device's own shell (bars, clock, Today screen), in the layer's
// fonts, one bit per pixel.

#include "platform/link/surface.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace device {

class ShellFont {
public:
    // Finds the face at once, or on a thread of its own when fonts load in
    // the background (see LoadShellFontsInBackground); until it is adopted the
    // font measures and draws nothing.
    ShellFont(const char* family, int pixelHeight, bool bold);
    ~ShellFont();
    ShellFont(const ShellFont&) = delete;
    ShellFont& operator=(const ShellFont&) = delete;

    bool ok() const;
    int Width(std::u16string_view text) const;
    int Height() const;
    // Draws with the top of the text's line at `top`, clipped to `clip`.
    void Draw(ce::PixelView target, int x, int top, std::u16string_view text, std::uint32_t rgb,
              const RECT& clip) const;
    // Glyphs its face holds (bounded, however many characters it has drawn).
    std::size_t CachedGlyphs() const;

    // Takes the faces that background loading has found so far; on the
    // thread that draws. True when some font got its face.
    static bool AdoptLoaded();

private:
    struct Impl;
    static std::vector<Impl*>& Loading(); // on the drawing thread only
    std::unique_ptr<Impl> impl_;
};

// From now on, fonts made look for their faces on a thread each (setting up
// fontconfig takes milliseconds the device need not wait for before it
// serves), and each writes 1 to the eventfd `ready` when it has. -1: fonts
// made from now on find their faces at once again.
void LoadShellFontsInBackground(int ready);

} // namespace device
