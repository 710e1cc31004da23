#pragma once
// A program's resources: bitmaps, icons, its string table, menus and dialog
// templates, compiled into the executable by velmo_resources() (see
// cmake/Resources.cmake) and found by numeric identifier. The module handle the
// calls take is not looked at: a program has one set of resources.
//
// Icons are BMP files too. A 32-bit icon whose alpha channel is used shows the
// pixels whose alpha is 128 or more; any other icon is transparent wherever it
// has the colour of its top-left pixel.

#include "platform/types.h"

#include <cstddef>
#include <span>

// LoadImage kinds and flags.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010; // name is a path to a BMP file on this host
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

// Each call makes a new bitmap (DeleteObject frees it); NULL when the
// identifier names no bitmap or its data is not a readable BMP.
HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name);
inline HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    return LoadBitmap(instance, name);
}
// IMAGE_BITMAP gives an HBITMAP, IMAGE_ICON an HICON (as HANDLE). width and
// height, when not 0, give the size wanted; another size is scaled to it by
// the nearest pixel.
HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
inline HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height,
                         UINT flags) {
    return LoadImage(instance, name, type, width, height, flags);
}
HICON LoadIcon(HINSTANCE instance, LPCWSTR name);
inline HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    return LoadIcon(instance, name);
}
BOOL DestroyIcon(HICON icon);

// Copies string id into buffer (at most size - 1 characters, always
// terminated) and returns its length; 0 when there is no such string. With
// size 0, *(LPCWSTR*)buffer receives a pointer to the string itself, which
// lives as long as the program.
int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
inline int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
    return LoadString(instance, id, buffer, size);
}

// A menu from a menu resource: a text of lines
//     ITEM <id> "<text>" [GRAYED] [CHECKED]
//     SEPARATOR
//     POPUP "<text>"   (the items up to the matching END form a submenu)
//     END
// with '#' starting a comment line and the escapes of the string table. Each
// call makes a new menu (DestroyMenu frees it); NULL when there is no such
// resource or a line does not read.
HMENU LoadMenu(HINSTANCE instance, LPCWSTR name);
inline HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    return LoadMenu(instance, name);
}

// Draws an icon at its own size, its transparent pixels left untouched.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
constexpr UINT DI_NORMAL = 0x0003;
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH flickerFreeBrush, UINT flags);

namespace ce {

enum class ResourceKind : int {
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    StringTable = 6, // the whole table as one entry, identifier 0
    Data = 10,
    MenuBar = 16, // a menu bar's buttons (see platform/shell/shell_ui.h)
};

struct ResourceEntry {
    ResourceKind kind;
    int id;
    const unsigned char* data;
    std::size_t size;
};

// The generated resource source of a program registers its table once, before
// main. Later registrations of the same kind and identifier win (tests use
// that to stand in their own data).
void RegisterResources(std::span<const ResourceEntry> entries);

// The bytes of a resource; empty when it does not exist.
std::span<const unsigned char> FindResourceData(ResourceKind kind, int id);

// The identifier a resource name stands for: MAKEINTRESOURCE(n) gives n, a
// string "#n" gives n; -1 otherwise.
int ResourceId(LPCWSTR name);

} // namespace ce
