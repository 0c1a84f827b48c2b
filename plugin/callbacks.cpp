// The callbacks' bodies: each runs its job and turns a failure into the reset state.
#include "plugin/callbacks.h"

#include "plugin/commands.h"
#include "core/state.h"
#include "host/game_data.h"
#include "plugin/compose.h"
#include "plugin/reset.h"

namespace quillory {

namespace {

void reset() {
    resetMapTexture();
    resetViewState();
}

// After a failure (an allocation that could not be made, say) the view goes
// back to what a reset leaves; should even that fail, drawing stays off.
void recover() noexcept {
    try {
        reset();
    } catch (...) {
        viewSettings.mode7Enabled = false;
    }
}

}  // namespace

bool commentCallback(const ParsedComment* parsed) {
    if (parsed == nullptr) return true;
    try {
        return interpretComment(*parsed);
    } catch (...) {
        recover();
        return false;
    }
}

bool pictureDrawnCallback(int32_t pictureId) {
    try {
        drawFrame(HostPicture{pictureId});
    } catch (...) {
        recover();
    }
    return true;
}

void newGameCallback() {
    try {
        reset();
    } catch (...) {
        recover();
    }
}

void loadGameCallback() { newGameCallback(); }

bool eventCommandCallback(int32_t commandCode) {
    if (!host::isMapTransfer(commandCode)) return true;
    try {
        reset();
    } catch (...) {
        recover();
    }
    return true;
}

}  // namespace quillory
