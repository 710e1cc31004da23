// ce-ctl's command line: what it accepts, what it refuses and why.
#include "tools/ce-ctl/ctl.h"

#include <gtest/gtest.h>

namespace {

using automation::WindowState;
using ctl::Verb;

// Builds each std::string from its literal, so the tests can write a command line as a braced
// list.
std::vector<std::string> Words(std::initializer_list<const char*> w) {
    return {w.begin(), w.end()};
}

// Each result is asserted to hold a command before its fields are read, because reading through an
// empty optional is undefined.
TEST(CeCtlArgs, CommandsParseIntoTheirFields) {
    auto tap = ctl::Parse(Words({"tap", "120", "-3"}));
    ASSERT_TRUE(tap.command) << tap.error;
    EXPECT_EQ(tap.command->verb, Verb::Tap);
    EXPECT_EQ(tap.command->x, 120);
    EXPECT_EQ(tap.command->y, -3) << "a captured pen may be off the screen";

    // One option stands before the verb and one after the operands, to hold Parse to accepting
    // both places.
    auto drag = ctl::Parse(Words({"--socket", "/s", "drag", "1", "2", "3", "4", "--steps", "20"}));
    ASSERT_TRUE(drag.command) << drag.error;
    EXPECT_EQ(drag.command->socket, "/s");
    EXPECT_EQ(drag.command->x1, 3);
    EXPECT_EQ(drag.command->y1, 4);
    EXPECT_EQ(drag.command->steps, 20);

    // The space at the end of "Velmo " must survive, so titles may not be trimmed on the way
    // through.
    auto wait =
        ctl::Parse(Words({"wait-window", "Dialog", "Velmo ", "--gone", "--timeout", "250"}));
    ASSERT_TRUE(wait.command) << wait.error;
    EXPECT_EQ(wait.command->text, "Dialog");
    EXPECT_EQ(wait.command->title, std::optional<std::string>("Velmo "));
    EXPECT_EQ(wait.command->state, WindowState::Gone);
    EXPECT_EQ(wait.command->timeoutMs, 250);

    // Without a second operand the title must stay unset rather than become empty text.
    auto anyTitle = ctl::Parse(Words({"wait-window", "MS_SIPBUTTON", "--hidden"}));
    ASSERT_TRUE(anyTitle.command);
    EXPECT_FALSE(anyTitle.command->title);
    EXPECT_EQ(anyTitle.command->state, WindowState::Hidden);

    // Clipboard text is never read as a number, so "12.5" arrives unchanged.
    auto set = ctl::Parse(Words({"clipboard", "set", "12.5"}));
    ASSERT_TRUE(set.command);
    EXPECT_EQ(set.command->verb, Verb::ClipboardSet);
    EXPECT_EQ(set.command->text, "12.5");
    EXPECT_EQ(ctl::Parse(Words({"clipboard", "get"})).command->verb, Verb::ClipboardGet);
    EXPECT_EQ(ctl::Parse(Words({"sip", "hide"})).command->verb, Verb::SipHide);
    EXPECT_EQ(ctl::Parse(Words({"sip", "show"})).command->verb, Verb::SipShow);
    EXPECT_TRUE(ctl::Parse(Words({"screenshot", "a.png", "--window"})).command->windowCapture);
    // Text that looks like an option is still text after "--".
    auto dashed = ctl::Parse(Words({"type", "--", "--help"}));
    ASSERT_TRUE(dashed.command) << dashed.error;
    EXPECT_EQ(dashed.command->text, "--help");
}

// A refusal must both withhold the command and say why. Only a fragment of each message is
// compared, so the wording around it may change.
TEST(CeCtlArgs, MistakesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // The cases cover both stages of Parse. 99999 is a whole number but lies beyond the coordinate
    // limit, and gets the same message as "two". A missing timeout value and an unreadable one
    // fail in separate checks that share their opening words.
    const Case cases[] = {
        {{}, "no command"},
        {{"fly"}, "unknown command"},
        {{"tap", "1"}, "tap X Y"},
        {{"tap", "1", "two"}, "whole numbers"},
        {{"tap", "1", "99999"}, "whole numbers"},
        {{"drag", "1", "2", "3"}, "drag X0 Y0 X1 Y1"},
        {{"key", "NOSUCHKEY"}, "unknown key"},
        {{"wait-window"}, "wait-window CLASS"},
        {{"wait-window", "A", "--timeout", "soon"}, "--timeout needs a number"},
        {{"wait-window", "A", "--timeout"}, "--timeout needs a number"},
        {{"clipboard", "paste"}, "clipboard get"},
        {{"sip", "toggle"}, "sip show|hide"},
        {{"windows", "extra"}, "usage"},
        {{"shell", "extra"}, "usage"},
        {{"--frobnicate", "windows"}, "unknown option"},
        {{"--socket"}, "--socket needs a path"},
    };
    for (const Case& c : cases) {
        ctl::Parsed p = ctl::Parse(c.args);
        EXPECT_FALSE(p.command) << c.mentions;
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << "error was: " << p.error;
    }
}

// The plain form must leave now false, since that flag alone decides whether Run calls SwitchOff
// or Quit.
TEST(CeCtlArgs, QuitSwitchesOffUnlessToldNow) {
    auto off = ctl::Parse(Words({"quit"}));
    ASSERT_TRUE(off.command);
    EXPECT_EQ(off.command->verb, Verb::Quit);
    EXPECT_FALSE(off.command->now);
    auto now = ctl::Parse(Words({"quit", "--now"}));
    ASSERT_TRUE(now.command);
    EXPECT_TRUE(now.command->now);
    EXPECT_NE(ctl::Usage().find("--now"), std::string::npos);
}

// "tap --help" lacks its coordinates on purpose: help must win before operands are counted.
TEST(CeCtlArgs, HelpNamesEveryCommand) {
    EXPECT_EQ(ctl::Parse(Words({"--help"})).command->verb, Verb::Help);
    EXPECT_EQ(ctl::Parse(Words({"tap", "--help"})).command->verb, Verb::Help);
    const std::string usage = ctl::Usage();
    // This list is kept by hand apart from the parser's table, so a new command is checked only
    // once it is added here.
    for (const char* verb : {"tap", "press", "move", "release", "drag", "type", "key", "screenshot",
                             "windows", "shell", "wait-window", "clipboard", "sip", "quit"})
        EXPECT_NE(usage.find(verb), std::string::npos) << verb;
}

// Named keys match in either case, as "enter" and "f12" show. For a letter the case still counts:
// "a" and "Z" give the capital's key code, but the character keeps the case typed. Keys that
// produce no character, such as LEFT and F1, carry 0.
TEST(CeCtlKeys, NamesGiveTheirVirtualKeyAndCharacter) {
    struct Case {
        const char* name;
        unsigned vk;
        char16_t ch;
    };
    const Case cases[] = {
        {"RETURN", 0x0D, u'\r'}, {"enter", 0x0D, u'\r'}, {"BACK", 0x08, u'\b'},
        {"Escape", 0x1B, 0x1B},  {"LEFT", 0x25, 0},      {"DELETE", 0x2E, 0},
        {"F1", 0x70, 0},         {"f12", 0x7B, 0},       {"a", 'A', u'a'},
        {"Z", 'Z', u'Z'},        {"7", '7', u'7'},       {"SPACE", 0x20, u' '},
    };
    for (const Case& c : cases) {
        auto k = automation::KeyByName(c.name);
        ASSERT_TRUE(k) << c.name;
        EXPECT_EQ(k->virtualKey, c.vk) << c.name;
        EXPECT_EQ(k->character, c.ch) << c.name;
    }
    // F0 and F13 lie just outside the accepted range, and "F1x" shows that a valid beginning is
    // not enough.
    for (const char* bad : {"", "F0", "F13", "F1x", "AB", "!"})
        EXPECT_FALSE(automation::KeyByName(bad)) << bad;
}

// Modifiers are expected in the order written, so "CTRL+Shift+TAB" gives 0x11 and then 0x10.
TEST(CeCtlKeys, ChordsHoldTheirModifiersAroundTheKey) {
    struct Case {
        const char* name;
        std::vector<unsigned> modifiers;
        unsigned vk;
        char16_t ch;
    };
    // The character depends on the modifiers: shift turns "a" into u'A', while the ctrl and alt
    // chords here carry 0, even for tab, which alone gives u'\t'.
    const Case cases[] = {
        {"tab", {}, 0x09, u'\t'},
        {"ctrl+tab", {0x11}, 0x09, 0},
        {"CTRL+Shift+TAB", {0x11, 0x10}, 0x09, 0},
        {"control+comma", {0x11}, 0xBC, 0},
        {"shift+a", {0x10}, 'A', u'A'},
        {"alt+f4", {0x12}, 0x73, 0},
    };
    for (const Case& c : cases) {
        auto chord = automation::ChordByName(c.name);
        ASSERT_TRUE(chord) << c.name;
        EXPECT_EQ(chord->modifiers, c.modifiers) << c.name;
        EXPECT_EQ(chord->key.virtualKey, c.vk) << c.name;
        EXPECT_EQ(chord->key.character, c.ch) << c.name;
    }
    // These fail for different reasons: no key after the plus, an empty modifier, an ordinary key
    // used as a modifier, an unknown key, and a second plus where a key name belongs.
    for (const char* bad : {"ctrl+", "+tab", "a+tab", "ctrl+nosuchkey", "ctrl++"})
        EXPECT_FALSE(automation::ChordByName(bad)) << bad;
    // Parse must pass the chord's name on unchanged, because Run resolves it again from this text.
    auto key = ctl::Parse(Words({"key", "ctrl+shift+tab"}));
    ASSERT_TRUE(key.command) << key.error;
    EXPECT_EQ(key.command->text, "ctrl+shift+tab");
    EXPECT_FALSE(ctl::Parse(Words({"key", "ctrl+"})).command);
}

// Comparing the whole line fixes the order of the fields as well as their names. Quotes, the
// backslash and the newline must be escaped, while u20ac is expected as its three UTF-8 bytes, e2
// 82 ac. topmost is left unset here and must come out as false.
TEST(CeCtlJson, WindowLineEscapesTextAndNamesEveryField) {
    automation::WindowEntry w;
    w.hwnd = 0x30004;
    w.pid = 42;
    w.className = u"VELMO_CALCULATOR";
    w.title = u"say \"hi\"\\\n\u20ac";
    w.rect = {1, 2, 3, 4};
    w.visible = true;
    w.foreground = true;
    EXPECT_EQ(automation::ToJson(w), "{\"handle\":\"0x30004\",\"pid\":42,\"class\":\"VELMO_"
                                     "CALCULATOR\",\"title\":\"say \\\"hi\\\"\\\\\\n"
                                     "\xe2\x82\xac\",\"rect\":[1,2,3,4],\"visible\":true,"
                                     "\"topmost\":false,\"foreground\":true}");
}

// The id is written as a decimal number but the handle as hexadecimal text. The label of a single
// space must be neither trimmed nor dropped.
TEST(CeCtlJson, ShellPartLineNamesItsKindAndEveryField) {
    automation::ShellPart p;
    p.kind = automation::ShellPartKind::MenuBarButton;
    p.id = 40001;
    p.hwnd = 0x30004;
    p.rect = {0, 296, 24, 320};
    p.enabled = false;
    p.label = u" ";
    EXPECT_EQ(automation::ToJson(p), "{\"kind\":\"menu-bar-button\",\"id\":40001,\"handle\":"
                                     "\"0x30004\",\"rect\":[0,296,24,320],\"enabled\":false,"
                                     "\"label\":\" \"}");
    // Only the kind changes, so it is enough to check the start of the line: rfind with position 0
    // can match nowhere else.
    p.kind = automation::ShellPartKind::NotifyIcon;
    EXPECT_EQ(automation::ToJson(p).rfind("{\"kind\":\"notify-icon\"", 0), 0u);
}

} // namespace
