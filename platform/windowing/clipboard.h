#pragma once
// The clipboard: Unicode text only, kept by the device so that every program
// shares it. Memory handed to SetClipboardData belongs to the clipboard from
// then on; the text GetClipboardData returns stays valid until the clipboard
// is emptied or closed.

#include "platform/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// Only one program opens the clipboard at a time on the handheld; here the
// device's clipboard is replaced whole, so opening only fails while this
// program already has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// data is LocalAlloc'ed memory holding zero-terminated UTF-16 text.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
