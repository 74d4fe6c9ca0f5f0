// The "ui" property list of the default data, read from the package as the program reads it.

#include "ui/windows/core/ResourceStreams.h"

#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/widgets/MessageBox.h"
#include "ui/windows/widgets/PopupMenu.h"
#include "ui/windows/widgets/VerbIconRollover.h"
#include "ui/windows/widgets/ModalWindows.h"
#include "ui/windows/widgets/Tooltips.h"
#include "ui/windows/widgets/ScrollFrameVertical.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/text/ControlClasses.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/UILayout.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/root/MainWin.h"
#include "ui/windows/root/StyleSheetFonts.h"

#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

#include "app/kernel/PropertyList.h"
#include "text/layout/StyleManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include "ui/windows/behaviours/AnimatedIcon.h"
#include "ui/windows/behaviours/BehaviorEvents.h"
#include "ui/windows/behaviours/GameWindowProcs.h"
#include "ui/windows/behaviours/GameWindows.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/root/GameWindowClassTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(UISampleData, TheUIListHoldsItsSettingsAndAlternativeGroups)
{
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AppProperties.package";
    package->SetPath(ConvertToString16FromString8(path).c_str());
    ASSERT_TRUE(package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord({kUIPropertyList, kPropertyListTypeId, 0}, &record, Zo::IO::kAccessFlagRead,
                                    Zo::IO::kDispositionDefault, true, nullptr));
    auto* list = new cPropertyList;
    list->AddRef();
    EXPECT_TRUE(list->Read(record->GetStream()));
    record->Close();
    record->Release();
    package->Close();
    package->Release();

    // Esc presses control 2, Enter control 1; the style sheets have one alternative group.
    struct Case
    {
        uint32_t id;
        std::vector<uint32_t> values;
    } cases[] = {{0x08AE332A, {2}}, {0x98051D6D, {1}}, {0x0248F226, {0x0248E874}}, {0x027C5CEF, {0x0248E874}}};
    for (const Case& c : cases) {
        uint32_t count = 0;
        const uint32_t* data = nullptr;
        ASSERT_TRUE(cPropertyList::GetArrayUInt32(list, c.id, count, data)) << std::hex << c.id;
        EXPECT_EQ(std::vector<uint32_t>(data, data + count), c.values) << std::hex << c.id;
    }
    // "TooltipHoverTime" and the cursor-info offsets.
    float hover = 0.0f, offset = 0.0f;
    EXPECT_TRUE(cPropertyList::GetFloat(list, 0x89896BF3, hover));
    EXPECT_EQ(hover, 0.5f);
    EXPECT_TRUE(cPropertyList::GetFloat(list, 0x01BAE779, offset));
    EXPECT_EQ(offset, 16.0f);
    list->Release();
}

