// 64 four-legged creatures walking with the real procedural animation and the shipped gaits,
// one frame each: their animation bound to the joints, the gaits stepped, the body solved and
// posed, and the bone palette of their model built ("skin"); beside the same creatures posed
// from their animation baked beforehand, then skinned alike.
#define QM_ANIM_FIXTURES "" // the builder's file helpers are not used here
#include "animation/procedural/gait/GaitSet.h"
#include "animation/procedural/gait/GaitText.h"
#include "animation/procedural/provider/ProceduralAnimProvider.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/ChannelApplication.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/rigs/RigFile.h"
#include "animation/runtime/rigs/RigFromModel.h"
#include "animation/runtime/tests/support/ModelFixture.h"
#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/FakeModelFactory.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace ProceduralAnim;

namespace {

constexpr int kCreatures = 64;
constexpr float kDt = 1.0f / 30.0f;

std::vector<uint8_t> Capabilities()
{
    std::string text = "version 4\npriority 0\n";
    for (const char* code : {"root", "limb", "foot", "spin", "psft", "mout", "grsp", "nstr", "weel", "rt00", "rigd"})
        text += std::string("cap ") + code + " " + code + "\n";
    return {text.begin(), text.end()};
}

// The shipped gaits by the hash of their names.
std::unique_ptr<Gait::GaitSet> ShippedGait(uint32_t hash)
{
    for (const char* name : {"gait2", "gait4", "gait6", "default"})
    {
        if (Zo::StdC::FNV1HashString8NoCase(name) != hash)
            continue;
        std::ifstream in(std::string(QM_GAIT_DIR) + "/" + name + ".gait", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        auto set = std::make_unique<Gait::GaitSet>();
        if (Gait::ParseGaitText(*set, text.data(), text.size()))
            return set;
    }
    return nullptr;
}

// A looping second that sways the body (a turn of the root about z and back).
AnimationPtr Sway()
{
    TestChannel channel;
    channel.primary = {1, 0, 0, 0};
    channel.components = {RotComponent()};
    TestAnimation description;
    description.channels = {channel};
    description.flags = kAnimFlagLooping;
    return BuildTestAnimation(description, 0x5357);
}

// The creatures: the runtime's quadruped test rig, or the sample creature as the program
// builds it from the editor's sample creature (its rig records).
enum class eRig
{
    kQuadruped,
    kSampleCreature,
};

struct Walkers
{
    explicit Walkers(eRig which = eRig::kQuadruped)
    {
        InitAnimGlobals();
        provider.LoadPartCapabilities();
        SetProceduralAnimServices(&provider);
        rig = new cCreatureRig;
        rig->AddRef();
        if (which == eRig::kQuadruped)
            LoadRigFromFile(*rig, QM_RIG_FIXTURES "/quadruped.blocks");
        else if (sample.Read("sample_creature.model", 0x6E76B39Au, 0x40626200u))
            BuildRigFromModel(*rig, sample.mDescription);
        sway = Sway();
        factory.readyByKey = true;
        bones.resize(kRigMaxBlocks);
        for (int i = 0; i < kCreatures; ++i)
        {
            Walker& w = walkers.emplace_back();
            const float p[3] = {float(i % 8) * 3, float(i / 8) * 3, 0};
            const float q[4] = {0, 0, 0, 1};
            w.body = new cCreatureInstance();
            w.body->AddRef();
            w.body->Bind(rig, p, q, nullptr);
            w.player = std::make_unique<cCreatureAnimPlayer>();
            w.player->Bind(w.body);
            w.anim = new cAnimInstance();
            w.anim->AddRef();
            w.anim->Assign(sway.get(), w.body, nullptr);
            w.anim->Start(0, false);
            w.model = std::make_unique<cCreatureModelInstance>();
            w.model->InitFromKey(w.body, &factory, 0x100 + uint32_t(i), cCreatureModelInstance::kCreatureModelType,
                                 0, false);
        }
        // The same animation baked for the rig, every frame of it.
        provider.RequestBake(rig, sway.get(), 0, 0);
        for (int slice = 0; slice < 64; ++slice)
            provider.BakeSlice(0.0f);
        baked = provider.FindBakedAnim(rig, sway.get(), 0);
        // A second of walking first, so that every creature is in its stride.
        for (int frame = 0; frame < 30; ++frame)
            LiveFrame();
    }
    ~Walkers()
    {
        for (Walker& w : walkers)
        {
            w.model.reset();
            w.player.reset();
            w.anim->Release();
            w.body->Release();
        }
        baked.reset();
        rig->Release();
        sway.reset();
        SetProceduralAnimServices(nullptr);
        ShutdownAnimGlobals();
    }

    void LiveFrame()
    {
        for (Walker& w : walkers)
        {
            cCreatureInstance& body = *w.body;
            body.position[1] -= kDt; // one unit a second forward
            w.anim->AdvanceBy(kDt, true, false);
            body.ClearFrame();
            ApplyAnimationToJoints(body, *w.anim, 1.0f, 1.0f, 0.0f);
            w.player->mTotalWeight = 1;
            w.player->UpdateMotion(kDt, false);
            w.player->UpdateBody(nullptr, kDt, 0.3f, false, false, 0, 0, 0);
            w.model->Update(bones.data(), 1, 1, 1, 1, true, false, false);
        }
    }
    void BakedFrame()
    {
        for (Walker& w : walkers)
        {
            cCreatureInstance& body = *w.body;
            w.phase += kDt;
            if (w.phase >= 1)
                w.phase -= 1;
            baked->SolverStep(baked->WeightScale() * w.phase, body, 1, 0.0f, 1.0f);
            body.UpdateJointVelocities(kDt);
            w.model->Update(bones.data(), 1, 1, 1, 1, true, false, false);
        }
    }

    struct Walker
    {
        cCreatureInstance* body = nullptr;
        std::unique_ptr<cCreatureAnimPlayer> player;
        cAnimInstance* anim = nullptr;
        std::unique_ptr<cCreatureModelInstance> model;
        float phase = 0;
    };
    cProceduralAnimProvider provider{[] { return std::vector<std::vector<uint8_t>>{Capabilities()}; }, &ShippedGait};
    cModelFixture sample;
    cCreatureRig* rig = nullptr;
    AnimationPtr sway;
    FakeModelFactory factory;
    std::vector<ModelBoneTransform> bones;
    std::vector<Walker> walkers;
    std::shared_ptr<IAnimBlock> baked;
};

void LiveWalk(benchmark::State& state)
{
    Walkers scene;
    for (auto _ : state)
        scene.LiveFrame();
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(LiveWalk)->Unit(benchmark::kMicrosecond);

// The reference: the same creatures posed from the baked animation and skinned.
void BakedWalk(benchmark::State& state)
{
    Walkers scene;
    if (!scene.baked)
    {
        state.SkipWithError("the animation did not bake");
        return;
    }
    for (auto _ : state)
        scene.BakedFrame();
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BakedWalk)->Unit(benchmark::kMicrosecond);

// The same frame for 64 of the sample creature, live and from its bake.
void LiveWalkSampleCreature(benchmark::State& state)
{
    Walkers scene(eRig::kSampleCreature);
    for (auto _ : state)
        scene.LiveFrame();
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(LiveWalkSampleCreature)->Unit(benchmark::kMicrosecond);

void BakedWalkSampleCreature(benchmark::State& state)
{
    Walkers scene(eRig::kSampleCreature);
    if (!scene.baked)
    {
        state.SkipWithError("the animation did not bake");
        return;
    }
    for (auto _ : state)
        scene.BakedFrame();
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BakedWalkSampleCreature)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
