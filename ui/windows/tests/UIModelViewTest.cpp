// Model views: a world of their own made and destroyed through the model world manager, the
// window manager's screen slots for the window that shows the view, and the view drawn inside
// its window on the headless device (Vulkan) between the window's own drawing and its
// children's.

#include "ui/windows/IModelViewEffects.h"
#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UILayerModelWorld.h"
#include "ui/windows/render/UIModelView.h"
#include "ui/windows/render/UIObjectViewer.h"
#include "ui/windows/render/UIQuadRenderer.h"
#include "ui/windows/testing/UIRenderFakes.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/tests/DebugBoxModel.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/world/IViewer.h"
#include "graphics/world/VertexFormats.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/shell/ModelViewEffects.h"
#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/components/ModelComponent.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectRecord.h"
#include "effects/world/EffectsManager.h"
#include "graphics/objects/effects_renderer/EffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRendererSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OV::UI;
using OV::UI::Testing::cRecordingUIDevice;

constexpr uint32_t kViewWorld = 0x5EE0001u;

// A viewer that keeps what the view asks of it.
class cKeptViewer final : public IViewer, public IUIObjectViewer
{
public:
    void Clear(uint32_t flags) override { mClears.push_back(flags); }
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float[4]) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }

    IViewer* GetViewer() override { return this; }
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        mViewports.push_back({x, y, width, height});
    }
    void SetAspectRatio(float ratio) override { mAspects.push_back(ratio); }
    void CopyViewerSettings(IViewer* given) override { mCopied.push_back(given); }
    std::vector<uint32_t> mClears;
    std::vector<IViewer*> mCopied;
    std::vector<std::vector<int32_t>> mViewports;
    std::vector<float> mAspects;
};

TEST(UIModelViewWorldTest, TheViewsWorldIsMadeDrawnAndDestroyedUnderItsId)
{
    auto* models = new cModelWorldManager;
    models->AddRef();
    ASSERT_TRUE(models->Initialize());
    {
        UIModelView view(new cKeptViewer, models);
        ASSERT_TRUE(view.SetModelWorld(kViewWorld, 0, nullptr));
        cModelWorld* world = models->GetWorld(kViewWorld);
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(view.GetModelWorld(), world);
        EXPECT_EQ(view.GetModelWorldId(), kViewWorld);
        EXPECT_TRUE(world->IsEnabled());
        EXPECT_EQ(view.GetRenderLayerCount(), 1u) << "the world draws as one of the view's layers";

        // Another view cannot take the id; this view's world stays.
        UIModelView other(new cKeptViewer, models);
        EXPECT_FALSE(other.SetModelWorld(kViewWorld, 0, nullptr));
        EXPECT_EQ(other.GetRenderLayerCount(), 0u);
        EXPECT_EQ(models->GetWorld(kViewWorld), world);

        // A second world replaces the first.
        ASSERT_TRUE(view.SetModelWorld(kViewWorld + 1, 0, nullptr));
        EXPECT_EQ(models->GetWorld(kViewWorld), nullptr);
        EXPECT_NE(models->GetWorld(kViewWorld + 1), nullptr);
        EXPECT_EQ(view.GetRenderLayerCount(), 1u);

        view.ClearModelWorld();
        EXPECT_EQ(models->GetWorld(kViewWorld + 1), nullptr);
        EXPECT_EQ(view.GetModelWorld(), nullptr);
        EXPECT_EQ(view.GetRenderLayerCount(), 0u);
        ASSERT_TRUE(view.SetModelWorld(kViewWorld + 2, 0, nullptr));
    }
    EXPECT_EQ(models->GetWorld(kViewWorld + 2), nullptr) << "the view's end destroys its world";
    models->Shutdown();
    models->Release();
}

// Following a viewer copies the given viewer's settings before each draw; the rectangle sets the
// viewport and the aspect (width / height with no display correction); a view that does not
// follow keeps its own settings.
TEST(UIModelViewWorldTest, AFollowingViewTakesTheGivenViewersSettingsAndTheRectanglesAspect)
{
    auto* viewer = new cKeptViewer;
    UIModelView view(viewer, nullptr);
    cKeptViewer given;
    const int32_t rect[4] = {10, 20, 110, 70};
    SetCurrentUILayer(0);
    view.Render(&given, rect);
    EXPECT_TRUE(viewer->mCopied.empty());
    view.SetFollowViewer(true);
    view.Render(&given, rect);
    view.Render(nullptr, rect);
    ASSERT_EQ(viewer->mCopied.size(), 1u) << "copied only when a viewer is given";
    EXPECT_EQ(viewer->mCopied[0], &given);
    ASSERT_EQ(viewer->mViewports.size(), 3u);
    EXPECT_EQ(viewer->mViewports[0], (std::vector<int32_t>{10, 20, 100, 50}));
    ASSERT_EQ(viewer->mAspects.size(), 3u);
    EXPECT_FLOAT_EQ(viewer->mAspects[0], 2.0f);
    const int32_t empty[4] = {10, 20, 10, 70};
    view.Render(&given, empty);
    EXPECT_EQ(viewer->mViewports.size(), 3u) << "an empty rectangle leaves the viewport";
    EXPECT_EQ(viewer->mCopied.size(), 2u);
    SetCurrentUILayer(-1);
}

