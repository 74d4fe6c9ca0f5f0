// Layouts loaded from layout records through the resource manager, the layout factory and the
// binary layout reader, into layer windows of the layout manager.

#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/UILayout.h"
#include "ui/windows/layouts/UILayoutCommand.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/windows/IUIRowList.h"
#include "ui/windows/core/WindowCreation.h"

#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/UIRootFakes.h"
#include "ui/windows/widgets/PopupMenu.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobCategories.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Line.h"
#include "app/script/tests/support/ConsoleTestSupport.h"
#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include "ui/windows/render/UIWindowImages.h"
#include "ui/windows/widgets/UIButtons.h"
#include "ui/controls/framework/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace {

using namespace Zo::AxlWin;
using UIWindowsTesting::cLayoutStreamBuilder;

constexpr uint32_t kPlainLayout = 0x11;     // two windows at (10, 20) and (30, 5)
constexpr uint32_t kFilledLayout = 0x12;    // a root of id -1 with a child
constexpr uint32_t kAlternateOnly = 0x13;   // only under the alternate group

// Builds two top-level windows with neither as a root. The last four numbers of a window are its
// edges, not a position and a size, so 0x100 is 50 - 10 = 40 wide.
std::vector<uint8_t> TwoWindows()
{
    cLayoutStreamBuilder b;
    // The final 2 of the header is matched by the two class ids after it. The windows then refer
    // to those objects by index, 0 and 1.
    b.Header(3, 0, 0, 0, 2).U32(kCID_Window).U32(kCID_Window);
    b.Window(0, true, 0x100, 10, 20, 50, 60).Window(1, true, 0x200, 30, 5, 40, 15);
    return b.Trailer().Bytes();
}

std::vector<uint8_t> FilledLayout()
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 2).U32(kCID_Window).U32(kCID_Window);
    // The id is -1 as an unsigned word, which marks the window as the layout's root. Its edges of
    // 7 and 20 are chosen to differ from the parent's, so a test can see them replaced.
    b.Window(0, true, 0xFFFFFFFFu, 7, 7, 20, 20);
    // The child joins through the root's children property.
    b.Record(0, 1).Property(0xEEC1B00Bu, 19, 1).U16(1);
    // The flag is false because this window is not a top-level one. It is reached through the
    // index 1 written in the record above.
    b.Window(1, false, 0x300, 1, 1, 5, 5);
    return b.Trailer().Bytes();
}

constexpr uint32_t kMenuLayout = 0x24;     // a window holding a drop-down menu 0x500
constexpr uint32_t kMenuItemLayout = 0x25; // a root window holding one menu row

// Nests the menu 0x500 in a plain window, so one layout offers both a window that is a list and
// one that is not.
std::vector<uint8_t> MenuLayout()
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 2).U32(kCID_Window).U32(OV::UI::kCID_PopupMenuWin);
    b.Window(0, true, 0x400, 0, 0, 200, 100);
    b.Record(0, 1).Property(0xEEC1B00Bu, 19, 1).U16(1);
    b.Window(1, false, 0x500, 10, 10, 110, 30);
    return b.Trailer().Bytes();
}

// The menu row is a child here, not the top window, so whoever adds an item from this layout has
// to look for the row below the root.
std::vector<uint8_t> MenuItemLayout()
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 2).U32(kCID_Window).U32(OV::UI::kCID_PopupMenuItemWin);
    b.Window(0, true, 0x600, 0, 0, 100, 20);
    b.Record(0, 1).Property(0xEEC1B00Bu, 19, 1).U16(1);
    b.Window(1, false, 0x700, 0, 0, 100, 20);
    return b.Trailer().Bytes();
}

// Builds the whole loading path for each test: a class registry, a resource manager with an
// in-memory database and the layout factory, a serialization service with the binary reader, and
// the layout manager on top. The global registry and resource manager are swapped for the test's
// own and put back afterwards.
class UILayouts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The former registry is remembered because mRegistry dies with the fixture and must not
        // remain installed.
        mpBeforeRegistry = Zo::SetClassFactoryRegistry(&mRegistry);
        RegisterCoreClasses();
        mpResources = new ResourceManager;
        mpBeforeResources = ResourceManager::Set(mpResources);
        // The first argument says whether to add or to remove; TearDown makes the same calls with
        // false.
        mpResources->RegisterDatabase(true, &mDatabase, 100);
        mpFactory = new OVUILayoutResourceFactory;
        mpFactory->AddRef();
        mpFactory->Initialize();
        mpResources->RegisterFactory(true, mpFactory, 1);
        mpDeserializer = LayoutStreamDeserializer::Create();
        mService.AddPlugin(mpDeserializer);
        mpManager = new UILayoutManager(&mService);
        // The manager reads its time from mNow, so a test moves the clock by adding to that member
        // and no real waiting is needed.
        mpManager->SetClock([this] { return mNow; });
        mpManager->Init();

        // The tests ask for kLayoutGroup and kLayoutResourceType, while the records are stored
        // under the alternate group as binary. Each successful load of them thus passes through
        // the alternate group and a conversion by the factory.
        mDatabase.Add({kPlainLayout, kLayoutBinaryType, kLayoutAlternateGroup}, TwoWindows());
        mDatabase.Add({kFilledLayout, kLayoutBinaryType, kLayoutAlternateGroup}, FilledLayout());
        mDatabase.Add({kAlternateOnly, kLayoutBinaryType, kLayoutAlternateGroup}, TwoWindows());
        mDatabase.Add({kMenuLayout, kLayoutBinaryType, kLayoutAlternateGroup}, MenuLayout());
        mDatabase.Add({kMenuItemLayout, kLayoutBinaryType, kLayoutAlternateGroup}, MenuItemLayout());
        // The menu layouts name these two classes by id, and the reader can create them only once
        // their factories are registered.
        mRegistry.RegisterFactory(OV::UI::PopupMenuWinFactory(), 0);
        mRegistry.RegisterFactory(OV::UI::PopupMenuItemWinFactory(), 0);
        // A parent outside the manager's layers, with a size unlike that of any test layout, for
        // the tests that attach a layout themselves.
        mpParent = CreateUIWindow(nullptr);
        mpParent->AddRef();
        mpParent->SetArea({0, 0, 640, 480});
    }
    void TearDown() override
    {
        // The manager goes first, because a test may leave layouts loaded and their windows still
        // stand under mpParent or a layer. Everything those layouts were built from is taken down
        // after it.
        delete mpManager;
        mpParent->Release();
        mService.RemoveAllPlugins();
        // The resource manager was given plain pointers to the factory and the database, so both
        // are withdrawn before they go away.
        mpResources->RegisterFactory(false, mpFactory, 0);
        mpFactory->Release();
        mpResources->RegisterDatabase(false, &mDatabase, 100);
        // The former manager is put back before this one is released, so the global pointer does
        // not refer to a released object.
        ResourceManager::Set(mpBeforeResources);
        mpResources->Release();
        Zo::SetClassFactoryRegistry(mpBeforeRegistry);
    }

    Zo::ClassFactoryRegistry mRegistry;
    Zo::ClassFactoryRegistry* mpBeforeRegistry = nullptr;
    ResourceManager* mpResources = nullptr;
    ResourceManager* mpBeforeResources = nullptr;
    UIWindowsTesting::cMemoryDatabase mDatabase;
    OVUILayoutResourceFactory* mpFactory = nullptr;
    LayoutStreamDeserializer* mpDeserializer = nullptr;
    SerializationService mService;
    UILayoutManager* mpManager = nullptr;
    IWindow* mpParent = nullptr;
    float mNow = 100.0f;
};

