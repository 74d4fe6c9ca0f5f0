// A swatch shows its part's model in its window: the real swatch manager ticks a swatch item
// over the window layer's swatch layer, whose display is a model view given to the swatch
// window; the item loads the part's model into the display's world, the camera is framed on
// the model through the bake manager's framing and the UI renderer draws the window on the
// headless device (Vulkan). Both displays a swatch can have are drawn: a layer world of its
// own and a layered object of the shared display. The pixels are worked out by hand.

#include "editor/ui/SwatchItem.h"
#include "editor/ui/SwatchManager.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/tests/FakeAnimNeighbours.h"

#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UIModelView.h"
#include "ui/windows/render/UIQuadRenderer.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/root/UISwatchLayer.h"

#include "app/kernel/tests/FakePropertyManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/lighting/IThumbnailRenderer.h"
#include "graphics/lighting/bake/BakeManager.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/tests/DebugBoxModel.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using OV::UI::cSwatchView;
using OV::UI::cUISwatchLayer;

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kClear = 0x203040u;
constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kGreen = 0x00FF00u;
constexpr uint32_t kParts = 0x12340000u;
constexpr uint32_t kPart = 100;

cModelInstance* gBox = nullptr;

bool LoadBox(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = gBox;
    out->AddRef();
    return true;
}

// The swatches' camera fit as the program does it: the bake manager frames the display's
// camera on the box (no mode cameras here: the camera keeps its own direction).
class cFraming final : public IThumbnailRenderer
{
public:
    cFraming() { mpBake->AddRef(); }
    ~cFraming() { mpBake->Release(); }
    cFraming(const cFraming&) = delete;
    cFraming& operator=(const cFraming&) = delete;
    bool RequestAmbientOcclusion(const AmbientOcclusionRequest&) override { return false; }
    void CancelPendingWork() override {}
    void FitCamera(const float box[6], IUISwatchCamera* camera, uint32_t, float zoom, int32_t mode,
                   float aspect) override
    {
        Bake::Box framed;
        std::copy(box, box + 3, framed.min);
        std::copy(box + 3, box + 6, framed.max);
        mpBake->FrameCameraOnBox(framed, cUISwatchLayer::CameraViewerOf(camera), 0, zoom, mode, aspect);
        ++mFits;
    }
    Bake::cBakeManager* mpBake = new Bake::cBakeManager;
    int mFits = 0;
};

struct sDisplay
{
    const char* mName;
    bool mOwnWorld;
};

class SwatchLayerPixelTest : public ::testing::TestWithParam<sDisplay>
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
        ASSERT_TRUE(mModels->Initialize());
        mProperties.Add(MakeOneLevelDescription(kPart, kParts, 10));
        ASSERT_TRUE(StartTestViewer(mMainViewer, kWidth, kHeight));
        mViewers[0] = &mMainViewer;
        ASSERT_TRUE(OV::UI::CreateUIRenderer(mDevice));
        mRenderer = true;

        mWindows.SetDrawContext(&mDraw);
        mWindows.PostScreenSize(float(kWidth), float(kHeight));
        mWindows.ProcessMessages();
        ASSERT_TRUE(mWindows.SetMainWindow(mpRoot, false));
        mpRoot->SetArea({0.0f, 0.0f, float(kWidth), float(kHeight)});
        // The swatch window: red, (100, 50)-(300, 250).
        mpCell->SetArea({100.0f, 50.0f, 300.0f, 250.0f});
        mpCell->SetFillColor(0xFFFF0000u);
        ASSERT_TRUE(mpRoot->AddChild(mpCell));
        mpLayers = new OV::UI::UILayerManager;
        mpLayers->AddRef();
        mpLayers->SetWindowManager(&mWindows);
        mpLayers->SetDevice(&mDevice);

        mpLayer = new cUISwatchLayer(&mWindows, mModels, nullptr);
        EditorUINeighbours() = sEditorUINeighbours{};
        EditorUINeighbours().mpLayer = mpLayer;
        EditorUINeighbours().mpBakeJobs = &mFraming;
        mpSwatches = new cSwatchManager;
        mpSwatches->AddRef();
        SetSwatchManager(mpSwatches);
        mpSwatches->Setup();
        mpCellView = new Zo::AxlWin::cUIWindowView(mpCell);
        mpCellView->AddRef();
    }
    void TearDown() override
    {
        if (mpSwatches)
        {
            if (mpItem)
                mpSwatches->RemoveItem(mpItem);
            mpSwatches->Shutdown();
            SetSwatchManager(nullptr);
            mpSwatches->Release();
        }
        if (mpItem)
            mpItem->Release();
        if (mpCellView)
            mpCellView->Release();
        delete mpLayer;
        if (mpLayers)
            mpLayers->Release();
        mWindows.Shutdown();
        for (Zo::AxlWin::Window* window : {mpCell, mpRoot})
            window->Release();
        if (mRenderer)
            OV::UI::DestroyUIRenderer();
        EndParts();
        mMainViewer.Shutdown();
        if (mStarted)
            StopFlatColourScene(mHeadless);
    }

    // The part models' world manager goes first, then the loader and the box it hands out.
    void EndParts()
    {
        if (!mModels)
            return;
        cModelWorldManager* models = std::exchange(mModels, nullptr);
        models->Shutdown();
        models->Release();
        SetModelInstanceLoaders(mPreviousLoaders);
        if (cModelInstance* box = std::exchange(gBox, nullptr))
            box->Release();
    }

    static Zo::AxlWin::Window* Make()
    {
        Zo::AxlWin::Window* window = Zo::AxlWin::Window::Create(nullptr);
        window->AddRef();
        return window;
    }

    // The palette's swatch of the part (a plain model, key type 0) in the cell window.
    void Attach(bool ownWorld)
    {
        mpItem = mpSwatches->AddItem(nullptr);
        mpItem->AddRef();
        mpItem->AttachOne({kPart, 0, kParts}, mpCellView, false, false, 2, ownWorld, -1);
    }

    std::vector<uint32_t> Draw()
    {
        return DrawFrameRGB(mHeadless.device, 0xFF000000u | kClear, kWidth, kHeight, [this] {
            mWindows.Update();
            mpLayers->Render(0, OV::UI::kUIRenderLayerOrder, mViewers, nullptr);
        });
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return FramePixel(pixels, kWidth, x, y);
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
    OV::UI::UIDeviceD3D9 mDevice;
    Zo::AxlWin::WindowManager mWindows;
    Zo::AxlWin::DrawContext2D mDraw{&mWindows};
    Zo::AxlWin::Window* mpRoot = Make();
    Zo::AxlWin::Window* mpCell = Make();
    OV::UI::UILayerManager* mpLayers = nullptr;
    cUISwatchLayer* mpLayer = nullptr;
    EditorUITest::NeighboursInPlace mSaved;
    cFraming mFraming;
    cSwatchManager* mpSwatches = nullptr;
    IUIWindow* mpCellView = nullptr;
    cSwatchItem* mpItem = nullptr;
};

