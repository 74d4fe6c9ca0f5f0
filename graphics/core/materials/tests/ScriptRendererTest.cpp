/*
 * Builds stored pipelines byte by byte, has cScriptRenderer read them, and checks what it keeps,
 * writes back, refuses and runs. Recording classes take the place of the owner, viewer and
 * services and log each interesting call as text, so a test can compare a whole run with a list of
 * strings. The renderer finds its collaborators through the global ScriptRendererEnvironment,
 * which the fixtures fill before a test and clear after it. A second fixture brings up a real
 * device and texture manager for the tests on targets.
 */
#include "graphics/core/materials/ScriptRenderer.h"

#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/tests/MaterialRecordBytes.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "platform/src/graphics/core/device/target/dx9/RasterCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Materials;
using MaterialTest::cByteStream;
using MaterialTest::cBytes;

namespace {

// Logs the order number of each layer set or removed. Release only counts down and never deletes,
// so an instance can live on the stack and its count can be checked after the pipeline lets go.
class cRecordingOwner : public IPipelineOwner
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void SetLayer(IRenderLayer*, uint32_t order, uint32_t) override { mCalls.push_back("set " + std::to_string(order)); }
    bool RemoveLayer(uint32_t order) override
    {
        mCalls.push_back("remove " + std::to_string(order));
        return true;
    }
    int32_t mRefs = 1;
    std::vector<std::string> mCalls;
};

// Writes into a log it does not own, so calls on several viewers end up in one sequence. The log
// must outlive the viewer.
class cRecordingViewer : public IPipelineViewer
{
public:
    std::vector<std::string>* mLog;
    explicit cRecordingViewer(std::vector<std::string>* log) : mLog(log) {}
    void CopyFrom(IViewer*) override { mLog->push_back("copy"); }
    void SetColorTarget(cTexture*, bool, uint32_t slot) override { mLog->push_back("colour " + std::to_string(slot)); }
    void SetDepthTarget(cTexture*) override { mLog->push_back("depth"); }
    uint32_t GetDepthFormat() override { return 75; }
    void SetClearColor(const float rgba[4]) override
    {
        // Only red and alpha are logged, and std::to_string prints six decimals: 1.0 and 0.5
        // become "1.000000 0.500000".
        mLog->push_back("clear colour " + std::to_string(rgba[0]) + " " + std::to_string(rgba[3]));
    }
    void Clear(uint32_t flags) override { mLog->push_back("clear " + std::to_string(flags)); }
    void SetRenderPass(int32_t pass, int32_t) override { mLog->push_back("pass " + std::to_string(pass)); }
    void SetCamera(const float*, float, float, float) override { mLog->push_back("camera"); }
    bool BeginUpdate() override { return true; }
    void EndUpdate() override {}
    IViewer* AsViewer() override { return nullptr; }
};

// Hands its own log to each viewer it creates, which keeps viewer calls and model draws in the
// order they happened.
class cRecordingServices : public IPipelineServices
{
public:
    std::vector<std::string> mLog;
    IPipelineViewer* CreateViewer() override { return new cRecordingViewer(&mLog); }
    void DrawModels(uint32_t world, uint32_t value, uint32_t order, IViewer* const*, FrameStatistics*) override
    {
        mLog.push_back("models " + std::to_string(world) + " " + std::to_string(value) + " " + std::to_string(order));
    }
    void DrawQuad(cTexture*, cMaterial*, const uint32_t*, const float*, const float*, FrameStatistics*) override {}
};

