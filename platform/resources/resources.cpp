// The resource table of the program, and loading bitmaps, icons and strings
// from it.

#include "platform/resources/resources.h"

#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/utf.h"
#include "platform/resources/bmp.h"
#include "platform/windowing/menu.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ce {
namespace {

// Keeps one table of resource bytes for the whole program, keyed by kind and identifier, and turns
// entries into GDI objects, strings and menus. Registration fills the table; the loaders resolve a
// name to an identifier, fetch the bytes and decode them afresh on each call. Strings are the
// exception: they are parsed into a cache that is rebuilt when the table's generation has moved
// on. Pictures can also come from a file instead of the table. Menu and string texts share the
// small line and token readers, which consume a view from its front.
struct Registry {
    std::mutex mutex;
    // The spans do not own their bytes: whoever registers them must keep them in place as long as
    // lookups may happen.
    std::map<std::pair<ResourceKind, int>, std::span<const unsigned char>> entries;
    // Counts registrations, so the string cache can tell that it is out of date.
    unsigned generation = 0;
};

// Built on first use, so registration works even from another file's static initialisers.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::optional<Picture> PictureFrom(LPCWSTR name, ResourceKind kind, UINT flags) {
    if (name == nullptr)
        return std::nullopt;
    if (flags & LR_LOADFROMFILE) {
        // An integer identifier is not a readable pointer and must not reach the path conversion.
        if (IS_INTRESOURCE(name))
            return std::nullopt;
        std::ifstream in(PathToHost(name), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        return DecodeBmp(bytes);
    }
    const int id = ResourceId(name);
    if (id < 0)
        return std::nullopt;
    auto data = FindResourceData(kind, id);
    // A missing resource and one of zero length look the same here.
    if (data.empty())
        return std::nullopt;
    return DecodeBmp(data);
}

// Nearest-pixel scaling, for a picture asked for at another size.
Picture Scaled(const Picture& p, int width, int height) {
    // Zero for a side means keep that side, so 0 by 0 returns a plain copy.
    if ((width == 0 || width == p.width) && (height == 0 || height == p.height))
        return p;
    if (width == 0)
        width = p.width;
    if (height == 0)
        height = p.height;
    Picture out;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * height);
    if (!p.alpha.empty())
        out.alpha.resize(out.pixels.size());
    for (int y = 0; y < height; ++y) {
        // Multiplying before dividing keeps the index within the source: from 16 rows to 24, row
        // 23 reads 23 * 16 / 24 = 15, the last one. The 64-bit product avoids overflow on large
        // pictures.
        const int sy = int(std::int64_t(y) * p.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = int(std::int64_t(x) * p.width / width);
            const std::size_t from = std::size_t(sy) * p.width + sx;
            const std::size_t to = std::size_t(y) * width + x;
            out.pixels[to] = p.pixels[from];
            if (!p.alpha.empty())
                out.alpha[to] = p.alpha[from];
        }
    }
    return out;
}

HBITMAP BitmapFrom(const Picture& picture) {
    auto bitmap = std::make_shared<gdi::Bitmap>(picture.width, picture.height);
    bitmap->pixels = picture.pixels;
    return static_cast<HBITMAP>(gdi::Insert(bitmap));
}

HICON IconFrom(const Picture& picture) {
    gdi::MaskedPicture masked;
    masked.width = picture.width;
    masked.height = picture.height;
    masked.pixels = picture.pixels;
    masked.opaque.resize(picture.pixels.size());
    // Icons have on-or-off transparency: with alpha, a pixel shows from 128 upwards; without it,
    // pixels of the top-left pixel's colour are transparent.
    if (!picture.alpha.empty()) {
        for (std::size_t i = 0; i < picture.alpha.size(); ++i)
            masked.opaque[i] = picture.alpha[i] >= 128;
    } else {
        const std::uint32_t key = picture.pixels.empty() ? 0 : picture.pixels[0];
        for (std::size_t i = 0; i < picture.pixels.size(); ++i)
            masked.opaque[i] = picture.pixels[i] != key;
    }
    return static_cast<HICON>(gdi::Insert(std::make_shared<gdi::Icon>(std::move(masked))));
}

