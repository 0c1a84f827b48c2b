// The command table's rows and their handlers, and the lookups and
// defaults that tools read from it.
#include "plugin/command_table.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstring>

#include "core/numeric.h"
#include "host/limits.h"
#include "maptexture/maptexture.h"
#include "plugin/commands.h"
#include "plugin/compose.h"
#include "plugin/glide.h"
#include "sprites/sprites.h"
#include "view/view.h"

namespace quillory {

namespace {

// ---- reading a comment's parameters, as the handlers do

const CommentParameter& parameter(const ParsedComment& c, int i) { return c.parameters[i]; }
// Reads the number field without looking at the parameter's kind or at parameterCount. A handler
// that must tell a left-out parameter from a given one has to test parameterCount before it calls
// this, as set_wrapping and glide do.
double number(const ParsedComment& c, int i) { return parameter(c, i).number; }
// The number is held as a double, so whole-number parameters go through toInt32 rather than a bare
// cast, which is undefined in C++ for a value outside the range of int32_t.
int32_t integer(const ParsedComment& c, int i) { return toInt32(number(c, i)); }
// Narrows to the 32-bit floats that ViewSettings keeps. A handler that still has arithmetic to do
// takes number() instead and narrows the result once, as the rotate_right_by and rotate_left_by
// rows do.
float float32(const ParsedComment& c, int i) { return toFloat32(number(c, i)); }
// Hands over the whole parameter, kind and text included, rather than its number alone.
bool truth(const ParsedComment& c, int i) { return parameterToBool(parameter(c, i)); }
// Makes an owned copy, so the string stays valid whatever later happens to the host's comment
// record.
std::string text(const ParsedComment& c, int i) {
    const char* t = parameter(c, i).text;
    // strnlen stops at kCommentTextSize, so a text that fills its slot without a closing zero is
    // cut there instead of being read past its end.
    return std::string(t, strnlen(t, kCommentTextSize));
}

// Handler of the placeholder rows swap_tile and load_boundary_texture. Their rows have to stay in
// kTable for dispatchedCommand to recognise the words; without them an old script's command would
// count as unknown.
void ignore(const ParsedComment&) {}

// The index of parameter i's text among its choices; npos for a number or a text of none.
size_t choice(const ParsedComment& c, const ParameterInfo& p, int i) {
    // Kind 0 is a number, whose text field is not looked at, so a numeric AXES, SETTING or EASING
    // matches no word. What npos then means is up to the caller: set_wrapping falls back to both
    // axes, while glide does nothing.
    if (parameter(c, i).kind == 0) return std::string_view::npos;
    const char* t = parameter(c, i).text;
    // Matches without regard to case, so "Horizontal" gives the same index as "horizontal".
    return choiceIndex(p, std::string_view(t, strnlen(t, kCommentTextSize)));
}

// ---- the rows

using K = ParameterKind;
using V = ViewSettings;

// These shared texts tell how long a command's effect lasts. They describe behaviour that is
// implemented elsewhere (the reset and the view state), so a change there has to be carried over
// here by hand.
constexpr std::string_view kSetting =
    "from the next drawn frame; kept through map changes, new games and loaded games (never saved)";
constexpr std::string_view kBuilt =
    "at once; thrown away by a map change, a new game or a loaded game: run it again on the new map";
constexpr std::string_view kPlaceholder = "Does nothing; taken so that scripts written with it keep working.";

// The limits are data for whoever reads the table: no handler in this file consults them, and a
// value they speak of is still passed on or stored. The bound belongs to an AtMost limit (0 itself
// is reported here), but not to a Below or Above limit.
constexpr Limit kUsable = {Limit::AtMost, 0, true,
                           "{named} {value} leaves the view unusable: the floor needs a value above 0"};
// Shared by the sheet sizes and cell counts of both sprite commands: with Below and a bound of 1,
// 0 is reported and 1 is not.
constexpr Limit kOneOrMore = {Limit::Below, 1, true, "{named} {value} must be 1 or more", true, true};

// The member pointer ties a parameter to the setting it writes, and parameterDefault reads the
// value at load through it. The handler does not use the pointer, so a new row needs both the
// pointer and the assignment, and they must name the same field.
constexpr ParameterInfo kAngle[] = {{"DEGREES", K::Number, "degrees", false, &V::angle}};
// Has no member pointer although the command changes the angle: DEGREES is an amount to turn by,
// not a value of the setting, so there is no default to show.
constexpr ParameterInfo kTurn[] = {{"DEGREES", K::Number, "degrees"}};
// Points at textureScaleX alone, though the handler writes the same value to textureScaleY. One
// pointer is enough for the default as long as the two start out equal.
constexpr ParameterInfo kScale[] = {{"SCALE", K::Number, "", false, &V::textureScaleX, Names::Nothing, {kUsable}}};
constexpr ParameterInfo kHeight[] = {{"HEIGHT", K::Number, "", false, &V::zValue, Names::Nothing, {kUsable}}};
// ROW carries two limits because each side of the screen has its own message: 240 trips the first,
// -1 the second, and 0 to 239 neither. OFFSET has no limit of its own.
constexpr ParameterInfo kHorizon[] = {
    {"ROW", K::Integer, "screen rows", false, &V::horizonRow, Names::Nothing,
     {{Limit::Above, 239, true, "{name} {whole} is below the screen (rows 0 to 239): no floor is drawn"},
      {Limit::Below, 0, true, "{name} {whole} is above the screen (rows 0 to 239)"}}},
    {"OFFSET", K::Integer, "rows", false, &V::horizonOffset}};
constexpr ParameterInfo kDistance[] = {{"DISTANCE", K::Number, "map pixels", false, &V::rotationalOffset}};
// set_wrapping turns a word's index straight into a WrapAxes value, and parameterDefault goes the
// other way. This checks that there are as many words as enumerators up to Vertical; their order
// is not checked and has to be kept by hand.
static_assert(std::size(kWrapAxesWords) == size_t(WrapAxes::Vertical) + 1);
// AXES is optional, so requiredParameters gives 1 for this command. Its word list serves twice:
// choice() looks the comment's text up in it, and parameterDefault picks the default's word from
// it.
constexpr ParameterInfo kWrapping[] = {
    {"ON", K::Truth, "", false, &V::wrapping},
    {"AXES", K::Text, "", true, &V::wrapAxes, Names::Nothing, {}, kWrapAxesWords, false, false,
     "the command reads as ON alone (both axes)"}};
constexpr ParameterInfo kTileAnimation[] = {{"ON", K::Truth, "", false, &V::tileAnimation}};
constexpr ParameterInfo kEnabled[] = {{"ON", K::Truth, "", false, &V::mode7Enabled}};
constexpr ParameterInfo kBackground[] = {{"ON", K::Truth, "", false, &V::usingBackground}};
constexpr ParameterInfo kSkyTurn[] = {{"ON", K::Truth, "", false, &V::skyTurnsWithFloor}};
// Both parameters are required, so ROW is expected even with ON false, where it is stored but has
// no effect.
constexpr ParameterInfo kSkyHorizon[] = {{"ON", K::Truth, "", false, &V::skyHorizonSet},
                                         {"ROW", K::Integer, "panorama rows", false, &V::skyHorizonRow}};
// The sample counts the smoothed floor takes along each side (floorSampleSide).
constexpr double kSampleSides[] = {1, 2, 4};
// NoneOf compares against a list, so the bound of 0 plays no part in its message. The handler
// stores the count as given, and 3 stays 3 in floorSamples.
constexpr ParameterInfo kFloorSamples[] = {
    {"SAMPLES", K::Integer, "samples along each side of a pixel", false, &V::floorSamples, Names::Nothing,
     {{Limit::NoneOf, 0, false, "{name} {whole} is none of 1, 2 and 4: the floor is drawn plain, as with 1", false,
       false, kSampleSides}}}};
constexpr ParameterInfo kPicture[] = {{"PICTURE", K::Integer, "picture id", false, &V::mode7PictureId}};
// SWITCH names a place to write to rather than a setting, so its member pointer is left empty and
// the command shows no default.
constexpr ParameterInfo kSwitch[] = {
    {"SWITCH", K::Integer, "switch id", false, {}, Names::Nothing,
     {{Limit::Above, double(host::kMaxSwitches), false,
       "{name} {whole} is above {bound}, the most switches the game keeps: the command does nothing"}}}};
// The row counts a sheet may have: 1 (a rotating sheet or a picture), 4 or 8 (a walking sheet).
constexpr double kSheetRows[] = {1, 4, 8};
// Used for ROWS of both sprite commands, so the row counts allowed for the hero and for other
// sprites change together.
constexpr Limit kRows = {Limit::NoneOf, 0, false, "{name} {value}: a sprite with other than 1, 4 or 8 rows is not drawn",
                         true, true, kSheetRows};
// ROWS is the one optional parameter. The closing true is its `alone` flag: parametersRead counts
// it only when the comment is long enough to hold it, matching the handler's test for more than 4
// parameters.
constexpr ParameterInfo kHeroSprite[] = {
    {"FILE", K::Text, "path", false, {}, Names::GameFile},
    {"WIDTH", K::Integer, "pixels", false, {}, Names::Nothing, {kOneOrMore}},
    {"HEIGHT", K::Integer, "pixels", false, {}, Names::Nothing, {kOneOrMore}},
    {"CELLS", K::Integer, "", false, {}, Names::Nothing, {kOneOrMore}},
    {"ROWS", K::Integer, "", true, {}, Names::Nothing, {kRows}, {}, true}};
// OFFSET_X and OFFSET_Y are optional without the `alone` flag, since the handler reads both as
// soon as there is an eighth parameter. parametersRead therefore gives 9 for a comment of 8.
constexpr ParameterInfo kSprite[] = {
    {"NAME", K::Text, ""},
    {"FILE", K::Text, "path", false, {}, Names::GameFile},
    {"WIDTH", K::Integer, "pixels", false, {}, Names::Nothing, {kOneOrMore}},
    {"HEIGHT", K::Integer, "pixels", false, {}, Names::Nothing, {kOneOrMore}},
    {"CELLS", K::Integer, "", false, {}, Names::Nothing, {kOneOrMore}},
    {"ROWS", K::Integer, "", false, {}, Names::Nothing, {kRows}},
    {"EVENT", K::Integer, "event id", false, {}, Names::MapEvent},
    {"OFFSET_X", K::Integer, "pixels", true},
    {"OFFSET_Y", K::Integer, "pixels", true}};
// In the order of GlideWay and of Easing.
constexpr std::string_view kGlideWords[] = {"rotate_to",         "rotate_right_by", "rotate_left_by",
                                            "set_z_value",       "set_texture_scale", "set_horizon_row",
                                            "set_horizon_offset", "set_rotational_offset"};
// The glide handler casts a word's index to GlideWay, so a word without an enumerator would become
// an invalid way. Only the count is checked here: swapping two words would still compile and would
// make each move the other's setting.
static_assert(std::size(kGlideWords) == size_t(GlideWay::RotationalOffset) + 1);
// The order matters as it does for kGlideWords, because the index found here is cast to Easing.
constexpr std::string_view kEasingWords[] = {"linear", "smooth"};
static_assert(std::size(kEasingWords) == size_t(Easing::Smooth) + 1);
// EASING and SWITCH are each marked `alone`, because the handler tests for them separately: a
// comment of 4 parameters has EASING read and SWITCH left at 0.
constexpr ParameterInfo kGlide[] = {
    {"SETTING", K::Text, "", false, {}, Names::Nothing, {}, kGlideWords},
    {"VALUE", K::Number, "as the command SETTING names reads it"},
    {"FRAMES", K::Integer, "drawn frames", false, {}, Names::Nothing,
     {{Limit::Below, 0, false, "{name} {whole} is below 0: the setting takes VALUE at once, as with 0 frames"}}},
    {"EASING", K::Text, "", true, {}, Names::Nothing, {}, kEasingWords, true},
    {"SWITCH", K::Integer, "switch id", true, {}, Names::Nothing,
     {{Limit::Above, double(host::kMaxSwitches), false,
       "{name} {whole} is above {bound}, the most switches the game keeps: no switch reports the glide"}},
     {}, true}};
// These limits tell of values that still work after being brought into range, unlike HEIGHT's
// kUsable, which tells of a view that cannot be drawn.
constexpr ParameterInfo kCamera[] = {
    {"PITCH", K::Number, "degrees", false, {}, Names::Nothing,
     {{Limit::Below, 0, false, "{name} {value} is below 0: the camera looks level (PITCH 0)", false, true},
      {Limit::Above, 89, false, "{name} {value} is above 89: the camera looks down at 89 degrees", false, true}}},
    {"FOV", K::Number, "degrees", false, {}, Names::Nothing,
     {{Limit::Below, 1, false, "{name} {value} is below 1: the field of view is 1 degree", false, true},
      {Limit::Above, 179, false, "{name} {value} is above 179: the field of view is 179 degrees", false, true}}},
    {"HEIGHT", K::Number, "map pixels", false, {}, Names::Nothing, {kUsable}}};
// The three fog channels share this pair of limits. Their messages speak of the colour as it is
// used: the set_fog handler stores the number as given, so 300 stays 300 in fogRed.
constexpr Limit kChannelLow = {Limit::Below, 0, false, "{name} {whole} is below 0: the channel is 0", true};
constexpr Limit kChannelHigh = {Limit::Above, 255, false, "{name} {whole} is above 255: the channel is 255", true};
// Every parameter is tied to its setting, so defaultsOf lists six values for this command, in this
// order.
constexpr ParameterInfo kFog[] = {
    {"ON", K::Truth, "", false, &V::fogOn},
    {"BEGIN", K::Number, "map pixels", false, &V::fogBegin},
    {"FULL", K::Number, "map pixels", false, &V::fogFull},
    {"RED", K::Integer, "0 to 255", false, &V::fogRed, Names::Nothing, {kChannelLow, kChannelHigh}},
    {"GREEN", K::Integer, "0 to 255", false, &V::fogGreen, Names::Nothing, {kChannelLow, kChannelHigh}},
    {"BLUE", K::Integer, "0 to 255", false, &V::fogBlue, Names::Nothing, {kChannelLow, kChannelHigh}}};
constexpr ParameterInfo kPanorama[] = {{"FILE", K::Text, "path", false, {}, Names::GameFile}};
// Names::MapColumn and Names::MapRow mark the numbers as places on the current map, so no fixed
// upper limit is given here.
constexpr ParameterInfo kTile[] = {{"COLUMN", K::Integer, "tiles", false, {}, Names::MapColumn},
                                   {"ROW", K::Integer, "tiles", false, {}, Names::MapRow}};

// One entry stands for a whole list: its last flag, `repeats`, makes parameterAt and
// parametersTaken stretch it over all the comment's slots. The lower limit is Below 0 and not
// Below 1, because 0 is the documented way to clear the set and should not be reported.
constexpr ParameterInfo kUprightTerrain[] = {
    {"TERRAIN", K::Integer, "terrain id", false, {}, Names::Nothing,
     {{Limit::Below, 0, true, "{name} {whole} is no terrain id (the database's terrains count from 1): no tile stands for it"},
      {Limit::Above, 65535, true, "{name} {whole} is no terrain id (the database keeps them in 16 bits): no tile stands for it"}},
     {}, false, true}};
// Repeats like TERRAIN. Number 0 passes without a message for the same reason: setUprightTiles
// leaves it out, so a lone 0 just empties the set.
constexpr ParameterInfo kUprightTiles[] = {
    {"NUMBER", K::Integer, "upper palette number", false, {}, Names::Nothing,
     {{Limit::Below, 0, true, "{name} {whole} is below 0: the upper palette counts 0 to 143, and no tile stands for it"},
      {Limit::Above, 143, true, "{name} {whole} is past 143, the upper palette's last tile: no tile stands for it"}},
     {}, false, true}};

// The values of a comment's repeated parameters, from the first: as many as
// it gives (the first read even when it gives none), at most its slots.
template <typename Take>
void eachGiven(const ParsedComment& c, Take take) {
    // The lower bound of 1 makes a comment without parameters read its first slot. The upper bound
    // keeps the index inside the parameter array even if the host reports more parameters than
    // there are slots.
    const int32_t n = std::clamp(c.parameterCount, 1, kCommentParameterSlots);
    for (int32_t i = 0; i < n; ++i) take(integer(c, i));
}

// Replaces the set of standing terrains with the ids of this comment, kept in the order given and
// without repeats. The change shows when load_map_to_texture next runs, as kUprightLasts says.
void setUprightTerrain(const ParsedComment& c) {
    UprightChoice& u = viewSettings.upright;
    // Has to come before the loop: the new ids are then written from the first place on, and the
    // set is replaced, not extended.
    u.terrainCount = 0;
    eachGiven(c, [&](int32_t id) {
        // The range test makes the cast to uint16_t below exact; without it 65537 would be stored
        // as terrain 1. The count test keeps the write inside the array, so ids past
        // kMaxUprightTerrains are dropped. With 3, 3, 0, 70000 the set ends up holding 3 alone.
        if (id < 1 || id > 65535 || u.terrainStands(id) || u.terrainCount >= kMaxUprightTerrains) return;
        u.terrains[u.terrainCount++] = uint16_t(id);
    });
    // Clears what a longer earlier set left behind the new one: after 5, 9, 12, the command with 7
    // alone leaves 7, 0, 0 and not 7, 9, 12.
    for (uint32_t i = u.terrainCount; i < kMaxUprightTerrains; ++i) u.terrains[i] = 0;
}

// Keeps the set as one bit for each palette number, so a number given twice changes nothing and
// the order does not matter.
void setUprightTiles(const ParsedComment& c) {
    UprightChoice& u = viewSettings.upright;
    // All the words are emptied first, so numbers of an earlier command do not stay in the set.
    for (uint64_t& word : u.upperTiles) word = 0;
    eachGiven(c, [&](int32_t n) {
        // Number 70 sets bit 6 of word 1, and 143 sets bit 15 of word 2. The 1 is widened before
        // the shift because the shift reaches 63, past the width of an int. The range test drops 0
        // and also keeps the word index from going negative or past the palette.
        if (n >= 1 && n < kUpperPaletteTiles) u.upperTiles[n / 64] |= uint64_t(1) << (n % 64);
    });
}

// Differs from kSetting in when it takes effect: the choice is stored at once, but the floor
// already painted does not change until the map is loaded again.
constexpr std::string_view kUprightLasts =
    "at the next load_map_to_texture; kept through map changes, new games and loaded games (never saved)";

// One row for each command: word, parameters, short title, full description, how long it lasts,
// what it needs of the map, whether the parameter count must be exact, and the handler. The
// lookups return the first row that matches, so two words must not differ by case alone. The
// handlers capture nothing and work on their comment and the shared state. A handler that writes a
// setting glide can move has to end that glide too.
constexpr CommandInfo kTable[] = {
    {"rotate_to", kAngle, "view angle",
     "Turns the view to DEGREES: 0 looks east (toward growing x), 90 south, 180 west, 270 north (the map as the "
     "editor shows it). Angles are brought into 0 to 360 by whole turns.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         // A glide still running would take its next step at the next drawn frame and overwrite
         // the angle set here.
         endGlide(GlideSetting::Angle);
         // Whole turns are taken off or added, so 450 is kept as 90 and -90 as 270.
         viewSettings.angle = normalizeAngle(float32(c, 0));
     }},
    {"rotate_right_by", kTurn, "turn the view clockwise",
     "Turns the view clockwise (as the map is seen from above) by DEGREES; a parallel-process event that runs it "
     "every frame makes the view turn.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         // The glide stops where it stands, so the turn below starts from the angle the view has
         // reached, not from the glide's target.
         endGlide(GlideSetting::Angle);
         // The sum is made in double and rounded to a float once, so DEGREES is not rounded before
         // it is added. From 350, a turn by 20 gives 370, which is kept as 10.
         viewSettings.angle = normalizeAngle(toFloat32(double(viewSettings.angle) + number(c, 0)));
     }},
    {"rotate_left_by", kTurn, "turn the view counter-clockwise", "Turns the view counter-clockwise by DEGREES.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         endGlide(GlideSetting::Angle);
         // From 10, a turn by 30 gives -20, which is kept as 340. A negative DEGREES turns
         // clockwise.
         viewSettings.angle = normalizeAngle(toFloat32(double(viewSettings.angle) - number(c, 0)));
     }},
    {"swap_tile", {}, "nothing (kept for old scripts)", kPlaceholder, "no effect", MapNeed::None, false, ignore},
    {"set_texture_scale", kScale, "floor scale",
     "Depth scale of the floor, horizontal and vertical alike: the larger it is, the farther ahead each screen row "
     "looks, and the lower on the screen the hero stands (row 209 at the defaults). 0 or less leaves the view "
     "unusable.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         endGlide(GlideSetting::TextureScale);
         // The two scales are separate settings, but the commands of this table write them
         // together, so the floor keeps equal depth scales both ways.
         viewSettings.textureScaleX = viewSettings.textureScaleY = float32(c, 0);
     }},
    {"set_z_value", kHeight, "camera height",
     "Camera height: the larger it is, the smaller each tile looks and the lower on the screen the hero stands. 0 "
     "or less leaves the view unusable.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         endGlide(GlideSetting::ZValue);
         // A HEIGHT of 0 or less is stored like any other; kUsable only describes what becomes of
         // the view.
         viewSettings.zValue = float32(c, 0);
     }},
    {"set_horizon", kHorizon, "first floor row of the screen",
     "ROW: the first screen row of the floor (0 to 239); the rows above it show the background. OFFSET: added to "
     "the row number in the perspective divisor; larger values flatten the floor.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         // ROW and OFFSET can glide separately, and this command sets both, so both glides have to
         // end.
         endGlide(GlideSetting::HorizonRow);
         endGlide(GlideSetting::HorizonOffset);
         // Stored without being brought into 0 to 239: a row off the screen is what the limits of
         // kHorizon describe.
         viewSettings.horizonRow = integer(c, 0);
         viewSettings.horizonOffset = integer(c, 1);
     }},
    {"set_rotational_offset", kDistance, "turn centre ahead of the camera",
     "How far ahead of the eye the view turns: the eye stands DISTANCE map pixels behind the hero, so the hero "
     "keeps its place on the screen while the view turns.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         endGlide(GlideSetting::RotationalOffset);
         // DISTANCE may be 0 or negative; the row sets no limit on it.
         viewSettings.rotationalOffset = float32(c, 0);
     }},
    {"set_wrapping", kWrapping, "repeat the map outside its edges",
     "true: the map repeats outside its edges (for maps that loop); false: outside the map shows the boundary tile "
     "of set_boundary_texture. AXES, read only when the comment has it, says which way it repeats: both (as ON "
     "alone), horizontal (the columns repeat, for a map that loops horizontally; above and below the map, the "
     "boundary tile) or vertical (the rows repeat; left and right of the map, the boundary tile). Without AXES, or "
     "with any other AXES, both. With ON false nothing repeats whatever AXES says.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         // ON and AXES are stored independently, so the axes are replaced even when ON is false.
         viewSettings.wrapping = truth(c, 0);
         // AXES is read only when the comment has it; any other value reads as both.
         const size_t axes = c.parameterCount > 1 ? choice(c, kWrapping[1], 1) : std::string_view::npos;
         // The cast relies on kWrapAxesWords following the order of WrapAxes. A left-out AXES, a
         // number and an unknown word all come here as npos and give Both, so a later set_wrapping
         // without AXES undoes an earlier "horizontal".
         viewSettings.wrapAxes = axes == std::string_view::npos ? WrapAxes::Both : WrapAxes(axes);
     }},
    {"set_floor_samples", kFloorSamples, "smooth the floor: 2 or 4 samples a pixel each way",
     "SAMPLES 2 or 4: each floor pixel is the mean of SAMPLES x SAMPLES samples, so that fine texture far away does "
     "not shimmer as the view turns (the floor costs about SAMPLES x SAMPLES times as much to draw); 1, or any "
     "other value, draws the plain floor. Sample (i, j), i and j from 0 to SAMPLES - 1, lies at screen column x + "
     "o(i) and row r + o(j), o(i) = (2i + 1 - SAMPLES) / (2 SAMPLES) (-1/4 and 1/4 for 2; -3/8, -1/8, 1/8, 3/8 for "
     "4), around the point the plain floor shows for pixel (x, r): each sub-row has its own distance, with r + "
     "o(j) for the row in the perspective divisor, and each sample column starts o(i) columns along that sub-row. "
     "Every sample shows what the plain floor shows at its point: the map, or outside it the boundary tile of "
     "set_boundary_texture (black without one), or with wrapping on the map repeated. The mean takes red, green "
     "and blue of the screen's 16-bit colours (5, 6 and 5 bits) apart: each channel's sum over the samples plus "
     "half their count, divided by their count, dropping the remainder.",
     kSetting, MapNeed::None, false, [](const ParsedComment& c) { viewSettings.floorSamples = integer(c, 0); }},
    {"set_tile_animation", kTileAnimation, "water and animated tiles move",
     "true: the floor's water, deep water and the chipset's three animated tiles move as on the game's map: a "
     "step every 24 drawn frames, or every 12 when the chipset's animation speed (in the database) is fast; "
     "water shows its frames 1-2-3-2 or, when the chipset's animation type says so, 1-2-3, and an animated tile "
     "its four frames in turn, a frame each step. Upper-layer tiles over them stay on top. The steps count the "
     "frames the view is drawn, from load_map_to_texture (or from the first frame drawn with it on), so the "
     "water stands still while the view is not drawn. false: the tiles stay at the frame they show.",
     kSetting, MapNeed::None, false, [](const ParsedComment& c) { viewSettings.tileAnimation = truth(c, 0); }},
    {"set_mode7_picture_id", kPicture, "the picture that triggers the view",
     "The picture whose drawing draws the view: the game shows this picture (any image), and the view covers the "
     "screen each time it is drawn.",
     kSetting, MapNeed::None, false, [](const ParsedComment& c) { viewSettings.mode7PictureId = integer(c, 0); }},
    {"init_mode7", kEnabled, "turn the view on or off",
     "Starts (true) or stops (false) drawing the view. Run it after load_map_to_texture.",
     "from the next drawn frame; cleared by a map change, a new game and a loaded game", MapNeed::ShowsBuilt, false,
     [](const ParsedComment& c) { viewSettings.mode7Enabled = truth(c, 0); }},
    {"load_boundary_texture", {}, "nothing (kept for old scripts)", kPlaceholder, "no effect", MapNeed::None, false,
     ignore},
    {"is_mode7_rendering", kSwitch, "whether the view is on, into a switch",
     "Turns game switch SWITCH on when the view is on (init_mode7 true; also while it pauses in a battle or the "
     "menu), off otherwise; the switch array grows when SWITCH is past its end. SWITCH below 1 does nothing, and so "
     "does SWITCH above 1048576 (2^20, the most switches the game keeps).",
     "at once (the switch holds the value of that moment)", MapNeed::None, false,
     [](const ParsedComment& c) { writeGameSwitch(integer(c, 0), viewSettings.mode7Enabled); }},
    {"usingBackground", kBackground, "fill the rows above the horizon",
     "true: the rows above the horizon show the background of set_background, or black without one; false: they "
     "keep what the game drew there. The one mixed-case word: the loader hands it over lowered, as "
     "usingbackground, and both are taken.",
     kSetting, MapNeed::None, false, [](const ParsedComment& c) { viewSettings.usingBackground = truth(c, 0); }},
    {"set_sky_turn", kSkyTurn, "turn the sky with the far floor",
     "true: the panorama turns as fast as the floor's first row (the one at the horizon), so the far floor and the "
     "sky no longer slide against each other. That row moves s = textureScaleX * pi / 180 * (1 - rotationalOffset "
     "* (horizonRow + horizonOffset) / (zValue * textureScaleY)) screen pixels a degree, and screen column x shows "
     "panorama column floor(p * angle + 160 + (x - 160) * p / s) modulo its width, p being the panorama's width / "
     "360 (the middle column shows what it shows without the option; the panorama is stretched or squeezed "
     "sideways, still one full turn for its width). When p / s is 0 or not a finite number the panorama turns as "
     "without the option. false: column x shows panorama column (trunc(p * angle) + x) modulo its width.",
     kSetting, MapNeed::None, false, [](const ParsedComment& c) { viewSettings.skyTurnsWithFloor = truth(c, 0); }},
    {"set_sky_horizon", kSkyHorizon, "panorama row at the horizon",
     "true: panorama row ROW meets the horizon: screen row r above the horizon shows panorama row r - horizonRow + "
     "ROW (set_horizon's ROW as horizonRow), so the row just above the floor shows panorama row ROW - 1; a screen "
     "row whose panorama row is below 0 or past the panorama's last row is black. false: screen row r shows "
     "panorama row r (only the panorama's top rows are shown), ROW is kept but not used.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         viewSettings.skyHorizonSet = truth(c, 0);
         // ROW is replaced on each run, with ON false as well.
         viewSettings.skyHorizonRow = integer(c, 1);
     }},
    {"change_hero_sprite", kHeroSprite, "draw the hero from a rotating or walking sheet",
     "Draws the hero from a rotating sheet: CELLS views side by side, each WIDTH x HEIGHT, chosen by the view angle; "
     "or, with ROWS 4 or 8, from a walking sheet (as add_sprite's; other ROWS draw nothing). ROWS is read only when "
     "the comment has it. FILE is a path relative to the game folder with its extension (\"Picture/Hero.png\"); "
     "the plugin loads it the first time the hero is drawn. After load_map_to_texture.",
     kBuilt, MapNeed::Built, false,
     [](const ParsedComment& c) {
         // Without a fifth parameter ROWS is 1, a rotating sheet, so comments written without ROWS
         // keep that meaning. The sizes and counts are passed on unchecked.
         changeHeroSprite(text(c, 0), integer(c, 1), integer(c, 2), integer(c, 3),
                          c.parameterCount > 4 ? integer(c, 4) : 1);
     }},
    {"add_sprite", kSprite, "a picture, a strip of CELLS views around it or a walking sheet, standing on an event; the same NAME on the same event "
     "again replaces it",
     "Draws event EVENT also as the sprite NAME from FILE: the whole image (CELLS 1, ROWS 1) or a strip of CELLS "
     "views chosen by the view angle (ROWS 1), or a walking sheet (ROWS 4 or 8) of ROWS rows of CELLS cells, each "
     "WIDTH x HEIGHT: the row is the way the event faces as seen from the camera, so it keeps facing its way on the "
     "map while the view turns; from the top, 4 rows: walking away from the camera, right, toward it, left (a "
     "charset's order, at the angle at load the event's own facing); 8 rows: away, away-right, right, "
     "toward-right, toward, toward-left, left, away-left (as seen on the screen). The cell is the walking step, "
     "from the event's animation step as a charset's columns are: with 3 cells 0, 1, 2, 1 (the middle one "
     "standing), with other counts the step (0 to 3) modulo CELLS. Other ROWS draw nothing. OFFSET_X and OFFSET_Y "
     "shift it, "
     "read only when the comment has more than 7 parameters (give both). The same NAME for the same EVENT again "
     "replaces that sprite; another NAME adds one. After load_map_to_texture.",
     kBuilt, MapNeed::None, false,
     [](const ParsedComment& c) {
         // One test decides for both offsets. With 7 parameters or fewer both are 0; with 8 the
         // slot of OFFSET_Y is read too, which is why the description asks for both.
         const bool offsets = c.parameterCount > 7;
         // NAME and EVENT together tell which sprite is meant, so the same NAME may stand on
         // several events.
         addSprite(text(c, 0), text(c, 1), integer(c, 2), integer(c, 3), integer(c, 4), integer(c, 5),
                   integer(c, 6), offsets ? integer(c, 7) : 0, offsets ? integer(c, 8) : 0);
     }},
    {"set_background", kPanorama, "panorama above the horizon (a 360-degree picture; folder and name, found in the game folder, then the RTP; "
     "the extension may be left out)",
     "Loads the panorama shown above the horizon, a folder and file name (\"Panorama/Sky.png\"), found in the game "
     "folder, then in the RTP; without an extension .png, .bmp and .xyz are tried. It turns with the view; its "
     "whole width is one full turn.",
     kBuilt, MapNeed::None, false, [](const ParsedComment& c) { setBackground(text(c, 0)); }},
    {"load_map_to_texture", {}, "read the current map and paint its floor",
     "Reads the current map and paints its floor, and lists the hero and the map's events as sprites. Run it on "
     "every map, before init_mode7 true. Run again, it replaces the sprites it listed before (the hero keeps its "
     "sheet; add_sprite sprites stay).",
     kBuilt, MapNeed::Builds, false, [](const ParsedComment&) { loadMapToTexture(); }},
    {"set_boundary_texture", kTile, "the map tile shown outside the map",
     "The tile shown outside the map while wrapping is off (and, while the map repeats one way only, beyond its "
     "edges the other way): the map's tile at COLUMN, ROW (0, 0 the top-left), as painted. Needs exactly 2 parameters; after load_map_to_texture.",
     kBuilt, MapNeed::Built, true,
     [](const ParsedComment& c) {
         // The count must be exactly 2; with 1 or 3 parameters nothing happens and the earlier
         // boundary tile stays. The true before this handler is the table's mark for that rule,
         // and no other row sets it.
         if (c.parameterCount == 2) setBoundaryTexture(integer(c, 0), integer(c, 1));
     }},
    {"glide", kGlide, "move a setting to a value over a number of drawn frames",
     "Moves a setting from where it stands to VALUE over FRAMES drawn frames, one step each frame the view is "
     "drawn; the last lands exactly on what the plain command would set. SETTING names the plain command whose "
     "value VALUE is: rotate_to (the short way round; half a turn goes clockwise), rotate_right_by or "
     "rotate_left_by (turns by VALUE degrees, whole turns and all), set_z_value, set_texture_scale, "
     "set_rotational_offset, set_horizon_row or set_horizon_offset (set_horizon's ROW or OFFSET, by whole rows). "
     "FRAMES 0 or less sets VALUE at once. EASING: linear (the same step each frame; the default) or smooth (it "
     "starts and ends softly: after the fraction p of the frames, p * p * (3 - 2 * p) of the way). SWITCH: a game "
     "switch turned on while the glide runs and off when it ends, so that an event can wait for it (0: none). "
     "EASING and SWITCH are read only when the comment has them. A SETTING or EASING of none of these words does "
     "nothing.",
     "from the next drawn frame, a step each drawn frame; a new glide of the same setting replaces it, the "
     "setting's plain command ends it, and so do a map change, a new game and a loaded game (the setting stays "
     "where the glide left it)",
     MapNeed::None, false,
     [](const ParsedComment& c) {
         // The index is at once the position in kGlideWords and the GlideWay value, so
         // "set_z_value", the fourth word, gives 3.
         const size_t way = choice(c, kGlide[0], 0);
         // EASING and SWITCH are read only when the comment has them.
         const size_t easing = c.parameterCount > 3 ? choice(c, kGlide[3], 3) : size_t(Easing::Linear);
         // Leaves before startGlide, so a misspelt SETTING or EASING does not disturb a glide
         // already running. An EASING that is present but unknown stops the command, whereas a
         // missing one means linear.
         if (way == std::string_view::npos || easing == std::string_view::npos) return;
         // VALUE is passed on as a double, not yet narrowed, because its meaning depends on `way`:
         // an angle, an amount to turn by, a scale or a screen row. A SWITCH of 0 means that no
         // switch reports the glide.
         startGlide(GlideWay(way), number(c, 1), integer(c, 2), Easing(easing),
                    c.parameterCount > 4 ? integer(c, 4) : 0);
     }},
    {"set_camera", kCamera, "camera by pitch, field of view and height",
     "Sets the camera in degrees, written as the settings it stands for (the floor is a level camera HEIGHT map "
     "pixels above it, of focal length set_texture_scale's SCALE in screen pixels, whose horizon line is screen row "
     "-OFFSET): set_z_value HEIGHT; set_texture_scale SCALE = 160 / tan(FOV / 2), rounded to a 32-bit float; "
     "set_horizon ROW = 1 - OFFSET (the row below the horizon line), at least 0, and OFFSET = SCALE * tan(PITCH) "
     "- 120 rounded to a whole number (halves away from 0), so that the screen's centre row (120) looks down at "
     "PITCH. PITCH is how far the camera looks down, brought into 0 (level) to 89; FOV is the angle across the "
     "screen's 320 columns, brought into 1 to 179. HEIGHT is taken as set_z_value takes it. A PITCH or FOV that is "
     "not a number does nothing. The settings at load are close to PITCH 29.1, FOV 63.2, HEIGHT 90, but with ROW "
     "50 where set_camera gives 0.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         // Works out all four settings before anything is changed, so the command takes effect
         // whole or not at all.
         const std::optional<CameraSettings> camera = cameraSettings(number(c, 0), number(c, 1), number(c, 2));
         // Reached with a PITCH or FOV that is not a number. Returning before the glides are ended
         // leaves both the settings and their glides as they were.
         if (!camera) return;
         // These are the four settings written below. Glides of the angle and of the rotational
         // offset run on, as the camera does not touch those.
         for (GlideSetting s : {GlideSetting::ZValue, GlideSetting::TextureScale, GlideSetting::HorizonRow,
                                GlideSetting::HorizonOffset})
             endGlide(s);
         // By the formulas of the description, PITCH 0 and FOV 90 give SCALE 160 / tan(45) = 160,
         // OFFSET 0 - 120 = -120 and ROW 1 + 120 = 121. The horizon line is then row 120, the
         // middle of the screen.
         viewSettings.zValue = camera->zValue;
         viewSettings.textureScaleX = viewSettings.textureScaleY = camera->textureScale;
         viewSettings.horizonRow = camera->horizonRow;
         viewSettings.horizonOffset = camera->horizonOffset;
     }},
    {"set_upright_terrain", kUprightTerrain, "lower tiles of these terrains stand up",
     "The plain lower-layer tiles whose terrain is one of TERRAIN, ... stand up from the floor. A terrain id is the "
     "number the database's Terrain tab gives the terrain (1 the first); the database's Chipset tab shows the terrain "
     "of each lower tile of the chipset (its Terrain view). Only the plain lower tiles stand (the 144 after the "
     "chipset's water, animated tiles and autotiles; map ids 5000 to 5143): water, animated tiles and autotiles "
     "stay on the floor whatever their terrain. A standing tile is drawn upright, a 16 x 16 map-pixel picture of "
     "its chipset cell with its foot at the middle of the tile's bottom edge (where a character on the tile "
     "stands), scaled and sorted with the characters as a chipset-tile event is (a character on the same foot row is "
     "drawn in front of it); on a map that wraps, at the copy of its place nearest the camera. It is not painted on the floor: there the tile shows black (the floor's "
     "empty colour), under its upper-layer tile unless that stands too. The terrains are read from the game's "
     "RPG_RT.ldb, for the chipset the map file names. At most 65536 tiles of a map stand (row by row from the "
     "top-left; the others stay on the floor). Up to 99 ids in one comment; a second command replaces the "
     "set; ids below 1 or above 65535 are left out, so @set_upright_terrain 0 clears it.",
     kUprightLasts, MapNeed::None, false, setUprightTerrain},
    {"set_upright_tiles", kUprightTiles, "upper tiles of these palette numbers stand up",
     "The upper-layer tiles NUMBER, ... stand up from the floor, drawn as set_upright_terrain's tiles are (the floor "
     "keeps the lower layer under them). NUMBER is the tile's place in the map editor's upper-layer palette (6 "
     "tiles a row), counted from 0 at its top-left, left to right and then down, to 143 (the map data stores it as "
     "tile 10000 + NUMBER); 0, the see-through first tile that every empty cell of the upper layer holds, never "
     "stands. Up to 99 numbers in one comment; a second command replaces the set; numbers outside 1 to 143 are left "
     "out, so @set_upright_tiles 0 clears it.",
     kUprightLasts, MapNeed::None, false, setUprightTiles},
    {"set_fog", kFog, "distance fog: the floor and the sprites fade into a colour with distance",
     "true: the floor and the sprites fade into the colour RED, GREEN, BLUE (each brought into 0 to 255) with their "
     "distance d ahead of the eye in map pixels (a floor row's d is zValue * textureScaleY / (row + horizonOffset); "
     "a sprite's is its depth). The weight w of d is 256 at or beyond FULL (or when d is not a number), 0 at or "
     "before BEGIN, and trunc(256 * (d - BEGIN) / (FULL - BEGIN)) between them (so BEGIN at or past FULL makes the "
     "fog a step at FULL). Each channel c of a colour becomes (c * (256 - w) + f * w + 128) >> 8, f being the fog's "
     "channel: a floor colour is blended as the screen shows it (its 5 or 6 bits widened to 8 by repeating the top "
     "bits, the result rounded back to nearest, r5 = (r8 * 31 + 127) / 255) toward the fog colour as the runtime "
     "shows it at the screen's brightness, so fades and flashes darken or brighten the fog too; a sprite's "
     "palette is blended in 8 bits while it is drawn, and the runtime builds its screen colours. Beyond FULL the "
     "floor is the plain fog colour. Outside the map without a boundary tile the floor is black, fogged. false: no "
     "fog; the other parameters are kept but not used.",
     kSetting, MapNeed::None, false,
     [](const ParsedComment& c) {
         // All six values are replaced each time, with ON false as well. No glide has to be ended
         // first, because kGlideWords names none of the fog's settings.
         viewSettings.fogOn = truth(c, 0);
         viewSettings.fogBegin = float32(c, 1);
         viewSettings.fogFull = float32(c, 2);
         viewSettings.fogRed = integer(c, 3);
         viewSettings.fogGreen = integer(c, 4);
         viewSettings.fogBlue = integer(c, 5);
     }},
};

