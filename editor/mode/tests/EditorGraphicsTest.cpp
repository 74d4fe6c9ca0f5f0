// The editor mode's graphics: the render hook's layers while an edit runs, and the passes the
// renderer calls back with shader data 547 around the model's draws.

#include "editor/mode/IEditorGraphics.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/IViewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "editor/ui/EditorSystem.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace editormodetest {
namespace {

using Log = std::vector<std::string>;

// A viewer that keeps the render passes it is given.
class cPassViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float*) override {}
    // Keeps the pass and drops the second argument, so tests that compare mPasses check the pass
    // mode alone, in call order.
    void SetRenderPass(int32_t pass, int32_t) override { mPasses.push_back(pass); }
    void SetViewDistances(const float*) override {}
    bool GetSegmentUnderPoint(float, float, float*, float*) override { return false; }
    bool SegmentIntersectsBox(const float*, const float*, const float*, float&) override { return false; }
    std::vector<int32_t> mPasses;
};

// A layer that notes, when drawn, what shader data 547 held and which view it drew.
class cNotingLayer final : public IRenderLayer
{
public:
    explicit cNotingLayer(Log& log) : mLog(log) {}
    // The count starts at 0 and Release does not delete, because tests put this layer on the
    // stack. A test can therefore expect 0 once every reference that was taken has been given
    // back.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics*) override
    {
        // Shader data 547 is read here, in the middle of the draw, because the pass may set it
        // again before it returns. A check made after the pass would see that later state instead.
        const void* data = GetShaderData(547);
        mLog.push_back(std::string("second layer, 547 ") + (data ? "set" : "none"));
        // Takes the first view of the array, or notes null when no array is given, so mViews gains
        // one entry per draw either way.
        mViews.push_back(viewers ? viewers[0] : nullptr);
    }
    Log& mLog;
    int32_t mRefCount = 0;
    std::vector<IViewer*> mViews;
};

// The renderer's layer table and the graphics neighbours, recording every call.
class cRecordingGraphics final : public IEditorGraphics
{
public:
    // The table stores the bare pointer and takes no reference. A reference count seen on another
    // owner's layer in these tests therefore comes from the code that replaced it, not from this
    // recorder. The log line carries order and value but not the pointer, which is why tests also
    // look up GetLayer.
    void SetLayer(IRenderLayer* layer, uint32_t order, uint32_t value) override
    {
        mLog.push_back("set " + std::to_string(order) + " " + std::to_string(value));
        mLayers[order] = layer;
        mValues[order] = value;
    }
    // The call is logged even when nothing is at that order, and the result tells whether
    // something was. The value stays behind in mValues.
    bool RemoveLayer(uint32_t order) override
    {
        mLog.push_back("remove " + std::to_string(order));
        return mLayers.erase(order) != 0;
    }
    IRenderLayer* GetLayer(uint32_t order) override
    {
        const auto it = mLayers.find(order);
        return it == mLayers.end() ? nullptr : it->second;
    }
    // Asks mLayers first, since RemoveLayer leaves the old value in mValues. An order without a
    // layer reports 0 instead of a leftover value.
    uint32_t GetLayerValue(uint32_t order) override { return mLayers.count(order) ? mValues[order] : 0; }
    bool SetWorldVisible(int32_t world, bool on) override
    {
        mLog.push_back("world " + std::to_string(world) + (on ? " on" : " off"));
        return true;
    }
    bool StartEffectWorld() override
    {
        mLog.push_back("effect world current");
        return true;
    }
    void StopEffectWorld() override { mLog.push_back("effect world stopped"); }
    IRenderLayer* GetSecondLayer() override { return mpSecondLayer; }
    bool IsViewVisible(IViewer*) override { return mbVisible; }
    bool RenderPalettePreview(IViewer* view) override
    {
        mPreviews.push_back(view);
        return true;
    }
    Log mLog;
    // Tests write to this map and to mValues directly to plant another owner's layer without
    // adding a line to mLog.
    std::map<uint32_t, IRenderLayer*> mLayers;
    std::map<uint32_t, uint32_t> mValues;
    IRenderLayer* mpSecondLayer = nullptr;
    bool mbVisible = true;
    std::vector<IViewer*> mPreviews;
};

