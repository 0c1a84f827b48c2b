// The plugin's state as plugin/inspect.h shows it to tools and tests.
#include "plugin/inspect.h"

namespace quillory::inspect {

const ViewSettings& settings() { return viewSettings; }
ImageHandle mapTexture() { return mapTextureImage; }
ImageHandle boundaryTile() { return boundaryTexture; }
ImageHandle background() { return backgroundImage; }
const std::string& chipsetFile() { return quillory::mapTexture.chipsetFile; }
size_t spriteCount() { return size_t(quillory::spriteCount); }
size_t spriteImageCount() { return spriteImages.owned.size(); }

}  // namespace quillory::inspect
