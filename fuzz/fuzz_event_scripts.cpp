// The readers of event command lists, common events, the map tree and the party.
#include <cstddef>
#include <cstdint>

#include "standin/lcf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    std::vector<standin::LcfEventScripts> events;
    std::vector<standin::LcfCommonEvent> common;
    standin::LcfMapTree tree;
    standin::LcfParty party;
    standin::readLcfMapScripts(bytes, events, error);
    standin::readLcfCommonEvents(bytes, common, error);
    standin::readLcfMapTree(bytes, tree, error);
    standin::readLcfParty(bytes, party, error);
    return 0;
}