// The mode with its model draw noted: the viewer and whether 547 held the highlight value.
class cDrawNotingMode final : public cTestEditorMode
{
public:
    using cAppModeEditorBase::mbPaintPaletteShown;
    using cAppModeEditorBase::mbPreviewBuilt;
    using cAppModeEditorBase::mSubMode;
    // Writes the same member whose address DrawMainViewer compares with shader data 547.
    void SetHighlight(float value) { mHighlightValue = value; }
    // Stands in for the model draw and records the state at the moment of the call. The second
    // value of the pair compares addresses, not floats: it is true when 547 points at this mode's
    // own mHighlightValue, so another float with an equal value would not pass.
    void DrawMainViewer(IViewer* viewer, IViewer* const*) override
    {
        const void* data = GetShaderData(547);
        mDraws.push_back({viewer, data == &mHighlightValue});
        // The flags are copied per draw, so entry i of mDrawFlags belongs to entry i of mDraws.
        mDrawFlags.push_back(mPassFlags);
        if (mpLog)
            mpLog->push_back(std::string("model, 547 ") + (data == &mHighlightValue ? "highlight" : "other"));
    }
    std::vector<std::pair<IViewer*, bool>> mDraws;
    std::vector<uint32_t> mDrawFlags;
    // Optional: while it is null the draws go to mDraws and mDrawFlags alone. Sharing one log with
    // a cNotingLayer shows how the two kinds of draw interleave.
    Log* mpLog = nullptr;
};

struct EditorGraphics : EditorModeFixture
{
    void SetUp() override
    {
        // The base fixture goes first because the mode used on the next line comes from it. The
        // recorder has to be in place before a test enters the editor mode, or the layer calls
        // made on entry would miss it.
        EditorModeFixture::SetUp();
        mode->SetGraphics(&graphics);
    }
    void TearDown() override
    {
        // Detaches the recorder before the base teardown, so whatever the mode does there no
        // longer reaches it.
        mode->SetGraphics(nullptr);
        EditorModeFixture::TearDown();
    }
    IRenderLayer* Hook() { return static_cast<IRenderLayer*>(mode->GetRenderHook()); }
    cRecordingGraphics graphics;
};

TEST_F(EditorGraphics, AnEditRegistersTheHookForItsSixLayersAndItsEndRemovesThem)
{
    Config();
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // The comparison covers the sequence as well as the set of calls. The six layers go in first,
    // in an order that is not sorted, then world 2 goes on, world 1 off, and the effect world
    // starts last. Each "set" line reads order, then value, so "set 29 2" is order 29 with value
    // 2.
    EXPECT_EQ(graphics.mLog, (Log{"set 16 0", "set 29 2", "set 20 3", "set 15 0", "set 18 7", "set 23 5",
                                  "world 2 on", "world 1 off", "effect world current"}));
    for (const uint32_t order : {15u, 16u, 18u, 20u, 23u, 29u})
        EXPECT_EQ(graphics.GetLayer(order), Hook()) << order;
    // Cleared so that the next comparison holds the calls of the exit alone. The exit is not the
    // entry reversed: world 2 goes off first, the layers leave as 18, 15, 16, 29, 20, 23, and the
    // effect world stops last.
    graphics.mLog.clear();
    manager->ExitCurrentMode();
    EXPECT_EQ(graphics.mLog, (Log{"world 2 off", "remove 18", "remove 15", "remove 16", "remove 29", "remove 20",
                                  "remove 23", "effect world stopped"}));
    EXPECT_TRUE(graphics.mLayers.empty());
}

TEST_F(EditorGraphics, TheNoRenderByteRegistersNoLayersButSwitchesTheWorlds)
{
    Config();
    // Has to be set before the mode is entered, since that is when the layers are registered.
    mode->SetNoRender(true);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(graphics.mLog, (Log{"world 2 on", "world 1 off", "effect world current"}));
}

