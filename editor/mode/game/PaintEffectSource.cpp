/*
 * Keeps the one installed table reader and searches the copies of the table that callers obtain
 * through it.
 */
#include "editor/mode/game/PaintEffectSource.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace {
PaintEffectReader gReader = nullptr;
} // namespace

void SetPaintEffectReader(PaintEffectReader reader)
{
    gReader = reader;
}

bool ReadPaintEffects(std::vector<cPaintEffectEntry>& out)
{
    // Cleared first, so a reused vector holds no old entries when no reader is installed.
    out.clear();
    return gReader && gReader(out);
}

const cPaintEffectEntry* FindPaintEffectByName(const std::vector<cPaintEffectEntry>& table, const char* name)
{
    if (!name)
        return nullptr;
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(name);
    // Only ids are compared, not the stored text, so upper and lower case match alike and the
    // first entry with the id wins.
    for (const cPaintEffectEntry& entry : table)
        if (entry.mNameId == id)
            return &entry;
    return nullptr;
}

const cPaintEffectEntry* FindPaintEffectByMaterial(const std::vector<cPaintEffectEntry>& table, uint32_t materialId)
{
    for (const cPaintEffectEntry& entry : table)
        if (entry.mMaterialId == materialId)
            return &entry;
    return nullptr;
}
