// The XYZ reader, and what the plugin does with an XYZ graphic it finds by a
// name without an extension.
//
// Input: the bytes of a file. Checks: a file that reads has one byte per
// pixel; written again and read back it is unchanged (size, indexes,
// palette); read from a file, whatever its name, it is the same; as the
// panorama and as a sprite sheet it gives frames that leave the guard space
// around the screen untouched.
#include "fuzz/support.h"
#include "standin/standin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    standin::IndexedPng image;
    std::string error;
    if (!standin::decodeXyz(data, size, image, error)) {
        fuzzing::require(!error.empty(), "a refused file without a reason");
        return 0;
    }
    fuzzing::checkGraphic(image, {data, size}, "In.xyz", [](const std::vector<uint8_t>& bytes, standin::IndexedPng& back,
                                                           std::string& why) {
        return standin::decodeXyz(bytes.data(), bytes.size(), back, why);
    }, standin::encodeXyz);
    return 0;
}
