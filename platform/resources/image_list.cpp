// Image lists: pictures of one size with their masks, kept by the layer.

#include "platform/resources/image_list.h"

#include "platform/gdi/gdi_objects.h"
#include "platform/resources/resources.h"

#include <utility>

namespace {

using namespace ce::gdi;

// Keeps image lists as objects behind GDI handles, and fills, draws and edits them. A list owns
// copies of its pictures, pixels together with their opacity, so a bitmap or icon may be destroyed
// once it has been added. The calls that add a bitmap strip differ only in the rule that says
// which source pixels show; one shared cutter does the copying. Drawing takes one picture by index
// and hands it to the GDI layer, with a background pixel when transparent places are to be filled.
struct ImageList final : Object {
    ImageList(int w, int h, UINT f) : Object(Kind::ImageList), width(w), height(h), flags(f) {}
    int width;
    int height;
    UINT flags;
    COLORREF background = CLR_NONE;
    std::vector<MaskedPicture> images;
};

// The shared pointer keeps the list alive for the length of a call, even if its handle is removed
// meanwhile.
std::shared_ptr<ImageList> ListOf(HIMAGELIST list) {
    return LookupAs<ImageList>(list);
}

// Cuts a bitmap into pictures of the list's size, left to right; `opaque`
// decides, per source pixel, whether it shows.
template <class Opaque> int AddPictures(ImageList& list, HBITMAP image, Opaque opaque) {
    auto bitmap = LookupAs<Bitmap>(image);
    // Checked before anything is added, so a refused bitmap leaves the list unchanged.
    if (!bitmap || bitmap->height < list.height || bitmap->width < list.width)
        return -1;
    const int first = int(list.images.size());
    // Columns left over on the right are dropped: a strip 50 wide cut at 16 gives 3 pictures and
    // ignores 2 columns. Rows below the list's height are ignored too.
    const int count = bitmap->width / list.width;
    for (int n = 0; n < count; ++n) {
        MaskedPicture p;
        p.width = list.width;
        p.height = list.height;
        p.pixels.resize(std::size_t(list.width) * list.height);
        p.opaque.resize(p.pixels.size());
        for (int y = 0; y < list.height; ++y) {
            for (int x = 0; x < list.width; ++x) {
                // The rule gets strip coordinates, not picture coordinates: with width 16, column
                // 3 of picture 1 is strip column 19.
                const int sx = n * list.width + x;
                const std::size_t i = std::size_t(y) * list.width + x;
                p.pixels[i] = bitmap->pixels[std::size_t(y) * bitmap->width + sx];
                p.opaque[i] = opaque(sx, y, p.pixels[i]) ? 1 : 0;
            }
        }
        list.images.push_back(std::move(p));
    }
    return first;
}

} // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int, int) {
    if (width <= 0 || height <= 0)
        return nullptr;
    return static_cast<HIMAGELIST>(Insert(std::make_shared<ImageList>(width, height, flags)));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!ListOf(list))
        return FALSE;
    // The lookup above keeps a handle of another kind from being removed here.
    return Remove(list) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    auto l = ListOf(list);
    return l ? int(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
    auto l = ListOf(list);
    if (!l || width == nullptr || height == nullptr)
        return FALSE;
    *width = l->width;
    *height = l->height;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    auto l = ListOf(list);
    if (!l)
        return -1;
    // A mask handed to a list made without ILC_MASK is ignored, and its pictures are wholly
    // opaque.
    if (mask == nullptr || !(l->flags & ILC_MASK))
        return AddPictures(*l, image, [](int, int, std::uint32_t) { return true; });
    auto m = LookupAs<Bitmap>(mask);
    if (!m)
        return -1;
    return AddPictures(*l, image, [&](int x, int y, std::uint32_t) {
        // A mask smaller than the image leaves the uncovered pixels opaque.
        if (x >= m->width || y >= m->height)
            return true;
        return m->pixels[std::size_t(y) * m->width + x] == 0; // black shows the picture
    });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
    auto l = ListOf(list);
    auto bitmap = LookupAs<Bitmap>(image);
    if (!l || !bitmap)
        return -1;
    if (maskColor == CLR_NONE)
        return AddPictures(*l, image, [](int, int, std::uint32_t) { return true; });
    // The key is read once, from the top-left of the whole strip, and serves each picture cut from
    // it.
    const std::uint32_t key = maskColor == CLR_DEFAULT ? bitmap->pixels[0] : ce::ToPixel(maskColor);
    return AddPictures(*l, image, [key](int, int, std::uint32_t px) { return px != key; });
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    auto l = ListOf(list);
    auto i = LookupAs<Icon>(icon);
    // Icons are not scaled to fit; both sides must match the list exactly.
    if (!l || !i || i->picture.width != l->width || i->picture.height != l->height)
        return -1;
    l->images.push_back(i->picture);
    return int(l->images.size()) - 1;
}

HIMAGELIST ImageList_LoadImage(HINSTANCE instance, LPCWSTR name, int width, int grow,
                               COLORREF maskColor, UINT type, UINT flags) {
    if (type != IMAGE_BITMAP)
        return nullptr;
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImage(instance, name, IMAGE_BITMAP, 0, 0, flags));
    if (bitmap == nullptr)
        return nullptr;
    auto b = LookupAs<Bitmap>(bitmap);
    HIMAGELIST list = nullptr;
    // The list takes its height from the bitmap, so only the width has to fit.
    if (width > 0 && b->width >= width) {
        list = ImageList_Create(width, b->height, maskColor == CLR_NONE ? ILC_COLOR : ILC_MASK,
                                b->width / width, grow);
        if (ImageList_AddMasked(list, bitmap, maskColor) < 0) {
            ImageList_Destroy(list);
            list = nullptr;
        }
    }
    // The list holds its own copies by now, so the temporary bitmap goes on success and failure
    // alike.
    DeleteObject(bitmap);
    return list;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
    auto l = ListOf(list);
    if (!l)
        return CLR_NONE;
    return std::exchange(l->background, color);
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
    auto l = ListOf(list);
    return l ? l->background : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
    auto l = ListOf(list);
    auto dc = LookupAs<DC>(hdc);
    if (!l || !dc || index < 0 || index >= int(l->images.size()))
        return FALSE;
    const MaskedPicture& p = l->images[std::size_t(index)];
    // Tested first, so ILD_MASK wins when combined with ILD_TRANSPARENT.
    if (style & ILD_MASK) {
        MaskedPicture mask = p;
        for (std::size_t i = 0; i < mask.pixels.size(); ++i)
            mask.pixels[i] = p.Opaque(i) ? 0 : 0x00FFFFFF;
        // The black and white pixels must both be drawn, so the copy drops the picture's own
        // transparency.
        mask.opaque.clear();
        DrawMaskedPicture(*dc, x, y, mask);
        return TRUE;
    }
    if (!(style & ILD_TRANSPARENT) && l->background != CLR_NONE) {
        const std::uint32_t bk = ce::ToPixel(l->background);
        DrawMaskedPicture(*dc, x, y, p, &bk);
        return TRUE;
    }
    DrawMaskedPicture(*dc, x, y, p);
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    auto l = ListOf(list);
    if (!l)
        return FALSE;
    if (index == -1) {
        l->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= int(l->images.size()))
        return FALSE;
    // Later pictures move down by one: after removing index 1, the old index 2 is drawn as 1.
    l->images.erase(l->images.begin() + index);
    return TRUE;
}
