// A callout shows its box: the editor's callout manager over the window layer's callout layer,
// the box's layout loaded from a layout record onto the editor's layer, placed by the manager
// and drawn by the UI renderer into the back buffer. Drawn on Vulkan (skipped where the
// machine has no Vulkan device); the colours and the box's place are worked out by hand.

#include "editor/ui/CalloutManager.h"

#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UIQuadRenderer.h"
#include "ui/windows/root/CalloutLayer.h"
#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "app/resources/ResourceManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Zo::AxlWin;

// The tests ask for the box's layout by this instance id; the two ids after it find the windows
// inside the loaded layout.
constexpr uint32_t kBox = 0x0C0A1100u;
constexpr uint32_t kBoxMain = 0x06318E78u;
constexpr uint32_t kArrow = 0x064BE838u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// The box: its main window of 200 x 100 holding the arrow window.
std::vector<uint8_t> BoxLayout()
{
    UIWindowsTesting::cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 2).U32(kCID_Window).U32(kCID_Window);
    // The placement of (220, 190) and the count of 20,000 green pixels both rest on this size, so
    // change them together.
    b.Window(0, true, kBoxMain, 0, 0, 200, 100);
    b.Record(0, 1).Property(0xEEC1B00Bu, 19, 1).U16(1);
    b.Window(1, false, kArrow, 10, 10, 30, 30);
    return b.Trailer().Bytes();
}

class CalloutLayerPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The renderer is chosen before Initialize and CreateDevice, and TearDown resets the
        // configuration so that the choice does not reach other tests.
        compat::d3d9::ResetConfig();
        compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4); // 640 x 480
        if (tz::graphics::CreateDevice(settings) != 1)
        {
            // TearDown also runs after a skip, but returns at once while mStarted is false, so
            // what was begun up to here has to be undone on the spot.
            tz::graphics::Shutdown();
            compat::d3d9::ResetConfig();
            GTEST_SKIP() << "no Vulkan device";
        }
        mStarted = true;
        mTextures = new cTextureManager;
        mTextures->AddRef();
        ASSERT_TRUE(mTextures->Initialize());
        ASSERT_TRUE(OV::UI::CreateUIRenderer(mDevice));

        // The registry, the window manager and the resource manager are process-wide. Each is
        // swapped for the test's own and the previous one kept, for TearDown to put back.
        mpBeforeRegistry = Zo::SetClassFactoryRegistry(&mRegistry);
        RegisterCoreClasses();
        mpBeforeWindows = SetWindowManager(&mWindows);
        // The size travels as a message, so it takes the ProcessMessages call below to deliver it
        // before the main window is made.
        mWindows.PostScreenSize(640, 480);
        mWindows.ProcessMessages();
        mpMain = NewAllocated<Window>("test/Main", nullptr);
        mpMain->AddRef();
        mpMain->SetArea({0, 0, 640, 480});
        ASSERT_TRUE(mWindows.SetMainWindow(mpMain, false));
        mpDrawContext = new DrawContext2D(&mWindows);
        mWindows.SetDrawContext(mpDrawContext);

        mpResources = new ResourceManager;
        mpBeforeResources = ResourceManager::Set(mpResources);
        mpResources->RegisterDatabase(true, &mDatabase, 100);
        mpFactory = new OVUILayoutResourceFactory;
        mpFactory->AddRef();
        mpFactory->Initialize();
        mpResources->RegisterFactory(true, mpFactory, 1);
        mService.AddPlugin(LayoutStreamDeserializer::Create());
        mpLayouts = new UILayoutManager(&mService);
        mpLayouts->Init();
        // The record is stored under the binary type and the alternate group, while the tests ask
        // for kLayoutResourceType and kLayoutGroup. Loading the box therefore also covers the way
        // from the requested key to the stored one.
        mDatabase.Add({kBox, kLayoutBinaryType, kLayoutAlternateGroup}, BoxLayout());

        mpLayerManager = new OV::UI::UILayerManager;
        mpLayerManager->AddRef();
        // The layer manager gets its window manager and device before Initialize; the callout
        // manager comes last because its boxes need everything above.
        mpLayerManager->SetWindowManager(&mWindows);
        mpLayerManager->SetDevice(&mDevice);
        mpLayerManager->Initialize(nullptr);
        mpCallouts = new cCalloutManager;
        mpCallouts->AddRef();
        // No sounds are passed, so showing a callout has to work without them.
        mpCallouts->Init(&mLayer, nullptr);
    }
    void TearDown() override
    {
        if (!mStarted)
            return;
        // Taken down roughly in the reverse order of SetUp: the callouts go while the layer and
        // layouts still exist, and the device goes after the renderer and textures that use it.
        mpCallouts->Shutdown();
        mpCallouts->Release();
        mpLayerManager->Shutdown();
        mpLayerManager->SetWindowManager(nullptr);
        mpLayerManager->Release();
        delete mpLayouts;
        mService.RemoveAllPlugins();
        mpResources->RegisterFactory(false, mpFactory, 0);
        mpFactory->Release();
        mpResources->RegisterDatabase(false, &mDatabase, 100);
        // The earlier manager is put back before this one is released, so the global does not
        // point at a released object.
        ResourceManager::Set(mpBeforeResources);
        mpResources->Release();
        // The window manager lets go of the draw context before it is deleted.
        mWindows.SetDrawContext(nullptr);
        delete mpDrawContext;
        mWindows.SetMainWindow(nullptr, false);
        mpMain->Release();
        SetWindowManager(mpBeforeWindows);
        Zo::SetClassFactoryRegistry(mpBeforeRegistry);
        OV::UI::DestroyUIRenderer();
        mTextures->Shutdown();
        mTextures->Release();
        tz::graphics::Shutdown();
        compat::d3d9::ResetConfig();
    }

    // One frame of the UI on black; the back buffer's pixels.
    std::vector<uint32_t> Frame()
    {
        // Posted messages and pending window changes are applied first; otherwise the frame could
        // show the state before the test's last step.
        mWindows.ProcessMessages();
        mWindows.Update();
        tz::graphics::DriverData& driver = tz::graphics::Driver();
        EXPECT_EQ(driver.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        EXPECT_EQ(driver.device->BeginScene(), D3D_OK);
        mpLayerManager->Render(0, 0, nullptr, nullptr);
        EXPECT_EQ(driver.device->EndScene(), D3D_OK);
        // The result is a copy of the back buffer, so a later change on screen needs another Frame
        // call to be seen.
        std::vector<uint32_t> pixels(size_t(driver.backBuffer.width) * driver.backBuffer.height);
        EXPECT_TRUE(driver.backBuffer.GetPixels(pixels.data(), 0));
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y)
    {
        // Rows are 640 pixels wide, as set by the chosen resolution: (320, 240) is index 240 x 640
        // + 320 = 153920. The alpha byte is dropped, so colours compare as 0x00RRGGBB.
        return pixels[size_t(y) * 640 + size_t(x)] & 0x00FFFFFFu;
    }

    bool mStarted = false;
    cTextureManager* mTextures = nullptr;
    OV::UI::UIDeviceD3D9 mDevice;
    Zo::ClassFactoryRegistry mRegistry;
    Zo::ClassFactoryRegistry* mpBeforeRegistry = nullptr;
    WindowManager mWindows;
    WindowManager* mpBeforeWindows = nullptr;
    Window* mpMain = nullptr;
    DrawContext2D* mpDrawContext = nullptr;
    ResourceManager* mpResources = nullptr;
    ResourceManager* mpBeforeResources = nullptr;
    UIWindowsTesting::cMemoryDatabase mDatabase;
    OVUILayoutResourceFactory* mpFactory = nullptr;
    SerializationService mService;
    UILayoutManager* mpLayouts = nullptr;
    OV::UI::UILayerManager* mpLayerManager = nullptr;
    // Declared after mWindows, to whose address it is bound, and so destroyed before it.
    cCalloutLayer mLayer{&mWindows};
    cCalloutManager* mpCallouts = nullptr;
};

