#pragma once
// The currency picker: a small popup list of every currency (dialog template
// 165) that opens at the anchor of the request it is created with
// (display/picker_request.h). A tap on a row makes that row the chosen
// currency of the request's line and tells the owner with UM_PICKER_CLOSED
// (wParam 1); the popup losing the activation tells the owner too (wParam 0)
// and changes nothing. The owner destroys the popup on either.

#include "currency/app_settings.h"
#include "display/display_panel.h"
#include "display/list_view_holder.h"
#include "display/picker_request.h"
#include "platform/windows.h"

constexpr int PickerTemplate = 165;
constexpr int PickerListId = 1072;

// Opens the popup for the request, owned by its PickerOwner, choosing into its
// PickerSettings; the popup, or null when it could not be made. The request
// must stay as it is while the popup is open.
HWND OpenCurrencyPicker(HINSTANCE instance, const PickerRequest& request);

// The popup's dialog procedure; it lists and chooses into the request's
// PickerSettings (the WM_INITDIALOG lParam, a PickerRequest*).
BOOL CALLBACK CurrencyPickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Where a popup of this size goes for an anchor: its top-left at the anchor,
// moved left or up to end at the screen's edge, and never off its left or top.
POINT PickerPlacement(POINT anchor, int width, int height);

// The picker's list holder (made on first use).
ListViewHolder& PickerListHolder();
