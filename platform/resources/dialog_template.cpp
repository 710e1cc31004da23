// Reading a dialog template: one line at a time, each a keyword and its
// fields, every field checked before the template is handed out.

#include "platform/resources/dialog_template.h"

#include "platform/kernel/utf.h"
#include "platform/resources/resources.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

namespace ce {
namespace {

// extended says which of the two style words the value belongs in, whatever line the name stands
// on. Names with value 0 are accepted but change nothing.
struct FlagName {
    std::string_view name;
    DWORD value;
    bool extended;
};

// Every style name a template may use, with its value. The controls' own
// headers carry the same values; they are repeated here so that reading a
// template needs none of them.
constexpr std::array flagNames{
    // Windows.
    FlagName{"WS_OVERLAPPED", 0x00000000, false},
    FlagName{"WS_POPUP", 0x80000000, false},
    FlagName{"WS_CHILD", 0x40000000, false},
    FlagName{"WS_VISIBLE", 0x10000000, false},
    FlagName{"WS_DISABLED", 0x08000000, false},
    FlagName{"WS_CLIPSIBLINGS", 0x04000000, false},
    FlagName{"WS_CLIPCHILDREN", 0x02000000, false},
    FlagName{"WS_CAPTION", 0x00C00000, false},
    FlagName{"WS_BORDER", 0x00800000, false},
    FlagName{"WS_DLGFRAME", 0x00400000, false},
    FlagName{"WS_VSCROLL", 0x00200000, false},
    FlagName{"WS_HSCROLL", 0x00100000, false},
    FlagName{"WS_SYSMENU", 0x00080000, false},
    FlagName{"WS_THICKFRAME", 0x00040000, false},
    FlagName{"WS_GROUP", 0x00020000, false},
    FlagName{"WS_TABSTOP", 0x00010000, false},
    // Extended window styles.
    FlagName{"WS_EX_DLGMODALFRAME", 0x00000001, true},
    FlagName{"WS_EX_TOPMOST", 0x00000008, true},
    FlagName{"WS_EX_TRANSPARENT", 0x00000020, true},
    FlagName{"WS_EX_TOOLWINDOW", 0x00000080, true},
    FlagName{"WS_EX_WINDOWEDGE", 0x00000100, true},
    FlagName{"WS_EX_CLIENTEDGE", 0x00000200, true},
    FlagName{"WS_EX_CONTROLPARENT", 0x00010000, true},
    FlagName{"WS_EX_STATICEDGE", 0x00020000, true},
    FlagName{"WS_EX_NOACTIVATE", 0x08000000, true},
    // Dialogs.
    FlagName{"DS_ABSALIGN", 0x0001, false},
    FlagName{"DS_SYSMODAL", 0x0002, false},
    FlagName{"DS_3DLOOK", 0x0004, false},
    FlagName{"DS_FIXEDSYS", 0x0008, false},
    FlagName{"DS_NOFAILCREATE", 0x0010, false},
    FlagName{"DS_LOCALEDIT", 0x0020, false},
    FlagName{"DS_SETFONT", 0x0040, false},
    FlagName{"DS_MODALFRAME", 0x0080, false},
    FlagName{"DS_NOIDLEMSG", 0x0100, false},
    FlagName{"DS_SETFOREGROUND", 0x0200, false},
    FlagName{"DS_CONTROL", 0x0400, false},
    FlagName{"DS_CENTER", 0x0800, false},
    FlagName{"DS_CENTERMOUSE", 0x1000, false},
    FlagName{"DS_CONTEXTHELP", 0x2000, false},
    // Statics.
    FlagName{"SS_LEFT", 0x0000, false},
    FlagName{"SS_CENTER", 0x0001, false},
    FlagName{"SS_RIGHT", 0x0002, false},
    FlagName{"SS_ICON", 0x0003, false},
    FlagName{"SS_BLACKRECT", 0x0004, false},
    FlagName{"SS_GRAYRECT", 0x0005, false},
    FlagName{"SS_WHITERECT", 0x0006, false},
    FlagName{"SS_BLACKFRAME", 0x0007, false},
    FlagName{"SS_GRAYFRAME", 0x0008, false},
    FlagName{"SS_WHITEFRAME", 0x0009, false},
    FlagName{"SS_SIMPLE", 0x000B, false},
    FlagName{"SS_LEFTNOWORDWRAP", 0x000C, false},
    FlagName{"SS_BITMAP", 0x000E, false},
    FlagName{"SS_NOPREFIX", 0x0080, false},
    FlagName{"SS_NOTIFY", 0x0100, false},
    FlagName{"SS_CENTERIMAGE", 0x0200, false},
    FlagName{"SS_REALSIZEIMAGE", 0x0800, false},
    FlagName{"SS_SUNKEN", 0x1000, false},
    // Buttons.
    FlagName{"BS_PUSHBUTTON", 0x0000, false},
    FlagName{"BS_DEFPUSHBUTTON", 0x0001, false},
    FlagName{"BS_CHECKBOX", 0x0002, false},
    FlagName{"BS_AUTOCHECKBOX", 0x0003, false},
    FlagName{"BS_RADIOBUTTON", 0x0004, false},
    FlagName{"BS_3STATE", 0x0005, false},
    FlagName{"BS_AUTO3STATE", 0x0006, false},
    FlagName{"BS_GROUPBOX", 0x0007, false},
    FlagName{"BS_AUTORADIOBUTTON", 0x0009, false},
    FlagName{"BS_OWNERDRAW", 0x000B, false},
    FlagName{"BS_LEFTTEXT", 0x0020, false},
    FlagName{"BS_ICON", 0x0040, false},
    FlagName{"BS_BITMAP", 0x0080, false},
    FlagName{"BS_LEFT", 0x0100, false},
    FlagName{"BS_RIGHT", 0x0200, false},
    FlagName{"BS_CENTER", 0x0300, false},
    FlagName{"BS_TOP", 0x0400, false},
    FlagName{"BS_BOTTOM", 0x0800, false},
    FlagName{"BS_VCENTER", 0x0C00, false},
    FlagName{"BS_PUSHLIKE", 0x1000, false},
    FlagName{"BS_MULTILINE", 0x2000, false},
    FlagName{"BS_NOTIFY", 0x4000, false},
    FlagName{"BS_FLAT", 0x8000, false},
    // Edits.
    FlagName{"ES_LEFT", 0x0000, false},
    FlagName{"ES_CENTER", 0x0001, false},
    FlagName{"ES_RIGHT", 0x0002, false},
    FlagName{"ES_MULTILINE", 0x0004, false},
    FlagName{"ES_UPPERCASE", 0x0008, false},
    FlagName{"ES_LOWERCASE", 0x0010, false},
    FlagName{"ES_PASSWORD", 0x0020, false},
    FlagName{"ES_AUTOVSCROLL", 0x0040, false},
    FlagName{"ES_AUTOHSCROLL", 0x0080, false},
    FlagName{"ES_NOHIDESEL", 0x0100, false},
    FlagName{"ES_OEMCONVERT", 0x0400, false},
    FlagName{"ES_READONLY", 0x0800, false},
    FlagName{"ES_WANTRETURN", 0x1000, false},
    FlagName{"ES_NUMBER", 0x2000, false},
    // Combo boxes.
    FlagName{"CBS_SIMPLE", 0x0001, false},
    FlagName{"CBS_DROPDOWN", 0x0002, false},
    FlagName{"CBS_DROPDOWNLIST", 0x0003, false},
    FlagName{"CBS_OWNERDRAWFIXED", 0x0010, false},
    FlagName{"CBS_OWNERDRAWVARIABLE", 0x0020, false},
    FlagName{"CBS_AUTOHSCROLL", 0x0040, false},
    FlagName{"CBS_OEMCONVERT", 0x0080, false},
    FlagName{"CBS_SORT", 0x0100, false},
    FlagName{"CBS_HASSTRINGS", 0x0200, false},
    FlagName{"CBS_NOINTEGRALHEIGHT", 0x0400, false},
    FlagName{"CBS_DISABLENOSCROLL", 0x0800, false},
    FlagName{"CBS_UPPERCASE", 0x2000, false},
    FlagName{"CBS_LOWERCASE", 0x4000, false},
    // List views.
    FlagName{"LVS_ICON", 0x0000, false},
    FlagName{"LVS_REPORT", 0x0001, false},
    FlagName{"LVS_SMALLICON", 0x0002, false},
    FlagName{"LVS_LIST", 0x0003, false},
    FlagName{"LVS_SINGLESEL", 0x0004, false},
    FlagName{"LVS_SHOWSELALWAYS", 0x0008, false},
    FlagName{"LVS_SORTASCENDING", 0x0010, false},
    FlagName{"LVS_SORTDESCENDING", 0x0020, false},
    FlagName{"LVS_SHAREIMAGELISTS", 0x0040, false},
    FlagName{"LVS_NOLABELWRAP", 0x0080, false},
    FlagName{"LVS_AUTOARRANGE", 0x0100, false},
    FlagName{"LVS_EDITLABELS", 0x0200, false},
    FlagName{"LVS_OWNERDRAWFIXED", 0x0400, false},
    FlagName{"LVS_ALIGNLEFT", 0x0800, false},
    FlagName{"LVS_OWNERDATA", 0x1000, false},
    FlagName{"LVS_NOSCROLL", 0x2000, false},
    FlagName{"LVS_NOCOLUMNHEADER", 0x4000, false},
    FlagName{"LVS_NOSORTHEADER", 0x8000, false},
    // Tab controls.
    FlagName{"TCS_SCROLLOPPOSITE", 0x0001, false},
    FlagName{"TCS_BOTTOM", 0x0002, false},
    FlagName{"TCS_RIGHT", 0x0002, false},
    FlagName{"TCS_MULTISELECT", 0x0004, false},
    FlagName{"TCS_FLATBUTTONS", 0x0008, false},
    FlagName{"TCS_FORCEICONLEFT", 0x0010, false},
    FlagName{"TCS_FORCELABELLEFT", 0x0020, false},
    FlagName{"TCS_HOTTRACK", 0x0040, false},
    FlagName{"TCS_VERTICAL", 0x0080, false},
    FlagName{"TCS_TABS", 0x0000, false},
    FlagName{"TCS_BUTTONS", 0x0100, false},
    FlagName{"TCS_SINGLELINE", 0x0000, false},
    FlagName{"TCS_MULTILINE", 0x0200, false},
    FlagName{"TCS_FIXEDWIDTH", 0x0400, false},
    FlagName{"TCS_RAGGEDRIGHT", 0x0800, false},
    FlagName{"TCS_FOCUSONBUTTONDOWN", 0x1000, false},
    FlagName{"TCS_OWNERDRAWFIXED", 0x2000, false},
    FlagName{"TCS_TOOLTIPS", 0x4000, false},
    FlagName{"TCS_FOCUSNEVER", 0x8000, false},
};

struct ControlKind {
    std::string_view word;
    const char16_t* className;
    DWORD style;
};

// The kinds a control line may start with, and the class and style each stands for.
constexpr std::array controlKinds{
    ControlKind{"STATIC", u"STATIC", 0x0000},
    ControlKind{"ICON", u"STATIC", 0x0003},
    ControlKind{"BITMAP", u"STATIC", 0x000E},
    ControlKind{"BUTTON", u"BUTTON", 0x0000},
    ControlKind{"PUSHBUTTON", u"BUTTON", 0x0000},
    ControlKind{"DEFPUSHBUTTON", u"BUTTON", 0x0001},
    ControlKind{"CHECKBOX", u"BUTTON", 0x0003},
    ControlKind{"GROUPBOX", u"BUTTON", 0x0007},
    ControlKind{"EDIT", u"EDIT", 0x0000},
    ControlKind{"COMBOBOX", u"COMBOBOX", 0x0000},
    ControlKind{"LISTVIEW", u"SysListView32", 0x0000},
    ControlKind{"TABCONTROL", u"SysTabControl32", 0x0000},
};

// Each control starts with these, 0x50000000; NOT WS_VISIBLE on its line leaves 0x40000000.
constexpr DWORD ChildDefaults = 0x40000000 | 0x10000000; // WS_CHILD | WS_VISIBLE

// One line cut into fields: words, numbers and quoted texts, taken from the front.
class Fields {
public:
    // Keeps a view, not a copy: the line must outlive this object and the words it hands out.
    explicit Fields(std::string_view line) : rest_(line) {}

