// standin/lcf_fields.h: the stand-in's readers and writers of the runtime's
// data files (lcf_map.cpp, lcf_database.cpp, lcf_map_tree.cpp) describe each
// record's plain chunks once, as a table of fields (chunk id and member), and
// read and write them through it; a field's default is the record's own
// (standin/lcf.h). Not for other users.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/lcf_chunks.h"
#include "standin/lcf.h"

namespace standin::lcf_fields {

using namespace host::lcf;

// Which fields a writer writes: all of them, or only those that differ from
// the record's default (as the editor leaves defaults out).
enum class Written { all, unlessDefault };

inline void putText(std::vector<uint8_t>& out, uint32_t id, const std::string& text) {
    putLcfChunk(out, id, std::vector<uint8_t>(text.begin(), text.end()));
}

inline void putInt(std::vector<uint8_t>& out, uint32_t id, int32_t value) {
    putLcfChunk(out, id, lcfNumberBytes(uint32_t(value)));
}

// One chunk of a record, made by field<&Record::member>(id): a number, a
// text, or a truth value stored as a number (written as 1 when true). Each
// field reads and writes its own member, of its own type.
template <typename Record>
struct Field {
    uint32_t id;
    bool (*read)(Record& record, std::span<const uint8_t> payload);  // false: the number cannot be read
    void (*write)(std::vector<uint8_t>& out, uint32_t id, const Record& record, Written written);
};

template <typename Member>
struct MemberOf;
template <typename Record, typename Value>
struct MemberOf<Value Record::*> {
    using RecordType = Record;
    using ValueType = Value;
};

template <auto member>
constexpr Field<typename MemberOf<decltype(member)>::RecordType> field(uint32_t id) {
    using Record = typename MemberOf<decltype(member)>::RecordType;
    using Value = typename MemberOf<decltype(member)>::ValueType;
    static_assert(std::is_same_v<Value, int32_t> || std::is_same_v<Value, std::string> || std::is_same_v<Value, bool>);
    return {id,
            [](Record& record, std::span<const uint8_t> payload) {
                if constexpr (std::is_same_v<Value, std::string>) {
                    record.*member = textField(payload);
                    return true;
                } else if constexpr (std::is_same_v<Value, bool>) {
                    int32_t on = 0;
                    if (!intField(payload, on)) return false;
                    record.*member = on != 0;
                    return true;
                } else {
                    return intField(payload, record.*member);
                }
            },
            [](std::vector<uint8_t>& out, uint32_t chunk, const Record& record, Written written) {
                static const Record defaults{};
                if (written == Written::unlessDefault && record.*member == defaults.*member) return;
                if constexpr (std::is_same_v<Value, std::string>)
                    putText(out, chunk, record.*member);
                else if constexpr (std::is_same_v<Value, bool>)
                    putInt(out, chunk, record.*member ? 1 : 0);
                else
                    putInt(out, chunk, record.*member);
            }};
}

// A table, or a part of one; the record's type is taken from the record.
template <typename Record>
using Fields = std::type_identity_t<std::span<const Field<Record>>>;

// Reads chunk `id` into `record` when the table has it: true when it does,
// with `ok` false for a number that cannot be read.
template <typename Record>
bool readField(Fields<Record> fields, Record& record, uint32_t id, std::span<const uint8_t> payload, bool& ok) {
    for (const Field<Record>& f : fields) {
        if (f.id != id) continue;
        ok = f.read(record, payload);
        return true;
    }
    return false;
}

// A struct whose chunks the table reads; every other chunk goes to
// other(id, payload) (which returns false on a chunk it cannot read).
template <typename Record, typename Other>
bool readRecord(Cursor& c, Fields<Record> fields, Record& record, std::string& error, Other other,
                bool* endedByZero = nullptr) {
    return readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> payload) {
            bool ok = true;
            if (readField(fields, record, id, payload, ok)) return ok;
            return other(id, payload);
        },
        error, endedByZero);
}

template <typename Record>
bool readRecord(Cursor& c, Fields<Record> fields, Record& record, std::string& error) {
    return readRecord(c, fields, record, error, [](uint32_t, std::span<const uint8_t>) { return true; });
}

// An array of structs (a count, then per item its id and its struct), each
// read through the table into records[id]; a later item of the same id
// replaces an earlier one.
template <typename Record>
bool readRecords(std::span<const uint8_t> payload, Fields<Record> fields, std::map<int32_t, Record>& records,
                 std::string& error) {
    return readArray(
        payload,
        [&](int32_t id, Cursor& c) {
            Record record;
            const bool read = readRecord(c, fields, record, error);
            if (read) records[id] = std::move(record);
            return read;
        },
        error);
}

// The items of the array in chunk `arrayChunk` of a file's top struct, each
// to visit(id, cursor); the file's other chunks are passed over.
template <typename Visit>
bool readFileArray(std::span<const uint8_t> file, std::string_view header, uint32_t arrayChunk, std::string& error,
                   Visit visit) {
    Cursor c{file};
    if (!readHeader(c, header, error)) return false;
    return readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> p) { return id != arrayChunk || readArray(p, visit, error); },
        error);
}

// ---------------------------------------------------------------- writing

inline void putHeader(std::vector<uint8_t>& out, std::string_view header) {
    putLcfNumber(out, uint32_t(header.size()));
    out.insert(out.end(), header.begin(), header.end());
}

// The table's fields of `record`, in the table's order.
template <typename Record>
void writeFields(std::vector<uint8_t>& out, Fields<Record> fields, const Record& record, Written written) {
    for (const Field<Record>& f : fields) f.write(out, f.id, record, written);
}

// ---------------------------------------------------------------- event commands

// An event command list (a page's chunk 0x34, a common event's chunk 0x16):
// code, indent, text (length + bytes), parameter count, parameters; a code of
// 0 ends the list. Both the map's and the database's readers use it.
bool readCommands(std::span<const uint8_t> payload, std::vector<LcfEventCommand>& commands, std::string& error);

}  // namespace standin::lcf_fields