TEST_F(UILayouts, FourteenLayersWithTheLoadingLayerHidden)
{
    EXPECT_EQ(mpManager->GetLayerCount(), 14u);
    EXPECT_TRUE(mpManager->IsAlternateGroupEnabled());
    for (const LayerInfo& layer : kLayerTable)
        ASSERT_NE(mpManager->GetLayerWindow(layer.mControlId), nullptr) << layer.mpName;
    EXPECT_FALSE(mpManager->IsLayerShown(kLayerLoading));
    EXPECT_EQ(mpManager->GetLayerWindow(kLayerLoading)->GetFillColor(), 0xFF000000u);
    EXPECT_EQ(mpManager->GetLayerWindow(kLayerGeneric)->GetFlags() & kWinIgnoresMouse, kWinIgnoresMouse);
    // Asking for a layer that already exists returns its window instead of making a second one, so
    // the layer count stays as it was.
    EXPECT_EQ(mpManager->CreateLayer(kLayerGeneric, 5), mpManager->GetLayerWindow(kLayerGeneric));
    // An id that names no layer changes nothing and is answered with false.
    EXPECT_FALSE(mpManager->ShowLayer(0x1234, true));
    EXPECT_EQ(GetJobCategories().GetCapacity(kLayoutJobCategory), 64u);
    EXPECT_EQ(GetJobCategories().GetCapacity(8), 32u);
}

TEST_F(UILayouts, HideCountsNeedAShowForEachHide)
{
    IWindow* layer = mpManager->GetLayerWindow(kLayerGeneric);
    mpManager->ShowLayer(kLayerGeneric, true);
    // The layer was already shown, so this extra show leaves the count at 0. If it went to -1, a
    // single hide later on would not hide the layer.
    EXPECT_EQ(mpManager->GetLayerHideCount(kLayerGeneric), 0);
    mpManager->ShowLayer(kLayerGeneric, false);
    mpManager->ShowLayer(kLayerGeneric, false);
    mpManager->ShowLayer(kLayerGeneric, true);
    // The count has gone 0, 1, 2 and back to 1. The layer stays hidden until it is 0 again, so two
    // callers can hide it independently.
    EXPECT_FALSE(mpManager->IsLayerShown(kLayerGeneric));
    EXPECT_EQ(layer->GetFlags() & kWinVisible, 0u);
    mpManager->ShowLayer(kLayerGeneric, true);
    EXPECT_TRUE(mpManager->IsLayerShown(kLayerGeneric));
    EXPECT_EQ(layer->GetFlags() & kWinVisible, kWinVisible);
}

// The layer visibility the game UI asks of the window layer: the service counts as the
// manager does, and answers false for an id that names no layer.
TEST_F(UILayouts, TheServiceShowsAndHidesLayersCountedAsTheManagerDoes)
{
    // The service is given no manager; it finds the one made by the fixture, which is why the
    // manager's layer window shows the effect of its calls.
    cUILayouts layouts;
    IUILayouts& service = layouts;
    IWindow* layer = mpManager->GetLayerWindow(kLayerGeneric);
    EXPECT_TRUE(service.IsLayerShown(kLayerGeneric));
    EXPECT_FALSE(service.IsLayerShown(kLayerLoading)) << "the loading layer starts hidden";
    // True means that the layer exists, not that its visibility changed: the second hide and the
    // first show below also return true.
    EXPECT_TRUE(service.ShowLayer(kLayerGeneric, false));
    EXPECT_TRUE(service.ShowLayer(kLayerGeneric, false));
    EXPECT_TRUE(service.ShowLayer(kLayerGeneric, true));
    EXPECT_FALSE(service.IsLayerShown(kLayerGeneric)) << "two hides need two shows";
    EXPECT_EQ(layer->GetFlags() & kWinVisible, 0u);
    EXPECT_TRUE(service.ShowLayer(kLayerGeneric, true));
    EXPECT_TRUE(service.IsLayerShown(kLayerGeneric));
    EXPECT_EQ(layer->GetFlags() & kWinVisible, kWinVisible);
    EXPECT_FALSE(service.ShowLayer(0x1234, false));
    EXPECT_FALSE(service.IsLayerShown(0x1234));
}

