#include "plugin/command_table.h"

namespace quillory {

namespace {

using K = ParameterKind;

constexpr std::string_view kSetting =
    "from the next drawn frame; kept through map changes, new games and loaded games (never saved)";
constexpr std::string_view kBuilt =
    "at once; thrown away by a map change, a new game or a loaded game: run it again on the new map";

constexpr ParameterInfo kDegrees[] = {{"DEGREES", K::Number, "degrees"}};
constexpr ParameterInfo kScale[] = {{"SCALE", K::Number, ""}};
constexpr ParameterInfo kHeight[] = {{"HEIGHT", K::Number, ""}};
constexpr ParameterInfo kHorizon[] = {{"ROW", K::Integer, "screen rows"}, {"OFFSET", K::Integer, "rows"}};
constexpr ParameterInfo kDistance[] = {{"DISTANCE", K::Number, "map pixels"}};
constexpr ParameterInfo kTruth[] = {{"ON", K::Truth, ""}};
constexpr ParameterInfo kPicture[] = {{"PICTURE", K::Integer, "picture id"}};
constexpr ParameterInfo kSwitch[] = {{"SWITCH", K::Integer, "switch id"}};
constexpr ParameterInfo kHeroSprite[] = {
    {"FILE", K::Text, "path"}, {"WIDTH", K::Integer, "pixels"}, {"HEIGHT", K::Integer, "pixels"},
    {"CELLS", K::Integer, ""}};
constexpr ParameterInfo kSprite[] = {
    {"NAME", K::Text, ""},          {"FILE", K::Text, "path"},        {"WIDTH", K::Integer, "pixels"},
    {"HEIGHT", K::Integer, "pixels"}, {"CELLS", K::Integer, ""},       {"ROWS", K::Integer, ""},
    {"EVENT", K::Integer, "event id"}, {"OFFSET_X", K::Integer, "pixels", true},
    {"OFFSET_Y", K::Integer, "pixels", true}};
constexpr ParameterInfo kFile[] = {{"FILE", K::Text, "path"}};
constexpr ParameterInfo kTile[] = {{"COLUMN", K::Integer, "tiles"}, {"ROW", K::Integer, "tiles"}};

constexpr CommandInfo kTable[] = {
    {"rotate_to", kDegrees, "270",
     "Turns the view to DEGREES: 0 looks east (toward growing x), 90 south, 180 west, 270 north (the map as the "
     "editor shows it). Angles are brought into 0 to 360 by whole turns.",
     kSetting},
    {"rotate_right_by", kDegrees, "",
     "Turns the view clockwise (as the map is seen from above) by DEGREES; a parallel-process event that runs it "
     "every frame makes the view turn.",
     kSetting},
    {"rotate_left_by", kDegrees, "", "Turns the view counter-clockwise by DEGREES.", kSetting},
    {"swap_tile", {}, "", "Does nothing; taken so that scripts written with it keep working.", "no effect"},
    {"set_texture_scale", kScale, "260",
     "Depth scale of the floor, horizontal and vertical alike: the larger it is, the farther ahead each screen row "
     "looks, and the lower on the screen the hero stands (row 209 at the defaults). 0 or less leaves the view "
     "unusable.",
     kSetting},
    {"set_z_value", kHeight, "90",
     "Camera height: the larger it is, the smaller each tile looks and the lower on the screen the hero stands. 0 "
     "or less leaves the view unusable.",
     kSetting},
    {"set_horizon", kHorizon, "50, 25",
     "ROW: the first screen row of the floor (0 to 239); the rows above it show the background. OFFSET: added to "
     "the row number in the perspective divisor; larger values flatten the floor.",
     kSetting},
    {"set_rotational_offset", kDistance, "100",
     "How far ahead of the eye the view turns: the eye stands DISTANCE map pixels behind the hero, so the hero "
     "keeps its place on the screen while the view turns.",
     kSetting},
    {"set_wrapping", kTruth, "false",
     "true: the map repeats outside its edges (for maps that loop); false: outside the map shows the boundary tile "
     "of set_boundary_texture.",
     kSetting},
    {"set_mode7_picture_id", kPicture, "1",
     "The picture whose drawing draws the view: the game shows this picture (any image), and the view covers the "
     "screen each time it is drawn.",
     kSetting},
    {"init_mode7", kTruth, "false",
     "Starts (true) or stops (false) drawing the view. Run it after load_map_to_texture.",
     "from the next drawn frame; cleared by a map change, a new game and a loaded game"},
    {"load_boundary_texture", {}, "", "Does nothing; taken so that scripts written with it keep working.", "no effect"},
    {"is_mode7_rendering", kSwitch, "",
     "Turns game switch SWITCH on when the view is on (init_mode7 true; also while it pauses in a battle or the "
     "menu), off otherwise; the switch array grows when SWITCH is past its end. SWITCH below 1 does nothing, and so "
     "does SWITCH above 1048576 (2^20, the most switches the game keeps).",
     "at once (the switch holds the value of that moment)"},
    {"usingBackground", kTruth, "true",
     "true: the rows above the horizon show the background of set_background, or black without one; false: they "
     "keep what the game drew there. The one mixed-case word: the loader hands it over lowered, as "
     "usingbackground, and both are taken.",
     kSetting},
    {"change_hero_sprite", kHeroSprite, "",
     "Draws the hero from a rotating sheet: CELLS views side by side, each WIDTH x HEIGHT, chosen by the view angle. "
     "FILE is a path relative to the game folder with its extension (\"Picture/Hero.png\"); the plugin loads it "
     "the first time the hero is drawn. After load_map_to_texture.",
     kBuilt},
    {"add_sprite", kSprite, "",
     "Draws event EVENT also as the sprite NAME from FILE: the whole image (CELLS 1, ROWS 1) or a strip of CELLS "
     "views chosen by the view angle (ROWS 1); ROWS other than 1 draws nothing. OFFSET_X and OFFSET_Y shift it, "
     "read only when the comment has more than 7 parameters (give both). The same NAME for the same EVENT again "
     "replaces that sprite; another NAME adds one. After load_map_to_texture.",
     kBuilt},
    {"set_background", kFile, "",
     "Loads the panorama shown above the horizon, a folder and file name (\"Panorama/Sky.png\"), found in the game "
     "folder, then in the RTP; without an extension .png, .bmp and .xyz are tried. It turns with the view; its "
     "whole width is one full turn.",
     kBuilt},
    {"load_map_to_texture", {}, "",
     "Reads the current map and paints its floor, and lists the hero and the map's events as sprites. Run it on "
     "every map, before init_mode7 true. Run again, it replaces the sprites it listed before (the hero keeps its "
     "sheet; add_sprite sprites stay).",
     kBuilt},
    {"set_boundary_texture", kTile, "",
     "The tile shown outside the map while wrapping is off: the map's tile at COLUMN, ROW (0, 0 the top-left), as "
     "painted. Needs exactly 2 parameters; after load_map_to_texture.",
     kBuilt, true},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

std::span<const CommandInfo> commandTable() { return kTable; }

const CommandInfo* findCommand(std::string_view word) {
    for (const CommandInfo& c : kTable)
        if (equalIgnoringCase(c.word, word)) return &c;
    return nullptr;
}

size_t parametersRead(const CommandInfo& command, size_t given) {
    size_t required = 0;
    for (const ParameterInfo& p : command.parameters)
        if (!p.optional) ++required;
    return given > required ? command.parameters.size() : required;
}

std::string_view kindName(ParameterKind kind) {
    switch (kind) {
        case ParameterKind::Number: return "number";
        case ParameterKind::Integer: return "whole number";
        case ParameterKind::Truth: return "truth value";
        case ParameterKind::Text: return "text";
    }
    return "";
}

}  // namespace quillory