    bool AtEnd() {
        SkipBlanks();
        return rest_.empty();
    }

    // The characters up to a blank or a quote. A quote ends the word without being taken, so in
    // CAPTION"Hi" the text is still there for Quoted. Gives nothing at the end of the line or when
    // a quote comes next.
    std::optional<std::string_view> Word() {
        SkipBlanks();
        std::size_t n = 0;
        while (n < rest_.size() && !IsBlank(rest_[n]) && rest_[n] != '"')
            ++n;
        if (n == 0)
            return std::nullopt;
        std::string_view w = rest_.substr(0, n);
        rest_.remove_prefix(n);
        return w;
    }

    // A decimal number with an optional sign, or 0x and hexadecimal digits.
    std::optional<std::int64_t> Number() {
        auto w = Word();
        if (!w)
            return std::nullopt;
        return ParseNumber(*w);
    }

    // Static because some numbers are not a field of their own: ReadControlText passes what
    // follows a '#', and ReadFlags a word for which it has found no name.
    static std::optional<std::int64_t> ParseNumber(std::string_view w) {
        // The sign comes before the prefix: -0x10 is -16. A plus sign is not accepted.
        bool negative = w.starts_with('-');
        if (negative)
            w.remove_prefix(1);
        int base = 10;
        if (w.starts_with("0x") || w.starts_with("0X")) {
            base = 16;
            w.remove_prefix(2);
        }
        // Ten digits hold 4294967295, the largest value accepted, and cannot overflow the 64 bits
        // used here. Ten-digit numbers above it, such as 9999999999, are refused by the comparison
        // below.
        if (w.empty() || w.size() > 10)
            return std::nullopt;
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value, base);
        // The digits must reach the end of the word: 12x stops at the x and fails. from_chars
        // takes no sign into an unsigned value, so a second minus fails too.
        if (error != std::errc() || end != w.data() + w.size() || value > 0xFFFFFFFFu)
            return std::nullopt;
        // Converted to signed before negating, so that 5 becomes -5 and not a huge unsigned
        // number.
        return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    }

