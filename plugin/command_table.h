// plugin/command_table.h: the reference of the nineteen comment commands.
//
// One record per command word: its parameters (kind and unit), the default of
// what it sets, what it does and when that takes effect. The README's
// "Commands" section, `quillory-preview commands` and quillory-lint are made
// from this table; a test holds it against the interpreter and the README.
#pragma once

#include <span>
#include <string_view>

namespace quillory {

enum class ParameterKind {
    Number,   // read as a number (rounded to a 32-bit float where a setting is a float)
    Integer,  // read as a number, truncated toward zero to a 32-bit integer
    Truth,    // a number (true when not 0) or a text (true when it starts with T, t, Y or y)
    Text,     // read as a text: a double-quoted string keeps its letter case and spaces
};

struct ParameterInfo {
    std::string_view name;          // upper case, as shown in the reference
    ParameterKind kind;
    std::string_view unit;          // "degrees", "pixels", "tiles", "" when none
    bool optional = false;          // read only when the comment has more parameters than the required ones
};

struct CommandInfo {
    std::string_view word;          // as a designer writes it; the loader lowers it
    std::span<const ParameterInfo> parameters;
    std::string_view defaults;      // the value in force before the first command, "" when none
    std::string_view effect;        // what the command does
    std::string_view lasts;         // when it takes effect and what resets it
    bool exactCount = false;        // does nothing unless given exactly its parameters
};

std::span<const CommandInfo> commandTable();

// The command with this word, letter case ignored (the loader lowers the
// word a designer writes); null when the word is none of ours.
const CommandInfo* findCommand(std::string_view word);

// Parameters a comment must give for the command to read no stale slot:
// the required ones, or all of them once any optional one is given.
size_t parametersRead(const CommandInfo& command, size_t given);

std::string_view kindName(ParameterKind kind);

}  // namespace quillory