// The UI package of the data folder: the title screen as a binary record, the pause layout as
// XML text compiled when it loads, both read into windows through the layout manager.
TEST(UISampleData, TheUIPackageHoldsTheTitleScreenAndThePauseLayout)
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
        UILayout title, pause;
        ASSERT_TRUE(title.LoadByName(u"TitleScreen", kLayoutGroup, true, kLayerGeneric));
        IWindow* screen = title.FindWindowByID(MainWin::kTitleScreenWindow, true);
        ASSERT_NE(screen, nullptr);
        EXPECT_NE(screen->FindChildByControlID(MainWin::kTitleScreenPicture, false), nullptr);
        // The play button with its two behaviour events (shown and pointed at), the animated
        // icon, the progress bar and the container with its badge layout.
        IWindow* play = screen->FindChildByControlID(0x0362D0C1u, true);
        ASSERT_NE(play, nullptr);
        std::vector<uint32_t> watched;
        for (IWinProc* proc = play->GetNextWinProc(nullptr); proc; proc = play->GetNextWinProc(proc))
            if (auto* event = static_cast<OV::UI::cOVUIBehaviorWinEventBase*>(proc->AsInterface(OV::UI::kIID_BehaviorWinEvent)))
                watched.push_back(event->GetMessageId());
        std::sort(watched.begin(), watched.end());
        EXPECT_EQ(watched, (std::vector<uint32_t>{OV::UI::kBehaviorVisible, OV::UI::kBehaviorButton8}));
        EXPECT_NE(screen->FindChildAndCast(0x0362D0C2u, OV::UI::kCID_AnimatedIconWin, true), nullptr);
        EXPECT_NE(screen->FindChildAndCast(0x0362D0C3u, OV::UI::kIID_UIProgress, true), nullptr);
        auto* container = dynamic_cast<OV::UI::cOVUILayoutContainerWin*>(screen->FindChildByControlID(0x0362D0C4u, true));
        ASSERT_NE(container, nullptr);
        EXPECT_TRUE(container->Layout());
        EXPECT_EQ(container->GetLoadedName(), u"TitleScreenBadge");
        EXPECT_NE(container->FindChildByControlID(0x0362D0D0u, true), nullptr);
        ASSERT_TRUE(pause.LoadByName(u"GlobalUIPause", kLayoutGroup, true, MainWin::kPauseLayer));
        IWindow* root = pause.FindWindowByID(kLayoutRootControlId, false);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetParent(), manager.GetLayerWindow(MainWin::kPauseLayer));
        EXPECT_NE(pause.FindWindowByID(MainWin::kPauseButton, true), nullptr);
        // The standard tooltip's text window.
        UILayout tooltip;
        ASSERT_TRUE(tooltip.LoadByName(u"Tooltips", kLayoutGroup, true, OV::UI::kLayerTooltips));
        EXPECT_NE(tooltip.FindWindowByID(OV::UI::kTooltipTextWindow, true), nullptr);
        // The generic vertical scroll frame's four parts.
        UILayout scroll;
        ASSERT_TRUE(scroll.LoadByName(u"ScrollFrameVerticalGeneric", kLayoutGroup, true, kLayerGeneric));
        IWindow* scrollFrame = scroll.FindWindowByID(OV::UI::kScrollFrameWindow, false);
        ASSERT_NE(scrollFrame, nullptr);
        for (uint32_t id : {OV::UI::kScrollFrameClip, OV::UI::kScrollFrameContent})
            EXPECT_NE(scrollFrame->FindChildByControlID(id, true), nullptr) << std::hex << id;
        IWindow* bar = scrollFrame->FindChildByControlID(OV::UI::kScrollFrameBar, true);
        ASSERT_NE(bar, nullptr);
        EXPECT_NE(bar->AsInterface(kIID_IWinScrollbar), nullptr);
        // The drop-down menu row: loaded for one entry, captioned and added to the menu.
        {
            auto* menu = NewAllocated<OV::UI::cOVUIPopupMenuWin>("test", nullptr);
            menu->AddRef();
            menu->SetArea({0, 0, 160, 20});
            const Zo::ResourceKey row{Zo::HashKeyName(u"PopupMenuItem"), kLayoutResourceType, kLayoutGroup};
            OV::UI::cOVUIPopupMenuItemWin* item = menu->AddItemFromLayout(row, 0x04C04B50, u"Blue", true);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetParent(), menu);
            EXPECT_EQ(item->GetCaption(), u"Blue");
            EXPECT_EQ(item->GetIndex(), 0);
            EXPECT_EQ(menu->AddItemFromLayout(row, 0x12345678, nullptr, true), nullptr);
            menu->Release();
        }
        // The level select window: its list of levels, its two buttons and the row layout.
        {
            Zo::AxlWin::cUILayouts layouts;
            IUILayout* select = layouts.CreateLayout("test");
            ASSERT_TRUE(select->Load(0x58910575, kLayoutResourceType, kLayoutGroup, false, kLayerGeneric));
            IUIList* levels = select->FindList(0x0796C068);
            ASSERT_NE(levels, nullptr);
            EXPECT_TRUE(levels->AddItem(0xA10D844A, kLayoutResourceType, kLayoutGroup, u"Test.Level"));
            EXPECT_EQ(levels->GetItemCount(), 1);
            for (uint32_t id : {0x0796B8C8u, 0x08059560u})
                EXPECT_NE(select->FindWindowByID(id, true), nullptr) << std::hex << id;
            select->Unload();
            select->Release();
        }
        // The HUD's window layout under the global UI layer: its layout window, the three
        // portraits with their image windows and inactive markers, the counter rows and
        // their texts, the cast bar (hidden) with its frame, fill and name, the 3D view's place.
        {
            Zo::AxlWin::cUILayouts layouts;
            IUILayout* hud = layouts.CreateLayout("test");
            ASSERT_TRUE(hud->Load(0x268AB804, kLayoutResourceType, kLayoutGroup, true, 0x2EDD95CA));
            std::vector<uint32_t> ids = {0x08C861CE, 0x07D78416, 0x0A023A3D, 0x0A023A3F, 0x0A023A44, 0x0A023A41,
                                         0x0A120160};
            for (uint32_t i = 0; i < 3; ++i)
                for (uint32_t id : {0x0770B621 + i, 0x0770B641 + i, 0x084DC9A1 + i, 0x07D78360 + 16 * i})
                    ids.push_back(id);
            for (uint32_t id : ids)
                EXPECT_NE(hud->FindWindowByID(id, true), nullptr) << std::hex << id;
            for (uint32_t i = 0; i < 3; ++i) {
                IWindow* frame = static_cast<cUIWindowView*>(hud->FindWindowByID(0x0770B621 + i, true))->GetWindow();
                EXPECT_NE(frame->FindChildByControlID(0x09239A15, false), nullptr) << i;
                IWindow* row = static_cast<cUIWindowView*>(hud->FindWindowByID(0x07D78360 + 16 * i, true))->GetWindow();
                EXPECT_NE(row->FindChildByControlID(0x084DC9A0, false), nullptr) << i;
            }
            // Front first: the marker (hidden) over the creature's images.
            IWindow* frame = static_cast<cUIWindowView*>(hud->FindWindowByID(0x0770B621, true))->GetWindow();
            IWindow* marker = frame->FindChildByControlID(0x09239A15, false);
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(marker->GetFlags() & kWinVisible, 0u);
            IUIWindow* castBar = hud->FindWindowByID(0x0A023A3D, true);
            ASSERT_NE(castBar, nullptr);
            EXPECT_EQ(castBar->GetWindowFlags() & 0x1u, 0u) << "hidden until an ability casts";
            EXPECT_NE(hud->FindWindowByID(0x08C861CE, true)->GetWindowFlags() & 0x1u, 0u);
            hud->Unload();
            hud->Release();
        }
        // The party panel's layout window, loaded hidden under the generic layer.
        {
            Zo::AxlWin::cUILayouts layouts;
            IUILayout* party = layouts.CreateLayout("test");
            ASSERT_TRUE(party->Load(0xEB580840, kLayoutResourceType, kLayoutGroup, false, kLayerGeneric));
            EXPECT_NE(party->FindWindowByID(0x0EB58084, true), nullptr);
            party->Unload();
            party->Release();
        }
        // The verb icon rollover's window and its five parts.
        {
            auto* verb = NewAllocated<OV::UI::cVerbIconRollover>("test", nullptr);
            verb->AddRef();
            ASSERT_TRUE(verb->EnsureLoaded());
            using R = OV::UI::cVerbIconRollover;
            for (uint32_t id : {R::kHeaderRow, R::kHeaderTitle, R::kHeaderValue, R::kBodyRow, R::kDescription})
                EXPECT_NE(verb->GetWindow()->FindChildByControlID(id, true), nullptr) << std::hex << id;
            verb->Unload();
            verb->Release();
        }
        // The standard message box: its box window with four hidden buttons, its texts and
        // the hidden close window and title bar.
        UILayout box;
        ASSERT_TRUE(box.Load({OV::UI::kMessageBoxDefaultLayout, kLayoutResourceType, kLayoutGroup}, true,
                             OV::UI::kLayerMessageBoxes));
        IWindow* frame = box.FindWindowByID(OV::UI::kMessageBoxWindow, false);
        ASSERT_NE(frame, nullptr);
        for (uint32_t id = 0x05107B17; id <= 0x05107B1A; ++id) {
            IWindow* button = frame->FindChildByControlID(id, true);
            ASSERT_NE(button, nullptr) << std::hex << id;
            EXPECT_NE(button->AsInterface(kIID_IWinButton), nullptr);
            EXPECT_FALSE(button->GetFlags() & kWinVisible);
        }
        for (uint32_t id : {OV::UI::kMessageBoxBody, OV::UI::kMessageBoxTitle})
            EXPECT_NE(frame->FindChildByControlID(id, true), nullptr) << std::hex << id;
        for (uint32_t id : {OV::UI::kMessageBoxCloseWindow, OV::UI::kMessageBoxTitleBar}) {
            IWindow* hidden = frame->FindChildByControlID(id, true);
            ASSERT_NE(hidden, nullptr) << std::hex << id;
            EXPECT_FALSE(hidden->GetFlags() & kWinVisible);
        }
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

