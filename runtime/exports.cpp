// runtime/exports.cpp: the exports of quillory.dll, with the records the
// runtime's plugin loader passes (runtime/records.h). Each turns them into
// the plugin's own arguments; nothing of the runtime's records goes further.
// The loader calls them cdecl on a stack it aligns to 4 bytes only.
#include <cstdint>

#include "plugin/callbacks.h"
#include "runtime/adapter.h"
#include "runtime/records.h"
#include "tools/lint/test_play.h"

#define QUILLORY_CALLBACK __attribute__((force_align_arg_pointer))

extern "C" {

extern const int32_t linkVersion;
const int32_t linkVersion = quillory::kLinkVersion;

// In test play the comment's mistakes are reported first, on the game as the
// comment finds it.
QUILLORY_CALLBACK bool onComment(const char* text, const ParsedComment* parsed,
                                 const runtime::EventScriptLine* /*nextLine*/, const void* /*scriptData*/,
                                 int32_t eventId, int32_t pageId, int32_t lineId, int32_t* /*nextLineId*/) {
    const runtime::CallbackScope scope;
    lint::reportComment(text, eventId, pageId, lineId);
    return quillory::commentCallback(parsed);
}

QUILLORY_CALLBACK bool onPictureDrawn(const runtime::Picture* picture) {
    const runtime::CallbackScope scope;
    return picture == nullptr || quillory::pictureDrawnCallback(picture->id);
}

QUILLORY_CALLBACK void onNewGame() {
    const runtime::CallbackScope scope;
    quillory::newGameCallback();
}

QUILLORY_CALLBACK void onLoadGame(int32_t /*slot*/, const char* /*data*/, int32_t /*length*/) {
    const runtime::CallbackScope scope;
    quillory::loadGameCallback();
}

QUILLORY_CALLBACK bool onEventCommand(const runtime::EventScriptLine* line, const void* /*scriptData*/,
                                      int32_t /*eventId*/, int32_t /*pageId*/, int32_t /*lineId*/,
                                      int32_t* /*nextLineId*/) {
    const runtime::CallbackScope scope;
    return line == nullptr || quillory::eventCommandCallback(line->command);
}

}  // extern "C"