// A stored pipeline: one switch, one target, the layers given.
cBytes Pipeline(uint32_t version, const cBytes& layers, int32_t alias = -1, uint32_t targets = 1)
{
    // The order is fixed: version, name, bindings, switches, targets, then the caller's layers,
    // which must start with their own count. The switch "bloom" has id 0x77 and is on by default,
    // so conditions in these tests can refer to it as switch 0.
    cBytes b;
    b.U32(version).Text("editorThumbnail");
    b.U32(1).U32(0x1234).U32(2).Text("a").Text("bc"); // a binding with two arguments
    b.U32(1).Text("bloom").U32(0x77).U8(1);
    b.U32(targets);
    // Target t gets instance 0x10 + t, width -1 and height 0, that is half the base width and the
    // full base height. Only target 0 takes the alias asked for; the others get -1, no alias. The
    // condition is a single zero byte, the index of the first switch, and needs an explicit length
    // because a plain literal would end at that byte.
    for (uint32_t t = 0; t < targets; ++t)
        b.Text("thumb").U32(0x10 + t).U32(9).U32(21).U32(0xFFFFFFFFu).U32(0).U32(uint32_t(t == 0 ? alias : -1)).Text(
            std::string("\x00", 1));
    return b.Append(layers);
}

// Fixture for pipelines that need materials and services but no device. Each test starts from a
// fresh environment, so nothing set by an earlier one carries over.
struct ScriptRendererTest : ::testing::Test
{
    void SetUp() override
    {
        mManager = new cMaterialManager();
        // Reading a set-material command succeeds only for a loaded material, so tests that expect
        // success store this id.
        mLoaded = mManager->GetDynamicMaterialId(&mState, nullptr); // a loaded material: 512
        ScriptRendererEnvironment() = {};
        ScriptRendererEnvironment().mMaterials = mManager;
        ScriptRendererEnvironment().mServices = &mServices;
    }
    void TearDown() override
    {
        // Cleared before the manager is released, so the environment never holds a pointer to a
        // released manager.
        ScriptRendererEnvironment() = {};
        mManager->Release();
    }
    // The stream lives only for this call, so the pipeline has to have taken all it needs by the
    // time Read returns.
    static bool Read(cScriptRenderer* pipeline, const cBytes& bytes)
    {
        cByteStream in(bytes.mBytes);
        return pipeline->Read(in.Get());
    }
    cMaterialManager* mManager = nullptr;
    int mState = 0;
    uint32_t mLoaded = 0;
    cRecordingServices mServices;
};

} // namespace

