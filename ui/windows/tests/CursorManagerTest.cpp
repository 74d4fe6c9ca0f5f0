// The cursor manager over a resource manager whose database holds cursor records.

#include "ui/windows/widgets/CursorManager.h"

#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/resources/ResourceManager.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace OV::UI;

namespace {

// A cursor file of one 2 x 2 image at 32 bits with its hot spot at (hotX, hotY), written byte
// by byte as the format lays it out.
std::vector<uint8_t> CursorFile(uint8_t hotX, uint8_t hotY)
{
    // The image starts at 22 because the directory takes 6 bytes and its one entry 16. Its 64
    // bytes are the header's 40, 16 of pixels and 8 of mask. Numbers are little-endian, and the
    // header's height of 4 counts the colour rows and the mask rows together.
    std::vector<uint8_t> f = {0, 0, 2, 0, 1, 0,                       // directory: a cursor, one image
                              2, 2, 0, 0, hotX, 0, hotY, 0, 64, 0, 0, 0, 22, 0, 0, 0, // the entry: 64 bytes at 22
                              40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0,       // header: 2 x (2 + 2)
                              0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        f.insert(f.end(), {0x10, 0x20, 0x30, 0xFF}); // four opaque pixels
    // Mask rows are padded to 32 bits, so two pixels of width still take 4 bytes a row.
    f.insert(f.end(), 8, 0);                           // the mask: two rows of 32 bits, all opaque
    return f;
}

// The record must be stored under the same name hash, type and group that the manager looks up, or
// the cursor would register but never load.
Zo::ResourceKey CursorKey(const char16_t* name)
{
    return {Zo::HashKeyName(name), kCursorResourceType, kCursorResourceGroup};
}

// The recorders are free functions, so what they collect lives outside the fixture and is shared
// between tests; SetUp empties both lists.
std::vector<HCURSOR> gShown;
std::vector<bool> gVisible;
void RecordCursor(HCURSOR__* cursor)
{
    gShown.push_back(cursor);
}
void RecordVisible(bool visible)
{
    gVisible.push_back(visible);
}

// A drag icon that only counts its calls. Release never deletes, so it can be a fixture member or
// a local, and the count starts at 1 so that a balanced user leaves it at 1.
class cDragIcon final : public IUIDragIcon
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    bool Begin() override
    {
        // A refused Begin is counted as well.
        ++mBegins;
        return mCanBegin;
    }
    void End() override { ++mEnds; }
    Zo::AxlWin::IWindow* GetWindow() override { return mpWindow; }

    int32_t mCount = 1;
    int32_t mBegins = 0;
    int32_t mEnds = 0;
    bool mCanBegin = true;
    // Not owned through this pointer: whoever sets it keeps the window's reference.
    Zo::AxlWin::IWindow* mpWindow = nullptr;
};

class CursorManagerTest : public ::testing::Test
{
protected:
    // The order matters: the runtime directory points at the scratch folder before any cursor is
    // loaded, so temporary files land where FilesLeft counts them, and the records are in place
    // before the manager can ask for them.
    void SetUp() override
    {
        Win32Layer::Reset();
        gShown.clear();
        gVisible.clear();
        mFolder = Zo::Test::ProcessScratchDirectory() / "qm_cursor_manager";
        std::filesystem::create_directories(mFolder);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        // The value is copied because the setenv below may invalidate the pointer from getenv.
        // mHadRuntime tells an unset variable from an empty one, which TearDown has to restore
        // differently.
        mRuntime = runtime ? runtime : "";
        mHadRuntime = runtime != nullptr;
        ::setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
        mpResources = new ResourceManager;
        mpBefore = ResourceManager::Set(mpResources);
        mpResources->RegisterDatabase(true, &mDatabase, 100);
        mDatabase.Add(CursorKey(u"cursor-default"), CursorFile(1, 0));
        mDatabase.Add(CursorKey(u"cursor-wait"), CursorFile(0, 1));
        // The key is found but the bytes do not start like a cursor file, so this exercises a
        // failed load and not a missing record.
        mDatabase.Add(CursorKey(u"cursor-broken"), std::vector<uint8_t>(30, 7));
        mpManager = new cOVUICursorManager(nullptr);
        mpManager->AddRef();
        mpManager->SetOutput({&RecordCursor, &RecordVisible});
        mpResources->RegisterFactory(true, mpManager, 1);
    }
    // Undoes SetUp from the inside out: the manager leaves the resource manager before it is shut
    // down and released, and the earlier resource manager is current again before this one is let
    // go.
    void TearDown() override
    {
        mpResources->RegisterFactory(false, mpManager, 0);
        mpManager->Shutdown();
        mpManager->Release();
        mpResources->RegisterDatabase(false, &mDatabase, 100);
        ResourceManager::Set(mpBefore);
        mpResources->Release();
        if (mHadRuntime)
            ::setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        // Comes last, once the environment no longer names the folder.
        std::filesystem::remove_all(mFolder);
    }
    // Counts the folder's direct entries. The folder must exist, as the iterator throws otherwise.
    size_t FilesLeft() const
    {
        return size_t(std::distance(std::filesystem::directory_iterator(mFolder), std::filesystem::directory_iterator()));
    }

