// A test program: one window of class CE_TEST_PEER titled by its first
// argument, which finds the peer named by its second argument and talks to it
// with posted messages. What happened shows in the title of a hidden status
// window (class CE_TEST_STATUS), which the test reads through automation.
#include "device/automation/testing/peers.h"
#include "platform/kernel/utf.h"
#include "platform/windows.h"

#include <cstdlib>
#include <string>

namespace {

std::u16string gName;
std::u16string gOther;
COLORREF gColour = RGB(200, 200, 200);
HWND gStatus = nullptr;
int gPings = 0;
std::u16string gTyped;
bool gWatchSip = false; // its status then tells of the button only
bool gNotifyIcon = false;
std::u16string gIconTaps;
bool gIgnoreClose = false; // a program that will not be closed

void Status(const std::u16string& text) {
    std::u16string t = gName + u": " + text;
    SetWindowText(gStatus, t.c_str());
}

HWND Other() {
    return FindWindow(peers::kPeerClass, gOther.c_str());
}

LRESULT CALLBACK PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH b = CreateSolidBrush(gColour);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !gWatchSip)
            Status(GetForegroundWindow() == hwnd ? u"active, foreground agrees"
                                                 : u"active, foreground disagrees");
        return 0;
    case peers::kFindAndPing: {
        HWND other = Other();
        Status(other == nullptr                         ? u"no peer"
               : PostMessage(other, peers::kPing, 0, 0) ? u"sent ping"
                                                        : u"ping refused");
        return 0;
    }
    case peers::kPing: {
        ++gPings;
        HWND other = Other();
        bool sent = other != nullptr && PostMessage(other, peers::kPong, 0, 0);
        Status(u"got ping " + ce::Utf8ToUtf16(std::to_string(gPings)) +
               (sent ? u", sent pong" : u", no pong"));
        return 0;
    }
    case peers::kPong:
        Status(u"got pong");
        return 0;
    case peers::kGiveForeground: {
        HWND other = Other();
        bool set = other != nullptr && SetForegroundWindow(other);
        bool agrees = GetForegroundWindow() == other;
        Status(set && agrees ? u"gave foreground, agrees" : u"gave foreground, disagrees");
        return 0;
    }
    case peers::kAlive:
        Status(u"alive");
        return 0;
    case WM_CHAR:
        gTyped.push_back(static_cast<char16_t>(wParam));
        Status(u"typed " + gTyped);
        return 0;
    case peers::kRepaint:
        gColour = RGB((wParam >> 16) & 0xFF, (wParam >> 8) & 0xFF, wParam & 0xFF);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        // A tap changes the picture, so that a test (or the latency benchmark)
        // can see the stylus reach the program and the pixels come back.
        gColour ^= 0x00FFFFFF;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
        Status(u"tapped at " + ce::Utf8ToUtf16(std::to_string(GET_X_LPARAM(lParam))) + u"," +
               ce::Utf8ToUtf16(std::to_string(GET_Y_LPARAM(lParam))));
        return 0;
    case peers::kIconTap:
        // The icon's identifier and what the pen did, as the shell says it.
        gIconTaps += ce::Utf8ToUtf16(std::to_string(wParam) + ":" + std::to_string(lParam) + " ");
        Status(u"icon " + gIconTaps);
        return 0;
    case WM_CLOSE:
        if (gIgnoreClose) {
            Status(u"ignored close");
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Watching the input-panel button the way the launcher does: its procedure
// replaced, every message passed on to the one before.
WNDPROC gSipPrevious = nullptr;
LRESULT CALLBACK SipWatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_WINDOWPOSCHANGED) {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos->flags & SWP_SHOWWINDOW)
            Status(u"sip shown");
        else if (pos->flags & SWP_HIDEWINDOW)
            Status(u"sip hidden");
    }
    return CallWindowProc(gSipPrevious, hwnd, msg, wParam, lParam);
}

} // namespace

// ce-test-peer NAME OTHER X Y W H [RRGGBB] [--watch-sip] [--notify-icon] [--ignore-close]
// With no arguments (started from a shortcut) it is "Startup", alone.
int main(int argc, char** argv) {
    const char* defaults[] = {argv[0], "Startup", "none", "0", "30", "60", "60"};
    if (argc == 1) {
        argv = const_cast<char**>(defaults);
        argc = 7;
    }
    if (argc < 7)
        return 2;
    for (int i = 7; i < argc; ++i) {
        gWatchSip |= std::string(argv[i]) == "--watch-sip";
        gNotifyIcon |= std::string(argv[i]) == "--notify-icon";
        gIgnoreClose |= std::string(argv[i]) == "--ignore-close";
    }
    gName = ce::Utf8ToUtf16(argv[1]);
    gOther = ce::Utf8ToUtf16(argv[2]);
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]), w = std::atoi(argv[5]),
              h = std::atoi(argv[6]);
    if (argc > 7 && argv[7][0] != '-') {
        unsigned long c = std::strtoul(argv[7], nullptr, 16);
        gColour = RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = PeerProc;
    wc.lpszClassName = peers::kPeerClass;
    RegisterClass(&wc);
    WNDCLASS sc{};
    sc.lpfnWndProc = DefWindowProc;
    sc.lpszClassName = peers::kStatusClass;
    RegisterClass(&sc);
    std::u16string started = gName + u": started";
    gStatus =
        CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, peers::kStatusClass, started.c_str(),
                       WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND hwnd = CreateWindowEx(0, peers::kPeerClass, gName.c_str(), WS_POPUP | WS_VISIBLE, x, y, w,
                               h, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd || !gStatus)
        return 1;
    UpdateWindow(hwnd);
    if (gWatchSip) {
        HWND sip = FindWindow(u"MS_SIPBUTTON", nullptr);
        if (sip) {
            gSipPrevious = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(sip, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SipWatch)));
            SetWindowPos(sip, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        }
        Status(sip ? u"watching sip" : u"no sip");
    }
    if (gNotifyIcon) {
        NOTIFYICONDATA icon{sizeof(NOTIFYICONDATA),
                            hwnd,
                            peers::kIconId,
                            NIF_MESSAGE,
                            peers::kIconTap,
                            nullptr,
                            {}};
        Status(Shell_NotifyIcon(NIM_ADD, &icon) ? u"icon added" : u"no icon");
    }
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return static_cast<int>(m.wParam);
}
