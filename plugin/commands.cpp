// The comment-command interpreter: a comment's word looked up in the command
// table, its row's handler run.
#include "plugin/commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <string_view>

#include "core/numeric.h"
#include "plugin/command_table.h"

namespace quillory {

bool parameterToBool(const CommentParameter& parameter) {
    return truthValue(parameter.kind != 0, parameter.number,
                      std::string_view(parameter.text, strnlen(parameter.text, kCommentTextSize)));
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

std::optional<CameraSettings> cameraSettings(double pitch, double fov, double height) {
    if (std::isnan(pitch) || std::isnan(fov)) return std::nullopt;
    constexpr double kRadians = std::numbers::pi / 180.0;
    const double p = std::clamp(pitch, 0.0, 89.0), f = std::clamp(fov, 1.0, 179.0);
    CameraSettings c;
    c.zValue = toFloat32(height);
    // 160 columns either side of the centre span half the field of view.
    c.textureScale = toFloat32(160.0 / std::tan(f * 0.5 * kRadians));
    // The centre row (120) looks down at the pitch: tan(pitch) = (120 + OFFSET) / SCALE.
    c.horizonOffset = toInt32(std::round(double(c.textureScale) * std::tan(p * kRadians) - 120.0));
    // The floor starts on the row below the horizon line; OFFSET is at least -120 here.
    c.horizonRow = std::max(0, 1 - c.horizonOffset);
    return c;
}

void writeGameSwitch(int32_t id, bool on) {
    if (id < 1) return;
    HostSwitches* switches = host::switches();
    if (switches == nullptr) return;
    if (id > switches->count) {
        const int32_t oldCount = switches->count < 0 ? 0 : switches->count;
        if (!host::growSwitches(id)) return;
        for (int32_t i = oldCount; i < id; ++i) switches->entries[i] = 0;
        switches->count = id;
    }
    switches->entries[id - 1] = on ? 1 : 0;
}

bool interpretComment(const ParsedComment& comment) {
    const std::string_view word(comment.command, strnlen(comment.command, kCommentTextSize));
    const CommandInfo* command = dispatchedCommand(word);
    if (command == nullptr) return true;
    command->run(comment);
    return false;
}

}  // namespace quillory
