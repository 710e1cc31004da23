#include "settings_ui/page_title.h"

#include "app/velmo_state.h"
#include "display/display_panel.h"

constexpr COLORREF TitleBlue = RGB(0, 0, 255);

void PaintPageTitle(HDC dc, int labelStringId) {
    WCHAR label[TabLabelSize] = {0};
    LoadString(App.Instance, labelStringId, label, TabLabelSize);

    HPEN pen = CreatePen(PS_SOLID, 2, TitleBlue);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 4, 18, nullptr);
    LineTo(dc, 226, 18);

    HFONT font = CreateDisplayFont(u"Tahoma", 12, FW_BOLD);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, TitleBlue);
    RECT area = {10, 0, 100, 15};
    DrawText(dc, label, -1, &area, 0);

    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(pen);
    DeleteObject(font);
}

BOOL PaintTitleOnly(HWND page, int labelStringId) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(page, &ps);
    PaintPageTitle(dc, labelStringId);
    EndPaint(page, &ps);
    return TRUE;
}
