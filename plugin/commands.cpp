#include "plugin/commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "maptexture/maptexture.h"
#include "plugin/compose.h"
#include "core/numeric.h"
#include "core/state.h"
#include "sprites/sprites.h"
#include "view/view.h"

namespace quillory {

bool parameterToBool(const CommentParameter& parameter) {
    if (parameter.kind == 0) return parameter.number != 0.0;
    const char first = parameter.text[0];
    return first == 'T' || first == 't' || first == 'Y' || first == 'y';
}

float normalizeAngle(double x) {
    if (!std::isfinite(x)) return 0.0f;
    // Below 2^24 in magnitude the turns are taken one at a time, as the rule
    // reads (at most 46603 of them). Above it every intermediate sum is exact,
    // so the remainder gives the same value at once.
    constexpr double kStepwiseLimit = 16777216.0;
    if (std::fabs(x) < kStepwiseLimit) {
        while (x < 0) x += 360.0;
        while (x > 360) x -= 360.0;
        return toFloat32(x);
    }
    if (x > 0) {
        const double r = std::fmod(x, 360.0);
        return toFloat32(r == 0.0 ? 360.0 : r);
    }
    const double r = std::fmod(-x, 360.0);
    return toFloat32(r == 0.0 ? 0.0 : 360.0 - r);
}

namespace {

const CommentParameter& parameter(const ParsedComment& c, int i) { return c.parameters[i]; }
double number(const ParsedComment& c, int i) { return parameter(c, i).number; }
int32_t integer(const ParsedComment& c, int i) { return toInt32(number(c, i)); }
float float32(const ParsedComment& c, int i) { return toFloat32(number(c, i)); }
std::string text(const ParsedComment& c, int i) {
    const char* t = parameter(c, i).text;
    return std::string(t, strnlen(t, kCommentTextSize));
}

void writeRenderingSwitch(int32_t id) {
    if (id < 1) return;
    HostSwitches* switches = host::switches();
    if (switches == nullptr) return;
    if (id > switches->count) {
        const int32_t oldCount = switches->count < 0 ? 0 : switches->count;
        if (!host::growSwitches(id)) return;
        for (int32_t i = oldCount; i < id; ++i) switches->entries[i] = 0;
        switches->count = id;
    }
    switches->entries[id - 1] = viewSettings.mode7Enabled ? 1 : 0;
}

using Handler = void (*)(const ParsedComment&);

void setUsingBackground(const ParsedComment& c) { viewSettings.usingBackground = parameterToBool(parameter(c, 0)); }

struct Command {
    std::string_view word;
    Handler run;
};

constexpr Command kCommands[] = {
    {"rotate_to", [](const ParsedComment& c) { viewSettings.angle = normalizeAngle(float32(c, 0)); }},
    {"rotate_right_by",
     [](const ParsedComment& c) {
         viewSettings.angle = normalizeAngle(toFloat32(double(viewSettings.angle) + number(c, 0)));
     }},
    {"rotate_left_by",
     [](const ParsedComment& c) {
         viewSettings.angle = normalizeAngle(toFloat32(double(viewSettings.angle) - number(c, 0)));
     }},
    {"swap_tile", [](const ParsedComment&) {}},
    {"set_texture_scale",
     [](const ParsedComment& c) { viewSettings.textureScaleX = viewSettings.textureScaleY = float32(c, 0); }},
    {"set_z_value", [](const ParsedComment& c) { viewSettings.zValue = float32(c, 0); }},
    {"set_horizon",
     [](const ParsedComment& c) {
         viewSettings.horizonRow = integer(c, 0);
         viewSettings.horizonOffset = integer(c, 1);
     }},
    {"set_rotational_offset", [](const ParsedComment& c) { viewSettings.rotationalOffset = float32(c, 0); }},
    {"set_wrapping", [](const ParsedComment& c) { viewSettings.wrapping = parameterToBool(parameter(c, 0)); }},
    {"set_mode7_picture_id", [](const ParsedComment& c) { viewSettings.mode7PictureId = integer(c, 0); }},
    {"init_mode7", [](const ParsedComment& c) { viewSettings.mode7Enabled = parameterToBool(parameter(c, 0)); }},
    {"load_boundary_texture", [](const ParsedComment&) {}},
    {"is_mode7_rendering", [](const ParsedComment& c) { writeRenderingSwitch(integer(c, 0)); }},
    {"usingBackground", setUsingBackground},
    // The runtime's loader lowers every command word, so "@usingBackground"
    // arrives as this one.
    {"usingbackground", setUsingBackground},
    // The commands that build things.
    {"change_hero_sprite",
     [](const ParsedComment& c) { changeHeroSprite(text(c, 0), integer(c, 1), integer(c, 2), integer(c, 3)); }},
    {"add_sprite",
     [](const ParsedComment& c) {
         const bool offsets = c.parameterCount > 7;
         addSprite(text(c, 0), text(c, 1), integer(c, 2), integer(c, 3), integer(c, 4), integer(c, 5),
                   integer(c, 6), offsets ? integer(c, 7) : 0, offsets ? integer(c, 8) : 0);
     }},
    {"set_background", [](const ParsedComment& c) { setBackground(text(c, 0)); }},
    {"load_map_to_texture", [](const ParsedComment&) { loadMapToTexture(); }},
    {"set_boundary_texture",
     [](const ParsedComment& c) {
         if (c.parameterCount == 2) setBoundaryTexture(integer(c, 0), integer(c, 1));
     }},
};

}  // namespace

bool interpretComment(const ParsedComment& comment) {
    const std::string_view word(comment.command, strnlen(comment.command, kCommentTextSize));
    for (const Command& command : kCommands) {
        if (command.word == word) {
            command.run(comment);
            return false;
        }
    }
    return true;
}

}  // namespace quillory
