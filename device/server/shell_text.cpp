#include "device/server/shell_text.h"

#include "platform/gdi/font.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <thread>
#include <unistd.h>
#include <vector>

namespace device {

// The shell draws with the layer's fonts: the same faces, found the same way,
// one bit per pixel.
struct ShellFont::Impl {
    std::shared_ptr<const ce::FontFace> face;
    std::future<std::shared_ptr<const ce::FontFace>> loading;
    std::thread finder;
    ~Impl() {
        if (finder.joinable())
            finder.join();
    }
};

namespace {

// Negative means fonts load synchronously; otherwise the descriptor each worker writes to.
int backgroundReady = -1;

} // namespace

std::vector<ShellFont::Impl*>& ShellFont::Loading() {
    static std::vector<Impl*> fonts;
    return fonts;
}

void LoadShellFontsInBackground(int ready) {
    backgroundReady = ready;
}

ShellFont::ShellFont(const char* family, int pixelHeight, bool bold)
    : impl_(std::make_unique<Impl>()) {
    LOGFONT lf{};
    lf.lfHeight = -pixelHeight;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    for (int i = 0; i < LF_FACESIZE - 1 && family[i]; ++i)
        lf.lfFaceName[i] = static_cast<unsigned char>(family[i]);
    if (backgroundReady < 0) {
        impl_->face = ce::FontFace::For(lf);
        return;
    }
    if (ce::FontFace::Known(lf)) {
        // The faces' cache file holds it: had at once, with no library and no
        // thread, and adopted like one that loaded on a thread.
        std::promise<std::shared_ptr<const ce::FontFace>> known;
        known.set_value(ce::FontFace::For(lf));
        impl_->loading = known.get_future();
        Loading().push_back(impl_.get());
        const std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write(backgroundReady, &one, sizeof one);
        return;
    }
    // The layer's font lookup and its cache are safe from any thread. The
    // face is handed over before the drawing thread is woken, so that the
    // wake always finds it ready to adopt.
    std::promise<std::shared_ptr<const ce::FontFace>> found;
    impl_->loading = found.get_future();
    impl_->finder = std::thread([lf, ready = backgroundReady, found = std::move(found)]() mutable {
        found.set_value(ce::FontFace::For(lf));
        const std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write(ready, &one, sizeof one);
    });
    Loading().push_back(impl_.get());
}

ShellFont::~ShellFont() {
    // A face still loading is waited for (its finder is joined).
    std::erase(Loading(), impl_.get());
}

bool ShellFont::AdoptLoaded() {
    bool any = false;
    std::erase_if(Loading(), [&](Impl* f) {
        if (f->loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        // get() leaves the future invalid, so the entry must leave the list here and never be
        // polled again.
        f->face = f->loading.get();
        any = true;
        return true;
    });
    return any;
}

bool ShellFont::ok() const {
    return impl_->face != nullptr;
}
int ShellFont::Height() const {
    return ok() ? impl_->face->height() : 0;
}
std::size_t ShellFont::CachedGlyphs() const {
    return ok() ? impl_->face->CachedGlyphs() : 0;
}
int ShellFont::Width(std::u16string_view text) const {
    return ok() ? impl_->face->Width(text) : 0;
}

void ShellFont::Draw(ce::PixelView target, int x, int top, std::u16string_view text,
                     std::uint32_t rgb, const RECT& clip) const {
    if (!ok() || target.empty())
        return;
    const int left = std::max<int>(clip.left, 0), right = std::min<int>(clip.right, target.width);
    const int upper = std::max<int>(clip.top, 0), lower = std::min<int>(clip.bottom, target.height);
    const int baseline = top + impl_->face->ascent;
    int pen = x;
    // NextChar advances i, by more than one unit for a surrogate pair.
    for (std::size_t i = 0; i < text.size();) {
        const ce::Glyph& g = impl_->face->GlyphFor(ce::NextChar(text, i));
        for (int row = 0; row < g.rows; ++row) {
            // With top 4, ascent 12 and g.top 9, the baseline is 16 and the glyph's first row
            // lands on y 7.
            const int y = baseline - g.top + row;
            if (y < upper || y >= lower)
                continue;
            for (int col = 0; col < g.width; ++col) {
                const int px = pen + g.left + col;
                if (px >= left && px < right &&
                    g.bits[static_cast<std::size_t>(row) * g.width + col])
                    target.row(y)[px] = rgb;
            }
        }
        pen += g.advance;
    }
}

} // namespace device