TEST_P(SwatchLayerPixelTest, TheSwatchShowsItsPartsModelFramedInItsWindow)
{
    Attach(GetParam().mOwnWorld);
    // The cell window shows the display's model view; nothing is loaded before the first tick.
    ASSERT_NE(mpCell->GetRenderHook(), nullptr);
    std::vector<uint32_t> pixels = Draw();
    EXPECT_EQ(At(pixels, 200, 150), kRed) << std::hex << At(pixels, 200, 150) << " no model yet";

    for (int frame = 0; frame < 3; ++frame)
        mpSwatches->Tick(16);
    EXPECT_EQ(mFraming.mFits, 1) << "framed once, when the model was ready";

    // Worked by hand. The part is the box (-1, -1, -1)-(1, 1, 1) placed at minus its centre
    // (the origin). The framing keeps the camera's direction (+y, z up), turns the view to 50
    // degrees and puts the camera at the centre less the direction times the box's diagonal
    // (2 x sqrt 3) times the zoom (1.2): at (0, -4.157, 0). The view is the window's rectangle,
    // 200 x 200 with its centre at (200, 150); tan 25 degrees = 0.4663. The near face (y = -1,
    // 3.157 away) covers 1 / (3.157 x 0.4663) = 0.679 of the half width: columns and rows
    // 200 +- 67.9 and 150 +- 67.9; the far face lies inside it, so nothing else shows.
    pixels = Draw();
    EXPECT_EQ(At(pixels, 200, 150), kGreen) << std::hex << At(pixels, 200, 150) << " the model's centre";
    for (auto [x, y] : {std::pair{136u, 150u}, {264u, 150u}, {200u, 86u}, {200u, 214u}, {140u, 90u}, {260u, 210u}})
        EXPECT_EQ(At(pixels, x, y), kGreen) << std::hex << At(pixels, x, y) << " inside the near face at " << std::dec
                                            << x << ", " << y;
    for (auto [x, y] : {std::pair{128u, 150u}, {272u, 150u}, {200u, 78u}, {200u, 222u}, {105u, 55u}, {295u, 245u}})
        EXPECT_EQ(At(pixels, x, y), kRed) << std::hex << At(pixels, x, y) << " the window around the model at "
                                          << std::dec << x << ", " << y;
    EXPECT_EQ(At(pixels, 50, 150), kClear) << std::hex << At(pixels, 50, 150) << " outside the window";
    EXPECT_EQ(At(pixels, 320, 150), kClear) << std::hex << At(pixels, 320, 150) << " outside the window";

    // The item's end takes the display off the window and its model out of the world.
    mpSwatches->RemoveItem(mpItem);
    EXPECT_EQ(mpCell->GetRenderHook(), nullptr);
    EXPECT_EQ(mpLayer->GetDisplayCount(), 0u) << "the display went with the item";
    pixels = Draw();
    EXPECT_EQ(At(pixels, 200, 150), kRed) << std::hex << At(pixels, 200, 150);
}

// A model drawn in its colour: the colour flag (0x2) gives its record the colour state and the
// colour (the colour alone, without the flag, does not).
TEST_P(SwatchLayerPixelTest, TheColourFlagDrawsTheModelsRecordInItsColour)
{
    Attach(GetParam().mOwnWorld);
    for (int frame = 0; frame < 3; ++frame)
        mpSwatches->Tick(16);
    auto* model = dynamic_cast<OV::UI::cSwatchDisplayModel*>(mpItem->GetModel());
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetWorld(), nullptr);
    const ModelRecord* record = model->GetWorld()->GetModel(model->GetHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state & kModelColour, 0u);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    model->SetColour(colour);
    EXPECT_EQ(record->state & kModelColour, 0u);
    model->SetFlags(IDisplayModel::kFlagColour, true);
    EXPECT_NE(record->state & kModelColour, 0u);
    EXPECT_EQ(std::vector<float>(record->colour, record->colour + 4), std::vector<float>(colour, colour + 4));
    model->SetFlags(IDisplayModel::kFlagColour, false);
    EXPECT_EQ(record->state & kModelColour, 0u);
    mpSwatches->RemoveItem(mpItem);
}

INSTANTIATE_TEST_SUITE_P(Displays, SwatchLayerPixelTest,
                         ::testing::Values(sDisplay{"OwnLayerWorld", true}, sDisplay{"SharedLayeredObject", false}),
                         [](const ::testing::TestParamInfo<sDisplay>& info) { return std::string(info.param.mName); });

} // namespace
