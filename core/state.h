// core/state.h: the plugin's module-level state. It exists once, is built
// when the library is loaded and torn down when it is unloaded.
//
// Built in this order (and torn down in reverse): mapTexture, imageCache,
// spriteList, spriteImages, frameScratch. The other objects are plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "core/fog.h"
#include "core/frame_view.h"
#include "core/sprite_records.h"

namespace quillory {

// The most terrain ids set_upright_terrain keeps: a comment gives at most
// 99 parameters.
inline constexpr size_t kMaxUprightTerrains = 99;
// The most layers of one map that stand up: past them, in the map's order,
// the others stay on the floor (so that a huge map of standing tiles keeps
// its sprite list and its frames within bounds).
inline constexpr size_t kMaxStandingTiles = 65536;
// The upper-layer tiles, numbered as the editor's upper palette shows them
// (0 the see-through first one): map data stores tile n as 10000 + n.
inline constexpr int32_t kUpperPaletteTiles = 144;

// Which tiles stand up from the floor (set_upright_terrain, set_upright_tiles):
// read by load_map_to_texture.
struct UprightChoice {
    uint16_t terrains[kMaxUprightTerrains] = {};  // terrain ids 1 to 65535, as given; the first terrainCount
    uint32_t terrainCount = 0;
    uint64_t upperTiles[3] = {};                  // bit n % 64 of word n / 64: upper palette tile n stands

    bool any() const { return terrainCount > 0 || (upperTiles[0] | upperTiles[1] | upperTiles[2]) != 0; }
    bool upperStands(int32_t n) const {
        return n >= 0 && n < kUpperPaletteTiles && ((upperTiles[n / 64] >> (n % 64)) & 1) != 0;
    }
    bool terrainStands(int32_t id) const {
        for (uint32_t i = 0; i < terrainCount && i < kMaxUprightTerrains; ++i)
            if (terrains[i] == id) return true;
        return false;
    }
};

// Which axes repeat while wrapping is on (set_wrapping's AXES, in the order
// of its words); along an axis that does not repeat the floor outside the
// map shows the boundary tile.
enum class WrapAxes : uint8_t {
    Both,         // the map repeats both ways (set_wrapping with ON alone)
    Horizontal,   // columns repeat (a map that loops horizontally); above and below it, the boundary tile
    Vertical,     // rows repeat (a map that loops vertically); left and right of it, the boundary tile
};
// The words of set_wrapping's AXES, in the order of WrapAxes.
inline constexpr std::string_view kWrapAxesWords[] = {"both", "horizontal", "vertical"};

// Every value the designer's comment commands set. Defaults are the values
// at load; nothing restores them later.
struct ViewSettings {
    float zValue = 90.0f;                     // camera height factor; set_z_value
    int32_t horizonOffset = 25;               // added to the row in the perspective divisor; set_horizon
    int32_t horizonRow = 50;                  // first floor row; set_horizon
    float textureScaleX = 260.0f;             // set_texture_scale
    float textureScaleY = 260.0f;             // set_texture_scale (same value)
    float angle = 270.0f;                     // degrees in [0, 360]; rotate_to, rotate_right_by, rotate_left_by
    float rotationalOffset = 100.0f;          // focus distance ahead of the eye; set_rotational_offset
    int32_t mode7PictureId = 1;               // picture whose drawing triggers the view
    bool usingBackground = true;              // rows above the horizon are filled
    bool skyTurnsWithFloor = false;           // the panorama turns as fast as the floor's horizon row; set_sky_turn
    bool skyHorizonSet = false;               // skyHorizonRow places the panorama; set_sky_horizon
    int32_t skyHorizonRow = 0;                // the panorama row that meets the horizon; set_sky_horizon
    bool wrapping = false;                    // the map repeats outside itself; set_wrapping
    WrapAxes wrapAxes = WrapAxes::Both;       // with wrapping: which axes repeat; set_wrapping (Both without AXES)
    int32_t floorSamples = 1;                 // samples of the floor a pixel along each side: 2 or 4 smooth it,
                                              // any other value draws it plain; set_floor_samples
    bool tileAnimation = false;               // water and animated tiles move; set_tile_animation
    bool fogOn = false;                       // distance fog; set_fog (core/fog.h has its rules)
    float fogBegin = 0.0f;                    // map pixels ahead of the eye where the fog begins; set_fog
    float fogFull = 0.0f;                     // where it is full; set_fog
    int32_t fogRed = 0;                       // the fog colour, each 0 to 255 (clamped when used); set_fog
    int32_t fogGreen = 0;
    int32_t fogBlue = 0;
    bool mode7Enabled = false;                // the view is drawn only while set; init_mode7, reset
    UprightChoice upright;                    // set_upright_terrain, set_upright_tiles
};

// The settings a glide moves; each has at most one glide running.
enum class GlideSetting : uint8_t { Angle, ZValue, TextureScale, HorizonRow, HorizonOffset, RotationalOffset };
inline constexpr size_t kGlideSettings = 6;
static_assert(size_t(GlideSetting::RotationalOffset) + 1 == kGlideSettings);

// How a glide spreads its change over its frames.
enum class Easing : uint8_t {
    Linear,   // the same step every frame
    Smooth,   // slow at the start and at the end: the fraction p becomes p * p * (3 - 2 * p)
};

// A setting moving to a value over a number of drawn frames: started by the
// glide command, stepped by the frame composer, ended by its last frame, by
// a new glide of the same setting, by the setting's plain command and by the
// reset.
struct Glide {
    bool running = false;
    Easing easing = Easing::Linear;
    int32_t frames = 0;                       // drawn frames it lasts, 1 or more while running
    int32_t done = 0;                         // drawn frames stepped so far
    double start = 0.0;                       // the setting's value when the glide started
    double change = 0.0;                      // the way from start to target (for the angle, turns and all)
    double target = 0.0;                      // what the last frame sets: what the plain command would set
    int32_t switchId = 0;                     // the game switch on while it runs; 0: none
};

// What set_background derives from the panorama it loads.
struct Panorama {
    int32_t width = -1;                       // width of backgroundImage; -1 without one
    float pixelsPerDegree = -1.0f;            // width / 360; -1 without one
};

// The ways the floor can draw its rows; all give the same pixels.
enum class FloorPath { Automatic, Scalar, Sse2, Avx2 };

// The water and animated tiles of the map texture, listed once per build
// while set_tile_animation is on, and the drawn frames counted since.
struct TileAnimation {
    bool painted = false;                     // paintMapTexture painted the texture from the chipset
    bool listed = false;                      // places, type and speed are those of the texture
    int32_t type = 0;                         // the chipset's animation type: 0 frames 1-2-3-2, 1 frames 1-2-3
    int32_t speed = 0;                        // the chipset's animation speed: 0 slow, 1 fast
    uint32_t frames = 0;                      // drawn frames since the list was made
    uint32_t step = 0;                        // the animation step the texture shows
    std::vector<uint32_t> places;             // x + y * widthTiles of each tile that animates
    // The distinct lower-layer ids of the places (at most 3150), each
    // painted once a step into a 16 x 16 tile of its own.
    std::vector<int16_t> slotOf;              // by lower-layer id: its slot, or -1
    std::vector<uint16_t> slotIds;            // by slot: the id
    std::vector<uint8_t> slotTiles;           // by slot: 256 texels of its lower layer at the step shown
    std::vector<uint8_t> slotPainted;         // by slot: bit 0 its lower layer paints (else it shows index 0),
                                              // bit 1 its frame changed at the last step
};

// A layer of a map tile drawn upright, as a sprite, from a 16 x 16 chipset cell.
struct StandingTile {
    int32_t x = 0, y = 0;                     // the map tile
    int16_t sourceX = 0, sourceY = 0;         // the cell's top-left pixel in the chipset graphic
};

// The current map's floor texture. Owns chipsetGraphic and texture.
struct MapTexture {
    int32_t widthTiles = 0;                   // readMapLayers, resetMapTexture
    int32_t heightTiles = 0;
    int32_t widthPixels = 0;                  // widthTiles * 16
    int32_t heightPixels = 0;                 // heightTiles * 16
    std::string chipsetFile = "0";            // chipset graphic name with ".png"; "0": none found since the reset
    ImageHandle chipsetGraphic;               // buildMapTexture, resetMapTexture
    ImageHandle texture;                      // buildMapTexture, resetMapTexture
    std::vector<uint16_t> lowerLayer;         // widthTiles * heightTiles ids, row-major; readMapLayers
    std::vector<uint16_t> upperLayer;
    int32_t chipsetId = 1;                    // the map file's chipset (database item id); readMapLayers
    TileAnimation animation;                  // forgotten by every build and by resetMapTexture
    // The tiles that stand up (chooseStandingTiles): per tile, bit 0 its lower
    // layer stands, bit 1 its upper layer; empty when none does. A standing
    // layer is not painted into the texture.
    std::vector<uint8_t> standingMask;
    std::vector<StandingTile> standingTiles;  // row-major, a tile's lower layer before its upper

