#include "plugin/exports.h"
#include "standin/standin.h"
#include "tools/preview/preview.h"

namespace preview {

Frame drawFrame(int32_t picture, uint16_t backdrop, bool centreScroll) {
    if (centreScroll) standin::centreScrollOnHero();
    standin::clearScreen(backdrop);
    standin::state().draws.clear();
    const HostPicture p{picture};
    onPictureDrawn(&p);
    return Frame{standin::screenPixels()};
}

}  // namespace preview
