// quillory-fuzz-seeds DIR: the fuzz targets' starting inputs, made by the
// project's own code: the example game's files, maps and databases from the
// chunk writer, PNGs from the PNG writer, comment sequences and scenes.
// Writes DIR/<target>/<name> for each target.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "examples/example_game.h"
#include "standin/lcf.h"
#include "standin/standin.h"

namespace {

namespace fs = std::filesystem;

// main sets this before the first seed is written. seed() and packedPng() build their paths from
// it, so while it is empty they would write relative to the current directory.
fs::path out;

// Makes the target's folder on each call, which does nothing when it is already there. A second
// seed with the same target and name replaces the first, so names must differ within a target. The
// stream is a temporary that closes at the end of the statement, so the file is complete on
// return.
void seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(out / target);
    std::ofstream(out / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Takes the text's bytes as they stand: no terminator or newline is added, and bytes above 0x7F go
// through unchanged.
void seedText(const std::string& target, const std::string& name, const std::string& text) {
    seed(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::vector<uint8_t> bytes;
    standin::readFile(path.string(), bytes);
    return bytes;
}

// A paletted PNG of bit depth 1, 2 or 4 (the project's writer writes 8).
std::vector<uint8_t> packedPng(int width, int height, int depth, bool interlaced) {
    // The scratch file sits beside the target folders, not in one, so it is not taken for a seed.
    // It is removed before returning, and each call reuses the name.
    const fs::path path = out / "packed.tmp";
    FILE* file = std::fopen(path.string().c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, PNG_COLOR_TYPE_PALETTE,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 8)};
    // The palette has exactly as many entries as the depth can index: 2, 4 or 16. The array of 16
    // covers the deepest case.
    png_set_PLTE(png, info, palette, 1 << depth);
    png_byte alpha[1] = {255};
    // One tRNS entry, for index 0, and it is opaque. The file thus carries the chunk without any
    // colour turning transparent, since entries beyond the chunk's end count as opaque.
    png_set_tRNS(png, info, alpha, 1, nullptr);
    png_write_info(png, info);
    // Lets the loop hand over one byte per pixel while libpng packs 8, 4 or 2 of them into each
    // byte of the file. It concerns the row data, so it is set once the header has been written.
    png_set_packing(png);
    // Gives 7 passes for Adam7 and 1 otherwise. libpng picks the pixels of each pass itself, so
    // every pass must be given all the rows of the full image again.
    const int passes = png_set_interlace_handling(png);
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            // The remainder keeps each index inside the palette. At depth 2, x = 3 and y = 2 give
            // 9 % 4 = 1; at depth 1 the pattern is a checkerboard.
            for (int x = 0; x < width; ++x) row[size_t(x)] = uint8_t((x + 3 * y) % (1 << depth));
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so it has to come before the file is read back.
    std::fclose(file);
    std::vector<uint8_t> bytes = fileBytes(path);
    fs::remove(path);
    return bytes;
}

// Fills both layers with a repeating pattern, so the size decides how much of it appears: 5 x 4
// tiles hold each of the ten lower ids twice, 1 x 1 only 0 and 10000. The upper ids run from 10000
// to 10143 and start over at the 145th tile.
standin::LcfMap smallMap(int32_t width, int32_t height) {
    standin::LcfMap map;
    map.width = width;
    map.height = height;
    map.lower.resize(size_t(width) * size_t(height));
    map.upper.resize(map.lower.size());
    for (size_t i = 0; i < map.lower.size(); ++i) {
        const uint16_t kinds[] = {0, 1023, 2000, 3050, 4000, 4046, 4650, 5000, 5143, 4999};
        map.lower[i] = kinds[i % 10];
        map.upper[i] = uint16_t(10000 + i % 144);
    }
    return map;
}

// The map texture target's input: the host's size, flags, hero, then the file.
std::vector<uint8_t> mapInput(uint8_t width, uint8_t height, uint8_t flags, const std::vector<uint8_t>& file) {
    // The order matches the reads at the start of fuzz/map_texture.cpp. That target takes both
    // sizes modulo 96, so 95 is the largest that stays as given. The hero stands in the middle: 40
    // x 30 puts it at 20, 15.
    std::vector<uint8_t> input = {width, height, flags, uint8_t(width / 2), uint8_t(height / 2)};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

// A map file whose one event has a page of comments, in the runtime's layout.
std::vector<uint8_t> mapWithComments(const std::vector<std::string>& comments) {
    // The file is built from the inside out: commands go into the page, the page into the event,
    // the event into the map. A chunk is put with its whole payload, so the inner part must be
    // finished first. Each chunk list, of the page, the event and the map, ends with a 0.
    std::vector<standin::LcfEventCommand> commands;
    for (const std::string& comment : comments) {
        standin::appendLcfComment(commands, comment);
    }
    std::vector<uint8_t> map;
    // The header text is preceded by its length, and "LcfMapUnit" has 10 characters.
    standin::putLcfNumber(map, 10);
    for (const char c : std::string("LcfMapUnit")) map.push_back(uint8_t(c));
    standin::putLcfChunk(map, 0x02, {4});
    standin::putLcfChunk(map, 0x03, {3});
    // Two bytes for each of the 4 x 3 tiles, 24 in all. The size must follow the two chunks above
    // if those change.
    const std::vector<uint8_t> layer(4 * 3 * 2, 0);
    standin::putLcfChunk(map, 0x47, layer);
    standin::putLcfChunk(map, 0x48, layer);
    std::vector<uint8_t> page;
    standin::putLcfNumber(page, 1);  // one page, number 1
    standin::putLcfNumber(page, 1);
    standin::putLcfChunk(page, 0x34, standin::writeLcfCommands(commands));
    page.push_back(0);
    std::vector<uint8_t> events;
    standin::putLcfNumber(events, 1);  // one event, id 1
    standin::putLcfNumber(events, 1);
    standin::putLcfChunk(events, 0x01, {'S', 'e', 't', 'u', 'p'});
    standin::putLcfChunk(events, 0x05, page);
    events.push_back(0);
    standin::putLcfChunk(map, 0x51, events);
    map.push_back(0);
    return map;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillory-fuzz-seeds DIR\n";
        return 2;
    }
    out = argv[1];
    const fs::path game = out / "example-game";
    // Comes first because many of the seeds below are read out of this folder.
    if (!examples::writeExampleGame(game)) return 1;

    // ---- lcf and map_texture ----
    const std::vector<uint8_t> exampleMap = fileBytes(game / "Map0001.lmu");
    seed("lcf", "example-map", exampleMap);
    seed("lcf", "example-database", fileBytes(game / "RPG_RT.ldb"));
    seed("map_texture", "example-map", mapInput(40, 30, 0, exampleMap));
    // Flags 89: the "Small" chipset, wrapping, a boundary tile, and a view angle of 89 >> 5 = 2
    // steps, or 90 degrees.
    seed("map_texture", "example-map-wrapping", mapInput(40, 30, 8 | 16 | 64 | 1, exampleMap));
    // The same file with a host size of 17 x 41. Flags 134: the "Tiny" chipset, the file name in
    // other letter case, and 134 >> 5 = 4 steps, or 180 degrees.
    seed("map_texture", "example-map-other-size", mapInput(17, 41, 2 | 4 | 128, exampleMap));

    standin::LcfMap withEvents = smallMap(5, 4);
    withEvents.panorama = true;
    withEvents.panoramaName = "G\x47H";  // a stray 0x47 before the layers
    for (int id = 1; id <= 3; ++id) {
        standin::LcfEvent e;
        e.id = id;
        e.name = "EV\x47";
        e.x = id;
        // Negative positions, from -1 to -3. Event 2 is the one without a page.
        e.y = -id;
        e.hasPage = id != 2;
        e.charset = "Folk";
        e.charsetIndex = id;
        e.direction = id % 4;
        e.pattern = id;
        withEvents.events.push_back(e);
    }
    // The first extra chunk has number 1071, too large for a single byte. The second has 0x47 as
    // its payload, the same value as a layer chunk's number, so a reader that searches for the
    // byte instead of walking the chunks would stop there.
    const std::vector<uint8_t> eventsMap = standin::writeLcfMap(withEvents, {{0x47 + 1000, {1, 2, 3}}, {0x33, {0x47}}});
    seed("lcf", "events-map", eventsMap);
    seed("map_texture", "events-map", mapInput(5, 4, 1, eventsMap));
    const std::vector<uint8_t> oneTile = standin::writeLcfMap(smallMap(1, 1));
    seed("lcf", "one-tile", oneTile);
    seed("map_texture", "one-tile", mapInput(1, 1, 0, oneTile));
    const std::vector<uint8_t> wide = standin::writeLcfMap(smallMap(95, 3));
    seed("map_texture", "wide", mapInput(95, 3, 0x20, wide));
    // Maps that loop one way, wrapped along it with the boundary tile beyond the other.
    for (const auto& [scrollType, name] : {std::pair{1, "loops-vertically"}, std::pair{2, "loops-horizontally"}}) {
        standin::LcfMap loops = smallMap(6, 5);
        loops.scrollType = scrollType;
        seed("map_texture", name, mapInput(6, 5, 8 | 16 | 0x20 * uint8_t(scrollType), standin::writeLcfMap(loops)));
    }
    standin::LcfDatabase database;
    database.chipsets[1] = {"Meadow Fields", "Meadow"};
    database.chipsets[7] = {"", "World"};
    // The ids leave gaps, and 300 does not fit in one byte.
    database.chipsets[300] = {"Dungeon", "dungeon\\cave"};
    seed("lcf", "database", standin::writeLcfDatabase(database));
    // Chipsets with animation settings: each of the editor's values, and one it does not write.
    standin::LcfDatabase animated;
    animated.chipsets[1] = {"Sea", "Sea", 1, 1};
    animated.chipsets[2] = {"Lake", "Lake", 0, 1};
    animated.chipsets[3] = {"Pond", "Pond", 1, 0};
    // fuzz/lcf.cpp expects the plugin to give 0 for both settings here, as neither 7 nor -1 is 1.
    animated.chipsets[4] = {"Odd", "Odd", 7, -1};
    seed("lcf", "animated-chipsets", standin::writeLcfDatabase(animated));

    // ---- png ----
    for (const char* name : {"ChipSet/Meadow.png", "CharSet/Folk.png", "Panorama/Sky.png", "Picture/Obelisk.png"}) {
        std::string flat = name;
        // seed() creates the target's folder only, so a slash left in the name would point into a
        // folder that does not exist. "ChipSet/Meadow.png" becomes "ChipSet-Meadow.png".
        for (char& c : flat) c = c == '/' ? '-' : c;
        seed("png", flat, fileBytes(game / name));
    }
    // With a width of 13, no depth fills its last byte: a row takes 13, 26 or 52 bits, leaving 3,
    // 6 or 4 unused.
    for (const int depth : {1, 2, 4})
        for (const bool interlaced : {false, true})
            seed("png", "depth" + std::to_string(depth) + (interlaced ? "-interlaced" : ""),
                 packedPng(13, 7, depth, interlaced));
    standin::IndexedPng tiny;
    tiny.width = 3;
    tiny.height = 2;
    // Six indexes for 3 x 2 pixels, with both ends of the palette, 0 and 255, among them. The
    // image is used again for the bmp and xyz seeds below.
    tiny.pixels = {0, 1, 2, 255, 128, 7};
    for (uint32_t i = 0; i < 256; ++i) tiny.palette[i] = i * 0x010101u;
    std::string error;
    standin::writeIndexedPng((out / "tiny.tmp").string(), tiny, error);
    seed("png", "tiny-8bit", fileBytes(out / "tiny.tmp"));
    fs::remove(out / "tiny.tmp");

    // ---- bmp and xyz: the example game's graphics as the editor saves them ----
    for (const char* name : {"ChipSet/Meadow.png", "CharSet/Folk.png", "Picture/Obelisk.png"}) {
        standin::IndexedPng image;
        if (!standin::readIndexedPng((game / name).string(), image, error)) return 1;
        std::string flat = fs::path(name).stem().string();
        std::vector<uint8_t> bytes;
        // An image that an encoder refuses gives no seed, and the run goes on.
        if (standin::encodeIndexedBmp(image, bytes)) seed("bmp", flat, bytes);
        if (standin::encodeXyz(image, bytes)) seed("xyz", flat, bytes);
    }
    std::vector<uint8_t> tinyBmp, tinyXyz;
    if (standin::encodeIndexedBmp(tiny, tinyBmp)) seed("bmp", "tiny-8bit", tinyBmp);
    if (standin::encodeXyz(tiny, tinyXyz)) seed("xyz", "tiny", tinyXyz);
    // 4 bits per pixel, rows top first, a palette of 2 (a 40-byte header).
    seed("bmp", "depth4-top-first",
         {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 4,
          0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0,
          0x10, 0x10, 0, 0, 0x01, 0x01, 0, 0});
    // 8-bit runs: a run, a row end, a move, pixels as written, the end.
    seed("bmp", "runs-8bit",
         {'B', 'M', 76, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0,
          0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 0, 3, 7, 0, 0, 0, 2, 1, 0, 0, 3,
          1, 2, 3, 0, 0, 0, 0, 1});

    // ---- comments ----
    const std::string setUp =
        "@set_mode7_picture_id 1\n"
        "@load_map_to_texture\n"
        "@set_boundary_texture 9, 8\n"
        "@set_background \"Panorama/Sky.png\"\n"
        "@add_sprite obelisk, \"Picture/Obelisk.png\", 32, 64, 8, 1, 5\n"
        "@init_mode7 true\n"
        "@is_mode7_rendering 1\n";
    seedText("comments", "example", "!hero 20 22 0\n!event 5 18 12 - 6\n!event 1 23 11 Folk 1\n!switches 5\n" + setUp +
                                        "!draw\n@rotate_right_by 30\n!draw\n@rotate_to 200\n@set_horizon 60, 25\n"
                                        "@set_z_value 70\n!draw\n!hero 3 4\n@set_wrapping true\n!draw\n");
    // Values far from the usual: a turn by 1e300, a horizon from -5 to 300, a negative offset.
    seedText("comments", "settings",
             "@load_map_to_texture\n@init_mode7 true\n@set_texture_scale 130.5\n@set_rotational_offset -40\n"
             "@usingBackground false\n@rotate_left_by 1e300\n@set_horizon -5, 300\n!layout 400 1\n!draw\n"
             "@change_hero_sprite \"CharSet/Folk.png\", 24, 32, 3\n!walk 7 -3\n!draw 1\n");
    seedText("comments", "resets",
             "@load_map_to_texture\n@set_background \"panorama\\sky.png\"\n@init_mode7 true\n!draw\n!event_command 10810\n"
             "!draw\n@load_map_to_texture\n!load_game\n@init_mode7 yes\n!draw\n!new_game\n@load_map_to_texture\n"
             "!map_size 0 0\n@load_map_to_texture\n!no_events\n@load_map_to_texture\n!draw\n");
    seedText("comments", "host-changes",
             "!map_size 64 2\n!chipset Meadow\n@load_map_to_texture\n@init_mode7 true\n!scroll -99 4000\n!draw\n"
             "!max_switches 3\n@is_mode7_rendering 9\n!switches 2\n@is_mode7_rendering 2\n!map 2\n"
             "@load_map_to_texture\n!draw\n");
    seedText("comments", "fades-and-scenes",
             "!brightness 30\n@load_map_to_texture\n@set_boundary_texture 0, 0\n@set_background \"Panorama/Sky.png\"\n"
             "@init_mode7 true\n!brightness 100\n!draw\n!scene 2\n!draw\n!brightness 0\n!scene -1\n"
             "@is_mode7_rendering 3\n!draw\n!scene 0\n!brightness 200\n!draw\n!brightness -70000\n!draw\n");
    // The two lengths lie on either side of the bytes set before them: 700 still covers offsets
    // 660 and 672, 600 covers neither.
    seedText("comments", "chipset-block",
             "!chipset_byte 660 101\n@load_map_to_texture\n!new_game\n@load_map_to_texture\n!chipset Meadow\n"
             "!chipset_byte 672 0\n!chipset_length 700\n@load_map_to_texture\n!chipset_length 600\n"
             "@load_map_to_texture\n@init_mode7 true\n!draw\n");

    // ---- scene ----
    seed("scene", "example", fileBytes(fs::path(QUILLORY_SOURCE_DIR) / "examples" / "example.scene"));
    // Read from the source tree, whose path is built in, so that tree must be present when the
    // tool runs.
    seed("scene", "tour", fileBytes(fs::path(QUILLORY_SOURCE_DIR) / "examples" / "tour.scene"));
    seedText("scene", "short",
             "map 1\nhero 20 15 2 Folk 0\nevent 7 3 4 1 \"\" 5 2\nscroll 10 10\nbackdrop 0x1F\n@load_map_to_texture\n"
             "@init_mode7 true\ndraw\nrepeat 2\n  @rotate_right_by 90\n  draw\nend\nnew_game\nload_game\n"
             "event_command 10830\nmap_size 30 30\nchipset Meadow\nswitches 3\ndraw 2\n");
    seedText("scene", "fades-and-battles",
             "map 1\nhero 20 15 2 Folk 0\nbrightness 30\n@load_map_to_texture\n@set_boundary_texture 1, 1\n"
             "@set_background \"Panorama/Sky.png\"\n@init_mode7 true\nbrightness 100\ndraw\nscene battle\ndraw\n"
             "brightness 0\nscene none\n@is_mode7_rendering 2\ndraw\nscene map\nbrightness 200\ndraw\nscene 7\ndraw\n");

    // ---- event_scripts and comment_lint ----
    seed("event_scripts", "example-map", exampleMap);
    // The target gives the same bytes to all four readers, so a database also serves as a
    // malformed map and a malformed tree.
    seed("event_scripts", "example-database", fileBytes(game / "RPG_RT.ldb"));
    seed("event_scripts", "example-map-tree", fileBytes(game / "RPG_RT.lmt"));
    seed("event_scripts", "map-with-comments",
         mapWithComments({"@load_map_to_texture", "@set_horizen 50, 25", "@set_background\n:\"Panorama/Sky.png\"",
                          "@init_mode7 true"}));
    // Misspelt commands, missing commas, wrong kinds of value and numbers of doubtful range stand
    // beside correct comments. One begins with a UTF-8 byte order mark and ends in CR LF.
    const char* lintComments[] = {
        "@set_horizen 50, 25", "@set_horizon 50 25", "@init_mode7 on", "@set_wrapping \"1\"", "@set_z_value 0",
        "@add_sprite tree, \"Picture/Tree.png\", 16, 32, 1, 1, 9", "@set_boundary_texture 99, 0, 1",
        "@set_background\n:\"panorama\\sky.png\"", "@usingBackground enabled", "@rotate_to V5",
        "\xef\xbb\xbf@load_map_to_texture\r\n", "@rotate_right 5", "@mode7_init true", "@set_bg_texture_z_to_by",
        "@init_mode7true", "@set_z_value 20", "@set_horizon 200, 25", "@change_hero_sprite \"a.png\", 16, 99, 8"};
    for (size_t i = 0; i < std::size(lintComments); ++i)
        seedText("comment_lint", "comment-" + std::to_string(i + 1), lintComments[i]);

    // ---- game_names: the encoding's byte, then the name ----
    const std::pair<const char*, std::string> names[] = {
        {"guess-latin", std::string("\x00") + "CharSet/H\xe4user.png"},
        {"guess-japanese", std::string("\x00") + "CharSet/\x8e\xe5\x90\x6c\x8c\xf6.png"},
        {"guess-utf8", std::string("\x00") + "ChipSet/H\xc3\xa4user.png"},
        {"windows-1252", "\x01" "Panorama\\Sky\x81\xe4.png"},
        {"shift-jis-backslash", "\x02" "Picture\\\x95\x5c.png"},
        {"utf-8-cut", "\x03" "ChipSet/Meadow\xc3"},
        {"cp1250", "\x04" "CharSet/\x8a\x9a.png"},
        {"euc-jp", "\x05" "CharSet/\xa4\xa2.png"},
        {"example-chipset", std::string("\x00") + "chipset/MEADOW.png"},
    };
    for (const auto& [label, text] : names) seedText("game_names", label, text);

    // Must stay after the last read from the game folder. Only the target folders then remain of
    // what this run wrote.
    fs::remove_all(game);
    std::cerr << "quillory-fuzz-seeds: seeds written to " << out.string() << '\n';
    return 0;
}