    // A quoted text with \" \\ \n \t and \r escapes; nothing when it has no end.
    std::optional<std::u16string> Quoted() {
        SkipBlanks();
        if (rest_.empty() || rest_.front() != '"')
            return std::nullopt;
        // Gathered as UTF-8 bytes and converted once whole. The bytes of a character beyond ASCII
        // are all 0x80 or more, so none can be mistaken for a quote or a backslash.
        std::string value;
        for (std::size_t i = 1; i < rest_.size(); ++i) {
            char c = rest_[i];
            if (c == '"') {
                // Takes the closing quote as well. A text must be followed by a blank or the end
                // of the line, so "a"b is refused.
                rest_.remove_prefix(i + 1);
                if (!rest_.empty() && !IsBlank(rest_.front()))
                    return std::nullopt;
                return Utf8ToUtf16(value);
            }
            if (c == '\\') {
                if (i + 1 >= rest_.size())
                    return std::nullopt;
                const char e = rest_[++i];
                // Characters without a meaning of their own stand for themselves, which is also
                // how an escaped quote or backslash is read.
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            }
            // Counts UTF-8 bytes after the escapes are resolved, not characters. Checked before
            // adding, so a text of exactly MaxDialogText bytes still fits.
            if (value.size() >= MaxDialogText)
                return std::nullopt;
            value += c;
        }
        return std::nullopt;
    }

