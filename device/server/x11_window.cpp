#include "device/server/x11_window.h"

#include "device/server/key_mapping.h"
#include "platform/kernel/utf.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <thread>

namespace device {

namespace {

// MADV_POPULATE_WRITE, which older headers lack.
constexpr int kPopulateWrite = 23;

// A server that refuses the shared memory answers the request that hands it
// over (its serial kept here) with an error.
unsigned long shmAttachSerial = 0;
bool shmRefused = false;

using Clock = std::chrono::steady_clock;

// What the handheld's clipboard holds at most, in UTF-16 units, and UTF-8
// bytes enough for that many (at most three a unit).
constexpr std::size_t HandheldClipboardUnits = 60000;
constexpr std::size_t KeptClipboardBytes = HandheldClipboardUnits * 3;
// How long a clipboard owner may take to answer, or to hand over each part of
// a long text, and how long all the parts may take.
constexpr auto AnswerTime = std::chrono::seconds(1);
constexpr auto PartsTime = std::chrono::seconds(5);

struct AwaitedProperty {
    ::Window window;
    Atom property;
};

Bool IsSelectionAnswer(Display*, XEvent* e, XPointer arg) {
    const auto* awaited = reinterpret_cast<const AwaitedProperty*>(arg);
    return e->type == SelectionNotify && e->xselection.requestor == awaited->window;
}

Bool IsNewProperty(Display*, XEvent* e, XPointer arg) {
    const auto* awaited = reinterpret_cast<const AwaitedProperty*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == awaited->window &&
           e->xproperty.atom == awaited->property && e->xproperty.state == PropertyNewValue;
}

// Takes the first event `match` accepts from the queue, waiting for it until
// `end`; every other event stays queued in its order.
// False at the end, or once the connection is lost (nothing will come then).
bool TakeEvent(Display* d, XEvent& e, Bool (*match)(Display*, XEvent*, XPointer),
               AwaitedProperty& awaited, Clock::time_point end, const bool& lost) {
    while (!lost && !XCheckIfEvent(d, &e, match, reinterpret_cast<XPointer>(&awaited))) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
        XEventsQueued(d, QueuedAfterReading);
    }
    return !lost;
}

// The property's whole value, deleted from the window as it is read.
bool TakeProperty(Display* d, ::Window w, Atom property, SelectionValue& value) {
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, LONG_MAX / 4, True, AnyPropertyType, &value.type,
                           &value.format, &count, &after, &data) != Success)
        return false;
    if (data && value.format == 8)
        value.bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return true;
}

// The window's usable share of the desktop: the work area the window manager
// publishes, else the whole screen.
void UsableArea(Display* d, int& width, int& height) {
    width = DisplayWidth(d, DefaultScreen(d));
    height = DisplayHeight(d, DefaultScreen(d));
    Atom area = XInternAtom(d, "_NET_WORKAREA", True);
    if (area == None)
        return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), area, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
        // Xlib hands format 32 data over as an array of long, even where long has 64 bits. The
        // values are x, y, width and height of the first desktop, so the size sits at 2 and 3.
        const auto* v = reinterpret_cast<const long*>(data);
        width = static_cast<int>(v[2]);
        height = static_cast<int>(v[3]);
    }
    if (data)
        XFree(data);
}

// Requests about another client's window fail when that window has gone by
// the time the server gets to them (a program that asked for the clipboard and
// closed its window before the answer), and so do ours about our own window
// once something destroyed it. Neither is a reason to end the device, as
// Xlib's own handler would: the error is dropped.
int IgnoreError(Display*, XErrorEvent* e) {
    if (shmAttachSerial != 0 && e->serial == shmAttachSerial)
        shmRefused = true;
    return 0;
}

// Zeroes the image's pages now, on the thread that opens the window, rather
// than one fault at a time in the first frame; in parts at once, as the system
// zeroes each page it hands out and a large window's worth takes milliseconds
// (in one call a part where the system can; they come zeroed either way).
void Populate(void* memory, std::size_t bytes) {
    constexpr std::size_t parts = 4;
    const std::size_t part = (bytes / parts + 4095) / 4096 * 4096;
    auto one = [memory, bytes, part](std::size_t i) {
        char* from = static_cast<char*>(memory) + i * part;
        const std::size_t n = std::min(part, bytes - std::min(bytes, i * part));
        if (n > 0 && ::madvise(from, n, kPopulateWrite) != 0)
            std::memset(from, 0, n);
    };
    std::thread helpers[parts - 1];
    for (std::size_t i = 1; i < parts; ++i)
        helpers[i - 1] = std::thread(one, i);
    one(0);
    for (auto& h : helpers)
        h.join();
}

