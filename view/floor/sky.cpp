// The rows above the horizon: the panorama turned with the view (column x
// shows panorama column (off + x) mod width), black below its last row or
// without one.
#include <algorithm>
#include <cstring>

#include "core/numeric.h"
#include "view/floor/floor.h"

namespace quillory::floorpass {

void drawSky(const ScreenCanvas& canvas, int32_t rows) {
    const ViewSettings& v = viewSettings;
    const HostImage* bg = host::image(backgroundImage);
    const bool usable = bg != nullptr && bg->pixels != nullptr && bg->width > 0 && bg->width == panorama.width;
    if (usable) host::matchScreenBrightness(backgroundImage);  // a fade may have changed it since the last frame
    const int64_t off = usable ? toInt64(double(panorama.pixelsPerDegree) * double(v.angle)) : 0;
    // From the first column a run to the panorama's right edge, then runs
    // from its left edge, each a plain lookup without a test per pixel (two
    // runs for a panorama at least as wide as the screen).
    int64_t first = usable ? off % bg->width : 0;
    if (first < 0) first += bg->width;
    const uint16_t* colours = usable ? bg->colours : nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        uint16_t* out = rowAddress(canvas, r);
        if (!usable || r >= bg->height) {
            std::memset(out, 0, sizeof(uint16_t) * kScreenWidth);
            continue;
        }
        const uint8_t* src = bg->pixels + int64_t(r) * bg->width;
        int32_t x = 0;
        int64_t u = first;
        while (x < kScreenWidth) {
            const int32_t run = int32_t(std::min<int64_t>(kScreenWidth - x, bg->width - u));
            const uint8_t* from = src + u;
            uint16_t* to = out + x;
            for (int32_t i = 0; i < run; ++i) to[i] = colours[from[i]];
            x += run;
            u = 0;
        }
    }
}

}  // namespace quillory::floorpass
