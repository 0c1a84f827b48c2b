// Distance fog: the weight of a distance, the blend of palette entries, and
// the probe image through which the runtime shows its palette byte order
// and the fog colour at the screen's brightness (core/fog.h has the rules).
#include "core/fog.h"

#include <cmath>

#include "core/numeric.h"
#include "core/state.h"

namespace quillory {

namespace {

// Probe palette entries: the fog colour in each order, then the two pure colours.
constexpr int kFogHigh = 0, kFogLow = 1, kPureHigh = 2, kPureLow = 3;

uint8_t channelSetting(int32_t value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

int32_t fogWeight(double distance, double begin, double full) {
    if (std::isnan(distance) || distance >= full) return kFogWeightFull;
    if (!(distance > begin)) return 0;  // also a NaN begin
    // begin < distance < full: the quotient lies in (0, 1), or is NaN when
    // begin is -infinity (then 0, as toInt32 gives it).
    const double fraction = (distance - begin) / (full - begin);
    const int32_t w = toInt32(fraction * 256.0);
    return w < 0 ? 0 : w > kFogWeightFull - 1 ? kFogWeightFull - 1 : w;
}

uint32_t fogPaletteEntry(uint32_t entry, const FrameFog& fog, int32_t weight, PaletteOrder order) {
    const bool redLow = order == PaletteOrder::RedLow;
    const uint32_t red = redLow ? entry & 0xFF : (entry >> 16) & 0xFF, green = (entry >> 8) & 0xFF;
    const uint32_t blue = redLow ? (entry >> 16) & 0xFF : entry & 0xFF;
    return paletteEntry(fogChannel(red, fog.red, weight), fogChannel(green, fog.green, weight),
                        fogChannel(blue, fog.blue, weight), order);
}

PaletteOrder orderFromProbe(uint16_t pureHigh, uint16_t pureLow) {
    const auto red = [](uint16_t c) { return c >> 11; };
    const auto blue = [](uint16_t c) { return c & 31; };
    if (red(pureHigh) > blue(pureHigh) && blue(pureLow) > red(pureLow)) return PaletteOrder::RedHigh;
    if (blue(pureHigh) > red(pureHigh) && red(pureLow) > blue(pureLow)) return PaletteOrder::RedLow;
    return PaletteOrder::Unknown;
}

PaletteOrder paletteOrder() { return fogProbe.order; }

FrameFog frameFog(const ViewSettings& v) {
    FrameFog fog;
    if (!v.fogOn) return fog;
    fog.on = true;
    fog.begin = double(v.fogBegin);
    fog.full = double(v.fogFull);
    fog.red = channelSetting(v.fogRed);
    fog.green = channelSetting(v.fogGreen);
    fog.blue = channelSetting(v.fogBlue);

    HostImage* probe = host::image(fogProbe.image);
    if (probe == nullptr) {
        // A new probe (the first, or the host let the last one go): the order is found again.
        fogProbe.order = PaletteOrder::Unknown;
        fogProbe.image = host::createImage();
        host::setImageSize(fogProbe.image, 1, 1);
        probe = host::image(fogProbe.image);
        if (probe == nullptr) return fog;  // the fog colour stays black
    }
    const uint32_t high = paletteEntry(fog.red, fog.green, fog.blue, PaletteOrder::RedHigh);
    const uint32_t low = paletteEntry(fog.red, fog.green, fog.blue, PaletteOrder::RedLow);
    if (probe->palette == nullptr || probe->palette[kFogHigh] != high || probe->palette[kFogLow] != low ||
        probe->palette[kPureHigh] != 0xFF0000u || probe->palette[kPureLow] != 0x0000FFu) {
        uint32_t palette[256] = {};
        palette[kFogHigh] = high;
        palette[kFogLow] = low;
        palette[kPureHigh] = 0xFF0000u;
        palette[kPureLow] = 0x0000FFu;
        host::setImagePalette(fogProbe.image, palette);
    }
    host::matchScreenBrightness(fogProbe.image);
    if (probe->colours == nullptr) return fog;
    if (fogProbe.order == PaletteOrder::Unknown)
        fogProbe.order = orderFromProbe(probe->colours[kPureHigh], probe->colours[kPureLow]);
    fog.screenColour = probe->colours[fogProbe.order == PaletteOrder::RedLow ? kFogLow : kFogHigh];
    return fog;
}

void resetFogProbe() {
    destroyImage(fogProbe.image);
    fogProbe.order = PaletteOrder::Unknown;
}

}  // namespace quillory
