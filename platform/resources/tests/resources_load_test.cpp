// Loading the resources compiled into this test program (see
// tests/data/TestResources.cmake): bitmaps 501 and 502 and icon 503, made
// at build time, and the string table tests/data/strings.txt.

#include "platform/gdi/tests/gdi_test_canvas.h"
#include "platform/resources/bmp.h"
#include "platform/resources/image_list.h"
#include "platform/resources/resources.h"
#include "platform/windowing/menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// A bitmap selected into a memory context of its own.
class Loaded {
public:
    // Takes over the bitmap, which the caller must not delete afterwards. The handle should
    // already be checked for NULL, as the tests do before they make one.
    explicit Loaded(HBITMAP bitmap) : bitmap_(bitmap), dc_(CreateCompatibleDC(nullptr)) {
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Loaded() {
        // The order matters: the bitmap has to be out of the context before it is deleted, since
        // GDI does not delete a bitmap that is still selected.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    // A copy would free the same context and bitmap a second time.
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    HDC dc() const { return dc_; }
    BITMAP Info() const {
        // Zeroed first, so a failed GetObject shows up as a size of 0 instead of stray values.
        BITMAP b{};
        GetObject(bitmap_, sizeof b, &b);
        return b;
    }

private:
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ old_;
};

TEST(ResourcesBitmap, LoadBitmapReadsTheCompiledFile) {
    HBITMAP bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(501));
    ASSERT_NE(bitmap, nullptr);
    Loaded grid(bitmap);
    EXPECT_EQ(grid.Info().bmWidth, 5);
    EXPECT_EQ(grid.Info().bmHeight, 3);
    // The same formula Grid24 writes, with y counted from the top although the file stores its
    // bottom row first. Pixel (4, 2), for instance, is RGB(160, 200, 13).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(GetPixel(grid.dc(), x, y), RGB(40 * x, 100 * y, 7 + x + y)) << x << "," << y;
}

TEST(ResourcesBitmap, EachLoadIsANewBitmap) {
    HBITMAP a = LoadBitmap(nullptr, MAKEINTRESOURCE(501));
    HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(501));
    EXPECT_NE(a, b);
    // Both deletes must succeed, which they could not if the two loads shared one object.
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
}

TEST(ResourcesBitmap, LoadImageByNumberStringAndFromAFile) {
    // The text "#501" names the same resource as MAKEINTRESOURCE(501).
    HANDLE byName = LoadImage(nullptr, u"#501", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(byName, nullptr);
    Loaded named(static_cast<HBITMAP>(byName));
    EXPECT_EQ(named.Info().bmWidth, 5);

    const auto path = std::filesystem::temp_directory_path() / "velmo_resources_load_test.bmp";
    {
        ce::Picture p{2, 1, {0x00AABBCC, 0x00010203}, {}};
        const auto bytes = ce::EncodeBmp(p);
        // The inner block ends the stream's life, so the file is flushed and closed before
        // LoadImage opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::u16string widePath(path.u16string());
    HANDLE fromFile = LoadImage(nullptr, widePath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    // Removed ahead of the assert, so a failed load leaves no file behind. The bitmap must not
    // need the file any more by then.
    std::filesystem::remove(path);
    ASSERT_NE(fromFile, nullptr);
    Loaded file(static_cast<HBITMAP>(fromFile));
    // A Picture keeps red in its high colour byte and a COLORREF in its lowest, so this also
    // catches a missing swap.
    EXPECT_EQ(GetPixel(file.dc(), 0, 0), RGB(0xAA, 0xBB, 0xCC));
}

TEST(ResourcesBitmap, LoadImageScalesToTheSizeAskedFor) {
    HANDLE image = LoadImage(nullptr, MAKEINTRESOURCE(501), IMAGE_BITMAP, 10, 6, 0);
    ASSERT_NE(image, nullptr);
    Loaded big(static_cast<HBITMAP>(image));
    EXPECT_EQ(big.Info().bmWidth, 10);
    EXPECT_EQ(big.Info().bmHeight, 6);
    // Each source pixel covers 2 x 2 here: (9, 5) comes from (4, 2), and (1, 1) below from (0, 0).
    EXPECT_EQ(GetPixel(big.dc(), 9, 5), RGB(40 * 4, 100 * 2, 7 + 4 + 2));
    EXPECT_EQ(GetPixel(big.dc(), 1, 1), RGB(0, 0, 7));
}

TEST(ResourcesBitmap, UnknownIdentifiersGiveNull) {
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(9999)), nullptr);
    // Neither a MAKEINTRESOURCE number nor "#n", so it stands for no identifier.
    EXPECT_EQ(LoadBitmap(nullptr, u"NotANumber"), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(501)), nullptr); // a bitmap, not an icon
    // 77 is none of the image kinds; the identifier alone does not make the call succeed.
    EXPECT_EQ(LoadImage(nullptr, MAKEINTRESOURCE(501), 77, 0, 0, 0), nullptr);
}