    std::filesystem::path mFolder;
    std::string mRuntime;
    bool mHadRuntime = false;
    ResourceManager* mpResources = nullptr;
    // The resource manager that was current before the test, which may be null.
    ResourceManager* mpBefore = nullptr;
    UIWindowsTesting::cMemoryDatabase mDatabase;
    cOVUICursorManager* mpManager = nullptr;
};

TEST_F(CursorManagerTest, ASecondRegistrationOfAnIdFailsAndKeepsTheFirstName)
{
    EXPECT_TRUE(mpManager->RegisterCursor(0x1002, u"cursor-default", true, 0, 0));
    // The refused call differs in both name and load flag, so a partial overwrite of the entry
    // would show in the checks below.
    EXPECT_FALSE(mpManager->RegisterCursor(0x1002, u"cursor-wait", false, 0, 0));
    ASSERT_NE(mpManager->Find(0x1002), nullptr);
    EXPECT_EQ(mpManager->Find(0x1002)->mName, u"cursor-default");
    // Loaded now: the handle and the file's hot spot; no temporary file is left behind.
    EXPECT_NE(mpManager->Find(0x1002)->mpHandle, nullptr);
    // The 1 comes from CursorFile(1, 0); the registration itself passed zeros.
    EXPECT_EQ(mpManager->Find(0x1002)->mHotX, 1);
    EXPECT_EQ(FilesLeft(), 0u);
    // A record that is no cursor file gives no handle, and also leaves no file.
    EXPECT_FALSE(mpManager->RegisterCursor(0x2000, u"cursor-broken", true, 0, 0));
    // Although the call returned false, the entry stays registered, with a null handle. A caller
    // must not take false to mean that Find gives nothing.
    EXPECT_EQ(mpManager->Find(0x2000)->mpHandle, nullptr);
    EXPECT_EQ(FilesLeft(), 0u);
    EXPECT_FALSE(mpManager->SetActiveCursor(0x9999)) << "not registered";
}

TEST_F(CursorManagerTest, ACursorRegisteredWithoutLoadingLoadsWhenFirstShown)
{
    // With the load flag off, true means only that the id was taken; whether the record is usable
    // shows at the first activation.
    ASSERT_TRUE(mpManager->RegisterCursor(0x1003, u"cursor-wait", false, 0, 0));
    EXPECT_EQ(mpManager->Find(0x1003)->mpHandle, nullptr);
    ASSERT_TRUE(mpManager->SetActiveCursor(0x1003));
    HCURSOR handle = mpManager->Find(0x1003)->mpHandle;
    ASSERT_NE(handle, nullptr);
    ASSERT_FALSE(gShown.empty());
    EXPECT_EQ(gShown.back(), handle) << "the main window got the handle";
    // The hot spot arrives with the load as well: cursor-wait was written with its y at 1.
    EXPECT_EQ(mpManager->Find(0x1003)->mHotY, 1);
    EXPECT_EQ(mpManager->GetActiveCursorID(), 0x1003u);
}

TEST_F(CursorManagerTest, WithTheGameCursorOffAndNoWindowCursorTheShownCursorStays)
{
    ASSERT_TRUE(mpManager->RegisterCursor(0x1002, u"cursor-default", true, 0, 0));
    ASSERT_TRUE(mpManager->RegisterCursor(0x1003, u"cursor-wait", true, 0, 0));
    ASSERT_TRUE(mpManager->SetActiveCursor(0x1002));
    const HCURSOR shown = mpManager->Find(0x1002)->mpHandle;
    // With no window cursor set there is nothing to switch to, so the manager keeps the last
    // cursor and does not blank the pointer.
    mpManager->UseGameCursor(false);
    EXPECT_EQ(mpManager->GetShownEntry(), mpManager->Find(0x1002));
    EXPECT_EQ(gShown.back(), shown);
    // The window manager's cursor then wins, through the cursor-control view.
    mpManager->GetCursorControl()->SetCursor(0x1003);
    EXPECT_EQ(gShown.back(), mpManager->Find(0x1003)->mpHandle);
    // Hidden: nothing changes until shown again.
    EXPECT_TRUE(mpManager->SetCursorVisible(false));
    EXPECT_EQ(gVisible, (std::vector<bool>{false}));
    // The call count is compared because turning the game cursor back on would otherwise send the
    // handle of 0x1002 while the pointer is hidden.
    const size_t calls = gShown.size();
    mpManager->UseGameCursor(true);
    EXPECT_EQ(gShown.size(), calls);
}

TEST_F(CursorManagerTest, RemovingEveryCursorLeavesNothingPointingAtThem)
{
    ASSERT_TRUE(mpManager->RegisterCursor(0x1002, u"cursor-default", true, 0, 0));
    ASSERT_TRUE(mpManager->RegisterCursor(0x1003, u"cursor-wait", true, 0, 0));
    ASSERT_TRUE(mpManager->SetActiveCursor(0x1002));
    // Now one cursor is the game's choice and the other the window manager's, so the removal has
    // two separate references to clear.
    mpManager->GetCursorControl()->SetCursor(0x1003);
    EXPECT_EQ(Win32Layer::LoadedCursorCount(), 2u);
    EXPECT_TRUE(mpManager->RemoveAllCursors());
    EXPECT_EQ(mpManager->GetShownEntry(), nullptr);
    EXPECT_EQ(mpManager->GetActiveCursorID(), 0u);
    EXPECT_EQ(gShown.back(), nullptr) << "the window shows no destroyed handle";
    EXPECT_EQ(Win32Layer::LoadedCursorCount(), 0u) << "the handles are destroyed";
    // Applying again would bring back a stale handle if either choice had survived the removal.
    mpManager->ApplyCursor();
    EXPECT_EQ(gShown.back(), nullptr);

    // Unregistering the shown cursor clears it too.
    ASSERT_TRUE(mpManager->RegisterCursor(0x1002, u"cursor-default", true, 0, 0));
    ASSERT_TRUE(mpManager->SetActiveCursor(0x1002));
    EXPECT_TRUE(mpManager->UnregisterCursor(0x1002));
    EXPECT_EQ(mpManager->GetShownEntry(), nullptr);
    // The first call removed the entry, so the id is unknown by now.
    EXPECT_FALSE(mpManager->UnregisterCursor(0x1002));
    EXPECT_EQ(Win32Layer::LoadedCursorCount(), 0u);
}

TEST_F(CursorManagerTest, TheStandardCursorsAndTheFactorysTypes)
{
    // The result counts registered ids, whether or not their image could be loaded: 36 entries
    // here, of which 2 have a handle.
    EXPECT_EQ(mpManager->RegisterStandardCursors(), 36u);
    ASSERT_NE(mpManager->Find(0x101A), nullptr);
    EXPECT_EQ(mpManager->Find(0x101A)->mName, u"cursor-default-alpha09");
    ASSERT_NE(mpManager->Find(0x1023), nullptr);
    EXPECT_EQ(mpManager->Find(0x1023)->mName, u"STD_Center-alpha09");
    EXPECT_EQ(mpManager->GetLoadedCount(), 2u) << "the two records the database holds";
    uint32_t types[2] = {};
    // A null array asks how many types there are. An array with no room gives 0, and one with room
    // gives the number written.
    EXPECT_EQ(mpManager->GetTypeIds(nullptr, 0), 1u);
    EXPECT_EQ(mpManager->GetTypeIds(types, 0), 0u);
    EXPECT_EQ(mpManager->GetTypeIds(types, 2), 1u);
    EXPECT_EQ(types[0], kCursorResourceType);
}

// Adds the window side: a layout manager with a 640 x 480 layer and a second cursor manager built
// on it. The manager of the base fixture stays alive next to it but has no layouts.
class CursorWindowsTest : public CursorManagerTest
{
protected:
    void SetUp() override
    {
        CursorManagerTest::SetUp();
        // The fixture's own registry goes in before the core classes are registered and before any
        // window is made, so the test does not lean on the registry that was current.
        mpBeforeRegistry = Zo::SetClassFactoryRegistry(&mRegistry);
        Zo::AxlWin::RegisterCoreClasses();
        mpLayouts = new Zo::AxlWin::UILayoutManager(&mService);
        mpLayouts->Init();
        mpLayer = mpLayouts->GetLayerWindow(Zo::AxlWin::kLayerGeneric);
        ASSERT_NE(mpLayer, nullptr);
        // These are the bounds against which the cursor info window is kept inside.
        mpLayer->SetArea({0.0f, 0.0f, 640.0f, 480.0f});
        mpWindows = new cOVUICursorManager(mpLayouts);
        mpWindows->AddRef();
        mpWindows->SetOutput({&RecordCursor, &RecordVisible});
        ASSERT_TRUE(mpWindows->Initialize());
        mpWindows->SetCursorInfoOffset(4.0f, 2.0f);
        mIcon.mpWindow = CreateUIWindow(nullptr);
        // The fixture's reference keeps the icon's window alive while it is moved into the info
        // window and out again.
        mIcon.mpWindow->AddRef();
        mIcon.mpWindow->SetArea({0.0f, 0.0f, 40.0f, 30.0f});
    }
    // The cursor manager goes before the layouts because its info window is a child of one of
    // their layers. The registry is put back only when the windows are done with, and the base
    // fixture ends last.
    void TearDown() override
    {
        mpWindows->Shutdown();
        mpWindows->Release();
        mIcon.mpWindow->Release();
        mpLayouts->Shutdown();
        delete mpLayouts;
        Zo::SetClassFactoryRegistry(mpBeforeRegistry);
        CursorManagerTest::TearDown();
    }

