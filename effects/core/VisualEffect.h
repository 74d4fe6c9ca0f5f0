#pragma once
// One playing effect: an effect record bound to a world, with one slot per live component. The
// world pools these, selects their level of detail and drives them through the operations
// here; game code starts, stops, places, hides, pauses and feeds parameters to them; a nested
// effect is itself a component of its parent.
//
// Flags: 0x1 paused, 0x2 hidden, 0x4 transforms out of date, 0x8 a variant other than 0 is
// selected, 0x10 inside the activation range, 0x20 child (updated by its parent), 0x40
// internal (made by index), 0x80 transforms computed since the last start, 0x100 started this
// frame, 0x200 started, 0x400 stopping, 0x800 takes parameters, 0x1000 warm-up pending, 0x2000
// ranged (always counts as playing), 0x4000 transforms follow the view or a binding every
// frame, 0x8000 as 0x4000 (also while a binding is attached).
//
// The world's own bits (level of detail in use, a zero-length update wanted while paused, taken
// out of the world) are kept apart in mWorldFlags.
//
// The instance is also what a model world holds of an effect (IEffectInstance): once its world
// has taken it out, every call through that side is ignored until the world pools it again.

#include "effects/IComponent.h"
#include "effects/IEffectBinding.h"
#include "effects/IEffectHost.h"
#include "effects/IEffectsWorld.h"
#include "effects/core/EffectRecord.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class EffectParams;

// One live component of an instance. The slot holds one reference to its component; the
// instance releases it when the slot goes.
//
// Flags (the entry's): 0x1 does not count for the effect's length, 0x8 has variants, 0x20
// takes no parameters, 0x40 rigid (placed in the effect's frame directly); the world's 0x80
// finishing and 0x100 finishing towards phase 0.
struct ComponentSlot
{
    static constexpr uint32_t kFlagIgnoreLength = 0x1;
    static constexpr uint32_t kFlagVariants = 0x8;
    static constexpr uint32_t kFlagIgnoreParams = 0x20;
    static constexpr uint32_t kFlagRigid = 0x40;
    static constexpr uint32_t kFlagFinishing = 0x80;
    static constexpr uint32_t kFlagFinishAtZero = 0x100;

    Transform mPlacement;
    IComponent* mComponent = nullptr;
    int32_t mEntryIndex = 0;
    float mTimeScale = 1.0f;
    uint32_t mFlags = 0;
    std::vector<int32_t> mSequence; // the entry positions of the sequence this slot heads
    std::vector<int32_t> mVariants; // entry indices, one per variant
};

class cVisualEffect final : public IComponent, public IEffectInstance
{
public:
    static constexpr uint32_t kFlagPaused = 0x1;
    static constexpr uint32_t kFlagHidden = 0x2;
    static constexpr uint32_t kFlagTransformDirty = 0x4;
    static constexpr uint32_t kFlagVariantSelected = 0x8;
    static constexpr uint32_t kFlagInRange = 0x10;
    static constexpr uint32_t kFlagChild = 0x20;
    static constexpr uint32_t kFlagInternal = 0x40;
    static constexpr uint32_t kFlagTransformsComputed = 0x80;
    static constexpr uint32_t kFlagStartedThisFrame = 0x100;
    static constexpr uint32_t kFlagStarted = 0x200;
    static constexpr uint32_t kFlagStopping = 0x400;
    static constexpr uint32_t kFlagTakesParams = 0x800;
    static constexpr uint32_t kFlagWarmUpPending = 0x1000;
    static constexpr uint32_t kFlagRanged = 0x2000;
    static constexpr uint32_t kFlagFollows = 0x4000;
    static constexpr uint32_t kFlagAttached = 0x8000;
    // Kept as the world's older name of the ranged bit.
    static constexpr uint32_t kFlagPermanent = kFlagRanged;

    // mWorldFlags.
    static constexpr uint32_t kFlagUsesLod = 0x1;
    static constexpr uint32_t kFlagZeroUpdateWhilePaused = 0x2;
    static constexpr uint32_t kFlagRemoved = 0x4;

    // Record flags the instance reads.
    static constexpr uint32_t kRecordCameraFacing = 0x1;
    static constexpr uint32_t kRecordFullCameraFacing = 0x2;
    static constexpr uint32_t kRecordTargetFollowsView = 0x4;
    static constexpr uint32_t kRecordSourceFollowsView = 0x8;
    static constexpr uint32_t kRecordNeverEnds = 0x10;
    static constexpr uint32_t kRecordImmediateStop = 0x20;
    static constexpr uint32_t kRecordMergeLocal = 0x40;
    static constexpr uint32_t kRecordNoParams = 0x80;
    static constexpr uint32_t kRecordIgnoreScale = 0x200;
    static constexpr uint32_t kRecordIgnoreRotation = 0x400;
    static constexpr uint32_t kRecordHeadingOnly = 0x800;
    static constexpr uint32_t kRecordTransformsOnce = 0x4000;
    static constexpr uint32_t kRecordConstantScreenSize = 0x8000;
    static constexpr uint32_t kRecordSmoothClamp = 0x10000;
    static constexpr uint32_t kRecordRangeOnClick = 0x20000;
    static constexpr uint32_t kRecordRangeToggle = 0x40000;

