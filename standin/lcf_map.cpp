// Map files (MapNNNN.lmu): the map's size, chipset and panorama, its two tile
// layers and its events (the first page's graphic, every page's script), read
// and written; and the map files of a game folder.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/limits.h"
#include "standin/encoding.h"
#include "standin/lcf.h"
#include "standin/lcf_fields.h"

namespace standin {

namespace {

using namespace lcf_fields;

// The map's own chunks besides its plain fields.
constexpr uint32_t kEventsChunk = 0x51;       // the events: an array of event structs
// An event's chunks besides its plain fields, and its pages' (an array).
constexpr uint32_t kPagesChunk = 0x05;
constexpr uint32_t kPageTriggerChunk = 0x21;  // 0 action key, 1 and 2 touch, 3 autorun, 4 parallel process
// Holds the script's size in bytes and is written just before the script. Reading passes over it,
// since the script chunk has its own length.
constexpr uint32_t kPageScriptLengthChunk = 0x33;
constexpr uint32_t kPageScriptChunk = 0x34;

// The same tables serve readRecord and writeFields, so an entry added here is both read and
// written.
constexpr Field<LcfMap> kMapFields[] = {
    field<&LcfMap::chipsetId>(0x01),
    field<&LcfMap::width>(0x02),
    field<&LcfMap::height>(0x03),
    field<&LcfMap::scrollType>(0x0B),
    field<&LcfMap::panorama>(0x1F),
    field<&LcfMap::panoramaName>(0x20),
};
// The pages are not in this table because they are an array, which readEvent and writeLcfMap
// handle themselves.
constexpr Field<LcfEvent> kEventFields[] = {
    field<&LcfEvent::name>(0x01),
    field<&LcfEvent::x>(0x02),
    field<&LcfEvent::y>(0x03),
};
// The first page's graphic (the trigger and the script are written only).
constexpr Field<LcfEvent> kPageFields[] = {
    field<&LcfEvent::charset>(0x15),
    field<&LcfEvent::charsetIndex>(0x16),
    field<&LcfEvent::direction>(0x17),
    field<&LcfEvent::pattern>(0x18),
};
constexpr Field<LcfEventScripts> kEventScriptFields[] = {field<&LcfEventScripts::name>(0x01)};
// The trigger is read through this table only. kPageFields lacks it, so readLcfMap leaves an
// event's trigger at its default.
constexpr Field<LcfPageScript> kPageScriptFields[] = {field<&LcfPageScript::trigger>(kPageTriggerChunk)};

// Tiles are 16-bit values, low byte first: 34 12 becomes 0x1234. The number of tiles follows from
// the payload alone, and an odd last byte is dropped, so 5 bytes give 2 tiles.
std::vector<uint16_t> layer(std::span<const uint8_t> payload) {
    std::vector<uint16_t> tiles(payload.size() / 2);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = uint16_t(payload[2 * i] | (payload[2 * i + 1] << 8));
    return tiles;
}

// Later pages are parsed as well, so that the cursor reaches the next page and a damaged one fails
// the read, but their values are thrown away with the local copy.
bool readPage(Cursor& c, LcfEvent& e, bool first, std::string& error) {
    // Starting from a copy of the event keeps its id, name and position when the whole object is
    // assigned back.
    LcfEvent page = e;
    const bool ok = readRecord(c, kPageFields, page, error);
    if (ok && first) {
        e = page;
        e.hasPage = true;
    }
    return ok;
}

// Fields in the table are filled by readRecord, and the callback deals with the pages.
bool readEvent(Cursor& c, LcfEvent& e, std::string& error) {
    return readRecord(c, kEventFields, e, error, [&](uint32_t id, std::span<const uint8_t> p) {
        if (id != kPagesChunk) return true;
        bool first = true;
        return readArray(
            p,
            [&](int32_t, Cursor& pc) {
                const bool ok = readPage(pc, e, first, error);
                // The first page is the first in the array, whatever its id.
                first = false;
                return ok;
            },
            error);
    });
}

// Unlike readEvent, this keeps all the pages, each with its id, trigger and commands, and leaves
// the graphics out.
bool readEventScripts(Cursor& c, LcfEventScripts& e, std::string& error) {
    return readRecord(c, kEventScriptFields, e, error, [&](uint32_t id, std::span<const uint8_t> p) {
        if (id != kPagesChunk) return true;
        return readArray(
            p,
            [&](int32_t pageId, Cursor& pc) {
                LcfPageScript page;
                page.page = pageId;
                const bool ok = readRecord(
                    pc, kPageScriptFields, page, error, [&](uint32_t field, std::span<const uint8_t> fp) {
                        return field != kPageScriptChunk || readCommands(fp, page.commands, error);
                    });
                if (ok) e.pages.push_back(std::move(page));
                return ok;
            },
            error);
    });
}

// Writes exactly count tiles, two bytes each: a short layer is filled up with 0 and a long one is
// cut. Three tiles with a count of 4 give 8 bytes, the last two 0.
std::vector<uint8_t> layerBytes(const std::vector<uint16_t>& tiles, size_t count) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t t = i < tiles.size() ? tiles[i] : 0;
        out.push_back(uint8_t(t & 0xFF));
        out.push_back(uint8_t(t >> 8));
    }
    return out;
}

}  // namespace

