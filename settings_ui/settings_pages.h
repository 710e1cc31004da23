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

// Shows or hides the tax page's two rate fields by the rows now chosen and
// puts their rates in.
void RefreshTaxPageRates();

// The editor works on App.EditBuffer (app/velmo_state.h).
BOOL CALLBACK CurrencyEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