TEST(ResourcesBitmap, DataThatIsNotABmpIsRefused) {
    // Begins like a BMP but ends inside the file header. It is static because the entry holds a
    // pointer to the bytes, not the bytes themselves.
    static const unsigned char junk[] = {'B', 'M', 1, 2, 3};
    const ce::ResourceEntry entry{ce::ResourceKind::Bitmap, 7001, junk, sizeof junk};
    ce::RegisterResources({&entry, 1});
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(7001)), nullptr);
}

TEST(ResourcesString, LoadStringCopiesAndTerminates) {
    WCHAR buffer[64];
    // The returned length leaves out the terminator.
    EXPECT_EQ(LoadString(nullptr, 303, buffer, 64), 5);
    EXPECT_EQ(std::u16string(buffer), u"Velmo");
    EXPECT_EQ(LoadString(nullptr, 302, buffer, 64), 21);
    EXPECT_EQ(std::u16string(buffer), u"Exit and close Velmo?");
    EXPECT_EQ(LoadString(nullptr, 304, buffer, 64), 22);
    EXPECT_EQ(std::u16string(buffer), u"Tab\tand \"quotes\" and \\");
    EXPECT_EQ(LoadString(nullptr, 305, buffer, 64), 1);
    EXPECT_EQ(std::u16string(buffer), u" ");
    // Seven characters, though the same text would take 11 bytes in UTF-8: the length counts
    // UTF-16 units.
    EXPECT_EQ(LoadString(nullptr, 306, buffer, 64), 7);
    EXPECT_EQ(std::u16string(buffer), u"Grüße €");
}

TEST(ResourcesString, ALongStringIsCutToTheBuffer) {
    WCHAR buffer[5];
    // Four characters and the terminator fill the buffer. The result is what was copied, not the
    // full length of 21.
    EXPECT_EQ(LoadString(nullptr, 302, buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), u"Exit");
}

TEST(ResourcesString, MissingStringGivesZeroAndAnEmptyBuffer) {
    // Starts with text in it, so the check below proves that the call wrote the terminator.
    WCHAR buffer[8] = u"junk";
    EXPECT_EQ(LoadString(nullptr, 4242, buffer, 8), 0);
    EXPECT_EQ(buffer[0], u'\0');
}

TEST(ResourcesString, SizeZeroHandsOutThePointer) {
    LPCWSTR text = nullptr;
    // With size 0 the buffer argument is really the address of a pointer, hence the cast.
    EXPECT_EQ(LoadString(nullptr, 303, reinterpret_cast<LPWSTR>(&text), 0), 5);
    ASSERT_NE(text, nullptr);
    // Compared by the returned length, so the test does not rely on a terminator after the string.
    EXPECT_EQ(std::u16string(text, 5), u"Velmo");
}

TEST(ResourcesMenu, LoadMenuBuildsTheItemsInOrder) {
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(601));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 0), 40106u);
    EXPECT_EQ(GetMenuItemID(menu, 1), 40104u);
    EXPECT_EQ(GetMenuItemID(menu, 4), 40105u);
    // CheckMenuItem returns the state before the change, so MF_CHECKED here means the item was
    // loaded checked. EnableMenuItem below is used the same way.
    EXPECT_EQ(CheckMenuItem(menu, 40104, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(menu, 40106, MF_BYCOMMAND | MF_ENABLED), MF_ENABLED);
    EXPECT_TRUE(DestroyMenu(menu));
    // Destroying the first menu must not harm the resource: a second load builds a fresh one.
    HMENU again = LoadMenu(nullptr, MAKEINTRESOURCE(601));
    EXPECT_NE(again, nullptr);
    DestroyMenu(again);
}

TEST(ResourcesMenu, AMenuThatDoesNotReadGivesNull) {
    static const char* const texts[] = {
        "ITEM 1 \"&Open\"\nPOPUP \"More\"\nITEM 2 \"x\"\n", // a POPUP without END
        "ITEM 1 \"&Open\"\nEND\n",                          // an END without POPUP
        "ITEM one \"&Open\"\n",                             // no identifier
        "ITEM 1 \"&Open\" BOLD\n",                          // no such flag
        "ITEM 1 \"&Open\n",                                 // the text is not closed
    };
    // Each text gets an identifier of its own, 7100 to 7104, so none depends on replacing an
    // earlier entry.
    int id = 7100;
    for (const char* text : texts) {
        const ce::ResourceEntry entry{ce::ResourceKind::Menu, id,
                                      reinterpret_cast<const unsigned char*>(text),
                                      std::strlen(text)};
        ce::RegisterResources({&entry, 1});
        EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(id)), nullptr) << text;
        ++id;
    }
    EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(9999)), nullptr);
}