    bool NextIsQuoted() {
        SkipBlanks();
        return !rest_.empty() && rest_.front() == '"';
    }

private:
    // Counting '|' as a blank makes WS_CHILD | WS_VISIBLE and WS_CHILD WS_VISIBLE read alike, and
    // lets it stand between other fields too.
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '|'; }
    void SkipBlanks() {
        while (!rest_.empty() && IsBlank(rest_.front()))
            rest_.remove_prefix(1);
    }
    std::string_view rest_;
};

const FlagName* FindFlag(std::string_view name) {
    for (const FlagName& f : flagNames)
        if (f.name == name)
            return &f;
    return nullptr;
}

// The flags to the end of a line, added to (or with NOT taken from) style and
// exStyle. A number counts as an extended style on an EXSTYLE line only.
bool ReadFlags(Fields& fields, DWORD& style, DWORD& exStyle, bool numbersAreExtended) {
    // Works from left to right, so order counts: NOT WS_BORDER after WS_CAPTION turns 0x00C00000
    // into 0x00400000, which is WS_DLGFRAME; before WS_CAPTION it would be undone.
    while (!fields.AtEnd()) {
        auto word = fields.Word();
        if (!word)
            return false;
        // NOT applies to the one name or number after it, and cannot end a line.
        bool remove = *word == "NOT";
        if (remove) {
            word = fields.Word();
            if (!word)
                return false;
        }
        DWORD value = 0;
        bool extended = numbersAreExtended;
        if (const FlagName* f = FindFlag(*word)) {
            value = f->value;
            // The table decides for names: WS_EX_TOPMOST on a STYLE line still goes to exStyle.
            extended = f->extended;
        } else if (auto n = Fields::ParseNumber(*word); n && *n >= 0) {
            value = static_cast<DWORD>(*n);
        } else {
            // One unknown name refuses the line, and with it the whole template, instead of
            // dropping the flag unnoticed.
            return false;
        }
        DWORD& target = extended ? exStyle : style;
        target = remove ? target & ~value : target | value;
    }
    return true;
}