void SkipBlanks(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
}

// Reads the lines of a resource text (UTF-8, with or without a byte-order
// mark), skipping blank lines and '#' comments; `line` gets each with its
// leading blanks taken off. Stops early when `line` returns false.
template <class Line> bool ForEachLine(std::span<const unsigned char> data, Line line) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view l = text.substr(0, end);
        // The last line need not end in a newline; the rest then becomes empty and the loop ends
        // after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        SkipBlanks(l);
        if (l.empty() || l.front() == '#')
            continue;
        if (!line(l))
            return false;
    }
    return true;
}

// A number at the front of s, taken off it.
bool TakeNumber(std::string_view& s, std::uint32_t& out) {
    std::uint64_t n = 0;
    std::size_t i = 0;
    // The bound is tested before each digit, so n can pass the 32-bit limit by one digit at most
    // and never overflows 64 bits. 4294967295 is taken; 4294967296 stops the loop and is refused
    // below, with s untouched.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n <= 0xFFFFFFFFu)
        n = n * 10 + std::uint64_t(s[i++] - '0');
    if (i == 0 || n > 0xFFFFFFFFu)
        return false;
    out = std::uint32_t(n);
    s.remove_prefix(i);
    return true;
}

// A quoted text at the front of s with \" \\ \n \t and \r escapes, taken off it.
bool TakeQuoted(std::string_view& s, std::u16string& out) {
    if (s.empty() || s.front() != '"')
        return false;
    // Gathered as UTF-8 bytes and converted once at the closing quote. Scanning bytewise works
    // because quote and backslash bytes do not occur inside a multi-byte UTF-8 character.
    std::string value;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            out = Utf8ToUtf16(value);
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        value += c;
    }
    // No closing quote: s and out are left as they were.
    return false;
}

bool TakeWord(std::string_view& s, std::string_view word) {
    if (!s.starts_with(word))
        return false;
    const std::string_view rest = s.substr(word.size());
    // The word must end at a blank or at the end of the line, so "ITEMS" does not pass for "ITEM".
    // The blanks after it stay in s for the caller to skip.
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t')
        return false;
    s = rest;
    return true;
}

// The string table: `<id> "<text>"` lines. Lines that do not read so are
// skipped here; the build refuses them before that.
void ParseStrings(std::span<const unsigned char> data,
                  std::unordered_map<UINT, std::u16string>& out) {
    ForEachLine(data, [&](std::string_view line) {
        std::uint32_t id = 0;
        std::u16string text;
        if (!TakeNumber(line, id))
            return true;
        SkipBlanks(line);
        // An identifier that occurs again replaces the earlier text, so the last table read wins.
        if (TakeQuoted(line, text))
            out[id] = std::move(text);
        return true;
    });
}

// The strings of every registered table, read again when a table is added.
const std::u16string* FindString(UINT id) {
    static std::mutex mutex;
    static std::unordered_map<UINT, std::u16string> strings;
    // Differs from the registry's starting generation of 0, so the first call builds the cache.
    static unsigned builtFor = ~0u;
    Registry& r = TheRegistry();
    // Taken before the registry's mutex. Registration takes only the latter, so the two cannot
    // deadlock; keep this order.
    std::lock_guard lock(mutex);
    std::vector<std::span<const unsigned char>> tables;
    unsigned generation;
    {
        // Held only to copy the spans and their generation as a matching pair; the parsing happens
        // after it is released.
        std::lock_guard registryLock(r.mutex);
        generation = r.generation;
        if (builtFor != generation)
            for (const auto& [key, data] : r.entries)
                if (key.first == ResourceKind::StringTable)
                    tables.push_back(data);
    }
    if (builtFor != generation) {
        // Strings handed out by pointer stay where they are: a table read
        // again only adds or replaces entries whose text changed.
        std::unordered_map<UINT, std::u16string> fresh;
        for (auto data : tables)
            ParseStrings(data, fresh);
        for (auto& [key, value] : fresh) {
            auto it = strings.find(key);
            // Unchanged strings are not assigned, which keeps their character pointers valid. The
            // map may still grow, since unordered_map does not move its elements when it rehashes.
            if (it == strings.end() || it->second != value)
                strings[key] = std::move(value);
        }
        builtFor = generation;
    }
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : &it->second;
}

} // namespace