// The connection is lost (the server went, or killed us as a client): the
// exit handler below says so to the window, which never uses the display
// again. Both handlers return, so that Xlib returns from the call that met the
// loss instead of ending the process.
int QuietIOError(Display*) {
    return 0;
}
void NoteLostDisplay(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

// Latin-1 text (what STRING holds) as UTF-8.
std::string Latin1ToUtf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Code points 0x80 to 0xFF take two bytes: the top two bits go in the first, the low
            // six in the second. 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

std::unique_ptr<X11Window> X11Window::OpenDetached(Server& server, int scale, std::string* error) {
    auto fail = [error](const char* why) -> std::unique_ptr<X11Window> {
        if (error)
            *error = why;
        return nullptr;
    };
    std::unique_ptr<X11Window> w(new X11Window(server));
    XSetErrorHandler(IgnoreError);
    XSetIOErrorHandler(QuietIOError);
    w->display_ = XOpenDisplay(nullptr);
    if (!w->display_)
        return fail("cannot open the X display");
    Display* d = w->display_;
    XSetIOErrorExitHandler(d, NoteLostDisplay, &w->lost_);
    const int screenNumber = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screenNumber);
    if (DefaultDepth(d, screenNumber) != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return fail("the X display shows no 24-bit colour");

    const SIZE screen = server.device().ScreenSize();
    // Where the server enlarges the screen, the image holds it at its own size:
    // a tenth of the pages to make ready and to fill. Whether the server took
    // its memory is known with the next answer the window waits for anyway.
    w->serverScales_ = w->ScaleOnServer();
    if (w->serverScales_ && !w->MakeImage(screen.cx, screen.cy, nullptr, false))
        return fail("cannot make the window's image");
    if (scale <= 0) {
        int usableWidth = 0, usableHeight = 0;
        UsableArea(d, usableWidth, usableHeight);
        scale = DefaultScale(screen, usableWidth, usableHeight);
    }
    const int width = screen.cx * scale, height = screen.cy * scale;
    // Else the image first: its memory is made ready on a thread of its own
    // while the window is made.
    std::thread populating;
    if (!w->serverScales_ && !w->MakeImage(width, height, &populating))
        return fail("cannot make the window's image");
    struct Joined {
        std::thread& t;
        ~Joined() {
            if (t.joinable())
                t.join();
        }
    } joined{populating};
    XSetWindowAttributes a{};
    // No background: the server shows nothing of its own before the first frame.
    a.background_pixmap = None;
    a.bit_gravity = NorthWestGravity;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask |
                   PropertyChangeMask; // a long clipboard text comes in parts
    const int x = std::max(0, (DisplayWidth(d, screenNumber) - width) / 2);
    const int y = std::max(0, (DisplayHeight(d, screenNumber) - height) / 2);
    w->window_ = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, 24, InputOutput, visual,
                               CWBackPixmap | CWBitGravity | CWEventMask, &a);
    if (!w->window_)
        return fail("cannot create the window");

    const char* names[] = {"CLIPBOARD",           "TARGETS",          "UTF8_STRING", "TEXT", "INCR",
                           "CE_DEVICE_SELECTION", "WM_DELETE_WINDOW", "WM_PROTOCOLS"};
    Atom atoms[8];
    XInternAtoms(d, const_cast<char**>(names), 8, False, atoms);
    w->clipboardAtom_ = atoms[0];
    w->targetsAtom_ = atoms[1];
    w->utf8Atom_ = atoms[2];
    w->textAtom_ = atoms[3];
    w->incrAtom_ = atoms[4];
    w->propertyAtom_ = atoms[5];
    w->deleteAtom_ = atoms[6];
    w->protocolsAtom_ = atoms[7];
    XSetWMProtocols(d, w->window_, &w->deleteAtom_, 1);
    XStoreName(d, w->window_, "ce-device");
    XClassHint cls{const_cast<char*>("ce-device"), const_cast<char*>("ce-device")};
    XSetClassHint(d, w->window_, &cls);
    XSizeHints hints{};
    hints.flags = PMinSize | PSize | PPosition;
    hints.min_width = screen.cx;
    hints.min_height = screen.cy;
    hints.width = width;
    hints.height = height;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(d, w->window_, &hints);
    w->gc_ = XCreateGC(d, w->window_, 0, nullptr);
    if (!w->SettleImage())
        return fail("cannot make the window's image");
    w->windowWidth_ = width;
    w->windowHeight_ = height;
    w->view_ = FitScreen(screen, width, height);
    if (w->serverScales_) {
        w->pixmap_ = XCreatePixmap(d, w->window_, static_cast<unsigned>(screen.cx),
                                   static_cast<unsigned>(screen.cy), 24);
        w->screenPicture_ = XRenderCreatePicture(d, w->pixmap_, w->format_, 0, nullptr);
        w->windowPicture_ = XRenderCreatePicture(d, w->window_, w->format_, 0, nullptr);
        // Each window pixel takes the screen pixel it falls in: the same
        // pixels as a copy enlarged by hand.
        XRenderSetPictureFilter(d, w->screenPicture_, const_cast<char*>(FilterNearest), nullptr, 0);
        w->ScaleTransform();
    }
    if (populating.joinable())
        populating.join();
    // Mapped in Run, with the first composed frame: the window never shows empty.
    XFlush(d);
    return w;
}

