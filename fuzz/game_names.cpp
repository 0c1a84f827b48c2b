// Names in a game's code page: the guess of the encoding and the decoding
// into the process's encoding, and the lookup of such a name in a game folder.
//
// Input: one byte choosing the encoding (the guess, Windows-1252, Shift_JIS,
// UTF-8, CP1250, EUC-JP), then the name's bytes.
//
// Checks: the guess is one of its three answers; a decoded name is valid
// UTF-8 without NUL (a name with one does not decode), and UTF-8 decodes to
// itself; plain ASCII stays as it is;
// the lookup answers without fault, with a name relative to the folder.
#include <algorithm>
#include <string>

#include "fuzz/support.h"
#include "standin/encoding.h"
#include "standin/standin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    static const char* const kEncodings[] = {"", "Windows-1252", "Shift_JIS", "UTF-8", "CP1250", "EUC-JP"};
    const char* encoding = kEncodings[data[0] % std::size(kEncodings)];
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string guess = standin::guessEncoding(name);
    fuzzing::require(guess == "UTF-8" || guess == "Shift_JIS" || guess == "Windows-1252", "an unknown guess");
    if (guess == "UTF-8" && name.find('\0') == std::string::npos)
        fuzzing::require(standin::decodeName(name, "UTF-8") == name, "UTF-8 does not decode to itself");
    for (const std::string& e : {guess, std::string(encoding)}) {
        if (e.empty()) continue;
        if (const std::optional<std::string> decoded = standin::decodeName(name, e)) {
            fuzzing::require(decoded->find('\0') == std::string::npos, "a NUL in a decoded name");
            fuzzing::require(standin::guessEncoding(*decoded) == "UTF-8", "a decoded name is not UTF-8");
        }
    }
    fuzzing::require(standin::setGameEncoding(encoding), "a known encoding refused");
    const std::string local = standin::localName(name);
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        fuzzing::require(local == name, "an ASCII name changed");
    if (const std::optional<std::string> found = standin::findFile(fuzzing::exampleGame().string(), name))
        fuzzing::require(!found->empty() && found->front() != '/', "the lookup answered an absolute name");
    standin::setGameEncoding("");
    return 0;
}