// A byte below 0x80 pushes the switch with that index; 0x80, 0x81 and 0x82 are AND, OR and NOT on
// the values pushed so far. For {0x00, 0x01, 0x80} with switches true and false, both are pushed
// and AND leaves false. An operator short of operands gives false, while an empty program gives
// true. 0x84 followed by NOT gives true, so 0x84 itself counts as false.
TEST(ScriptConditions, EvaluateInPostfix)
{
    const struct
    {
        std::vector<uint8_t> program;
        std::vector<bool> switches;
        bool expected;
    } cases[] = {
        {{0x00, 0x01, 0x80}, {true, true}, true},
        {{0x00, 0x01, 0x80}, {true, false}, false},
        {{0x00, 0x01, 0x81}, {false, true}, true},
        {{0x00, 0x82}, {false}, true},
        {{0x00, 0x82}, {true}, false},
        {{0x80}, {true}, false},         // AND of nothing
        {{0x00, 0x81}, {true}, false},   // OR of one
        {{}, {}, true},
        {{0x05}, {true}, false},         // past the switches
        {{0x83, 0x90}, {}, true},        // 0x85 and up do nothing
        {{0x84, 0x82}, {}, true},
        {{0x82}, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateCondition(c.program, c.switches), c.expected) << testing::PrintToString(c.program);
}

// A positive size is taken as it is, zero means the base size, and a negative size shifts the base
// right by its magnitude: -1 turns 1280 into 640, -2 turns 720 into 180.
TEST(ScriptTargets, SizesFollowTheBase)
{
    EXPECT_EQ(ScaledTargetSize(-1, 1280), 640);
    EXPECT_EQ(ScaledTargetSize(-2, 720), 180);
    EXPECT_EQ(ScaledTargetSize(0, 1280), 1280);
    EXPECT_EQ(ScaledTargetSize(300, 1280), 300);
    // A shift of 40 is wider than a 32-bit integer, which C++ leaves undefined, so the function
    // has to produce this zero by some other way than a bare shift.
    EXPECT_EQ(ScaledTargetSize(-40, 1280), 0);
}

// Stores one command of each type from 0 to 11, then compares the written bytes with those read. A
// field dropped, reordered or changed in width on either side breaks the comparison.
TEST_F(ScriptRendererTest, ReadsAndWritesEveryCommandByteForByte)
{
    cBytes layers;
    layers.U32(2);
    // Layer 3 has one pass with twelve commands. Its condition is switch 0 followed by NOT, two
    // bytes with an explicit length because the first is zero.
    layers.U32(3).U32(1).Text(std::string("\x00\x82", 2)).U32(12);
    layers.U32(0).U32(0).U32(1).U8(1);                                   // bind target
    layers.U32(1).U32(0).U32(2).U8(1).U32(2).U32(2).U32(1).U8(1);          // bind texture
    layers.U32(2).U8(1).U8(1).U32(0x3F800000).U32(0).U32(0).U32(0x3F800000); // clear
    layers.U32(3).Text("drawThumbnailModels").U32(0xABCD).U32(4).U32(0xFFFFFFFEu);
    layers.U32(4).U32(9).U32(10);                                         // draw models
    layers.U32(5).U32(mLoaded);                                           // set material
    layers.U32(6).U32(2);                                                 // render pass
    layers.U32(7).U32(0).U32(0).U32(0x3F800000).U32(0x3F800000);
    layers.U32(0x2F4E681C).U32(1).U32(2).U32(0).U32(mLoaded).U32(1).U32(2).U32(3).U32(4); // draw quad
    layers.U32(8).U32(0x10);                                              // feature bit
    layers.U32(9).U32(700).U32(1).U32(1).U32(2).U32(3).U32(4);            // shader data
    layers.U32(10).U32(1).U32(2).U32(3).U32(0).U32(4).U32(5).U32(6).U32(0); // copy raster
    layers.U32(11).Text("thumbs");                                        // label
    // The twelve commands of the first layer are used up here, so 7000 is read as the number of
    // the second layer and 0 as its pass count.
    layers.U32(7000).U32(0);                                              // a type above 11, no passes
    const cBytes stored = Pipeline(5, layers);

    cScriptRenderer* pipeline = new cScriptRenderer();
    ASSERT_TRUE(Read(pipeline, stored));
    EXPECT_EQ(pipeline->GetName(), "editorThumbnail");
    ASSERT_EQ(pipeline->GetLayers().size(), 2u);
    EXPECT_EQ(pipeline->GetLayers()[0].mNumber, 3);
    EXPECT_EQ(pipeline->GetLayers()[0].mPasses[0].mEnabled, 0); // not bloom; bloom defaults to on
    EXPECT_TRUE(pipeline->GetSwitch(0x77));
    cByteStream out;
    ASSERT_TRUE(pipeline->Write(out.Get()));
    EXPECT_EQ(out.Bytes(), stored.mBytes);

    // Setting a switch re-evaluates the pass conditions at once: with bloom off, NOT turns the
    // pass on without another read.
    pipeline->SetSwitch(0x77, false);
    EXPECT_EQ(pipeline->GetLayers()[0].mPasses[0].mEnabled, 1);
    pipeline->Release();
}

// Version 5 ends a bind-texture command with an sRGB byte and version 4 does not. The command is
// the last thing in the stream, so a reader that still asked for the byte would run out of data.
TEST_F(ScriptRendererTest, VersionFourHasNoSrgbByte)
{
    cBytes layers;
    layers.U32(1).U32(0).U32(1).Text("").U32(1);
    layers.U32(1).U32(0).U32(2).U8(1).U32(2).U32(2).U32(1); // no sRGB byte
    cScriptRenderer* pipeline = new cScriptRenderer();
    ASSERT_TRUE(Read(pipeline, Pipeline(4, layers)));
    EXPECT_EQ(pipeline->GetLayers()[0].mPasses[0].mCommands[0].mSrgb, 0);
    // The last of the three filters is the last stored value, which shows that the fields before
    // it were read at their right places.
    EXPECT_EQ(pipeline->GetLayers()[0].mPasses[0].mCommands[0].mFilters[2], 1u);
    // Only versions 4 and 5 are accepted; the neighbours on both sides are refused.
    for (uint32_t version : {3u, 6u})
        EXPECT_FALSE(Read(pipeline, Pipeline(version, layers))) << version;
    pipeline->Release();
}

// Both layers carry number 5. The later one replaces the earlier one whole: merging them would
// give three passes instead of two.
TEST_F(ScriptRendererTest, ALayerNumberReadTwiceKeepsTheSecond)
{
    cBytes layers;
    layers.U32(2);
    layers.U32(5).U32(1).Text("").U32(1).U32(11).Text("first");
    layers.U32(5).U32(2).Text("").U32(1).U32(11).Text("second").Text("").U32(0);
    cScriptRenderer* pipeline = new cScriptRenderer();
    ASSERT_TRUE(Read(pipeline, Pipeline(5, layers)));
    ASSERT_EQ(pipeline->GetLayers().size(), 1u);
    ASSERT_EQ(pipeline->GetLayers()[0].mPasses.size(), 2u);
    EXPECT_EQ(pipeline->GetLayers()[0].mPasses[0].mCommands[0].mText, "second");
    pipeline->Release();
}

// Each case has one thing wrong and must make Read return false. All go through the same pipeline
// object, so the name check at the end covers every failed read together.
TEST_F(ScriptRendererTest, RefusesBadPipelines)
{
    cBytes good;
    good.U32(0);
    const uint32_t notLoaded = 7;
    // Asking for an unknown id creates an unloaded record, so this case differs from 0x5555, for
    // which no record was made.
    mManager->GetMaterial(notLoaded); // a record, but not loaded
    cBytes material;
    material.U32(1).U32(0).U32(1).Text("").U32(1).U32(5).U32(notLoaded);
    cBytes unknown;
    unknown.U32(1).U32(0).U32(1).Text("").U32(1).U32(5).U32(0x5555);
    cBytes manyValues;
    // The count of nine is itself refused, and no values follow it.
    manyValues.U32(1).U32(0).U32(1).Text("").U32(1).U32(9).U32(700).U32(9);
    const struct
    {
        const char* what;
        cBytes bytes;
    } cases[] = {
        {"unloaded material", Pipeline(5, material)},
        {"unknown material", Pipeline(5, unknown)},
        {"nine shader-data values", Pipeline(5, manyValues)},
        {"alias of itself", Pipeline(5, good, 0)},
        {"alias past the targets", Pipeline(5, good, 2, 2)},
        {"alias below -1", Pipeline(5, good, -2)},
        {"short", [] {
             cBytes b;
             b.U32(5).U32(100).Raw("abc");
             return b;
         }()},
    };
    cScriptRenderer* pipeline = new cScriptRenderer();
    for (const auto& c : cases)
        EXPECT_FALSE(Read(pipeline, c.bytes)) << c.what;
    EXPECT_EQ(pipeline->GetName(), "unknown"); // untouched
    // An alias may point forward: target 0 shares with target 1, which the reader has not reached
    // yet when it meets the alias. It also shows that the object still reads a good pipeline after
    // the failures.
    EXPECT_TRUE(Read(pipeline, Pipeline(5, good, 1, 2)));
    pipeline->Release();
}

// Names that differ only in case give the same key, so the second registration replaces the first
// instead of adding an entry.
TEST_F(ScriptRendererTest, CallbacksAreKeptByNameHash)
{
    cScriptRenderer* pipeline = new cScriptRenderer();
    static int calls = 0;
    auto callback = [](void*, uint32_t, int32_t, IViewer* const*, FrameStatistics*) { ++calls; };
    int context = 0;
    pipeline->RegisterCallback("exportThumbnail", callback, &context);
    pipeline->RegisterCallback("ExportThumbnail", callback, nullptr); // the same name, another case
    EXPECT_EQ(pipeline->GetCallbacks().size(), 1u);
    // The null callback and the unrelated context do not matter here; the name alone picks the
    // entry to remove.
    pipeline->UnregisterCallback("EXPORTTHUMBNAIL", nullptr, &calls);
    EXPECT_TRUE(pipeline->GetCallbacks().empty());
    pipeline->Release();
}

// Follows a binding from the registry to the pipeline: Initialize attaches the plug-in and stores
// the handle it gives, and the lookups by plug-in id work only from then on.
TEST_F(ScriptRendererTest, StagesAndNamedObjectsByBinding)
{
    // The stored pipeline's binding is plug-in 0x1234; its one switch "bloom" (0x77) is on.
    static void* handed = nullptr;
    cShaderCallbackRegistry registry;
    registry.Register(
        0x1234,
        [](uint32_t* handle, IRenderPipeline*, const std::string*, uint32_t) {
            *handle = 9;
            return true;
        },
        [](uint32_t, IRenderPipeline*) {}, [](uint32_t, IRenderPipeline*, void* data) { handed = data; });
    // The registry is a local of this test, so the pointer is reset at the end, after the pipeline
    // has shut down.
    ScriptRendererEnvironment().mRegistry = &registry;
    cBytes layers;
    layers.U32(0);
    cScriptRenderer* pipeline = new cScriptRenderer();
    ASSERT_TRUE(Read(pipeline, Pipeline(5, layers)));
    uint32_t handle = 0;
    int data = 0;
    // Not attached before the start.
    EXPECT_FALSE(pipeline->FindNamedObject(handle, 0x1234));
    EXPECT_FALSE(pipeline->SetNamedObjectData(0x1234, &data));
    pipeline->Initialize(nullptr, 4, 4);
    EXPECT_TRUE(pipeline->FindNamedObject(handle, 0x1234));
    EXPECT_EQ(handle, 9u);
    EXPECT_FALSE(pipeline->FindNamedObject(handle, 0x4321));
    EXPECT_TRUE(pipeline->SetNamedObjectData(0x1234, &data));
    EXPECT_EQ(handed, &data);
    EXPECT_TRUE(pipeline->IsStageEnabled(0x77));
    EXPECT_FALSE(pipeline->IsStageEnabled(0x78));
    // Stages are the pipeline's switches under another name: id 0x77 is bloom. Setting an id with
    // no switch does not create one.
    pipeline->SetStageEnabled(0x77, false);
    EXPECT_FALSE(pipeline->IsStageEnabled(0x77));
    pipeline->SetStageEnabled(0x78, true); // unknown: nothing
    EXPECT_FALSE(pipeline->IsStageEnabled(0x78));
    pipeline->Shutdown();
    pipeline->Release();
    ScriptRendererEnvironment().mRegistry = nullptr;
}

// Initialize gives every layer to the owner and takes a reference on it; Shutdown removes the
// layers and drops the reference. Without an owner the pipeline still counts as initialized, and
// no layers are handed over.
TEST_F(ScriptRendererTest, OwnersHoldTheLayers)
{
    cBytes layers;
    layers.U32(2).U32(4).U32(0).U32(9).U32(0);
    cScriptRenderer* pipeline = new cScriptRenderer();
    ASSERT_TRUE(Read(pipeline, Pipeline(5, layers)));

    pipeline->Initialize(nullptr, 0, 0);
    EXPECT_TRUE(pipeline->IsInitialized());
    EXPECT_EQ(pipeline->GetOwner(), nullptr);
    pipeline->Shutdown();

    cRecordingOwner owner;
    pipeline->Initialize(&owner, 0, 0);
    EXPECT_EQ(owner.mRefs, 2);
    pipeline->Shutdown();
    // Layers are removed in the same order as they were set, not in reverse.
    EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"set 4", "set 9", "remove 4", "remove 9"}));
    EXPECT_EQ(owner.mRefs, 1);
    EXPECT_FALSE(pipeline->IsInitialized());
    pipeline->Release();
}

