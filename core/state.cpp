// The module state's one definition of each object, and the reset of the map texture.
#include "core/state.h"

namespace quillory {

// Construction order is definition order within this file.
ViewSettings viewSettings;
MapTexture mapTexture;
ImageCache imageCache;
std::vector<std::unique_ptr<SpriteEntry>> spriteList;
SpriteImageRegistry spriteImages;
FrameScratch frameScratch;

Panorama panorama;
Glide glides[kGlideSettings];
ImageHandle boundaryTexture;
ImageHandle backgroundImage;
SpriteEntry* heroEntry = nullptr;
FloorPath chosenFloorPath = FloorPath::Automatic;
FogProbe fogProbe;

void destroyImage(ImageHandle& image) {
    if (!image) return;
    host::destroyImage(image);
    image = ImageHandle{};
}

MapTexture::~MapTexture() {
    destroyImage(chipsetGraphic);
    destroyImage(texture);
}

void resetMapTexture() {
    mapTexture.widthTiles = 0;
    mapTexture.heightTiles = 0;
    mapTexture.widthPixels = 0;
    mapTexture.heightPixels = 0;
    mapTexture.chipsetFile.assign(1, '0');  // (assigning "0" trips a false -Wrestrict in GCC 12)
    mapTexture.animation = TileAnimation{};
    destroyImage(mapTexture.chipsetGraphic);
    destroyImage(mapTexture.texture);
}

}  // namespace quillory
