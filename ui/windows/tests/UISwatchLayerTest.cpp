// The swatch layer: its displays' worlds under the ids asked for (or the next free one), the
// models its managers make and where they are placed, and the window operations it offers over
// framework windows.

#include "ui/windows/root/UISwatchLayer.h"

#include "ui/windows/render/UIModelView.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/render/UIImageHandler.h"

#include "app/kernel/tests/FakePropertyManager.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "app/kernel/render/ITextureManager.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/testing/SizedTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using OV::UI::cSwatchView;
using OV::UI::cUISwatchLayer;
using Zo::AxlWin::Window;

constexpr uint32_t kOwnWorld = 0x13567133u;

Window* Make(const Zo::AxlWin::WinRect& area)
{
    Window* window = Window::Create(nullptr);
    window->AddRef();
    window->SetArea(area);
    return window;
}

class UISwatchLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mModels->Initialize());
        mProperties.Add(MakeOneLevelDescription(7, 0x40, 10));
        mWindows.PostScreenSize(200.0f, 100.0f);
        mWindows.ProcessMessages();
        ASSERT_TRUE(mWindows.SetMainWindow(mpRoot, false));
        ASSERT_TRUE(mpRoot->AddChild(mpPanel));
        ASSERT_TRUE(mpPanel->AddChild(mpCell));
    }
    void TearDown() override
    {
        for (IUIWindow* view : {mpPanelView, mpCellView})
            view->Release();
        delete mpLayer;
        mWindows.Shutdown();
        for (Window* window : {mpCell, mpPanel, mpRoot})
            window->Release();
        mModels->Shutdown();
        mModels->Release();
    }

    KernelTest::FakePropertyManager mProperties;
    cModelWorldManager* mModels = [] {
        auto* models = new cModelWorldManager;
        models->AddRef();
        return models;
    }();
    Zo::AxlWin::WindowManager mWindows;
    Window* mpRoot = Make({0, 0, 200, 100});
    Window* mpPanel = Make({10, 10, 110, 90});
    Window* mpCell = Make({5, 5, 45, 45});
    cUISwatchLayer* mpLayer = new cUISwatchLayer(&mWindows, mModels, nullptr);
    IUIWindow* mpPanelView = [this] {
        auto* view = new Zo::AxlWin::cUIWindowView(mpPanel);
        view->AddRef();
        return view;
    }();
    IUIWindow* mpCellView = [this] {
        auto* view = new Zo::AxlWin::cUIWindowView(mpCell);
        view->AddRef();
        return view;
    }();
};

TEST_F(UISwatchLayerTest, OwnWorldsTakeTheIdAskedForOrTheNextFreeOneAndShowInTheirWindow)
{
    ::IUILayerWorld* first = mpLayer->CreateLayerWorld();
    ::IUILayerWorld* second = mpLayer->CreateLayerWorld();
    first->Setup(kOwnWorld, kOwnWorld, nullptr);
    second->Setup(kOwnWorld, kOwnWorld, nullptr);
    ASSERT_NE(mModels->GetWorld(kOwnWorld), nullptr);
    ASSERT_NE(mModels->GetWorld(kOwnWorld + 1), nullptr);
    EXPECT_EQ(first->GetModelWorld(), mModels->GetWorld(kOwnWorld));
    EXPECT_EQ(second->GetModelWorld(), mModels->GetWorld(kOwnWorld + 1));
    first->Setup(kOwnWorld, kOwnWorld, nullptr); // set up again: the same world
    EXPECT_EQ(first->GetModelWorld(), mModels->GetWorld(kOwnWorld));
    EXPECT_EQ(mModels->GetWorld(kOwnWorld + 2), nullptr);

    // The world's own manager places its models in the world at once; a model still held when
    // the world goes loses its record and is let go later without harm.
    IDisplayModel* model = first->GetModelManager()->CreateModel({7, 0, 0x40}, 34);
    ASSERT_NE(model, nullptr);
    auto* own = static_cast<OV::UI::cSwatchDisplayModel*>(model);
    EXPECT_EQ(own->GetWorld(), mModels->GetWorld(kOwnWorld));
    ModelRecord* record = own->GetWorld()->GetModel(own->GetHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state & kModelVisible, 0u) << "hidden until shown";
    first->ShowModel(model, true);
    EXPECT_NE(record->state & kModelVisible, 0u);
    second->ShowModel(model, false); // another world's model: unchanged
    EXPECT_NE(record->state & kModelVisible, 0u);

    first->SetWindow(mpCellView);
    EXPECT_NE(mpCell->GetRenderHook(), nullptr);
    first->Shutdown();
    EXPECT_EQ(mpCell->GetRenderHook(), nullptr);
    EXPECT_EQ(mModels->GetWorld(kOwnWorld), nullptr);
    EXPECT_EQ(own->GetWorld(), nullptr);
    model->Release();
    first->Release();
    second->Release();
    EXPECT_EQ(mpLayer->GetDisplayCount(), 0u);
    EXPECT_EQ(mModels->GetWorld(kOwnWorld + 1), nullptr);
}

