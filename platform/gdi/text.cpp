// Fonts as GDI objects, text colours and modes, and the text drawing calls.

#include "platform/gdi/font.h"
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>

// Turns fonts into faces, lays text out into lines and paints those lines into a context's target.
// A font handle holds only its description; the face behind it is found on first use by whichever
// call draws or measures. DrawText runs the text through LayOut, which removes prefixes, splits,
// expands tabs, wraps and shortens, then measures each line and hands it to TextPainter.
// ExtTextOut goes to the painter directly, with no layout. Colours and background mode are state
// kept in the context, read at the time of drawing.
const ce::FontFace& ce::gdi::Font::Face() {
    // The lookup runs once per font object; later calls reuse the face it found.
    if (!face_)
        face_ = FontFace::For(logFont);
    return *face_;
}

namespace {

using namespace ce::gdi;
using ce::FontFace;

// Glyphs rendered during a call go to the faces' cache file as it ends.
struct SavesFaceCache {
    // Has to be spelled out, because declaring the deleted copy constructor suppresses the
    // implicit default one.
    SavesFaceCache() = default;
    SavesFaceCache(const SavesFaceCache&) = delete;
    SavesFaceCache& operator=(const SavesFaceCache&) = delete;
    ~SavesFaceCache() { FontFace::SaveCache(); }
};

// A line of text to draw, with the characters an '&' marked for underlining.
struct TextLine {
    // Text and marks must stay equally long, since drawing indexes both with the same position.
    // Code that adds or removes a character does the same to its mark.
    std::u16string text;
    std::vector<std::uint8_t> marked; // one per UTF-16 unit
};

// Draws glyphs and backgrounds into a context's target, clipped.
class TextPainter : public DrawScope {
public:
    using DrawScope::DrawScope;

    // r and clip in context coordinates; clip may be null.
    void Fill(RECT r, std::uint32_t pixel, const RECT* clip) {
        if (clip)
            r = Intersect(r, *clip);
        DrawScope::Fill(r, pixel);
    }

    // A run with its cell's top-left corner at (x, top); returns its width.
    int Run(int x, int top, const FontFace& face, std::u16string_view text,
            const std::vector<std::uint8_t>* marked, const RECT* clip, const INT* dx,
            std::uint32_t pixel) {
        // The glyph code below works in surface coordinates. The context's clip already is in
        // them, while the caller's still needs the origin added, in 64 bits so that extreme
        // rectangles do not overflow.
        RECT c = t_.clip;
        if (clip) {
            const RECT k =
                SafeRect(std::int64_t(clip->left) + t_.ox, std::int64_t(clip->top) + t_.oy,
                         std::int64_t(clip->right) + t_.ox, std::int64_t(clip->bottom) + t_.oy);
            c = Intersect(c, k);
        }
        // Far outside any surface nothing shows (and the sums below stay small).
        constexpr int far = 1 << 29;
        if (x < -far || x > far || top < -far || top > far)
            return 0;
        // Glyphs hang from the baseline, so the cell's top is moved down by the ascent.
        const int baseline = top + face.ascent + t_.oy;
        int pen = x + t_.ox;
        const int start = pen;
        for (std::size_t i = 0; i < text.size();) {
            // NextChar moves i past the whole character, two units for a surrogate pair. The marks
            // and dx are therefore looked up at its first unit, saved here.
            const std::size_t unit = i;
            const ce::Glyph& g = face.GlyphFor(ce::NextChar(text, i));
            // Given distances replace the glyph's own advance for moving the pen, but not for the
            // width of a prefix underline.
            const int advance = dx ? dx[unit] : g.advance;
            DrawGlyph(g, pen, baseline, c, pixel);
            if (marked && (*marked)[unit])
                Underline(pen, pen + g.advance, baseline, face, c, pixel);
            pen += advance;
        }
        // The font's own underline is drawn once over the full run, so it has no gaps where dx
        // spreads the characters apart.
        if (face.underline)
            Underline(start, pen, baseline, face, c, pixel);
        if (face.strikeOut) {
            // The strike-out sits a third of the ascent above the baseline: with an ascent of 12,
            // 4 rows up. It is at least one row up even for tiny faces.
            const int y = baseline - std::max(1, face.ascent / 3);
            Span(start, pen, y, c, pixel);
        }
        return pen - start;
    }

private:
    void DrawGlyph(const ce::Glyph& g, int pen, int baseline, const RECT& c, std::uint32_t pixel) {
        // The glyph's left and top are offsets from the pen and the baseline, with top counted
        // upwards, so it is subtracted.
        const int gx = pen + g.left, gy = baseline - g.top;
        const int x0 = std::max<int>(gx, c.left), x1 = std::min<int>(gx + g.width, c.right);
        const int y0 = std::max<int>(gy, c.top), y1 = std::min<int>(gy + g.rows, c.bottom);
        if (x0 >= x1 || y0 >= y1)
            return;
        for (int y = y0; y < y1; ++y) {
            // Glyph bits take one byte per pixel. Subtracting gy, and gx further down, skips the
            // rows and columns that the clip cut off.
            const std::uint8_t* bits = g.bits.data() + std::size_t(y - gy) * g.width;
            std::uint32_t* row = t_.view.row(y);
            for (int x = x0; x < x1; ++x) {
                // A pixel is either written whole or left as it was, so text has no blended edges.
                if (bits[x - gx])
                    row[x] = pixel;
            }
        }
        Extend({x0, y0, x1, y1});
    }

