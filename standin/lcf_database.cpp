// The database (RPG_RT.ldb): the actors and the initial party, the chipsets'
// graphics and the common events with their scripts, read and written.
#include <map>

#include "standin/lcf.h"
#include "standin/lcf_fields.h"

namespace standin {

namespace {

using namespace lcf_fields;

constexpr uint32_t kActorsChunk = 0x0B;        // an array of actor structs
constexpr uint32_t kChipsetsChunk = 0x14;      // an array of chipset structs
constexpr uint32_t kSystemChunk = 0x16;        // the system struct
constexpr uint32_t kCommonEventsChunk = 0x19;  // an array of common event structs
// The system's initial party: its size, and the actor ids as 16-bit numbers.
constexpr uint32_t kPartySizeChunk = 0x15;
constexpr uint32_t kPartyChunk = 0x16;
// The same number as the system struct and its party: an id has meaning only within its own
// struct, so the three do not clash.
constexpr uint32_t kCommonEventScriptChunk = 0x16;

// The actor's name first: the database's list of names reads that field only.
constexpr Field<LcfActor> kActorFields[] = {
    field<&LcfActor::name>(0x01),
    field<&LcfActor::charset>(0x03),
    field<&LcfActor::charsetIndex>(0x04),
};
constexpr std::span<const Field<LcfActor>> kActorNameField = std::span(kActorFields).first(1);
constexpr Field<LcfChipset> kChipsetFields[] = {
    field<&LcfChipset::name>(0x01),
    field<&LcfChipset::graphic>(0x02),
    field<&LcfChipset::animationType>(0x0B),
    field<&LcfChipset::animationSpeed>(0x0C),
};
// The animation fields are written only when not the default (as the editor
// leaves them out), so that databases written before them stay as they were.
constexpr std::span<const Field<LcfChipset>> kChipsetNameFields = std::span(kChipsetFields).first(2);
// Both parts are cut by position: a new entry put among the first two would shift the split
// between what is written regardless and what is left out at its default.
constexpr std::span<const Field<LcfChipset>> kChipsetAnimationFields = std::span(kChipsetFields).subspan(2);
// A common event without chunk 0x0B keeps the record's trigger, 5.
constexpr Field<LcfCommonEvent> kCommonEventFields[] = {
    field<&LcfCommonEvent::name>(0x01),
    field<&LcfCommonEvent::trigger>(0x0B),
};

}  // namespace

bool readLcfDatabase(std::span<const uint8_t> file, LcfDatabase& database, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, kDatabaseHeader, error)) return false;
    LcfDatabase db;
    const bool ok = readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            if (id == kActorsChunk) {
                std::map<int32_t, LcfActor> actors;
                // The name table is used alone, so an actor's other chunks are passed over; an
                // actor without a name still gets an entry, with an empty one.
                if (!readRecords(p, kActorNameField, actors, error)) return false;
                for (auto& [actorId, actor] : actors) db.actorNames[actorId] = std::move(actor.name);
                return true;
            }
            // For another id the left side is true and nothing is read, so the chunk is passed
            // over. Of two chipsets with the same id the later one stays.
            return id != kChipsetsChunk || readRecords(p, kChipsetFields, db.chipsets, error);
        },
        error);
    if (!ok) return false;
    database = std::move(db);
    return true;
}

bool readLcfCommonEvents(std::span<const uint8_t> file, std::vector<LcfCommonEvent>& events, std::string& error) {
    std::vector<LcfCommonEvent> read;
    const bool ok = readFileArray(file, kDatabaseHeader, kCommonEventsChunk, error, [&](int32_t eventId, Cursor& ec) {
        LcfCommonEvent e;
        e.id = eventId;
        // The plain fields go through the table, and the script arrives here as a chunk the table
        // lacks. An event enters the list once its struct is complete, in file order, and a
        // repeated id gives two entries.
        const bool fine =
            readRecord(ec, kCommonEventFields, e, error, [&](uint32_t field, std::span<const uint8_t> fp) {
                return field != kCommonEventScriptChunk || readCommands(fp, e.commands, error);
            });
        if (fine) read.push_back(std::move(e));
        return fine;
    });
    if (!ok) return false;
    events = std::move(read);
    return true;
}

bool readLcfParty(std::span<const uint8_t> file, LcfParty& party, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, kDatabaseHeader, error)) return false;
    LcfParty read;
    // Actor 1 alone stands for a database without a party chunk; a chunk that is there replaces
    // it, and an empty one leaves no members.
    read.members = {1};
    const bool ok = readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) {
            if (id == kActorsChunk) return readRecords(p, kActorFields, read.actors, error);
            if (id == kSystemChunk) {
                Cursor sc{p};
                return readStruct(
                    sc,
                    [&](uint32_t field, std::span<const uint8_t> fp) {
                        if (field != kPartyChunk) return true;
                        read.members.clear();
                        // Two bytes a member, low byte first: 02 01 gives 258. The number of
                        // members comes from the payload's length, the size chunk being passed
                        // over above, and a single byte left at the end is ignored.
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

std::vector<uint8_t> writeLcfDatabase(const LcfDatabase& database) {
    std::vector<uint8_t> out;
    putHeader(out, kDatabaseHeader);
    if (!database.actorNames.empty()) {
        std::vector<uint8_t> actors;
        putLcfNumber(actors, uint32_t(database.actorNames.size()));
        for (const auto& [id, name] : database.actorNames) {
            putLcfNumber(actors, uint32_t(id));
            // The empty charset and the 0 are fillers, as the table holds the name alone; it is
            // written even when empty.
            writeFields(actors, kActorNameField, LcfActor{name, {}, 0}, Written::all);
            actors.push_back(0);
        }
        putLcfChunk(out, kActorsChunk, actors);
    }
    std::vector<uint8_t> chipsets;
    putLcfNumber(chipsets, uint32_t(database.chipsets.size()));
    for (const auto& [id, chipset] : database.chipsets) {
        putLcfNumber(chipsets, uint32_t(id));
        writeFields(chipsets, kChipsetNameFields, chipset, Written::all);
        writeFields(chipsets, kChipsetAnimationFields, chipset, Written::unlessDefault);
        chipsets.push_back(0);
    }
    putLcfChunk(out, kChipsetsChunk, chipsets);
    // The top struct gets no closing 0, so that the output of writeLcfPartyChunks can follow.
    return out;
}

std::vector<uint8_t> writeLcfPartyChunks(const LcfParty& party) {
    std::vector<uint8_t> actors;
    putLcfNumber(actors, uint32_t(party.actors.size()));
    for (const auto& [id, actor] : party.actors) {
        putLcfNumber(actors, uint32_t(id));
        writeFields(actors, kActorFields, actor, Written::all);
        actors.push_back(0);
    }
    std::vector<uint8_t> members;
    for (const int32_t m : party.members) {
        // The low 16 bits of the id are kept, low byte first: 258 is written as 02 01. An id has
        // to lie between 0 and 65535 to read back unchanged.
        members.push_back(uint8_t(m & 0xFF));
        members.push_back(uint8_t((m >> 8) & 0xFF));
    }
    std::vector<uint8_t> system;
    putInt(system, kPartySizeChunk, int32_t(party.members.size()));
    putLcfChunk(system, kPartyChunk, members);
    // Closes the system struct nested in its chunk; the two chunks themselves go out without a 0
    // after them, since they continue the database's top struct.
    system.push_back(0);
    std::vector<uint8_t> out;
    putLcfChunk(out, kActorsChunk, actors);
    putLcfChunk(out, kSystemChunk, system);
    return out;
}

}  // namespace standin
