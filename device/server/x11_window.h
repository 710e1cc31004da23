#pragma once
// The desktop window straight on the X server: the screen in a shared-memory
// image (a plain image where the server has no shared memory), only the
// changed rectangle sent, the clipboard served and read through the server's
// selections. The server enlarges the screen by a whole number (XRender,
// nearest neighbour) where it can; elsewhere the image holds the enlarged
// screen. It needs nothing but Xlib and its extensions, so it opens in a
// fraction of the time SDL and the libraries it pulls in take.

#include "device/server/desktop_pen.h"
#include "device/server/desktop_window.h"
#include "device/server/viewport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace device {

// A selection's value as the X server hands it over.
struct SelectionValue {
    Atom type = None;
    int format = 0;
    std::string bytes;
};

class X11Window final : public DesktopWindow {
public:
    // Opens the window without taking the device's side yet (see WindowOpening);
    // nullptr (with `error`) when the display cannot be had or shows no
    // 24-bit colour.
    static std::unique_ptr<X11Window> OpenDetached(Server& server, int scale, std::string* error);
    ~X11Window() override;

    void Attach() override;
    void Run() override;
    void ClipboardChanged(std::u16string_view text) override;
    void ReadDesktopClipboard() override;
    bool Capture(std::vector<std::uint32_t>& pixels, int& width, int& height) override;

private:
    explicit X11Window(Server& server) : server_(server) {}
    // With `populating`, the image's memory is made ready on that thread,
    // which the caller joins. With `settled` false, whether the server took
    // the shared memory is known only after the next round trip (see
    // SettleImage).
    bool MakeImage(int width, int height, std::thread* populating = nullptr, bool settled = true);
    bool SettleImage();
    bool MakePlainImage(int width, int height);
    void DropImage();
    bool ScaleOnServer();
    void ScaleTransform();
    // Where the screen sits in the image: enlarged as in the window, or at its
    // own size when the server enlarges it.
    Viewport ImageView() const { return serverScales_ ? Viewport{} : view_; }
    void Draw(const RECT& screenRect);
    void Put(int x, int y, int width, int height);
    void Show(const RECT& screenRect);
    void ShowFromPixmap(int x, int y, int width, int height);
    void Present(const RECT& screenRect);
    RECT ReallyChanged(const RECT& screenRect);
    void Redraw();
    void Handle(XEvent& e);
    void Key(XKeyEvent& e, bool down);
    void AnswerSelectionRequest(const XSelectionRequestEvent& r);
    bool ReadInParts(SelectionValue& whole);
    // Whether there is still a window to show the screen in.
    bool Shown() const { return !lost_ && !windowGone_; }
    void SwitchOff();

    Server& server_;
    Display* display_ = nullptr;
    ::Window window_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shared_ = false;
    bool attaching_ = false;  // handed to the server, not known yet if taken
    bool putPending_ = false; // the server may still read the shared image
    int shmCompletion_ = -1;
    int shmKnown_ = -1; // whether the server has the extension, once asked
    // The server enlarges the screen: the image goes to this pixmap, drawn
    // into the window through a scaling picture.
    bool serverScales_ = false;
    XRenderPictFormat* format_ = nullptr;
    Pixmap pixmap_ = 0;
    Picture screenPicture_ = 0, windowPicture_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
    bool imTried_ = false;
    Viewport view_;
    // The screen as the window shows it: a program that repaints all of its
    // window for one key costs only the key's pixels on the way out.
    std::vector<std::uint32_t> shown_;
    DesktopPen pen_{server_.device()};
    bool lost_ = false;       // the connection to the X server is gone
    bool windowGone_ = false; // our window was destroyed by someone else
    std::string clipboard_;   // what the device put on the desktop's clipboard
    std::string lastDesktop_; // the desktop's text the device last took
    Atom clipboardAtom_ = 0, targetsAtom_ = 0, utf8Atom_ = 0, textAtom_ = 0, incrAtom_ = 0,
         propertyAtom_ = 0, deleteAtom_ = 0, protocolsAtom_ = 0;
};

} // namespace device