TEST_F(UILayouts, ALayoutWithoutRootIsMovedToTheOrigin)
{
    UILayout holder;
    // With false the layout is loaded but joins no layer, and AttachToParent places it instead.
    ASSERT_TRUE(holder.Load({kPlainLayout, kLayoutResourceType, kLayoutGroup}, false, 0));
    ASSERT_TRUE(holder.AttachToParent(mpParent, false, 0));
    ASSERT_EQ(holder.GetWindows().size(), 2u);
    const WinRect& a = holder.FindWindowByID(0x100, false)->GetArea();
    const WinRect& b = holder.FindWindowByID(0x200, false)->GetArea();
    // Leftmost edge 10, topmost 5.
    EXPECT_EQ(a.mLeft, 0.0f);
    // The left and top edges are taken separately and may come from different windows. Window
    // 0x100 at (10, 20) moves to (10 - 10, 20 - 5) = (0, 15), and 0x200 at (30, 5) to (20, 0), so
    // their distance from each other is kept.
    EXPECT_EQ(a.mTop, 15.0f);
    EXPECT_EQ(b.mLeft, 20.0f);
    EXPECT_EQ(b.mTop, 0.0f);
    EXPECT_EQ(holder.GetParent(), mpParent);
    EXPECT_EQ(holder.FindWindowByID(0x100, false)->GetParent(), mpParent);
}

TEST_F(UILayouts, ALayoutWindowsImageIsItsImageDrawablesOrItsFirstStateImage)
{
    UILayout holder;
    ASSERT_TRUE(holder.Load({kFilledLayout, kLayoutResourceType, kLayoutGroup}, false, 0));
    ASSERT_TRUE(holder.AttachToParent(mpParent, false, 0));
    // The images have no texture, since this test compares only their addresses.
    auto* one = NewAllocated<Image>("test/Image", nullptr, nullptr, 16, 8, 0.0f, 0.0f, 1.0f, 1.0f, 0u);
    auto* two = NewAllocated<Image>("test/Image", nullptr, nullptr, 4, 4, 0.0f, 0.0f, 1.0f, 1.0f, 0u);
    // The test's own references keep both images valid for the comparisons, whatever the drawables
    // do with theirs.
    one->AddRef();
    two->AddRef();
    // The child 0x300 is found below the root; state 9 gives it an image drawable.
    IWindow* child = holder.FindWindowByID(0x300, true);
    ASSERT_NE(child, nullptr);
    // A window that exists but has no drawable is answered with null, the same as an unknown id.
    EXPECT_EQ(OV::UI::GetLayoutWindowImage(&holder, 0x300), nullptr) << "no drawable yet";
    ASSERT_TRUE(OV::UI::SetWindowImage(child, one, 9));
    EXPECT_EQ(OV::UI::GetLayoutWindowImage(&holder, 0x300), one);
    // The root's standard drawable: its state-0 image, not another state's.
    IWindow* root = holder.FindWindowByID(0xFFFFFFFFu, true);
    ASSERT_TRUE(OV::UI::SetWindowImage(root, two, 3));
    // An image in state 3 does not count. Only after state 0 is filled as well does the root have
    // an image.
    EXPECT_EQ(OV::UI::GetLayoutWindowImage(&holder, 0xFFFFFFFFu), nullptr);
    ASSERT_TRUE(OV::UI::SetWindowImage(root, one, 0));
    EXPECT_EQ(OV::UI::GetLayoutWindowImage(&holder, 0xFFFFFFFFu), one);
    EXPECT_EQ(OV::UI::GetLayoutWindowImage(&holder, 0x999), nullptr);
    EXPECT_EQ(OV::UI::GetLayoutWindowImage(nullptr, 0x300), nullptr);
    // The windows are unloaded while the test still holds both images, so the drawables let go of
    // living objects.
    holder.Unload(true);
    one->Release();
    two->Release();
}

TEST_F(UILayouts, ALayoutWithRootFillsItsParent)
{
    UILayout holder;
    ASSERT_TRUE(holder.Load({kFilledLayout, kLayoutResourceType, kLayoutGroup}, false, 0));
    ASSERT_TRUE(holder.AttachToParent(mpParent, false, 0));
    IWindow* root = holder.FindWindowByID(0xFFFFFFFFu, true);
    ASSERT_NE(root, nullptr);
    // The record puts the root at (7, 7)-(20, 20). Attaching replaces that with the parent's size
    // from the origin, (0, 0)-(640, 480).
    EXPECT_EQ(root->GetArea().mLeft, 0.0f);
    EXPECT_EQ(root->GetArea().mTop, 0.0f);
    EXPECT_EQ(root->GetArea().Width(), 640.0f);
    EXPECT_EQ(root->GetArea().Height(), 480.0f);
    EXPECT_EQ(root->GetFillColor(), 0u);
    EXPECT_NE(holder.FindWindowByID(0x300, true), nullptr);
    // With false the search stays among the layout's top windows; the child is found only when it
    // may go below them.
    EXPECT_EQ(holder.FindWindowByID(0x300, false), nullptr);
}

TEST_F(UILayouts, UnloadWithoutImmediateHidesAndWaitsMoreThanFiveSeconds)
{
    UILayout holder;
    ASSERT_TRUE(holder.Load({kPlainLayout, kLayoutResourceType, kLayoutGroup}, true, kLayerGeneric));
    LayoutObjects* layout = holder.GetLayout();
    // This reference keeps the layout object alive after the manager drops it, so it can still be
    // passed to IsLoaded and asked for its windows.
    layout->AddRef();
    IWindow* window = holder.FindWindowByID(0x100, false);
    EXPECT_EQ(window->GetParent(), mpManager->GetLayerWindow(kLayerGeneric));
    // The call succeeds at once, but it only hides the windows and starts the wait. The manager
    // still lists the layout.
    EXPECT_TRUE(holder.Unload(false));
    EXPECT_EQ(window->GetFlags() & kWinVisible, 0u);
    EXPECT_TRUE(mpManager->IsLoaded(layout));
    // Exactly 5 seconds have passed, 105 - 100, and that is not yet enough: the limit itself still
    // counts as waiting.
    mNow += 5.0f;
    // Called with no layout, this only sweeps out the layouts whose wait is over.
    mpManager->ReleaseLayout(nullptr, false);
    EXPECT_TRUE(mpManager->IsLoaded(layout));
    mNow += 0.5f;
    // At 5.5 seconds the wait is over and the sweep drops the layout.
    mpManager->ReleaseLayout(nullptr, false);
    EXPECT_FALSE(mpManager->IsLoaded(layout));
    // The windows are given up by the unload itself, even though the test's reference still keeps
    // the layout object.
    EXPECT_TRUE(layout->GetWindows().empty());
    layout->Release();
}