TEST_F(EditorGraphics, TheEndLeavesAnotherOwnersLayerWhereTheHookWas)
{
    Config();
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    Log unused;
    cNotingLayer other(unused);
    // Replaces the hook's entry behind the mode's back, as if another owner had taken order 18
    // during the edit.
    graphics.mLayers[18] = &other;
    graphics.mLog.clear();
    manager->ExitCurrentMode();
    EXPECT_EQ(graphics.mLayers.size(), 1u);
    EXPECT_EQ(graphics.GetLayer(18), &other);
    // The exit must look at who holds an order before removing it. The one layer left shows that
    // the other five orders were cleared, and the count of 0 shows that no removal was even tried
    // at 18.
    EXPECT_EQ(std::count(graphics.mLog.begin(), graphics.mLog.end(), "remove 18"), 0);
}

TEST_F(EditorGraphics, AnotherOwnersLayerAtAnOrderOfTheHookComesBackWhenTheEditEnds)
{
    Config();
    Log unused;
    cNotingLayer game(unused);
    graphics.mLayers[16] = &game;
    // The value 9 differs from the 0 the hook registers at order 16, so a restore that brought
    // back the layer but lost its value would show.
    graphics.mValues[16] = 9;
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(graphics.GetLayer(16), Hook());
    EXPECT_EQ(game.mRefCount, 1); // kept while the hook is there
    graphics.mLog.clear();
    manager->ExitCurrentMode();
    // The replaced layer returns with "set 16 9" directly after "remove 16", before the next order
    // is handled, rather than in a second round at the end.
    EXPECT_EQ(graphics.mLog, (Log{"world 2 off", "remove 18", "remove 15", "remove 16", "set 16 9", "remove 29",
                                  "remove 20", "remove 23", "effect world stopped"}));
    EXPECT_EQ(graphics.GetLayer(16), &game);
    EXPECT_EQ(graphics.mLayers.size(), 1u);
    EXPECT_EQ(game.mRefCount, 0);
}

TEST_F(EditorGraphics, TheModelLayerIsTheHooksOnlyInTheBuildSubMode)
{
    Config();
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    graphics.mLog.clear();
    ASSERT_TRUE(mode->SetSubMode(1, false));
    // Leaving sub-mode 0 takes out order 29 alone; the other five layers stay registered.
    EXPECT_EQ(graphics.mLog, (Log{"remove 29"}));
    EXPECT_EQ(graphics.GetLayer(29), nullptr);
    // Going from sub-mode 1 to 2 adds nothing to the log, as order 29 is already empty. The return
    // to 0 adds "set 29 2", which is why the log below has two entries after three changes.
    ASSERT_TRUE(mode->SetSubMode(2, false));
    ASSERT_TRUE(mode->SetSubMode(0, false));
    EXPECT_EQ(graphics.mLog, (Log{"remove 29", "set 29 2"}));
    EXPECT_EQ(graphics.GetLayer(29), Hook());
}

TEST_F(EditorGraphics, WithTheNoRenderByteTheSubModesLeaveTheLayersAlone)
{
    Config();
    mode->SetNoRender(true);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    graphics.mLog.clear();
    ASSERT_TRUE(mode->SetSubMode(1, false));
    ASSERT_TRUE(mode->SetSubMode(0, false));
    EXPECT_TRUE(graphics.mLog.empty());
}

TEST_F(EditorGraphics, AnotherOwnersModelLayerComesBackAtTheEndAfterTheHookLeftItInPaint)
{
    Config();
    Log unused;
    cNotingLayer game(unused);
    graphics.mLayers[29] = &game;
    graphics.mValues[29] = 9;
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_TRUE(mode->SetSubMode(1, false));
    // While the hook is out of order 29, the replaced layer is not put back: the order is empty,
    // yet the reference to that layer is still held. The exit then has to restore it although the
    // hook is no longer there to be removed.
    EXPECT_EQ(graphics.GetLayer(29), nullptr);
    EXPECT_EQ(game.mRefCount, 1);
    manager->ExitCurrentMode();
    EXPECT_EQ(graphics.GetLayer(29), &game);
    EXPECT_EQ(graphics.mValues[29], 9u);
    EXPECT_EQ(game.mRefCount, 0);
}

