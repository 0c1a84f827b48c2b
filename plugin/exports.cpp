#include "plugin/exports.h"

#include "plugin/commands.h"
#include "plugin/state.h"
#include "view/view.h"

namespace {

constexpr int32_t kTransferToPlace = 10810;
constexpr int32_t kTransferToMemorisedPlace = 10830;

void reset() {
    quillory::resetMapTexture();
    quillory::resetViewState();
}

}  // namespace

extern "C" {

const int32_t linkVersion = 2;

bool onComment(const char* /*text*/, const ParsedComment* parsed) {
    if (parsed == nullptr) return true;
    return quillory::interpretComment(*parsed);
}

bool onPictureDrawn(const HostPicture* picture) {
    if (picture != nullptr) quillory::drawFrame(*picture);
    return true;
}

void onNewGame() { reset(); }

void onLoadGame(int32_t /*slot*/, const char* /*data*/, int32_t /*length*/) { reset(); }

bool onEventCommand(const HostScriptLine* line) {
    if (line != nullptr && (line->command == kTransferToPlace || line->command == kTransferToMemorisedPlace)) reset();
    return true;
}

}  // extern "C"