X11Window::~X11Window() {
    server_.SetPresentation(nullptr);
    if (!display_)
        return;
    if (lost_) {
        // Nothing more can reach the server: only our own side of what it
        // held is let go (Xlib sends nothing on a connection it saw fail).
        if (image_) {
            const bool shm = shared_ || attaching_;
            if (shm)
                ::shmdt(shm_.shmaddr);
            image_->data = shm ? nullptr : image_->data;
            XDestroyImage(image_);
            image_ = nullptr;
        }
        if (gc_)
            XFreeGC(display_, gc_);
        XCloseDisplay(display_);
        return;
    }
    if (windowGone_)
        window_ = 0;
    DropImage();
    if (screenPicture_)
        XRenderFreePicture(display_, screenPicture_);
    if (windowPicture_ && window_)
        XRenderFreePicture(display_, windowPicture_);
    if (pixmap_)
        XFreePixmap(display_, pixmap_);
    if (ic_)
        XDestroyIC(ic_);
    if (im_)
        XCloseIM(im_);
    if (gc_)
        XFreeGC(display_, gc_);
    if (window_)
        XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void X11Window::Attach() {
    // The desktop's clipboard is read when it matters (focus, a program
    // reading the handheld's), not here: a round trip to the X server now
    // would hold up the first frame and every program waiting for an answer.
    server_.SetPresentation(this);
}

// The server draws from our picture (XRender, version 0.6 for the scaling
// transform and the filter), in the colours of the window's visual.
bool X11Window::ScaleOnServer() {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRenderQueryExtension(display_, &event, &error) ||
        !XRenderQueryVersion(display_, &major, &minor) || (major == 0 && minor < 6))
        return false;
    format_ = XRenderFindVisualFormat(display_, DefaultVisual(display_, DefaultScreen(display_)));
    return format_ != nullptr;
}

void X11Window::ScaleTransform() {
    // Window pixels to screen pixels. A third and the like are not exact in
    // fixed point, but their error over a whole window is far below the
    // half pixel the nearest filter rounds by.
    const XFixed one = XDoubleToFixed(1.0), part = XDoubleToFixed(1.0 / view_.scale);
    XTransform t{{{part, 0, 0}, {0, part, 0}, {0, 0, one}}};
    XRenderSetPictureTransform(display_, screenPicture_, &t);
}