TEST_F(UILayouts, UnloadImmediateGoesAtOnce)
{
    UILayout holder;
    ASSERT_TRUE(holder.Load({kPlainLayout, kLayoutResourceType, kLayoutGroup}, true, kLayerGeneric));
    EXPECT_TRUE(holder.Unload(true));
    EXPECT_EQ(mpManager->GetLoadedCount(), 0u);
    // The holder is empty again. The calls below show that an empty holder answers false or null
    // and does not fail.
    EXPECT_EQ(holder.GetLayout(), nullptr);
    EXPECT_FALSE(holder.Unload(true));
    EXPECT_FALSE(holder.SetVisible(true));
    EXPECT_EQ(holder.FindWindowByID(0x100, true), nullptr);
}

TEST_F(UILayouts, OneKeyTwiceGivesTwoLayouts)
{
    UILayout first, second;
    ASSERT_TRUE(first.Load({kPlainLayout, kLayoutResourceType, kLayoutGroup}, false, 0));
    ASSERT_TRUE(second.Load({kPlainLayout, kLayoutResourceType, kLayoutGroup}, false, 0));
    // Windows are built anew for each load and are not shared by key, so one holder can be hidden
    // or unloaded without touching the other.
    EXPECT_NE(first.GetLayout(), second.GetLayout());
    EXPECT_NE(first.FindWindowByID(0x100, false), second.FindWindowByID(0x100, false));
    EXPECT_EQ(mpManager->GetLoadedCount(), 2u);
}

TEST_F(UILayouts, LoadingAgainReleasesTheOldLayoutThroughTheManager)
{
    UILayout holder;
    ASSERT_TRUE(holder.Load({kPlainLayout, kLayoutResourceType, kLayoutGroup}, false, 0));
    // There is no Unload between the two loads. Load gives up the holder's old layout itself; if
    // it did not, the manager would count 2.
    ASSERT_TRUE(holder.Load({kFilledLayout, kLayoutResourceType, kLayoutGroup}, false, 0));
    // The first one left the table at once: no freed layout waits there for a sweep.
    EXPECT_EQ(mpManager->GetLoadedCount(), 1u);
    EXPECT_TRUE(mpManager->IsLoaded(holder.GetLayout()));
}

TEST_F(UILayouts, TheAlternateGroupIsTriedWhileItIsOn)
{
    // The alternate group differs from the given one in a single byte: 0x41 becomes 0x42 and the
    // rest stays.
    EXPECT_EQ(AlternateLayoutGroup(0x40464100u), 0x40464200u);
    UILayout holder;
    EXPECT_TRUE(holder.Load({kAlternateOnly, kLayoutResourceType, kLayoutGroup}, false, 0));
    // Instance 0x99 has no record in either group, so trying the second one does not turn a
    // missing layout into a success.
    EXPECT_FALSE(holder.Load({0x99, kLayoutResourceType, kLayoutGroup}, false, 0));
}

TEST_F(UILayouts, XmlTextRecordsAreCompiledWhenLoaded)
{
    // A single window with the id 0x400 and the edges 0, 0, 8, 8. The two properties are read back
    // below through the id search and the width, 8 - 0 = 8.
    const std::string xml = "<graph><object clsid=\"0x4EC1B8D8\">"
                            "<prop propid=\"0xEEC1B001\" type=\"uint32\" value=\"0x400\"/>"
                            "<prop propid=\"0xEEC1B005\" type=\"rectf\" value=\"0,0,8,8\"/>"
                            "</object></graph>";
    mDatabase.Add({0x14, kLayoutXmlType, kLayoutAlternateGroup}, std::vector<uint8_t>(xml.begin(), xml.end()));
    // An element that is opened and not closed. The text cannot be compiled, and the load has to
    // fail instead of giving an empty layout.
    mDatabase.Add({0x15, kLayoutXmlType, kLayoutAlternateGroup}, {'<', 'g', '>'});
    UILayout holder;
    ASSERT_TRUE(holder.Load({0x14, kLayoutResourceType, kLayoutGroup}, false, 0));
    ASSERT_NE(holder.FindWindowByID(0x400, false), nullptr);
    EXPECT_EQ(holder.FindWindowByID(0x400, false)->GetArea().Width(), 8.0f);
    EXPECT_FALSE(holder.Load({0x15, kLayoutResourceType, kLayoutGroup}, false, 0));
}

// Records each message it is handed and reports it as handled, so a test can tell from the return
// value whether the message reached it.
class cRecordingProcedure final : public IWindowProcedure
{
public:
    bool HandleWindowMessage(uint32_t message, uint32_t command) override
    {
        mSeen.push_back({message, command});
        return true;
    }
    std::vector<std::pair<uint32_t, uint32_t>> mSeen;
};