// Lowers the letters A to Z and leaves every other byte alone. Unlike std::tolower it does not
// depend on the locale and takes negative char values without trouble.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The loose comparison, for finding words and choices whatever their case; dispatching uses the
// stricter equalOrLowered.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Also keeps the loop inside b, since i runs over the length of a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// `word` is `ours` with its capitals lowered, or `ours` itself.
bool equalOrLowered(std::string_view word, std::string_view ours) {
    if (word.size() != ours.size()) return false;
    // Two flags, because the whole word has to match in one of the two forms; a word with just
    // some of its capitals lowered would match neither. For usingBackground, "usingBackground" and
    // "usingbackground" are taken, "UsingBackground" is not.
    bool same = true, lowered = true;
    for (size_t i = 0; i < word.size(); ++i) {
        same = same && word[i] == ours[i];
        // Only the table's word is lowered here. Lowering the comment's word too would accept any
        // mix of capitals, as equalIgnoringCase does.
        lowered = lowered && word[i] == lower(ours[i]);
    }
    return same || lowered;
}

std::string formatFloat(float value) {
    char text[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // with a point whatever the locale: 0.5 gives "0.5". That form fits easily into 64 characters,
    // so the error code is not looked at.
    const auto r = std::to_chars(text, text + sizeof text, value);
    // to_chars adds no closing zero, so the end has to be taken from r.ptr.
    return std::string(text, r.ptr);
}

}  // namespace