// One pass sets a label, a feature bit and a material, clears, draws, and then calls back. The
// callback samples the state in the middle of the pass; the checks after DrawLayer show that the
// same state is gone again.
TEST_F(ScriptRendererTest, APassRunsItsCommandsAndUndoesThem)
{
    cBytes layers;
    layers.U32(1).U32(6).U32(1).Text("").U32(6);
    layers.U32(11).Text("glow");
    layers.U32(8).U32(0x10);
    layers.U32(5).U32(mLoaded);
    layers.U32(2).U8(1).U8(1).U32(0x3F800000).U32(0).U32(0).U32(0x3F000000);
    layers.U32(4).U32(9).U32(10);
    // The callback comes last so that it sees what the earlier commands set. The pipeline looks it
    // up by the stored hash, which must match the hash of the name registered below.
    layers.U32(3).Text("probe").U32(0x47B2C059).U32(5).U32(6); // FNV-1 of "probe", worked out in Python
    cScriptRenderer* pipeline = new cScriptRenderer();
    ASSERT_TRUE(Read(pipeline, Pipeline(5, layers)));
    // Statics again, since the callback has no captures; what it needs from the test comes through
    // its context pointer.
    static std::string seenLabel;
    static uint32_t seenMask = 0;
    static const void* seenMaterial = nullptr;
    struct cProbe
    {
        cScriptRenderer* mPipeline;
    } probe{pipeline};
    pipeline->RegisterCallback("probe", [](void* context, uint32_t, int32_t, IViewer* const*, FrameStatistics*) {
        seenLabel = static_cast<cProbe*>(context)->mPipeline->GetPassLabel();
        seenMask = tz::graphics::RendererFeatureMask();
        seenMaterial = tz::graphics::link::ShaderDataPointers()[kShaderDataMaterial];
    }, &probe);
    // Taken before any drawing, because the slot has to return to its earlier value, whatever that
    // was.
    const void* before = tz::graphics::link::ShaderDataPointers()[kShaderDataMaterial];

    pipeline->DrawLayer(0, 5, nullptr, nullptr); // no layer 5
    EXPECT_TRUE(mServices.mLog.empty());
    pipeline->DrawLayer(0, 6, nullptr, nullptr);
    // Only commands that reach the viewer or the services show up: label, feature bit and material
    // leave no entry. The final 6 in the models line is the number of the layer being drawn.
    EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"copy", "clear colour 1.000000 0.500000", "clear 7",
                                                        "models 9 10 6"}));
    EXPECT_EQ(seenLabel, "glow");
    EXPECT_EQ(seenMask, 0x10u);
    EXPECT_EQ(seenMaterial, mManager->GetMaterial(mLoaded));
    // Undone after the pass; the scope put the material slot back.
    EXPECT_STREQ(pipeline->GetPassLabel(), "");
    EXPECT_EQ(tz::graphics::RendererFeatureMask(), 0u);
    EXPECT_EQ(tz::graphics::link::ShaderDataPointers()[kShaderDataMaterial], before);
    pipeline->Release();
}