// The window's picture, in memory the server reads directly when it can.
bool X11Window::MakeImage(int width, int height, std::thread* populating, bool settled) {
    Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
    if (shmKnown_ < 0)
        shmKnown_ = XShmQueryExtension(display_) ? 1 : 0;
    if (shmKnown_ == 1) {
        shm_ = {};
        image_ = XShmCreateImage(display_, visual, 24, ZPixmap, nullptr, &shm_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image_) {
            shm_.shmid = ::shmget(IPC_PRIVATE,
                                  static_cast<std::size_t>(image_->bytes_per_line) * image_->height,
                                  IPC_CREAT | 0600);
            void* memory =
                shm_.shmid >= 0 ? ::shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (memory != reinterpret_cast<void*>(-1)) {
                shm_.shmaddr = image_->data = static_cast<char*>(memory);
                shm_.readOnly = False;
                shmRefused = false;
                shmAttachSerial = NextRequest(display_);
                XShmAttach(display_, &shm_);
                attaching_ = true;
                if (!settled)
                    return true;
                XSync(display_, False);
                if (!SettleImage())
                    return false;
                if (shared_) {
                    const std::size_t bytes =
                        static_cast<std::size_t>(image_->bytes_per_line) * image_->height;
                    if (populating)
                        *populating = std::thread(Populate, memory, bytes);
                    else
                        Populate(memory, bytes);
                }
                return true;
            }
            if (shm_.shmid >= 0)
                ::shmctl(shm_.shmid, IPC_RMID, nullptr);
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
        }
    }
    return MakePlainImage(width, height);
}

// Once the server has answered something sent after the shared memory: the
// image is shared, or a plain one replaces it.
bool X11Window::SettleImage() {
    if (!attaching_)
        return image_ != nullptr;
    attaching_ = false;
    shmAttachSerial = 0;
    // Gone as soon as both sides let go of it, even if we die.
    ::shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (!shmRefused) {
        shared_ = true;
        shmCompletion_ = XShmGetEventBase(display_) + ShmCompletion;
        return true;
    }
    const int width = image_->width, height = image_->height;
    ::shmdt(shm_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    return MakePlainImage(width, height);
}

bool X11Window::MakePlainImage(int width, int height) {
    Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
    shared_ = false;
    image_ = XCreateImage(display_, visual, 24, ZPixmap, 0, nullptr, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 32, 0);
    if (!image_)
        return false;
    image_->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(image_->bytes_per_line) * height, 1));
    return image_->data != nullptr;
}

void X11Window::DropImage() {
    if (!image_)
        return;
    if (attaching_) {
        attaching_ = false;
        shmAttachSerial = 0;
        ::shmctl(shm_.shmid, IPC_RMID, nullptr);
        shared_ = true; // let go of below, whether the server took it or not
    }
    if (shared_) {
        XShmDetach(display_, &shm_);
        XSync(display_, False);
        ::shmdt(shm_.shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_); // frees a plain image's pixels
    image_ = nullptr;
    shared_ = false;
    putPending_ = false;
}

// Nearest-neighbour by whole numbers, as the SDL window does.
void X11Window::Draw(const RECT& screenRect) {
    if (!image_)
        return;
    if (putPending_) {
        // The server may still be reading the picture we are about to change.
        XSync(display_, False);
        putPending_ = false;
    }
    ce::PixelView screen = server_.device().Screen();
    const RECT r = RectIntersect(screenRect, {0, 0, screen.width, screen.height});
    if (RectEmpty(r))
        return;
    const Viewport v = ImageView();
    const int k = v.scale;
    const int left = v.left + r.left * k;
    const int room = std::min((r.right - r.left) * k, image_->width - left);
    if (room <= 0)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        const int wy = v.top + y * k;
        if (wy >= image_->height)
            break;
        auto* out = reinterpret_cast<std::uint32_t*>(
                        image_->data + static_cast<std::ptrdiff_t>(wy) * image_->bytes_per_line) +
                    left;
        const std::uint32_t* in = screen.row(y) + r.left;
        if (k == 1) {
            std::memcpy(out, in, static_cast<std::size_t>(room) * 4);
            continue;
        }
        std::uint32_t* o = out;
        for (int x = 0; x < room; x += k)
            for (int j = 0, n = std::min(k, room - x); j < n; ++j)
                *o++ = in[x / k];
        for (int j = 1; j < k && wy + j < image_->height; ++j)
            std::memcpy(image_->data +
                            static_cast<std::ptrdiff_t>(wy + j) * image_->bytes_per_line + left * 4,
                        out, static_cast<std::size_t>(room) * 4);
    }
}

void X11Window::Put(int x, int y, int width, int height) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, image_->width - x);
    height = std::min(height, image_->height - y);
    if (width <= 0 || height <= 0)
        return;
    const Drawable to = serverScales_ ? pixmap_ : window_;
    if (shared_) {
        XShmPutImage(display_, to, gc_, image_, x, y, x, y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), True);
        putPending_ = true;
    } else {
        XPutImage(display_, to, gc_, image_, x, y, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    }
    if (!serverScales_)
        XFlush(display_);
}

