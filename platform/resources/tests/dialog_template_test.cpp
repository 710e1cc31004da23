// Reading dialog templates: what a good one gives, field by field, and that
// every kind of damage makes the reader give nothing at all.

#include "platform/resources/dialog_template.h"

#include "platform/controls/button.h"
#include "platform/controls/static.h"
#include "platform/dialogs/dialog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace {

// Hands the text over with its length and without a copy, so a NUL inside it reaches the reader
// and a slice made by substr needs no terminator.
std::optional<ce::DialogTemplate> Read(std::string_view text) {
    return ce::ReadDialogTemplate(
        {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

// A raw string, so the backslashes in CAPTION reach the reader as written and are unescaped there.
// It mixes the accepted forms: flags parted by '|' or by a blank, hexadecimal numbers, an indented
// line, and a WS_EX_ name on the STYLE line. The truncation test finds the closing END with rfind,
// so no later line may contain those letters.
constexpr std::string_view Good = R"(# a comment
DIALOG 2 -3 149 137
STYLE WS_POPUP | WS_CAPTION DS_MODALFRAME DS_CENTER 0x200 WS_EX_TOPMOST
EXSTYLE 0x20
CAPTION "Add / Edit \"Currency\""
FONT 8 "Tahoma"
CLASS "MyDialog"
   DEFPUSHBUTTON 1 "OK" 21 116 50 14 WS_TABSTOP
STATIC 1084 "Important!                                            For Euro" 12 88 131 27 NOT WS_VISIBLE SS_CENTER
ICON -1 #101 22 24 20 20
CONTROL 1080 "SysTabControl32" "Tab1" 0 0 159 162 TCS_BOTTOM TCS_FOCUSNEVER
CHECKBOX 1079 "This is EC currency" 12 77 98 10 WS_TABSTOP WS_EX_CLIENTEDGE
END
)";

TEST(DialogTemplate, ReadsTheDialogAndEachControlInOrder) {
    auto t = Read(Good);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->x, 2);
    EXPECT_EQ(t->y, -3);
    EXPECT_EQ(t->cx, 149);
    EXPECT_EQ(t->cy, 137);
    // The bare 0x200 on the STYLE line is DS_SETFOREGROUND; numbers and names are combined into
    // one value.
    EXPECT_EQ(t->style, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFOREGROUND);
    // WS_EX_TOPMOST comes from the STYLE line and 0x20 (WS_EX_TRANSPARENT) from EXSTYLE: the
    // extended flag is sorted out by its name, and the two lines add up instead of one replacing
    // the other.
    EXPECT_EQ(t->exStyle, WS_EX_TOPMOST | WS_EX_TRANSPARENT);
    EXPECT_EQ(t->caption, u"Add / Edit \"Currency\"");
    EXPECT_EQ(t->fontFace, u"Tahoma");
    EXPECT_EQ(t->fontPoints, 8);
    EXPECT_EQ(t->className, u"MyDialog");
    // An assert, because the lines below index controls 0 to 4.
    ASSERT_EQ(t->controls.size(), 5u);

    const auto& ok = t->controls[0];
    EXPECT_EQ(ok.id, 1);
    EXPECT_EQ(ok.className, u"BUTTON");
    EXPECT_EQ(ok.text, u"OK");
    // The line names only WS_TABSTOP: WS_CHILD and WS_VISIBLE are given to a control by default,
    // and the keyword DEFPUSHBUTTON supplies both the class and BS_DEFPUSHBUTTON.
    EXPECT_EQ(ok.style, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP);
    EXPECT_EQ(ok.x, 21);
    EXPECT_EQ(ok.y, 116);
    EXPECT_EQ(ok.cx, 50);
    EXPECT_EQ(ok.cy, 14);

    const auto& note = t->controls[1];
    EXPECT_EQ(note.className, u"STATIC");
    EXPECT_EQ(note.style, WS_CHILD | SS_CENTER); // NOT took WS_VISIBLE away
    // The run of 44 blanks must survive, so a line cannot simply be split at white space without
    // regard to the quotes.
    EXPECT_EQ(note.text, u"Important!" + std::u16string(44, u' ') + u"For Euro");

    const auto& icon = t->controls[2];
    EXPECT_EQ(icon.id, -1);
    EXPECT_EQ(icon.style & SS_TYPEMASK, SS_ICON);
    // "#101" in place of a quoted text is a resource number: it lands in textResource and text
    // stays empty.
    EXPECT_EQ(icon.textResource, 101);
    EXPECT_TRUE(icon.text.empty());

    const auto& tab = t->controls[3];
    EXPECT_EQ(tab.className, u"SysTabControl32");
    // The numbers are TCS_BOTTOM (0x0002) and TCS_FOCUSNEVER (0x8000). CONTROL takes its class
    // from the first quoted field, with the text after it.
    EXPECT_EQ(tab.style, WS_CHILD | WS_VISIBLE | 0x0002u | 0x8000u);

    const auto& check = t->controls[4];
    // The CHECKBOX keyword means BS_AUTOCHECKBOX here, not BS_CHECKBOX.
    EXPECT_EQ(check.style, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP);
    EXPECT_EQ(check.exStyle, WS_EX_CLIENTEDGE);
}

TEST(DialogTemplate, TakesCarriageReturnsAndAByteOrderMark) {
    // The literal is split after the byte order mark because a hexadecimal escape takes in as many
    // digits as follow, and the D of DIALOG is one.
    auto t = Read("\xEF\xBB\xBF"
                  "DIALOG 0 0 10 10\r\nSTATIC 5 \"a\" 1 1 2 2\r\nEND\r\n");
    ASSERT_TRUE(t.has_value());
    ASSERT_EQ(t->controls.size(), 1u);
    EXPECT_EQ(t->controls[0].id, 5);
    EXPECT_TRUE(t->fontFace.empty());
}

// An array, so that sizeof counts past the NUL in the middle; a view made from a plain pointer
// would stop there.
constexpr char WithNul[] = "DIALOG 0 0 10 10\nCAPTION \"a\0b\"\nEND\n";

// One damaged text. The description also becomes the test's name, so two cases must still differ
// once their punctuation has turned into underscores.
struct BadCase {
    const char* what;
    std::string_view text;
};

class DialogTemplateRefuses : public testing::TestWithParam<BadCase> {};

// Checks that nothing comes back, not why. A new case should therefore hold a single fault, or
// another one could be what gets it refused.
TEST_P(DialogTemplateRefuses, ToReadIt) {
    EXPECT_FALSE(Read(GetParam().text).has_value()) << GetParam().text;
}

// Several cases sit just beside something the good template uses: identifier -1 is accepted there
// and -2 refused here, and y may be -3 while a width of -1 may not.
INSTANTIATE_TEST_SUITE_P(
    Damage, DialogTemplateRefuses,
    testing::Values(
        BadCase{"empty", ""}, BadCase{"only comments", "# nothing\n\n"},
        BadCase{"no END", "DIALOG 0 0 10 10\nSTATIC 1 \"a\" 0 0 5 5\n"},
        BadCase{"cut in a control", "DIALOG 0 0 10 10\nSTATIC 1 \"a\" 0 0 5"},
        BadCase{"cut in END", "DIALOG 0 0 10 10\nEN"},
        BadCase{"DIALOG not first", "STYLE WS_POPUP\nDIALOG 0 0 10 10\nEND\n"},
        BadCase{"DIALOG short", "DIALOG 0 0 10\nEND\n"},
        BadCase{"DIALOG long", "DIALOG 0 0 10 10 10\nEND\n"},
        BadCase{"negative width", "DIALOG 0 0 -1 10\nEND\n"},
        BadCase{"negative control height", "DIALOG 0 0 10 10\nSTATIC 1 \"a\" 0 0 5 -5\nEND\n"},
        BadCase{"huge size", "DIALOG 0 0 40000 10\nEND\n"},
        BadCase{"unknown kind", "DIALOG 0 0 10 10\nSLIDER 1 \"a\" 0 0 5 5\nEND\n"},
        BadCase{"unknown flag", "DIALOG 0 0 10 10\nSTATIC 1 \"a\" 0 0 5 5 SS_SPARKLE\nEND\n"},
        BadCase{"negative flag", "DIALOG 0 0 10 10\nSTYLE -4\nEND\n"},
        BadCase{"NOT without flag", "DIALOG 0 0 10 10\nSTATIC 1 \"a\" 0 0 5 5 NOT\nEND\n"},
        BadCase{"unterminated text", "DIALOG 0 0 10 10\nSTATIC 1 \"abc 0 0 5 5\nEND\n"},
        BadCase{"escape at the end", "DIALOG 0 0 10 10\nCAPTION \"abc\\\nEND\n"},
        BadCase{"text glued to a number", "DIALOG 0 0 10 10\nSTATIC 1 \"a\"0 0 5 5\nEND\n"},
        BadCase{"no text", "DIALOG 0 0 10 10\nSTATIC 1 0 0 5 5\nEND\n"},
        BadCase{"bad resource number", "DIALOG 0 0 10 10\nICON 1 #x 0 0 5 5\nEND\n"},
        BadCase{"id out of range", "DIALOG 0 0 10 10\nSTATIC 70000 \"a\" 0 0 5 5\nEND\n"},
        BadCase{"id below -1", "DIALOG 0 0 10 10\nSTATIC -2 \"a\" 0 0 5 5\nEND\n"},
        BadCase{"CONTROL without class", "DIALOG 0 0 10 10\nCONTROL 1 \"a\" 0 0 5 5\nEND\n"},
        BadCase{"CONTROL empty class", "DIALOG 0 0 10 10\nCONTROL 1 \"\" \"a\" 0 0 5 5\nEND\n"},
        BadCase{"two captions", "DIALOG 0 0 10 10\nCAPTION \"a\"\nCAPTION \"b\"\nEND\n"},
        BadCase{"font of no size", "DIALOG 0 0 10 10\nFONT 0 \"Tahoma\"\nEND\n"},
        BadCase{"font without face", "DIALOG 0 0 10 10\nFONT 8\nEND\n"},
        BadCase{"lines after END", "DIALOG 0 0 10 10\nEND\nSTATIC 1 \"a\" 0 0 5 5\n"},
        BadCase{"END with fields", "DIALOG 0 0 10 10\nEND now\n"},
        BadCase{"a NUL byte", std::string_view(WithNul, sizeof WithNul - 1)},
        BadCase{"number too long", "DIALOG 0 0 10 10\nSTYLE 0x1234567890\nEND\n"}),
    [](const testing::TestParamInfo<BadCase>& info) {
        // GoogleTest wants letters, digits and underscores in these names: "id below -1" becomes
        // "id_below__1".
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(DialogTemplate, RefusesMoreControlsThanATemplateHolds) {
    std::string text = "DIALOG 0 0 10 10\n";
    // The loop runs up to and including the limit, which makes one control too many.
    for (std::size_t i = 0; i <= ce::MaxDialogControls; ++i)
        text += "STATIC -1 \"a\" 0 0 1 1\n";
    text += "END\n";
    EXPECT_FALSE(Read(text).has_value());
}

TEST(DialogTemplate, RefusesATextLongerThanTheLimit) {
    std::string text =
        "DIALOG 0 0 10 10\nCAPTION \"" + std::string(ce::MaxDialogText + 1, 'x') + "\"\nEND\n";
    EXPECT_FALSE(Read(text).has_value());
}

// Every prefix of a good template short of its END is a truncated resource.
TEST(DialogTemplate, EveryTruncationOfAGoodTemplateIsRefused) {
    std::string_view good = Good;
    std::size_t end = good.rfind("END");
    // The longest prefix tried here ends in the E of END; the case "cut in END" covers "EN".
    for (std::size_t n = 0; n < end + 2; ++n)
        EXPECT_FALSE(Read(good.substr(0, n)).has_value()) << n;
    // The whole END without its line break is enough, so a template need not finish with a
    // newline.
    EXPECT_TRUE(Read(good.substr(0, end + 3)).has_value());
}

TEST(DialogTemplate, LoadsTheCompiledTemplateByIdentifier) {
    // Goes through the program's resources by number instead of through Read, so it needs dialog
    // 702 to be compiled into the test program.
    auto t = ce::LoadDialogTemplate(702);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->caption, u"Question");
    EXPECT_EQ(t->controls.size(), 5u);
    EXPECT_FALSE(ce::LoadDialogTemplate(709).has_value());
}

} // namespace