// In the program the hook goes into the App's renderer, the editor's three model worlds of the
// model world manager are switched (main and third on, second off; main and third off at the
// end) and the effect world's hooks run.
Log gEffectCalls;

TEST_F(EditorModeFixture, TheProgramsGraphicsSwitchTheEditorsWorldsAndItsEffectWorld)
{
    // With no recorder set, the mode works on the installed renderer and model world manager, as
    // the checks on them below show.
    mode->SetGraphics(nullptr);
    auto* renderer = new cRenderer;
    renderer->AddRef();
    void* previousRenderer = GetRenderer();
    SetRenderer(renderer);
    // Guards put the globals back even when a failing ASSERT leaves the test early. They run in
    // reverse order of declaration.
    const Zo::Test::tOnScopeEnd restoreRenderer{[&] { SetRenderer(previousRenderer); }};
    auto* models = new cModelWorldManager;
    models->AddRef();
    void* previousModels = GetModelManager();
    SetModelManager(models);
    const Zo::Test::tOnScopeEnd restoreModels{[&] { SetModelManager(previousModels); }};
    cModelWorld* main = models->CreateWorld(cEditorSystem::kMainWorld, "editor", false);
    cModelWorld* second = models->CreateWorld(cEditorSystem::kSecondWorld, "editor", false);
    cModelWorld* third = models->CreateWorld(cEditorSystem::kThirdWorld, "editor", false);
    ASSERT_TRUE(main && second && third);
    // Switched on beforehand so that finding it off after the entry proves that the edit turned it
    // off, not that it began that way.
    second->SetEnabled(true);
    const sEditorEffectWorldHooks previousHooks = EditorEffectWorldHooks();
    const Zo::Test::tOnScopeEnd restoreHooks{[&] { EditorEffectWorldHooks() = previousHooks; }};
    // The hooks capture nothing and write to a log at namespace scope, which outlives the test
    // body. That is also why the log is cleared before use.
    EditorEffectWorldHooks().mStart = [] {
        gEffectCalls.push_back("start");
        return true;
    };
    EditorEffectWorldHooks().mStop = [] { gEffectCalls.push_back("stop"); };
    gEffectCalls.clear();

    Config();
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_TRUE(third->IsEnabled());
    EXPECT_EQ(renderer->GetLayer(29), static_cast<IRenderLayer*>(mode->GetRenderHook()));
    EXPECT_EQ(gEffectCalls, (Log{"start"}));
    manager->ExitCurrentMode();
    EXPECT_FALSE(main->IsEnabled());
    // The second world was on before the edit and stays off after it: the exit does not bring back
    // its earlier state.
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_FALSE(third->IsEnabled());
    EXPECT_EQ(renderer->GetLayerCount(), 0u);
    EXPECT_EQ(gEffectCalls, (Log{"start", "stop"}));

    // The mode is shut down first, while the worlds and the renderer it worked on still exist.
    mode->Shutdown();
    models->Shutdown();
    models->Release();
    renderer->Release();
}

// The passes, driven directly on a mode that notes its model draws.
struct EditorRenderPasses : ::testing::Test
{
    void SetUp() override
    {
        mode = new cDrawNotingMode;
        mode->AddRef();
        mode->SetGraphics(&graphics);
        mode->mpLog = &log;
        manager = new AppModeManager;
        manager->SetViewer(&main);
        mode->PostInitialize(manager);
        // Shader data is global state, so each test starts with 547 empty, whatever ran before.
        SetShaderData(547, nullptr);
    }
    void TearDown() override
    {
        // Pass 15 leaves 547 set when it returns. It is cleared before the mode is released
        // because the highlight value it can point to is a member of the mode.
        SetShaderData(547, nullptr);
        mode->Release();
        manager->Release();
    }
    // The view array handed to each pass, with one view in the first slot. It is a different
    // object from main, so a test can tell the frame's view from the main viewer that the model is
    // drawn with.
    IViewer* frame[4] = {&view, nullptr, nullptr, nullptr};
    cPassViewer view;
    cPassViewer main;
    AppModeManager* manager = nullptr;
    cRecordingGraphics graphics;
    Log log;
    cDrawNotingMode* mode = nullptr;
};

