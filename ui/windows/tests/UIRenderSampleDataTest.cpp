// What the UI rendering and the cursors read of the default data: the image atlas record and
// the standard cursors of the UI package, with the drop-icon layout; the default UI material's
// parameter list of the App properties package.

#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/render/UIImageAtlas.h"
#include "ui/windows/widgets/CursorManager.h"

#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "compat/win32/Win32Layer.h"
#include "testing/paths/TestPaths.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

namespace {

// Gives back the package opened for reading, with one reference that the caller owns and ends with
// Close and Release. When Open fails, that reference is dropped here and the result is null, so
// both tests assert on the pointer before using it.
DatabasePackedFile* OpenPackage(const char* name)
{
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/" + name;
    package->SetPath(ConvertToString16FromString8(path).c_str());
    if (!package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) {
        package->Release();
        return nullptr;
    }
    return package;
}

TEST(UIRenderSampleData, TheUIPackageHoldsTheAtlasTheCursorsAndTheDropIcons)
{
    using namespace Zo::AxlWin;
    Win32Layer::Reset();
    Zo::ClassFactoryRegistry registry;
    // The registry lives on this function's stack, so the earlier one is kept and put back as the
    // last step, before the local goes out of scope.
    Zo::ClassFactoryRegistry* beforeRegistry = Zo::SetClassFactoryRegistry(&registry);
    RegisterCoreClasses();
    auto* resources = new ResourceManager;
    ResourceManager* beforeResources = ResourceManager::Set(resources);
    DatabasePackedFile* package = OpenPackage("UI.package");
    ASSERT_NE(package, nullptr);
    resources->RegisterDatabase(true, package, 100);
    auto* layouts = new OVUILayoutResourceFactory;
    // This reference belongs to the test and keeps the factory usable after it is unregistered
    // near the end, until the matching Release.
    layouts->AddRef();
    resources->RegisterFactory(true, layouts, 1);
    layouts->Initialize();
    SerializationService service;
    service.AddPlugin(LayoutStreamDeserializer::Create());
    {
        // Two images, the halves of one texture.
        EXPECT_EQ(OV::UI::LoadImageAtlas(), 2u);
        const OV::UI::UIImageAtlasEntry* left =
            OV::UI::GetImageAtlas().Find({Zo::HashKeyName(u"ui_sample_left"), 0x2F7D0004u, kLayoutGroup});
        const OV::UI::UIImageAtlasEntry* right =
            OV::UI::GetImageAtlas().Find({Zo::HashKeyName(u"ui_sample_right"), 0x2F7D0004u, kLayoutGroup});
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(left->mTexture, right->mTexture);
        // The rectangle is in fractions of the texture, not pixels: index 2 is the right edge and
        // index 0 the left, so one image ends at 0.5 exactly where the other begins.
        EXPECT_EQ(left->mRect[2], 0.5f);
        EXPECT_EQ(right->mRect[0], 0.5f);
        OV::UI::ClearImageAtlas();

        // The cursors: every standard one has its record; arrows point from their tip, the
        // cross is held at its centre; the drop icons are there, hidden.
        UILayoutManager manager(&service);
        manager.Init();
        auto* cursors = new OV::UI::cOVUICursorManager(&manager);
        cursors->AddRef();
        cursors->SetOutput({nullptr, nullptr});
        resources->RegisterFactory(true, cursors, 1);
        ASSERT_TRUE(cursors->Initialize());
        EXPECT_EQ(cursors->RegisterStandardCursors(), 36u);
        // Registration leaves some cursors unloaded: 27 of 36 count as loaded here, and the other
        // nine are loaded on first use by the loop below.
        EXPECT_EQ(cursors->GetLoadedCount(), 27u);
        // The range includes both ends: 0x1024 - 0x1001 + 1 = 36 ids. Only entries without a
        // handle are activated, and each is looked up again afterwards so that the check reads its
        // current handle.
        for (uint32_t id = 0x1001; id <= 0x1024; ++id)
            if (const OV::UI::cOVUICursorManager::Entry* entry = cursors->Find(id); entry && !entry->mpHandle) {
                EXPECT_TRUE(cursors->SetActiveCursor(id) && cursors->Find(id)->mpHandle) << std::hex << id;
            }
        EXPECT_EQ(cursors->GetLoadedCount(), 36u);
        EXPECT_EQ(cursors->Find(OV::UI::kCursorDefault)->mHotX, 0);
        EXPECT_EQ(cursors->Find(0x1005)->mHotX, 15) << "STD_Center";
        EXPECT_EQ(cursors->Find(0x1005)->mHotY, 15);
        IWindow* layer = manager.GetLayerWindow(kLayerGeneric);
        ASSERT_NE(layer, nullptr);
        EXPECT_NE(layer->FindChildByControlID(0x0362E000u, false), nullptr) << "the drop-icon layout";
        // The resource manager lets go of the cursor manager first, so it no longer has it
        // registered while it shuts down.
        resources->RegisterFactory(false, cursors, 0);
        cursors->Shutdown();
        cursors->Release();
        // Counted only after Shutdown and the final Release, so a cursor still held, including one
        // loaded by the loop, would show up as a nonzero count.
        EXPECT_EQ(Win32Layer::LoadedCursorCount(), 0u);
    }
    // The inner block has closed, so the layout manager that was given a pointer to this service
    // is already destroyed when the plugins go.
    service.RemoveAllPlugins();
    resources->RegisterFactory(false, layouts, 0);
    layouts->Release();
    // The package is unregistered before it is closed, so the resource manager does not keep a
    // closed database in its list.
    resources->RegisterDatabase(false, package, 100);
    package->Close();
    package->Release();
    // The earlier manager becomes current again before this one is released, so the global setting
    // is not left on a released object.
    ResourceManager::Set(beforeResources);
    resources->Release();
    Zo::SetClassFactoryRegistry(beforeRegistry);
}

TEST(UIRenderSampleData, TheDefaultUIMaterialDeclaresItsParameters)
{
    DatabasePackedFile* package = OpenPackage("AppProperties.package");
    ASSERT_NE(package, nullptr);
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord({0x598FADF3u, kPropertyListTypeId, 0}, &record, Zo::IO::kAccessFlagRead,
                                    Zo::IO::kDispositionDefault, true, nullptr));
    auto* list = new cPropertyList;
    list->AddRef();
    EXPECT_TRUE(list->Read(record->GetStream()));
    // The record is closed before any property is looked up, so the checks below rely on the list
    // alone, not on the stream.
    record->Close();
    record->Release();
    package->Close();
    package->Release();
    // "tint" (FNV-1 0x9f366b26): a colour of four from slot 0.
    uint32_t count = 0;
    const uint32_t* data = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayUInt32(list, 0x9F366B26u, count, data));
    // Comparing whole vectors checks the count as well as the values: three elements starting 0, 6
    // would fail. The list is released only after this, as the data pointer was obtained from it.
    EXPECT_EQ(std::vector<uint32_t>(data, data + count), (std::vector<uint32_t>{0, 6}));
    list->Release();
}

} // namespace