bool InRange(std::int64_t v, std::int64_t low, std::int64_t high) {
    return v >= low && v <= high;
}

// x y cx cy: positions of either sign, sizes not below 0.
bool ReadRectangle(Fields& fields, int& x, int& y, int& cx, int& cy) {
    // Variables declared in one statement are initialised from left to right, so the numbers are
    // taken in the order x, y, cx, cy. As arguments of one call their order would not be fixed.
    auto a = fields.Number(), b = fields.Number(), c = fields.Number(), d = fields.Number();
    if (!a || !b || !c || !d)
        return false;
    if (!InRange(*a, -MaxDialogCoordinate, MaxDialogCoordinate) ||
        !InRange(*b, -MaxDialogCoordinate, MaxDialogCoordinate) ||
        !InRange(*c, 0, MaxDialogCoordinate) || !InRange(*d, 0, MaxDialogCoordinate))
        return false;
    x = static_cast<int>(*a);
    y = static_cast<int>(*b);
    cx = static_cast<int>(*c);
    cy = static_cast<int>(*d);
    return true;
}

// "<text>" or #<resource number>.
bool ReadControlText(Fields& fields, DialogControlTemplate& control) {
    if (fields.NextIsQuoted()) {
        auto text = fields.Quoted();
        if (!text)
            return false;
        control.text = std::move(*text);
        return true;
    }
    // A '#' begins a comment only at the start of a line, so here it is free to mark a resource
    // number.
    auto word = fields.Word();
    if (!word || !word->starts_with('#'))
        return false;
    // The number must touch the '#': with # 101 the word is the '#' alone, and the empty rest is
    // no number.
    auto n = Fields::ParseNumber(word->substr(1));
    if (!n || !InRange(*n, 0, 65535))
        return false;
    control.textResource = static_cast<int>(*n);
    return true;
}

// The caller has taken the kind word; the rest is id, class (after CONTROL only), text, rectangle
// and flags. PUSHBUTTON 1 "OK" 10 20 50 14 WS_TABSTOP gives class BUTTON, id 1 and style
// 0x50010000, the defaults with the tab stop added.
bool ReadControl(std::string_view kindWord, Fields& fields, DialogControlTemplate& control) {
    auto id = fields.Number();
    // -1 is the usual id of controls that are never addressed, such as labels.
    if (!id || !InRange(*id, -1, 65535))
        return false;
    control.id = static_cast<int>(*id);
    control.style = ChildDefaults;
    if (kindWord == "CONTROL") {
        auto className = fields.Quoted();
        if (!className || className->empty())
            return false;
        control.className = std::move(*className);
    } else {
        const ControlKind* kind = nullptr;
        for (const ControlKind& k : controlKinds)
            if (k.word == kindWord)
                kind = &k;
        // A keyword that ReadDialogTemplate does not know ends up here, so this is also where a
        // misspelt one is refused.
        if (kind == nullptr)
            return false;
        control.className = kind->className;
        // Flags on the line are added to this, not put in its place: CHECKBOX (3) with
        // BS_RADIOBUTTON (4) makes 7, which is BS_GROUPBOX. NOT BS_AUTOCHECKBOX first clears the
        // 3.
        control.style |= kind->style;
    }
    // && runs these in the order the fields stand on the line, each going on where the one before
    // stopped.
    return ReadControlText(fields, control) &&
           ReadRectangle(fields, control.x, control.y, control.cx, control.cy) &&
           ReadFlags(fields, control.style, control.exStyle, false);
}

