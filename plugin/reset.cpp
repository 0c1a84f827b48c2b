#include "core/state.h"
#include "sprites/sprites.h"

namespace quillory {

void resetViewState() {
    clearSpriteImages();
    clearSpriteList();
    destroyImage(boundaryTexture);
    if (backgroundImage) {
        viewSettings.backgroundWidth = -1;
        viewSettings.backgroundPixelsPerDegree = -1.0f;
        destroyImage(backgroundImage);
    }
    viewSettings.mode7Enabled = false;
    // resetMapTexture, which always runs just before, destroyed what these referred to.
    chipsetImage = ImageHandle{};
    mapTextureImage = ImageHandle{};
}

}  // namespace quillory
