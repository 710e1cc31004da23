// The About tab: the program's icon, name and version, under the page title.

#include "settings_ui/settings_pages.h"

#include "app/velmo_state.h"
#include "settings_ui/page_title.h"

BOOL CALLBACK AboutPageProc(HWND page, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_PAINT:
        return PaintTitleOnly(page, StringAboutTitle);
    case WM_INITDIALOG:
        return TRUE;
    }
    return FALSE;
}
