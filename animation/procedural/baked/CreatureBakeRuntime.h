#pragma once
// cCreatureBakeRuntime: what the baked animation cache needs of the creature animation
// runtime, over its real objects: skeleton references are the rig's own count; the cache's
// private body of a skeleton is a creature instance bound to the rig at the origin (holding
// its own reference on the rig), with its gaits and foot-step events off and its look point at
// (0, -2, 1) (no creature drives it, so it never jiggles); players come from and go back to the runtime's pool, bound through
// the runtime's binding cache; the clock is a microsecond stopwatch.
//
// The runtime has no single step yet that poses a body with one player at a time and hands the
// resulting pose back in the form a baked frame stores, so this runtime cannot evaluate: it
// answers false to CanEvaluate and the cache bakes nothing on it (requests make no entry).

#include "animation/procedural/baked/BakedAnimManager.h"

#include "Core/AxlKernel/time/Stopwatch.h"

namespace ProceduralAnim {

class cCreatureBakeRuntime final : public IBakeRuntime
{
public:
    cCreatureBakeRuntime();

    void AddSkeletonRef(const cCreatureRig* skeleton) override;
    void ReleaseSkeleton(const cCreatureRig* skeleton) override;
    cCreatureInstance* CreateInstance(const cCreatureRig* skeleton) override;
    void DestroyInstance(cCreatureInstance* instance) override;
    cAnimInstance* TakePlayer(cCreatureInstance* instance, const cCreatureRig* skeleton, const cAnimation* animation,
                              uint32_t variant) override;
    void ReturnPlayer(cAnimInstance* player) override;
    float AnimationLength(const cAnimation* animation) override;
    uint32_t AnimationId(const cAnimation* animation) override;
    bool CanEvaluate() const override { return false; }
    void Pose(cCreatureInstance* instance, cAnimInstance* player, float t) override;
    void JointMask(cCreatureInstance* instance, uint8_t mask[32], int32_t& count) override;
    void StoreFrame(cBakedAnim& baked, int32_t frame, float t, cCreatureInstance* instance,
                    cAnimInstance* player) override;
    uint64_t NowMicroseconds() override;

private:
    Zo::StdC::Stopwatch mClock;
};

} // namespace ProceduralAnim
