#include "platform/gdi/text_libraries.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <type_traits>

namespace ce::text_libraries {
namespace {

template <typename Pointer>
void ResolveOne(void* library, Pointer& pointer, const char* name, bool& complete) {
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "ce: no text can be drawn: %s is missing\n", name);
        complete = false;
    }
    pointer = reinterpret_cast<std::remove_reference_t<Pointer>>(symbol);
}

FreeType* LoadFreeType() {
    static FreeType functions;
    // Kept loaded for the rest of the process: faces and glyphs live in it.
    void* library = ::dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "ce: no text can be drawn: %s\n", ::dlerror());
        return nullptr;
    }
    bool complete = true;
#define CE_TEXT_RESOLVE(name) ResolveOne(library, functions.name, #name, complete);
    CE_FREETYPE_FUNCTIONS(CE_TEXT_RESOLVE)
#undef CE_TEXT_RESOLVE
    link_map* map = nullptr;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr)
        functions.file = map->l_name;
    return complete ? &functions : nullptr;
}

} // namespace

const FreeType* GetFreeType() {
    static const FreeType* loaded = LoadFreeType();
    return loaded;
}

FontconfigSession::FontconfigSession() {
    library_ = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        std::fprintf(stderr, "ce: no face can be looked up: %s\n", ::dlerror());
        return;
    }
    loaded_ = true;
#define CE_TEXT_RESOLVE(name) ResolveOne(library_, functions_.name, #name, loaded_);
    CE_FONTCONFIG_FUNCTIONS(CE_TEXT_RESOLVE)
#undef CE_TEXT_RESOLVE
    if (loaded_)
        loaded_ = functions_.FcInit() == FcTrue;
}

FontconfigSession::~FontconfigSession() {
    // Its configuration, its caches and the library itself would otherwise
    // stay resident for the rest of the process for the sake of one lookup.
    if (loaded_)
        functions_.FcFini();
#ifndef CE_LEAK_CHECKED
    if (library_ != nullptr)
        ::dlclose(library_);
#else
    // The leak checker names what fontconfig loses by its library, which
    // must still be there when it reports.
    (void)library_;
#endif
}

} // namespace ce::text_libraries