// The span looks into a constant array that lives as long as the program, so callers may keep it
// or pointers to its rows.
std::span<const CommandInfo> commandTable() { return kTable; }

// Finds a row by its word in any case, so "ROTATE_TO" finds rotate_to. A hit does not mean that a
// comment written that way would run: dispatchedCommand decides that. Gives null when no row
// matches.
const CommandInfo* findCommand(std::string_view word) {
    for (const CommandInfo& c : kTable)
        if (equalIgnoringCase(c.word, word)) return &c;
    return nullptr;
}

// Finds the row for a comment's command word, which has to be the table's word exactly or with its
// capitals lowered. "Rotate_To" gives null here though findCommand finds it.
const CommandInfo* dispatchedCommand(std::string_view word) {
    for (const CommandInfo& c : kTable)
        if (equalOrLowered(word, c.word)) return &c;
    return nullptr;
}

// Counts the parameters that are not optional. In each row of the table these come first, so the
// result is also the index of the first optional one, if there is one.
size_t requiredParameters(const CommandInfo& command) {
    size_t required = 0;
    for (const ParameterInfo& p : command.parameters)
        if (!p.optional) ++required;
    return required;
}

// Tells how many parameters a handler looks at when the comment gives `given` of them. It repeats
// the handlers' own parameterCount tests in general form, so a changed test needs the flags in the
// parameter list changed with it.
size_t parametersRead(const CommandInfo& command, size_t given) {
    const size_t required = requiredParameters(command);
    // The start value holds for shorter comments too, since the handlers read their required slots
    // without counting: rotate_to with 0 given still reads 1.
    size_t read = required;
    // Once there is an extra parameter, an optional one without `alone` counts even beyond
    // `given`, one with it only when the comment reaches it. So add_sprite with 8 reads 9, while
    // glide with 4 reads 4. A repeating parameter counts once here; parametersTaken covers its
    // whole list.
    if (given > required)
        for (size_t i = 0; i < command.parameters.size(); ++i)
            if (command.parameters[i].optional && (!command.parameters[i].alone || i < given)) read = i + 1;
    return read;
}

