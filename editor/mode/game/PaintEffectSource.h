#pragma once
// The game's paint-effects table as the creature editor reads it: each entry a name with the
// FNV-1 ids (lower-cased text) of its name, material and group. The graphics that own the
// table install a reader; without one there is no table. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

struct cPaintEffectEntry
{
    std::string mName;
    uint32_t mNameId = 0;
    uint32_t mMaterialId = 0;
    uint32_t mGroupId = 0;
};

// Copies the table's entries in table order; false when there is no table.
using PaintEffectReader = bool (*)(std::vector<cPaintEffectEntry>& out);
void SetPaintEffectReader(PaintEffectReader reader);
// The entries (empty without a table); false when there is no table.
bool ReadPaintEffects(std::vector<cPaintEffectEntry>& out);

// The entry whose name id is the lower-cased text's, or null.
const cPaintEffectEntry* FindPaintEffectByName(const std::vector<cPaintEffectEntry>& table, const char* name);
// The first entry whose material id is the id, or null.
const cPaintEffectEntry* FindPaintEffectByMaterial(const std::vector<cPaintEffectEntry>& table, uint32_t materialId);
