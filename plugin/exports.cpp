// The exports with the stand-in host's records.
#include "plugin/exports.h"

#include "plugin/callbacks.h"

extern "C" {

const int32_t linkVersion = quillory::kLinkVersion;

bool onComment(const char* /*text*/, const ParsedComment* parsed, const HostScriptLine* /*nextLine*/,
               const void* /*scriptData*/, int32_t /*eventId*/, int32_t /*pageId*/, int32_t /*lineId*/,
               int32_t* /*nextLineId*/) {
    return quillory::commentCallback(parsed);
}

bool onPictureDrawn(const HostPicture* picture) {
    return picture == nullptr || quillory::pictureDrawnCallback(picture->id);
}

void onNewGame() { quillory::newGameCallback(); }

void onLoadGame(int32_t /*slot*/, const char* /*data*/, int32_t /*length*/) { quillory::loadGameCallback(); }

bool onEventCommand(const HostScriptLine* line, const void* /*scriptData*/, int32_t /*eventId*/, int32_t /*pageId*/,
                    int32_t /*lineId*/, int32_t* /*nextLineId*/) {
    return line == nullptr || quillory::eventCommandCallback(line->command);
}

}  // extern "C"
