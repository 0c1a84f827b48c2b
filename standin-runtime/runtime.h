// standin-runtime/runtime.h: the stand-in runtime's objects and functions at
// the game runtime's fixed addresses, kept in step with the stand-in host's
// world (standin/), which the harness's scene runner drives.
//
//   runtime.cpp   the fixed address range, the objects behind the slots, the
//                 runtime functions (thunks.cpp into rt_dispatch), the checks
//   loader.cpp    what the plugin loader does: load DynPlugins\quillory.dll,
//                 find its exports, play a scene through them
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin-runtime/objects.h"

namespace rt {

// A pointer as the 32-bit word the runtime's registers and records hold.
template <class T>
uint32_t word(T* pointer) {
    return uint32_t(reinterpret_cast<uintptr_t>(pointer));
}

// Fills the address range: int3 everywhere, the slots and the class
// reference, a jump at each runtime function. Call once, before the plugin loads.
void installRuntime(const std::string& gameFolder);

// Copies the stand-in host's world (hero, events, map, screen, switches the
// scene set) into the runtime's objects. Called before every callback.
void mirrorWorld();

// Checks what a callback may have left wrong (switch count past the entries,
// the address range written). Called after every callback.
void checkAfterCallback(const char* callback);

// From now on any call into the runtime is reported (the plugin is being unloaded).
void beginUnload();

// Whether onPictureDrawn is running: a colour table rebuilt then for the
// brightness it was already built for is reported.
void setDrawingPicture(bool drawing);

// The number of live images made by the image constructor.
size_t liveImages();

// A fault of the plugin; any report fails the run.
void report(const std::string& what);
const std::vector<std::string>& reports();

// A picture record of the kind the loader passes to onPictureDrawn.
Picture* pictureRecord(int32_t id);

}  // namespace rt
