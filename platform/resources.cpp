// The resource table of the program, and loading bitmaps, icons and strings
// from it.

#include "platform/resources.h"

#include "platform/bmp.h"
#include "platform/gdi_objects.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ce {
namespace {

// Resources by kind and id. The mutex guards both other members. The spans are views, so
// registered bytes must stay alive and unmoved for as long as anything may look them up.
struct Registry {
    std::mutex mutex;
    std::map<std::pair<ResourceKind, int>, std::span<const unsigned char>> entries;
    // Goes up by one for each RegisterResources call; FindString compares it with the value it
    // last built from to know when its strings are stale.
    unsigned generation = 0;
};

// The registry is built on first use, so a registration run from another file's static initialiser
// still finds it constructed.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Turns a UTF-16 path into the narrow string that std::ifstream is opened with. Each pass of the
// loop takes one code point and writes one to four bytes.
std::string PathToUtf8(LPCWSTR path) {
    std::string out;
    for (std::u16string_view s(path); !s.empty();) {
        char32_t c = s.front();
        s.remove_prefix(1);
        if (c >= 0xD800 && c < 0xDC00 && !s.empty() && s.front() >= 0xDC00 && s.front() < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (s.front() - 0xDC00);
            s.remove_prefix(1);
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Decodes a picture from a file when LR_LOADFROMFILE is set, otherwise from the registered
// resources of the given kind. A null name, a missing source and undecodable data all give
// nullopt, which the loaders turn into a null handle.
std::optional<Picture> PictureFrom(LPCWSTR name, ResourceKind kind, UINT flags) {
    if (name == nullptr) return std::nullopt;
    if (flags & LR_LOADFROMFILE) {
        // An integer name is a number stored in a pointer, not a string, so it must be refused
        // before PathToUtf8 reads through it.
        if (IS_INTRESOURCE(name)) return std::nullopt;
        std::ifstream in(PathToUtf8(name), std::ios::binary);
        if (!in) return std::nullopt;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeBmp(bytes);
    }
    const int id = ResourceId(name);
    if (id < 0) return std::nullopt;
    auto data = FindResourceData(kind, id);
    if (data.empty()) return std::nullopt;
    return DecodeBmp(data);
}

// Nearest-pixel scaling, for a picture asked for at another size.
Picture Scaled(const Picture& p, int width, int height) {
    // A width or height of 0 means the source's own size on that side. Each side is settled alone,
    // so the proportions are not kept.
    if ((width == 0 || width == p.width) && (height == 0 || height == p.height)) return p;
    if (width == 0) width = p.width;
    if (height == 0) height = p.height;
    Picture out;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * height);
    if (!p.alpha.empty()) out.alpha.resize(out.pixels.size());
    for (int y = 0; y < height; ++y) {
        // The 64-bit product cannot overflow, and y < height keeps sy below p.height. Going from 2
        // rows to 4, the source rows are 0, 0, 1, 1.
        const int sy = int(std::int64_t(y) * p.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = int(std::int64_t(x) * p.width / width);
            const std::size_t from = std::size_t(sy) * p.width + sx;
            const std::size_t to = std::size_t(y) * width + x;
            out.pixels[to] = p.pixels[from];
            if (!p.alpha.empty()) out.alpha[to] = p.alpha[from];
        }
    }
    return out;
}

// Copies the colours into a new GDI bitmap and returns its handle. The picture's alpha is not
// carried over.
HBITMAP BitmapFrom(const Picture& picture) {
    auto bitmap = std::make_shared<gdi::Bitmap>(picture.width, picture.height);
    bitmap->pixels = picture.pixels;
    return static_cast<HBITMAP>(gdi::Insert(bitmap));
}

// Makes an icon with an on-or-off mask, taken from the alpha channel if there is one and from a
// key colour if not.
HICON IconFrom(const Picture& picture) {
    gdi::MaskedPicture masked;
    masked.width = picture.width;
    masked.height = picture.height;
    masked.pixels = picture.pixels;
    masked.opaque.resize(picture.pixels.size());
    if (!picture.alpha.empty()) {
        // Partial transparency is lost here: alpha 127 becomes transparent and 128 opaque.
        for (std::size_t i = 0; i < picture.alpha.size(); ++i) masked.opaque[i] = picture.alpha[i] >= 128;
    } else {
        // The top left pixel's colour is the key, and every pixel of that colour becomes
        // transparent, wherever it lies. Scaled keeps pixel 0, so LoadImage gets the same key at
        // any size.
        const std::uint32_t key = picture.pixels.empty() ? 0 : picture.pixels[0];
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) masked.opaque[i] = picture.pixels[i] != key;
    }
    return static_cast<HICON>(gdi::Insert(std::make_shared<gdi::Icon>(std::move(masked))));
}

// The string table: "<id> "<text>"" lines of UTF-8, '#' starting a comment
// line, with \" \\ \n \t and \r escapes. Lines that do not read so are skipped
// here; the build refuses them before that.
void ParseStrings(std::span<const unsigned char> data, std::unordered_map<UINT, std::u16string>& out) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read: find gives npos, substr takes the whole
        // rest, and the text then becomes empty to end the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] == '#') continue;
        std::uint64_t id = 0;
        const std::size_t digits = i;
        // Stops as soon as the id passes 32 bits, so a long run of digits cannot overflow the
        // 64-bit value; the check below then skips the line.
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && id <= 0xFFFFFFFFu)
            id = id * 10 + std::uint64_t(line[i++] - '0');
        if (i == digits || id > 0xFFFFFFFFu) continue;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] != '"') continue;
        ++i;
        std::string value;
        bool closed = false;
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\' && i + 1 < line.size()) {
                const char e = line[++i];
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            }
            value += c;
        }
        // Anything after the closing quote is ignored, but a line without one adds no string.
        if (!closed) continue;
        // UTF-8 to UTF-16.
        std::u16string wide;
        for (std::size_t k = 0; k < value.size();) {
            char32_t c = static_cast<unsigned char>(value[k++]);
            // The lead byte tells how many continuation bytes follow, and the mask strips its
            // length bits. For C3 A9, extra is 1, C3 & 1F = 3, and (3 << 6) | 29 gives E9 in
            // hexadecimal.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (extra) c &= (0x3Fu >> extra);
            for (; extra > 0 && k < value.size() && (static_cast<unsigned char>(value[k]) & 0xC0) == 0x80; --extra)
                c = (c << 6) | (static_cast<unsigned char>(value[k++]) & 0x3F);
            // Code points above FFFF need two UTF-16 units: 1F600 less 10000 is F600, giving D83D
            // and DE00.
            if (c >= 0x10000) {
                c -= 0x10000;
                wide += char16_t(0xD800 + (c >> 10));
                wide += char16_t(0xDC00 + (c & 0x3FF));
            } else {
                wide += char16_t(c);
            }
        }
        // A later line with the same id replaces the earlier one.
        out[UINT(id)] = std::move(wide);
    }
}