namespace {

// A renderer with its device and a texture manager, for pipelines whose targets are real.
class ScriptTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device configuration is reset first so that settings from another test cannot affect
        // this device.
        compat::d3d9::ResetConfig();
        ASSERT_TRUE(mRenderer.Initialize());
        ASSERT_TRUE(mRenderer.CreateDevice(64, 32, false));
        ASSERT_TRUE(mTextures.Initialize());
        ScriptRendererEnvironment() = {};
        ScriptRendererEnvironment().mTextures = &mTextures;
        // The base size for scaled targets comes from these two values and not from the 64 by 32
        // device.
        ScriptRendererEnvironment().mBackBufferWidth = 1280;
        ScriptRendererEnvironment().mBackBufferHeight = 720;
    }
    void TearDown() override
    {
        ScriptRendererEnvironment() = {};
        // Textures go before the renderer that owns their device. The faults are read last, so
        // those raised during shutdown fail the test too.
        mTextures.Shutdown();
        mRenderer.Shutdown();
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    cRenderer mRenderer;
    cTextureManager mTextures;
};

cBytes Target(const char* name, uint32_t instance, uint32_t flags, uint32_t format, int32_t width, int32_t height,
              int32_t alias, const std::string& condition)
{
    // Signed sizes and the alias are stored as their 32-bit patterns, so -1 is written as
    // 0xFFFFFFFF.
    cBytes b;
    b.Text(name).U32(instance).U32(flags).U32(format).U32(uint32_t(width)).U32(uint32_t(height)).U32(uint32_t(alias));
    return b.Text(condition);
}

} // namespace

