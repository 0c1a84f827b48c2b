// The plugin's state as plugin/readout.h shows it to tools and tests.
#include "plugin/readout.h"

namespace quillory::readout {

const ViewSettings& settings() { return viewSettings; }
// Inside this namespace the bare name means this function, so the qualifier is needed to reach the
// state object.
ImageHandle mapTexture() { return quillory::mapTexture.texture; }
ImageHandle boundaryTile() { return boundaryTexture; }
ImageHandle background() { return backgroundImage; }
const Panorama& panorama() { return quillory::panorama; }
const std::vector<uint16_t>& upperLayer() { return quillory::mapTexture.upperLayer; }
const std::string& chipsetFile() { return quillory::mapTexture.chipsetFile; }
// The reference stays on the setting's slot, which startGlide and endGlide overwrite in place, so
// it shows later glides too.
const Glide& glide(GlideSetting setting) { return glides[size_t(setting)]; }
size_t spriteCount() { return quillory::spriteList.size(); }
size_t spriteImageCount() { return spriteImages.owned.size(); }

}  // namespace quillory::readout
