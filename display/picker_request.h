#pragma once
// The request that whoever opens the currency picker fills in before the
// popup is created: who hears UM_PICKER_CLOSED, where the popup's top-left
// corner goes (screen pixels), and which of the two chosen currencies it
// replaces (0: IndexCurrency1, 1: IndexCurrency2), in which settings.

#include "platform/windows.h"

struct AppSettings;

extern HWND PickerOwner;
extern POINT PickerAnchor;
extern int PickerLine;
extern AppSettings* PickerSettings;
