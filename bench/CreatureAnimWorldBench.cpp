// The animation world's frame for 300 creatures (preparation, root motion, evaluation) on
// procedural animation's stand-in, beside a plain loop making the same player calls; and the
// blocks display of 100 creatures with 30 joints through the immediate drawing, beside the
// same locks and draws made directly.
#define QM_ANIM_FIXTURES "" // the builder's file helpers are not used here
#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/tools/CreatureBlocksDisplay.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"

#include "compat/d3d9/d3d9.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A chain of joints, each a small box above the last.
std::string WriteChainRig(int joints)
{
    std::string text = "version 5\nnumBlocks " + std::to_string(joints) + "\n";
    for (int i = 0; i < joints; ++i)
    {
        text += "block " + std::to_string(i) + "\n  name j" + std::to_string(i) + "\n";
        // Block 0 gets no parentIndex line and so starts the chain; every later block names the
        // one before it, which makes the rig as deep as it has joints.
        if (i > 0)
            text += "  parentIndex " + std::to_string(i - 1) + "\n";
        // Centres lie 0.1 apart and each box reaches 0.05 either way, so neighbours touch: joint 0
        // spans 0 to 0.1 in height and joint 1 spans 0.1 to 0.2.
        text += "  position 0 0 " + std::to_string(0.1 * i + 0.05) + "\n  bBoxMin -0.05 -0.05 -0.05\n"
                "  bBoxMax 0.05 0.05 0.05\n  cap " + std::string(i == 0 ? "spin" : "limb") + " 1\nend\n";
    }
    // mkstemp writes the unique letters over the X's in place and creates an empty file to hold
    // the name. The rig itself goes beside it under the added .blocks ending, so the placeholder
    // is removed again. The name is returned without the ending, and whoever deletes the rig file
    // must add it back.
    std::string name = Zo::Test::ProcessScratchDirectory() / "qm_world_bench_XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd >= 0)
        close(fd);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a creature is loaded from it.
    std::ofstream(name + ".blocks") << text;
    std::remove(name.c_str());
    return name;
}

struct Scene
{
    // The order matters: the globals must exist before the animation goes into their cache, and
    // the animation must be there before a creature's slot is filled with it.
    Scene(int creatures, int joints)
    {
        procedural.AddStandardCapabilityNames();
        procedural.mBodyProcedures = true;
        InitAnimGlobals();
        TestAnimation description;
        TestChannel channel;
        channel.primary = {1, 0, 0, 0};
        channel.components = {PosComponent(), RotComponent()};
        description.channels = {channel};
        // Entry 1 of the cache is what FindCachedAnimation(1) looks up below; release() hands over
        // the raw pointer, so the builder's result no longer owns the animation.
        GetAnimGlobals()->animationCache[1] = BuildTestAnimation(description, 1).release();
        world = new cCreatureAnimWorld(nullptr, u"Bench");
        world->AddRef();
        path = WriteChainRig(joints);
        const std::u16string wide(path.begin(), path.end());
        const float q[4] = {0, 0, 0, 1};
        for (int i = 0; i < creatures; ++i)
        {
            // Rows of 20, one unit apart. The division is done on integers before the cast:
            // creature 45 stands at (5, 2, 0).
            const float p[3] = {float(i % 20), float(i / 20), 0};
            cAnimatedCreature* creature = world->CreateCreatureFromRigFile(wide.c_str(), 1, p, q, 0, true);
            // A creature that fails to load is skipped, so held may be shorter than the number
            // asked for; the loops go by held, not by that number.
            if (!creature)
                continue;
            const AnimChoice choice{1, -1.0f, 1.0f};
            // FillSlot returns the handle that the next three calls use to address the slot, so it
            // has to come first and the trigger comes last, once the looping is set.
            const uint32_t handle = creature->mPlayer->FillSlot(FindCachedAnimation(1), &choice, 1);
            creature->SetLooping(handle, 1);
            creature->SetLoopCount(handle, -1);
            creature->TriggerAnimation(handle);
            held.push_back(creature);
        }
    }
    ~Scene()
    {
        // Teardown runs against the setup: the world is shut down while the creatures are still
        // held, then their references and the world's own are dropped, and the globals with the
        // animation cache go last.
        world->Shutdown();
        for (cAnimatedCreature* creature : held)
            creature->Release();
        world->Release();
        ShutdownAnimGlobals();
        std::remove((path + ".blocks").c_str());
    }
    // Being the first member, it is built before the constructor's body uses it and destroyed
    // after the destructor's body, so it outlasts the world and the globals.
    FakeProceduralAnim procedural;
    cCreatureAnimWorld* world = nullptr;
    std::vector<cAnimatedCreature*> held;
    std::string path;
};

