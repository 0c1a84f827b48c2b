// One frame of the host: the scroll, the screen cleared, the plugin's picture drawn.
#include "harness/harness.h"
#include "standin/standin.h"

namespace harness {

Frame drawFrame(const Plugin& plugin, int32_t picture, uint16_t backdrop, bool centreScroll) {
    if (centreScroll) standin::centreScrollOnHero();
    standin::clearScreen(backdrop);
    standin::state().draws.clear();
    plugin.pictureDrawn(picture);
    return Frame{standin::screenPixels()};
}

}  // namespace harness
