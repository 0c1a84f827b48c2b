// plugin/exports.h: everything the plugin exports to the game runtime.
//
// The runtime's plugin loader reads linkVersion and calls the five callbacks
// (cdecl) on its one thread, one at a time, with the argument lists below.
// libquillory.so exports these names and nothing else, with the stand-in
// host's records; quillory.dll exports the same names with the runtime's own
// records (runtime/exports.cpp), which it turns into these. What each
// callback does is in plugin/callbacks.h; no exception leaves one.
#pragma once

#include <cstdint>

#include "host/host.h"

#if defined(QUILLORY_BUILDING_PLUGIN) && !defined(_WIN32)
#define QUILLORY_EXPORT __attribute__((visibility("default")))
#else
#define QUILLORY_EXPORT
#endif

extern "C" {

// The loader's interface version.
QUILLORY_EXPORT extern const int32_t linkVersion;

// One event-script comment: its text (not used), the comment as the loader
// parsed it, the next script line, the script, the event, page and line ids
// and where to put the next line's id (none of these is used). Returns false
// when the command word is one of the plugin's, true otherwise.
QUILLORY_EXPORT bool onComment(const char* text, const ParsedComment* parsed, const HostScriptLine* nextLine = nullptr,
                               const void* scriptData = nullptr, int32_t eventId = 0, int32_t pageId = 0,
                               int32_t lineId = 0, int32_t* nextLineId = nullptr);

// The host has drawn a picture; draws the view when it is the configured one
// and drawing is enabled. Always returns true.
QUILLORY_EXPORT bool onPictureDrawn(const HostPicture* picture);

// A new game starts: the view is reset.
QUILLORY_EXPORT void onNewGame();

// A saved game was loaded: the view is reset. The arguments are not used.
QUILLORY_EXPORT void onLoadGame(int32_t slot, const char* data, int32_t length);

// An event command is about to run; the two map-transfer commands reset the
// view. The arguments after the line are not used. Always returns true.
QUILLORY_EXPORT bool onEventCommand(const HostScriptLine* line, const void* scriptData = nullptr,
                                    int32_t eventId = 0, int32_t pageId = 0, int32_t lineId = 0,
                                    int32_t* nextLineId = nullptr);

}  // extern "C"