    // Float kind that animates the scale: values 1 (from) and 4 (to).
    static constexpr int32_t kFloatKindScaleAnimation = 257;
    static constexpr int32_t kFloatKindRange = 11;
    static constexpr int32_t kFloatKindLodScale = 19;
    static constexpr int32_t kIntKindVariant = 3;
    // The warm-up's step in seconds.
    static constexpr float kWarmUpStep = 1.0f / 15.0f;

    cVisualEffect() = default;

    // The component side.
    void Attach(cEffectsWorld* world, cEffectsManager* manager, const EffectParams* params) override;
    // Stops at once when started, drops the host, the parameters and the record, releases
    // every slot; instance id and effect index become "none" and every flag 0.
    void Detach() override;
    // Nothing without a record, while ranged and outside the range, or while started and not
    // stopping. See the class comment for the flags it sets.
    void Start(int32_t mode) override;
    // immediate: 1 at once, 0 let the components finish (at once anyway with record flag 0x20).
    void Stop(int32_t immediate) override;
    // Started or ranged.
    bool IsActive() const override;
    // dt in seconds; t the phase of the scale animation (0 to 1).
    void Update(float dt, float t, FrameStatistics* counters) override;
    // target (the local placement) and source (where the owner puts the effect).
    void SetTransforms(const Transform& target, const Transform& source) override;
    // Refused (false) without a world (host), with record flag 0x80, without values, for a kind past
    // 27 (but 257 with at least five values sets the scale animation and answers false) or a
    // kind set before with another count.
    bool SetFloatParam(int32_t kind, const float* values, int32_t count) override;
    bool SetIntParam(int32_t kind, const int32_t* values, int32_t count) override;
    // object is a Zo::COM::IRefCount; the parameter block keeps a reference.
    bool SetObjectParam(int32_t kind, void* object) override;
    void SetVisible(bool visible) override;
    void SetPaused(bool paused) override;
    // One count for both sides.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override;
    int32_t RefCount() const { return mRefs; }

    // The model worlds' side. Start: mode 0 is the components' start 1, any other mode their
    // start 0; answers whether it runs. Stop: mode 0 at once, 1 lets the components finish.
    // Nothing happens (false) once the world took the instance out, or without a record.
    bool StartEffect(int32_t mode) override;
    bool StopEffect(int32_t mode) override;
    void SetTransform(const Transform& transform) override;
    // The placement SetTransform gave (out is left alone once the world took the instance out).
    void GetTransform(Transform& out) override;
    void SetOwner(int32_t kind, void* owner) override { (void)kind, (void)owner; }
    // The colour parameter takes r, g, b and the transparency parameter a.
    void SetColour(const float rgba[4]) override;
    // A point the effect follows, read again at every update (null lets it go): kind 5 is the
    // anchor its placement's position follows; any other kind names the float parameter whose
    // three values follow the point (9, the attractor location). False for other kinds.
    bool SetPointerParameter(int32_t kind, const void* pointer, int32_t flag) override;
    // One value for the float parameter of the kind (1, the particle size scale; 10, the
    // attractor intensity): SetFloatParam with a count of 1.
    bool SetFloatParameter(int32_t kind, const float* value, int32_t flag) override;
    // Set by the world when it takes the instance out; cleared when it is detached.
    void MarkRemoved() { mWorldFlags |= kFlagRemoved; }
    bool IsRemoved() const { return (mWorldFlags & kFlagRemoved) != 0; }