// The strings of every registered table, read again when a table is added.
const std::u16string* FindString(UINT id) {
    // Guards the cached strings and builtFor. The registry's lock is released before this one is
    // taken, so the two are not held together.
    static std::mutex mutex;
    static std::unordered_map<UINT, std::u16string> strings;
    // Differs from the registry's starting generation of 0, so the first call builds the cache.
    static unsigned builtFor = ~0u;
    Registry& r = TheRegistry();
    std::vector<std::span<const unsigned char>> tables;
    unsigned generation;
    {
        std::lock_guard lock(r.mutex);
        // The generation and the table list are copied under one lock so that they describe the
        // same state. The map is ordered by id, so for a string found in two tables the one with
        // the higher table id wins.
        generation = r.generation;
        for (const auto& [key, data] : r.entries)
            if (key.first == ResourceKind::StringTable) tables.push_back(data);
    }
    std::lock_guard lock(mutex);
    if (builtFor != generation) {
        // Strings handed out by pointer stay where they are: a table read
        // again only adds or replaces entries whose text changed.
        std::unordered_map<UINT, std::u16string> fresh;
        for (auto data : tables) ParseStrings(data, fresh);
        for (auto& [key, value] : fresh) {
            auto it = strings.find(key);
            // Adding to an unordered_map does not move its existing elements, and skipping equal
            // texts leaves their character buffers alone.
            if (it == strings.end() || it->second != value) strings[key] = std::move(value);
        }
        builtFor = generation;
    }
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : &it->second;
}

} // namespace

// Adds entries, replacing one of the same kind and id. Raising the generation under the same lock
// makes the next FindString read the string tables again.
void RegisterResources(std::span<const ResourceEntry> entries) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (const ResourceEntry& e : entries) r.entries[{e.kind, e.id}] = {e.data, e.size};
    ++r.generation;
}

// Gives an empty span for an unknown resource, so callers cannot tell it from one registered with
// no bytes.
std::span<const unsigned char> FindResourceData(ResourceKind kind, int id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find({kind, id});
    if (it == r.entries.end()) return {};
    return it->second;
}