    MapTexture() = default;
    MapTexture(const MapTexture&) = delete;
    MapTexture& operator=(const MapTexture&) = delete;
    ~MapTexture();                            // unload: destroys both images, releases the layers
};

extern ViewSettings viewSettings;
extern Panorama panorama;
extern Glide glides[kGlideSettings];         // by GlideSetting
extern MapTexture mapTexture;
extern ImageHandle boundaryTexture;           // 16 x 16 tile outside the map; owned
extern ImageHandle backgroundImage;           // panorama above the horizon; owned
extern ImageCache imageCache;                 // graphic file name -> image; owns the images
extern std::vector<std::unique_ptr<SpriteEntry>> spriteList;  // drawing order; owns the entries
extern SpriteEntry* heroEntry;                // the hero's entry of the first build since the last clear
extern SpriteImageRegistry spriteImages;
extern FrameScratch frameScratch;
extern FloorPath chosenFloorPath;
// The image through which frameFog sees the runtime's colour-table build
// (owned; made with the first fogged frame) and the palette order it showed.
struct FogProbe {
    ImageHandle image;
    PaletteOrder order = PaletteOrder::Unknown;
};
extern FogProbe fogProbe;             // Automatic until the floor's first frame or setFloorPath

// Destroys an image through the host and marks the reference absent.
void destroyImage(ImageHandle& image);

// Sizes to 0, chipsetFile "0", forgets the animated tiles (their memory
// too), then destroys chipsetGraphic and texture. The layers stay.
void resetMapTexture();

}  // namespace quillory
