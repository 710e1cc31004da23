#pragma once
// The conversation between a program and the device, declared once: the table
// below names every message kind with the fields it carries, who may send it,
// the reply it expects and whether it brings a file descriptor. Both sides build
// their encoders, decoders and checks from this one table, so a request and its
// reply cannot drift apart.
//
// A message is one SOCK_SEQPACKET datagram: a fixed header, the kind's field
// struct, then an optional tail of elements of the kind's tail type (text, a
// window list). The receiver checks the header and every field range before it
// acts on anything; a sender that breaks a rule is disconnected.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ce::wire {

inline constexpr std::uint32_t kProtocolVersion = 1;
inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;
// A window may be larger than the screen, but not absurdly so: its surface must
// be something a handheld could hold.
inline constexpr int kMaxSurfaceSide = 2048;
inline constexpr int kMaxCoordinate = 32767;
inline constexpr std::size_t kMaxMessageBytes = 256 * 1024;

// Text with a length, in a fixed array so a message has a fixed size.
template <std::size_t N> struct Text {
    std::uint16_t length = 0;
    char16_t chars[N] = {};

    static constexpr std::size_t capacity = N;
    bool Valid() const { return length <= N; }
    std::u16string_view view() const { return {chars, length <= N ? length : 0u}; }
    // Longer text is cut at the capacity; callers that care check Fits first.
    void assign(std::u16string_view s) {
        length = static_cast<std::uint16_t>(s.size() < N ? s.size() : N);
        std::memcpy(chars, s.data(), length * sizeof(char16_t));
        std::memset(chars + length, 0, (N - length) * sizeof(char16_t));
    }
    static bool Fits(std::u16string_view s) { return s.size() <= N; }
};
using ClassName = Text<128>;
using WindowTitle = Text<256>;