TEST_F(EditorRenderPasses, TheModelPassesDrawTheMainViewerWithTheHighlightPublishedOnlyWhileTheyDraw)
{
    for (const int32_t kind : {16, 29})
    {
        mode->mDraws.clear();
        mode->RenderPass(kind, frame);
        ASSERT_EQ(mode->mDraws.size(), 1u) << kind;
        EXPECT_EQ(mode->mDraws[0].first, &main) << kind;
        EXPECT_TRUE(mode->mDraws[0].second) << kind;
        // Each model pass must take the highlight back once its draw is done, unlike pass 15,
        // which leaves it published.
        EXPECT_EQ(GetShaderData(547), nullptr) << kind;
    }
    // Only pass 29 sets the view's pass mode 2.
    EXPECT_EQ(view.mPasses, (std::vector<int32_t>{2}));
}

// While the built preview shows the creature in the paint sub-mode, the edited model's own part
// instances are not drawn under it; in the build sub-mode, or before the preview is built, they
// are.
TEST_F(EditorRenderPasses, ThePaintSubModeLeavesTheEditedModelToTheBuiltPreview)
{
    struct Case
    {
        int32_t mSubMode;
        uint8_t mBuilt;
        size_t mDraws;
    };
    // Both conditions are needed to skip the draw: sub-mode 1 with a built preview gives 0 draws,
    // and each of the other three combinations gives 1. The mode's fields are set directly, so no
    // real sub-mode change or preview build is involved.
    for (const Case& c : {Case{1, 1, 0}, Case{1, 0, 1}, Case{0, 1, 1}, Case{0, 0, 1}})
    {
        mode->mSubMode = c.mSubMode;
        mode->mbPreviewBuilt = c.mBuilt;
        mode->mDraws.clear();
        mode->RenderPass(16, frame);
        EXPECT_EQ(mode->mDraws.size(), c.mDraws) << "sub-mode " << c.mSubMode << ", built " << int(c.mBuilt);
        EXPECT_EQ(GetShaderData(547), nullptr);
    }
}

TEST_F(EditorRenderPasses, WithoutAMainViewerTheModelPassesDrawNothing)
{
    // The views of the frame are still passed in, so it is the missing main viewer that stops the
    // model draws.
    manager->SetViewer(nullptr);
    mode->RenderPass(16, frame);
    mode->RenderPass(29, frame);
    EXPECT_TRUE(mode->mDraws.empty());
    // Pass 29 still sets the view's pass mode.
    EXPECT_EQ(view.mPasses, (std::vector<int32_t>{2}));
}

TEST_F(EditorRenderPasses, TheSecondLayerDrawsWithoutTheHighlightAndPublishesItAfter)
{
    mode->RenderPass(15, frame);
    EXPECT_TRUE(log.empty()); // no second layer object: nothing
    cNotingLayer second(log);
    graphics.mpSecondLayer = &second;
    mode->SetHighlight(0.75f);
    mode->RenderPass(15, frame);
    // The mode notes its model draws in this same log, so a single entry shows two things: 547 was
    // empty while the layer drew, and pass 15 drew no model.
    EXPECT_EQ(log, (Log{"second layer, 547 none"}));
    ASSERT_EQ(second.mViews.size(), 1u);
    EXPECT_EQ(second.mViews[0], &view);
    ASSERT_NE(GetShaderData(547), nullptr);
    EXPECT_EQ(*static_cast<const float*>(GetShaderData(547)), 0.75f);
    // A view the graphics system does not see resets the highlight value.
    graphics.mbVisible = false;
    // The highlight was 0.75 up to here, so reading 0 afterwards shows that this pass reset it.
    mode->RenderPass(15, frame);
    EXPECT_EQ(mode->GetHighlightValue(), 0.0f);
}

