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
#include <vector>

#include "host/host.h"
#include "core/fog.h"
#include "core/frame_view.h"
#include "core/sprite_records.h"

namespace quillory {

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
    bool wrapping = false;                    // the map repeats outside itself
    bool fogOn = false;                       // distance fog; set_fog (core/fog.h has its rules)
    float fogBegin = 0.0f;                    // map pixels ahead of the eye where the fog begins; set_fog
    float fogFull = 0.0f;                     // where it is full; set_fog
    int32_t fogRed = 0;                       // the fog colour, each 0 to 255 (clamped when used); set_fog
    int32_t fogGreen = 0;
    int32_t fogBlue = 0;
    bool mode7Enabled = false;                // the view is drawn only while set; init_mode7, reset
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

// Sizes to 0, chipsetFile "0", then destroys chipsetGraphic and texture. The
// layers stay.
void resetMapTexture();

}  // namespace quillory