void RegisterResources(std::span<const ResourceEntry> entries) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // An entry with the same kind and identifier replaces the earlier one.
    for (const ResourceEntry& e : entries)
        r.entries[{e.kind, e.id}] = {e.data, e.size};
    // Raised under the same lock as the entries, so a reader never sees new entries with the old
    // number.
    ++r.generation;
}

std::span<const unsigned char> FindResourceData(ResourceKind kind, int id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find({kind, id});
    if (it == r.entries.end())
        return {};
    return it->second;
}

int ResourceId(LPCWSTR name) {
    if (name == nullptr)
        return -1;
    // Identifiers made from integers carry the number in the pointer itself, so this test must
    // come before name is read as text.
    if (IS_INTRESOURCE(name))
        return int(reinterpret_cast<std::uintptr_t>(name) & 0xFFFF);
    if (name[0] != u'#' || name[1] == u'\0')
        return -1;
    int id = 0;
    for (const char16_t* p = name + 1; *p; ++p) {
        // Checking the size before the next digit keeps a long run of digits from overflowing id.
        // "#65535" gives 65535; "#65536" passes the loop and is refused by the final check.
        if (*p < u'0' || *p > u'9' || id > 0xFFFF)
            return -1;
        id = id * 10 + (*p - u'0');
    }
    return id <= 0xFFFF ? id : -1;
}

} // namespace ce

HBITMAP LoadBitmap(HINSTANCE, LPCWSTR name) {
    auto picture = ce::PictureFrom(name, ce::ResourceKind::Bitmap, 0);
    return picture ? ce::BitmapFrom(*picture) : nullptr;
}

HANDLE LoadImage(HINSTANCE, LPCWSTR name, UINT type, int width, int height, UINT flags) {
    // Negative sizes must stop here, since the scaler turns the sides into an element count.
    if (width < 0 || height < 0)
        return nullptr;
    switch (type) {
    case IMAGE_BITMAP: {
        auto picture = ce::PictureFrom(name, ce::ResourceKind::Bitmap, flags);
        return picture ? ce::BitmapFrom(ce::Scaled(*picture, width, height)) : nullptr;
    }
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
        auto picture = ce::PictureFrom(name, ce::ResourceKind::Icon, flags);
        return picture ? ce::IconFrom(ce::Scaled(*picture, width, height)) : nullptr;
    }
    default:
        return nullptr;
    }
}

HICON LoadIcon(HINSTANCE, LPCWSTR name) {
    auto picture = ce::PictureFrom(name, ce::ResourceKind::Icon, 0);
    return picture ? ce::IconFrom(*picture) : nullptr;
}

BOOL DestroyIcon(HICON icon) {
    // Makes sure a handle of another kind is not removed through this call.
    if (!ce::gdi::LookupAs<ce::gdi::Icon>(icon))
        return FALSE;
    return ce::gdi::Remove(icon) ? TRUE : FALSE;
}