// A part of the window drawn by the server from the pixmap, enlarged. Outside
// the screen the picture has nothing, which leaves the bars black.
void X11Window::ShowFromPixmap(int x, int y, int width, int height) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, windowWidth_ - x);
    height = std::min(height, windowHeight_ - y);
    if (width > 0 && height > 0)
        XRenderComposite(display_, PictOpSrc, screenPicture_, None, windowPicture_, x - view_.left,
                         y - view_.top, 0, 0, x, y, static_cast<unsigned>(width),
                         static_cast<unsigned>(height));
    XFlush(display_);
}

// A rectangle of the screen, drawn into the image, to the window.
void X11Window::Show(const RECT& r) {
    const Viewport v = ImageView();
    const int k = v.scale, w = r.right - r.left, h = r.bottom - r.top;
    Put(v.left + r.left * k, v.top + r.top * k, w * k, h * k);
    if (serverScales_)
        ShowFromPixmap(view_.left + r.left * view_.scale, view_.top + r.top * view_.scale,
                       w * view_.scale, h * view_.scale);
}

// The part of a reported change whose pixels differ from what the window
// shows, brought up to date in the copy.
RECT X11Window::ReallyChanged(const RECT& screenRect) {
    ce::PixelView screen = server_.device().Screen();
    const RECT r = RectIntersect(screenRect, {0, 0, screen.width, screen.height});
    RECT box{0, 0, 0, 0};
    if (RectEmpty(r))
        return box;
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* now = screen.row(y);
        // shown_ has no row padding, one entry per screen pixel, and Present calls this only once
        // Redraw has filled it.
        std::uint32_t* was = shown_.data() + static_cast<std::size_t>(y) * screen.width;
        int first = r.left;
        while (first < r.right && now[first] == was[first])
            ++first;
        if (first == r.right)
            continue;
        int last = r.right - 1;
        // This needs no bound: now[first] differs, so the scan stops there at the latest.
        while (now[last] == was[last])
            --last;
        // Only the span from first to last is copied. If columns 12 and 15 of row 4 differ, 12 to
        // 15 are stored and the box takes in {12, 4, 16, 5}, whose right and bottom are exclusive.
        std::memcpy(was + first, now + first, static_cast<std::size_t>(last + 1 - first) * 4);
        box = RectUnion(box, {first, y, last + 1, y + 1});
    }
    return box;
}

void X11Window::Present(const RECT& screenRect) {
    if (shown_.empty()) {
        Redraw();
        return;
    }
    const RECT r = ReallyChanged(screenRect);
    if (RectEmpty(r))
        return;
    Draw(r);
    Show(r);
}

void X11Window::Redraw() {
    if (!image_)
        return;
    if (putPending_) {
        XSync(display_, False);
        putPending_ = false;
    }
    const SIZE screen = server_.device().ScreenSize();
    ce::PixelView now = server_.device().Screen();
    shown_.resize(static_cast<std::size_t>(now.width) * static_cast<std::size_t>(now.height));
    for (int y = 0; y < now.height; ++y)
        std::memcpy(shown_.data() + static_cast<std::size_t>(y) * now.width, now.row(y),
                    static_cast<std::size_t>(now.width) * 4);
    if (serverScales_) {
        Draw({0, 0, screen.cx, screen.cy});
        Put(0, 0, image_->width, image_->height);
        ShowFromPixmap(0, 0, windowWidth_, windowHeight_);
        return;
    }
    // Black around the picture; the picture itself is drawn over whole.
    const RECT picture =
        RectIntersect(view_.Picture(screen), {0, 0, image_->width, image_->height});
    for (int y = 0; y < image_->height; ++y) {
        char* row = image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line;
        if (y < picture.top || y >= picture.bottom || RectEmpty(picture)) {
            std::memset(row, 0, static_cast<std::size_t>(image_->width) * 4);
            continue;
        }
        std::memset(row, 0, static_cast<std::size_t>(picture.left) * 4);
        std::memset(row + static_cast<std::ptrdiff_t>(picture.right) * 4, 0,
                    static_cast<std::size_t>(image_->width - picture.right) * 4);
    }
    Draw({0, 0, screen.cx, screen.cy});
    Put(0, 0, image_->width, image_->height);
}

