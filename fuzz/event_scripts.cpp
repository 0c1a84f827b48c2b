// The readers of what quillory-lint and the previewer's quick mode take from a
// game folder: the event pages of a map file, the database's common events and
// party, the map tree; the same bytes through all four.
//
// Checks: a refused file gives a reason.
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "standin/lcf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    std::vector<standin::LcfEventScripts> events;
    if (!standin::readLcfMapScripts(bytes, events, error)) fuzzing::require(!error.empty(), "map scripts refused without a reason");
    error.clear();
    std::vector<standin::LcfCommonEvent> common;
    if (!standin::readLcfCommonEvents(bytes, common, error))
        fuzzing::require(!error.empty(), "common events refused without a reason");
    error.clear();
    standin::LcfMapTree tree;
    if (!standin::readLcfMapTree(bytes, tree, error)) fuzzing::require(!error.empty(), "map tree refused without a reason");
    error.clear();
    standin::LcfParty party;
    if (!standin::readLcfParty(bytes, party, error)) fuzzing::require(!error.empty(), "party refused without a reason");
    return 0;
}
