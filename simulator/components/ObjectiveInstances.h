#pragma once
// Objective and affix instances and objective events of a match. An objective instance is a
// definition, the script thread that runs its script and four sets of three 32-bit values the
// script keeps; an affix instance a definition and its script thread; an objective event a
// kind (a bit mask) and up to eight parameter words. Their pools live in a simulator's
// component storage: objective instances (16) and events (8) in server mode only, affix
// instances (8) in both modes.

#include <cstdint>

class cComponentDataStorage;

namespace OV {

struct objective;
struct affix;

struct cObjectiveInstanceData
{
    static constexpr uint32_t kTypeId = 0xb527f334u;
    static constexpr uint32_t kCapacity = 16;
    static constexpr uint32_t kSetCount = 4;
    static constexpr uint32_t kSlotCount = 3;
    static constexpr uint32_t kAllSets = 255;

    uint32_t mHandle;
    const objective* mDefinition;
    uint32_t mThread;
    uint32_t mData[kSetCount][kSlotCount]; // integers or float bits, as the accessors decide

    static void CreatePool(cComponentDataStorage& storage);
    static void DestroyPool(cComponentDataStorage& storage);
    // A new zeroed instance of the definition run by the thread; null when the pool is full
    // or absent.
    static cObjectiveInstanceData* Create(cComponentDataStorage& storage, const objective& definition,
                                          uint32_t thread);

    // Set 0..3 or 255 (reads set 0, stores into all four sets), slot 0..2; anything else reads
    // 0 and stores nothing. The notify flag has no effect.
    static int32_t GetIntData(const cObjectiveInstanceData& instance, uint32_t set, uint32_t slot);
    static float GetFloatData(const cObjectiveInstanceData& instance, uint32_t set, uint32_t slot);
    static void SetIntData(cObjectiveInstanceData& instance, uint32_t set, uint32_t slot, int32_t value, bool notify);
    static void SetFloatData(cObjectiveInstanceData& instance, uint32_t set, uint32_t slot, float value, bool notify);
};

struct cAffixInstanceData
{
    static constexpr uint32_t kTypeId = 0x1b5c550bu;
    static constexpr uint32_t kCapacity = 8;

    uint32_t mHandle;
    const affix* mDefinition;
    uint32_t mThread;

    static void CreatePool(cComponentDataStorage& storage);
    static void DestroyPool(cComponentDataStorage& storage);
    static cAffixInstanceData* Create(cComponentDataStorage& storage, const affix& definition, uint32_t thread);
};

struct cObjectiveEvent
{
    static constexpr uint32_t kTypeId = 0xddc37c87u;
    static constexpr uint32_t kCapacity = 8;
    static constexpr uint32_t kInlineParameters = 8;

    uint32_t mHandle;
    uint32_t mKind;
    uint32_t* mParameters; // the inline words
    uint32_t mParameterCapacity;
    uint32_t mInline[kInlineParameters];

    static void CreatePool(cComponentDataStorage& storage);
    static void DestroyPool(cComponentDataStorage& storage);
    // A zeroed event of the kind with its parameters at the inline words; null when the pool
    // is full or absent (callers must skip the event then).
    static cObjectiveEvent* Create(cComponentDataStorage& storage, uint32_t kind);
    static cObjectiveEvent* Find(const cComponentDataStorage& storage, uint32_t handle);
    static void Free(cComponentDataStorage& storage, uint32_t handle);
};

} // namespace OV