bool X11Window::Capture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (!Shown())
        return false;
    Redraw();
    if (!image_)
        return false;
    const RECT p = RectIntersect(view_.Picture(server_.device().ScreenSize()),
                                 {0, 0, windowWidth_, windowHeight_});
    width = p.right - p.left;
    height = p.bottom - p.top;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The image's pixel each window pixel shows.
    const int k = serverScales_ ? view_.scale : 1, dx = serverScales_ ? view_.left : 0,
              dy = serverScales_ ? view_.top : 0;
    for (int y = 0; y < height; ++y) {
        const std::ptrdiff_t line = (p.top + y - dy) / k;
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(image_->data + line * image_->bytes_per_line);
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = row[(p.left + x - dx) / k] & 0xFFFFFFu;
    }
    return true;
}

void X11Window::ClipboardChanged(std::u16string_view text) {
    clipboard_ = ce::Utf16ToUtf8(text);
    lastDesktop_ = clipboard_;
    if (!Shown())
        return;
    XSetSelectionOwner(display_, clipboardAtom_, window_, CurrentTime);
    XFlush(display_);
}

// The desktop does not always tell when its clipboard changes, so it is read
// when it matters: when the window gains the focus and before a program reads
// the handheld's clipboard. Only a new, non-empty text replaces the
// handheld's: an empty desktop clipboard (its owner went) keeps what was there.
// A text longer than the handheld keeps comes over as its beginning; one that
// cannot be had (its owner stops handing it over) empties the handheld's
// clipboard, so that a paste never gives the text from before.
void X11Window::ReadDesktopClipboard() {
    if (!Shown())
        return;
    const ::Window owner = XGetSelectionOwner(display_, clipboardAtom_);
    if (owner == None || owner == window_)
        return;
    XDeleteProperty(display_, window_, propertyAtom_);
    XConvertSelection(display_, clipboardAtom_, utf8Atom_, propertyAtom_, window_, CurrentTime);
    XFlush(display_);
    // The owner answers in its own time: a second at most, taking only its
    // answer from the queue (everything else stays there in order).
    AwaitedProperty awaited{window_, propertyAtom_};
    XEvent e;
    if (!TakeEvent(display_, e, IsSelectionAnswer, awaited, Clock::now() + AnswerTime, lost_) ||
        e.xselection.property == None)
        return;
    SelectionValue answer;
    if (!TakeProperty(display_, window_, propertyAtom_, answer))
        return;
    if (answer.type == incrAtom_) {
        answer = SelectionValue{};
        if (!ReadInParts(answer)) {
            if (lost_)
                return;
            lastDesktop_.clear();
            server_.DesktopClipboard(u"");
            return;
        }
    }
    std::string text;
    if (answer.format == 8 && (answer.type == utf8Atom_ || answer.type == XA_STRING)) {
        text = std::move(answer.bytes);
        if (answer.type == XA_STRING)
            text = Latin1ToUtf8(text);
    }
    if (!text.empty() && text != lastDesktop_) {
        lastDesktop_ = text;
        std::u16string units = ce::Utf8ToUtf16(text);
        if (units.size() > HandheldClipboardUnits) {
            units.resize(HandheldClipboardUnits);
            // Not half of a pair: a lone surrogate is no character.
            if (units.back() >= 0xD800 && units.back() <= 0xDBFF)
                units.pop_back();
        }
        server_.DesktopClipboard(units);
    }
}

// A text too long for one request comes in parts (INCR): the owner writes a
// part, deleting it asks for the next, and an empty part ends the text. Only
// the beginning the handheld keeps is kept, the rest read and let go so that
// the owner finishes. False when the owner stops before the end with less
// than the handheld keeps.
bool X11Window::ReadInParts(SelectionValue& whole) {
    AwaitedProperty awaited{window_, propertyAtom_};
    const auto end = Clock::now() + PartsTime;
    XFlush(display_);
    for (;;) {
        XEvent e;
        const auto partEnd = std::min(end, Clock::now() + AnswerTime);
        SelectionValue part;
        if (!TakeEvent(display_, e, IsNewProperty, awaited, partEnd, lost_) ||
            !TakeProperty(display_, window_, propertyAtom_, part))
            return whole.bytes.size() >= KeptClipboardBytes;
        XFlush(display_);
        // A notice of the INCR mark itself, already read: no part.
        if (part.type == None)
            continue;
        if (part.bytes.empty())
            return true;
        whole.type = part.type;
        whole.format = part.format;
        if (whole.bytes.size() < KeptClipboardBytes)
            whole.bytes.append(part.bytes, 0, KeptClipboardBytes - whole.bytes.size());
    }
}