// A lighting that counts its holders.
class cCountedLighting final : public ILightingEnvironment
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    int32_t AddLight(const float[3], const float*, float, float) override { return -1; }
    void MoveLight(int32_t, const float[3]) override {}
    void RemoveLight(int32_t) override {}
    void* AcquireModelLighting(float, const float[3], const void*) override { return nullptr; }
    void MoveModelLighting(float, const float[3], void*) override {}
    void ReleaseModelLighting(void*) override {}
    void Prepare(IViewer*) override {}
    int32_t mCount = 1;
};

TEST(UIModelViewWorldTest, TheViewsWorldAndTheUILayerWorldAreLitByTheLightingGiven)
{
    auto* models = new cModelWorldManager;
    models->AddRef();
    ASSERT_TRUE(models->Initialize());
    cCountedLighting lighting;
    {
        UIModelView view(new cKeptViewer, models);
        ASSERT_TRUE(view.SetModelWorld(kViewWorld, 0, &lighting));
        EXPECT_EQ(view.GetModelWorld()->GetPassObject(0), &lighting);
        EXPECT_EQ(lighting.mCount, 2) << "the world holds it";
        std::unique_ptr<cUILayerModelWorld> layerWorld = cUILayerModelWorld::Create(models, &lighting);
        ASSERT_NE(layerWorld, nullptr);
        EXPECT_EQ(layerWorld->GetWorld()->GetPassObject(0), &lighting);
        EXPECT_EQ(lighting.mCount, 3);
        std::unique_ptr<cUILayerModelWorld> unlit;
        layerWorld.reset();
        unlit = cUILayerModelWorld::Create(models);
        ASSERT_NE(unlit, nullptr);
        EXPECT_EQ(unlit->GetWorld()->GetPassObject(0), nullptr);
    }
    EXPECT_EQ(lighting.mCount, 1) << "both worlds let it go";
    models->Shutdown();
    models->Release();
}

TEST(UIModelViewWorldTest, WithoutAManagerThereIsNoWorld)
{
    UIModelView view(new cKeptViewer, nullptr);
    EXPECT_FALSE(view.SetModelWorld(kViewWorld, 0, nullptr)); // the test program has no model manager
    EXPECT_EQ(view.GetRenderLayerCount(), 0u);
}

// A render layer that keeps the arguments of each render and the viewer drawn through.
class cArgsLayer final : public IRenderLayer
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics*) override
    {
        mRenders.push_back({flags, order});
        mViewers.push_back(viewers ? viewers[0] : nullptr);
    }
    int32_t mCount = 1;
    std::vector<std::pair<uint32_t, uint32_t>> mRenders;
    std::vector<IViewer*> mViewers;
};

// What the view asks of the program's effects, in order.
struct EffectsLog
{
    IViewer* mViewer = nullptr;
    ILightingEnvironment* mLighting = nullptr;
    std::vector<std::string> mCalls;
    cArgsLayer mLayer;
    bool mPlays = true;
};
EffectsLog* gEffectsLog = nullptr;

class cRecordingViewEffects final : public IModelViewEffects
{
public:
    ~cRecordingViewEffects() override { gEffectsLog->mCalls.push_back("deleted"); }
    IRenderLayer* GetRenderLayer() override { return &gEffectsLog->mLayer; }
    bool PlayEffect(uint32_t effectId, uint32_t worldId, cModelWorld* world) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "play %08X world %08X%s", unsigned(effectId), unsigned(worldId),
                      world ? "" : " null");
        gEffectsLog->mCalls.push_back(text);
        return gEffectsLog->mPlays;
    }
    void Shutdown() override { gEffectsLog->mCalls.push_back("shutdown"); }
};

IModelViewEffects* MakeRecordingEffects(IViewer* viewer, ILightingEnvironment* lighting)
{
    gEffectsLog->mViewer = viewer;
    gEffectsLog->mLighting = lighting;
    gEffectsLog->mCalls.push_back("made");
    return new cRecordingViewEffects;
}

// Installs the recording maker for a test and takes it out again.
class UIModelViewEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gEffectsLog = &mLog;
        ModelViewEffectsMakerSlot() = &MakeRecordingEffects;
        mModels = new cModelWorldManager;
        mModels->AddRef();
        ASSERT_TRUE(mModels->Initialize());
    }
    void TearDown() override
    {
        ModelViewEffectsMakerSlot() = nullptr;
        gEffectsLog = nullptr;
        mModels->Shutdown();
        mModels->Release();
    }
    EffectsLog mLog;
    cModelWorldManager* mModels = nullptr;
};

constexpr uint32_t kEffect = 0x0E1A5E01u;

