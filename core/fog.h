// core/fog.h: distance fog, the rules the floor and the sprite pass share:
// how far a distance is fogged, how a colour is blended toward the fog
// colour, and the runtime's palette byte order found through its own
// colour-table build.
//
// The weight. A distance d (map pixels ahead of the eye) gets the weight
//   w = 256                                       when d >= full or d is NaN
//   w = 0                                         when d <= begin
//   w = trunc(256 * (d - begin) / (full - begin)) otherwise (then begin < d < full;
//       0 when the quotient is NaN, which only begin = -infinity gives)
// so that with begin >= full the fog is a step at full; a NaN begin counts as
// no distance being past it, a NaN full as none reaching it.
//
// The blend, channel by channel in 8 bits: c = (s * (256 - w) + f * w + 128) >> 8.
// A screen colour (RGB565) is widened to 8 bits a channel by repeating its
// top bits (r8 = r5 << 3 | r5 >> 2, g8 = g6 << 2 | g6 >> 4) and narrowed by
// rounding to nearest (r5 = (r8 * 31 + 127) / 255, g6 = (g8 * 63 + 127) / 255),
// so that a weight of 0 gives the colour itself and 256 the fog colour.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace quillory {

struct ViewSettings;

constexpr int32_t kFogWeightFull = 256;

// The fog of one frame, worked out by frameFog before anything is drawn.
struct FrameFog {
    bool on = false;
    double begin = 0.0, full = 0.0;  // map pixels ahead of the eye
    uint8_t red = 0, green = 0, blue = 0;  // the fog colour, as set
    uint16_t screenColour = 0;       // the fog colour on the screen now (its brightness), as the runtime builds it
};

// Where the runtime keeps red in a palette entry.
enum class PaletteOrder : uint8_t {
    Unknown,  // not yet seen (the probe's colours were all alike, e.g. at brightness 0)
    RedHigh,  // 0x00RRGGBB
    RedLow,   // 0x00BBGGRR
};

int32_t fogWeight(double distance, double begin, double full);
inline int32_t fogWeight(double distance, const FrameFog& fog) { return fogWeight(distance, fog.begin, fog.full); }

constexpr uint32_t fogChannel(uint32_t source, uint32_t fog, int32_t weight) {
    return (source * uint32_t(kFogWeightFull - weight) + fog * uint32_t(weight) + 128) >> 8;
}

// A screen colour blended toward another screen colour.
constexpr uint16_t fogScreenColour(uint16_t colour, uint16_t fog, int32_t weight) {
    const auto widen5 = [](uint32_t c) { return c << 3 | c >> 2; };
    const auto widen6 = [](uint32_t c) { return c << 2 | c >> 4; };
    const uint32_t r = fogChannel(widen5(colour >> 11), widen5(fog >> 11), weight);
    const uint32_t g = fogChannel(widen6((colour >> 5) & 63), widen6((fog >> 5) & 63), weight);
    const uint32_t b = fogChannel(widen5(colour & 31), widen5(fog & 31), weight);
    return uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | (b * 31 + 127) / 255);
}

// fogScreenColour for one fog colour and weight, over many colours: each
// channel's blend worked out once for its 32 or 64 values, then a colour is
// three table reads (what the floor's per-row tables are made with).
class FogScreenBlend {
public:
    constexpr FogScreenBlend(uint16_t fog, int32_t weight) {
        const uint32_t fr = fog >> 11, fg = (fog >> 5) & 63, fb = fog & 31;
        const auto five = [weight](uint32_t c, uint32_t f) {
            return (fogChannel(c << 3 | c >> 2, f << 3 | f >> 2, weight) * 31 + 127) / 255;
        };
        for (uint32_t c = 0; c < 32; ++c) {
            red_[c] = uint16_t(five(c, fr) << 11);
            blue_[c] = uint16_t(five(c, fb));
        }
        for (uint32_t c = 0; c < 64; ++c)
            green_[c] = uint16_t(((fogChannel(c << 2 | c >> 4, fg << 2 | fg >> 4, weight) * 63 + 127) / 255) << 5);
    }
    constexpr uint16_t operator()(uint16_t colour) const {
        return uint16_t(red_[colour >> 11] | green_[(colour >> 5) & 63] | blue_[colour & 31]);
    }

private:
    uint16_t red_[32] = {}, green_[64] = {}, blue_[32] = {};
};

// A palette entry (in the runtime's order) blended toward the fog colour.
uint32_t fogPaletteEntry(uint32_t entry, const FrameFog& fog, int32_t weight, PaletteOrder order);

// The palette entry of a colour in the runtime's order (Unknown as RedHigh).
constexpr uint32_t paletteEntry(uint32_t red, uint32_t green, uint32_t blue, PaletteOrder order) {
    return order == PaletteOrder::RedLow ? (blue << 16 | green << 8 | red) : (red << 16 | green << 8 | blue);
}

// The order a probe's two colours show: `pureHigh` the screen colour the
// runtime built for the entry 0x00FF0000, `pureLow` for 0x000000FF.
PaletteOrder orderFromProbe(uint16_t pureHigh, uint16_t pureLow);

// The palette order found so far (Unknown until the first probe that tells).
PaletteOrder paletteOrder();

// The fog of this frame from the settings. With fog on, the probe image is
// made (once), given the fog colour and the two pure colours and matched to
// the screen's brightness: a few host calls a frame, none per pixel.
FrameFog frameFog(const ViewSettings& settings);

// Forgets the probe image (destroying it) and the order it found: the reset.
void resetFogProbe();

}  // namespace quillory
