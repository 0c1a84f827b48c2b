// plugin/command_table.h: the comment commands, one row each.
//
// A row is everything there is to know of a command word: its parameters
// (kind, unit, the values that make sense, the setting each one sets), the
// default of what it sets (read from a default ViewSettings, never written
// again), what it does, when that takes effect, whether it needs a built map,
// and the handler the interpreter runs. The interpreter's dispatch, the
// README's "Commands" section, `quillory-preview commands`, the bundle
// README's list of commands, quillory-lint's checks and quillory-tune's key
// map all read this table. Adding a command is one row and its handler.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/state.h"
#include "host/host.h"

namespace quillory {

enum class ParameterKind {
    Number,   // read as a number (rounded to a 32-bit float where a setting is a float)
    Integer,  // read as a number, truncated toward zero to a 32-bit integer
    Truth,    // a number (true when not 0) or a text (true when it starts with T, t, Y or y)
    Text,     // read as a text: a double-quoted string keeps its letter case and spaces
};

// The truth-value rule of every Truth parameter: a number is true when not
// 0, a text when it starts with T, t, Y or y (an empty text is false).
constexpr bool truthValue(bool isText, double number, std::string_view text) {
    if (!isText) return number != 0.0;
    const char first = text.empty() ? '\0' : text[0];
    return first == 'T' || first == 't' || first == 'Y' || first == 'y';
}

// The field of ViewSettings a parameter sets; its default is that field of a
// default-constructed ViewSettings.
// A field of an enum type is a parameter's choice: the enum's value is the
// index of its word among the parameter's choices.
using Setting = std::variant<std::monostate, float ViewSettings::*, int32_t ViewSettings::*, bool ViewSettings::*,
                             WrapAxes ViewSettings::*>;

// What a parameter's value stands for beyond its kind and unit.
enum class Names {
    Nothing,
    GameFile,    // a graphic file of the game folder (or of the RTP)
    MapEvent,    // an event of the current map
    MapColumn,   // a tile column of the current map
    MapRow,      // a tile row of the current map
};

// A value a parameter should not take: the comment runs, but to no use.
// Judged on a value known before the game runs (finite unless `infinite`);
// an Integer parameter's value truncated first. The message follows the parameter:
// "{named}" stands for "parameter N (NAME)", "{name}" for NAME, "{value}"
// for the value as read and "{whole}" for it truncated.
struct Limit {
    // The value breaks it when <=, <, >, != bound; NoneOf: when it is none of `values`.
    enum Test { None, AtMost, Below, Above, Other, NoneOf } test = None;
    double bound = 0.0;
    bool error = true;              // false: a warning
    std::string_view message;
    bool whole = false;             // judged only when the comment gives every required parameter
    bool infinite = false;          // judged on infinite values too
    std::span<const double> values = {};
};

struct ParameterInfo {
    std::string_view name;          // upper case, as shown in the reference
    ParameterKind kind;
    std::string_view unit;          // "degrees", "pixels", "tiles", "" when none
    bool optional = false;          // read only when the comment has more parameters than the required ones
    Setting setting = {};           // the setting it sets, whose default is shown
    Names names = Names::Nothing;
    Limit limits[2] = {};
    std::span<const std::string_view> choices = {};  // a Text parameter's words, letter case ignored; empty: any text
    bool alone = false;             // optional, read when the comment has it, whether or not it has the next ones
    bool repeats = false;           // the last parameter: each further parameter the comment gives is one more of it
    std::string_view otherChoice = {};  // what a number or a word of none of `choices` does; empty: the command does nothing
};

// What a command needs of the map built by load_map_to_texture.
enum class MapNeed {
    None,
    Built,        // does nothing while no map is built
    ShowsBuilt,   // true: draws nothing until the map is built
    Builds,       // builds it
};

struct CommandInfo {
    std::string_view word;          // as a designer writes it; the loader lowers it
    std::span<const ParameterInfo> parameters;
    std::string_view summary;       // what it does in a few words, for the bundle's list of commands
    std::string_view effect;        // what the command does
    std::string_view lasts;         // when it takes effect and what resets it
    MapNeed map = MapNeed::None;
    bool exactCount = false;        // does nothing unless given exactly its parameters
    void (*run)(const ParsedComment&) = nullptr;
};

std::span<const CommandInfo> commandTable();

// The command with this word, letter case ignored (the loader lowers the
// word a designer writes); null when the word is none of ours.
const CommandInfo* findCommand(std::string_view word);

// The command the interpreter runs for a word as the host delivers it: a
// row's word exactly as written or lowered (the loader lowers every word);
// null for any other word.
const CommandInfo* dispatchedCommand(std::string_view word);

// Parameters a comment must give for the command to read no stale slot:
// the required ones, and once any optional one is given, every optional one
// read with it (those read alone only as far as the comment goes).
size_t parametersRead(const CommandInfo& command, size_t given);
// The parameter of the row that a comment's parameter i stands for: the
// row's i-th, or its last one when that repeats; null past them.
const ParameterInfo* parameterAt(const CommandInfo& command, size_t i);
// Of `given` parameters, how many the command reads as its own: all of them
// (up to the comment's slots) when its last parameter repeats, else at most
// its parameters.
size_t parametersTaken(const CommandInfo& command, size_t given);
size_t requiredParameters(const CommandInfo& command);

// The index of `text` among a parameter's choices, letter case ignored; npos when none.
size_t choiceIndex(const ParameterInfo& parameter, std::string_view text);

// The index of the command's parameter with this name; npos when none.
size_t parameterIndex(const CommandInfo& command, std::string_view name);

// The value in force before the first command of a parameter's setting, as
// a comment writes it ("270", "false"); none for a parameter without one.
std::optional<std::string> parameterDefault(const ParameterInfo& parameter);
// The defaults of a command's parameters, ", " between them: "50, 25"; ""
// when it sets no setting.
std::string defaultsOf(const CommandInfo& command);

std::string_view kindName(ParameterKind kind);

}  // namespace quillory