    Zo::ClassFactoryRegistry mRegistry;
    Zo::ClassFactoryRegistry* mpBeforeRegistry = nullptr;
    Zo::AxlWin::SerializationService mService;
    Zo::AxlWin::UILayoutManager* mpLayouts = nullptr;
    Zo::AxlWin::IWindow* mpLayer = nullptr;
    cOVUICursorManager* mpWindows = nullptr;
    cDragIcon mIcon;
};

TEST_F(CursorWindowsTest, ADragIconNearTheRightEdgeGoesLeftOfThePointer)
{
    Zo::AxlWin::IWindow* info = mpWindows->GetCursorInfoWindow();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetParent(), mpLayer);
    ASSERT_TRUE(mpWindows->SetDragIcon(&mIcon));
    // The icon's window is moved under the info window, so positioning the one carries the other.
    EXPECT_EQ(mIcon.mpWindow->GetParent(), info);
    EXPECT_TRUE(info->GetFlags() & Zo::AxlWin::kWinVisible);
    // In the middle: right of and below the pointer by the offset.
    mpWindows->PositionCursorInfo(100.0f, 100.0f);
    EXPECT_EQ(info->GetArea().mLeft, 104.0f);
    EXPECT_EQ(info->GetArea().mTop, 102.0f);
    // Near the right edge (100 + 4 + 40 > 640 at x 610): x becomes 614 - (40 + 4) = 570.
    mpWindows->PositionCursorInfo(610.0f, 100.0f);
    // At 570 the 40 wide window ends at 610, exactly at the pointer: sideways it changes sides.
    EXPECT_EQ(info->GetArea().mLeft, 570.0f);
    // Near the bottom (460 + 2 + 30 > 480): raised by the overlap of 12.
    mpWindows->PositionCursorInfo(100.0f, 460.0f);
    // Downwards it only slides: 460 + 2 = 462, the bottom would be 492, and 462 - 12 = 450.
    EXPECT_EQ(info->GetArea().mTop, 450.0f);

    // A second icon that cannot begin: the first is let go, the new one ended, false.
    cDragIcon refusing;
    refusing.mCanBegin = false;
    EXPECT_FALSE(mpWindows->SetDragIcon(&refusing));
    // The old icon is ended even though the new one refuses, and it is not put back afterwards.
    EXPECT_EQ(mIcon.mEnds, 1);
    // End arrives even after a Begin that returned false, so an icon has to cope with that.
    EXPECT_EQ(refusing.mEnds, 1);
    EXPECT_EQ(mIcon.mpWindow->GetParent(), nullptr);
    EXPECT_FALSE(info->GetFlags() & Zo::AxlWin::kWinVisible);
    EXPECT_EQ(mIcon.mCount, 1) << "the reference taken was given back";
}

} // namespace
