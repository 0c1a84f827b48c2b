// host/game_file.h: names of files in the game folder, and of graphics in the
// game folder or the RTP, found through the host.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// The name to open for the game folder's file `name` (as the game data or a
// designer wrote it): what host::findGameFile finds, or `name` itself when it
// finds nothing, so that the host's own failure names the file as written.
std::string gameFileName(std::string_view name);

// The name to hand to host::loadImage for the graphic `name` (a folder and a
// file name, the extension optional): what host::findGraphicFile finds in the
// game folder or the RTP, or `name` as written when it finds nothing, so that
// the host's own lookup still gets its chance.
std::string graphicFileName(std::string_view name);

}  // namespace quillory