int LoadString(HINSTANCE, UINT id, LPWSTR buffer, int size) {
    if (buffer == nullptr || size < 0)
        return 0;
    const std::u16string* text = ce::FindString(id);
    // With size 0, buffer is taken as the address of a pointer, which receives the cached text
    // itself instead of a copy. The caller must not write to or free it, and it holds only until a
    // later registration changes that string.
    if (size == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = text ? text->c_str() : nullptr;
        return text ? int(text->size()) : 0;
    }
    if (text == nullptr) {
        buffer[0] = u'\0';
        return 0;
    }
    // One place is kept for the terminator: "Hello" with size 4 gives "Hel" and returns 3.
    const std::size_t n = std::min<std::size_t>(text->size(), std::size_t(size) - 1);
    std::copy_n(text->begin(), n, buffer);
    buffer[n] = u'\0';
    return int(n);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    auto dc = ce::gdi::LookupAs<ce::gdi::DC>(hdc);
    auto i = ce::gdi::LookupAs<ce::gdi::Icon>(icon);
    if (!dc || !i)
        return FALSE;
    ce::gdi::DrawMaskedPicture(*dc, x, y, i->picture);
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT) {
    auto dc = ce::gdi::LookupAs<ce::gdi::DC>(hdc);
    auto i = ce::gdi::LookupAs<ce::gdi::Icon>(icon);
    if (!dc || !i)
        return FALSE;
    const ce::gdi::MaskedPicture& p = i->picture;
    if ((width == 0 || width == p.width) && (height == 0 || height == p.height)) {
        ce::gdi::DrawMaskedPicture(*dc, x, y, p);
        return TRUE;
    }
    // The opacity travels through the scaler as alpha, so pixels and transparency are sampled at
    // the same places.
    ce::Picture source{p.width, p.height, p.pixels, {}};
    source.alpha.resize(p.pixels.size());
    for (std::size_t k = 0; k < p.pixels.size(); ++k)
        source.alpha[k] = p.Opaque(k) ? 255 : 0;
    const ce::Picture scaled = ce::Scaled(source, width, height);
    ce::gdi::MaskedPicture out{scaled.width, scaled.height, scaled.pixels, scaled.alpha};
    ce::gdi::DrawMaskedPicture(*dc, x, y, out);
    return TRUE;
}

HMENU LoadMenu(HINSTANCE, LPCWSTR name) {
    const int id = ce::ResourceId(name);
    if (id < 0)
        return nullptr;
    const auto data = ce::FindResourceData(ce::ResourceKind::Menu, id);
    if (data.empty())
        return nullptr;
    HMENU top = CreateMenu();
    if (top == nullptr)
        return nullptr;
    // A stack of the menus still being filled; new entries go to the innermost, at the back.
    std::vector<HMENU> open{top};
    // Each menu created, in order, so that a failed read can destroy them all.
    std::vector<HMENU> made{top};
    const bool read = ce::ForEachLine(data, [&](std::string_view line) {
        std::u16string text;
        if (ce::TakeWord(line, "ITEM")) {
            std::uint32_t command = 0;
            ce::SkipBlanks(line);
            if (!ce::TakeNumber(line, command))
                return false;
            ce::SkipBlanks(line);
            if (!ce::TakeQuoted(line, text))
                return false;
            UINT flags = MF_STRING;
            // Each round takes one flag word or refuses the line, so the loop ends. GRAYED and
            // CHECKED may come in either order.
            for (ce::SkipBlanks(line); !line.empty(); ce::SkipBlanks(line)) {
                if (ce::TakeWord(line, "GRAYED"))
                    flags |= MF_GRAYED;
                else if (ce::TakeWord(line, "CHECKED"))
                    flags |= MF_CHECKED;
                else
                    return false;
            }
            return AppendMenu(open.back(), flags, command, text.c_str()) != FALSE;
        }
        if (ce::TakeWord(line, "SEPARATOR")) {
            ce::SkipBlanks(line);
            return line.empty() && AppendMenu(open.back(), MF_SEPARATOR, 0, nullptr) != FALSE;
        }
        if (ce::TakeWord(line, "POPUP")) {
            ce::SkipBlanks(line);
            if (!ce::TakeQuoted(line, text))
                return false;
            ce::SkipBlanks(line);
            if (!line.empty())
                return false;
            HMENU sub = CreatePopupMenu();
            if (sub == nullptr)
                return false;
            // Recorded before it is attached, so the popup is still destroyed if AppendMenu fails.
            made.push_back(sub);
            if (!AppendMenu(open.back(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str()))
                return false;
            // The lines that follow fill this popup until its END.
            open.push_back(sub);
            return true;
        }
        if (ce::TakeWord(line, "END")) {
            ce::SkipBlanks(line);
            // END closes a popup only; the top menu has none, so an END with just the top menu
            // open is refused.
            if (!line.empty() || open.size() < 2)
                return false;
            open.pop_back();
            return true;
        }
        return false;
    });
    // A popup without its END leaves more than one menu open, and the whole menu is refused.
    if (read && open.size() == 1)
        return top;
    // Newest first, so a popup goes before the menu that holds it.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyMenu(*it);
    return nullptr;
}
