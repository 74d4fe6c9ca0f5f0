// The editor screen's two layouts in the default data's UI package, loaded as the program
// loads them: the windows the editor screen takes from them are there.

#include "editor/ui/EditorSharedUI.h"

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

namespace {

TEST(EditorScreenLayoutsData, TheScreenAndTheSharedLayoutHoldTheWindowsTheScreenTakes)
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
        // The game's creature configuration names instance 0x7E5C0001 ("CreatureEditorScreen").
        IUILayout* own = layouts.CreateLayout("test");
        ASSERT_TRUE(own->Load(0x7E5C0001u, cEditorSharedUI::kLayoutType, 0x40464100u, false, 0));
        for (uint32_t id : {cEditorSharedUI::kTopWindow, cEditorSharedUI::kPaletteA, cEditorSharedUI::kPaletteB})
            EXPECT_NE(own->FindWindowByID(id, true), nullptr) << std::hex << id;
        // The shared layout is found by its name: without its top window the screen refuses
        // to start.
        IUILayout* shared = layouts.CreateLayout("test");
        ASSERT_TRUE(shared->Load(0x9D1FCC2Fu, cEditorSharedUI::kLayoutType, 0x40464100u, false, 0));
        for (uint32_t id : {cEditorSharedUI::kTopWindow, 0x058A3350u, cEditorSharedUI::kStatusText})
            EXPECT_NE(shared->FindWindowByID(id, true), nullptr) << std::hex << id;
        own->Unload();
        own->Release();
        shared->Unload();
        shared->Release();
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

} // namespace
