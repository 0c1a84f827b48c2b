// Glides: the value of each drawn frame, worked out from the start, the way
// and the eased fraction of the frames done; the last frame sets the target.
#include "plugin/glide.h"

#include <cmath>

#include "core/numeric.h"
#include "plugin/commands.h"

namespace quillory {

namespace {

Glide& glideOf(GlideSetting setting) { return glides[size_t(setting)]; }

// The setting's value as a glide keeps it.
double currentValue(GlideSetting setting) {
    const ViewSettings& v = viewSettings;
    switch (setting) {
        case GlideSetting::Angle: return normalizeAngle(v.angle);  // already in 0 to 360 after any command
        case GlideSetting::ZValue: return v.zValue;
        case GlideSetting::TextureScale: return v.textureScaleX;
        case GlideSetting::HorizonRow: return v.horizonRow;
        case GlideSetting::HorizonOffset: return v.horizonOffset;
        case GlideSetting::RotationalOffset: return v.rotationalOffset;
    }
    return 0.0;
}

// Writes a value a glide worked out (a float's or an integer's, held exactly
// in the double) to its setting.
void setValue(GlideSetting setting, double value) {
    ViewSettings& v = viewSettings;
    switch (setting) {
        case GlideSetting::Angle: v.angle = float(value); return;
        case GlideSetting::ZValue: v.zValue = float(value); return;
        case GlideSetting::TextureScale: v.textureScaleX = v.textureScaleY = float(value); return;
        case GlideSetting::HorizonRow: v.horizonRow = int32_t(value); return;
        case GlideSetting::HorizonOffset: v.horizonOffset = int32_t(value); return;
        case GlideSetting::RotationalOffset: v.rotationalOffset = float(value); return;
    }
}

// The value of a frame before the last, at `fraction` of the way.
double valueAt(GlideSetting setting, const Glide& g, double fraction) {
    switch (setting) {
        case GlideSetting::Angle: return normalizeAngle(g.start + g.change * fraction);
        case GlideSetting::HorizonRow:
        case GlideSetting::HorizonOffset:
            // Toward the target by whole rows, never past it.
            return toInt32(g.start + std::trunc(g.change * fraction));
        case GlideSetting::ZValue:
        case GlideSetting::TextureScale:
        case GlideSetting::RotationalOffset:
            // From or to an infinite value there is no way between: the start
            // holds until the last frame.
            return std::isfinite(g.change) ? toFloat32(g.start + g.change * fraction) : g.start;
    }
    return g.start;
}

// The target the plain command of `way` sets from `value`, and the way there from `start`.
void aim(GlideWay way, double value, double start, Glide& g) {
    switch (way) {
        case GlideWay::RotateTo: {
            g.target = normalizeAngle(toFloat32(value));
            double change = g.target - start;  // both in 0 to 360
            if (change > 180.0) change -= 360.0;
            else if (change <= -180.0) change += 360.0;
            g.change = change;
            return;
        }
        case GlideWay::RotateRightBy:
        case GlideWay::RotateLeftBy: {
            const double turn = way == GlideWay::RotateRightBy ? value : -value;
            g.target = normalizeAngle(toFloat32(start + turn));
            g.change = turn;
            return;
        }
        case GlideWay::HorizonRow:
        case GlideWay::HorizonOffset:
            g.target = toInt32(value);
            g.change = g.target - start;
            return;
        case GlideWay::ZValue:
        case GlideWay::TextureScale:
        case GlideWay::RotationalOffset:
            g.target = toFloat32(value);
            g.change = g.target - start;
            return;
    }
}

}  // namespace

GlideSetting glidedSetting(GlideWay way) {
    switch (way) {
        case GlideWay::RotateTo:
        case GlideWay::RotateRightBy:
        case GlideWay::RotateLeftBy: return GlideSetting::Angle;
        case GlideWay::ZValue: return GlideSetting::ZValue;
        case GlideWay::TextureScale: return GlideSetting::TextureScale;
        case GlideWay::HorizonRow: return GlideSetting::HorizonRow;
        case GlideWay::HorizonOffset: return GlideSetting::HorizonOffset;
        case GlideWay::RotationalOffset: return GlideSetting::RotationalOffset;
    }
    return GlideSetting::Angle;
}

double easedFraction(Easing easing, int32_t frame, int32_t frames) {
    const double p = double(frame) / double(frames);
    return easing == Easing::Smooth ? p * p * (3.0 - 2.0 * p) : p;
}

void startGlide(GlideWay way, double value, int32_t frames, Easing easing, int32_t switchId) {
    const GlideSetting setting = glidedSetting(way);
    endGlide(setting);
    Glide g;
    g.start = currentValue(setting);
    aim(way, value, g.start, g);
    if (frames <= 0) {
        setValue(setting, g.target);
        writeGameSwitch(switchId, false);
        return;
    }
    g.running = true;
    g.easing = easing;
    g.frames = frames;
    g.switchId = switchId;
    glideOf(setting) = g;
    writeGameSwitch(switchId, true);
}

void endGlide(GlideSetting setting) {
    Glide& g = glideOf(setting);
    if (!g.running) return;
    const int32_t switchId = g.switchId;
    g = Glide{};
    writeGameSwitch(switchId, false);
}

void endAllGlides() {
    for (size_t i = 0; i < kGlideSettings; ++i) endGlide(GlideSetting(i));
}

void stepGlides() {
    for (size_t i = 0; i < kGlideSettings; ++i) {
        Glide& g = glides[i];
        if (!g.running) continue;
        const GlideSetting setting = GlideSetting(i);
        ++g.done;
        if (g.done < g.frames) {
            setValue(setting, valueAt(setting, g, easedFraction(g.easing, g.done, g.frames)));
        } else {
            setValue(setting, g.target);
            endGlide(setting);
        }
    }
}

}  // namespace quillory
