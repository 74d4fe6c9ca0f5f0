#pragma once
// The hub's handler of the effects-model messages ("MessageEffectsModelOwner" and
// "MessageEffectsModelLoaded"): reference counted (from 0), registered with the message
// server for both ids by the hub's initialisation and removed by its shutdown. A loot model
// is placed from its loot entry: the eight-float parameter block 14 of the effects model.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

inline constexpr uint32_t kMessageEffectsModelOwner = 0xC8ED28E4;  // FNV-1 "messageeffectsmodelowner"
inline constexpr uint32_t kMessageEffectsModelLoaded = 0x1F62DA38; // FNV-1 "messageeffectsmodelloaded"

// A loot entry as the placement reads it.
struct LootEffectEntry
{
    static constexpr uint32_t kFlagExplicitScale = 0x1;
    static constexpr uint32_t kFlagExplicitPivot = 0x4;
    uint32_t mHandle = 0;
    uint32_t mFlags = 0;
    uint32_t mWord = 0;
    float mScale = 1.0f;
    float mSize = 1.0f;
    float mPivot[3] = {0, 0, 0};
    float mTilt = 0.0f;
};

// The loot entry an effect of a loot object receives (its parameter 1): reference-counted,
// with the effect it belongs to (not held).
class cLootEffectRecord final : public Zo::tCounted<Zo::COM::IRefCount, int32_t>
{
public:
    void* mOwnerEffect = nullptr;
    LootEffectEntry mEntry;

private:
    ~cLootEffectRecord() override = default;
};

// The block (x, y, z, scale, cos tilt, sin tilt, 0, tilt) of a model whose bounding box is
// (min, max). Scale: the entry's scale times its size with the explicit-scale flag, else
// 0.75 size / L + 0.25 size for the box diagonal L, kept so that L x scale lies in [1, 2]; a
// box without extent (L = 0) takes the size itself. Position: the explicit pivot, else the
// box's middle in x and y on its floor.
void ComputeLootPlacement(const float boxMin[3], const float boxMax[3], const LootEffectEntry& entry,
                          float block[8]);

class cLootModelMessageHandler final : public Zo::tCounted<Zo::Messaging::IHandlerRC>
{
public:
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    uint32_t GetHandledCount() const { return mHandled; }

private:
    ~cLootModelMessageHandler() override = default;
    uint32_t mHandled = 0;
};
