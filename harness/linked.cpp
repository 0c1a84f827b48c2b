// The plugin linked into the program as the harness's table, and the
// harness's calls that drive it. Built into quillory_harness_linked, apart
// from the harness itself, which never names the plugin's code.
#include "harness/harness.h"
#include "plugin/exports.h"
#include "plugin/readout.h"

namespace harness {

const Plugin& linkedPlugin() {
    static const Plugin plugin{::linkVersion, &::onComment,      &::onPictureDrawn,
                               &::onNewGame,  &::onLoadGame,     &::onEventCommand,
                               &quillory::readout::mapTexture};
    return plugin;
}

Frame drawFrame(int32_t picture, uint16_t backdrop, bool centreScroll) {
    return drawFrame(linkedPlugin(), picture, backdrop, centreScroll);
}

bool runScene(const Scene& scene, RunResult& result, std::string& error, const RunSinks& sinks) {
    return runScene(linkedPlugin(), scene, result, error, sinks);
}

bool runScene(const Scene& scene, RunResult& result, std::string& error, bool) {
    return runScene(linkedPlugin(), scene, result, error, RunSinks{});
}

}  // namespace harness