void X11Window::AnswerSelectionRequest(const XSelectionRequestEvent& r) {
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.display = r.display;
    answer.requestor = r.requestor;
    answer.selection = r.selection;
    answer.target = r.target;
    answer.time = r.time;
    const Atom property = r.property == None ? r.target : r.property;
    answer.property = None;
    if (r.selection == clipboardAtom_) {
        if (r.target == targetsAtom_) {
            Atom targets[] = {targetsAtom_, utf8Atom_, textAtom_, XA_STRING};
            XChangeProperty(display_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 4);
            answer.property = property;
        } else if (r.target == utf8Atom_ || r.target == textAtom_ || r.target == XA_STRING) {
            XChangeProperty(display_, r.requestor, property,
                            r.target == XA_STRING ? XA_STRING : utf8Atom_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(clipboard_.data()),
                            static_cast<int>(clipboard_.size()));
            answer.property = property;
        }
    }
    XSendEvent(display_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    XFlush(display_);
}

void X11Window::Key(XKeyEvent& e, bool down) {
    Device& d = server_.device();
    char buf[64] = {};
    KeySym sym = NoSymbol;
    int n = 0;
    if (down && !imTried_) {
        // The input method (compose sequences, other alphabets) is read from
        // the locale's files: only when a key is first typed.
        imTried_ = true;
        XSetLocaleModifiers("");
        im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
        if (im_)
            ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                            window_, XNFocusWindow, window_, nullptr);
    }
    if (down && ic_) {
        Status status = 0;
        n = Xutf8LookupString(ic_, &e, buf, sizeof buf - 1, &sym, &status);
        if (status != XLookupChars && status != XLookupBoth)
            n = 0;
        if (status == XLookupChars)
            sym = XLookupKeysym(&e, 0);
    } else {
        n = XLookupString(&e, buf, sizeof buf - 1, &sym, nullptr);
        n = std::max(n, 0);
        if (n > 0)
            buf[n] = 0;
        // XLookupString gives Latin-1.
        std::string latin(buf, static_cast<std::size_t>(n));
        std::string utf8 = Latin1ToUtf8(latin);
        n = static_cast<int>(std::min(utf8.size(), sizeof buf - 1));
        std::memcpy(buf, utf8.data(), static_cast<std::size_t>(n));
    }
    KeyMapping k = MapX11Key(sym);
    if (k.virtualKey != 0)
        d.Key(k.virtualKey, down);
    if (!down)
        return;
    if (k.character) {
        d.Type(std::u16string_view(&k.character, 1));
        return;
    }
    // Printable text only: control characters come as keys.
    std::string text(buf, static_cast<std::size_t>(std::max(n, 0)));
    if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F)
        d.Type(ce::Utf8ToUtf16(text));
}

