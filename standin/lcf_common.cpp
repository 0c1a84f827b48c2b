// What the runtime's map files and database share: the chunk writer's
// building blocks and the event command lists (map event pages, common
// events), read and written.
#include <string_view>

#include "standin/lcf.h"
#include "standin/lcf_fields.h"

namespace standin {

namespace lcf_fields {

// The list is emptied first and filled as commands are completed; on failure it keeps those read
// before the bad one, so a caller has to drop it when false comes back.
bool readCommands(std::span<const uint8_t> payload, std::vector<LcfEventCommand>& commands, std::string& error) {
    Cursor c{payload};
    commands.clear();
    while (!c.atEnd()) {
        LcfEventCommand command;
        uint32_t code = 0, indent = 0, length = 0, count = 0;
        if (!c.number(code)) return error = "event command list cut short", false;
        // A code of 0 ends the list at once, and the bytes after it are not looked at; a payload
        // that runs out between two commands is accepted as well.
        if (code == 0) return true;
        std::span<const uint8_t> text;
        if (!c.number(indent) || !c.number(length) || !c.bytes(length, text) || !c.number(count))
            return error = "event command list cut short", false;
        // A parameter takes at least one byte, so a larger count cannot be true. This comes before
        // reserve, which would otherwise ask for memory for up to 4294967295 parameters.
        if (count > c.left()) return error = "event command with more parameters than bytes", false;
        command.code = asInt(code);
        command.indent = asInt(indent);
        command.text.assign(reinterpret_cast<const char*>(text.data()), text.size());
        command.parameters.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v = 0;
            if (!c.number(v)) return error = "event command list cut short", false;
            command.parameters.push_back(asInt(v));
        }
        commands.push_back(std::move(command));
    }
    return true;
}

}  // namespace lcf_fields

std::vector<uint8_t> lcfNumberBytes(uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    // The groups stand lowest first and go out highest first, with the top bit saying that more
    // follow: 128 gives 81 00.
    std::vector<uint8_t> out;
    for (int i = n - 1; i >= 0; --i) out.push_back(uint8_t(groups[i] | (i > 0 ? 0x80 : 0)));
    return out;
}

void putLcfNumber(std::vector<uint8_t>& out, uint32_t value) {
    const std::vector<uint8_t> bytes = lcfNumberBytes(value);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void putLcfChunk(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& data) {
    putLcfNumber(out, id);
    putLcfNumber(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// A comment of two lines gives a command 12410 and a command 22410. An empty one still gives a
// single command without text, and a final line break gives an empty continuation.
void appendLcfComment(std::vector<LcfEventCommand>& commands, std::string_view comment) {
    bool first = true;
    size_t start = 0;
    while (true) {
        const size_t end = comment.find('\n', start);
        const size_t length = end == std::string_view::npos ? std::string_view::npos : end - start;
        commands.push_back({first ? kCommentCode : kCommentContinuationCode, 0, std::string(comment.substr(start, length)), {}});
        first = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::vector<uint8_t> writeLcfCommands(const std::vector<LcfEventCommand>& commands) {
    std::vector<uint8_t> out;
    for (const LcfEventCommand& command : commands) {
        putLcfNumber(out, uint32_t(command.code));
        putLcfNumber(out, uint32_t(command.indent));
        putLcfNumber(out, uint32_t(command.text.size()));
        out.insert(out.end(), command.text.begin(), command.text.end());
        putLcfNumber(out, uint32_t(command.parameters.size()));
        for (const int32_t p : command.parameters) putLcfNumber(out, uint32_t(p));
    }
    // An empty command, with code, indent, text length and parameter count all 0; readCommands
    // stops at the first of them.
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

}  // namespace standin
