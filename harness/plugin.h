// harness/plugin.h: a plugin as the harness drives it, a table of its six
// entry points (plugin/exports.h), however the plugin came: linked into the
// program, loaded from libquillory.so, or forwarded to quillory.dll by the
// stand-in runtime. The harness calls the plugin through nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

namespace harness {

struct Plugin {
    int32_t linkVersion = 0;
    bool (*onComment)(const char* text, const ParsedComment* parsed, const HostScriptLine* nextLine,
                      const void* scriptData, int32_t eventId, int32_t pageId, int32_t lineId,
                      int32_t* nextLineId) = nullptr;
    bool (*onPictureDrawn)(const HostPicture* picture) = nullptr;
    void (*onNewGame)() = nullptr;
    void (*onLoadGame)(int32_t slot, const char* data, int32_t length) = nullptr;
    bool (*onEventCommand)(const HostScriptLine* line, const void* scriptData, int32_t eventId, int32_t pageId,
                           int32_t lineId, int32_t* nextLineId) = nullptr;
    // The painted map texture (plugin/readout.h), which the harness keeps for
    // --texture. Only a plugin linked into the program shows it; null for one
    // reached through its exports alone.
    ImageHandle (*mapTexture)() = nullptr;

    // The plugin's calls as a host makes them, the arguments it does not use left out.
    bool comment(const char* text, const ParsedComment& parsed) const {
        return onComment(text, &parsed, nullptr, nullptr, 0, 0, 0, nullptr);
    }
    bool pictureDrawn(int32_t picture) const {
        const HostPicture p{picture};
        return onPictureDrawn(&p);
    }
    bool eventCommand(int32_t code) const {
        const HostScriptLine line{code};
        return onEventCommand(&line, nullptr, 0, 0, 0, nullptr);
    }
};

// The plugin linked into this program (linked.cpp, in the library
// quillory_harness_linked, which links the plugin's code).
const Plugin& linkedPlugin();

#ifndef _WIN32
// A plugin library (libquillory.so) loaded with dlopen, its six entry points
// found by name; unloaded (dlclose) when this goes.
class LoadedPlugin {
public:
    LoadedPlugin() = default;
    ~LoadedPlugin() { unload(); }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // False with the reason when the file does not load or lacks an entry point.
    bool load(const std::string& file, std::string& error);
    // dlclose's result: true when the library was unloaded cleanly (or none was loaded).
    bool unload();
    const Plugin& plugin() const { return plugin_; }

private:
    void* library_ = nullptr;
    Plugin plugin_;
};
#endif

}  // namespace harness