TEST_F(UIModelViewEffectsTest, AnEffectIdGivesTheViewARendererThatDrawsAfterTheWorldAndIsShutDownWithIt)
{
    cCountedLighting lighting;
    auto* viewer = new cKeptViewer;
    UIModelView view(viewer, mModels);
    ASSERT_TRUE(view.SetModelWorld(kViewWorld, kEffect, &lighting));
    EXPECT_EQ(mLog.mViewer, static_cast<IViewer*>(viewer)) << "the renderer draws through the view's viewer";
    EXPECT_EQ(mLog.mLighting, &lighting);
    EXPECT_EQ(mLog.mCalls, (std::vector<std::string>{"made", "play 0E1A5E01 world 05EE0001"}));
    ASSERT_NE(view.GetEffects(), nullptr);
    EXPECT_EQ(view.GetRenderLayerCount(), 2u);
    EXPECT_EQ(mLog.mLayer.mCount, 2) << "the view holds the effects layer";

    // Drawn in the pass of layer 0 only, with order 21 and flags 0, through the view's viewer.
    SetCurrentUILayer(1);
    view.Render();
    EXPECT_TRUE(mLog.mLayer.mRenders.empty());
    SetCurrentUILayer(0);
    view.Render();
    SetCurrentUILayer(-1);
    ASSERT_EQ(mLog.mLayer.mRenders.size(), 1u);
    EXPECT_EQ(mLog.mLayer.mRenders[0], (std::pair<uint32_t, uint32_t>{0u, 21u}));
    EXPECT_EQ(mLog.mLayer.mViewers[0], static_cast<IViewer*>(viewer));

    view.ClearModelWorld();
    EXPECT_EQ(mLog.mCalls,
              (std::vector<std::string>{"made", "play 0E1A5E01 world 05EE0001", "shutdown", "deleted"}));
    EXPECT_EQ(view.GetEffects(), nullptr);
    EXPECT_EQ(view.GetRenderLayerCount(), 0u);
    EXPECT_EQ(mLog.mLayer.mCount, 1) << "the view let the effects layer go";
    EXPECT_EQ(mModels->GetWorld(kViewWorld), nullptr);
}

TEST_F(UIModelViewEffectsTest, NoEffectIdMakesNoRendererAndAReplacedWorldTakesItsEffectsAlong)
{
    UIModelView view(new cKeptViewer, mModels);
    ASSERT_TRUE(view.SetModelWorld(kViewWorld, 0, nullptr));
    EXPECT_TRUE(mLog.mCalls.empty());
    EXPECT_EQ(view.GetEffects(), nullptr);

    ASSERT_TRUE(view.SetModelWorld(kViewWorld + 1, kEffect, nullptr));
    ASSERT_TRUE(view.SetModelWorld(kViewWorld + 2, 0, nullptr));
    EXPECT_EQ(mLog.mCalls,
              (std::vector<std::string>{"made", "play 0E1A5E01 world 05EE0002", "shutdown", "deleted"}));
    EXPECT_EQ(view.GetRenderLayerCount(), 1u);
}

TEST_F(UIModelViewEffectsTest, AnEffectTheManagerDoesNotMakeLeavesTheRendererListedUntilTheWorldGoes)
{
    mLog.mPlays = false;
    {
        UIModelView view(new cKeptViewer, mModels);
        ASSERT_TRUE(view.SetModelWorld(kViewWorld, kEffect, nullptr));
        EXPECT_NE(view.GetEffects(), nullptr);
    }
    EXPECT_EQ(mLog.mCalls,
              (std::vector<std::string>{"made", "play 0E1A5E01 world 05EE0001", "shutdown", "deleted"}));
    EXPECT_EQ(mLog.mLayer.mCount, 1);
}

TEST_F(UIModelViewEffectsTest, WithoutAMakerTheEffectIsLeftOutAndTheWorldStillShows)
{
    ModelViewEffectsMakerSlot() = nullptr;
    UIModelView view(new cKeptViewer, mModels);
    ASSERT_TRUE(view.SetModelWorld(kViewWorld, kEffect, nullptr));
    EXPECT_EQ(view.GetEffects(), nullptr);
    EXPECT_EQ(view.GetRenderLayerCount(), 1u);
    EXPECT_TRUE(mLog.mCalls.empty());
}

// A render layer that counts its renders and the UI layer each was made in.
class cLayerLog final : public IRenderLayer
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override { mLayers.push_back(GetCurrentUILayer()); }
    int32_t mCount = 1;
    std::vector<int32_t> mLayers;
};

// A 200 x 100 screen drawn by the UI layers over a window manager (no device behind it).
class UIModelViewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateUIRenderer(mDevice));
        mManager.SetDrawContext(&mDraw);
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mpShow->SetArea({10.25f, 10.75f, 60.5f, 40.0f});
        ASSERT_TRUE(mpRoot->AddChild(mpShow));
        mpLayers = new UILayerManager;
        mpLayers->AddRef();
        mpLayers->SetWindowManager(&mManager);
        mpViewer = new cKeptViewer;
        mpView = new UIModelView(mpViewer, nullptr);
        mpView->AddRef();
        mpView->AddRenderLayer(&mLayer, 0, 0);
    }
    void TearDown() override
    {
        mpLayers->Release();
        mManager.Shutdown();
        mpShow->Release();
        mpRoot->Release();
        EXPECT_EQ(mpView->Release(), 0);
        DestroyUIRenderer();
    }
    void Frame()
    {
        mManager.Update();
        mpLayers->Render(0, kUIRenderLayerOrder, nullptr, nullptr);
    }
