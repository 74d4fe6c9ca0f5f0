// The animation player's frame for 200 creatures with four started slots each on 40-joint
// bodies (Evaluate, UpdateMotion, UpdateBody), beside a plain loop making the same
// ApplyAnimationToJoints calls and accumulator steps on the same animation instances.
#define QM_ANIM_FIXTURES "" // the builder's file helpers are not used here
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/ChannelApplication.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/tests/support/AnimBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPlayers = 200;
constexpr int kJoints = 40;
constexpr int kSlots = 4;

cCreatureRig* MakeRig()
{
    auto* rig = new cCreatureRig;
    rig->AddRef();
    for (int32_t i = 0; i < kJoints; ++i)
    {
        RigBlock& block = rig->blocks.emplace_back();
        block.index = i;
        block.parentIndex = i - 1;
        block.firstChildIndex = i + 1 < kJoints ? i + 1 : -1;
        block.childCount = i + 1 < kJoints ? 1 : 0;
        block.position[2] = 0.1f * float(i);
        block.reach = 100.0f;
    }
    for (int32_t i = 1; i < kJoints; ++i)
        rig->blocks[size_t(i)].parentBlock = &rig->blocks[size_t(i - 1)];
    return rig;
}

// One channel per joint (selected by index) with a position and a rotation.
void CacheAnimation(uint32_t id)
{
    TestAnimation description;
    for (uint32_t i = 0; i < uint32_t(kJoints); ++i)
    {
        TestChannel channel;
        channel.primary = {3, i, 0, 0};
        channel.components = {PosComponent(), RotComponent()};
        channel.keys = {{0, 0, {0.1f, 0, 0}}, {10, 0, {0.2f, 0, 0}}};
        description.channels.push_back(channel);
    }
    GetAnimGlobals()->animationCache[id] = BuildTestAnimation(description, id).release();
}

struct Scene
{
    Scene()
    {
        InitAnimGlobals();
        for (uint32_t id = 1; id <= uint32_t(kSlots); ++id)
            CacheAnimation(id);
        rig = MakeRig();
        const float p[3] = {0, 0, 0};
        const float q[4] = {0, 0, 0, 1};
        for (int i = 0; i < kPlayers; ++i)
        {
            auto* body = new cCreatureInstance();
            body->AddRef();
            body->Bind(rig, p, q, nullptr);
            auto player = std::make_unique<cCreatureAnimPlayer>();
            player->Bind(body);
            body->Release();
            for (uint32_t id = 1; id <= uint32_t(kSlots); ++id)
            {
                const AnimChoice choice{id, -1.0f, 1.0f};
                const uint32_t handle = player->FillSlot(FindCachedAnimation(1), &choice, 1);
                player->SetPlayMode(handle, kSlotLayered);
                player->SetLoop(handle, true);
                player->SetLoopCount(handle, -1);
                player->TriggerSlot(handle);
            }
            player->Evaluate(0.0f, false, false);
            players.push_back(std::move(player));
        }
    }
    ~Scene()
    {
        players.clear();
        rig->Release();
        ShutdownAnimGlobals();
    }
    cCreatureRig* rig;
    std::vector<std::unique_ptr<cCreatureAnimPlayer>> players;
};

void PlayerEvaluate(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        for (auto& player : scene.players)
            player->Evaluate(1.0f / 60.0f, false, false);
}
BENCHMARK(PlayerEvaluate)->Iterations(50);

void PlayerUpdateMotion(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        for (auto& player : scene.players)
        {
            player->GetBody()->ClearFrame();
            player->UpdateMotion(1.0f / 60.0f, false);
        }
}
BENCHMARK(PlayerUpdateMotion)->Iterations(50);

void PlayerUpdateBody(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        for (auto& player : scene.players)
            player->UpdateBody(nullptr, 1.0f / 60.0f, 0.5f, false, false, 0, 1.0f, 0);
}
BENCHMARK(PlayerUpdateBody)->Iterations(50);

// The reference: the same joint applications and accumulator steps, called directly.
void PlainApplyLoop(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        for (auto& player : scene.players)
        {
            cCreatureInstance& body = *player->GetBody();
            body.ClearFrame();
            for (const AnimSlot& slot : player->mSlots)
                if (slot.mAnimInstance)
                    ApplyAnimationToJoints(body, *slot.mAnimInstance, slot.mAppliedWeight, 1.0f, 0.0f);
            body.FinishChannels();
        }
}
BENCHMARK(PlainApplyLoop)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
