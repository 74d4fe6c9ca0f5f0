#pragma once
// cBakedAnimManager: the process's cache of baked animations. A request bakes the first and
// last frames of an animation on a creature skeleton at once; later slices fill the frames
// between in a coarse-to-fine order (the middle, the quarters, the eighths, ...) within a time
// budget per frame, visiting the entries round-robin from a saved cursor. The cache keeps its
// blocks under a byte budget (20 MiB until the animation world sets it) and drops the least
// recently touched animations down to 60% of it when a request finds it exceeded.
//
// What it needs of the animation runtime (the private creature instance of a skeleton, idle
// animation players, the evaluation pipeline that poses the instance, the joint filter, the
// skeleton references and the clock) comes through IBakeRuntime.

#include "animation/procedural/baked/BakedAnim.h"

#include <cstdint>
#include <map>

class cAnimInstance;
class cAnimation;
class cCreatureInstance;
class cCreatureRig;

namespace ProceduralAnim {

class IBakeRuntime
{
public:
    virtual ~IBakeRuntime() = default;
    virtual void AddSkeletonRef(const cCreatureRig* skeleton) = 0;
    virtual void ReleaseSkeleton(const cCreatureRig* skeleton) = 0;
    // A creature instance for the skeleton, at the origin, its procedural motion, footstep
    // timing and jiggle off, its target point (0, -2, 1); the caller holds one reference.
    virtual cCreatureInstance* CreateInstance(const cCreatureRig* skeleton) = 0;
    // Tears the instance's joint state down and drops the reference.
    virtual void DestroyInstance(cCreatureInstance* instance) = 0;
    // A player from the pool (or a new one) bound to the animation on the instance and started
    // with the variant and the restart flag; the caller holds one reference.
    virtual cAnimInstance* TakePlayer(cCreatureInstance* instance, const cCreatureRig* skeleton,
                                      const cAnimation* animation, uint32_t variant) = 0;
    // Resets the player and gives it back to the pool.
    virtual void ReturnPlayer(cAnimInstance* player) = 0;
    // (frame count - 1) x seconds per frame; the instance id.
    virtual float AnimationLength(const cAnimation* animation) = 0;
    virtual uint32_t AnimationId(const cAnimation* animation) = 0;
    // Whether Pose, JointMask and StoreFrame evaluate at all; a runtime that cannot gets no
    // bake requests through (they make nothing).
    virtual bool CanEvaluate() const { return true; }
    // Poses the instance with the player at time t (the runtime's evaluation pipeline).
    virtual void Pose(cCreatureInstance* instance, cAnimInstance* player, float t) = 0;
    // The mask of the joints that pass the bake filter (bit i for joint i below 255) and how
    // many pass.
    virtual void JointMask(cCreatureInstance* instance, uint8_t mask[32], int32_t& count) = 0;
    // Stores frame i of the posed instance and player at time t.
    virtual void StoreFrame(cBakedAnim& baked, int32_t frame, float t, cCreatureInstance* instance,
                            cAnimInstance* player) = 0;
    // The high-resolution counter, in microseconds.
    virtual uint64_t NowMicroseconds() = 0;
};

struct BakedAnimKey
{
    const cCreatureRig* skeleton = nullptr;
    const cAnimation* animation = nullptr;
    uint32_t animationId = 0; // carried, never compared
    uint32_t variant = 0;

    bool operator<(const BakedAnimKey& other) const;
    bool SameAs(const BakedAnimKey& other) const
    {
        return skeleton == other.skeleton && animation == other.animation && variant == other.variant;
    }
};

struct BakedAnimEntry
{
    cAnimInstance* player = nullptr;
    cBakedAnim* baked = nullptr;
    uint32_t frameCounter = 0;
};

constexpr float kBakeFrameRate = 15.0f;
constexpr uint32_t kDefaultBakeBudget = 20971520u;
constexpr uint32_t kAllEntries = 0xFFFFFFFFu;

class cBakedAnimManager
{
public:
    explicit cBakedAnimManager(IBakeRuntime& runtime) : mRuntime(runtime) {}
    ~cBakedAnimManager() { Clear(); }
    cBakedAnimManager(const cBakedAnimManager&) = delete;
    cBakedAnimManager& operator=(const cBakedAnimManager&) = delete;

    // The skeleton's private instance, made now; null for no skeleton, or for a registered one
    // unless replace (which first removes all of it).
    cCreatureInstance* RegisterSkeleton(const cCreatureRig* skeleton, bool replace);
    // Up to maxCount entries of the skeleton, then its instance when none is left; the count
    // removed (the instance counted too).
    uint32_t RemoveSkeleton(const cCreatureRig* skeleton, uint32_t maxCount);
    uint32_t PurgeAnimation(const cAnimation* animation, uint32_t maxCount);
    void Clear();
    int32_t CountSkeletonRefs(const cCreatureRig* skeleton) const;
    // The entry's baked animation, touched (no reference added); null when it is not cached.
    cBakedAnim* FindBakedAnim(const cCreatureRig* skeleton, const cAnimation* animation, uint32_t variant);
    // Nothing for a null skeleton or on a runtime that cannot evaluate.
    void RequestBake(const cCreatureRig* skeleton, const cAnimation* animation, uint32_t variant, bool replace);
    // True when the slice ran out of time (or found nothing), false when it came round to its
    // start with nothing left to bake.
    bool BakeSlice(float seconds);

    uint32_t TotalBytes() const { return mTotalBytes; }
    size_t EntryCount() const { return mEntries.size(); }
    const BakedAnimEntry* Entry(const cCreatureRig* skeleton, const cAnimation* animation, uint32_t variant) const;
    const BakedAnimKey& Cursor() const { return mCursor; }
    bool HasInstance(const cCreatureRig* skeleton) const { return mInstances.count(skeleton) != 0; }

    // The byte budget (process-wide).
    static uint32_t& Budget();

private:
    using Entries = std::map<BakedAnimKey, BakedAnimEntry>;

    void ReleaseEntry(BakedAnimEntry& entry);
    Entries::iterator Erase(Entries::iterator it);
    void ResetCursor();
    void SetCursor(const BakedAnimKey& key);
    void EvictToBudget();
    // Begins a bake: frame 0 and the last frame; false when the frame count or the block
    // size cannot be baked.
    bool BeginBake(cCreatureInstance* instance, cAnimInstance* player, cBakedAnim& baked, float length);
    void BakeNextFrame(const BakedAnimKey& key, BakedAnimEntry& entry);
    void BakeFrame(const BakedAnimKey& key, BakedAnimEntry& entry, int32_t frame);

    IBakeRuntime& mRuntime;
    uint32_t mTotalBytes = 0;
    Entries mEntries;
    std::map<const cCreatureRig*, cCreatureInstance*> mInstances;
    BakedAnimKey mCursor;
};

} // namespace ProceduralAnim
