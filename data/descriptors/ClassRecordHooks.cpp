// The load hooks of the class records and the base attribute rule.

#include "data/descriptors/ClassRecordHooks.h"

#include "data/descriptors/HookBlocks.h"
#include "data/descriptors/ICharacterPartProperties.h"
#include "data/descriptors/tables/ClassRecords.h"

#include <cstddef>

namespace OV {

namespace {

ICharacterPartProperties* gProperties = nullptr;

// The character list of a hero class, in the record arena: its size, then the keys.
struct cPlayerCharacterList
{
    uint32_t mCount;
    uint32_t mCapacity;
    Zo::ResourceKey mKeys[1];
};

size_t ListBytes(uint32_t capacity)
{
    return offsetof(cPlayerCharacterList, mKeys) + sizeof(Zo::ResourceKey) * capacity;
}

} // namespace

ICharacterPartProperties* SetCharacterPartProperties(ICharacterPartProperties* properties)
{
    ICharacterPartProperties* previous = gProperties;
    gProperties = properties;
    return previous;
}

void PostLoadPlayerClass(void* record)
{
    auto& playerClass = *static_cast<PlayerClass*>(record);
    UnloadPlayerClass(record); // a reload replaces the list, never leaks it
    const cKeyAsset* parts = playerClass.mEditableCharacterPart.Get();
    const uint32_t partCount = parts ? playerClass.mEditableCharacterPartCount : 0;
    if (partCount == 0)
        return;
    // Each part gives its own key and up to three more: four entries at most per part.
    const uint32_t capacity = partCount * 4;
    cRecordArena& arena = cRecordArena::Global();
    const uint32_t block = AllocateHookBlock(record, ListBytes(capacity));
    if (block == 0)
        return;
    auto* list = static_cast<cPlayerCharacterList*>(arena.Resolve(block));
    list->mCount = 0;
    list->mCapacity = capacity;
    for (uint32_t i = 0; i < partCount; ++i) {
        const Zo::ResourceKey& key = parts[i].mKeyKey;
        if (!gProperties || !gProperties->HasPropertyList(key))
            continue;
        list->mKeys[list->mCount++] = key;
        for (uint32_t property : kCharacterPartKeyProperties) {
            Zo::ResourceKey value;
            if (gProperties->GetKeyProperty(key, property, &value))
                list->mKeys[list->mCount++] = value;
        }
    }
    playerClass.mPlayerCharacterData.SetOffset(block);
}

void UnloadPlayerClass(void* record)
{
    auto& playerClass = *static_cast<PlayerClass*>(record);
    // Only a list made for this record is freed: an image's bytes here name nothing of ours.
    FreeHookBlock(record, playerClass.mPlayerCharacterData.Offset());
    playerClass.mPlayerCharacterData.SetOffset(0);
}

const Zo::ResourceKey* PlayerCharacterKeys(const PlayerClass& playerClass, uint32_t* count)
{
    const auto* list = static_cast<const cPlayerCharacterList*>(playerClass.mPlayerCharacterData.Get());
    *count = list ? list->mCount : 0;
    return list ? list->mKeys : nullptr;
}

void PostLoadNonPlayerClass(void* record)
{
    auto& npc = *static_cast<NonPlayerClass*>(record);
    const int32_t* types = npc.mDropType.Get();
    const uint32_t count = types ? npc.mDropTypeCount : 0;
    uint32_t mask = count ? 0 : 0xFFFFFFFFu; // no drop types: every one allowed
    for (uint32_t i = 0; i < count; ++i)
        mask |= uint32_t(types[i]);
    npc.mDropTypeMask = mask;
}

float BaseAttributeValue(const ClassAttributes* attributes, uint32_t index)
{
    if (!attributes)
        return 0.0f;
    switch (index) {
    case 0: return attributes->mBaseStrength;
    case 1: return attributes->mBaseDexterity;
    case 2: return attributes->mBaseMind;
    case 4: return attributes->mBaseHealth;
    case 5: return attributes->mBaseMana;
    case 7: return attributes->mBasePhysicalDefense;
    case 9: return attributes->mBaseEnergyDefense;
    case 10: return attributes->mBaseCritical;
    case 11: return attributes->mBaseNonCombatSpeed;
    case 12: return attributes->mBaseCombatSpeed;
    case 34: return attributes->mBaseStealthDetection;
    default: return 0.0f;
    }
}

} // namespace OV