// The fonts package of the data folder holds the UI's "UITextStyles" sheet: it parses cleanly
// into its seven styles (the two title-screen ones with the ids its layouts name), a heading
// built on the body style. The combat texts' style (0x0362D0F0, the id the combat text effects
// name) is anti-aliased and asks for the outline effect (1) a pixel wide, its glyphs white
// (the first colour) over black (the second).
TEST(UISampleData, TheFontsPackageHoldsTheUITextStyles)
{
    auto* resources = new ResourceManager;
    ResourceManager* beforeResources = ResourceManager::Set(resources);
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Fonts.package";
    package->SetPath(ConvertToString16FromString8(path).c_str());
    ASSERT_TRUE(package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
    resources->RegisterDatabase(true, package, 100);
    ZoText::StyleManager styles;
    EXPECT_EQ(StyleSheetFonts::LoadStyleSheet(0x0319C890, false, &styles), StyleSheetFonts::SheetLoad::kLoaded);
    EXPECT_EQ(styles.Count(), 7u);
    ZoText::TextStyle combat;
    ASSERT_NE(styles.GetStyle(0x0362D0F0, &combat), nullptr);
    EXPECT_EQ(combat.mSmooth, 1);
    EXPECT_EQ(combat.mEffect, 1u);
    EXPECT_EQ(combat.mEffectParam1, 1.0f);
    EXPECT_EQ(combat.mEffectParam2, 0.0f);
    EXPECT_EQ(combat.mEffectColor1, 0xFFFFFFFFu);
    EXPECT_EQ(combat.mEffectColor2, 0xFF000000u);
    resources->RegisterDatabase(false, package, 100);
    package->Close();
    package->Release();
    ResourceManager::Set(beforeResources);
    resources->Release();
}

} // namespace
