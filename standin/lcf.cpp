/*
 * Turns map and database files into records, and records back into bytes. A reader checks the
 * header, then walks the top struct's chunks; a callback picks payloads by id and descends into
 * arrays of events, pages, actors or chipsets, passing one error string through the levels. The
 * result grows in a local record moved out at the end, so a failed read leaves the caller's record
 * unchanged. The writers work from the inside out, because a chunk's length precedes its data:
 * pages are finished before events, events before the file.
 */
#include "standin/lcf.h"

#include "host/limits.h"
#include "standin/lcf_chunks.h"

#include <algorithm>
#include <string_view>

namespace standin {

namespace {

// ---------------------------------------------------------------- reading

using namespace lcf_detail;

// Tiles are 16-bit numbers, low byte first: the bytes 88 13 give 0x1388, or 5000. The count comes
// from the payload, not from the map's size, and an odd last byte is dropped by the division.
std::vector<uint16_t> layer(std::span<const uint8_t> payload) {
    std::vector<uint16_t> tiles(payload.size() / 2);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = uint16_t(payload[2 * i] | (payload[2 * i + 1] << 8));
    return tiles;
}

bool readPage(Cursor& c, LcfEvent& e, bool first, std::string& error) {
    // The page is read into a copy, so that one that fails or is not the first leaves the event
    // alone; chunks it lacks keep the values the event already holds. Later pages are still read,
    // since the next item starts where they end on the array's cursor.
    LcfEvent page = e;
    const bool ok = readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            switch (id) {
                case 0x15: page.charset = textField(p); return true;
                case 0x16: return intField(p, page.charsetIndex);
                case 0x17: return intField(p, page.direction);
                case 0x18: return intField(p, page.pattern);
                default: return true;
            }
        },
        error);
    if (ok && first) {
        e = page;
        e.hasPage = true;
    }
    return ok;
}

bool readEvent(Cursor& c, LcfEvent& e, std::string& error) {
    return readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            switch (id) {
                case 0x01: e.name = textField(p); return true;
                case 0x02: return intField(p, e.x);
                case 0x03: return intField(p, e.y);
                case 0x05: {
                    // Cleared after the first item whatever its outcome, so the second page and
                    // those after it are read and dropped; an empty array leaves hasPage false.
                    bool first = true;
                    return readArray(
                        p,
                        [&](int32_t, Cursor& pc) {
                            const bool ok = readPage(pc, e, first, error);
                            first = false;
                            return ok;
                        },
                        error);
                }
                default: return true;
            }
        },
        error);
}

// ---------------------------------------------------------------- writing

void putText(std::vector<uint8_t>& out, uint32_t id, const std::string& text) {
    putLcfChunk(out, id, std::vector<uint8_t>(text.begin(), text.end()));
}

// A negative value is written as its unsigned 32-bit pattern and takes five bytes: -1 becomes 8F
// FF FF FF 7F.
void putInt(std::vector<uint8_t>& out, uint32_t id, int32_t value) {
    putLcfChunk(out, id, lcfNumberBytes(uint32_t(value)));
}

std::vector<uint8_t> layerBytes(const std::vector<uint16_t>& tiles, size_t count) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) {
        // A layer shorter than the map is filled up with 0 and a longer one is cut at count, so
        // the chunk is 2 * count bytes long whatever the vector holds.
        const uint16_t t = i < tiles.size() ? tiles[i] : 0;
        out.push_back(uint8_t(t & 0xFF));
        out.push_back(uint8_t(t >> 8));
    }
    return out;
}

void putHeader(std::vector<uint8_t>& out, std::string_view header) {
    putLcfNumber(out, uint32_t(header.size()));
    out.insert(out.end(), header.begin(), header.end());
}

}  // namespace