// Gives the description that fits the comment's parameter i, counted from 0, or null when the
// command has no place for it. The result points into the table.
const ParameterInfo* parameterAt(const CommandInfo& command, size_t i) {
    if (i < command.parameters.size()) return &command.parameters[i];
    // Past the listed parameters, a repeating last one answers for every further slot: index 5 of
    // set_upright_tiles is again NUMBER. The test for an empty list comes first because back() on
    // an empty span is undefined.
    if (!command.parameters.empty() && command.parameters.back().repeats && i < size_t(kCommentParameterSlots))
        return &command.parameters.back();
    return nullptr;
}

// Tells how many of the given parameters have a place in the command; the rest are surplus. With 3
// given, rotate_to takes 1, swap_tile 0 and set_upright_terrain 3.
size_t parametersTaken(const CommandInfo& command, size_t given) {
    const bool repeats = !command.parameters.empty() && command.parameters.back().repeats;
    return std::min(given, repeats ? size_t(kCommentParameterSlots) : command.parameters.size());
}

// The index doubles as the value of the matching enum (WrapAxes, GlideWay, Easing), so the order
// of a word list is part of its meaning. A parameter without choices gives npos for any text.
size_t choiceIndex(const ParameterInfo& parameter, std::string_view text) {
    for (size_t i = 0; i < parameter.choices.size(); ++i)
        if (equalIgnoringCase(parameter.choices[i], text)) return i;
    return std::string_view::npos;
}

