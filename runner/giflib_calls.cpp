// Loading giflib by the soname CMake read from the library it found.
#include "runner/giflib_calls.h"

#include <dlfcn.h>

namespace {

struct Loaded {
    GiflibCalls calls{};
    bool ok = false;
    std::string error;
};

template <class Fn> bool Take(void* library, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(dlsym(library, name));
    return fn != nullptr;
}

Loaded Load()
{
    Loaded loaded;
    void* library = dlopen(BRELLIX_GIFLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        loaded.error = std::string("cannot load giflib, which makes the films: ")
            + (why != nullptr ? why : BRELLIX_GIFLIB_SONAME) + " (Debian package libgif7)";
        return loaded;
    }
    GiflibCalls& c = loaded.calls;
    loaded.ok = Take(library, "EGifOpen", c.open) && Take(library, "EGifCloseFile", c.close)
        && Take(library, "EGifSetGifVersion", c.setVersion) && Take(library, "EGifPutScreenDesc", c.putScreen)
        && Take(library, "EGifPutExtensionLeader", c.putLeader) && Take(library, "EGifPutExtensionBlock", c.putBlock)
        && Take(library, "EGifPutExtensionTrailer", c.putTrailer) && Take(library, "EGifPutExtension", c.putExtension)
        && Take(library, "EGifGCBToExtension", c.controlBlock) && Take(library, "EGifPutImageDesc", c.putImage)
        && Take(library, "EGifPutLine", c.putLine) && Take(library, "GifMakeMapObject", c.makeMap)
        && Take(library, "GifFreeMapObject", c.freeMap) && Take(library, "GifErrorString", c.errorText);
    if (!loaded.ok)
        loaded.error = std::string("cannot load giflib, which makes the films: ") + BRELLIX_GIFLIB_SONAME
            + " lacks a function of giflib 5";
    return loaded; /* never closed: the calls are used until the run ends */
}

} // namespace

const GiflibCalls* Giflib(std::string& error)
{
    static const Loaded loaded = Load();
    if (!loaded.ok)
        error = loaded.error;
    return loaded.ok ? &loaded.calls : nullptr;
}