TEST_F(UISwatchLayerTest, ASharedModelIsPlacedInTheLayeredObjectItJoinsAndLeavesItAgain)
{
    IUILayeredObject* object = mpLayer->CreateLayeredObject();
    object->SetWindow(mpCellView, 0);
    EXPECT_NE(mpCell->GetRenderHook(), nullptr);
    auto* display = static_cast<cSwatchView*>(object);
    cModelWorld* world = display->GetWorld();
    ASSERT_NE(world, nullptr);

    IDisplayModel* model = mpLayer->GetModelManager()->CreateModel({7, 0, 0x40}, 38);
    ASSERT_NE(model, nullptr);
    auto* own = static_cast<OV::UI::cSwatchDisplayModel*>(model);
    EXPECT_EQ(own->GetWorld(), nullptr) << "placed only when it joins";
    object->SetVisible(false);
    object->AddModel(model);
    EXPECT_EQ(own->GetWorld(), world);
    EXPECT_EQ(model->GetUseCount(), 2) << "the object holds a use while the model is there";
    ModelRecord* record = world->GetModel(own->GetHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state & kModelVisible, 0u);
    object->SetVisible(true);
    EXPECT_NE(record->state & kModelVisible, 0u);

    object->RemoveModel(model);
    EXPECT_EQ(own->GetWorld(), nullptr);
    EXPECT_EQ(model->GetUseCount(), 1);
    model->Release();

    mpLayer->RemoveLayeredObject(object);
    EXPECT_EQ(mpCell->GetRenderHook(), nullptr);
    object->Release();
    EXPECT_EQ(mpLayer->GetDisplayCount(), 0u);
}

