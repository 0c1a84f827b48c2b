// Event command lists (map event pages, common events), the map tree and the
// database's actors and party.
#include <algorithm>
#include <filesystem>

#include "standin/encoding.h"
#include "standin/lcf.h"
#include "standin/lcf_chunks.h"

namespace standin {

using namespace lcf_detail;

namespace {

// code, indent, text (length + bytes), parameter count, parameters; a code
// of 0 ends the list.
bool readCommands(std::span<const uint8_t> payload, std::vector<LcfEventCommand>& commands, std::string& error) {
    Cursor c{payload};
    // Commands read before a failure stay in the vector, so the callers fill a local object and
    // drop it when this returns false.
    commands.clear();
    // An empty payload is a valid empty list, and a list that stops between two commands without
    // its 0 code is accepted too. Only a cut inside a command fails.
    while (!c.atEnd()) {
        LcfEventCommand command;
        uint32_t code = 0, indent = 0, length = 0, count = 0;
        // The comma expression sets the message first and then yields false, so one return
        // statement both reports and fails.
        if (!c.number(code)) return error = "event command list cut short", false;
        // Whatever follows the 0 code stays unread, so the three further zeros that
        // writeLcfCommands appends are never looked at.
        if (code == 0) return true;
        std::span<const uint8_t> text;
        // The short-circuit chain is also the read order: the length must be known before the text
        // can be taken, and the parameter count stands after the text.
        if (!c.number(indent) || !c.number(length) || !c.bytes(length, text) || !c.number(count))
            return error = "event command list cut short", false;
        // A number takes at least one byte, so the count can't exceed the bytes left. With 3 bytes
        // left, a count of 1000000 is refused here, before reserve() asks for memory for it.
        if (count > c.left()) return error = "event command with more parameters than bytes", false;
        command.code = asInt(code);
        command.indent = asInt(indent);
        // The text is kept as raw bytes, without the textField step that names go through, so
        // writeLcfCommands puts the same bytes back.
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

// Descends from the event's struct to its array of pages and then to each page's struct. The
// callbacks return true for a chunk they don't use, which skips it, and false to stop the whole
// read.
bool readEventScripts(Cursor& c, LcfEventScripts& e, std::string& error) {
    return readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            if (id == 0x01) e.name = textField(p);
            if (id != 0x05) return true;
            return readArray(
                p,
                [&](int32_t pageId, Cursor& pc) {
                    LcfPageScript page;
                    page.page = pageId;
                    const bool ok = readStruct(
                        pc,
                        [&](uint32_t field, std::span<const uint8_t> fp) {
                            if (field == 0x21) return intField(fp, page.trigger);
                            // The result is true for a field other than 0x34; for 0x34 it is
                            // whatever readCommands returns.
                            return field != 0x34 || readCommands(fp, page.commands, error);
                        },
                        error);
                    if (ok) e.pages.push_back(std::move(page));
                    return ok;
                },
                error);
        },
        error);
}

}  // namespace

// Collects the scripts in a local vector and moves it out only at the end, so the caller's events
// stay as they were when the read fails. A file without chunk 0x51 gives an empty list, not an
// error.
bool readLcfMapScripts(std::span<const uint8_t> file, std::vector<LcfEventScripts>& events, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, "LcfMapUnit", error)) return false;
    std::vector<LcfEventScripts> read;
    const bool ok = readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            if (id != 0x51) return true;
            return readArray(
                p,
                [&](int32_t eventId, Cursor& ec) {
                    LcfEventScripts e;
                    e.id = eventId;
                    if (!readEventScripts(ec, e, error)) return false;
                    read.push_back(std::move(e));
                    return true;
                },
                error);
        },
        error);
    if (!ok) return false;
    events = std::move(read);
    return true;
}

// Works like readLcfMapScripts, but on the database file, where the events lie in chunk 0x19. A
// common event has no pages: its trigger and commands are fields of its own struct.
bool readLcfCommonEvents(std::span<const uint8_t> file, std::vector<LcfCommonEvent>& events, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, "LcfDataBase", error)) return false;
    std::vector<LcfCommonEvent> read;
    const bool ok = readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            if (id != 0x19) return true;
            return readArray(
                p,
                [&](int32_t eventId, Cursor& ec) {
                    LcfCommonEvent e;
                    e.id = eventId;
                    const bool fine = readStruct(
                        ec,
                        [&](uint32_t field, std::span<const uint8_t> fp) {
                            // No return is needed here: a name falls through to the last line,
                            // which is true for 0x01.
                            if (field == 0x01) e.name = textField(fp);
                            if (field == 0x0B) return intField(fp, e.trigger);
                            return field != 0x16 || readCommands(fp, e.commands, error);
                        },
                        error);
                    if (fine) read.push_back(std::move(e));
                    return fine;
                },
                error);
        },
        error);
    if (!ok) return false;
    events = std::move(read);
    return true;
}

