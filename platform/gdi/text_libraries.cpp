/*
 * Loads FreeType and fontconfig at run time and fills one process-wide table with their functions,
 * handing callers the complete table or nothing.
 */
#include "platform/gdi/text_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <type_traits>

namespace ce::text_libraries {
namespace {

Functions* Load() {
    static Functions functions;
    // Kept loaded for the rest of the process: faces and glyphs live in them.
    void* freetype = ::dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
    void* fontconfig = freetype != nullptr ? ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (freetype == nullptr || fontconfig == nullptr) {
        std::fprintf(stderr, "ce: no text can be drawn: %s\n", ::dlerror());
        return nullptr;
    }
    bool complete = true;
    auto resolve = [&](auto& pointer, const char* name) {
        // The prefix picks the library: FT_New_Face is looked up in FreeType, FcInit in
        // fontconfig.
        void* symbol = ::dlsym(name[0] == 'F' && name[1] == 'T' ? freetype : fontconfig, name);
        if (symbol == nullptr) {
            std::fprintf(stderr, "ce: no text can be drawn: %s is missing\n", name);
            // Resolving goes on after a miss, so one run names every missing function.
            complete = false;
        }
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
    };
#define CE_TEXT_RESOLVE(name) resolve(functions.name, #name);
    CE_TEXT_FUNCTIONS(CE_TEXT_RESOLVE)
#undef CE_TEXT_RESOLVE
    return complete ? &functions : nullptr;
}

} // namespace

const Functions* Get() {
    // The static makes Load run once, even when several threads call first; a failure is kept as
    // nullptr and not retried.
    static const Functions* loaded = Load();
    return loaded;
}

} // namespace ce::text_libraries
