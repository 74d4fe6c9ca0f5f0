// The editor screen's two layouts, the palette panel's three and a paint cell's two frames in
// the default data's UI package, loaded as the program loads them: the windows the editor
// screen, the palette panel and the paint cells take from them are there.

#include "editor/ui/EditorNameBox.h"
#include "editor/ui/EditorSharedUI.h"
#include "editor/ui/PaletteGroupItem.h"
#include "editor/ui/PaletteLayoutPage.h"
#include "editor/ui/PalettePanel.h"

#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/GameWindowClassTable.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinClassFactory.h"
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

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the body with the default data's UI package open and its layouts loadable through a
// cUILayouts, as the program loads them.
template <typename Body> void WithDataLayouts(Body body)
{
    using namespace Zo::AxlWin;
    Zo::ClassFactoryRegistry registry;
    Zo::ClassFactoryRegistry* beforeRegistry = Zo::SetClassFactoryRegistry(&registry);
    RegisterCoreClasses();
    RegisterControlClasses();
    size_t gameClasses = 0;
    Zo::IClassFactory* const* table = GetGameWindowClassTable(gameClasses);
    bool registered = false;
    ASSERT_EQ(RegisterClassTable(table, gameClasses, registered), gameClasses);
    auto* resources = new ResourceManager;
    ResourceManager* beforeResources = ResourceManager::Set(resources);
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
    ResourceManager::Set(beforeResources);
    resources->Release();
    Zo::SetClassFactoryRegistry(beforeRegistry);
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

// A paint cell's two frames: each layout's frame window is as large as the paint palette's cell
// (a page of three columns, each 0.3 of the 120 wide container: 36 x 36), shown, and lets the
// pointer through to the cell (window flag 0x10), so that a press on a framed cell reaches it.
// The hover frame lies over the cell's picture: it holds four bars 2 wide, one along each side.
TEST(EditorScreenLayoutsData, APaintCellsSelectionAndHoverFramesAreTheCellsSizeAndLetThePointerThrough)
{
    WithDataLayouts([](Zo::AxlWin::cUILayouts& layouts) {
        auto expectArea = [](IUIWindow* window, const float (&want)[4], const char* what) {
            ASSERT_NE(window, nullptr) << what;
            float area[4];
            window->GetArea(area);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(area[i], want[i]) << what << " edge " << i;
            EXPECT_EQ(window->GetWindowFlags() & 0x11u, 0x11u) << what;
        };
        const float cell[4] = {0, 0, 36, 36};
        for (uint32_t id : {cPaletteGroupItem::kBaseLayout, cPaletteGroupItem::kOverlayLayout})
        {
            IUILayout* layout = layouts.CreateLayout("test");
            ASSERT_TRUE(layout->Load(id, cPaletteGroupItem::kLayoutType, cPaletteGroupItem::kLayoutGroup, false, 0))
                << std::hex << id;
            IUIWindow* frame = layout->FindWindowByID(cPaletteGroupItem::kFrameWindow, true);
            expectArea(frame, cell, "frame");
            if (frame && id == cPaletteGroupItem::kOverlayLayout)
            {
                const float bars[4][4] = {{0, 0, 2, 36}, {0, 0, 36, 2}, {34, 0, 36, 36}, {0, 34, 36, 36}};
                for (uint32_t i = 0; i < 4; ++i)
                    expectArea(frame->FindChild(0x05CADDD6u + i), bars[i], "bar");
            }
            layout->Unload();
            layout->Release();
        }
    });
}

} // namespace
