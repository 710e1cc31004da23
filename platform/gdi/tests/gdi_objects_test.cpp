// Selecting, deleting and describing GDI objects.

#include "platform/gdi/tests/gdi_test_canvas.h"
#include "platform/gdi/text.h"

#include <gtest/gtest.h>

namespace {

// These tests pin down the life cycle of GDI objects: what selecting returns, when deleting
// succeeds, and what the describing calls report. Most follow the same order, which the
// implementation enforces: create an object, select it while keeping the returned one, put that
// one back, then delete. A selected object refuses deletion, so a step out of order shows up as a
// failed expectation or as a raised live object count. Later tests cover system colours, the
// screen context, which cannot be drawn on, and the clip rectangle.
TEST(GdiObjects, SelectObjectReturnsWhatItReplaces) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateCompatibleBitmap(dc, 3, 3);
    HBITMAP b = CreateCompatibleBitmap(dc, 5, 5);
    // A new memory context already holds a bitmap, so the first selection returns a non-null
    // object. It has to go back in before both a and b can be deleted.
    HGDIOBJ placeholder = SelectObject(dc, a);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, placeholder), b);

    HPEN pen = CreatePen(PS_SOLID, 3, kRed);
    HGDIOBJ stockPen = SelectObject(dc, pen);
    EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(SelectObject(dc, stockPen), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));

    // All three are out of the context by now, which is what lets each deletion report success.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, ABitmapIsHeldByOneContextAtATime) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 2, 2);
    HGDIOBJ old = SelectObject(first, bitmap);
    // The first context still holds the bitmap, so the second refuses it with null. Once the first
    // has its old bitmap back, the same call succeeds.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    SelectObject(first, old);
    HGDIOBJ old2 = SelectObject(second, bitmap);
    EXPECT_NE(old2, nullptr);
    SelectObject(second, old2);
    DeleteObject(bitmap);
    DeleteDC(first);
    DeleteDC(second);
}

TEST(GdiObjects, ASelectedObjectIsNotDeletedUntilItIsPutBack) {
    TestCanvas canvas(2, 2);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(canvas.dc(), brush);
    EXPECT_FALSE(DeleteObject(brush));
    Rectangle(canvas.dc(), 0, 0, 2, 2); // the brush still works
    SelectObject(canvas.dc(), old);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)); // gone now
    // Type 0 means the handle no longer names an object, which also explains the failed second
    // deletion.
    EXPECT_EQ(GetObjectType(brush), 0u);
}

TEST(GdiObjects, DeletingAContextReleasesWhatItHeld) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    SelectObject(dc, bitmap);
    EXPECT_FALSE(DeleteObject(bitmap));
    // The bitmap is deliberately left selected: deleting the context is the other way to end its
    // hold, besides selecting something else.
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(GdiObjects, StockObjectsSurviveDeletion) {
    for (int which :
         {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT}) {
        HGDIOBJ object = GetStockObject(which);
        ASSERT_NE(object, nullptr) << which;
        // Deleting a stock object reports success but does nothing, so code that deletes whatever
        // it was handed does no harm. The next two checks show that the handle stays the same and
        // still has a type.
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_EQ(GetStockObject(which), object);
        EXPECT_NE(GetObjectType(object), 0u);
    }
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
}

TEST(GdiObjects, NothingLeaksFromADrawingStep) {
    // The count is compared relative to this value, because other objects may be alive when the
    // test starts.
    const int before = ce::LiveGdiObjectCount();
    {
        TestCanvas canvas(10, 10);
        HPEN pen = CreatePen(PS_SOLID, 2, kBlue);
        HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
        HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
        HGDIOBJ oldFont = SelectObject(canvas.dc(), font);
        MoveToEx(canvas.dc(), 0, 0, nullptr);
        LineTo(canvas.dc(), 9, 9);
        SelectObject(canvas.dc(), oldPen);
        SelectObject(canvas.dc(), oldFont);
        DeleteObject(pen);
        DeleteObject(font);
        // Pen and font are gone here, while the canvas lives until the closing brace. Its
        // destructor accounts for the last two.
        EXPECT_EQ(ce::LiveGdiObjectCount(), before + 2); // the canvas's context and bitmap
    }
    EXPECT_EQ(ce::LiveGdiObjectCount(), before);
}

TEST(GdiObjects, GetObjectDescribesBitmapsPensAndBrushes) {
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 7, 3);
    BITMAP info{};
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 7);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // A row takes 7 pixels of 4 bytes each, 28 in total.
    EXPECT_EQ(info.bmWidthBytes, 28);
    EXPECT_EQ(GetObject(bitmap, 4, &info), 0); // too small a buffer
    DeleteObject(bitmap);

    HPEN pen = CreatePen(PS_SOLID, 2, kBlue);
    LOGPEN lp{};
    GetObject(pen, sizeof lp, &lp);
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, kBlue);
    DeleteObject(pen);

    HFONT font = CreateFont(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    LOGFONT lf{};
    GetObject(font, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -10);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
    DeleteObject(font);
}

TEST(GdiObjects, CreateBitmapTakesThirtyTwoBitRows) {
    // Bitmap rows hold 0x00RRGGBB, whereas a COLORREF holds red in its lowest byte. The first
    // value, 0x00FF0000, must therefore read back as RGB(255, 0, 0), not as blue.
    const std::uint32_t rows[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, rows);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    // Eight bits per pixel is not a supported depth, so creation fails with null.
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
}

TEST(GdiSystem, ColoursAndScreenFacts) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_NE(GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_WINDOW));
    EXPECT_NE(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    LOGBRUSH lb{};
    GetObject(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 240);
    EXPECT_EQ(GetDeviceCaps(nullptr, VERTRES), 320);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
}

TEST(GdiScreenDC, AnswersQuestionsAndMakesCompatibleObjectsButDrawsNowhere) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetObjectType(screen), OBJ_DC);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    // The screen context has no surface to draw on, so both writing and reading a pixel give
    // CLR_INVALID.
    EXPECT_EQ(SetPixel(screen, 0, 0, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 3);
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_NE(old, nullptr);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    // A context from GetDC is given back with ReleaseDC; DeleteDC refuses it and leaves it valid
    // for the next line.
    EXPECT_FALSE(DeleteDC(screen));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(GdiClip, IntersectClipRectKeepsDrawingInsideUntilReset) {
    TestCanvas canvas(6, 3);
    EXPECT_EQ(IntersectClipRect(canvas.dc(), 2, 0, 4, 3), SIMPLEREGION);
    RECT all{0, 0, 6, 3};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT box{};
    GetClipBox(canvas.dc(), &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 0), CLR_INVALID); // outside the clip
    // The clip must go before the canvas is read: GetPixel gives CLR_INVALID outside it, which Art
    // would show as '?'. The row then proves that the first fill reached columns 2 and 3 only.
    SelectClipRgn(canvas.dc(), nullptr);
    EXPECT_EQ(canvas.Art(0, 0, 6, 1, InkOnWhite()), Lines({"..##.."}));
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // With the clip gone the same fill covers all 6 x 3 = 18 pixels.
    EXPECT_EQ(canvas.Count(kBlack), 18);
}

} // namespace
