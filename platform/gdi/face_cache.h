#pragma once
// What finding and drawing faces has worked out, kept in a small file of our
// own so that the next start need not work it out again: which file each face
// name resolved to, each face's metrics at a size, and the one-bit glyphs
// FreeType rendered for it. A program whose text is all in the file maps
// neither fontconfig nor FreeType.
//
// The file is only a copy of what the libraries would give: it holds the
// stamps (modification time and size) of everything the answers came from
// (fontconfig's configuration files and font folders, the face files, the
// FreeType library) and the environment that steers fontconfig. When any of
// them changed, the whole file is stale and is built again; a damaged file is
// ignored the same way.

#include "platform/gdi/font.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ce::face_cache {

struct Stamp {
    std::string path;
    bool present = false;
    long long mtimeNs = 0;
    long long size = 0;
    bool operator==(const Stamp&) const = default;
};
// The path as it is now (followed through links, as the libraries open it).
Stamp StampOf(const std::string& path);

// A face name (lower case) with its weight and slant, and where fontconfig
// found it.
struct MatchRecord {
    std::string family;
    bool bold = false;
    bool italic = false;
    std::string file; // empty: no face at all
    int index = 0;
    std::string faceFamily; // the face's own family name, UTF-8
};

struct GlyphRecord {
    char32_t c = 0;
    Glyph glyph;
};

// A font as asked for (family lower case, weight, slant, height, underline,
// strike-out) and the face it gave.
struct FaceRecord {
    std::string family;
    bool bold = false;
    bool italic = false;
    int height = 0;
    bool underline = false;
    bool strikeOut = false;

    std::string file;
    int index = 0;
    bool hasFace = false; // FreeType opened the file at this size
    std::string faceFamily;
    int pixelSize = 0, ascent = 0, descent = 0, internalLeading = 0, aveCharWidth = 0,
        maxCharWidth = 0, weight = 0, underlineOffset = 1, underlineThickness = 1;
    bool syntheticBold = false, syntheticItalic = false;
    std::vector<GlyphRecord> glyphs;
};

// The environment values fontconfig reads its configuration by; nullopt:
// unset.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;
Environment CurrentEnvironment();

struct Contents {
    Environment environment;
    std::vector<Stamp> stamps;
    std::vector<MatchRecord> matches;
    std::vector<FaceRecord> faces;
};

// The file's text; empty when something in it cannot be written (a name with
// a tab or a line break).
std::string Serialize(const Contents& contents);
// nullopt for anything but a whole, well-formed file.
std::optional<Contents> Parse(std::string_view text);
// Every stamp and the environment as they were when the file was written.
bool StillValid(const Contents& contents);

// $XDG_CACHE_HOME/velmo/faces, else ~/.cache/velmo/faces; empty when there is
// no home to keep it in.
std::string DefaultPath();

// The file's contents, when it is a regular file of ours in a folder of ours
// (not reached through a link) and well-formed; it may still be stale.
std::optional<Contents> Read(const std::string& path);
// Replaces the file in one step: written to a new scratch file beside it,
// then renamed over it; its folder is made (for us alone) when missing, and
// nothing is written through a link or into a folder others may write.
bool Write(const std::string& path, const Contents& contents);

} // namespace ce::face_cache