public:
    static Zo::AxlWin::Window* Make()
    {
        Zo::AxlWin::Window* window = Zo::AxlWin::Window::Create(nullptr);
        window->AddRef();
        return window;
    }

protected:
    int UsedSlots() const
    {
        // The slots still free, taken and given back: the rest are used.
        std::vector<UIModelView::ScreenSlot*> taken;
        while (UIModelView::ScreenSlot* slot = mpView->AllocScreenSlot(mpShow))
            taken.push_back(slot);
        const int used = UIModelView::kScreenSlots - int(taken.size());
        for (UIModelView::ScreenSlot* slot : taken)
            mpView->FreeScreenSlot(slot);
        return used;
    }

    cRecordingUIDevice mDevice;
    Zo::AxlWin::WindowManager mManager;
    Zo::AxlWin::DrawContext2D mDraw{&mManager};
    Zo::AxlWin::Window* mpRoot = Make();
    Zo::AxlWin::Window* mpShow = Make();
    UILayerManager* mpLayers = nullptr;
    cKeptViewer* mpViewer = nullptr; // the view's
    UIModelView* mpView = nullptr;
    cLayerLog mLayer;
};

TEST_F(UIModelViewWindowTest, TheWindowsDrawRecordHoldsASlotAndTheViewDrawsInItsRectangle)
{
    mpShow->SetRenderHook(mpView);
    Frame();
    EXPECT_EQ(UsedSlots(), 1);
    EXPECT_EQ(mLayer.mLayers, (std::vector<int32_t>{0})) << "drawn in the pass of layer 0";
    // (10.25, 10.75)-(60.5, 40) truncated: (10, 10)-(60, 40), 50 x 30.
    ASSERT_EQ(mpViewer->mViewports.size(), 1u);
    EXPECT_EQ(mpViewer->mViewports[0], (std::vector<int32_t>{10, 10, 50, 30}));
    ASSERT_EQ(mpViewer->mAspects.size(), 1u);
    EXPECT_FLOAT_EQ(mpViewer->mAspects[0], 50.0f / 30.0f);

    // A moved window gets its record's idle half rewritten with a new slot holding the new
    // rectangle; the half it replaces gives its slot back, so a window moved every frame
    // holds two slots at most (the drawn half's and the one being written).
    for (float x : {20.0f, 21.0f, 22.0f, 23.0f}) {
        mpShow->SetArea({x, 30.0f, x + 20.0f, 70.0f});
        Frame();
        EXPECT_LE(UsedSlots(), 2);
        ASSERT_FALSE(mpViewer->mViewports.empty());
        EXPECT_EQ(mpViewer->mViewports.back(), (std::vector<int32_t>{int32_t(x), 30, 20, 40}));
    }
    EXPECT_EQ(mLayer.mLayers, (std::vector<int32_t>(5, 0)));
    EXPECT_EQ(mpViewer->mClears, (std::vector<uint32_t>(5, 6u))) << "depth and stencil before each draw";

    // Without its view the window's record lets the slot go.
    mpShow->SetRenderHook(nullptr);
    Frame();
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(mLayer.mLayers.size(), 5u);
}

TEST_F(UIModelViewWindowTest, ASeventhWindowShowingTheViewGetsNoSlotAndDrawsNoModel)
{
    // Seven windows across the screen, 20 wide, each showing the view.
    std::vector<Zo::AxlWin::Window*> windows;
    for (int i = 0; i < 7; ++i) {
        Zo::AxlWin::Window* window = Make();
        window->SetArea({float(i * 25), 50.0f, float(i * 25 + 20), 90.0f});
        ASSERT_TRUE(mpRoot->AddChild(window));
        window->SetRenderHook(mpView);
        windows.push_back(window);
    }
    Frame();
    EXPECT_EQ(UsedSlots(), UIModelView::kScreenSlots);
    EXPECT_EQ(mLayer.mLayers.size(), 6u) << "one draw per window with a slot";
    ASSERT_EQ(mpViewer->mViewports.size(), 6u);
    for (const std::vector<int32_t>& viewport : mpViewer->mViewports) {
        EXPECT_EQ(viewport[1], 50);
        EXPECT_EQ(viewport[2], 20);
        EXPECT_EQ(viewport[3], 40);
    }
    for (Zo::AxlWin::Window* window : windows) {
        window->SetRenderHook(nullptr);
        mpRoot->RemoveChild(window);
        window->Release();
    }
    Frame();
    EXPECT_EQ(UsedSlots(), 0);
}

// --- drawn on the headless device -------------------------------------------------------

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kClear = 0xFF203040u;
constexpr uint32_t kModels = 0x12340000;
constexpr uint32_t kModelInstance = 100;

cModelInstance* gBox = nullptr;

bool LoadBox(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = gBox;
    out->AddRef();
    return true;
}

class UIModelViewPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartFlatColourScene(mHeadless, "float4(0, 1, 0, 1)", mMaterial)) << compat::d3d9::RendererLine();
        mStarted = true;
        gBox = MakeDebugBoxInstance(&mMaterial);
        ASSERT_NE(gBox, nullptr);
        mPreviousLoaders = SetModelInstanceLoaders({&LoadBox, nullptr});
        mModels = new cModelWorldManager;
        mModels->AddRef();
        mProperties.Add(MakeOneLevelDescription(kModelInstance, kModels, 10));
        ASSERT_TRUE(StartTestViewer(mMainViewer, kWidth, kHeight));
        mViewers[0] = &mMainViewer;
        ASSERT_TRUE(CreateUIRenderer(mDevice));
        mRenderer = true;

        mManager.SetDrawContext(&mDraw);
        mManager.PostScreenSize(float(kWidth), float(kHeight));
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mpRoot->SetArea({0.0f, 0.0f, float(kWidth), float(kHeight)});
        // The window showing the view: red, (100, 50)-(300, 250); its child: blue, 10 x 10
        // around the view's centre (200, 150).
        mpShow->SetArea({100.0f, 50.0f, 300.0f, 250.0f});
        mpShow->SetFillColor(0xFFFF0000u);
        mpChild->SetArea({95.0f, 95.0f, 105.0f, 105.0f});
        mpChild->SetFillColor(0xFF0000FFu);
        ASSERT_TRUE(mpShow->AddChild(mpChild));
        ASSERT_TRUE(mpRoot->AddChild(mpShow));
        mpLayers = new UILayerManager;
        mpLayers->AddRef();
        mpLayers->SetWindowManager(&mManager);
        mpLayers->SetDevice(&mDevice);

        auto* viewer = new cUIObjectViewer;
        ASSERT_TRUE(viewer->IsReady());
        // The test camera: at the origin looking along +y, z up, 90 degrees vertically.
        cViewer& camera = viewer->GetCameraViewer();
        camera.SetRenderPass(0, 0);
        Transform at;
        camera.SetCameraTransform(at);
        camera.SetFieldOfView(90.0f);
        camera.SetNearClip(1.0f);
        camera.SetFarClip(100.0f);
        const float distances[4] = {50, 60, 100, 200};
        camera.SetDistances(distances);
        mpView = new UIModelView(viewer, mModels);
        mpView->AddRef();
        ASSERT_TRUE(mpView->SetModelWorld(kViewWorld, 0, nullptr));
    }
    void TearDown() override
    {
        // Models hold their world: their owner destroys them before the world goes.
        if (cModelWorld* world = mpView ? mpView->GetModelWorld() : nullptr)
            for (ModelHandle handle : mPlaced)
                world->DestroyModel(handle, false);
        if (mpView)
            mpView->Release();
        if (mpLayers)
            mpLayers->Release();
        mManager.Shutdown();
        for (Zo::AxlWin::Window* window : {mpChild, mpShow, mpRoot})
            window->Release();
        if (mRenderer)
            DestroyUIRenderer();
        if (mModels) {
            mModels->Shutdown();
            mModels->Release();
            SetModelInstanceLoaders(mPreviousLoaders);
        }
        if (gBox)
            gBox->Release();
        gBox = nullptr;
        mMainViewer.Shutdown();
        if (mStarted)
            StopFlatColourScene(mHeadless);
    }

    void Place(float x, float y, float z)
    {
        cModelWorld* world = mpView->GetModelWorld();
        const ModelHandle handle = world->CreateModel(kModelInstance, kModels, 0);
        ASSERT_NE(handle, kNoModel);
        mPlaced.push_back(handle);
        ModelRecord* record = world->GetModel(handle);
        ASSERT_NE(record, nullptr);
        Transform placed;
        const float position[3] = {x, y, z};
        placed.SetPosition(position);
        record->transform.Copy(placed);
        record->state |= kModelVisible;
        // Loads that went to the load queue finish here (the manager's frame does it in the
        // program).
        world->PumpLoads();
    }

    void Move(float x, float y, float z)
    {
        ModelRecord* record = mpView->GetModelWorld()->GetModel(mPlaced.back());
        ASSERT_NE(record, nullptr);
        const float position[3] = {x, y, z};
        record->transform.SetPosition(position);
    }

    std::vector<uint32_t> Draw()
    {
        EXPECT_EQ(mHeadless.device->BeginScene(), D3D_OK);
        EXPECT_EQ(mHeadless.device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
        mManager.Update();
        mpLayers->Render(0, kUIRenderLayerOrder, mViewers, nullptr);
        EXPECT_EQ(mHeadless.device->EndScene(), D3D_OK);
        EXPECT_EQ(mHeadless.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        std::vector<uint32_t> pixels = ReadBackBufferPixels(mHeadless.device, kWidth, kHeight);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFFu;
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return pixels.size() == size_t(kWidth) * kHeight ? pixels[size_t(y) * kWidth + x] : 0xDEADu;
    }

    bool mStarted = false;
    bool mRenderer = false;
    HeadlessDevice mHeadless;
    Materials::cMaterial mMaterial;
    KernelTest::FakePropertyManager mProperties;
    cModelWorldManager* mModels = nullptr;
    ModelInstanceLoaders mPreviousLoaders;
    cViewer mMainViewer;
    IViewer* mViewers[4] = {};
    UIDeviceD3D9 mDevice;
    Zo::AxlWin::WindowManager mManager;
    Zo::AxlWin::DrawContext2D mDraw{&mManager};
    Zo::AxlWin::Window* mpRoot = UIModelViewWindowTest::Make();
    Zo::AxlWin::Window* mpShow = UIModelViewWindowTest::Make();
    Zo::AxlWin::Window* mpChild = UIModelViewWindowTest::Make();
    UILayerManager* mpLayers = nullptr;
    UIModelView* mpView = nullptr;
    std::vector<ModelHandle> mPlaced;
};

TEST_F(UIModelViewPixelTest, AWindowShowsTheModelInItsRectangleOverItsFillAndUnderItsChildren)
{
    // Worked by hand. The view's viewport is the window's rectangle (100, 50)-(300, 250),
    // 200 x 200, aspect 1; at 90 degrees a point (x, y, z) lands at column 200 + 100 x / y and
    // row 150 - 100 z / y. A box at (0, 10, 0): near face y = 9, columns and rows 200 +- 11.1
    // and 150 +- 11.1. A box at (9.5, 10, 0): near face columns 294.4 to 316.7, far face
    // (y = 11) 277.3 to 295.5, so columns 277 to 316 unclipped: the viewport cuts it at 300.
    Place(0.0f, 10.0f, 0.0f);

    // Without the view the window is its fill alone.
    std::vector<uint32_t> pixels = Draw();
    EXPECT_EQ(At(pixels, 205, 158), 0xFF0000u) << std::hex << At(pixels, 205, 158);
    EXPECT_EQ(At(pixels, 200, 150), 0x0000FFu) << std::hex << At(pixels, 200, 150);

    mpShow->SetRenderHook(mpView);
    pixels = Draw();
    EXPECT_EQ(At(pixels, 50, 300), kClear & 0xFFFFFFu) << "outside the window";
    EXPECT_EQ(At(pixels, 150, 220), 0xFF0000u) << "the window's fill behind the model";
    EXPECT_EQ(At(pixels, 205, 158), 0x00FF00u) << std::hex << At(pixels, 205, 158) << " the centre box";
    EXPECT_EQ(At(pixels, 200, 142), 0x00FF00u) << std::hex << At(pixels, 200, 142);
    EXPECT_EQ(At(pixels, 200, 150), 0x0000FFu) << std::hex << At(pixels, 200, 150) << " the child over the model";
    EXPECT_EQ(At(pixels, 215, 150), 0xFF0000u) << std::hex << At(pixels, 215, 150) << " right of the centre box";

    Move(9.5f, 10.0f, 0.0f);
    pixels = Draw();
    EXPECT_EQ(At(pixels, 205, 158), 0xFF0000u) << std::hex << At(pixels, 205, 158) << " the box moved away";
    EXPECT_EQ(At(pixels, 296, 150), 0x00FF00u) << std::hex << At(pixels, 296, 150) << " the moved box";
    EXPECT_EQ(At(pixels, 280, 150), 0x00FF00u) << std::hex << At(pixels, 280, 150);
    EXPECT_EQ(At(pixels, 306, 150), kClear & 0xFFFFFFu) << std::hex << At(pixels, 306, 150)
                                                       << " the box is cut at the window's edge";

    mpShow->SetRenderHook(nullptr);
}

TEST_F(UIModelViewPixelTest, TheChildrenOfTheViewsWindowDrawInsideItFromItsFirstFrameAndWhenItMoves)
{
    // The children's world transforms stop at a window with a render hook; the view draws them
    // through the window's. Given before the first frame, the child (95, 95)-(105, 105) of the
    // window at (100, 50) covers (195, 145)-(205, 155) on the screen, over the centre box.
    mpShow->SetRenderHook(mpView);
    Place(0.0f, 10.0f, 0.0f);
    std::vector<uint32_t> pixels = Draw();
    EXPECT_EQ(At(pixels, 200, 150), 0x0000FFu) << std::hex << At(pixels, 200, 150) << " the child";
    EXPECT_EQ(At(pixels, 205, 158), 0x00FF00u) << std::hex << At(pixels, 205, 158) << " the box";
    EXPECT_EQ(At(pixels, 100, 100), 0xFF0000u) << std::hex << At(pixels, 100, 100) << " not at the child's own area";

    // Moved by (50, 50): the child covers (245, 195)-(255, 205).
    mpShow->SetArea({150.0f, 100.0f, 350.0f, 300.0f});
    pixels = Draw();
    EXPECT_EQ(At(pixels, 250, 200), 0x0000FFu) << std::hex << At(pixels, 250, 200) << " the moved child";
    EXPECT_EQ(At(pixels, 200, 150), 0xFF0000u) << std::hex << At(pixels, 200, 150);

    // Without the hook the child's transform goes through the window's again.
    mpShow->SetRenderHook(nullptr);
    pixels = Draw();
    EXPECT_EQ(At(pixels, 250, 200), 0x0000FFu) << std::hex << At(pixels, 250, 200) << " the child without the view";
}

// A frame drawn with no viewer of the UI's own draws its windows through the device's view as
// it stands: the full screen here, the device's own from its start. The view's window is
// drawn first, then a yellow sibling at (400, 300)-(500, 400). Had the view left its own
// viewport (100, 50)-(300, 250) on the device, the sibling would land shrunk inside it, at
// (100 + 400 x 200 / 640, 50 + 300 x 200 / 480) = (225, 175) to (256.25, 216.7).
TEST_F(UIModelViewPixelTest, AWindowDrawnAfterTheViewsWindowLandsAtItsOwnPlaceOnTheScreen)
{
    Zo::AxlWin::Window* sibling = UIModelViewWindowTest::Make();
    sibling->SetArea({400.0f, 300.0f, 500.0f, 400.0f});
    sibling->SetFillColor(0xFFFFFF00u);
    ASSERT_TRUE(mpRoot->AddChild(sibling));
    Place(0.0f, 10.0f, 0.0f);
    mpShow->SetRenderHook(mpView);
    for (IViewer*& viewer : mViewers)
        viewer = nullptr;
    for (int frame = 0; frame < 2; ++frame) {
        const std::vector<uint32_t> pixels = Draw();
        EXPECT_EQ(At(pixels, 205, 158), 0x00FF00u) << std::hex << At(pixels, 205, 158) << " the box, frame " << frame;
        EXPECT_EQ(At(pixels, 450, 350), 0xFFFF00u) << std::hex << At(pixels, 450, 350) << " the sibling, frame " << frame;
        EXPECT_EQ(At(pixels, 405, 305), 0xFFFF00u) << std::hex << At(pixels, 405, 305);
        EXPECT_EQ(At(pixels, 495, 395), 0xFFFF00u) << std::hex << At(pixels, 495, 395);
        EXPECT_EQ(At(pixels, 240, 195), 0xFF0000u) << std::hex << At(pixels, 240, 195) << " the view's window's fill";
        EXPECT_EQ(At(pixels, 50, 300), kClear & 0xFFFFFFu) << std::hex << At(pixels, 50, 300);
    }
    mpShow->SetRenderHook(nullptr);
    mpRoot->RemoveChild(sibling);
    sibling->Release();
}

// A render layer that keeps the device's viewport each time it draws.
class cDeviceViewportLayer final : public IRenderLayer
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override
    {
        D3DVIEWPORT9 v{};
        if (tz::graphics::D3DDevice() && tz::graphics::D3DDevice()->GetViewport(&v) == D3D_OK)
            mViewports.push_back({v.X, v.Y, v.Width, v.Height});
    }
    int32_t mCount = 1;
    std::vector<std::vector<uint32_t>> mViewports;
};