// A model whose description gives a colour keeps it when placed: the world draws the record in
// that colour until the owner sets colour flags or a colour of its own.
TEST_F(UISwatchLayerTest, APlacedModelKeepsTheColourOfItsDescriptionUntilItsOwnerSetsOne)
{
    // The description's colour property, read by the model world.
    constexpr uint32_t kDescriptionColour = 0x00FBA612u;
    cPropertyList* description = MakeOneLevelDescription(8, 0x40, 10);
    const float described[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    ZoVariant colour;
    colour.Assign(kVariantTypeColorRGBA, 0, described, sizeof described, 1);
    description->SetProperty(kDescriptionColour, colour);
    mProperties.Add(description);

    IUILayeredObject* object = mpLayer->CreateLayeredObject();
    object->SetWindow(mpCellView, 0);
    cModelWorld* world = static_cast<cSwatchView*>(object)->GetWorld();
    ASSERT_NE(world, nullptr);
    IDisplayModel* model = mpLayer->GetModelManager()->CreateModel({8, 0, 0x40}, 38);
    ASSERT_NE(model, nullptr);
    object->AddModel(model);
    auto* own = static_cast<OV::UI::cSwatchDisplayModel*>(model);
    ModelRecord* record = world->GetModel(own->GetHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->state & kModelColour, 0u) << "the description's colour draws";
    EXPECT_EQ(std::vector<float>(record->colour, record->colour + 4),
              std::vector<float>(described, described + 4));

    // The owner's colour takes its place.
    const float red[4] = {1, 0, 0, 1};
    model->SetColour(red);
    model->SetFlags(IDisplayModel::kFlagColour, true);
    EXPECT_NE(record->state & kModelColour, 0u);
    EXPECT_EQ(std::vector<float>(record->colour, record->colour + 4), std::vector<float>(red, red + 4));
    // Placed again, the owner's colour is given to the new record.
    object->RemoveModel(model);
    object->AddModel(model);
    record = world->GetModel(own->GetHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->state & kModelColour, 0u);
    EXPECT_EQ(std::vector<float>(record->colour, record->colour + 4), std::vector<float>(red, red + 4));

    object->RemoveModel(model);
    model->Release();
    mpLayer->RemoveLayeredObject(object);
    object->Release();
}

TEST_F(UISwatchLayerTest, TheWindowOperationsActOnTheFrameworkWindows)
{
    EXPECT_FALSE(mpLayer->IsHidden(mpCellView));
    mpPanel->SetFlags(Zo::AxlWin::kWinVisible, false);
    EXPECT_TRUE(mpLayer->IsHidden(mpCellView)) << "a hidden parent hides the cell";
    mpPanel->SetFlags(Zo::AxlWin::kWinVisible, true);
    EXPECT_TRUE(mpLayer->IsWindowOrInside(mpCellView, mpPanelView));
    EXPECT_TRUE(mpLayer->IsWindowOrInside(mpCellView, mpCellView));
    EXPECT_FALSE(mpLayer->IsWindowOrInside(mpPanelView, mpCellView));

    mpCell->SetShadeColor(0xFF336699u);
    mpLayer->SetOpacity(mpCellView, 0.5f); // 127.5 rounds to 128
    EXPECT_EQ(mpCell->GetShadeColor(), 0x80336699u);
    mpLayer->SetCursor(mpCellView, 0x648FBF1u);
    EXPECT_EQ(mpCell->GetCursorID(), 0x648FBF1u);

    mpLayer->CaptureMouse(mpCellView, 1);
    EXPECT_EQ(mWindows.GetCapture(1), mpCell);
    mpLayer->ReleaseMouse(mpCellView, 1);
    EXPECT_EQ(mWindows.GetCapture(1), nullptr);

    float area[4];
    ASSERT_TRUE(mpLayer->GetMainWindowArea(area));
    EXPECT_EQ(area[2], 200.0f);
    int32_t viewport[4];
    ASSERT_TRUE(mpLayer->GetScreenViewport(viewport));
    EXPECT_EQ(viewport[3], 100);

    // The window under the cursor (at the origin before any mouse input: the main window),
    // answered through a view the layer's operations take like the layouts' views.
    IUIWindow* under = mpLayer->GetWindowUnderCursor(1);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(cUISwatchLayer::WindowOf(under), mpRoot);
    EXPECT_TRUE(mpLayer->IsWindowOrInside(mpCellView, under));
    EXPECT_FALSE(mpLayer->IsWindowOrInside(under, mpCellView));

    IUIWindow* made = mpLayer->CreateWindow(mpPanelView);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cUISwatchLayer::WindowOf(made)->GetParent(), mpPanel);
    mpPanel->RemoveChild(cUISwatchLayer::WindowOf(made));
    made->Release();

    // A palette cell's image window: a window under the parent even without an image to show,
    // filled as a missing image.
    IUIWindow* image = mpLayer->CreateImageWindow({0x1234u, 0x2F7D0004u, 0x4A0Bu}, mpPanelView);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(cUISwatchLayer::WindowOf(image)->GetParent(), mpPanel);
    EXPECT_EQ(cUISwatchLayer::WindowOf(image)->GetFillColor(), 0xFF3A4656u);
    mpPanel->RemoveChild(cUISwatchLayer::WindowOf(image));
    image->Release();
}

