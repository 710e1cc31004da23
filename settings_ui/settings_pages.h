#pragma once
// The settings window's pages and the currency editor: their procedures and
// the little they know of one another.

#include "currency/app_settings.h"
#include "platform/windows.h"

// The page procedures, each for its template (settings_ids.h).
BOOL CALLBACK TaxPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK CurrencyListPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK PropertiesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK AboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The tax page of the open settings window; the currency list refreshes its
// rate fields after an edit or a deletion.
extern HWND TaxPageWindow;
// Shows or hides the tax page's two rate fields by the rows now chosen and
// puts their rates in.
void RefreshTaxPageRates();

// The record the currency editor works on: filled by the list page before it
// runs the editor and read back afterwards. The editor writes it only when its
// ok finds the fields complete.
extern CurrencyRecord EditBuffer;
BOOL CALLBACK CurrencyEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
