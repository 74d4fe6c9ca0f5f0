#include "animation/procedural/baked/CreatureBakeRuntime.h"

#include "animation/runtime/AnimBinding.h"
#include "animation/runtime/AnimInstance.h"
#include "animation/runtime/Animation.h"
#include "animation/runtime/CreatureAnimGlobals.h"
#include "animation/runtime/CreatureAnimPlayer.h"
#include "animation/runtime/CreatureInstance.h"
#include "animation/runtime/CreatureRig.h"

namespace ProceduralAnim {

cCreatureBakeRuntime::cCreatureBakeRuntime() : mClock(Zo::StdC::Stopwatch::kUnitsMicroseconds, true) {}

void cCreatureBakeRuntime::AddSkeletonRef(const cCreatureRig* skeleton)
{
    if (skeleton)
        const_cast<cCreatureRig*>(skeleton)->AddRef();
}

void cCreatureBakeRuntime::ReleaseSkeleton(const cCreatureRig* skeleton)
{
    if (skeleton)
        const_cast<cCreatureRig*>(skeleton)->Release();
}

cCreatureInstance* cCreatureBakeRuntime::CreateInstance(const cCreatureRig* skeleton)
{
    if (!skeleton)
        return nullptr;
    // The body binds to the rig at the origin (a rig without blocks still belongs to it): it
    // holds a reference on the rig of its own.
    auto* body = new cCreatureInstance(const_cast<cCreatureRig*>(skeleton));
    body->AddRef();
    body->SetGaitEnabled(false);
    body->stepEvents = 0;
    body->lookPoint[0] = 0;
    body->lookPoint[1] = -2;
    body->lookPoint[2] = 1;
    return body;
}

void cCreatureBakeRuntime::DestroyInstance(cCreatureInstance* instance)
{
    if (instance)
        instance->Release();
}

cAnimInstance* cCreatureBakeRuntime::TakePlayer(cCreatureInstance* instance, const cCreatureRig* skeleton,
                                                const cAnimation* animation, uint32_t variant)
{
    if (!instance || !skeleton || !animation)
        return nullptr;
    auto* played = const_cast<cAnimation*>(animation);
    cAnimInstance* player = TakePooledAnimInstance();
    cAnimBinding* binding = GetBinding(const_cast<cCreatureRig*>(skeleton), played);
    player->Assign(played, instance, binding);
    if (binding)
        binding->Release();
    player->Start(int32_t(variant), true);
    return player;
}

void cCreatureBakeRuntime::ReturnPlayer(cAnimInstance* player)
{
    ReturnPooledAnimInstance(player);
}

float cCreatureBakeRuntime::AnimationLength(const cAnimation* animation)
{
    if (!animation)
        return -1.0f;
    const AnimHeader& header = animation->Header();
    return (header.frameCount - 1.0f) * header.frameDuration;
}

uint32_t cCreatureBakeRuntime::AnimationId(const cAnimation* animation)
{
    return animation ? animation->Header().instanceId : 0u;
}

void cCreatureBakeRuntime::Pose(cCreatureInstance*, cAnimInstance*, float) {}

void cCreatureBakeRuntime::JointMask(cCreatureInstance*, uint8_t[32], int32_t& count)
{
    count = 0;
}

void cCreatureBakeRuntime::StoreFrame(cBakedAnim&, int32_t, float, cCreatureInstance*, cAnimInstance*) {}

uint64_t cCreatureBakeRuntime::NowMicroseconds()
{
    return mClock.GetElapsedTime();
}

} // namespace ProceduralAnim