TEST_F(EditorRenderPasses, ThePalettePreviewNeedsEveryCondition)
{
    struct Case
    {
        bool mainViewer, visible, paletteShown, previewByte, previewOption, drawn;
    };
    // The first row meets all five conditions and draws. Each later row turns off exactly one of
    // them, so a condition dropped from the pass makes its own row fail.
    const Case cases[] = {
        {true, true, true, true, true, true},     {false, true, true, true, true, false},
        {true, false, true, true, true, false},   {true, true, false, true, true, false},
        {true, true, true, false, true, false},   {true, true, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        graphics.mPreviews.clear();
        manager->SetViewer(c.mainViewer ? &main : nullptr);
        graphics.mbVisible = c.visible;
        mode->mbPaintPaletteShown = c.paletteShown ? 1 : 0;
        mode->SetPalettePreview(c.previewByte);
        mode->SetPreviewOptions(c.previewOption, false);
        mode->RenderPass(18, frame);
        EXPECT_EQ(graphics.mPreviews.size(), c.drawn ? 1u : 0u);
        // EXPECT does not stop the test, so the check for an empty list keeps a failed count from
        // turning into a read past the end.
        if (c.drawn && !graphics.mPreviews.empty()) {
            EXPECT_EQ(graphics.mPreviews[0], &view);
        }
    }
    EXPECT_TRUE(mode->mDraws.empty());
}

TEST_F(EditorRenderPasses, OtherKindsDoNothing)
{
    cNotingLayer second(log);
    graphics.mpSecondLayer = &second;
    mode->SetPalettePreview(true);
    // Orders 20 and 23 are among those the hook registers, yet their passes do nothing here; 0,
    // 14, 17 and 30 are orders it does not register. The main viewer and a second layer are both
    // present, so the silence comes from the kind and not from a missing object.
    for (const int32_t kind : {0, 14, 17, 20, 23, 30})
        mode->RenderPass(kind, frame);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(mode->mDraws.empty());
    EXPECT_TRUE(graphics.mPreviews.empty());
    EXPECT_TRUE(view.mPasses.empty());
}

// The program's graphics stand on the App's renderer: its layer table holds the hook at the six
// orders (kept in order) with their values, and the end of the graphics removes them.
TEST(EditorGraphicsRenderer, TheRenderersLayerTableHoldsTheHook)
{
    auto* renderer = new cRenderer;
    renderer->AddRef();
    void* previous = GetRenderer();
    SetRenderer(renderer);
    const Zo::Test::tOnScopeEnd restoreRenderer{[&] { SetRenderer(previous); }};
    Log unused;
    cNotingLayer game(unused);
    // Placed before the graphics are set up, so the hook finds order 16 taken and has to replace
    // this layer.
    renderer->SetLayer(&game, 16, 9);
    auto* mode = new cTestEditorMode;
    mode->AddRef();
    mode->SetupGraphics();
    const std::pair<uint32_t, uint32_t> expected[] = {{15, 0}, {16, 0}, {18, 7}, {20, 3}, {23, 5}, {29, 2}};
    // Six records, not seven: the hook takes over the entry at order 16 instead of standing beside
    // it.
    ASSERT_EQ(renderer->GetLayerCount(), std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i)
    {
        cRenderer::LayerRecord record;
        ASSERT_TRUE(renderer->GetLayerRecordAt(i, record));
        EXPECT_EQ(record.mOrder, expected[i].first);
        EXPECT_EQ(record.mValue, expected[i].second);
        EXPECT_EQ(record.mLayer, static_cast<IRenderLayer*>(mode->GetRenderHook()));
        // Masks the enabled bit, so other flags in the record do not matter.
        EXPECT_EQ(record.mFlags & kLayerEnabled, kLayerEnabled);
    }
    // The renderer holds one reference per layer.
    EXPECT_EQ(mode->GetRefCount(), 7);
    // The count of 7 is the test's own reference plus one for each of the six layers. Stopping
    // must give back those six and leave 1, or the mode would outlive its last Release.
    mode->StopGraphics();
    EXPECT_EQ(mode->GetRefCount(), 1);
    // The layer the hook replaced is back with its value.
    ASSERT_EQ(renderer->GetLayerCount(), 1u);
    cRenderer::LayerRecord record;
    ASSERT_TRUE(renderer->GetLayerRecordAt(0, record));
    EXPECT_EQ(record.mOrder, 16u);
    EXPECT_EQ(record.mLayer, &game);
    EXPECT_EQ(record.mValue, 9u);
    mode->Release();
    renderer->Release();
    // Checked after the renderer is released, because the restored layer is in its table until
    // then. The layer lives on the stack, so no reference to it may remain.
    EXPECT_EQ(game.mRefCount, 0);
}

// A frame of the App's renderer on the headless device calls the hook for its layers in their
// order: the model draws at 16 and at 29 with the value each was registered with as its flags,
// and 29 sets the frame's view to pass mode 2.
TEST(EditorGraphicsRenderer, AFrameRunsTheModelPassesThroughTheHook)
{
    compat::d3d9::ResetConfig();
    Zo::Time::cManualClock clock;
    Zo::Time::SetClockSource(&clock);
    // Declared after the clock, so it runs before the clock is destroyed and the global source
    // does not point at a dead object.
    const Zo::Test::tOnScopeEnd restoreClock{[&] { Zo::Time::SetClockSource(nullptr); }};
    auto* renderer = new cRenderer;
    renderer->AddRef();
    ASSERT_TRUE(renderer->Initialize());
    ASSERT_TRUE(renderer->CreateDevice(64, 32, false));
    void* previous = GetRenderer();
    SetRenderer(renderer);
    const Zo::Test::tOnScopeEnd restoreRenderer{[&] { SetRenderer(previous); }};
    cPassViewer view, main;
    // Slot 0 is the view the hook receives for the frame, so the pass mode set at 29 lands in its
    // mPasses.
    renderer->SetViewer(0, &view);
    AppModeManager* manager = new AppModeManager;
    manager->SetViewer(&main);
    auto* mode = new cDrawNotingMode;
    mode->AddRef();
    mode->PostInitialize(manager);
    mode->SetupGraphics();

    renderer->Render(0);
    // One frame gives two draws, from orders 16 and 29. The count is asserted first because the
    // checks below go through these entries.
    ASSERT_EQ(mode->mDraws.size(), 2u);
    for (const auto& [viewer, highlighted] : mode->mDraws)
    {
        EXPECT_EQ(viewer, &main);
        EXPECT_TRUE(highlighted);
    }
    // The flags follow the layer order of the frame: 0 from order 16, then 2 from order 29.
    EXPECT_EQ(mode->mDrawFlags, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(view.mPasses, (std::vector<int32_t>{2}));
    EXPECT_EQ(GetShaderData(547), nullptr);

    // Once the graphics stop, a frame calls the mode no more.
    mode->StopGraphics();
    renderer->Render(0);
    // Still the two draws of the first frame, so the second frame added none.
    EXPECT_EQ(mode->mDraws.size(), 2u);

    mode->Release();
    manager->Release();
    // The view is on the stack, so the renderer lets go of it before it shuts down. The global
    // renderer is also put back first; the guard sets the same value again at the end of the
    // scope.
    renderer->SetViewer(0, nullptr);
    SetRenderer(previous);
    EXPECT_TRUE(renderer->Shutdown());
    renderer->Release();
    // Read after the shutdown, so faults from tearing down the device count too. Each one is
    // reported as its own failure.
    for (const std::string& fault : compat::d3d9::Faults())
        ADD_FAILURE() << "device fault: " << fault;
}

} // namespace
} // namespace editormodetest
