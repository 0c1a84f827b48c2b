// quillory-make-example DIR [--rtp RTP_DIR]: writes the example game
// (examples/example_game.h) into DIR, and with --rtp also an RTP folder of
// its graphics in the runtime's other formats, under names of their own.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "examples/example_game.h"
#include "standin/encoding.h"
#include "standin/standin.h"

namespace {

// RTP_DIR/ChipSet/RtpMeadow.bmp, CharSet/RtpFolk.xyz and Panorama/RtpSky.bmp:
// the game's chipset, charset and panorama, for a scene that names them
// (`chipset RtpMeadow`, charset RtpFolk, "Panorama/RtpSky") to find them in
// the RTP only.
bool writeRtpFolder(const std::filesystem::path& game, const std::filesystem::path& rtp) {
    struct Copy {
        const char* from;
        const char* to;
        bool xyz;
    };
    for (const Copy& c : {Copy{"ChipSet/Meadow.png", "ChipSet/RtpMeadow.bmp", false},
                          Copy{"CharSet/Folk.png", "CharSet/RtpFolk.xyz", true},
                          Copy{"Panorama/Sky.png", "Panorama/RtpSky.bmp", false}}) {
        standin::IndexedPng image;
        std::string error;
        std::vector<uint8_t> bytes;
        if (!standin::readIndexedPng(standin::textOf(game / c.from), image, error)) return false;
        if (!(c.xyz ? standin::encodeXyz(image, bytes) : standin::encodeIndexedBmp(image, bytes))) return false;
        std::error_code ec;
        std::filesystem::create_directories((rtp / c.to).parent_path(), ec);
        std::FILE* file = std::fopen(standin::textOf(rtp / c.to).c_str(), "wb");
        if (file == nullptr) return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    standin::printInProcessEncoding();
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "quillory-make-example " << QUILLORY_VERSION << '\n';
        return 0;
    }
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--rtp")) {
        std::cerr << "usage: quillory-make-example DIR [--rtp RTP_DIR]\n";
        return 2;
    }
    if (!examples::writeExampleGame(standin::pathOf(argv[1]))) {
        std::cerr << "quillory-make-example: could not write the example game into " << argv[1] << '\n';
        return 1;
    }
    std::cerr << "quillory-make-example: example game written to " << argv[1] << '\n';
    if (argc == 4) {
        if (!writeRtpFolder(standin::pathOf(argv[1]), standin::pathOf(argv[3]))) {
            std::cerr << "quillory-make-example: could not write the RTP folder " << argv[3] << '\n';
            return 1;
        }
        std::cerr << "quillory-make-example: its graphics as BMP and XYZ written to the RTP folder " << argv[3] << '\n';
    }
    return 0;
}