// Drawn through the frame's viewer, the view puts back what its own viewer set: the device's
// viewport and fixed-function view and projection, and the driver's current camera and
// published matrices, as they were before it drew (here the main viewer's: 640 x 480 at the
// origin, its camera current).
TEST_F(UIModelViewPixelTest, TheViewPutsBackTheDevicesViewAndTheDriversCameraWhenItHasDrawn)
{
    Place(0.0f, 10.0f, 0.0f);
    ASSERT_TRUE(mMainViewer.BeginUpdate());
    IDirect3DDevice9* device = mHeadless.device;
    const tz::graphics::CameraData before = tz::graphics::Driver().camera;
    D3DMATRIX view{}, projection{};
    ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &view), D3D_OK);
    ASSERT_EQ(device->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    ASSERT_EQ(before.current, mMainViewer.GetCamera());
    // A layer after the world's keeps the device's viewport the world left (it outlives the
    // view, which holds it).
    static cDeviceViewportLayer seen;
    mpView->AddRenderLayer(&seen, 0, 0);

    const int32_t rect[4] = {100, 50, 300, 250};
    SetCurrentUILayer(0);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    mpView->Render(&mMainViewer, rect);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    SetCurrentUILayer(-1);
    ASSERT_EQ(seen.mViewports.size(), 1u);
    EXPECT_EQ(seen.mViewports[0], (std::vector<uint32_t>{100, 50, 200, 200})) << "the view drew in its rectangle";

    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(std::vector<uint32_t>({viewport.X, viewport.Y, viewport.Width, viewport.Height}),
              std::vector<uint32_t>({0u, 0u, kWidth, kHeight}));
    const tz::graphics::CameraData& after = tz::graphics::Driver().camera;
    EXPECT_TRUE(after.viewportValid);
    EXPECT_EQ(std::vector<uint32_t>({after.viewport.X, after.viewport.Y, after.viewport.Width, after.viewport.Height}),
              std::vector<uint32_t>({0u, 0u, kWidth, kHeight}))
        << "the viewport cache says what the device holds";
    EXPECT_EQ(after.current, mMainViewer.GetCamera());
    EXPECT_EQ(std::memcmp(&after.view, &before.view, sizeof after.view), 0);
    EXPECT_EQ(std::memcmp(&after.projection, &before.projection, sizeof after.projection), 0);
    EXPECT_EQ(std::memcmp(&after.viewProjection, &before.viewProjection, sizeof after.viewProjection), 0);
    EXPECT_EQ(std::memcmp(&after.viewProjectionTransposed, &before.viewProjectionTransposed,
                          sizeof after.viewProjectionTransposed),
              0);
    D3DMATRIX viewAfter{}, projectionAfter{};
    ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &viewAfter), D3D_OK);
    ASSERT_EQ(device->GetTransform(D3DTS_PROJECTION, &projectionAfter), D3D_OK);
    EXPECT_EQ(std::memcmp(&viewAfter, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&projectionAfter, &projection, sizeof projection), 0);
    mMainViewer.EndUpdate();
}