void X11Window::Handle(XEvent& e) {
    Device& d = server_.device();
    if (XFilterEvent(&e, None))
        return;
    if (e.type == shmCompletion_) {
        putPending_ = false;
        return;
    }
    switch (e.type) {
    case ClientMessage:
        if (static_cast<Atom>(e.xclient.message_type) == protocolsAtom_ &&
            static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_)
            server_.Shutdown(); // the window closed: the handheld is switched off
        break;
    case ButtonPress:
        // The pressed button keeps the pointer ours while the pen is down.
        if (e.xbutton.button == Button1)
            pen_.Press(view_, e.xbutton.x, e.xbutton.y);
        break;
    case MotionNotify:
        pen_.Move(view_, e.xmotion.x, e.xmotion.y);
        break;
    case ButtonRelease:
        if (e.xbutton.button == Button1)
            pen_.Release(view_, e.xbutton.x, e.xbutton.y);
        break;
    case KeyPress:
        Key(e.xkey, true);
        break;
    case KeyRelease:
        // A key held down repeats as release and press at the same moment:
        // the handheld sees only the presses.
        if (XEventsQueued(display_, QueuedAfterReading)) {
            XEvent next;
            XPeekEvent(display_, &next);
            if (next.type == KeyPress && next.xkey.time == e.xkey.time &&
                next.xkey.keycode == e.xkey.keycode)
                break;
        }
        Key(e.xkey, false);
        break;
    case FocusIn:
        if (ic_)
            XSetICFocus(ic_);
        ReadDesktopClipboard();
        break;
    case FocusOut:
        if (ic_)
            XUnsetICFocus(ic_);
        break;
    case Expose:
        // The picture is up to date (or its changes follow): only the part
        // the X server lost goes to it again.
        if (shown_.empty())
            Redraw();
        else if (serverScales_)
            ShowFromPixmap(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
        else if (image_)
            Put(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
        break;
    case DestroyNotify:
        if (e.xdestroywindow.window == window_)
            windowGone_ = true;
        break;
    case ConfigureNotify:
        if (image_ &&
            (e.xconfigure.width != windowWidth_ || e.xconfigure.height != windowHeight_)) {
            windowWidth_ = e.xconfigure.width;
            windowHeight_ = e.xconfigure.height;
            if (serverScales_) {
                view_ = FitScreen(d.ScreenSize(), windowWidth_, windowHeight_);
                ScaleTransform();
                Redraw();
                break;
            }
            DropImage();
            if (MakeImage(windowWidth_, windowHeight_)) {
                view_ = FitScreen(d.ScreenSize(), windowWidth_, windowHeight_);
                Redraw();
            }
        }
        break;
    case SelectionRequest:
        AnswerSelectionRequest(e.xselectionrequest);
        break;
    case SelectionClear:
        if (e.xselectionclear.selection == clipboardAtom_)
            clipboard_.clear();
        break;
    default:
        break;
    }
}

// The window gone, or the X server with it: to the handheld that is being
// switched off. The programs are asked to close and may save for the usual
// grace time; the device serves them meanwhile with nothing to show.
void X11Window::SwitchOff() {
    std::fprintf(stderr, "ce-device: %s, switching off\n",
                 lost_ ? "the X display went away" : "the desktop window was destroyed");
    server_.SetPresentation(nullptr);
    if (!server_.ShuttingDown())
        server_.Shutdown();
    while (!server_.QuitRequested()) {
        server_.Process(server_.NextTimeoutMs());
        server_.Compose();
    }
}

void X11Window::Run() {
    server_.Compose();
    server_.device().TakeUnpresented();
    // The frame follows the map request at once: without a window manager the
    // window is viewable from that request on; with one, its Expose redraws.
    XMapWindow(display_, window_);
    Redraw();
    // Changes not sent yet because the X server still reads the last picture:
    // they wait for its word that it has (or a while at most), the device's
    // programs are served meanwhile.
    RECT waiting{0, 0, 0, 0};
    auto sent = std::chrono::steady_clock::now();
    constexpr auto longestWait = std::chrono::milliseconds(50);
    while (!server_.QuitRequested()) {
        while (Shown() && XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            Handle(e);
        }
        if (!Shown())
            return SwitchOff();
        server_.Process(0);
        server_.Compose();
        waiting = RectUnion(waiting, server_.device().TakeUnpresented());
        if (!RectEmpty(waiting) && Shown() &&
            (!putPending_ || std::chrono::steady_clock::now() - sent >= longestWait)) {
            Present(waiting);
            waiting = {0, 0, 0, 0};
            sent = std::chrono::steady_clock::now();
        }
        if (server_.QuitRequested())
            break;
        if (!Shown())
            return SwitchOff();
        // Events that came in while we drew wait in Xlib's queue, not on the
        // socket: take them before sleeping.
        if (XEventsQueued(display_, QueuedAfterFlush))
            continue;
        if (!Shown())
            return SwitchOff();
        int timeout = server_.NextTimeoutMs();
        if (!RectEmpty(waiting)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  sent + longestWait - std::chrono::steady_clock::now())
                                  .count();
            const int most = static_cast<int>(std::max<long long>(left, 0)) + 1;
            timeout = timeout < 0 ? most : std::min(timeout, most);
        }
        pollfd p[2] = {{server_.PollFd(), POLLIN, 0}, {ConnectionNumber(display_), POLLIN, 0}};
        ::poll(p, 2, timeout);
    }
}

} // namespace device