    void Underline(int x0, int x1, int baseline, const FontFace& face, const RECT& c,
                   std::uint32_t pixel) {
        for (int k = 0; k < face.underlineThickness; ++k)
            Span(x0, x1, baseline + face.underlineOffset + k, c, pixel);
    }

    void Span(int x0, int x1, int y, const RECT& c, std::uint32_t pixel) {
        // A line is a rectangle one pixel high. It comes out empty when it lies outside the clip
        // or when x1 does not exceed x0.
        RECT r = Intersect({x0, y, x1, y + 1}, c);
        if (r.left >= r.right || r.top >= r.bottom)
            return;
        FillPixels(t_, r, pixel);
        Extend(r);
    }
};

// A negative count means the text ends at its null; otherwise exactly count units are taken. A
// null pointer gives an empty text whatever the count.
std::u16string_view TextOf(LPCWSTR text, int count) {
    if (text == nullptr)
        return {};
    if (count < 0)
        return std::u16string_view(text);
    return std::u16string_view(text, std::size_t(count));
}

// Takes the '&' marks out of a text: "&x" draws x underlined, "&&" draws '&'.
TextLine WithoutPrefixes(std::u16string_view text, bool prefixes) {
    // "&Copy" becomes "Copy" with the marks 1 0 0 0, and "A&&B" becomes "A&B" with none set. With
    // prefixes off, the text passes unchanged and unmarked.
    TextLine out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool mark = false;
        if (prefixes && c == u'&') {
            // A lone '&' at the very end has nothing to mark and is dropped.
            if (i + 1 >= text.size())
                break;
            c = text[++i];
            mark = c != u'&';
        }
        out.text += c;
        out.marked.push_back(mark ? 1 : 0);
    }
    return out;
}

// Cuts text and marks over the same half-open range, which keeps them in step. Needs from <= to <=
// the length.
TextLine Slice(const TextLine& line, std::size_t from, std::size_t to) {
    return {line.text.substr(from, to - from),
            std::vector<std::uint8_t>(line.marked.begin() + std::ptrdiff_t(from),
                                      line.marked.begin() + std::ptrdiff_t(to))};
}

void ExpandTabs(TextLine& line, const FontFace& face) {
    // A tab goes to the next multiple of eight average characters; spaces of
    // the same total width stand in for it.
    const int space = std::max(1, face.GlyphFor(U' ').advance);
    const int stop = std::max(1, 8 * face.aveCharWidth);
    TextLine out;
    int x = 0;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        if (line.text[i] == u'\t') {
            // With stops every 48 pixels, a tab at x = 50 leads to (50 / 48 + 1) * 48 = 96. One
            // exactly at 48 also goes to 96, so a tab has width wherever it stands.
            const int next = (x / stop + 1) * stop;
            // Whole spaces may overshoot the stop: with spaces of 5 pixels, going from 50 to 96
            // takes ten and ends at 100. Tracking x by the real width keeps later tabs consistent
            // with what is drawn.
            do {
                out.text += u' ';
                out.marked.push_back(0);
                x += space;
            } while (x < next);
            continue;
        }
        out.text += line.text[i];
        out.marked.push_back(line.marked[i]);
        std::size_t k = i;
        x += face.GlyphFor(ce::NextChar(line.text, k)).advance;
    }
    line = std::move(out);
}