TEST_F(CalloutLayerPixelTest, AQueuedCalloutShowsItsBoxWhereTheManagerPlacesItUntilItCloses)
{
    // A callout at a point (no target window to search for).
    mpCallouts->QueueCallout(kBox, kLayoutResourceType, kLayoutGroup, nullptr, nullptr, 320.0f, 400.0f, 0.0f, nullptr);
    // Steps the queue by hand, as this fixture runs no frame processor for the manager's queue
    // timer.
    mpCallouts->ProcessQueue(false);
    IWindow* layer = mpLayouts->GetLayerWindow(kLayerGeneric);
    ASSERT_NE(layer, nullptr);
    IWindow* box = layer->FindChildByControlID(kBoxMain, true);
    ASSERT_NE(box, nullptr) << "the box's layout is on the editor's layer";
    IWindow* arrow = box->FindChildByControlID(kArrow, true);
    ASSERT_NE(arrow, nullptr);
    // Placed in the middle of its parent (both placements 0.5 without a property list):
    // x = (640 - 200) x 0.5 = 220, y = (480 - 100) x 0.5 = 190.
    EXPECT_EQ(box->GetArea().mLeft, 220.0f);
    EXPECT_EQ(box->GetArea().mTop, 190.0f);
    EXPECT_EQ(arrow->GetFlags() & kWinVisible, 0u) << "the arrow waits for the show timer";
    // The layout sets no colour that the test could look for, so the box is filled with one that
    // stands out from the black background.
    box->SetFillColor(kGreen);

    // Right and bottom edges are exclusive: the box covers x 220 to 419 and y 190 to 289, so (419,
    // 289) is green and (420, 240) is black.
    const std::vector<uint32_t> shown = Frame();
    // Inside the box green; one pixel outside each edge black.
    for (auto [x, y] : {std::pair{220, 190}, {419, 289}, {320, 240}, {221, 288}})
        EXPECT_EQ(At(shown, x, y), 0x00FF00u) << x << ", " << y;
    for (auto [x, y] : {std::pair{219, 240}, {420, 240}, {320, 189}, {320, 290}, {10, 10}})
        EXPECT_EQ(At(shown, x, y), 0u) << x << ", " << y;
    // Counting the whole screen catches what the sample points miss: stray green elsewhere, or
    // something drawn over the box, such as an arrow shown too early.
    size_t green = 0;
    for (uint32_t p : shown)
        green += (p & 0x00FFFFFFu) == 0x00FF00u ? 1u : 0u;
    EXPECT_EQ(green, 200u * 100u);

    // Closed, the box goes from the layer and the screen.
    mpCallouts->ClearQueue();
    EXPECT_EQ(layer->FindChildByControlID(kBoxMain, true), nullptr);
    const std::vector<uint32_t> closed = Frame();
    EXPECT_EQ(At(closed, 320, 240), 0u);
}

// The owner a box reports its dismissal to.
class cToldOwner final : public ICalloutBoxOwner
{
public:
    // Only the pointer is noted; the test compares it and takes no reference through it.
    void OnCalloutBoxClosed(ICalloutBox* box) override { mTold.push_back(box); }
    std::vector<ICalloutBox*> mTold;
};

TEST_F(CalloutLayerPixelTest, APlayersClickOnTheBoxClosesItAndTellsItsOwner)
{
    cToldOwner owner;
    // The box is made straight from the layer, without the manager, so that the test itself is the
    // owner to be told. The test holds a reference until its Release at the end, which keeps the
    // pointer valid after the box has closed.
    ICalloutBox* made = mLayer.CreateCalloutBox(&owner);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->Load({kBox, kLayoutResourceType, kLayoutGroup}));
    made->Open();
    IWindow* layer = mpLayouts->GetLayerWindow(kLayerGeneric);
    ASSERT_NE(layer, nullptr);
    IWindow* box = layer->FindChildByControlID(kBoxMain, true);
    ASSERT_NE(box, nullptr);
    // Without the manager nothing places the box, so it is put by hand where the first test found
    // it.
    box->SetArea({220, 190, 420, 290});
    box->SetFillColor(kGreen);
    EXPECT_EQ(At(Frame(), 320, 240), 0x00FF00u);

    // A right click is no dismissal; a left one on the box is.
    for (const int32_t button : {kMouseButtonSecondary, kMouseButtonPrimary})
    {
        // The secondary button has to come first: after a primary click the box is gone, and the
        // check that it survived would mean nothing.
        for (const uint32_t type : {uint32_t(kMsgMouseDown), uint32_t(kMsgMouseUp)})
        {
            WinMessage input = MakeMessage(type);
            // Slots 0 and 1 hold the pointer's place, the middle of the box, and slot 3 holds the
            // button.
            input.SetFloat(0, 320.0f).SetFloat(1, 240.0f).SetUInt(2, 0).SetUInt(3, uint32_t(button));
            mWindows.PostInput(input);
            mWindows.ProcessMessages();
        }
        mWindows.ProcessMessages(); // the dismissal runs after the message
        if (button == kMouseButtonSecondary)
        {
            ASSERT_NE(layer->FindChildByControlID(kBoxMain, true), nullptr);
            EXPECT_TRUE(owner.mTold.empty());
        }
    }
    EXPECT_EQ(layer->FindChildByControlID(kBoxMain, true), nullptr) << "the box closed";
    EXPECT_EQ(owner.mTold, (std::vector<ICalloutBox*>{made})) << "its owner was told, once";
    EXPECT_EQ(At(Frame(), 320, 240), 0u);
    // The owner's own close of the closed box changes nothing.
    made->Close();
    // Still one entry: a repeated close must not tell the owner again.
    EXPECT_EQ(owner.mTold.size(), 1u);
    made->Release();
}

} // namespace