TEST_F(UILayouts, TheFrontEndReachesLayoutsWindowsAndCommands)
{
    cUILayouts layouts;
    IUILayout* layout = layouts.CreateLayout("OV_UI");
    ASSERT_NE(layout, nullptr);
    // A failed load leaves the handle usable: the same layout object loads another instance on the
    // next line.
    EXPECT_FALSE(layout->Load(0x99, kLayoutResourceType, kLayoutGroup, true, kLayerGeneric));
    ASSERT_TRUE(layout->Load(kPlainLayout, kLayoutResourceType, kLayoutGroup, false, kLayerGeneric));
    IUIWindow* window = layout->FindWindowByID(0x100, true);
    ASSERT_NE(window, nullptr);
    // The same view comes back for a window asked for twice, so callers may compare the pointers.
    EXPECT_EQ(layout->FindWindowByID(0x100, true), window);
    EXPECT_EQ(layout->FindWindowByID(0x999, true), nullptr);
    float area[4];
    window->GetArea(area);
    EXPECT_EQ(area[2] - area[0], 40.0f);
    // The window exists, but it is a plain one and offers no control.
    EXPECT_EQ(layout->FindControl(0x100), nullptr);

    cRecordingProcedure procedure;
    layout->AddWindowProcedure(&procedure);
    IWindow* framework = static_cast<cUIWindowView*>(window)->GetWindow();
    // The command id is set on the window and not in the message; the procedure receives it as its
    // second argument.
    framework->SetCommandID(0x4321);
    WinMessage command = MakeMessage(kWindowMessageCommand, framework, framework);
    // Without a window manager the window's procedure is asked directly.
    IWinProc* attached = framework->GetNextWinProc(nullptr);
    ASSERT_NE(attached, nullptr);
    EXPECT_TRUE(attached->HandleMessage(command));
    ASSERT_EQ(procedure.mSeen.size(), 1u);
    EXPECT_EQ(procedure.mSeen[0].second, 0x4321u);
    // The procedure is a local object. Once it is removed, the window's attached procedure still
    // exists but has no one to ask and answers false.
    layout->RemoveWindowProcedure(&procedure);
    EXPECT_FALSE(attached->HandleMessage(command));
    // The front end's Unload works at once: the manager's count is 0 without any move of the
    // clock.
    layout->Unload();
    EXPECT_EQ(mpManager->GetLoadedCount(), 0u);
    layout->Release();
}

TEST_F(UILayouts, AHandleUnloadedAfterTheManagerUnloadedItsLayoutTouchesNoFreedWindow)
{
    cUILayouts layouts;
    IUILayout* layout = layouts.CreateLayout("OV_UI");
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->Load(kPlainLayout, kLayoutResourceType, kLayoutGroup, true, kLayerGeneric));
    cRecordingProcedure procedure;
    layout->AddWindowProcedure(&procedure);
    // The main window stops first: the manager unloads every layout, windows included.
    ASSERT_TRUE(mpManager->Shutdown());
    EXPECT_EQ(mpManager->GetLoadedCount(), 0u);
    // The screen that owns the handle goes afterwards (the sanitizer checks the windows).
    layout->RemoveWindowProcedure(&procedure);
    layout->Unload();
    layout->Release();
}

TEST_F(UILayouts, TheFrontEndFindsALayerWindowAndAWindowInsideTheLayers)
{
    cUILayouts layouts;
    // The "UIWorld_GlobalUI" layer, the same view each time.
    IUIWindow* layer = layouts.FindMainWindowDescendant(0x2EDD95CA);
    ASSERT_NE(layer, nullptr);
    // The service wraps the manager's own layer window in a view; it does not make another window.
    EXPECT_EQ(static_cast<cUIWindowView*>(layer)->GetWindow(), mpManager->GetLayerWindow(0x2EDD95CA));
    EXPECT_EQ(layouts.FindMainWindowDescendant(0x2EDD95CA), layer);
    // A window of a layout loaded into a layer.
    IUILayout* layout = layouts.CreateLayout("OV_UI");
    // The layout has to join a layer here, because the search for 0x100 goes through the layer
    // windows.
    ASSERT_TRUE(layout->Load(kPlainLayout, kLayoutResourceType, kLayoutGroup, true, kLayerGeneric));
    IUIWindow* window = layouts.FindMainWindowDescendant(0x100);
    ASSERT_NE(window, nullptr);
    // The framework windows are compared, not the views, since the service and the layout may each
    // wrap the same window in a view of their own.
    EXPECT_EQ(static_cast<cUIWindowView*>(window)->GetWindow(),
              static_cast<cUIWindowView*>(layout->FindWindowByID(0x100, true))->GetWindow());
    EXPECT_EQ(layouts.FindMainWindowDescendant(0x999), nullptr);
    layout->Unload();
    layout->Release();
}

TEST_F(UILayouts, TheMainWindowIsTheWindowManagersWithItsSize)
{
    cUILayouts layouts;
    // The global window manager is taken away first, to show what the service answers without one.
    // It is put back at the end.
    WindowManager* before = Zo::AxlWin::SetWindowManager(nullptr);
    float width = -1.0f, height = -1.0f;
    EXPECT_EQ(layouts.GetMainWindow(), nullptr);
    EXPECT_FALSE(layouts.GetMainWindowSize(width, height));
    WindowManager windows;
    Zo::AxlWin::SetWindowManager(&windows);
    EXPECT_EQ(layouts.GetMainWindow(), nullptr); // no main window yet
    EXPECT_FALSE(layouts.GetMainWindowSize(width, height));
    // A screen of 638 x 458: the main window takes its size.
    windows.PostScreenSize(638.0f, 458.0f);
    windows.ProcessMessages();
    Window* main = Window::Create(nullptr);
    main->AddRef();
    ASSERT_TRUE(windows.SetMainWindow(main, false));
    IUIWindow* view = layouts.GetMainWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(static_cast<cUIWindowView*>(view)->GetWindow(), main);
    // Repeated calls give the same pointer, so the service does not add a view for each call.
    EXPECT_EQ(layouts.GetMainWindow(), view); // the service keeps one view
    float area[4] = {};
    view->GetArea(area);
    EXPECT_EQ(area[2] - area[0], 638.0f);
    ASSERT_TRUE(layouts.GetMainWindowSize(width, height));
    EXPECT_EQ(width, 638.0f);
    EXPECT_EQ(height, 458.0f);
    // The main window is taken out of the manager while the test still holds it. The former
    // manager is then restored before the local one goes out of scope.
    windows.SetMainWindow(nullptr, false);
    Zo::AxlWin::SetWindowManager(before);
    main->Release();
}