// Breaks a line between words so that each piece fits maxWidth; a word wider
// than maxWidth stays whole on its own line.
void BreakWords(const TextLine& line, const FontFace& face, int maxWidth,
                std::vector<TextLine>& out) {
    const std::u16string& s = line.text;
    if (face.Width(s) <= maxWidth) {
        out.push_back(line);
        return;
    }
    std::size_t lineStart = 0, i = 0;
    std::size_t lastFit = std::u16string::npos; // end of the last word that fitted
    while (i < s.size()) {
        std::size_t wordEnd = i;
        while (wordEnd < s.size() && s[wordEnd] != u' ')
            ++wordEnd;
        // Measures from the start of the line to the end of this word, including the spaces
        // between words but not those after it.
        const int width = face.Width(std::u16string_view(s).substr(lineStart, wordEnd - lineStart));
        // For "Exit and close Velmo?" with room for "Exit and", lastFit is 8 when "close" proves
        // too wide. Units 0 to 8 become a line, the space is skipped, and "close" is tried again
        // at the start of the next line.
        if (width > maxWidth && lastFit != std::u16string::npos) {
            out.push_back(Slice(line, lineStart, lastFit));
            lineStart = lastFit;
            while (lineStart < s.size() && s[lineStart] == u' ')
                ++lineStart;
            i = lineStart;
            // With no fitting word on record, the next word is accepted even if it is too wide.
            // This keeps an overlong word whole and stops the loop from retrying it forever.
            lastFit = std::u16string::npos;
            continue;
        }
        lastFit = wordEnd;
        i = wordEnd;
        while (i < s.size() && s[i] == u' ')
            ++i;
    }
    // The last line is still open when the loop ends. Its trailing spaces are cut, so a line of
    // nothing but spaces comes out empty rather than vanishing.
    if (lineStart < s.size()) {
        std::size_t end = s.size();
        while (end > lineStart && s[end - 1] == u' ')
            --end;
        out.push_back(Slice(line, lineStart, std::max(end, lineStart)));
    }
}

// Shortens a line that does not fit to the part that does, followed by "...".
void EndEllipsis(TextLine& line, const FontFace& face, int maxWidth) {
    if (face.Width(line.text) <= maxWidth)
        return;
    const int dots = face.Width(u"...");
    // Takes units off the end until the rest and the dots fit together. If the width is too small
    // even for the dots, the text empties and the dots remain, wider than asked.
    while (!line.text.empty() && face.Width(line.text) + dots > maxWidth) {
        line.text.pop_back();
        line.marked.pop_back();
    }
    line.text += u"...";
    // The dots get three unmarked entries to keep both lengths equal.
    line.marked.insert(line.marked.end(), 3, 0);
}

std::vector<TextLine> LayOut(std::u16string_view text, UINT format, const FontFace& face,
                             int maxWidth) {
    // Prefixes go first, so the widths measured for wrapping and shortening do not include an '&'
    // that is not drawn.
    TextLine all = WithoutPrefixes(text, (format & DT_NOPREFIX) == 0);
    std::vector<TextLine> hard;
    if (format & DT_SINGLELINE) {
        // One line whatever the text holds; line breaks draw nothing.
        TextLine line;
        for (std::size_t i = 0; i < all.text.size(); ++i) {
            if (all.text[i] == u'\r' || all.text[i] == u'\n')
                continue;
            line.text += all.text[i];
            line.marked.push_back(all.marked[i]);
        }
        hard.push_back(std::move(line));
    } else {
        std::size_t start = 0;
        // Runs one step past the end so that the last line is stored too. An empty text thus gives
        // one empty line, and a text ending in a break gives an empty line after it.
        for (std::size_t i = 0; i <= all.text.size(); ++i) {
            if (i == all.text.size() || all.text[i] == u'\n' || all.text[i] == u'\r') {
                hard.push_back(Slice(all, start, i));
                if (i < all.text.size() && all.text[i] == u'\r' && i + 1 < all.text.size() &&
                    all.text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
        }
    }
    std::vector<TextLine> lines;
    for (TextLine& line : hard) {
        // Tabs must become spaces before the line is measured for wrapping, or their width would
        // not count.
        if (format & DT_EXPANDTABS)
            ExpandTabs(line, face);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            BreakWords(line, face, maxWidth, lines);
        else
            lines.push_back(std::move(line));
    }
    if (format & DT_END_ELLIPSIS) {
        for (TextLine& line : lines)
            EndEllipsis(line, face, maxWidth);
    }
    return lines;
}

} // namespace

// --- Fonts ----------------------------------------------------------------------------

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (font == nullptr)
        return nullptr;
    // Works on a copy, whose face name is cut off at the last element so that reading it as a
    // string ends inside the array.
    LOGFONT lf = *font;
    lf.lfFaceName[LF_FACESIZE - 1] = u'\0';
    return static_cast<HFONT>(Insert(std::make_shared<Font>(lf)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Any non-zero value becomes 1; a plain cast to BYTE would turn 256 into 0.
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strikeOut != 0);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (faceName != nullptr) {
        std::u16string_view name(faceName);
        // Longer names are cut to leave room for the null, which the zeroed structure already
        // holds.
        const std::size_t n = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
        std::copy_n(name.begin(), n, lf.lfFaceName);
    }
    return CreateFontIndirect(&lf);
}

// --- Colours and modes --------------------------------------------------------------------

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return CLR_INVALID;
    // Drops the top byte, so the stored colour, and the one a later call returns, is plain RGB and
    // cannot equal CLR_INVALID.
    return std::exchange(dc->textColor, color & 0x00FFFFFF);
}