TEST(ResourcesIcon, DrawIconLeavesTransparentPixels) {
    HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(503));
    ASSERT_NE(icon, nullptr);
    // The canvas is one pixel larger than the 4 x 2 icon on each side but the bottom. In the
    // icon's second row pixels 0 and 2 are transparent, so canvas columns 1 and 3 stay red.
    TestCanvas canvas(6, 3, kRed);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 1, 1, icon));
    const COLORREF green = RGB(0, 200, 0), blue = RGB(0, 0, 220);
    EXPECT_EQ(canvas.Art(0, 0, 6, 3, {{kRed, '.'}, {green, 'g'}, {blue, 'b'}}),
              Lines({"......", ".gggg.", "..b.b."}));
    EXPECT_TRUE(DestroyIcon(icon));
    // A handle already destroyed must be recognised and refused, not freed again.
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST(ResourcesImageList, LoadImageCutsTheStripAndMasksTheTopLeftColour) {
    HIMAGELIST list =
        ImageList_LoadImage(nullptr, MAKEINTRESOURCE(502), 16, 0, CLR_DEFAULT, IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int w = 0, h = 0;
    ImageList_GetIconSize(list, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);

    TestCanvas canvas(16, 16);
    ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(canvas.Count(kBlack), 16);  // the 4 x 4 square
    EXPECT_EQ(canvas.Count(kWhite), 240); // magenta was transparent
    // The count inside the square equals the count on the whole canvas, so no black lies
    // elsewhere. The right and bottom edges are exclusive.
    EXPECT_EQ(canvas.Count(kBlack, 2, 2, 6, 6), 16);

    // Without this the black square of picture 0 would still be there under picture 1.
    canvas.Clear(kWhite);
    ImageList_Draw(list, 1, canvas.dc(), 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(canvas.Count(kRed), 16);
    EXPECT_EQ(canvas.Count(kRed, 8, 0, 9, 16), 16);
    // Two pictures have indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_FALSE(ImageList_Draw(list, 2, canvas.dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
}

TEST(ResourcesImageList, LoadingAndDestroyingOnEveryPaintLeavesNothingBehind) {
    // Compared with the count at the start, not with 0, because other objects may be alive
    // already.
    const int before = ce::LiveGdiObjectCount();
    for (int paint = 0; paint < 3; ++paint) {
        HIMAGELIST list =
            ImageList_LoadImage(nullptr, MAKEINTRESOURCE(502), 16, 0, CLR_DEFAULT, IMAGE_BITMAP, 0);
        ASSERT_NE(list, nullptr);
        ImageList_Destroy(list);
    }
    EXPECT_EQ(ce::LiveGdiObjectCount(), before);
}

TEST(ResourcesImageList, AddMaskedAndNormalDrawingWithABackground) {
    TestCanvas art(4, 2, kBlue);
    SetPixel(art.dc(), 0, 0, kBlack);
    SetPixel(art.dc(), 3, 1, kBlack);
    HIMAGELIST list = ImageList_Create(2, 2, ILC_MASK | ILC_COLOR32, 2, 0);
    // The canvas's bitmap is selected into its context; adding copies it.
    EXPECT_EQ(ImageList_AddMasked(list, art.bitmap(), kBlue), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);

    TestCanvas canvas(4, 2, kRed);
    ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_NORMAL); // no background colour: transparent
    // Set between the two draws on purpose: picture 0 lets the red through, while picture 1 has
    // its transparent pixels filled with white.
    ImageList_SetBkColor(list, kWhite);
    ImageList_Draw(list, 1, canvas.dc(), 2, 0, ILD_NORMAL);
    EXPECT_EQ(canvas.Art(0, 0, 4, 2, {{kRed, 'r'}, {kBlack, '#'}, {kWhite, 'w'}}),
              Lines({"#rww", "rrw#"}));
    ImageList_Destroy(list);
}

TEST(ResourcesImageList, AddWithAMaskBitmap) {
    TestCanvas picture(2, 1, kBlue);
    // Black in the mask means opaque, so the first pixel is drawn blue and the second leaves the
    // red canvas as it was.
    TestCanvas mask(2, 1, kBlack);
    SetPixel(mask.dc(), 1, 0, kWhite); // white: transparent
    HIMAGELIST list = ImageList_Create(2, 1, ILC_MASK, 1, 0);
    EXPECT_EQ(ImageList_Add(list, picture.bitmap(), mask.bitmap()), 0);
    TestCanvas canvas(2, 1, kRed);
    ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(canvas.Art(0, 0, 2, 1, {{kRed, 'r'}, {kBlue, 'b'}}), Lines({"br"}));
    ImageList_Destroy(list);
}

} // namespace