bool readLcfMap(std::span<const uint8_t> file, LcfMap& map, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, "LcfMapUnit", error)) return false;
    LcfMap m;
    // A map file always holds both layers and the events, and ends with the
    // struct's 0: a file cut where a chunk ends reads otherwise as a flat,
    // empty map.
    bool lower = false, upper = false, events = false, ended = false;
    const bool ok = readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            lower = lower || id == 0x47;
            upper = upper || id == 0x48;
            events = events || id == 0x51;
            switch (id) {
                case 0x01: return intField(p, m.chipsetId);
                case 0x02: return intField(p, m.width);
                case 0x03: return intField(p, m.height);
                case 0x0B: return intField(p, m.scrollType);
                case 0x1F: {
                    int32_t on = 0;
                    if (!intField(p, on)) return false;
                    m.panorama = on != 0;
                    return true;
                }
                case 0x20: m.panoramaName = textField(p); return true;
                case 0x47: m.lower = layer(p); return true;
                case 0x48: m.upper = layer(p); return true;
                case 0x51:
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
        error, &ended);
    if (!ok) return false;
    // The checks follow the order in which writeLcfMap puts the chunks, so the message names the
    // first one missing. The comma sets error before false is returned.
    if (!lower) return error = "the file is cut short: it ends before the lower layer (chunk 0x47)", false;
    if (!upper) return error = "the file is cut short: it ends before the upper layer (chunk 0x48)", false;
    if (!events) return error = "the file is cut short: it ends before the events (chunk 0x51)", false;
    if (!ended) return error = "the file is cut short: it lacks the map's final 0 byte", false;
    if (m.width < 0 || m.height < 0 || m.width > host::kMaxLcfMapSide || m.height > host::kMaxLcfMapSide)
        return error = "map size out of range", false;
    map = std::move(m);
    return true;
}

bool readLcfDatabase(std::span<const uint8_t> file, LcfDatabase& database, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, "LcfDataBase", error)) return false;
    LcfDatabase db;
    const bool ok = readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            if (id == 0x0B)
                return readArray(
                    p,
                    [&](int32_t actorId, Cursor& ac) {
                        std::string name;
                        const bool read = readStruct(
                            ac,
                            [&](uint32_t field, std::span<const uint8_t> fp) {
                                if (field == 0x01) name = textField(fp);
                                return true;
                            },
                            error);
                        // Stored after the whole struct has been read: an actor without a name
                        // chunk gets an empty name, and a repeated id keeps the later one.
                        if (read) db.actorNames[actorId] = name;
                        return read;
                    },
                    error);
            if (id != 0x14) return true;
            return readArray(
                p,
                [&](int32_t chipsetId, Cursor& cc) {
                    LcfChipset chipset;
                    const bool read = readStruct(
                        cc,
                        [&](uint32_t field, std::span<const uint8_t> fp) {
                            if (field == 0x01) chipset.name = textField(fp);
                            if (field == 0x02) chipset.graphic = textField(fp);
                            return true;
                        },
                        error);
                    if (read) db.chipsets[chipsetId] = chipset;
                    return read;
                },
                error);
        },
        error);
    if (!ok) return false;
    database = std::move(db);
    return true;
}

// The value is split into groups of 7 bits, lowest first, then put out in reverse with the top bit
// set on each group but the last: 300 gives the groups 2C and 02, so the bytes 82 2C. The do-while
// gives 0 its one byte, and 32 bits fill at most five groups.
std::vector<uint8_t> lcfNumberBytes(uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    std::vector<uint8_t> out;
    for (int i = n - 1; i >= 0; --i) out.push_back(uint8_t(groups[i] | (i > 0 ? 0x80 : 0)));
    return out;
}

