// The wire format: what the device accepts and what it refuses, before it acts.
#include "platform/link/device_protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace ce::wire;

// Checks the wire format by encoding messages and parsing the bytes again. Sound messages must
// give back their fields and tail. For refusals, a table of cases either damages a valid message
// through its header or encodes bad values, and each must produce its own FrameError. The table of
// kinds and the cutting of overlong text are checked as well.
Header HeaderOf(const Bytes& b) {
    Header h;
    std::memcpy(&h, b.data(), sizeof h);
    return h;
}
// Overwrites the front of the buffer, which must already hold a whole header. Copying avoids
// relying on the alignment of a byte buffer.
void PutHeader(Bytes& b, const Header& h) {
    std::memcpy(b.data(), &h, sizeof h);
}

TEST(DeviceProtocol, EveryKindHasAUniqueNameAndAReplyThatComesFromTheDevice) {
    // Entry 0 is skipped; a header with kind 0 is refused as unknown in the malformed cases below.
    for (std::size_t i = 1; i < kKinds.size(); ++i) {
        const KindInfo& k = kKinds[i];
        // Starting after i visits each pair once and never compares an entry with itself.
        for (std::size_t j = i + 1; j < kKinds.size(); ++j)
            EXPECT_NE(k.name, kKinds[j].name);
        if (k.reply != Kind::None) {
            const KindInfo* r = InfoOf(k.reply);
            // Stops the test here, since r is dereferenced next.
            ASSERT_NE(r, nullptr) << k.name;
            EXPECT_EQ(r->sender, Sender::Device) << k.name << " is answered by a client kind";
            // A kind that expects a reply may not come from the device, so requests run in one
            // direction only.
            EXPECT_NE(k.sender, Sender::Device) << k.name;
        }
    }
}

// Covers the two places data can travel: fixed fields with embedded text, then a variable tail
// with no fields at all.
TEST(DeviceProtocol, RoundTripKeepsFieldsAndTail) {
    CreateTopLevelFields f;
    f.hwnd = 0x10002;
    f.rect = {10, 20, 110, 70};
    f.exStyle = 0x8;
    f.className.assign(u"VELMO_CALCULATOR");
    f.title.assign(u"Velmo");
    Bytes b = Encode<Kind::CreateTopLevel>(7, f);
    Frame frame;
    ASSERT_EQ(Parse(b, 0, Sender::Program, frame), FrameError::None);
    EXPECT_EQ(frame.kind, Kind::CreateTopLevel);
    EXPECT_EQ(frame.sequence, 7u);
    auto back = frame.As<CreateTopLevelFields>();
    EXPECT_EQ(back.hwnd, 0x10002u);
    EXPECT_EQ(back.rect.right, 110);
    EXPECT_EQ(back.className.view(), u"VELMO_CALCULATOR");
    EXPECT_EQ(back.title.view(), u"Velmo");

    // The euro sign needs more than one byte of its char16_t, so a tail narrowed to bytes would
    // not compare equal.
    std::u16string text = u"12,345.6 \u20ac";
    Bytes c = Encode<Kind::SetClipboard>(8, NoFields{}, std::span<const char16_t>(text));
    // Reuses the same Frame, so this parse must replace what the first one left there.
    ASSERT_EQ(Parse(c, 0, Sender::Automation, frame), FrameError::None);
    EXPECT_EQ(frame.TailText(), text);
}

// One refusal case. The sender and descriptor count are given separately because Parse takes them
// as arguments beside the bytes.
struct Malformed {
    const char* what;
    Sender from;
    int fds;
    std::function<Bytes()> make;
    FrameError expected;
};

// A sound message from a program. Cases that start from it alter one thing, so the expected error
// can be put down to that change.
Bytes ValidPost() {
    PostFields p;
    p.hwnd = 0x20004;
    p.message = 1037;
    return Encode<Kind::Post>(1, p);
}

