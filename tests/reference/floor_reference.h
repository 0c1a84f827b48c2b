// A plain, literal evaluation of the floor pass, one pixel at a time, kept
// apart from the production code: the differential tests hold drawFloor
// against it bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host.h"
#include "core/state.h"

namespace reference {

struct FloorScene {
    quillory::ViewSettings settings;
    quillory::Panorama panorama;
    float sine = 0, cosine = 0;
    float cameraX = 0, cameraY = 0;    // the camera focus of this frame
    const HostImage* map = nullptr;    // absent: nothing is drawn
    int32_t w = 0, h = 0;              // the map's size in pixels
    const HostImage* boundary = nullptr;
    const HostImage* background = nullptr;
    // Distance fog: every floor pixel of a row of distance D blended toward
    // fogColour (the fog's screen colour) by the weight of D.
    bool fog = false;
    double fogBegin = 0, fogFull = 0;
    uint16_t fogColour = 0;
};

// The fog weight of a distance, 0 to 256, and a screen colour fogged by it,
// as set_fog's rules read.
int32_t fogWeight(double distance, double begin, double full);
uint16_t fogged(uint16_t colour, uint16_t fog, int32_t weight);

// `screen` is 320 x 240, row 0 first, holding what the host drew before.
void drawFloor(const FloorScene& scene, std::vector<uint16_t>& screen);

// The screen colour of palette colour 0x00RRGGBB at a screen brightness, as
// the stand-in host documents its formula, worked out channel by channel.
uint16_t colourAtBrightness(uint32_t rgb, int32_t brightness);

}  // namespace reference