TEST_F(UILayouts, AListOfALayoutTakesItemsFromAnItemLayoutAndAPresetChoice)
{
    cUILayouts layouts;
    IUILayout* layout = layouts.CreateLayout("OV_UI");
    // The handle's layout joins no layer here; the list is found through the layout itself.
    ASSERT_TRUE(layout->Load(kMenuLayout, kLayoutResourceType, kLayoutGroup, false, kLayerGeneric));
    EXPECT_EQ(layout->FindList(0x400), nullptr); // a plain window
    IUIList* list = layout->FindList(0x500);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(layout->FindList(0x500), list);
    // Each call loads the item layout again and takes its row, so three items come from one
    // record.
    for (const char16_t* caption : {u"Alpha", u"Beta", u"Gamma"})
        EXPECT_TRUE(list->AddItem(kMenuItemLayout, kLayoutResourceType, kLayoutGroup, caption));
    // The layout loads, but it holds no menu row. The call fails and the count stays at 3.
    EXPECT_FALSE(list->AddItem(kPlainLayout, kLayoutResourceType, kLayoutGroup, u"none")); // no row in it
    EXPECT_EQ(list->GetItemCount(), 3);
    ASSERT_TRUE(list->Select(1));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    IUIWindow* menu = layout->FindWindowByID(0x500, true);
    // The drop-down shows the caption of the selected row as its own. Indices start at 0, so 1 is
    // the second item.
    EXPECT_EQ(static_cast<cUIWindowView*>(menu)->GetWindow()->GetCaption(), u"Beta");
    // With three items the last index is 2.
    EXPECT_FALSE(list->Select(3));
    list->Clear();
    EXPECT_EQ(list->GetItemCount(), 0);
    // An emptied list reports index 0, not -1, so a caller must look at the item count to tell
    // whether anything is selected.
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    layout->Unload();
    layout->Release();
}

TEST_F(UILayouts, AWindowViewFillsItsWindowAndSendsItBehindItsSiblings)
{
    Window* parent = Window::Create(nullptr);
    parent->AddRef();
    Window* first = Window::Create(nullptr);
    Window* second = Window::Create(nullptr);
    ASSERT_TRUE(parent->AddChild(first));
    ASSERT_TRUE(parent->AddChild(second));
    // The view takes and drops its own references. It is released before the parent, whose
    // children go with it.
    auto* view = new cUIWindowView(first);
    view->AddRef();
    view->SetFillColor(0x8800BBBBu);
    EXPECT_EQ(first->GetFillColor(), 0x8800BBBBu);
    view->SendToBack(); // the end of the child list is the back
    EXPECT_EQ(*parent->ChildrenBegin(), second);
    EXPECT_EQ(*std::prev(parent->ChildrenEnd()), first);
    view->Release();
    parent->Release();
}

// A window view takes its window out of the parent without a view of the parent kept (which
// would hold the parent); asked for its parent it still answers.
TEST_F(UILayouts, AWindowViewLeavesItsParentWithoutHoldingIt)
{
    Window* parent = Window::Create(nullptr);
    parent->AddRef();
    Window* child = Window::Create(nullptr);
    ASSERT_TRUE(parent->AddChild(child));
    auto* view = new cUIWindowView(child);
    view->AddRef();
    // Asking for the parent makes a view of it that the child's view keeps, and that view holds
    // the parent. It is made before the count is read, so it is already included in it.
    auto* parentView = dynamic_cast<cUIWindowView*>(view->GetParent());
    ASSERT_NE(parentView, nullptr);
    EXPECT_EQ(parentView->GetWindow(), parent);
    // A second view on the same child that has not been asked for its parent. If the removal below
    // made a parent view, the count would show it.
    auto* other = new cUIWindowView(child);
    other->AddRef();
    // AddRef returns the new count, so taking a reference and dropping it at once reads the count
    // without changing it.
    const int32_t held = parent->AddRef();
    parent->Release();
    RemoveUIWindowFromParent(other);
    EXPECT_EQ(child->GetParent(), nullptr);
    // The same number as before means that the removal left no additional reference on the parent.
    // This reference is dropped again on the next line.
    EXPECT_EQ(parent->AddRef(), held) << "the parent is held by no new view";
    parent->Release();
    // The first view was asked before the removal, yet it now answers null: it follows the window
    // and does not return the parent view it made earlier.
    EXPECT_EQ(view->GetParent(), nullptr);
    RemoveUIWindowFromParent(other); // no parent: nothing
    other->Release();
    view->Release();
    parent->Release();
}

TEST_F(UILayouts, AWindowViewsScreenAreaGoesThroughItsParents)
{
    // A child at (10, 20)-(50, 40) of a parent at (100, 200)-(400, 500): on the screen
    // (110, 220)-(150, 240).
    Window* parent = Window::Create(nullptr);
    parent->AddRef();
    parent->SetArea({100.0f, 200.0f, 400.0f, 500.0f});
    Window* child = Window::Create(nullptr);
    child->SetArea({10.0f, 20.0f, 50.0f, 40.0f});
    ASSERT_TRUE(parent->AddChild(child));
    auto* view = new cUIWindowView(child);
    view->AddRef();
    float area[4] = {};
    view->GetScreenArea(area);
    // The parent's left and top are added to all four edges: 10 + 100, 20 + 200, 50 + 100 and 40 +
    // 200.
    EXPECT_EQ(std::vector<float>(area, area + 4), (std::vector<float>{110.0f, 220.0f, 150.0f, 240.0f}));
    view->GetArea(area);
    EXPECT_EQ(std::vector<float>(area, area + 4), (std::vector<float>{10.0f, 20.0f, 50.0f, 40.0f}));
    // Moved to the screen point (130, 260): 30 and 60 inside the parent, the size kept.
    view->SetScreenPosition(130.0f, 260.0f);
    // The screen point is turned back into the parent's space, 130 - 100 = 30 and 260 - 200 = 60.
    // The child's 40 x 20 is added to that for the right and bottom edges, 70 and 80.
    const WinRect moved = child->GetArea();
    EXPECT_EQ(std::vector<float>({moved.mLeft, moved.mTop, moved.mRight, moved.mBottom}),
              (std::vector<float>{30.0f, 60.0f, 70.0f, 80.0f}));
    view->Release();
    parent->Release();
}

