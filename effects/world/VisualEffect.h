#pragma once
// One playing effect: a description bound to a world, with one slot per live component. The
// world pools these, selects their level of detail and drives them through the operations
// here; a nested effect is itself a component of its parent.
//
// Flags: 0x1 paused, 0x2 hidden, 0x4 transforms out of date, 0x20 child (updated by its
// parent), 0x40 internal (made by index), 0x100 wants a zero-length update while paused,
// 0x200 started, 0x400 stopping, 0x800 uses LOD distances, 0x2000 permanent, 0x8000 placed by
// an attachment.

#include "effects/IComponent.h"
#include "effects/core/EffectRecord.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class EffectParams;

// One live component of an instance. The slot holds one reference to its component; the
// instance releases it when the slot goes.
struct ComponentSlot
{
    static constexpr uint32_t kFlagFinishing = 0x80;
    static constexpr uint32_t kFlagFinishAtZero = 0x100;

    Transform mPlacement;
    IComponent* mComponent = nullptr;
    int32_t mEntryIndex = 0;
    float mTimeScale = 1.0f;
    uint32_t mFlags = 0;
    std::vector<int32_t> mSequence; // the entry positions of the sequence this slot heads
};

class cVisualEffect final : public IComponent
{
public:
    static constexpr uint32_t kFlagPaused = 0x1;
    static constexpr uint32_t kFlagHidden = 0x2;
    static constexpr uint32_t kFlagTransformDirty = 0x4;
    static constexpr uint32_t kFlagChild = 0x20;
    static constexpr uint32_t kFlagInternal = 0x40;
    static constexpr uint32_t kFlagZeroUpdateWhilePaused = 0x100;
    static constexpr uint32_t kFlagStarted = 0x200;
    static constexpr uint32_t kFlagStopping = 0x400;
    static constexpr uint32_t kFlagUsesLod = 0x800;
    static constexpr uint32_t kFlagPermanent = 0x2000;
    static constexpr uint32_t kFlagAttached = 0x8000;

    cVisualEffect() = default;

    // The component side.
    void Attach(cEffectsWorld* world, cEffectsManager* manager, const EffectParams* params) override;
    // Stops hard when started, releases every slot, forgets the description and the
    // parameters; name, group and effect index become -1 and the flags 0.
    void Detach() override;
    // Nothing without a description or while started and not stopping; otherwise reseeds the
    // shared random state with the seed (when not 0), starts every slot and sets started.
    void Start(int32_t startArg) override;
    // hard: 1 at once, 0 let it run out (hard anyway when the description has bit 5).
    void Stop(int32_t hard) override;
    // Started and not stopping, or some slot still active.
    bool IsActive() const override;
    void Update(float dt, float fade, FrameStatistics* counters) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t index, const float* values, int32_t count) override;
    bool SetIntParam(int32_t index, const int32_t* values, int32_t count) override;
    bool SetObjectParam(int32_t kind, void* object) override;
    void SetVisible(bool visible) override;
    void SetPaused(bool paused) override;
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override;
    int32_t RefCount() const { return mRefs; }

    // Stores the description; flags 0x800 (LOD distances), 0x2000 (permanent), 0x4000 and
    // 0x8000 (attachment bits 0 to 3 and 15 of its flags).
    void BindDescription(const EffectRecord* description);
    // Stores it again and sets 0x800 as above, keeping the other flags; the LOD band restarts.
    void RebindDescription(const EffectRecord* description);
    bool IsRunning() const { return (mFlags & (kFlagStarted | kFlagPermanent)) != 0; }
    // True when not started or without an effect index; otherwise, unless it still plays,
    // stops hard and answers true.
    bool IsFinished();
    void SetHidden(bool hidden);
    bool IsPaused() const { return (mFlags & kFlagPaused) != 0; }
    bool IsHidden() const { return (mFlags & kFlagHidden) != 0; }
    void SetPlacement(const Transform& placement);
    void SetParentTransform(const Transform& parent);
    // Position and direction (the combined z axis) from the placement and parent transforms.
    void RefreshTransform();
    // No attachments are kept here: the transforms are refreshed.
    void RefreshFromAttachments();
    void SetVectorParams(int32_t index, const float* values, int32_t count)
    {
        SetFloatParam(index, values, count * 3);
    }
    // Releases every slot's component (Stop hard, Detach, Release); the slots are emptied.
    void ReleaseSlots();

    uint32_t mNameId = ~0u;
    uint32_t mGroupId = ~0u;
    int32_t mEffectIndex = -1;
    int32_t mStartArg = 0;
    const EffectRecord* mDescription = nullptr;
    uint32_t mFlags = 0;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    float mDirection[3] = {0.0f, 0.0f, 1.0f};
    int32_t mLodLevel = 0; // 0: no components yet
    float mLodFade = 0.0f;
    float mBandLower = 0.0f;
    float mBandUpper = 0.0f;
    float mLodDistanceScale = 1.0f;
    Transform mPlacement;
    Transform mParent;
    std::vector<ComponentSlot> mSlots;
    EffectParams* mParams = nullptr; // owned
    cEffectsWorld* mWorld = nullptr;
    cEffectsManager* mManager = nullptr;

private:
    ~cVisualEffect() override;

    int32_t mRefs = 0;
};

} // namespace Plexa
