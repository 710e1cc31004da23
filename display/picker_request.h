#pragma once
// The request whoever opens the currency picker hands it as the popup's
// creation parameter: who hears UM_PICKER_CLOSED, where the popup's top-left
// corner goes (screen pixels), and which of the two chosen currencies it
// replaces (0: IndexCurrency1, 1: IndexCurrency2), in which settings. The
// opener keeps it for as long as the popup is open.

#include "platform/windows.h"

struct AppSettings;

struct PickerRequest {
    HWND PickerOwner = nullptr;
    POINT PickerAnchor{0, 0};
    int PickerLine = 0;
    AppSettings* PickerSettings = nullptr;
};