void putLcfNumber(std::vector<uint8_t>& out, uint32_t value) {
    const std::vector<uint8_t> bytes = lcfNumberBytes(value);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The length lets a reader step over an id it does not know. A chunk 0x02 holding the number 300
// comes out as 02 02 82 2C: id, length, data.
void putLcfChunk(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& data) {
    putLcfNumber(out, id);
    putLcfNumber(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> writeLcfMap(const LcfMap& map, const std::vector<LcfChunk>& extraBeforeLayers) {
    std::vector<uint8_t> out;
    putHeader(out, "LcfMapUnit");
    // A value equal to the default is left out, and the reader's new LcfMap supplies it. The
    // numbers here must therefore match the record's defaults in lcf.h, or a value left out reads
    // back as another.
    if (map.chipsetId != 1) putInt(out, 0x01, map.chipsetId);
    if (map.width != 20) putInt(out, 0x02, map.width);
    if (map.height != 15) putInt(out, 0x03, map.height);
    if (map.scrollType != 0) putInt(out, 0x0B, map.scrollType);
    if (map.panorama) putInt(out, 0x1F, 1);
    if (!map.panoramaName.empty()) putText(out, 0x20, map.panoramaName);
    for (const LcfChunk& chunk : extraBeforeLayers) putLcfChunk(out, chunk.id, chunk.data);
    // Negative sides count as 0 before the conversion, which would otherwise make them huge; the
    // product is taken in size_t, not in int.
    const size_t tiles = size_t(std::max(map.width, 0)) * size_t(std::max(map.height, 0));
    // Both layers are written even when empty, as readLcfMap refuses a map without them.
    putLcfChunk(out, 0x47, layerBytes(map.lower, tiles));
    putLcfChunk(out, 0x48, layerBytes(map.upper, tiles));

    std::vector<uint8_t> events;
    putLcfNumber(events, uint32_t(map.events.size()));
    for (const LcfEvent& e : map.events) {
        putLcfNumber(events, uint32_t(e.id));
        if (!e.name.empty()) putText(events, 0x01, e.name);
        if (e.x != 0) putInt(events, 0x02, e.x);
        if (e.y != 0) putInt(events, 0x03, e.y);
        std::vector<uint8_t> pages;
        // An array starts with its count, and each item with its id: one page begins 01 01, while
        // no page gives the single byte 00.
        putLcfNumber(pages, e.hasPage ? 1 : 0);
        if (e.hasPage) {
            putLcfNumber(pages, 1);
            if (!e.charset.empty()) putText(pages, 0x15, e.charset);
            if (e.charsetIndex != 0) putInt(pages, 0x16, e.charsetIndex);
            if (e.direction != 2) putInt(pages, 0x17, e.direction);
            if (e.pattern != 1) putInt(pages, 0x18, e.pattern);
            if (e.trigger != 0) putInt(pages, 0x21, e.trigger);
            if (!e.commands.empty()) {
                const std::vector<uint8_t> script = writeLcfCommands(e.commands);
                putInt(pages, 0x33, int32_t(script.size()));
                putLcfChunk(pages, 0x34, script);
            }
            // Ends the page's struct; the 0 after the pages chunk ends the event's, and the one
            // after the events chunk the map's, which readLcfMap insists on.
            pages.push_back(0);
        }
        putLcfChunk(events, 0x05, pages);
        events.push_back(0);
    }
    putLcfChunk(out, 0x51, events);
    out.push_back(0);
    return out;
}

std::vector<uint8_t> writeLcfDatabase(const LcfDatabase& database) {
    std::vector<uint8_t> out;
    putHeader(out, "LcfDataBase");
    if (!database.actorNames.empty()) {
        std::vector<uint8_t> actors;
        putLcfNumber(actors, uint32_t(database.actorNames.size()));
        for (const auto& [id, name] : database.actorNames) {
            putLcfNumber(actors, uint32_t(id));
            putText(actors, 0x01, name);
            actors.push_back(0);
        }
        putLcfChunk(out, 0x0B, actors);
    }
    std::vector<uint8_t> chipsets;
    putLcfNumber(chipsets, uint32_t(database.chipsets.size()));
    for (const auto& [id, chipset] : database.chipsets) {
        putLcfNumber(chipsets, uint32_t(id));
        putText(chipsets, 0x01, chipset.name);
        putText(chipsets, 0x02, chipset.graphic);
        chipsets.push_back(0);
    }
    putLcfChunk(out, 0x14, chipsets);
    // No 0 closes the top struct, so that the chunks of writeLcfPartyChunks can be appended.
    return out;
}

}  // namespace standin
