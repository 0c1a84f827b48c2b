// The reset of the view state that unloading a map or a new game asks for.
#include "plugin/reset.h"

#include "core/fog.h"
#include "core/state.h"
#include "plugin/glide.h"
#include "sprites/sprites.h"

namespace quillory {

void resetViewState() {
    clearSpriteImages();
    clearSpriteList();
    destroyImage(boundaryTexture);
    if (backgroundImage) {
        panorama = Panorama{};
        destroyImage(backgroundImage);
    }
    viewSettings.mode7Enabled = false;
    endAllGlides();
    resetFogProbe();  // made again (and the palette order found again) by the next fogged frame
}

}  // namespace quillory