TEST_F(UILayouts, AGridWindowsViewIsARowListAndAPlainWindowsIsNot)
{
    WinGrid* grid = NewAllocated<WinGrid>("test/WinGrid", nullptr);
    grid->AddRef();
    auto* view = new cUIWindowView(grid);
    view->AddRef();
    auto* rows = static_cast<IUIRowList*>(view->CastInterface(kUIRowListInterface));
    ASSERT_NE(rows, nullptr);
    // The row list interface is made once for a view, and asking again gives the same object.
    EXPECT_EQ(view->CastInterface(kUIRowListInterface), rows);
    EXPECT_EQ(view->CastInterface(0x12345678u), nullptr);
    for (const char16_t* text : {u"AnimalCreature", u"Cell", u"UFO"})
        rows->AddRow(text);
    EXPECT_EQ(rows->GetRowCount(), 3);
    std::u16string text;
    // The column comes first and the row second: the text of row 1 is the second one added.
    ASSERT_TRUE(grid->GetCellText(0, 1, text));
    EXPECT_EQ(text, u"Cell");
    EXPECT_TRUE(rows->SetRowData(2, 0x7Au));
    EXPECT_EQ(rows->GetRowData(2), 0x7Au);
    EXPECT_EQ(rows->GetRowData(3), 0u); // past the last row
    // Adding rows selects none of them, and -1 stands for no selection.
    EXPECT_EQ(rows->GetSelectedRow(), -1);
    EXPECT_TRUE(rows->SelectRow(2));
    // Only one row is selected at a time; choosing row 1 replaces row 2.
    EXPECT_TRUE(rows->SelectRow(1));
    EXPECT_EQ(rows->GetSelectedRow(), 1);
    // A row past the end is refused and the earlier selection stays, as the next line checks.
    EXPECT_FALSE(rows->SelectRow(3));
    EXPECT_EQ(rows->GetSelectedRow(), 1);
    view->Release();
    grid->Release();

    Window* plain = Window::Create(nullptr);
    plain->AddRef();
    auto* plainView = new cUIWindowView(plain);
    plainView->AddRef();
    EXPECT_EQ(plainView->CastInterface(kUIRowListInterface), nullptr);
    plainView->Release();
    plain->Release();
}

TEST_F(UILayouts, TheFactoryAnswersItsForms)
{
    uint32_t types[3] = {};
    // A buffer too small for the three types gets nothing at all: the result is 0 and the first
    // slot stays 0, so a caller cannot mistake a partial list for a full one.
    EXPECT_EQ(mpFactory->GetTypeIds(types, 2), 0u);
    EXPECT_EQ(types[0], 0u);
    // Without a buffer the call returns the count needed, so a caller can ask for the size first
    // and then pass an array that fits.
    EXPECT_EQ(mpFactory->GetTypeIds(nullptr, 0), 3u);
    EXPECT_EQ(mpFactory->GetTypeIds(types, 3), 3u);
    EXPECT_EQ(types[0], kLayoutXmlType);
    EXPECT_EQ(types[1], kLayoutTokenType);
    EXPECT_EQ(types[2], kLayoutBinaryType);
    // The factory converts stored forms into the layout resource, not one stored form into
    // another.
    EXPECT_FALSE(mpFactory->CanConvert(kLayoutBinaryType, kLayoutTokenType));
    EXPECT_TRUE(mpFactory->CanConvert(kLayoutXmlType, kLayoutResourceType));
    EXPECT_EQ(mpFactory->GetFactoryID(), 0x050F42FDu);
}

// A stream that says it holds 16 bytes and gives 8 (or all 16 when whole).
class cShortStream final : public Zo::IO::IStream
{
public:
    // The stream is a member of the record below, so references are not counted and releasing it
    // destroys nothing.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    uint32_t GetType() override { return 0; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagRead; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return 16; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return mPosition; }
    bool SetPosition(int32_t offset, int32_t) override { return (mPosition = offset), true; }
    uint32_t GetAvailable() override { return 16 - uint32_t(mPosition); }
    uint32_t Read(void* data, uint32_t size) override
    {
        // The limit applies to a single call and does not depend on the position. A request for 16
        // bytes gets 8, or the full 16 once mWhole is set.
        const uint32_t n = std::min<uint32_t>(size, mWhole ? 16 : 8);
        std::memset(data, 0, n);
        mPosition += int32_t(n);
        return n;
    }
    bool Flush() override { return true; }
    bool Write(const void*, uint32_t) override { return false; }

    bool mWhole = false;
    int32_t mPosition = 0;
};

// A record around the short stream, living on the test's stack. Like the stream it counts no
// references, and its key is a binary one.
class cShortRecord final : public IDatabaseRecord
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return &mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}

    Zo::ResourceKey mKey{1, kLayoutBinaryType, kLayoutGroup};
    cShortStream mStream;
};

