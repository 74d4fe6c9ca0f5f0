// The editor screen's two layouts, the palette panel's three and a paint cell's two frames in
// the default data's UI package, loaded as the program loads them: the windows the editor
// screen, the palette panel and the paint cells take from them are there.

#include "editor/ui/EditorNameBox.h"
#include "editor/ui/EditorSharedUI.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/MessageRollover.h"
#include "editor/ui/PaletteGroupItem.h"
#include "editor/ui/PaletteItemWindows.h"
#include "editor/ui/PaletteLayoutPage.h"
#include "editor/ui/PalettePanel.h"
#include "editor/ui/SellBackRollover.h"
#include "editor/ui/Palette.h"
#include "editor/ui/SubPaletteSelector.h"
#include "editor/ui/tests/FakeAnimNeighbours.h"

#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/GameWindowClassTable.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/root/UISwatchLayer.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/controls/text/ControlClasses.h"

#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Runs the body with the default data's UI package open and its layouts loadable through a
// cUILayouts, as the program loads them.
template <typename Body> void WithDataLayouts(Body body)
{
    using namespace Zo::AxlWin;
    Zo::ClassFactoryRegistry registry;
    Zo::ClassFactoryRegistry* beforeRegistry = Zo::SetClassFactoryRegistry(&registry);
    const Zo::Test::tOnScopeEnd restoreRegistry{[&] { Zo::SetClassFactoryRegistry(beforeRegistry); }};
    RegisterCoreClasses();
    RegisterControlClasses();
    size_t gameClasses = 0;
    Zo::IClassFactory* const* table = GetGameWindowClassTable(gameClasses);
    bool registered = false;
    ASSERT_EQ(RegisterClassTable(table, gameClasses, registered), gameClasses);
    auto* resources = new ResourceManager;
    ResourceManager* beforeResources = ResourceManager::Set(resources);
    const Zo::Test::tOnScopeEnd restoreResources{[&] {
        ResourceManager::Set(beforeResources);
        resources->Release();
    }};
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/UI.package";
    package->SetPath(ConvertToString16FromString8(path).c_str());
    ASSERT_TRUE(package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
    resources->RegisterDatabase(true, package, 100);
    auto* factory = new OVUILayoutResourceFactory;
    factory->AddRef();
    resources->RegisterFactory(true, factory, 1);
    factory->Initialize();
    SerializationService service;
    LayoutStreamDeserializer* reader = LayoutStreamDeserializer::Create();
    service.AddPlugin(reader);
    {
        UILayoutManager manager(&service);
        manager.Init();
        cUILayouts layouts;
        body(layouts);
    }
    service.RemoveAllPlugins();
    resources->RegisterFactory(false, factory, 0);
    factory->Release();
    resources->RegisterDatabase(false, package, 100);
    package->Close();
    package->Release();
}

TEST(EditorScreenLayoutsData, TheScreenAndTheSharedLayoutHoldTheWindowsTheScreenTakes)
{
    WithDataLayouts([](Zo::AxlWin::cUILayouts& layouts) {
        // The game's creature configuration names instance 0x7E5C0001 ("CreatureEditorScreen").
            IUILayout* own = layouts.CreateLayout("test");
            ASSERT_TRUE(own->Load(0x7E5C0001u, cEditorSharedUI::kLayoutType, 0x40464100u, false, 0));
            for (uint32_t id : {cEditorSharedUI::kTopWindow, cEditorSharedUI::kPaletteA, cEditorSharedUI::kPaletteB})
                EXPECT_NE(own->FindWindowByID(id, true), nullptr) << std::hex << id;
            // The name panel: the screen's window 0x272EB68E holds the name box's frame of the same
            // id, which holds the label the name shows in.
            IUIWindow* namePanel = own->FindWindowByID(cEditorNameBox::kFrame, true);
            ASSERT_NE(namePanel, nullptr);
            IUIWindow* nameFrame = namePanel->FindChild(cEditorNameBox::kFrame);
            ASSERT_NE(nameFrame, nullptr);
            EXPECT_NE(nameFrame->FindChild(cEditorNameBox::kLabel), nullptr);
            // The name's text edit stands in the frame, hidden until editing shows it.
            IUIWindow* nameEdit = nameFrame->FindChild(cEditorNameBox::kTextEdit);
            ASSERT_NE(nameEdit, nullptr);
            EXPECT_EQ(nameEdit->GetWindowFlags() & 1u, 0u);
            EXPECT_NE(nameEdit->CastInterface(kUITextEditInterface), nullptr);
            // Its text is what the name box reads back when editing ends.
            nameEdit->SetCaption(u"Walker");
            EXPECT_EQ(nameEdit->GetCaptionText(), u"Walker");
            // The button row: the three mode buttons, undo, redo and save, shown, with their
            // captions.
            const struct
            {
                uint32_t mId;
                const char16_t* mCaption;
            } buttons[] = {{cEditorSharedUI::kModeButton0, u"Build"}, {cEditorSharedUI::kModeButton1, u"Paint"},
                           {cEditorSharedUI::kModeButton2, u"Play"},  {cEditorSharedUI::kActionButton1, u"Undo"},
                           {cEditorSharedUI::kActionButton2, u"Redo"}, {cEditorSharedUI::kSaveButton, u"Save"}};
            for (const auto& button : buttons)
            {
                IUIWindow* window = own->FindWindowByID(button.mId, true);
                ASSERT_NE(window, nullptr) << std::hex << button.mId;
                EXPECT_EQ(window->GetWindowFlags() & 1u, 1u) << std::hex << button.mId;
                EXPECT_EQ(window->GetCaptionText(), button.mCaption) << std::hex << button.mId;
                EXPECT_NE(window->CastInterface(kWindowControlInterface), nullptr) << std::hex << button.mId;
            }
            // The shared layout is found by its name: without its top window the screen refuses
            // to start.
            IUILayout* shared = layouts.CreateLayout("test");
            ASSERT_TRUE(shared->Load(0x9D1FCC2Fu, cEditorSharedUI::kLayoutType, 0x40464100u, false, 0));
            for (uint32_t id : {cEditorSharedUI::kTopWindow, 0x058A3350u, cEditorSharedUI::kStatusText})
                EXPECT_NE(shared->FindWindowByID(id, true), nullptr) << std::hex << id;
            // The palette panel, its category strip and its page: the windows each asks for, and
            // the panel's root and page's container as large as the screen's palette window and
            // the panel's content (the page cells are laid out in the container).
            struct Held
            {
                uint32_t mLayout;
                std::vector<uint32_t> mWindows;
            };
            const Held held[] = {
                {0x89845152u,
                 {cPalettePanel::kRoot, cPalettePanel::kFrame, cPalettePanel::kStripArea, cPalettePanel::kContent,
                  cPalettePanel::kPageTabs}},
                {cPalettePanel::kStripLayout,
                 {cPalettePanel::kStripRoot, cPalettePanel::kButtonRow, cPalettePanel::kPreviousButton,
                  cPalettePanel::kNextButton}},
                {0xD8006607u, {cPaletteLayoutPage::kTopWindow, cPaletteLayoutPage::kContainer}},
            };
            for (const Held& h : held)
            {
                IUILayout* layout = layouts.CreateLayout("test");
                ASSERT_TRUE(layout->Load(h.mLayout, cPalettePanel::kLayoutType, cPalettePanel::kLayoutGroup, false, 0))
                    << std::hex << h.mLayout;
                for (uint32_t id : h.mWindows)
                    EXPECT_NE(layout->FindWindowByID(id, true), nullptr) << std::hex << h.mLayout << " " << id;
                layout->Unload();
                layout->Release();
            }
            float area[4];
            own->FindWindowByID(cEditorSharedUI::kPaletteA, true)->GetArea(area);
            const float palette[2] = {area[2] - area[0], area[3] - area[1]};
            EXPECT_EQ(palette[0], 120.0f);
            EXPECT_EQ(palette[1], 400.0f);
            IUILayout* panel = layouts.CreateLayout("test");
            ASSERT_TRUE(panel->Load(0x89845152u, cPalettePanel::kLayoutType, cPalettePanel::kLayoutGroup, false, 0));
            panel->FindWindowByID(cPalettePanel::kRoot, true)->GetArea(area);
            EXPECT_EQ(area[2] - area[0], palette[0]);
            EXPECT_EQ(area[3] - area[1], palette[1]);
            panel->FindWindowByID(cPalettePanel::kContent, true)->GetArea(area);
            const float content[2] = {area[2] - area[0], area[3] - area[1]};
            IUILayout* page = layouts.CreateLayout("test");
            ASSERT_TRUE(page->Load(0xD8006607u, cPalettePanel::kLayoutType, cPalettePanel::kLayoutGroup, false, 0));
            page->FindWindowByID(cPaletteLayoutPage::kContainer, true)->GetArea(area);
            EXPECT_EQ(area[2] - area[0], content[0]);
            EXPECT_EQ(area[3] - area[1], content[1]);
            for (IUILayout* layout : {panel, page})
            {
                layout->Unload();
                layout->Release();
            }
            own->Unload();
            own->Release();
            shared->Unload();
            shared->Release();
    });
}

// A paint cell's two frames take the size of the cell they are fitted to: each layout's frame
// window, fitted to a cell as the paint cell fits it, is the cell's size, shown, and lets the
// pointer through to the cell (window flag 0x10), so that a press on a framed cell reaches it.
// The hover frame lies over the cell's picture: its four bars, 2 wide, stay along the cell's
// sides, worked by hand for cells of 36 x 36 and 60 x 45: the left bar (0, 0, 2, H), the top
// (0, 0, W, 2), the right (W - 2, 0, W, H) and the bottom (0, H - 2, W, H).
TEST(EditorScreenLayoutsData, APaintCellsSelectionAndHoverFramesTakeTheCellsSizeAndLetThePointerThrough)
{
    WithDataLayouts([](Zo::AxlWin::cUILayouts& layouts) {
        using namespace Zo::AxlWin;
        WindowManager manager;
        manager.PostScreenSize(400.0f, 300.0f);
        manager.ProcessMessages();
        Window* screen = Window::Create(nullptr);
        screen->AddRef();
        ASSERT_TRUE(manager.SetMainWindow(screen, false));
        auto realArea = [](IUIWindow* window, float (&area)[4]) {
            const WinRect& rect = OV::UI::cUISwatchLayer::WindowOf(window)->GetRealArea();
            area[0] = rect.mLeft, area[1] = rect.mTop, area[2] = rect.mRight, area[3] = rect.mBottom;
        };
        auto expectArea = [&realArea](IUIWindow* window, const float (&want)[4], const char* what) {
            ASSERT_NE(window, nullptr) << what;
            float area[4];
            realArea(window, area);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(area[i], want[i]) << what << " edge " << i;
        };
        const std::array<float, 2> sizes[] = {{36, 36}, {60, 45}};
        for (const std::array<float, 2>& size : sizes)
        {
            const float w = size[0], h = size[1];
            SCOPED_TRACE(std::to_string(int(w)) + " x " + std::to_string(int(h)));
            Window* cell = Window::Create(nullptr);
            cell->AddRef();
            cell->SetArea({10.0f, 20.0f, 10.0f + w, 20.0f + h});
            ASSERT_TRUE(screen->AddChild(cell));
            cUIWindowView cellView(cell);
            for (uint32_t id : {cPaletteGroupItem::kBaseLayout, cPaletteGroupItem::kOverlayLayout})
            {
                IUILayout* layout = layouts.CreateLayout("test");
                ASSERT_TRUE(
                    layout->Load(id, cPaletteGroupItem::kLayoutType, cPaletteGroupItem::kLayoutGroup, false, 0))
                    << std::hex << id;
                IUIWindow* frame = layout->FindWindowByID(cPaletteGroupItem::kFrameWindow, true);
                ASSERT_NE(frame, nullptr);
                // As loaded, the frame and its bars are shown and let the pointer through.
                EXPECT_EQ(frame->GetWindowFlags() & 0x11u, 0x11u);
                for (uint32_t i = 0; i < 4 && id == cPaletteGroupItem::kOverlayLayout; ++i)
                    EXPECT_EQ(frame->FindChild(0x05CADDD6u + i)->GetWindowFlags() & 0x11u, 0x11u) << i;
                layout->AttachToParent(&cellView, false, 0);
                FitItemWindowToParent(frame);
                manager.ProcessMessages();
                expectArea(frame, {0, 0, w, h}, "frame");
                if (id == cPaletteGroupItem::kOverlayLayout)
                {
                    const float bars[4][4] = {{0, 0, 2, h}, {0, 0, w, 2}, {w - 2, 0, w, h}, {0, h - 2, w, h}};
                    for (uint32_t i = 0; i < 4; ++i)
                        expectArea(frame->FindChild(0x05CADDD6u + i), bars[i], "bar");
                }
                layout->Unload();
                layout->Release();
            }
            screen->RemoveChild(cell);
            cell->Release();
        }
        manager.Shutdown();
        screen->Release();
    });
}

// The paint palette's panel on a 120 x 400 screen with the sub-palette shown by its tab: a press
// at the place of a cell of the sub-palette's page (a window in the nested panel's content
// area, where its third cell stands: column 2 of three 36 wide) reaches that cell, the
// window framework's hit test walking every window front to back, not the panel's own content
// area or frame over it.
TEST(EditorScreenLayoutsData, APressOnAShownSubPalettesCellReachesTheCell)
{
    WithDataLayouts([](Zo::AxlWin::cUILayouts& layouts) {
        using namespace Zo::AxlWin;
        EditorUITest::NeighboursInPlace neighbours;
        neighbours->mpLayouts = &layouts;
        WindowManager manager;
        manager.PostScreenSize(120.0f, 400.0f);
        manager.ProcessMessages();
        Window* screen = Window::Create(nullptr);
        screen->AddRef();
        ASSERT_TRUE(manager.SetMainWindow(screen, false));
        auto* screenView = new cUIWindowView(screen);
        screenView->AddRef();

        auto* palette = new cPalette;
        palette->AddRef();
        palette->mKey = {0x4A0B0002u, 0, 0x406B7000u};
        palette->mPanelLayoutId = 0x89845153u;
        auto* sub = new cPalette;
        sub->AddRef();
        sub->mKey = {0x4A0B0003u, 0, 0x406B7000u};
        sub->mPanelLayoutId = 0x89845154u;
        palette->AddSubPalette(sub);
        sub->Release();

        auto* panel = new cPalettePanel;
        panel->AddRef();
        panel->Init(palette, screenView, nullptr);
        panel->SetVisible(true);
        auto* selector = dynamic_cast<cSubPaletteSelector*>(panel->GetSubPaletteSelector());
        ASSERT_NE(selector, nullptr);
        ASSERT_TRUE(selector->Choose(1));
        cPalettePanel* nested = selector->GetCurrentPanel();
        ASSERT_NE(nested, nullptr);
        IWindow* content = OV::UI::cUISwatchLayer::WindowOf(nested->GetWindow(cPalettePanel::kContent));
        ASSERT_NE(content, nullptr);
        Window* cell = Window::Create(nullptr);
        cell->AddRef();
        cell->SetArea({76.0f, 10.0f, 112.0f, 46.0f});
        ASSERT_TRUE(content->AddChild(cell));
        manager.ProcessMessages();

        cUIWindowView cellView(cell);
        float area[4];
        cellView.GetScreenArea(area);
        float local[2];
        EXPECT_EQ(manager.FindWindowAt((area[0] + area[2]) / 2.0f, (area[1] + area[3]) / 2.0f, local), cell)
            << "the press at the cell's place reaches the cell";

        content->RemoveChild(cell);
        cell->Release();
        panel->Shutdown();
        panel->Release();
        palette->Release();
        manager.Shutdown();
        screenView->Release();
        screen->Release();
    });
}

// The editor's message and sell-back rollovers load their layouts from the default data by name
// and find every window they fill; their frames take the palette panel's fill (0xE0202830, the
// panel layout's root), the sell-back's alternate frame the refused fill of the palette's item
// rollover (0xF0402020). A rollover shows only once it has found every window it fills.
TEST(EditorScreenLayoutsData, TheRolloverLayoutsHoldTheWindowsTheRolloversFill)
{
    WithDataLayouts([](Zo::AxlWin::cUILayouts& layouts) {
        using OV::UI::cUISwatchLayer;
        IUILayout* panel = layouts.CreateLayout("test");
        ASSERT_TRUE(panel->Load(0x89845152u, cPalettePanel::kLayoutType, cPalettePanel::kLayoutGroup, false, 0));
        const uint32_t panelFill = cUISwatchLayer::WindowOf(panel->FindWindowByID(cPalettePanel::kRoot, true))->GetFillColor();
        EXPECT_EQ(panelFill, 0xE0202830u);
        panel->Unload();
        panel->Release();

        cSellBackRollover sellBack;
        sellBack.SetLayouts(&layouts);
        ASSERT_TRUE(sellBack.Load(0));
        sellBack.Hide();
        EXPECT_FALSE(sellBack.IsShown());
        sellBack.SetPrice(u"Claw", 40, false);
        ASSERT_TRUE(sellBack.IsShown()) << "a window the rollover fills is missing";
        IUILayout* probe = layouts.CreateLayout("test");
        ASSERT_TRUE(probe->Load(0x8104E4B0u, cSellBackRolloverBase::kLayoutType, cSellBackRolloverBase::kLayoutGroup,
                                false, 0));
        EXPECT_EQ(cUISwatchLayer::WindowOf(probe->FindWindowByID(cSellBackRolloverBase::kFrame, true))->GetFillColor(),
                  panelFill);
        EXPECT_EQ(cUISwatchLayer::WindowOf(probe->FindWindowByID(cSellBackRolloverBase::kAltFrame, true))->GetFillColor(),
                  0xF0402020u);
        probe->Unload();
        probe->Release();

        cMessageRollover message;
        message.SetLayouts(&layouts);
        ASSERT_TRUE(message.Load());
        message.Hide();
        EXPECT_FALSE(message.IsShown());
        message.SetText(u"Too many parts");
        EXPECT_TRUE(message.IsShown()) << "a window the rollover fills is missing";
        message.Unload();
        sellBack.Unload();
    });
}


// The hint manager's "Hint" layout, loaded by its name as the manager loads it: every window the
// manager looks up by id is there, the normal style's windows shown and the alternate style's
// hidden; the frame is 28 high and its first text 16 (the heights the manager measures), the
// icon 16 x 16, and the frame takes the palette panel's colour, opaque.
TEST(EditorScreenLayoutsData, TheHintLayoutHoldsTheWindowsTheHintManagerFills)
{
    WithDataLayouts([](Zo::AxlWin::cUILayouts& layouts) {
        using OV::UI::cUISwatchLayer;
        IUILayout* hint = layouts.CreateLayout("test");
        ASSERT_TRUE(hint->Load(0xDAA5149Au, HintManager::kLayoutType, HintManager::kLayoutGroup, false, 0));
        const struct
        {
            uint32_t mId;
            bool mShown;
        } windows[] = {{0xFFFFFFFFu, true}, {0x052432E0u, true},  {0x05244C68u, true}, {0x052432E1u, false},
                       {0x052432E2u, false}, {0x05244C08u, true}, {0x06525790u, false}, {0x05246048u, true}};
        for (const auto& w : windows)
        {
            IUIWindow* window = hint->FindWindowByID(w.mId, true);
            ASSERT_NE(window, nullptr) << std::hex << w.mId;
            EXPECT_EQ((window->GetWindowFlags() & 1u) != 0, w.mShown) << std::hex << w.mId;
            // Nothing of the hint takes the pointer.
            EXPECT_EQ(window->GetWindowFlags() & 0x10u, 0x10u) << std::hex << w.mId;
        }
        float area[4];
        hint->FindWindowByID(0x05246048u, true)->GetArea(area);
        EXPECT_EQ(area[3] - area[1], 28.0f);
        hint->FindWindowByID(0x052432E0u, true)->GetArea(area);
        EXPECT_EQ(area[3] - area[1], 16.0f);
        hint->FindWindowByID(0x05244C08u, true)->GetArea(area);
        EXPECT_EQ(area[2] - area[0], 16.0f);
        EXPECT_EQ(area[3] - area[1], 16.0f);
        EXPECT_EQ(cUISwatchLayer::WindowOf(hint->FindWindowByID(0x05246048u, true))->GetFillColor(), 0xFF202830u);
        hint->Unload();
        hint->Release();
    });
}

} // namespace
