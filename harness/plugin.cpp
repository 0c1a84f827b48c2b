// A plugin library loaded with dlopen, its entry points found by name as the
// runtime's plugin loader finds them.
#include "harness/plugin.h"

#ifndef _WIN32
#include <dlfcn.h>

namespace harness {

namespace {

// F is deduced from the table field passed in, so the symbol takes that field's signature. dlsym
// knows nothing of types and cannot notice a mismatch.
template <class F>
bool find(void* library, const char* name, F& function, std::string& error) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    if (function == nullptr) error = std::string("the plugin exports no ") + name;
    return function != nullptr;
}

}  // namespace

bool LoadedPlugin::load(const std::string& file, std::string& error) {
    // Dropping the old library first means a failed load leaves an empty table.
    unload();
    // RTLD_NOW makes an unresolved function fail here and not at its first call.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        return error = "cannot load " + file + ": " + (why != nullptr ? why : "dlopen failed"), false;
    }
    Plugin plugin;
    const auto* version = static_cast<const int32_t*>(::dlsym(library, "linkVersion"));
    bool found = version != nullptr;
    if (!found) error = "the plugin exports no linkVersion";
    // The chain stops at the first missing name, so the error names that one.
    found = found && find(library, "onComment", plugin.onComment, error) &&
            find(library, "onPictureDrawn", plugin.onPictureDrawn, error) &&
            find(library, "onNewGame", plugin.onNewGame, error) && find(library, "onLoadGame", plugin.onLoadGame, error) &&
            find(library, "onEventCommand", plugin.onEventCommand, error);
    if (!found) {
        ::dlclose(library);
        return false;
    }
    // The value is copied out, while mapTexture stays null for a library.
    plugin.linkVersion = *version;
    library_ = library;
    plugin_ = plugin;
    return true;
}

bool LoadedPlugin::unload() {
    if (library_ == nullptr) return true;
    const bool closed = ::dlclose(library_) == 0;
    library_ = nullptr;
    // The table's pointers lead into the closed library, so they are cleared with it.
    plugin_ = Plugin{};
    return closed;
}

}  // namespace harness
#endif