    // The world's start: identity transforms, no scale animation, the host (its view and its
    // state: paused for 1 and 3, hidden for 3).
    void Init(IEffectHost* host);
    // Stores the record with its message id and seed; flags 0x2000 (ranged), 0x4000 and 0x8000
    // (record flags 0x1, 0x2, 0x4, 0x8 or 0x8000); level of detail in use with LOD distances.
    void BindDescription(const EffectRecord* description);
    // Record, message id and seed again, the level-of-detail band reset; the flags stay.
    void RebindDescription(const EffectRecord* description);
    bool IsRunning() const { return (mFlags & (kFlagStarted | kFlagRanged)) != 0; }
    // True when not started or without an effect index; false while not stopping with record
    // flag 0x10, or while a component that counts for the length is active; otherwise stops
    // at once, posts the stop message and answers true.
    bool IsFinished();
    // Ignored once the world took the instance out.
    void SetHidden(bool hidden) override;
    bool IsPaused() const { return (mFlags & kFlagPaused) != 0; }
    bool IsHidden() const { return (mFlags & kFlagHidden) != 0; }
    void SetPlacement(const Transform& placement);
    void SetParentTransform(const Transform& parent);
    void SetSourceTransform(const Transform& source) { SetParentTransform(source); }
    void SetTargetTransform(const Transform& target) { SetPlacement(target); }
    // Recomputes the frames when they changed, follow the view, or always (0x4000); nothing
    // while hidden.
    void UpdateTransformsIfNeeded();
    void UpdateTransforms();
    // The world's older names of the two above.
    void RefreshTransform() { UpdateTransforms(); }
    void RefreshFromAttachments() { UpdateTransformsIfNeeded(); }
    // Hands each variant slot the description of its index-th entry.
    void SelectVariant(int32_t index);
    // values: a point and a direction.
    void TestRange(const float* values);
    void SetVectorParams(int32_t kind, const float* values, int32_t count)
    {
        SetFloatParam(kind, values, count * 3);
    }
    const float* GetFloatParam(int32_t kind, int32_t& count) const;
    const float* GetVectorParam(int32_t kind, int32_t& count) const;
    const int32_t* GetIntParam(int32_t kind, int32_t& count) const;
    void* GetObjectParam(int32_t kind) const;
    void SetRandomSeed(uint32_t seed) { mRandomSeed = seed; }
    uint64_t GetInstanceId() const { return mInstanceId; }
    void SetMessage(uint32_t id, uint32_t data)
    {
        mMessageId = id;
        mMessageData = data;
    }
    // which 1: the target's binding, else the source's. The binding is referenced (the old one
    // released) and its state word starts at 0.
    void SetBinding(IEffectBinding* binding, int32_t which);
    IEffectBinding* GetBinding(int32_t which) const { return which == 1 ? mTargetBinding : mSourceBinding; }
    void GetSourceTransform(Transform& out) const { out.Copy(mParent); }
    void GetTargetTransform(Transform& out) const { out.Copy(mPlacement); }
    // Releases every slot's component (Stop at once, Detach, Release); the slots are emptied.
    void ReleaseSlots();

    uint64_t mInstanceId = ~uint64_t(0);
    uint32_t mNameId = ~0u;
    uint32_t mGroupId = ~0u;
    int32_t mEffectIndex = -1; // (collection slot << 24) | effect index
    int32_t mStartArg = 0;
    const EffectRecord* mDescription = nullptr;
    uint32_t mFlags = 0;
    uint32_t mWorldFlags = 0;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    float mDirection[3] = {0.0f, 0.0f, 1.0f};
    int32_t mLodLevel = 0; // 0: no components yet
    float mLodFade = 0.0f; // the phase every component update gets
    float mBandLower = 0.0f;
    float mBandUpper = 0.0f;
    float mLodDistanceScale = 1.0f; // the first value of float kind 19
    uint32_t mMessageId = 0;
    uint32_t mMessageData = 0;
    float mScaleFrom = -1.0f;
    float mScaleTo = -1.0f;
    float mScaleNow = -1.0f;
    uint32_t mRandomSeed = 0;
    Transform mPlacement; // the target transform
    Transform mParent;    // the source transform
    Transform mEffectTransform;
    Transform mLocalTransform;
    std::vector<ComponentSlot> mSlots;
    EffectParams* mParams = nullptr; // owned
    cEffectsWorld* mWorld = nullptr;
    cEffectsManager* mManager = nullptr;
    IEffectHost* mHost = nullptr;
    // The points the effect follows: its anchor, and float parameters by kind.
    const float* mAnchor = nullptr;
    struct FollowedParam
    {
        int32_t kind;
        const float* values;
    };
    std::vector<FollowedParam> mFollowed;
    IEffectBinding* mSourceBinding = nullptr;
    IEffectBinding* mTargetBinding = nullptr;
    uint32_t mSourceBindingState = 0;
    uint32_t mTargetBindingState = 0;

private:
    ~cVisualEffect() override;

    void RunComponents(float dt, FrameStatistics* counters);
    // The anchor and the followed parameters read again.
    void FollowPoints();
    void PostMessage(uint32_t started);
    // The target's offset carried through the source (rotation, scale, offset).
    void WorldPositionOf(float out[3]) const;
    bool ParamsRefused() const;
    // Whether calls through the model worlds' side still reach the instance.
    bool Reachable() const { return mDescription && !IsRemoved(); }
    void ReleaseBindings();

    int32_t mRefs = 0;
};

} // namespace Plexa