// Expecting the exact reason, not just a failure, also shows when a different check fires first.
TEST(DeviceProtocol, MalformedDatagramsAreRefusedWithTheirReason) {
    const Malformed cases[] = {
        {"empty", Sender::Program, 0, [] { return Bytes{}; }, FrameError::TooShort},
        {"half a header", Sender::Program, 0, [] { return Bytes(9, std::byte{0}); },
         FrameError::TooShort},
        {"reserved bits", Sender::Program, 0,
         [] {
             Bytes b = ValidPost();
             Header h = HeaderOf(b);
             // Kind and size stay correct, which leaves the reserved field as the only cause.
             h.reserved = 1;
             PutHeader(b, h);
             return b;
         },
         FrameError::BadReserved},
        {"kind zero", Sender::Program, 0,
         [] {
             Bytes b = ValidPost();
             Header h = HeaderOf(b);
             h.kind = 0;
             PutHeader(b, h);
             return b;
         },
         FrameError::UnknownKind},
        {"kind past the table", Sender::Program, 0,
         [] {
             Bytes b = ValidPost();
             Header h = HeaderOf(b);
             // Kind::Count is one past the last valid kind, so this tests the upper edge of the
             // table as kind 0 tests the lower.
             h.kind = static_cast<std::uint16_t>(Kind::Count);
             PutHeader(b, h);
             return b;
         },
         FrameError::UnknownKind},
        {"automation kind from a program", Sender::Program, 0,
         [] { return Encode<Kind::Stylus>(1, StylusFields{}); }, FrameError::WrongSender},
        {"program kind from automation", Sender::Automation, 0,
         [] {
             DamageFields d;
             d.hwnd = 2;
             return Encode<Kind::Damage>(1, d);
         },
         FrameError::WrongSender},
        {"device kind from a program", Sender::Program, 0,
         [] { return Encode<Kind::Status>(1, StatusFields{}); }, FrameError::WrongSender},
        {"request kind from the device", Sender::Device, 0, [] { return ValidPost(); },
         FrameError::WrongSender},
        {"size says more than came", Sender::Program, 0,
         [] {
             Bytes b = ValidPost();
             Header h = HeaderOf(b);
             // The header's size covers the whole datagram, header included, so it now promises
             // four bytes more than the buffer holds.
             h.size += 4;
             PutHeader(b, h);
             return b;
         },
         FrameError::BadSize},
        {"fields cut short", Sender::Program, 0,
         [] {
             Bytes b = ValidPost();
             // The header size is rewritten to match the shortened buffer. Comparing it with the
             // datagram length therefore finds nothing; the size that the kind's fields need has
             // to be checked.
             b.resize(b.size() - 8);
             Header h = HeaderOf(b);
             h.size = static_cast<std::uint32_t>(b.size());
             PutHeader(b, h);
             return b;
         },
         FrameError::BadSize},
        {"tail on a kind without one", Sender::Program, 0,
         [] {
             Bytes b = ValidPost();
             // Two bytes would make one whole char16_t, so an uneven length is not the cause: Post
             // simply takes no tail.
             b.resize(b.size() + 2);
             Header h = HeaderOf(b);
             h.size = static_cast<std::uint32_t>(b.size());
             PutHeader(b, h);
             return b;
         },
         FrameError::BadSize},
        {"half a character of text", Sender::Program, 0,
         [] {
             std::u16string t = u"ab";
             Bytes b = Encode<Kind::SetClipboard>(1, NoFields{}, std::span<const char16_t>(t));
             // "ab" takes 4 bytes. Removing one leaves 3, which is not a whole number of two-byte
             // characters.
             b.pop_back();
             Header h = HeaderOf(b);
             h.size = static_cast<std::uint32_t>(b.size());
             PutHeader(b, h);
             return b;
         },
         FrameError::BadSize},
        {"text longer than allowed", Sender::Automation, 0,
         [] {
             // 5000 characters make a well-formed tail of 10000 bytes, so only the limit for this
             // kind can refuse it.
             std::u16string t(5000, u'x');
             return Encode<Kind::Type>(1, NoFields{}, std::span<const char16_t>(t));
         },
         FrameError::TailTooLong},
        {"descriptor on a kind without one", Sender::Program, 1, [] { return ValidPost(); },
         FrameError::UnexpectedFd},
        {"title length past its array", Sender::Program, 0,
         [] {
             TitleFields t;
             t.hwnd = 2;
             // Set by hand, because assign() would cut the length to the capacity and leave a
             // valid title.
             t.title.length = 300;
             return Encode<Kind::SetTitle>(1, t);
         },
         FrameError::BadFields},
        {"inverted rectangle", Sender::Program, 0,
         [] {
             CreateTopLevelFields f;
             f.hwnd = 2;
             // Left 50 lies beyond right 10 while top and bottom are in order, so one inverted
             // axis must be enough.
             f.rect = {50, 0, 10, 10};
             return Encode<Kind::CreateTopLevel>(1, f);
         },
         FrameError::BadFields},
        {"surface too large", Sender::Program, 0,
         [] {
             CreateTopLevelFields f;
             f.hwnd = 2;
             // 900,000,000 pixels of four bytes come to 3,600,000,000 bytes, more than a signed
             // 32-bit size can hold.
             f.rect = {0, 0, 30000, 30000};
             return Encode<Kind::CreateTopLevel>(1, f);
         },
         FrameError::BadFields},
        {"handle with its owned-windows bit", Sender::Program, 0,
         [] {
             CreateTopLevelFields f;
             // 3 is the handle 2 of the neighbouring cases with its lowest bit set.
             f.hwnd = 3;
             f.rect = {0, 0, 10, 10};
             return Encode<Kind::CreateTopLevel>(1, f);
         },
         FrameError::BadFields},
        {"stylus action out of range", Sender::Automation, 0,
         [] {
             StylusFields s;
             // The cast makes a value with no enumerator, as a number read from the wire might be.
             s.action = static_cast<StylusAction>(9);
             return Encode<Kind::Stylus>(1, s);
         },
         FrameError::BadFields},
        {"virtual key out of range", Sender::Automation, 0,
         [] {
             KeyFields k;
             // Windows virtual-key codes fit in one byte, so 4000 cannot be one.
             k.virtualKey = 4000;
             return Encode<Kind::Key>(1, k);
         },
         FrameError::BadFields},
        {"notification icon action out of range", Sender::Program, 0,
         [] {
             NotifyIconFields n;
             n.hwnd = 2;
             n.action = 3;
             return Encode<Kind::NotifyIcon>(1, n);
         },
         FrameError::BadFields},
        {"ok button for a window with its owned-windows bit", Sender::Program, 0,
         [] {
             DoneButtonFields d;
             d.hwnd = 2;
             // 5 is 4 with its lowest bit set. The first handle is fine, so the check has to reach
             // the second one too.
             d.topLevel = 5;
             d.show = 1;
             return Encode<Kind::DoneButton>(1, d);
         },
         FrameError::BadFields},
        {"menu bar put up without an owner", Sender::Program, 0,
         [] {
             MenuBarFields m;
             // Only the bar and its top-level window are filled in; owner keeps its default
             // although show is 1.
             m.menuBar = 2;
             m.topLevel = 4;
             m.show = 1;
             return Encode<Kind::MenuBar>(1, m);
         },
         FrameError::BadFields},
        {"menu bar button label past its array", Sender::Program, 0,
         [] {
             MenuBarFields m;
             m.menuBar = 2;
             m.owner = m.topLevel = 4;
             m.show = 1;
             MenuBarButtonRecord b;
             // The bad length sits in a tail record, so the contents of the records are checked
             // and not only their number.
             b.label.length = 40;
             return Encode<Kind::MenuBar>(1, m, std::span<const MenuBarButtonRecord>(&b, 1));
         },
         FrameError::BadFields},
        {"more menu bar buttons than a bar holds", Sender::Program, 0,
         [] {
             MenuBarFields m;
             m.menuBar = 2;
             m.owner = m.topLevel = 4;
             m.show = 1;
             // The number of records counts as tail length, hence TailTooLong and not BadFields.
             std::vector<MenuBarButtonRecord> many(17);
             return Encode<Kind::MenuBar>(1, m, std::span<const MenuBarButtonRecord>(many));
         },
         FrameError::TailTooLong},
        {"screenshot from an unknown source", Sender::Automation, 0,
         [] {
             ScreenshotRequestFields s;
             s.source = static_cast<ScreenshotSource>(7);
             return Encode<Kind::Screenshot>(1, s);
         },
         FrameError::BadFields},
    };
    for (const Malformed& c : cases) {
        Bytes b = c.make();
        Frame frame;
        // EXPECT lets the remaining cases run after a mismatch. The second Parse is evaluated only
        // then, to name the error that came back.
        EXPECT_EQ(Parse(b, c.fds, c.from, frame), c.expected)
            << c.what << ": got " << Describe(Parse(b, c.fds, c.from, frame));
    }
}

// Fits() lets a caller detect the loss beforehand; assign() itself stores only as much as the
// capacity allows.
TEST(DeviceProtocol, TextLongerThanItsFieldIsCutNotOverrun) {
    WindowTitle t;
    std::u16string longer(400, u'a');
    EXPECT_FALSE(WindowTitle::Fits(longer));
    t.assign(longer);
    EXPECT_EQ(t.length, WindowTitle::capacity);
    // The cut text must pass the same validity rule that a length past the array breaks.
    EXPECT_TRUE(t.Valid());
}

} // namespace
