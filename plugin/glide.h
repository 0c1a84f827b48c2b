// plugin/glide.h: glides, settings that move to a value over a number of
// drawn frames. The glide command starts them, the frame composer steps them
// before it works out the frame's view, the settings' plain commands and the
// reset end them. Their state is core/state.h's `glides`.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace quillory {

// What a glide's value means: the plain command it glides, in the order of
// the glide command's SETTING words.
enum class GlideWay : uint8_t {
    RotateTo,          // the angle to the value, the short way round (half a turn goes clockwise)
    RotateRightBy,     // the angle, turned clockwise by the value (whole turns and all)
    RotateLeftBy,      // the angle, turned counter-clockwise by the value
    ZValue,
    TextureScale,      // both texture scales
    HorizonRow,
    HorizonOffset,
    RotationalOffset,
};
GlideSetting glidedSetting(GlideWay way);

// Starts the glide of `way`'s setting from its value now to what the plain
// command with `value` would set, over `frames` drawn frames, replacing a
// glide of that setting that runs. Switch `switchId` (when 1 or more) is
// turned on until the glide ends. With `frames` 0 or less (NaN reads 0) the
// setting takes the value at once and the switch is turned off.
void startGlide(GlideWay way, double value, int32_t frames, Easing easing, int32_t switchId);

// Ends the setting's glide where it stands and turns its switch off; nothing
// when none runs.
void endGlide(GlideSetting setting);
void endAllGlides();

// One drawn frame of every running glide: the next frame's value is set, and
// a glide whose last frame this is ends, exactly on its target.
void stepGlides();

// The part of the way done after `frame` of `frames` frames (0 < frame < frames).
double easedFraction(Easing easing, int32_t frame, int32_t frames);

}  // namespace quillory