// Checks when target textures exist and how large they are, then draws a layer whose one command
// copies the back buffer into a target, and reads the pixels back.
TEST_F(ScriptTargetsTest, TargetsFollowTheBackBufferAndTheCopyCommandFillsThem)
{
    cBytes b;
    b.U32(5).Text("post").U32(0);
    b.U32(1).Text("bloom").U32(0x77).U8(0);
    b.U32(3);
    // The three targets cover a scaled size, a size that depends on a switch, and an alias of
    // target 0.
    b.Append(Target("half", 0x501, 9, 21, -1, -2, -1, ""));
    b.Append(Target("bloomOnly", 0x502, 9, 21, 16, 16, -1, std::string("\x00", 1)));
    b.Append(Target("same", 0x503, 9, 21, 0, 0, 0, ""));
    // Layer 7: copy the colour target into "half" (no source key, the destination's key).
    b.U32(1).U32(7).U32(1).Text("").U32(1);
    b.U32(10).U32(0).U32(0).U32(0).U32(0).U32(0x2F4E681C).U32(kTargetGroup).U32(0x501).U32(0);
    cScriptRenderer* pipeline = new cScriptRenderer();
    cByteStream in(b.mBytes);
    ASSERT_TRUE(pipeline->Read(in.Get()));
    pipeline->Initialize(nullptr, 0, 0);

    // Held by reference, so the checks below see textures appear after SetSwitch and vanish after
    // Shutdown without fetching the list again.
    const auto& targets = pipeline->GetTargets();
    ASSERT_NE(targets[0].mTexture, nullptr);
    EXPECT_EQ(targets[0].mTexture->GetRaster()->width, 640);  // 1280 >> 1
    EXPECT_EQ(targets[0].mTexture->GetRaster()->height, 180); // 720 >> 2
    EXPECT_EQ(targets[1].mTexture, nullptr);                  // its switch is off
    EXPECT_EQ(targets[2].mTexture, targets[0].mTexture);      // an alias shares the texture
    pipeline->SetSwitch(0x77, true);
    ASSERT_NE(targets[1].mTexture, nullptr);
    EXPECT_EQ(targets[1].mTexture->GetRaster()->width, 16);

    // The back buffer (A8R8G8B8, as the targets) cleared to one colour, copied (stretched) into the target.
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
    tz::graphics::Raster* raster = targets[0].mTexture->GetRaster();
    std::vector<uint32_t> before(raster->GetLevelSize(0) / 4);
    ASSERT_TRUE(raster->GetPixels(before.data(), 0));
    // Makes sure the target does not already hold the clear colour; otherwise the match after the
    // draw would prove nothing. The mask leaves alpha out.
    EXPECT_NE(before[0] & 0xFFFFFF, 0x102030u);
    pipeline->DrawLayer(0, 7, nullptr, nullptr);
    std::vector<uint32_t> after(before.size());
    ASSERT_TRUE(raster->GetPixels(after.data(), 0));
    // The first and the last pixel together show that the copy was stretched over the whole target
    // and did not fill just one corner.
    EXPECT_EQ(after.front() & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(after.back() & 0xFFFFFF, 0x102030u);

    pipeline->Shutdown();
    EXPECT_EQ(targets[0].mTexture, nullptr);
    pipeline->Release();
}
