// The window holders' defaults and routing, and what a dialog holder destroys
// with itself.

#include "holders/dialog_holder.h"
#include "holders/tab_holder.h"
#include "holders/window_holder.h"

#include "device/core/testing/test_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// No handler here produces this value, so a result still equal to it shows that HandleMessage
// wrote nothing.
constexpr LRESULT Untouched = -777;

// A holder whose two handlers say yes and write down what they were given.
template <typename Base> struct Answering : Base {
    using Base::Base;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT& result) override {
        notified.push_back(id);
        // Code 5 gives 42, which shows that the handler's own answer reaches the caller; any other
        // code gives 0, which differs from Untouched and so shows that a zero is written too.
        result = header->code == 5 ? 42 : 0;
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(wParam);
        return true;
    }
    std::vector<WPARAM> notified, commands;
};

// Counts set-up calls, so a test can tell that WM_INITDIALOG reached the virtual hook and not just
// the default branch, which would give the same result of 0.
struct CountingDialogHolder : DialogHolder {
    using DialogHolder::DialogHolder;
    bool OnInitDialog() override {
        ++inits;
        return false; // its value is not used
    }
    int inits = 0;
};

TEST(WindowHolder, PlainHolderHandlesEverythingButCommandsAndNotifications) {
    WindowHolder holder(nullptr);
    EXPECT_EQ(holder.window, nullptr);
    const UINT others[] = {WM_INITDIALOG, WM_PAINT,      WM_TIMER,
                           WM_DRAWITEM,   WM_USER + 120, WM_DESTROY};
    for (UINT message : others) {
        LRESULT result = Untouched;
        EXPECT_TRUE(holder.HandleMessage(message, 3, 4, &result)) << message;
        EXPECT_EQ(result, 0) << message;
        EXPECT_TRUE(holder.HandleMessage(message, 3, 4, nullptr))
            << "no place for the result: " << message;
    }
    LRESULT result = Untouched;
    EXPECT_FALSE(holder.HandleMessage(WM_COMMAND, 1, 0, &result));
    EXPECT_EQ(result, Untouched);
    // The handle is only compared with null, so 0x20 need not be a real window. Because it is not
    // null, the refusal below comes from the default OnNotify and not from the header check.
    NMHDR header{reinterpret_cast<HWND>(0x20), 7, 5};
    EXPECT_FALSE(holder.HandleMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header), &result));
    EXPECT_EQ(result, Untouched);
}