// Builds the map in a local object and moves it out at the end, so the caller's map is unchanged
// on failure.
bool readLcfMap(std::span<const uint8_t> file, LcfMap& map, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, kMapHeader, error)) return false;
    LcfMap m;
    // A map file always holds both layers and the events, and ends with the
    // struct's 0: a file cut where a chunk ends reads otherwise as a flat,
    // empty map.
    bool lower = false, upper = false, events = false, ended = false;
    const bool ok = readRecord(
        c, kMapFields, m, error,
        [&](uint32_t id, std::span<const uint8_t> p) {
            switch (id) {
                // The flags record that a chunk was present, not that it held anything: an empty
                // layer passes the checks below.
                case kMapLowerLayerChunk: lower = true; m.lower = layer(p); return true;
                case kMapUpperLayerChunk: upper = true; m.upper = layer(p); return true;
                case kEventsChunk:
                    events = true;
                    return readArray(
                        p,
                        [&](int32_t eventId, Cursor& ec) {
                            LcfEvent e;
                            e.id = eventId;
                            if (!readEvent(ec, e, error)) return false;
                            m.events.push_back(std::move(e));
                            return true;
                        },
                        error);
                default: return true;
            }
        },
        &ended);
    if (!ok) return false;
    // These checks run only after a clean read, so a more precise error from inside a chunk is not
    // overwritten. They go in file order, so the message names the first part that is absent.
    if (!lower) return error = "the file is cut short: it ends before the lower layer (chunk 0x47)", false;
    if (!upper) return error = "the file is cut short: it ends before the upper layer (chunk 0x48)", false;
    if (!events) return error = "the file is cut short: it ends before the events (chunk 0x51)", false;
    if (!ended) return error = "the file is cut short: it lacks the map's final 0 byte", false;
    // Zero and kMaxLcfMapSide itself are both allowed.
    if (m.width < 0 || m.height < 0 || m.width > host::kMaxLcfMapSide || m.height > host::kMaxLcfMapSide)
        return error = "map size out of range", false;
    map = std::move(m);
    return true;
}

// Reads only the events array and makes none of readLcfMap's checks for layers, size or final 0.
bool readLcfMapScripts(std::span<const uint8_t> file, std::vector<LcfEventScripts>& events, std::string& error) {
    std::vector<LcfEventScripts> read;
    const bool ok = readFileArray(file, kMapHeader, kEventsChunk, error, [&](int32_t eventId, Cursor& ec) {
        LcfEventScripts e;
        e.id = eventId;
        if (!readEventScripts(ec, e, error)) return false;
        read.push_back(std::move(e));
        return true;
    });
    if (!ok) return false;
    events = std::move(read);
    return true;
}

// Both layers and the events chunk are written even when empty, because readLcfMap refuses a file
// without them. The extra chunks go between the plain fields and the layers, in the order given.
std::vector<uint8_t> writeLcfMap(const LcfMap& map, const std::vector<LcfChunk>& extraBeforeLayers) {
    std::vector<uint8_t> out;
    putHeader(out, kMapHeader);
    writeFields(out, kMapFields, map, Written::unlessDefault);
    for (const LcfChunk& chunk : extraBeforeLayers) putLcfChunk(out, chunk.id, chunk.data);
    // A negative side counts as 0, and the product is taken in size_t. A 20 x 15 map has 300
    // tiles, so each layer takes 600 bytes.
    const size_t tiles = size_t(std::max(map.width, 0)) * size_t(std::max(map.height, 0));
    putLcfChunk(out, kMapLowerLayerChunk, layerBytes(map.lower, tiles));
    putLcfChunk(out, kMapUpperLayerChunk, layerBytes(map.upper, tiles));

    std::vector<uint8_t> events;
    putLcfNumber(events, uint32_t(map.events.size()));
    for (const LcfEvent& e : map.events) {
        putLcfNumber(events, uint32_t(e.id));
        writeFields(events, kEventFields, e, Written::unlessDefault);
        std::vector<uint8_t> pages;
        // An event holds one page at most, so the array's count is 1 or 0, and that page gets id
        // 1.
        putLcfNumber(pages, e.hasPage ? 1 : 0);
        if (e.hasPage) {
            putLcfNumber(pages, 1);
            writeFields(pages, kPageFields, e, Written::unlessDefault);
            if (e.trigger != 0) putInt(pages, kPageTriggerChunk, e.trigger);
            // The script is encoded first because its size has to go out ahead of it. A page
            // without commands gets neither chunk.
            if (!e.commands.empty()) {
                const std::vector<uint8_t> script = writeLcfCommands(e.commands);
                putInt(pages, kPageScriptLengthChunk, int32_t(script.size()));
                putLcfChunk(pages, kPageScriptChunk, script);
            }
            // Three levels each end in their own 0: the page here, the event after its pages
            // chunk, and the map at the very end, where readLcfMap checks for it.
            pages.push_back(0);
        }
        putLcfChunk(events, kPagesChunk, pages);
        events.push_back(0);
    }
    putLcfChunk(out, kEventsChunk, events);
    out.push_back(0);
    return out;
}

// Keys are the numbers themselves, so map0012.lmu and map00012.lmu share key 12 and the one listed
// later stays.
std::map<int32_t, std::string> listMapFiles(const std::string& folder) {
    std::map<int32_t, std::string> maps;
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(pathOf(folder), ec)) {
        std::string name = standin::textOf(entry.path().filename());
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which bytes above 127 can be in a plain char.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name.size() < 11 || !name.starts_with("map") || !name.ends_with(".lmu")) continue;
        const std::string digits = name.substr(3, name.size() - 7);
        if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // The path is taken from the entry, not from the lowered name, so it still opens where
        // file names are case-sensitive.
        maps[std::stoi(digits)] = standin::textOf(entry.path());
    }
    return maps;
}

}  // namespace standin
