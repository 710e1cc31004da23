// A dialog's controls by identifier: their texts, numbers, check marks and
// messages.

#include "platform/dialogs/dialog.h"

#include "platform/dialogs/dialog_controls.h"

#include <string>

// TRUE says only that the control exists; the result of WM_SETTEXT is dropped.
BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return FALSE;
    SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return TRUE;
}

UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr || buffer == nullptr || size <= 0) {
        // A missing control still leaves an empty string, so the caller never reads an unset
        // buffer.
        if (buffer != nullptr && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(SendMessage(control, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

// The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295" when
// not.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, std::u16string(digits.begin(), digits.end()).c_str());
}

// Blanks, an optional minus sign when signed, then decimal digits to the end.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Cleared first, so that each early return below reports failure; the 0 returned with it could
    // also be a real number.
    if (translated != nullptr)
        *translated = FALSE;
    char16_t text[32]{};
    UINT length = GetDlgItemText(dialog, id, text, 32);
    std::u16string_view s(text, length);
    while (!s.empty() && s.front() == u' ')
        s.remove_prefix(1);
    // Unsigned, the minus stays in the text and the digit loop refuses it.
    bool negative = isSigned && !s.empty() && s.front() == u'-';
    if (negative)
        s.remove_prefix(1);
    if (s.empty())
        return 0;
    long long value = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        // Checked at each digit, so value cannot overflow however long the text. The signed limit
        // is one above the largest int, to let -2147483648 through.
        if (value > (isSigned ? 0x80000000LL : 0xFFFFFFFFLL))
            return 0;
    }
    if (negative)
        value = -value;
    // Without its minus, 2147483648 passed the loop but does not fit an int.
    if (isSigned && value > 0x7FFFFFFFLL)
        return 0;
    if (translated != nullptr)
        *translated = TRUE;
    // A negative number wraps: -1 comes back as 0xFFFFFFFF, for the caller to cast to int.
    return static_cast<UINT>(value);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessage(control, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return FALSE;
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing button gives 0, the same as BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (firstId > lastId)
        return FALSE;
    // Identifiers without a control are skipped; a checkId outside the range leaves the whole
    // group unchecked.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND control = GetDlgItem(dialog, id))
            SendMessage(control, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
