// The map tree (RPG_RT.lmt): every map's name, parent and kind, and the
// party's start position, read and written.
#include "standin/lcf.h"
#include "standin/lcf_fields.h"

namespace standin {

namespace {

using namespace lcf_fields;

constexpr Field<LcfMapInfo> kMapInfoFields[] = {
    field<&LcfMapInfo::name>(0x01),
    field<&LcfMapInfo::parent>(0x02),
    field<&LcfMapInfo::type>(0x04),
};
// The start position's struct, after the tree order and the active node.
constexpr Field<LcfMapTree> kStartFields[] = {
    field<&LcfMapTree::startMap>(0x01),
    field<&LcfMapTree::startX>(0x02),
    field<&LcfMapTree::startY>(0x03),
};

}  // namespace

bool readLcfMapTree(std::span<const uint8_t> file, LcfMapTree& tree, std::string& error) {
    Cursor c{file};
    if (!readHeader(c, kMapTreeHeader, error)) return false;
    LcfMapTree t;
    uint32_t count = 0;
    if (!c.number(count) || count > c.left()) return error = "map tree without a map count", false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (!c.number(id)) return error = "map tree cut short", false;
        LcfMapInfo info;
        info.id = asInt(id);
        if (!readRecord(c, kMapInfoFields, info, error)) return false;
        t.maps.push_back(std::move(info));
    }
    // The tree order and the active node come before the start position.
    uint32_t orderCount = 0, skipped = 0;
    if (!c.number(orderCount) || orderCount > c.left()) return error = "map tree order cut short", false;
    for (uint32_t i = 0; i < orderCount; ++i)
        if (!c.number(skipped)) return error = "map tree order cut short", false;
    if (!c.number(skipped)) return error = "map tree cut short before the start position", false;
    if (!readRecord(c, kStartFields, t, error)) return false;
    tree = std::move(t);
    return true;
}

std::vector<uint8_t> writeLcfMapTree(const LcfMapTree& tree) {
    std::vector<uint8_t> out;
    putHeader(out, kMapTreeHeader);
    putLcfNumber(out, uint32_t(tree.maps.size()));
    for (const LcfMapInfo& m : tree.maps) {
        putLcfNumber(out, uint32_t(m.id));
        writeFields(out, kMapInfoFields, m, Written::all);
        out.push_back(0);
    }
    putLcfNumber(out, uint32_t(tree.maps.size()));
    for (const LcfMapInfo& m : tree.maps) putLcfNumber(out, uint32_t(m.id));
    putLcfNumber(out, 0);
    writeFields(out, kStartFields, tree, Written::all);
    out.push_back(0);
    return out;
}

}  // namespace standin
