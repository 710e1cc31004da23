// The desktop window, with SDL's dummy video driver: what a person's mouse and
// keyboard become on the device, and what the window shows.
#include "device/server/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace device;

// Keeps the events in the order of delivery, so a test can check both which messages came and
// their parameters.
struct Recorder : ConnectionSink {
    std::vector<ce::Event> events;
    bool Deliver(const ce::Event& e) override {
        events.push_back(e);
        return true;
    }
};

class PresenterTest : public ::testing::Test {
protected:
    // The video driver is chosen before the presenter opens, since SDL reads the variable when its
    // video starts. The window is at (40, 50), 100 by 100 pixels, and is shown at scale 2. Events
    // caused by creating it are cleared at the end, so each test begins with an empty record.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ServerConfig config;
        config.shell = false;
        server_ = std::make_unique<Server>(config);
        std::string error;
        presenter_ = Presenter::Open(*server_, 2, &error);
        ASSERT_TRUE(presenter_) << error;
        Device& d = server_->device();
        id_ = d.Connect(&sink_, 1);
        hwnd_ = ce::MakeWindowHandle(id_, 1);
        ce::TopLevelAttributes a;
        a.className = u"X";
        a.rect = {40, 50, 140, 150};
        a.style = WS_VISIBLE;
        d.CreateTopLevel(id_, hwnd_, a);
        sink_.events.clear();
    }
    // The presenter was opened on a reference to the server, so it has to go first. The sink is a
    // member of the fixture and outlives both.
    void TearDown() override {
        presenter_.reset();
        server_.reset();
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> m;
        for (auto& e : sink_.events)
            m.push_back(e.message);
        return m;
    }

    std::unique_ptr<Server> server_;
    std::unique_ptr<Presenter> presenter_;
    Recorder sink_;
    std::uint32_t id_ = 0;
    HWND hwnd_ = nullptr;
};

// SDL_Event is a union: motion and button events keep their coordinates in different members, so
// the type decides which one is filled. Any type other than motion is given the left button.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

TEST_F(PresenterTest, LeftButtonIsTheStylusInScreenPixels) {
    // Hover is no stylus: nothing until the button goes down.
    presenter_->Handle(Mouse(SDL_MOUSEMOTION, 100, 120));
    EXPECT_TRUE(sink_.events.empty());
    // Desktop (101, 121) halves to screen (50, 60); less the window's corner (40, 50) that leaves
    // (10, 10). The release at x = 121 gives 60 - 40 = 20.
    presenter_->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 101, 121)); // screen (50, 60)
    presenter_->Handle(Mouse(SDL_MOUSEMOTION, 121, 141));
    presenter_->Handle(Mouse(SDL_MOUSEBUTTONUP, 121, 141));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    ASSERT_EQ(sink_.events.size(), 3u);
    EXPECT_EQ(GET_X_LPARAM(sink_.events[0].lParam), 10)
        << "window coordinates, at half the desktop's";
    EXPECT_EQ(GET_Y_LPARAM(sink_.events[0].lParam), 10);
    EXPECT_EQ(GET_X_LPARAM(sink_.events[2].lParam), 20);
}

TEST_F(PresenterTest, KeysBecomeKeyDownCharKeyUpForTheForegroundWindow) {
    // Keys go to the foreground window, so the test means nothing unless the fixture's window is
    // it.
    ASSERT_EQ(server_->device().Foreground(), hwnd_);
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_7;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "7");
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    // The key event alone yields WM_KEYDOWN; the WM_CHAR for the 7 comes from the text event. Were
    // the key to make a character as well, the list below would hold two of them.
    presenter_->Handle(down);
    presenter_->Handle(text);
    presenter_->Handle(up);
    // Return types no text on the desktop; the handheld's keyboard makes '\r'.
    SDL_Event enter{};
    enter.type = SDL_KEYDOWN;
    enter.key.keysym.sym = SDLK_RETURN;
    presenter_->Handle(enter);
    // Return has no text event here, so its single key event must account for both of the last two
    // messages.
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(sink_.events[0].wParam, WPARAM{'7'});
    EXPECT_EQ(sink_.events[1].wParam, WPARAM{u'7'});
    EXPECT_EQ(sink_.events[3].wParam, WPARAM{0x0D});
    EXPECT_EQ(sink_.events[4].wParam, WPARAM{u'\r'});
    // Text beyond ASCII arrives as UTF-16.
    sink_.events.clear();
    // Three UTF-8 bytes must become one event holding one UTF-16 unit, not an event per byte.
    std::strcpy(text.text.text, "\xe2\x82\xac");
    presenter_->Handle(text);
    ASSERT_EQ(sink_.events.size(), 1u);
    EXPECT_EQ(sink_.events[0].wParam, WPARAM{0x20AC});
}

TEST_F(PresenterTest, DesktopClipboardReachesTheDeviceAndBack) {
    server_->DesktopClipboard(u"from the desktop");
    EXPECT_EQ(server_->device().ClipboardText(), u"from the desktop");
    // The other direction: text from the device lands in SDL's clipboard, which holds UTF-8, so
    // the euro sign is compared as three bytes.
    presenter_->ClipboardChanged(u"1 234,5 \u20ac");
    char* text = SDL_GetClipboardText();
    ASSERT_TRUE(text);
    EXPECT_STREQ(text, "1 234,5 \xe2\x82\xac");
    // SDL hands out a copy that the caller must release with SDL_free.
    SDL_free(text);
}

TEST_F(PresenterTest, WindowShowsTheScreenScaledWithoutBlending) {
    Device& d = server_->device();
    ce::PixelView s = d.SurfaceOf(hwnd_);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.row(y)[x] =
                ((x + y) & 1) ? 0x00FF0000u : 0x000000FFu; // a checkerboard blurs if filtered
    // The pixels were written straight into the window's surface, so the device is told which area
    // changed before it composes. The rectangle is in window coordinates and covers the whole
    // window.
    d.Damage(hwnd_, {0, 0, 100, 100});
    server_->Compose();
    std::vector<std::uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(presenter_->Capture(shown, w, h));
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 640);
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differ += (shown[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) !=
                      d.ScreenPixel(x / 2, y / 2);
    EXPECT_EQ(differ, 0);
}

} // namespace