TEST_F(UILayouts, AShortBinaryRecordMakesNoResource)
{
    cShortRecord record;
    IResourceObject* object = nullptr;
    // The stream announces 16 bytes and gives 8. The factory has to compare what it received with
    // what it asked for, and it leaves the output null.
    EXPECT_FALSE(mpFactory->CreateResource(&record, &object, nullptr, kLayoutResourceType));
    EXPECT_EQ(object, nullptr);
    record.mStream.mWhole = true;
    // The data is complete now, but the binary form is not something the factory makes, so the
    // requested type alone causes the failure.
    EXPECT_FALSE(mpFactory->CreateResource(&record, &object, nullptr, kLayoutBinaryType));
    ASSERT_TRUE(mpFactory->CreateResource(&record, &object, nullptr, kLayoutResourceType));
    // The resource takes the record's key with the type changed to the one asked for; the instance
    // stays 1.
    EXPECT_EQ(object->GetResourceKey().mType, kLayoutResourceType);
    EXPECT_EQ(object->GetResourceKey().mInstance, 1u);
    object->Release();
}


// Adds the console around the layouts: a cheat manager, a listener that collects its output, and
// the layout command, which is driven by text lines as a user would type them.
class UILayoutCommands : public UILayouts
{
protected:
    void SetUp() override
    {
        UILayouts::SetUp();
        mCheats = new CheatManager;
        mCheats->Init();
        mCheats->AddListener(&mListener);
        // The command is created after the cheat manager is installed and is reached through it by
        // name, so this order must be kept.
        SetCheatManager(mCheats);
        mpCommand = CreateUILayoutCommand();
        mDatabase.Add({kPlainLayout, kLayoutBinaryType, kLayoutAlternateGroup}, TwoWindows());
        // Drops whatever was printed during the set-up, so a test starts with an empty text.
        mListener.mText.clear();
    }
    void TearDown() override
    {
        // The command is taken out of the console before it is released, so the console keeps no
        // name for an object that is gone.
        mCheats->UnregisterCommand(kUILayoutCommandName);
        if (mpCommand)
            mpCommand->Release();
        SetCheatManager(nullptr);
        mCheats->Shutdown();
        mCheats->Release();
        // This comes last because a test may end with a layout still loaded by the command. The
        // command is released while the layout manager still exists.
        UILayouts::TearDown();
    }
    // Runs the command with the given arguments and returns the output of this one line. The
    // arguments bring their own leading space; an empty string runs the bare command.
    std::string Run(const std::string& line)
    {
        mListener.mText.clear();
        mCheats->ExecuteLine((std::string(kUILayoutCommandName) + line).c_str());
        return mListener.mText;
    }

    testsupport::RecordingListener mListener;
    CheatManager* mCheats = nullptr;
    UILayoutCommand* mpCommand = nullptr;
};

TEST_F(UILayoutCommands, LoadsListsAndUnloadsByName)
{
    ASSERT_NE(mpCommand, nullptr);
    EXPECT_EQ(Run(""), "List of loaded UI layouts:\n\tNone found.\n");
    // A successful load prints nothing, so the tests check the manager's count as well as the
    // text.
    EXPECT_EQ(Run(" -load 0x00000011"), "");
    EXPECT_EQ(mpManager->GetLoadedCount(), 1u);
    // The command files a layout under the name as it was typed, not under the number, so the
    // lookup uses the same text.
    UILayout* holder = mpCommand->FindLoaded("0x00000011");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->FindWindowByID(0x100, false)->GetParent(), mpManager->GetLayerWindow(kLayerGeneric));
    char listed[64];
    // The program's formatter writes pointers as bare hexadecimal digits.
    std::snprintf(listed, sizeof listed, "\t Layout @ %" PRIxPTR "\n", reinterpret_cast<uintptr_t>(holder));
    EXPECT_EQ(Run(""), std::string("List of loaded UI layouts:\n") + listed);
    // The name is already in use, so the second load is refused and the first layout stays.
    // Loading it twice takes an unload in between.
    EXPECT_EQ(Run(" -load 0x00000011"), "\tUI layout '0x00000011' has already been loaded. \n");
    EXPECT_EQ(mpManager->GetLoadedCount(), 1u);
    EXPECT_EQ(Run(" -load 0x00000077"), "\tUI layout '0x00000077' failed to initialize. \n");
    EXPECT_EQ(Run(" -unload 0x00000077"), "\tUI layout '0x00000077' not found. \n");
    EXPECT_EQ(Run(" -unload 0x00000011"), "");
    EXPECT_EQ(mpManager->GetLoadedCount(), 0u);
    // Both counts are checked: the manager has dropped the layout, and the command has forgotten
    // its name.
    EXPECT_EQ(mpCommand->GetLoadedCount(), 0u);
    EXPECT_EQ(Run(" -textures"), "");
}

TEST_F(UILayoutCommands, TheHelpTextIsExact)
{
    EXPECT_STREQ(mpCommand->GetDescription(::LineScript::kHelpDescription), "Manipulates UI layouts.");
    EXPECT_STREQ(mpCommand->GetDescription(::LineScript::kHelpFull),
                 "-load <layout_name:string>\n   Loads specified layout. Optional.\n-unload <layout_name:string>\n"
                 "   Unloads specified layout. Optional.\n-textures [-onDisk]\n   Lists current UI textures, and "
                 "total size.\n\nGiven no parameters, prints out the list of loaded layouts.\n");
}

TEST_F(UILayoutCommands, OnlyAWinProcJoinsTheWindow)
{
    // The window class is no win proc: it is released and the window keeps no procedure.
    Run(" -load 0x00000011 0x100 0x4EC1B8D8");
    IWindow* window = mpCommand->FindLoaded("0x00000011")->FindWindowByID(0x100, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetNextWinProc(nullptr), nullptr);
    // A layout proc is one.
    Run(" -unload 0x00000011");
    RegisterSimpleLayout();
    Run(" -load 0x00000011 0x100 0x2F418D72");
    // The pointer from before belongs to the unloaded layout, so the window is looked up again in
    // the new one.
    window = mpCommand->FindLoaded("0x00000011")->FindWindowByID(0x100, true);
    ASSERT_NE(window->GetNextWinProc(nullptr), nullptr);
}

} // namespace