struct WireRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Valid() const {
        auto in = [](std::int32_t v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
        return in(left) && in(top) && in(right) && in(bottom) && right >= left && bottom >= top;
    }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

inline bool ValidSurfaceSize(int w, int h) {
    return w >= 0 && h >= 0 && w <= kMaxSurfaceSide && h <= kMaxSurfaceSide;
}
inline std::size_t SurfaceBytes(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
}

enum class Role : std::uint32_t { Program = 1, Automation = 2 };

// ---- Field structs --------------------------------------------------------

struct NoFields {
    bool Valid() const { return true; }
};

struct HelloFields {
    std::uint32_t version = kProtocolVersion;
    Role role = Role::Program;
    std::int32_t pid = 0;
    std::uint32_t reserved = 0;
    bool Valid() const {
        return version == kProtocolVersion && (role == Role::Program || role == Role::Automation) &&
               pid >= 0 && reserved == 0;
    }
};
// The device root comes as the tail (UTF-16).
struct WelcomeFields {
    std::uint32_t connectionId = 0;
    std::int32_t screenWidth = kScreenWidth;
    std::int32_t screenHeight = kScreenHeight;
    std::uint32_t reserved = 0;
    bool Valid() const { return screenWidth > 0 && screenHeight > 0; }
};

struct WindowAttrs {
    std::uint64_t hwnd = 0;
    std::uint64_t owner = 0;
    WireRect rect;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    ClassName className;
    WindowTitle title;
    bool Valid() const {
        return hwnd != 0 && (hwnd & 1) == 0 && (owner & 1) == 0 && owner != hwnd && rect.Valid() &&
               ValidSurfaceSize(rect.width(), rect.height()) && className.Valid() && title.Valid();
    }
};

// A top-level window is created with its surface, which the device allocates
// and hands back as a memfd (see SurfaceFields).
using CreateTopLevelFields = WindowAttrs;

struct HwndFields {
    std::uint64_t hwnd = 0;
    bool Valid() const { return (hwnd & 1) == 0; }
};
// Set-foreground keeps the low bit: set means "and the windows it owns".
struct ForegroundFields {
    std::uint64_t hwnd = 0;
    bool Valid() const { return true; }
};

// Move, size, stack, show or hide. `flags` are the SWP_ flags of SetWindowPos.
struct ConfigureFields {
    std::uint64_t hwnd = 0;
    std::uint64_t insertAfter = 0;
    WireRect rect;
    std::uint32_t flags = 0;
    std::uint32_t reserved = 0;
    bool Valid() const {
        return hwnd != 0 && rect.Valid() && ValidSurfaceSize(rect.width(), rect.height()) &&
               (flags & ~0xFFFFu) == 0 && reserved == 0;
    }
};

// The answer to a create or configure: when `hasSurface`, a memfd with the
// window's (new) pixels comes along, XRGB rows of `width` pixels.
struct SurfaceFields {
    std::int32_t ok = 0;
    std::uint32_t hasSurface = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool Valid() const { return hasSurface <= 1 && ValidSurfaceSize(width, height); }
};

struct ExStyleFields {
    std::uint64_t hwnd = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t reserved = 0;
    bool Valid() const { return hwnd != 0 && reserved == 0; }
};

struct TitleFields {
    std::uint64_t hwnd = 0;
    WindowTitle title;
    bool Valid() const { return hwnd != 0 && title.Valid(); }
};

struct DamageFields {
    std::uint64_t hwnd = 0;
    WireRect rect; // surface coordinates
    bool Valid() const { return hwnd != 0 && rect.Valid(); }
};

struct FindWindowFields {
    std::uint32_t hasClass = 0;
    std::uint32_t hasTitle = 0;
    ClassName className;
    WindowTitle title;
    bool Valid() const {
        return hasClass <= 1 && hasTitle <= 1 && className.Valid() && title.Valid();
    }
};

struct PostFields {
    std::uint64_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint32_t reserved = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    bool Valid() const { return hwnd != 0 && reserved == 0; }
};

struct WatchFields {
    std::uint64_t hwnd = 0;
    std::uint32_t watch = 0;
    std::uint32_t reserved = 0;
    bool Valid() const { return hwnd != 0 && watch <= 1 && reserved == 0; }
};

// An icon of the notification area: added, changed or taken away.
struct NotifyIconFields {
    std::uint32_t action = 0; // 0 add, 1 modify, 2 delete
    std::uint32_t id = 0;
    std::uint64_t hwnd = 0;
    std::uint32_t callbackMessage = 0;
    std::uint32_t hasPixels = 0;
    std::uint32_t pixels[16 * 16] = {}; // 0xAARRGGBB, alpha 0 transparent
    bool Valid() const { return action <= 2 && hwnd != 0 && (hwnd & 1) == 0 && hasPixels <= 1; }
};

// The navigation bar's ok button for a dialog, shown or taken away. The
// program names the dialog's top-level window too: the device knows no child.
struct DoneButtonFields {
    std::uint64_t hwnd = 0;     // gets WM_COMMAND IDOK
    std::uint64_t topLevel = 0; // the button shows while this is in front
    std::uint32_t show = 0;
    std::uint32_t reserved = 0;
    bool Valid() const {
        return hwnd != 0 && topLevel != 0 && ((hwnd | topLevel) & 1) == 0 && show <= 1 &&
               reserved == 0;
    }
};

// A menu bar put up (the buttons in the tail) or taken away (show 0).
struct MenuBarFields {
    std::uint64_t menuBar = 0;
    std::uint64_t owner = 0;    // gets the buttons' WM_COMMAND
    std::uint64_t topLevel = 0; // the bar shows while this is in front
    std::uint32_t show = 0;
    std::uint32_t reserved = 0;
    bool Valid() const {
        return menuBar != 0 && ((menuBar | owner | topLevel) & 1) == 0 && show <= 1 &&
               (show == 0 || (owner != 0 && topLevel != 0)) && reserved == 0;
    }
};
struct MenuBarButtonRecord {
    std::uint32_t command = 0;
    std::uint32_t enabled = 0;
    Text<32> label;
    bool Valid() const { return command <= 0xFFFF && enabled <= 1 && label.Valid(); }
};

// What the shell's bars offer to tap now, for automation: the notification
// icons, the ok button and the shown menu bar's buttons, in screen pixels.
enum class ShellPartKind : std::uint32_t { NotifyIcon = 1, DoneButton = 2, MenuBarButton = 3 };
struct ShellPartRecord {
    ShellPartKind kind = ShellPartKind::NotifyIcon;
    std::uint32_t id = 0;   // the icon's identifier, the button's command
    std::uint64_t hwnd = 0; // the window a tap tells
    WireRect rect;
    std::uint32_t enabled = 1;
    std::uint32_t reserved = 0;
    Text<32> label;
    bool Valid() const {
        return kind >= ShellPartKind::NotifyIcon && kind <= ShellPartKind::MenuBarButton &&
               rect.Valid() && enabled <= 1 && reserved == 0 && label.Valid();
    }
};

// A named object of the device's programs (a named mutex): its name.
using ObjectName = Text<260>;
struct NamedObjectFields {
    ObjectName name;
    bool Valid() const { return name.Valid() && name.length > 0; }
};

// What an event to a program carries. For WM_WINDOWPOSCHANGED the position is
// in `pos` (the receiving layer builds the WINDOWPOS record from it).
struct EventFields {
    std::uint64_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint32_t posFlags = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t posInsertAfter = 0;
    std::int32_t posX = 0, posY = 0, posCx = 0, posCy = 0;
    bool Valid() const { return true; }
};

enum class StylusAction : std::uint32_t { Down = 1, Move = 2, Up = 3 };
struct StylusFields {
    StylusAction action = StylusAction::Down;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t reserved = 0;
    bool Valid() const {
        return action >= StylusAction::Down && action <= StylusAction::Up && x >= -kMaxCoordinate &&
               x <= kMaxCoordinate && y >= -kMaxCoordinate && y <= kMaxCoordinate && reserved == 0;
    }
};

enum class KeyAction : std::uint32_t { Down = 1, Up = 2, Press = 3 };
struct KeyFields {
    KeyAction action = KeyAction::Press;
    std::uint32_t virtualKey = 0;
    std::uint32_t character = 0; // the WM_CHAR it makes, 0 for none
    std::uint32_t reserved = 0;
    bool Valid() const {
        return action >= KeyAction::Down && action <= KeyAction::Press && virtualKey > 0 &&
               virtualKey < 256 && character <= 0xFFFF && reserved == 0;
    }
};

struct PointFields {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool Valid() const { return x >= 0 && y >= 0 && x < kMaxSurfaceSide && y < kMaxSurfaceSide; }
};
struct PixelFields {
    std::int32_t ok = 0;     // the point is on the screen
    std::uint32_t rgb = 0;   // 0x00RRGGBB as composed
    std::uint64_t frame = 0; // how many compositions the device has made
    bool Valid() const { return ok <= 1; }
};

struct SipFields {
    std::uint32_t show = 0;
    std::uint32_t reserved = 0;
    bool Valid() const { return show <= 1 && reserved == 0; }
};

struct StatusFields {
    std::int32_t ok = 0;
    std::uint32_t reserved = 0;
    bool Valid() const { return true; }
};
struct HandleFields {
    std::uint64_t hwnd = 0;
    bool Valid() const { return true; }
};

struct WindowRecord {
    std::uint64_t hwnd = 0;
    std::uint64_t owner = 0;
    std::int32_t pid = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t visible = 0;
    std::uint32_t topmost = 0;
    std::uint32_t foreground = 0;
    WireRect rect;
    ClassName className;
    WindowTitle title;
    bool Valid() const { return className.Valid() && title.Valid() && rect.Valid(); }
};
// A window list: up to kInlineWindowRecords come as the tail; a longer one
// would not fit a datagram and comes as a sealed memfd of `count` records
// (`inMemory`), with no tail.
inline constexpr std::size_t kInlineWindowRecords = 64;
inline constexpr std::uint32_t kMaxListedWindows = 1u << 20;
struct WindowListFields {
    std::uint32_t count = 0;
    std::uint32_t inMemory = 0;
    bool Valid() const {
        return inMemory <= 1 && count <= kMaxListedWindows &&
               (inMemory || count <= kInlineWindowRecords);
    }
};
struct WindowInfoFields {
    std::uint32_t exists = 0;
    std::uint32_t reserved = 0;
    WindowRecord window;
    bool Valid() const { return exists <= 1 && (!exists || window.Valid()); }
};

enum class ScreenshotSource : std::uint32_t { Screen = 0, Window = 1 };
struct ScreenshotRequestFields {
    ScreenshotSource source = ScreenshotSource::Screen; // Window: as the desktop window shows it
    std::uint32_t reserved = 0;
    bool Valid() const {
        return (source == ScreenshotSource::Screen || source == ScreenshotSource::Window) &&
               reserved == 0;
    }
};
// With `ok`, the pixels come as a memfd of width * height * 4 bytes.
struct ScreenshotFields {
    std::int32_t ok = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t reserved = 0;
    std::uint64_t frame = 0; // how many compositions the device has made
    bool Valid() const {
        return ok <= 1 && ValidSurfaceSize(width, height) && (!ok || (width > 0 && height > 0));
    }
};

struct NoTail {};

// ---- The table -------------------------------------------------------------
//
// X(Kind, Sender, Fields, TailType, MaxTail, Fd, Reply)
//   Sender: Program, Automation, AnyClient (to the device) or Device.
//   Fd:     None, Required, Optional (Optional: the fields say whether).
//   Reply:  the kind the device answers with, or None for no answer.
#define CE_DEVICE_MESSAGES(X)                                                                      \
    /* Opening: every connection says who it is first. */                                          \
    X(Hello, AnyClient, HelloFields, NoTail, 0, None, Welcome)                                     \
    X(Welcome, Device, WelcomeFields, char16_t, 4096, None, None)                                  \
    /* A program's top-level windows. */                                                           \
    X(CreateTopLevel, Program, CreateTopLevelFields, NoTail, 0, None, Surface)                     \
    X(DestroyTopLevel, Program, HwndFields, NoTail, 0, None, None)                                 \
    X(ConfigureTopLevel, Program, ConfigureFields, NoTail, 0, None, Surface)                       \
    X(SetTitle, Program, TitleFields, NoTail, 0, None, None)                                       \
    X(SetExStyle, Program, ExStyleFields, NoTail, 0, None, None)                                   \
    X(Damage, Program, DamageFields, NoTail, 0, None, None)                                        \
    X(Watch, Program, WatchFields, NoTail, 0, None, Status)                                        \
    X(NotifyIcon, Program, NotifyIconFields, NoTail, 0, None, Status)                              \
    X(DoneButton, Program, DoneButtonFields, NoTail, 0, None, None)                                \
    X(MenuBar, Program, MenuBarFields, MenuBarButtonRecord, 16, None, None)                        \
    X(LowerInputPanel, Program, NoFields, NoTail, 0, None, None)                                   \
    /* The pen's release the device sent has been handled. */                                      \
    X(InputDone, Program, NoFields, NoTail, 0, None, None)                                         \
    /* Named objects, held until closed or until the program goes: ok says the */                  \
    /* name was free. */                                                                           \
    X(OpenNamedObject, Program, NamedObjectFields, NoTail, 0, None, Status)                        \
    X(CloseNamedObject, Program, NamedObjectFields, NoTail, 0, None, None)                         \
    /* Questions about any window on the device. */                                                \
    X(FindWindow, AnyClient, FindWindowFields, NoTail, 0, None, Handle)                            \
    X(GetWindowInfo, AnyClient, HwndFields, NoTail, 0, None, WindowInfo)                           \
    X(GetForeground, AnyClient, NoFields, NoTail, 0, None, Handle)                                 \
    X(SetForeground, AnyClient, ForegroundFields, NoTail, 0, None, Status)                         \
    X(ListWindows, AnyClient, NoFields, NoTail, 0, None, WindowList)                               \
    X(SetCapture, Program, HwndFields, NoTail, 0, None, Handle)                                    \
    X(ReleaseCapture, Program, NoFields, NoTail, 0, None, Status)                                  \
    X(GetCapture, Program, NoFields, NoTail, 0, None, Handle)                                      \
    X(Post, AnyClient, PostFields, NoTail, 0, None, Status)                                        \
    X(SetClipboard, AnyClient, NoFields, char16_t, 60000, None, Status)                            \
    X(GetClipboard, AnyClient, NoFields, NoTail, 0, None, ClipboardText)                           \
    /* Automation: a person's hands and eyes. */                                                   \
    X(Stylus, Automation, StylusFields, NoTail, 0, None, Status)                                   \
    X(Key, Automation, KeyFields, NoTail, 0, None, Status)                                         \
    X(Type, Automation, NoFields, char16_t, 4096, None, Status)                                    \
    X(Screenshot, Automation, ScreenshotRequestFields, NoTail, 0, None, ScreenshotReply)           \
    X(ReadPixel, Automation, PointFields, NoTail, 0, None, Pixel)                                  \
    X(Sip, Automation, SipFields, NoTail, 0, None, Status)                                         \
    X(ShellParts, Automation, NoFields, NoTail, 0, None, ShellPartList)                            \
    X(Quit, Automation, NoFields, NoTail, 0, None, Status)                                         \
    /* The handheld switched off: the programs are asked to close first. */                        \
    X(SwitchOff, Automation, NoFields, NoTail, 0, None, Status)                                    \
    /* From the device. */                                                                         \
    X(Status, Device, StatusFields, NoTail, 0, None, None)                                         \
    X(Surface, Device, SurfaceFields, NoTail, 0, Optional, None)                                   \
    X(Handle, Device, HandleFields, NoTail, 0, None, None)                                         \
    X(WindowInfo, Device, WindowInfoFields, NoTail, 0, None, None)                                 \
    X(ClipboardText, Device, StatusFields, char16_t, 60000, None, None)                            \
    X(ScreenshotReply, Device, ScreenshotFields, NoTail, 0, Optional, None)                        \
    X(Pixel, Device, PixelFields, NoTail, 0, None, None)                                           \
    X(WindowList, Device, WindowListFields, WindowRecord, kInlineWindowRecords, Optional, None)    \
    X(ShellPartList, Device, NoFields, ShellPartRecord, 128, None, None)                           \
    X(Event, Device, EventFields, NoTail, 0, None, None)                                           \
    X(WindowsChanged, Device, NoFields, NoTail, 0, None, None)

enum class Kind : std::uint16_t {
    Invalid = 0,
#define CE_KIND_ENUM(kind, sender, fields, tail, maxTail, fd, reply) kind,
    CE_DEVICE_MESSAGES(CE_KIND_ENUM)
#undef CE_KIND_ENUM
        Count,
    None = 0xFFFF,
};

enum class Sender : std::uint8_t { Program, Automation, AnyClient, Device };
enum class FdRule : std::uint8_t { None, Required, Optional };

struct KindInfo {
    std::string_view name;
    Sender sender;
    std::size_t fieldBytes;
    std::size_t tailElementBytes; // 0: no tail
    std::size_t maxTail;
    FdRule fd;
    Kind reply;
};

template <typename T> constexpr std::size_t TailBytesOf() {
    if constexpr (std::is_same_v<T, NoTail>)
        return 0;
    else
        return sizeof(T);
}

inline constexpr std::array<KindInfo, static_cast<std::size_t>(Kind::Count)> kKinds = {
    {{"Invalid", Sender::Device, 0, 0, 0, FdRule::None, Kind::None},
#define CE_KIND_INFO(kind, sender, fields, tail, maxTail, fd, reply)                               \
    {#kind, Sender::sender, sizeof(fields), TailBytesOf<tail>(), maxTail, FdRule::fd, Kind::reply},
     CE_DEVICE_MESSAGES(CE_KIND_INFO)
#undef CE_KIND_INFO
    }};

inline constexpr const KindInfo* InfoOf(Kind k) {
    auto i = static_cast<std::size_t>(k);
    return (i == 0 || i >= kKinds.size()) ? nullptr : &kKinds[i];
}

// Each kind's C++ types, for the typed encoders below.
template <Kind K> struct KindTraits;
#define CE_KIND_TRAITS(kind, sender, fields, tail, maxTail, fd, reply)                             \
    template <> struct KindTraits<Kind::kind> {                                                    \
        using Fields = fields;                                                                     \
        using Tail = tail;                                                                         \
        static constexpr Kind replyKind = Kind::reply;                                             \
    };
CE_DEVICE_MESSAGES(CE_KIND_TRAITS)
#undef CE_KIND_TRAITS

#define CE_KIND_CHECK(kind, sender, fields, tail, maxTail, fd, reply)                              \
    static_assert(std::is_trivially_copyable_v<fields>, #kind " fields must be plain data");       \
    static_assert(sizeof(fields) + maxTail * TailBytesOf<tail>() + 16 <= kMaxMessageBytes,         \
                  #kind " is too large for one datagram");
CE_DEVICE_MESSAGES(CE_KIND_CHECK)
#undef CE_KIND_CHECK

// ---- Framing ---------------------------------------------------------------

struct Header {
    std::uint16_t kind = 0;
    std::uint16_t reserved = 0;
    std::uint32_t size = 0; // the whole datagram, header included
    std::uint32_t sequence = 0;
    std::uint32_t reserved2 = 0;
};
static_assert(sizeof(Header) == 16);

inline constexpr std::size_t FieldBytes(const KindInfo& info) {
    // An empty struct still takes a byte in C++; on the wire it takes none.
    return info.fieldBytes == 1 ? 0 : info.fieldBytes;
}

enum class FrameError {
    None,
    TooShort,
    BadReserved,
    UnknownKind,
    WrongSender,
    BadSize,
    TailTooLong,
    MissingFd,
    UnexpectedFd,
    BadFields,
};

inline std::string_view Describe(FrameError e) {
    switch (e) {
    case FrameError::None:
        return "ok";
    case FrameError::TooShort:
        return "shorter than a header";
    case FrameError::BadReserved:
        return "reserved header bits set";
    case FrameError::UnknownKind:
        return "unknown message kind";
    case FrameError::WrongSender:
        return "message kind not allowed from this sender";
    case FrameError::BadSize:
        return "size does not match the kind";
    case FrameError::TailTooLong:
        return "tail longer than the kind allows";
    case FrameError::MissingFd:
        return "file descriptor missing";
    case FrameError::UnexpectedFd:
        return "unexpected file descriptor";
    case FrameError::BadFields:
        return "field out of range";
    }
    return "?";
}

// A datagram whose header and size have been checked against the table; the
// fields are copied out aligned, the tail stays a view into the datagram.
struct Frame {
    Kind kind = Kind::Invalid;
    std::uint32_t sequence = 0;
    std::span<const std::byte> fields;
    std::span<const std::byte> tail;
    std::size_t tailCount = 0;

    template <typename T> T As() const {
        T value{};
        if constexpr (sizeof(T) > 1)
            std::memcpy(&value, fields.data(), sizeof(T));
        return value;
    }
    template <typename E> E TailAt(std::size_t i) const {
        E value{};
        std::memcpy(&value, tail.data() + i * sizeof(E), sizeof(E));
        return value;
    }
    std::u16string TailText() const {
        std::u16string s(tailCount, u'\0');
        if (tailCount)
            std::memcpy(s.data(), tail.data(), tailCount * sizeof(char16_t));
        return s;
    }
};

namespace detail {
template <typename Fields> bool FieldsValid(std::span<const std::byte> bytes) {
    Fields f{};
    if constexpr (sizeof(Fields) > 1)
        std::memcpy(&f, bytes.data(), sizeof(Fields));
    return f.Valid();
}
template <typename Tail> bool TailValid(std::span<const std::byte> bytes, std::size_t count) {
    if constexpr (std::is_same_v<Tail, NoTail> || std::is_same_v<Tail, char16_t>) {
        (void)bytes;
        (void)count;
        return true;
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            Tail t{};
            std::memcpy(&t, bytes.data() + i * sizeof(Tail), sizeof(Tail));
            if (!t.Valid())
                return false;
        }
        return true;
    }
}
inline bool SenderAllowed(Sender kindSender, Sender from) {
    if (from == Sender::Device)
        return kindSender == Sender::Device;
    if (kindSender == Sender::AnyClient)
        return true;
    return kindSender == from;
}
} // namespace detail

// Checks one received datagram. `from` is who sent it: the device checks
// messages from a program or automation connection against that role; a client
// checks what the device sends with Sender::Device.
inline FrameError Parse(std::span<const std::byte> bytes, int fdCount, Sender from, Frame& out) {
    if (bytes.size() < sizeof(Header))
        return FrameError::TooShort;
    Header h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (h.reserved != 0 || h.reserved2 != 0)
        return FrameError::BadReserved;
    const KindInfo* info = InfoOf(static_cast<Kind>(h.kind));
    if (!info)
        return FrameError::UnknownKind;
    if (!detail::SenderAllowed(info->sender, from))
        return FrameError::WrongSender;
    const std::size_t fieldBytes = FieldBytes(*info);
    if (h.size != bytes.size() || h.size < sizeof(Header) + fieldBytes)
        return FrameError::BadSize;
    const std::size_t tailBytes = h.size - sizeof(Header) - fieldBytes;
    std::size_t tailCount = 0;
    if (info->tailElementBytes == 0) {
        if (tailBytes != 0)
            return FrameError::BadSize;
    } else {
        if (tailBytes % info->tailElementBytes != 0)
            return FrameError::BadSize;
        tailCount = tailBytes / info->tailElementBytes;
        if (tailCount > info->maxTail)
            return FrameError::TailTooLong;
    }
    if (info->fd == FdRule::Required && fdCount != 1)
        return fdCount == 0 ? FrameError::MissingFd : FrameError::UnexpectedFd;
    if (info->fd == FdRule::None && fdCount != 0)
        return FrameError::UnexpectedFd;
    if (fdCount > 1)
        return FrameError::UnexpectedFd;

    out.kind = static_cast<Kind>(h.kind);
    out.sequence = h.sequence;
    out.fields = bytes.subspan(sizeof(Header), fieldBytes);
    out.tail = bytes.subspan(sizeof(Header) + fieldBytes, tailBytes);
    out.tailCount = tailCount;

    bool fieldsOk = false;
    switch (out.kind) {
#define CE_KIND_VALIDATE(kind, sender, Fields, Tail, maxTail, fd, reply)                           \
    case Kind::kind:                                                                               \
        fieldsOk = detail::FieldsValid<Fields>(out.fields) &&                                      \
                   detail::TailValid<Tail>(out.tail, tailCount);                                   \
        break;
        CE_DEVICE_MESSAGES(CE_KIND_VALIDATE)
#undef CE_KIND_VALIDATE
    default:
        break;
    }
    return fieldsOk ? FrameError::None : FrameError::BadFields;
}

// Builds one datagram of kind K.
template <Kind K, typename TailElement = typename KindTraits<K>::Tail>
std::vector<std::byte> Encode(std::uint32_t sequence, const typename KindTraits<K>::Fields& fields,
                              std::span<const TailElement> tail = {}) {
    using Fields = typename KindTraits<K>::Fields;
    constexpr std::size_t fieldBytes = sizeof(Fields) == 1 ? 0 : sizeof(Fields);
    std::size_t tailBytes = 0;
    if constexpr (!std::is_same_v<TailElement, NoTail>) {
        static_assert(std::is_same_v<TailElement, typename KindTraits<K>::Tail>);
        tailBytes = tail.size() * sizeof(TailElement);
    }
    Header h;
    h.kind = static_cast<std::uint16_t>(K);
    h.size = static_cast<std::uint32_t>(sizeof(Header) + fieldBytes + tailBytes);
    h.sequence = sequence;
    std::vector<std::byte> out(h.size, std::byte{0});
    std::memcpy(out.data(), &h, sizeof h);
    if constexpr (fieldBytes > 0)
        std::memcpy(out.data() + sizeof h, &fields, fieldBytes);
    if constexpr (!std::is_same_v<TailElement, NoTail>) {
        if (tailBytes)
            std::memcpy(out.data() + sizeof h + fieldBytes, tail.data(), tailBytes);
    }
    return out;
}

using Bytes = std::vector<std::byte>;

} // namespace ce::wire
