/*
 * Seeds the hash tables of a new object's components by walking each type's reflected fields and
 * storing the hash of that many zero bytes, computed without reading the component's data.
 */
#include "gameplay/rules/ComponentFieldHashes.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/core/GameObject.h"

#include <iterator>

namespace Gameplay {

namespace {

constexpr uint32_t kPrime = 16777619u;
constexpr uint32_t kLocalKind = 2;

template <class Record, size_t N>
void Fill(const char* typeName, void* component, uint32_t (Record::*table)[N])
{
    if (!component)
        return;
    // A missing component or an unregistered type name leaves the table as it is.
    const OV::TypeDescriptor* type = OV::FindTypeDescriptor(Zo::StdC::FNV1HashString8NoCase(typeName));
    if (type)
        FillZeroFieldHashes(*type, static_cast<Record*>(component)->*table, uint32_t(N));
}

} // namespace

uint32_t ZeroBytesHash(uint64_t byteCount)
{
    // Each zero byte leaves the xor step unchanged: the basis times the prime byteCount times.
    uint32_t power = 1;
    uint32_t base = kPrime;
    // Raises the prime by squaring, modulo 2^32: for 5 (binary 101) power takes the prime, then
    // its fourth power, giving the fifth. A count of 0 returns the bare basis.
    for (uint64_t n = byteCount; n; n >>= 1) {
        if (n & 1)
            power *= base;
        base *= base;
    }
    return Zo::StdC::kFNV1OffsetBasis * power;
}

void FillZeroFieldHashes(const OV::TypeDescriptor& type, uint32_t* table, uint32_t tableSize)
{
    for (uint32_t i = 0; i < type.mFieldCount; ++i) {
        const OV::FieldDescriptor& field = type.mFields[i];
        // The index comes from the descriptor, so the bound keeps a field with no slot from
        // writing past the table.
        if (field.mKind == kLocalKind || field.mIndex >= tableSize)
            continue;
        // Three elements of 4 bytes hash as 12 zero bytes.
        table[field.mIndex] = ZeroBytesHash(uint64_t(field.mElementSize) * field.mCount);
    }
}

void InitComponentFieldHashes(cGameObject& object)
{
    Fill("cAttributeData", object.mAttributeData, &cAttributeData::mLastSentHashes);
    Fill("cCombatantData", object.mCombatantData, &OV::cCombatantData::mFieldHashes);
    Fill("cInteractableData", object.mInteractableData, &OV::cInteractableData::mFieldHashes);
    Fill("cLootData", object.mLootData, &OV::cLootData::mValueHashes);
}

} // namespace Gameplay