// Reads the lines of the text (UTF-8, with or without a byte-order mark),
// skipping blank lines and '#' comments.
template <class Line> bool ForEachLine(std::string_view text, Line line) {
    // The callback gets each remaining line and returns false to stop; false comes back only then,
    // so a text with no lines gives true.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // Without a further newline end is npos and substr takes all that is left, so the last
        // line needs no newline.
        std::string_view l = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Left in, the carriage return of a Windows line end would count as part of the last word.
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t'))
            l.remove_prefix(1);
        if (l.empty() || l.front() == '#')
            continue;
        if (!line(l))
            return false;
    }
    return true;
}

} // namespace

// Feeds each line to one function that moves through the stages: DIALOG with its rectangle first,
// then settings and controls in any order, then END. The first false stops the reading and the
// half-filled template is dropped, so a caller gets a whole one or nothing.
std::optional<DialogTemplate> ReadDialogTemplate(std::span<const unsigned char> data) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    DialogTemplate t;
    // After END only blank lines and comments may follow; ForEachLine drops those before the stage
    // is looked at.
    enum class Stage { Start, Body, Ended } stage = Stage::Start;
    bool seenStyle = false, seenExStyle = false, seenCaption = false, seenFont = false,
         seenClass = false;
    // exchange gives the old value while setting the new one, so this is true the first time and
    // false for a repeated line.
    auto once = [](bool& seen) { return !std::exchange(seen, true); };

    bool read = ForEachLine(text, [&](std::string_view line) {
        // The text is a view with a length, so a null byte would not end it but slip into a name
        // or caption.
        if (line.find('\0') != std::string_view::npos || stage == Stage::Ended)
            return false;
        Fields fields(line);
        auto keyword = fields.Word();
        if (!keyword)
            return false;
        if (stage == Stage::Start) {
            stage = Stage::Body;
            return *keyword == "DIALOG" && ReadRectangle(fields, t.x, t.y, t.cx, t.cy) &&
                   fields.AtEnd();
        }
        if (*keyword == "END") {
            stage = Stage::Ended;
            return fields.AtEnd();
        }
        if (*keyword == "STYLE")
            return once(seenStyle) && ReadFlags(fields, t.style, t.exStyle, false);
        if (*keyword == "EXSTYLE")
            return once(seenExStyle) && ReadFlags(fields, t.style, t.exStyle, true);
        if (*keyword == "CAPTION") {
            // An empty caption is allowed, while CLASS below refuses an empty name.
            auto caption = fields.Quoted();
            if (!once(seenCaption) || !caption || !fields.AtEnd())
                return false;
            t.caption = std::move(*caption);
            return true;
        }
        if (*keyword == "CLASS") {
            auto name = fields.Quoted();
            if (!once(seenClass) || !name || name->empty() || !fields.AtEnd())
                return false;
            t.className = std::move(*name);
            return true;
        }
        if (*keyword == "FONT") {
            // Size first, then face, as in FONT 9 "Some Face". Nothing is stored unless both are
            // good and the line ends there.
            auto points = fields.Number();
            auto face = fields.Quoted();
            if (!once(seenFont) || !points || !InRange(*points, 1, 72) || !face || face->empty() ||
                !fields.AtEnd())
                return false;
            t.fontPoints = static_cast<int>(*points);
            t.fontFace = std::move(*face);
            return true;
        }
        // Whatever was no setting is taken for a control. The limit is checked before adding, so
        // exactly MaxDialogControls fit.
        if (t.controls.size() >= MaxDialogControls)
            return false;
        DialogControlTemplate control;
        if (!ReadControl(*keyword, fields, control))
            return false;
        t.controls.push_back(std::move(control));
        return true;
    });
    // Without END the text counts as cut short, even if each line was good. Empty data fails here
    // too: the stage is still Start.
    if (!read || stage != Stage::Ended)
        return std::nullopt;
    return t;
}

std::optional<DialogTemplate> LoadDialogTemplate(int id) {
    auto data = FindResourceData(ResourceKind::Dialog, id);
    // A missing resource and a template that does not read both give nullopt; the caller cannot
    // tell them apart.
    if (data.empty())
        return std::nullopt;
    return ReadDialogTemplate(data);
}

} // namespace ce