// The body is not one struct but a sequence without chunk ids: a map count, an id and a struct for
// each map, the order list, one more number, then the start struct. The parts must therefore be
// read in this order, with nothing skipped.
bool readLcfMapTree(std::span<const uint8_t> file, LcfMapTree& tree, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, "LcfMapTree", error)) return false;
    LcfMapTree t;
    uint32_t count = 0;
    // Each map needs at least one byte, so a count above the bytes left is refused before the loop
    // starts.
    if (!c.number(count) || count > c.left()) return error = "map tree without a map count", false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (!c.number(id)) return error = "map tree cut short", false;
        LcfMapInfo info;
        info.id = asInt(id);
        // The struct is read from the shared cursor, not from a payload of its own, so the next
        // map's id is expected right where this struct ends.
        const bool ok = readStruct(
            c,
            [&](uint32_t field, std::span<const uint8_t> p) {
                switch (field) {
                    case 0x01: info.name = textField(p); return true;
                    case 0x02: return intField(p, info.parent);
                    case 0x04: return intField(p, info.type);
                    default: return true;
                }
            },
            error);
        if (!ok) return false;
        t.maps.push_back(std::move(info));
    }
    // The tree order and the active node come before the start position.
    uint32_t orderCount = 0, skipped = 0;
    // The order's values are not kept, but they have to be read one by one: numbers vary in
    // length, so their total size isn't known beforehand.
    if (!c.number(orderCount) || orderCount > c.left()) return error = "map tree order cut short", false;
    for (uint32_t i = 0; i < orderCount; ++i)
        if (!c.number(skipped)) return error = "map tree order cut short", false;
    if (!c.number(skipped)) return error = "map tree cut short before the start position", false;
    const bool ok = readStruct(
        c,
        [&](uint32_t field, std::span<const uint8_t> p) {
            switch (field) {
                case 0x01: return intField(p, t.startMap);
                case 0x02: return intField(p, t.startX);
                case 0x03: return intField(p, t.startY);
                default: return true;
            }
        },
        error);
    if (!ok) return false;
    tree = std::move(t);
    return true;
}

// Takes the actors from chunk 0x0B and the starting members from chunk 0x16 of the database. The
// party is replaced only after the whole file has been read without error.
bool readLcfParty(std::span<const uint8_t> file, LcfParty& party, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, "LcfDataBase", error)) return false;
    LcfParty read;
    // This stands when the file has no member list. A list that is present replaces it, even an
    // empty one.
    read.members = {1};
    const bool ok = readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            if (id == 0x0B) {
                return readArray(
                    p,
                    [&](int32_t actorId, Cursor& ac) {
                        LcfActor actor;
                        const bool fine = readStruct(
                            ac,
                            [&](uint32_t field, std::span<const uint8_t> fp) {
                                if (field == 0x01) actor.name = textField(fp);
                                if (field == 0x03) actor.charset = textField(fp);
                                if (field == 0x04) return intField(fp, actor.charsetIndex);
                                return true;
                            },
                            error);
                        // The id is the key, so a second actor with the same id replaces the
                        // first.
                        if (fine) read.actors[actorId] = std::move(actor);
                        return fine;
                    },
                    error);
            }
            if (id == 0x16) {
                Cursor sc{p};
                return readStruct(
                    sc,
                    [&](uint32_t field, std::span<const uint8_t> fp) {
                        // This 0x16 is a field inside the struct and has nothing to do with the
                        // outer chunk of the same number.
                        if (field != 0x16) return true;
                        read.members.clear();
                        // Members are 16-bit values, low byte first: the bytes 01 00 03 00 give
                        // members 1 and 3. The bound i + 1 leaves out an odd last byte.
                        for (size_t i = 0; i + 1 < fp.size(); i += 2) read.members.push_back(fp[i] | fp[i + 1] << 8);
                        return true;
                    },
                    error);
            }
            return true;
        },
        error);
    if (!ok) return false;
    party = std::move(read);
    return true;
}