// A texture manager of one texture, under the image key of the picture window's test.
class OnePictureTextures final : public ITextureManager
{
public:
    ::ITexture* GetTexture(Zo::ResourceKey key, uint32_t) override
    {
        if (!(key == Zo::ResourceKey{0x4A0B4001u, 0x2F7D0004u, 0x406A0200u}))
            return nullptr;
        mTexture.AddUse();
        return &mTexture;
    }
    UIWindowsTesting::cSizedTexture mTexture{32, 32};
};

// An image window of a key the image loader finds draws that picture over its area, without a
// fill; the window of a key it does not find keeps the missing-image fill.
TEST_F(UISwatchLayerTest, AnImageWindowDrawsThePictureOfItsKey)
{
    OnePictureTextures textures;
    OV::UI::SetUITextureManager(&textures);
    IUIWindow* shown = mpLayer->CreateImageWindow({0x4A0B4001u, 0x2F7D0004u, 0x406A0200u}, mpPanelView);
    IUIWindow* missing = mpLayer->CreateImageWindow({0x4A0B4002u, 0x2F7D0004u, 0x406A0200u}, mpPanelView);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(missing, nullptr);
    Zo::AxlWin::IWindow* window = cUISwatchLayer::WindowOf(shown);
    EXPECT_EQ(window->GetParent(), mpPanel);
    EXPECT_EQ(window->GetFillColor(), 0u);
    auto* drawable = window->GetDrawable()
                         ? static_cast<Zo::AxlWin::StdDrawable*>(window->GetDrawable()->AsInterface(Zo::AxlWin::kIID_IStdDrawable))
                         : nullptr;
    ASSERT_NE(drawable, nullptr);
    ASSERT_NE(drawable->GetImage(0), nullptr);
    EXPECT_EQ(drawable->GetDrawMode(), 1u) << "stretched over the window";
    EXPECT_EQ(drawable->GetImage(0)->GetTexture()->GetRaster(), &textures.mTexture.mRasterRecord);
    EXPECT_EQ(cUISwatchLayer::WindowOf(missing)->GetFillColor(), 0xFF3A4656u);
    EXPECT_EQ(cUISwatchLayer::WindowOf(missing)->GetDrawable(), nullptr);
    for (IUIWindow* made : {shown, missing})
    {
        mpPanel->RemoveChild(cUISwatchLayer::WindowOf(made));
        made->Release();
    }
    OV::UI::SetUITextureManager(nullptr);
}

// A window the layer hands out leaves its parent the way its owner takes it out when it goes:
// through the view of its parent, which its own view answers (and follows when the window
// moves to another parent).
TEST_F(UISwatchLayerTest, AWindowTheLayerMadeIsTakenOutOfItsParentThroughItsViewsParent)
{
    IUIWindow* made = mpLayer->CreateImageWindow({0x1234u, 0x2F7D0004u, 0x4A0Bu}, mpPanelView);
    ASSERT_NE(made, nullptr);
    Zo::AxlWin::IWindow* window = cUISwatchLayer::WindowOf(made);
    IUIWindow* parent = made->GetParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(cUISwatchLayer::WindowOf(parent), mpPanel);
    EXPECT_EQ(made->GetParent(), parent) << "the same view while the parent stays";
    IUIWindow* grandparent = parent->GetParent();
    ASSERT_NE(grandparent, nullptr);
    EXPECT_EQ(cUISwatchLayer::WindowOf(grandparent), mpRoot);

    EXPECT_TRUE(parent->RemoveChild(made));
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(std::find(mpPanel->ChildrenBegin(), mpPanel->ChildrenEnd(), window), mpPanel->ChildrenEnd());
    EXPECT_EQ(made->GetParent(), nullptr) << "a window out of every parent has none";

    // Moved under the cell, the window answers the cell's view, through which it leaves again.
    ASSERT_TRUE(mpCellView->AddChild(made));
    parent = made->GetParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(cUISwatchLayer::WindowOf(parent), mpCell);
    EXPECT_TRUE(parent->RemoveChild(made));
    EXPECT_EQ(window->GetParent(), nullptr);
    made->Release();

    IUIWindow* alone = mpLayer->CreateWindow(nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetParent(), nullptr);
    alone->Release();
}

} // namespace