TEST(WindowHolder, RoutesCommandsAndNotificationsToItsHandlers) {
    Answering<WindowHolder> holder(nullptr);
    LRESULT result = Untouched;
    EXPECT_TRUE(holder.HandleMessage(WM_COMMAND, 1142, 0, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(holder.commands, std::vector<WPARAM>{1142});

    struct Case {
        HWND from;
        UINT code;
        bool handled;
        LRESULT result;
    } cases[] = {
        {reinterpret_cast<HWND>(0x20), 5, true, 42},
        {reinterpret_cast<HWND>(0x20), 6, true, 0},
        {nullptr, 5, false, Untouched}, // a header that names no window
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the size checked below counts this row's call alone.
        holder.notified.clear();
        NMHDR header{c.from, 1072, c.code};
        result = Untouched;
        EXPECT_EQ(holder.HandleMessage(WM_NOTIFY, 1072, reinterpret_cast<LPARAM>(&header), &result),
                  c.handled);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(holder.notified.size(), c.handled ? 1u : 0u)
            << "the handler is not asked about a nameless header";
    }
    EXPECT_FALSE(holder.HandleMessage(WM_NOTIFY, 1072, 0, &result)) << "no header at all";
    NMHDR header{reinterpret_cast<HWND>(0x20), 1072, 5};
    // With no place for the result, OnNotify still gets a valid reference, because HandleMessage
    // lends it a local value and copies that out only when the pointer is set.
    EXPECT_TRUE(holder.HandleMessage(WM_NOTIFY, 1072, reinterpret_cast<LPARAM>(&header), nullptr));
}

TEST(DialogHolder, RoutesSetUpAndCommandsAndHandlesTheRestWithZero) {
    // Answering overrides both handlers on top of the counting holder, so one object records
    // set-up, commands and notifications. Its OnNotify would answer 42 to code 5, which makes the
    // 0 checked below proof that it was bypassed.
    Answering<CountingDialogHolder> holder(nullptr);
    LRESULT result = Untouched;
    EXPECT_TRUE(holder.HandleMessage(WM_INITDIALOG, 0, 0, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(holder.inits, 1);
    EXPECT_TRUE(holder.HandleMessage(WM_COMMAND, 1141, 0, &result));
    EXPECT_EQ(result, 1);
    // Notifications are not the dialog holder's to route: handled with zero.
    NMHDR header{reinterpret_cast<HWND>(0x20), 1072, 5};
    result = Untouched;
    EXPECT_TRUE(holder.HandleMessage(WM_NOTIFY, 1072, reinterpret_cast<LPARAM>(&header), &result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(holder.notified.empty());

    // A holder without the Answering overrides, so the command falls through to the inherited
    // OnCommand. Its window stays null, and its destructor therefore has nothing to destroy.
    DialogHolder plain(nullptr);
    result = Untouched;
    EXPECT_FALSE(plain.HandleMessage(WM_COMMAND, 1, 0, &result))
        << "the default OnCommand declines";
    EXPECT_EQ(result, Untouched);
    EXPECT_TRUE(plain.HandleMessage(WM_INITDIALOG, 0, 0, nullptr));
}

// Tests that need real windows share this fixture. GoogleTest builds a new one for each test, so
// the device member exists before SetUp registers the window class that Make depends on.
class HolderWindows : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"HolderTestWindow";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    HWND Make(HWND parent = nullptr) {
        // A parent makes a child window, placed relative to that parent's client area; without one
        // the window is a top-level popup at screen position 10, 20.
        DWORD style = parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
        return CreateWindowEx(0, u"HolderTestWindow", u"", style, 10, 20, 100, 80, parent, nullptr,
                              nullptr, nullptr);
    }
    device::testing::TestDevice dev;
};

TEST_F(HolderWindows, ADialogHolderDestroysItsWindowOnlyWhileItLives) {
    HWND page = Make();
    {
        DialogHolder holder(nullptr);
        holder.window = page;
    }
    EXPECT_FALSE(IsWindow(page));

    // Its window already gone: nothing else is destroyed.
    HWND gone = Make();
    // A bystander that must survive the holder's destructor, which runs with a handle that no
    // longer names a window.
    HWND other = Make();
    {
        DialogHolder holder(nullptr);
        holder.window = gone;
        // The holder is not told of this, so holder.window keeps the dead handle and only the
        // IsWindow check in the destructor stops a second DestroyWindow.
        DestroyWindow(gone);
    }
    EXPECT_TRUE(IsWindow(other));

    // The other holders release nothing.
    {
        WindowHolder plain(nullptr);
        plain.window = other;
        TabHolder tabs(nullptr);
        tabs.window = other;
    }
    EXPECT_TRUE(IsWindow(other));

    // Through the base, on the heap, the dialog holder still ends its window.
    HWND heapPage = Make();
    // Deleting through the base pointer reaches the DialogHolder destructor only because the
    // WindowHolder destructor is virtual; without that the behaviour would be undefined and the
    // page could be left open.
    std::unique_ptr<WindowHolder> held = std::make_unique<DialogHolder>(nullptr);
    held->window = heapPage;
    held.reset();
    EXPECT_FALSE(IsWindow(heapPage));
}

TEST_F(HolderWindows, ATabHolderInsertsTabsByMaskAndConvertsRectangles) {
    HWND top = Make();
    TabHolder holder(nullptr);
    EXPECT_EQ(holder.InsertTab(TCIF_TEXT, 0, u"Settings", 0, 0), -1) << "no tab control yet";
    holder.window = CreateWindowEx(0, WC_TABCONTROL, u"Tab1", WS_CHILD | WS_VISIBLE | TCS_BOTTOM, 5,
                                   6, 80, 60, top, nullptr, nullptr, nullptr);
    ASSERT_NE(holder.window, nullptr);
    EXPECT_EQ(holder.InsertTab(TCIF_TEXT, 0, u"Settings", 0, 0), 0);
    EXPECT_EQ(holder.InsertTab(TCIF_TEXT, 1, u"About", 0, 0), 1);
    // Inserting at 0 pushes Settings to 1 and About to 2. Image 4 is passed without TCIF_IMAGE, so
    // the control must ignore it, while 99 counts because TCIF_PARAM is set.
    EXPECT_EQ(holder.InsertTab(TCIF_TEXT | TCIF_PARAM, 0, u"First", 4, 99), 0);
    EXPECT_EQ(SendMessage(holder.window, TCM_GETITEMCOUNT, 0, 0), 3);
    char16_t text[24];
    TCITEM item;
    // The image is asked for here although it was not set on insertion, so that the control
    // reports its own default.
    item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE;
    item.pszText = text;
    // Tells the control how many characters the buffer holds; pszText must point at writable
    // storage before the message is sent.
    item.cchTextMax = 24;
    SendMessage(holder.window, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(text), u"First");
    EXPECT_EQ(item.lParam, 99);
    EXPECT_EQ(item.iImage, -1) << "the image was not in the mask";

    RECT screen;
    GetWindowRect(holder.window, &screen);
    // The conversion overwrites its argument, so it works on a copy and the screen values stay
    // available for the size checks.
    RECT r = screen;
    holder.ScreenToClientRect(r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // Moving both corners by the same offset keeps the size. The parent is at 10, 20 and the
    // control at 5, 6 inside it, so the screen rectangle 15, 26, 95, 86 becomes 0, 0, 80, 60.
    EXPECT_EQ(r.right, screen.right - screen.left);
    EXPECT_EQ(r.bottom, screen.bottom - screen.top);
}

} // namespace