void WorldUpdate(benchmark::State& state)
{
    Scene scene(300, 12);
    for (cAnimatedCreature* creature : scene.held)
        creature->mLevelOverride = 2; // every creature fully evaluated, as in the plain loop
    for (auto _ : state)
        scene.world->Update(1.0f / 60.0f, nullptr);
}
// Each update moves the animation on, so both frame benchmarks run a fixed 50 steps of 1/60 s and
// cover the same stretch, about 0.83 s.
BENCHMARK(WorldUpdate)->Iterations(50);

// The reference: the players' calls of a frame, made directly.
void PlainPlayerLoop(benchmark::State& state)
{
    Scene scene(300, 12);
    for (auto _ : state)
    {
        // Three separate passes, not one: every player is evaluated before the first motion
        // update, and every motion update is done before the first body update.
        for (cAnimatedCreature* creature : scene.held)
        {
            creature->BeginFrame(true);
            creature->mPlayer->SetSpeedBlendWeights();
            creature->mPlayer->Evaluate(1.0f / 60.0f, false, false);
        }
        for (cAnimatedCreature* creature : scene.held)
            creature->mPlayer->UpdateMotion(1.0f / 60.0f, false);
        for (cAnimatedCreature* creature : scene.held)
        {
            creature->mPlayer->UpdateBody(nullptr, 1.0f / 60.0f, 0.1f, false, true, uint32_t(-1), 1.0f, 0);
            creature->mPlayer->UpdateSlotStates(1.0f / 60.0f);
        }
    }
}
BENCHMARK(PlainPlayerLoop)->Iterations(50);

struct DrawScene
{
    // The device has to be up before the back buffer, the viewer and the buffer draw are set up.
    // BeginScene comes after them and stays open until the destructor, so all the timed draws fall
    // within one scene.
    DrawScene() : scene(100, 30)
    {
        ok = StartHeadlessDevice(device);
        AttachBackBuffer(device);
        viewer.Initialize(false);
        Transform camera;
        const float eye[3] = {10, -30, 5};
        camera.SetPosition(eye);
        viewer.SetCameraTransform(camera);
        draw = Materials::BufferDrawCreate();
        device.device->BeginScene();
        for (cAnimatedCreature* creature : scene.held)
            creature->mLevelOverride = 1; // a box per joint
    }
    ~DrawScene()
    {
        // The scene is closed first, then the drawing objects go, and the device stops last. The
        // creatures outlive all of this, because the scene member is destroyed only after this
        // body.
        device.device->EndScene();
        Materials::BufferDrawDestroy();
        viewer.Shutdown();
        DetachBackBuffer();
        StopHeadlessDevice(device);
    }
    Scene scene;
    HeadlessDevice device;
    cViewer viewer;
    Materials::cBufferDraw* draw = nullptr;
    Materials::cMaterial material;
    bool ok = false;
};

// Without the manager's debug material the world draws nothing, so the display's own pieces
// are timed: one DrawJointBoxes a creature.
void BlocksDisplay(benchmark::State& state)
{
    DrawScene scene;
    for (auto _ : state)
        for (cAnimatedCreature* creature : scene.scene.held)
            DrawJointBoxes(&scene.material, *creature->mInstance, 0xFFFFFFFFu, 0xFFFF0000u, nullptr);
}
BENCHMARK(BlocksDisplay)->Iterations(20);

// The reference: the same locks of 24 x 30 vertices and quad draws, with vertices written flat.
void PlainLocksAndDraws(benchmark::State& state)
{
    DrawScene scene;
    // The creatures serve only as a count here, so that both benchmarks make one round per
    // creature held.
    for (auto _ : state)
        for (size_t i = 0; i < scene.scene.held.size(); ++i)
        {
            void* data = nullptr;
            uint32_t stride = 0;
            // A box has 6 faces of 4 corners, so 30 joints take 720 vertices in one lock. When the
            // lock fails there is nothing to write to, and the draw is skipped with it.
            if (!scene.draw->LockVertices(kBlockBoxFormat, 24 * 30, &data, &stride))
                continue;
            // The stride comes from the lock, so the fill covers the whole locked range whatever
            // the format's size. Only the cost of writing counts; the bytes are not meaningful
            // positions.
            std::memset(data, 0xFF, size_t(24 * 30) * stride);
            scene.draw->Draw(Materials::kDrawQuads, &scene.material, nullptr, nullptr);
        }
}
BENCHMARK(PlainLocksAndDraws)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