// Compares names exactly, capitals included, unlike choiceIndex: "axes" does not find AXES.
size_t parameterIndex(const CommandInfo& command, std::string_view name) {
    for (size_t i = 0; i < command.parameters.size(); ++i)
        if (command.parameters[i].name == name) return i;
    return std::string_view::npos;
}

// Gives a parameter's value at load as text, or nothing when the parameter is tied to no setting.
std::optional<std::string> parameterDefault(const ParameterInfo& parameter) {
    // A fresh ViewSettings, not the live viewSettings, so the answer stays the same after commands
    // have run. It has to be static: the member functions of the local struct below may use a
    // static variable of this function, but not an ordinary one.
    static const ViewSettings atLoad;
    struct Format {
        const ParameterInfo& parameter;
        std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
        // The stored value is an enum, shown by its word from the parameter's own choices. The
        // bounds test gives no default, instead of reading past the list, when a parameter has
        // fewer words than the enum has values.
        std::optional<std::string> operator()(WrapAxes ViewSettings::*f) const {
            const size_t index = size_t(atLoad.*f);
            if (index >= parameter.choices.size()) return std::nullopt;
            return std::string(parameter.choices[index]);
        }
        std::optional<std::string> operator()(float ViewSettings::*f) const { return formatFloat(atLoad.*f); }
        std::optional<std::string> operator()(int32_t ViewSettings::*f) const { return std::to_string(atLoad.*f); }
        std::optional<std::string> operator()(bool ViewSettings::*f) const { return atLoad.*f ? "true" : "false"; }
    };
    // The type of the member pointer picks the operator. A setting type added to the variant needs
    // an operator of its own here, or the call does not compile.
    return std::visit(Format{parameter}, parameter.setting);
}

// Joins the defaults with ", " in the order of the parameters and passes over those that have
// none. A command such as rotate_right_by, none of whose parameters is tied to a setting, gives an
// empty string.
std::string defaultsOf(const CommandInfo& command) {
    std::string s;
    for (const ParameterInfo& p : command.parameters)
        if (const std::optional<std::string> value = parameterDefault(p)) s += (s.empty() ? "" : ", ") + *value;
    return s;
}

std::string_view kindName(ParameterKind kind) {
    // Has no default label, so compilers that check switches over enums can warn when a new kind
    // lacks its name.
    switch (kind) {
        case ParameterKind::Number: return "number";
        case ParameterKind::Integer: return "whole number";
        case ParameterKind::Truth: return "truth value";
        case ParameterKind::Text: return "text";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

}  // namespace quillory