// Adds one command per line after those already in the list. For "ab\ncd" the first find gives 2,
// so "ab" goes out under kCommentCode; start becomes 3 and "cd" follows under
// kCommentContinuationCode. An empty comment still adds one command with empty text, and a
// trailing newline adds an empty continuation.
void appendLcfComment(std::vector<LcfEventCommand>& commands, std::string_view comment) {
    bool first = true;
    size_t start = 0;
    while (true) {
        const size_t end = comment.find('\n', start);
        // With no newline left the length is npos, and substr then takes the rest of the text.
        const size_t length = end == std::string_view::npos ? std::string_view::npos : end - start;
        commands.push_back({first ? kCommentCode : kCommentContinuationCode, 0, std::string(comment.substr(start, length)), {}});
        first = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// Writes the layout readCommands expects, field for field, so the two must change together. A
// command with code 0 inside the list would end it on reading, and those after it would be lost.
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
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

// Maps the number in each map file's name to its path. A folder that can't be opened sets ec and
// gives an empty result instead of an exception.
std::map<int32_t, std::string> listMapFiles(const std::string& folder) {
    std::map<int32_t, std::string> maps;
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(pathOf(folder), ec)) {
        std::string name = standin::textOf(entry.path().filename());
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Eleven characters are "map", four digits and ".lmu", so shorter numbers are not
        // accepted. The name was lowered first, so MAP0012.LMU matches as well.
        if (name.size() < 11 || !name.starts_with("map") || !name.ends_with(".lmu")) continue;
        // The 7 is the length of "map" and ".lmu" together: for map0012.lmu, 11 - 7 leaves the
        // four characters 0012, which become key 12.
        const std::string digits = name.substr(3, name.size() - 7);
        // At most five digits, and digits only, keep std::stoi from throwing.
        if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        maps[std::stoi(digits)] = standin::textOf(entry.path());
    }
    return maps;
}

// Returns just the two chunks that readLcfParty looks for, without a file header or a closing 0;
// the caller has to supply both.
std::vector<uint8_t> writeLcfPartyChunks(const LcfParty& party) {
    auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
    std::vector<uint8_t> actors;
    putLcfNumber(actors, uint32_t(party.actors.size()));
    for (const auto& [id, actor] : party.actors) {
        putLcfNumber(actors, uint32_t(id));
        putLcfChunk(actors, 0x01, text(actor.name));
        putLcfChunk(actors, 0x03, text(actor.charset));
        putLcfChunk(actors, 0x04, lcfNumberBytes(uint32_t(actor.charsetIndex)));
        // The 0 ends this actor's struct; without it the next actor's id would be taken for a
        // chunk id.
        actors.push_back(0);
    }
    std::vector<uint8_t> members;
    for (const int32_t m : party.members) {
        // Low byte first, the reverse of the loop in readLcfParty; a member keeps only its lower
        // 16 bits.
        members.push_back(uint8_t(m & 0xFF));
        members.push_back(uint8_t((m >> 8) & 0xFF));
    }
    std::vector<uint8_t> system;
    // The member count goes before the list. readLcfParty ignores it and takes the number of
    // members from the size of chunk 0x16.
    putLcfChunk(system, 0x15, lcfNumberBytes(uint32_t(party.members.size())));
    putLcfChunk(system, 0x16, members);
    system.push_back(0);
    std::vector<uint8_t> out;
    putLcfChunk(out, 0x0B, actors);
    putLcfChunk(out, 0x16, system);
    return out;
}

// Must keep the sequence readLcfMapTree walks through: maps, order list, one number, start struct.
std::vector<uint8_t> writeLcfMapTree(const LcfMapTree& tree) {
    std::vector<uint8_t> out;
    const std::string header = "LcfMapTree";
    putLcfNumber(out, uint32_t(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    putLcfNumber(out, uint32_t(tree.maps.size()));
    for (const LcfMapInfo& m : tree.maps) {
        putLcfNumber(out, uint32_t(m.id));
        putLcfChunk(out, 0x01, std::vector<uint8_t>(m.name.begin(), m.name.end()));
        putLcfChunk(out, 0x02, lcfNumberBytes(uint32_t(m.parent)));
        putLcfChunk(out, 0x04, lcfNumberBytes(uint32_t(m.type)));
        out.push_back(0);
    }
    // The order list repeats the ids in the order of tree.maps, and the 0 after it fills the
    // active node's place. Reading skips both, so an order or active node from a file that was
    // read is not carried over.
    putLcfNumber(out, uint32_t(tree.maps.size()));
    for (const LcfMapInfo& m : tree.maps) putLcfNumber(out, uint32_t(m.id));
    putLcfNumber(out, 0);
    putLcfChunk(out, 0x01, lcfNumberBytes(uint32_t(tree.startMap)));
    putLcfChunk(out, 0x02, lcfNumberBytes(uint32_t(tree.startX)));
    putLcfChunk(out, 0x03, lcfNumberBytes(uint32_t(tree.startY)));
    out.push_back(0);
    return out;
}

}  // namespace standin