// Reads a resource number from an integer name or from text such as "#102". Other names, and
// numbers above 65535, give -1.
int ResourceId(LPCWSTR name) {
    if (name == nullptr) return -1;
    if (IS_INTRESOURCE(name)) return int(reinterpret_cast<std::uintptr_t>(name) & 0xFFFF);
    if (name[0] != u'#' || name[1] == u'\0') return -1;
    int id = 0;
    for (const char16_t* p = name + 1; *p; ++p) {
        // Checking id before it is multiplied keeps it within 655359, so the int cannot overflow.
        // "#70000" leaves the loop as 70000 and is refused by the return below.
        if (*p < u'0' || *p > u'9' || id > 0xFFFF) return -1;
        id = id * 10 + (*p - u'0');
    }
    return id <= 0xFFFF ? id : -1;
}

} // namespace ce

// Passing no flags means the name is looked up among the resources and never as a file.
HBITMAP LoadBitmap(HINSTANCE, LPCWSTR name) {
    auto picture = ce::PictureFrom(name, ce::ResourceKind::Bitmap, 0);
    return picture ? ce::BitmapFrom(*picture) : nullptr;
}

HANDLE LoadImage(HINSTANCE, LPCWSTR name, UINT type, int width, int height, UINT flags) {
    // Scaled allocates width times height pixels, so negative sizes have to stop here.
    if (width < 0 || height < 0) return nullptr;
    switch (type) {
    case IMAGE_BITMAP: {
        auto picture = ce::PictureFrom(name, ce::ResourceKind::Bitmap, flags);
        return picture ? ce::BitmapFrom(ce::Scaled(*picture, width, height)) : nullptr;
    }
    // Cursors come from the icon resources and are built as icons.
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
        auto picture = ce::PictureFrom(name, ce::ResourceKind::Icon, flags);
        return picture ? ce::IconFrom(ce::Scaled(*picture, width, height)) : nullptr;
    }
    default: return nullptr;
    }
}

HICON LoadIcon(HINSTANCE, LPCWSTR name) {
    auto picture = ce::PictureFrom(name, ce::ResourceKind::Icon, 0);
    return picture ? ce::IconFrom(*picture) : nullptr;
}

BOOL DestroyIcon(HICON icon) {
    // Checks that the handle is an icon first, so a handle of another GDI type is left in place.
    if (!ce::gdi::LookupAs<ce::gdi::Icon>(icon)) return FALSE;
    return ce::gdi::Remove(icon) ? TRUE : FALSE;
}

// Copies a string into the buffer, cut to fit and terminated, and returns its length without the
// terminator.
int LoadString(HINSTANCE, UINT id, LPWSTR buffer, int size) {
    if (buffer == nullptr || size < 0) return 0;
    const std::u16string* text = ce::FindString(id);
    // With size 0 the buffer is not text but the place to store a pointer to the cached string, so
    // it must have room for a pointer.
    if (size == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = text ? text->c_str() : nullptr;
        return text ? int(text->size()) : 0;
    }
    if (text == nullptr) {
        buffer[0] = u'\0';
        return 0;
    }
    // Keeps one unit for the terminator: with size 5, "Hello" is stored as "Hell" and 4 is
    // returned.
    const std::size_t n = std::min<std::size_t>(text->size(), std::size_t(size) - 1);
    std::copy_n(text->begin(), n, buffer);
    buffer[n] = u'\0';
    return int(n);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    auto dc = ce::gdi::LookupAs<ce::gdi::DC>(hdc);
    auto i = ce::gdi::LookupAs<ce::gdi::Icon>(icon);
    if (!dc || !i) return FALSE;
    ce::gdi::DrawMaskedPicture(*dc, x, y, i->picture);
    return TRUE;
}

// Draws an icon at a requested size, where 0 keeps the icon's own. The unnamed step, brush and
// flags arguments have no effect.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT) {
    auto dc = ce::gdi::LookupAs<ce::gdi::DC>(hdc);
    auto i = ce::gdi::LookupAs<ce::gdi::Icon>(icon);
    if (!dc || !i) return FALSE;
    const ce::gdi::MaskedPicture& p = i->picture;
    if ((width == 0 || width == p.width) && (height == 0 || height == p.height)) {
        ce::gdi::DrawMaskedPicture(*dc, x, y, p);
        return TRUE;
    }
    // The mask travels as alpha so that Scaled samples it at the same source pixels as the
    // colours. Nearest-pixel sampling makes no in-between values, so the result is still 255 or 0
    // and serves as the new mask.
    ce::Picture source{p.width, p.height, p.pixels, {}};
    source.alpha.resize(p.pixels.size());
    for (std::size_t k = 0; k < p.pixels.size(); ++k) source.alpha[k] = p.Opaque(k) ? 255 : 0;
    const ce::Picture scaled = ce::Scaled(source, width, height);
    ce::gdi::MaskedPicture out{scaled.width, scaled.height, scaled.pixels, scaled.alpha};
    ce::gdi::DrawMaskedPicture(*dc, x, y, out);
    return TRUE;
}