class cNoGraphicsHost final : public Plexa::IGraphicsHost
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 1;
};

TEST_F(UIModelViewPixelTest, AnEffectOfTheViewDrawsInTheWindowsRectangleThroughTheViewsViewer)
{
    // An effect of one model component drawing the effects renderer's built-in cube (+-1 about
    // the effect's origin, the view world's origin) in the view's window, with the program's
    // effects maker over a real effects manager and renderer system. A frame of the window
    // alone first, as the box above.
    std::vector<uint32_t> pixels = Draw();
    EXPECT_EQ(At(pixels, 205, 158), 0xFF0000u) << std::hex << At(pixels, 205, 158);
    Plexa::cEffectsRendererSystem system;
    ASSERT_TRUE(system.Create());
    Plexa::SetEffectsRendererSystem(&system);
    const Plexa::ComponentTypeRegistration before = Plexa::ComponentTypes()[Plexa::ModelDescription::kComponentType];
    Plexa::RegisterModelComponentType();
    cNoGraphicsHost host;
    auto* effects = new Plexa::cEffectsManager;
    effects->SetResourceRegistry(&host);
    ASSERT_TRUE(effects->Init());
    SetEffectsManager(effects);
    auto* collection = new Plexa::cEffectCollection;
    collection->AddRef();
    auto* cube = new Plexa::ModelDescription;
    cube->mModelId = Plexa::kBuiltInResourceKey;
    Plexa::EffectComponentEntry entry;
    entry.mType = Plexa::ModelDescription::kComponentType;
    entry.mDescriptionIndex = collection->AddDescription(Plexa::ModelDescription::kComponentType, cube);
    entry.mLodMin = 1;
    entry.mLodMax = 255;
    Plexa::EffectRecord record;
    record.mComponents.push_back(entry);
    collection->SetEffectName("ViewCube", collection->AddEffect(record));
    ASSERT_TRUE(effects->AddCollection(collection));
    ModelViewEffectsMakerSlot() = &MakeModelViewEffects;
    // The App property that lets effects draw.
    AppPropertyList().SetBool(3, true);

    // The camera 10 back from the cube, looking at it along +y: worked as the box above, the
    // near face (y = -1, 9 away) spans columns and rows 200 +- 11.1 and 150 +- 11.1.
    Transform back;
    const float position[3] = {0.0f, -10.0f, 0.0f};
    back.SetPosition(position);
    static_cast<cUIObjectViewer*>(mpView->GetObjectViewer())->GetCameraViewer().SetCameraTransform(back);
    mpView->ClearModelWorld();
    ASSERT_TRUE(mpView->SetModelWorld(kViewWorld, Zo::StdC::FNV1HashString8NoCase("ViewCube"), nullptr));
    ASSERT_NE(mpView->GetEffects(), nullptr);
    effects->Update(0.1f, 0.1f);

    mpShow->SetRenderHook(mpView);
    pixels = Draw();
    EXPECT_EQ(At(pixels, 205, 158), 0x00FF00u) << std::hex << At(pixels, 205, 158) << " the effect's cube";
    EXPECT_EQ(At(pixels, 191, 142), 0x00FF00u) << std::hex << At(pixels, 191, 142);
    EXPECT_EQ(At(pixels, 215, 150), 0xFF0000u) << std::hex << At(pixels, 215, 150) << " right of the cube";
    EXPECT_EQ(At(pixels, 200, 165), 0xFF0000u) << std::hex << At(pixels, 200, 165) << " below it";
    EXPECT_EQ(At(pixels, 200, 150), 0x0000FFu) << std::hex << At(pixels, 200, 150) << " the child over the effect";
    EXPECT_EQ(At(pixels, 50, 300), kClear & 0xFFFFFFu) << "outside the window";

    // Without the effect the window shows its fill there.
    mpView->ClearModelWorld();
    ASSERT_TRUE(mpView->SetModelWorld(kViewWorld, 0, nullptr));
    pixels = Draw();
    EXPECT_EQ(At(pixels, 205, 158), 0xFF0000u) << std::hex << At(pixels, 205, 158);
    EXPECT_EQ(At(pixels, 200, 150), 0x0000FFu) << std::hex << At(pixels, 200, 150) << " the child";

    mpShow->SetRenderHook(nullptr);
    AppPropertyList().SetInt32(3, 0);
    ModelViewEffectsMakerSlot() = nullptr;
    SetEffectsManager(nullptr);
    effects->Release();
    collection->Release();
    Plexa::ComponentTypes()[Plexa::ModelDescription::kComponentType] = before;
    Plexa::SetEffectsRendererSystem(nullptr);
    system.Destroy();
    // The renderer system's vertex formats stay in the cache the program clears at its end.
    ClearVertexDeclarationCache();
}

} // namespace