COLORREF GetTextColor(HDC hdc) {
    auto dc = LookupAs<DC>(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->bkColor, color & 0x00FFFFFF);
}

COLORREF GetBkColor(HDC hdc) {
    auto dc = LookupAs<DC>(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    auto dc = LookupAs<DC>(hdc);
    // Zero is neither of the two modes, so it can signal failure. The current mode then stays in
    // force.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc->bkMode, mode);
}

int GetBkMode(HDC hdc) {
    auto dc = LookupAs<DC>(hdc);
    return dc ? dc->bkMode : 0;
}

// --- Drawing ---------------------------------------------------------------------------------

int DrawText(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    // Declared first and so destroyed last: glyphs rendered while measuring or painting are saved
    // on whichever return is taken.
    const SavesFaceCache saves;
    auto dc = LookupAs<DC>(hdc);
    if (!dc || rect == nullptr || text == nullptr)
        return 0;
    const FontFace& face = dc->font->Face();
    const int lineHeight = face.height();
    const int maxWidth = rect->right - rect->left;
    const std::vector<TextLine> lines = LayOut(TextOf(text, count), format, face, maxWidth);

    std::vector<int> widths;
    int widest = 0;
    for (const TextLine& line : lines) {
        widths.push_back(face.Width(line.text));
        widest = std::max(widest, widths.back());
    }
    const int total = lineHeight * int(lines.size());

    // Measuring ends here, before a painter exists. The rectangle's old width has already served
    // for wrapping, so it can now be overwritten with the widest line.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    // Vertical placement applies to single-line text alone, and DT_VCENTER wins if DT_BOTTOM is
    // set as well.
    if (format & DT_SINGLELINE) {
        // The handheld's integer division: a text taller than the rectangle
        // sticks out below and above alike, the odd pixel below.
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    TextPainter painter(*dc);
    // With nothing to paint on, the call still returns the height, as the layout does not depend
    // on the target.
    if (!painter.empty()) {
        const std::uint32_t ink = ce::ToPixel(dc->textColor);
        const std::uint32_t paper = ce::ToPixel(dc->bkColor);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int x = rect->left;
            // Each line is placed by its own width. DT_CENTER wins over DT_RIGHT, and a line wider
            // than the rectangle gets an x left of it, which the clip then cuts off.
            if (format & DT_CENTER)
                x = rect->left + (maxWidth - widths[i]) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - widths[i];
            const int top = y + int(i) * lineHeight;
            // The background goes down before the glyphs, which would otherwise be painted over.
            if (dc->bkMode == OPAQUE)
                painter.Fill({x, top, x + widths[i], top + lineHeight}, paper, clip);
            painter.Run(x, top, face, lines[i].text, &lines[i].marked, clip, nullptr, ink);
        }
    }
    // For centred or bottom text the result is the distance from the rectangle's top to the text's
    // lower edge. An 18-row rectangle with a 14-row line gives 2 + 14 = 16.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return y - rect->top + lineHeight;
    return total;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                const INT* dx) {
    const SavesFaceCache saves;
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return FALSE;
    const std::u16string_view run = text ? std::u16string_view(text, count) : std::u16string_view();
    TextPainter painter(*dc);
    if (painter.empty())
        return TRUE;
    const std::uint32_t paper = ce::ToPixel(dc->bkColor);
    // This comes before the check for an empty run, so that a call without text can serve as a
    // plain rectangle fill. The fill is bounded by the context's clip alone.
    if ((options & ETO_OPAQUE) && rect != nullptr)
        painter.Fill(*rect, paper, nullptr);
    if (run.empty())
        return TRUE;
    const FontFace& face = dc->font->Face();
    const RECT* clip = (options & ETO_CLIPPED) && rect != nullptr ? rect : nullptr;
    if (dc->bkMode == OPAQUE) {
        int width = 0;
        // The background must be as wide as the run will be drawn, so given distances are summed
        // in place of the face's advances.
        if (dx) {
            for (std::size_t i = 0; i < run.size(); ++i)
                width += dx[i];
        } else {
            width = face.Width(run);
        }
        painter.Fill({x, y, x + width, y + face.height()}, paper, clip);
    }
    // No marks are passed: an '&' is drawn as itself here, unlike in DrawText.
    painter.Run(x, y, face, run, nullptr, clip, dx, ce::ToPixel(dc->textColor));
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCWSTR text, int count) {
    // Refused because the cast below would turn a negative count into a huge unsigned length.
    if (count < 0)
        return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR text, int count, SIZE* size) {
    const SavesFaceCache saves;
    auto dc = LookupAs<DC>(hdc);
    // A null text is accepted when the count is 0; the result is then width 0 at the full line
    // height.
    if (!dc || size == nullptr || count < 0 || (text == nullptr && count > 0))
        return FALSE;
    const FontFace& face = dc->font->Face();
    size->cx = count > 0 ? face.Width(std::u16string_view(text, std::size_t(count))) : 0;
    size->cy = face.height();
    return TRUE;
}

BOOL GetTextExtentExPoint(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                          SIZE* size) {
    const SavesFaceCache saves;
    auto dc = LookupAs<DC>(hdc);
    if (!dc || count < 0 || (text == nullptr && count > 0))
        return FALSE;
    const FontFace& face = dc->font->Face();
    const std::u16string_view run =
        count > 0 ? std::u16string_view(text, std::size_t(count)) : std::u16string_view();
    int x = 0, fitted = 0;
    bool fits = true;
    for (std::size_t i = 0; i < run.size();) {
        const std::size_t unit = i;
        x += face.GlyphFor(ce::NextChar(run, i)).advance;
        // The limit is inclusive. i already points past the character, so fitted counts UTF-16
        // units, and clearing fits for good keeps a later character of no width from being counted
        // after one that did not fit.
        if (fits && x <= maxExtent) {
            fitted = int(i);
        } else {
            fits = false;
        }
        // Both halves of a surrogate pair get the same running width, the one at the end of the
        // character.
        for (std::size_t k = unit; k < i; ++k) {
            if (dx)
                dx[k] = x;
        }
    }
    if (fit)
        *fit = fitted;
    // The size covers the whole run, not just the part that fits, which is why the loop carries on
    // after the limit is passed.
    if (size)
        *size = {x, face.height()};
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc || tm == nullptr)
        return FALSE;
    const FontFace& face = dc->font->Face();
    *tm = {};
    tm->tmHeight = face.height();
    tm->tmAscent = face.ascent;
    tm->tmDescent = face.descent;
    tm->tmInternalLeading = face.internalLeading;
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = face.aveCharWidth;
    tm->tmMaxCharWidth = face.maxCharWidth;
    tm->tmWeight = face.weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = u' ';
    tm->tmLastChar = u'\xFFFC';
    tm->tmDefaultChar = u'?';
    tm->tmBreakChar = u' ';
    tm->tmItalic = face.italic ? 1 : 0;
    tm->tmUnderlined = face.underline ? 1 : 0;
    tm->tmStruckOut = face.strikeOut ? 1 : 0;
    tm->tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    tm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

int GetTextFace(HDC hdc, int count, LPWSTR faceName) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return 0;
    const std::u16string& family = dc->font->Face().family;
    // A null buffer asks for the size needed, so this result includes the terminating null; the
    // one at the end does not.
    if (faceName == nullptr)
        return int(family.size()) + 1;
    if (count <= 0)
        return 0;
    // One unit is kept for the null. A buffer of 4 turns "Tahoma" into "Tah" and the call returns
    // 3.
    const std::size_t n = std::min<std::size_t>(family.size(), std::size_t(count) - 1);
    std::copy_n(family.begin(), n, faceName);
    faceName[n] = u'\0';
    return int(n);
}
