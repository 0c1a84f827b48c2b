// plugin/exports.h: everything the plugin exports to the game runtime.
//
// The runtime's plugin loader reads linkVersion and calls the five callbacks
// on its one thread, one at a time. libquillory.so exports these names and
// nothing else.
#pragma once

#include <cstdint>

#include "host/host.h"

#if defined(QUILLORY_BUILDING_PLUGIN)
#define QUILLORY_EXPORT __attribute__((visibility("default")))
#else
#define QUILLORY_EXPORT
#endif

extern "C" {

// The loader's interface version.
QUILLORY_EXPORT extern const int32_t linkVersion;

// One event-script comment. `text` is not used. Returns false when the
// command word is one of the plugin's, true otherwise.
QUILLORY_EXPORT bool onComment(const char* text, const ParsedComment* parsed);

// The host has drawn a picture; draws the view when it is the configured one
// and drawing is enabled. Always returns true.
QUILLORY_EXPORT bool onPictureDrawn(const HostPicture* picture);

// A new game starts: the view is reset.
QUILLORY_EXPORT void onNewGame();

// A saved game was loaded: the view is reset. The arguments are not used.
QUILLORY_EXPORT void onLoadGame(int32_t slot, const char* data, int32_t length);

// An event command is about to run; the two map-transfer commands reset the
// view. Always returns true.
QUILLORY_EXPORT bool onEventCommand(const HostScriptLine* line);

}  // extern "C"
