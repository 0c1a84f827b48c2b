// The panorama above the horizon and the boundary tile outside the map.
#include "host/game_file.h"
#include "host/masked_copy.h"
#include "core/numeric.h"
#include "core/state.h"
#include "view/view.h"

namespace quillory {

void setBackground(const std::string& path) {
    destroyImage(backgroundImage);
    backgroundImage = host::createImage();
    host::loadImage(backgroundImage, graphicFileName(path).c_str(), true, true);
    const HostImage* image = host::image(backgroundImage);
    panorama.width = image != nullptr ? image->width : 0;
    panorama.pixelsPerDegree = toFloat32(double(panorama.width) / 360.0);
}

void setBoundaryTexture(int32_t column, int32_t row) {
    const HostImage* map = host::image(mapTexture.texture);
    // Nothing to copy from, or a tile that is not wholly inside the map texture.
    if (map == nullptr || !rectInside(*map, int64_t(column) * 16, int64_t(row) * 16, 16, 16)) return;
    if (!boundaryTexture) boundaryTexture = host::createImage();
    host::setImageSize(boundaryTexture, 16, 16);
    // The map texture's palette (index 0 black); the new buffer cleared first,
    // as the copy leaves out the tile's see-through texels.
    host::setImagePalette(boundaryTexture, map->palette);
    HostImage* tile = host::image(boundaryTexture);
    if (tile == nullptr) return;
    fillImage(*tile, 0);
    maskedCopy(*tile, 0, 0, *map, column * 16, row * 16, 16, 16, 0);
}

}  // namespace quillory
