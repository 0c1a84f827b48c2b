// plugin/callbacks.h: what each exported callback does, independent of how
// the host lays out the records it passes.
//
// The exports (plugin/exports.cpp for the stand-in host, runtime/exports.cpp
// for the game runtime) turn the host's records into these arguments and
// call these functions. None of them lets an exception out: a failure inside
// leaves the game running and the view as a reset leaves it.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace quillory {

// The plugin loader's interface version, exported as linkVersion by both
// exports.
inline constexpr int32_t kLinkVersion = 2;

// One event-script comment as the host parsed it (may be null). Returns false
// when the command word is one of the plugin's, true otherwise.
bool commentCallback(const ParsedComment* parsed);

// The host has drawn picture `pictureId`; draws the view when it is the
// configured picture and drawing is enabled. Always returns true.
bool pictureDrawnCallback(int32_t pictureId);

// A new game starts, or a saved game was loaded: the view is reset.
void newGameCallback();
void loadGameCallback();

// An event command with this code is about to run; the two map-transfer
// commands reset the view. Always returns true.
bool eventCommandCallback(int32_t commandCode);

}  // namespace quillory
