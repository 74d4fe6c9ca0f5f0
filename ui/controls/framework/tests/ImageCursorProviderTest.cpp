/*
 * Checks a cursor provider that draws the mouse cursor as a window of its own. LoadTable maps
 * cursor ids to images and hot spots, SetCursor puts the cursor window under the root or takes it
 * away, and SetCursorPosition moves it. The fixture publishes a window manager with a root window
 * first, because without a manager the provider shows nothing. Reference counts on the images show
 * what the table holds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/ImageCursorProvider.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {
namespace {

// Reads the count through the pair AddRef and Release: AddRef answers the count with the probe
// included, hence the minus one. The object must already be held by someone, or the Release here
// would be its last.
int32_t Count(IClassObject* object)
{
    const int32_t count = object->AddRef();
    object->Release();
    return count - 1;
}

// A published manager with a 200 x 100 root, a provider and a few images.
class ImageCursorProviderTest : public ::testing::Test
{
protected:
    // The posted screen size is a message, so ProcessMessages has to run before the root becomes
    // the main window. The provider and the images each get a reference owned by the fixture.
    void SetUp() override
    {
        mpBefore = SetWindowManager(&mManager);
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mpProvider = NewAllocated<ImageCursorProvider>("test", nullptr);
        mpProvider->AddRef();
        for (auto*& image : mImages)
        {
            image = NewAllocated<Image>("test", nullptr);
            image->AddRef();
        }
    }
    ~ImageCursorProviderTest() override
    {
        // The provider goes first, while the manager and the root it shows its window in still
        // exist. The root is released after Shutdown, and the earlier manager is published again
        // at the very end.
        mpProvider->Release();
        for (Image* image : mImages)
            image->Release();
        mManager.Shutdown();
        mpRoot->Release();
        SetWindowManager(mpBefore);
    }
    static Window* MakeWindow()
    {
        Window* window = Window::Create(nullptr);
        window->AddRef();
        return window;
    }
    // Counts occurrences instead of stopping at the first, so a cursor window added twice to the
    // root would show as 2.
    int CursorWindowsInTree() const
    {
        int n = 0;
        for (Window* child : mpRoot->GetChildren())
            n += child == mpProvider->GetCursorWindow();
        return n;
    }

    WindowManager mManager;
    WindowManager* mpBefore = nullptr;
    Window* mpRoot = MakeWindow();
    ImageCursorProvider* mpProvider = nullptr;
    Image* mImages[3] = {};
};

TEST_F(ImageCursorProviderTest, KnownIdsShowTheCursorWindowOnceAndOthersHideIt)
{
    const CursorRecord records[] = {{1, {8, 8}, mImages[0]}, {2, {0, 0}, mImages[1]}};
    mpProvider->LoadTable(records, 2);
    CursorWindow* window = mpProvider->GetCursorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->GetFlags() & kWinAlwaysOnTop, 0u);
    EXPECT_NE(window->GetFlags() & kWinIgnoresMouse, 0u);

    EXPECT_TRUE(mpProvider->SetCursor(1));
    EXPECT_TRUE(mpProvider->SetCursor(2));
    // Switching from one known cursor to another reuses the window already in the tree and changes
    // its entry alone.
    EXPECT_EQ(CursorWindowsInTree(), 1);
    ASSERT_NE(window->GetEntry(), nullptr);
    EXPECT_EQ(window->GetEntry()->mpImage, static_cast<IClassObject*>(mImages[1]));

    // Id 0 has no record in the table. It takes the window out of the root and clears its entry,
    // and the window can be shown again afterwards.
    EXPECT_FALSE(mpProvider->SetCursor(0));
    EXPECT_EQ(CursorWindowsInTree(), 0);
    EXPECT_EQ(window->GetEntry(), nullptr);
    EXPECT_TRUE(mpProvider->SetCursor(1));
    EXPECT_FALSE(mpProvider->SetCursor(77)); // unknown
    EXPECT_EQ(CursorWindowsInTree(), 0);
}

TEST_F(ImageCursorProviderTest, TheHotSpotSitsAtThePointer)
{
    const CursorRecord records[] = {{1, {8, 8}, mImages[0]}};
    mpProvider->LoadTable(records, 1);
    ASSERT_TRUE(mpProvider->SetCursor(1));
    const int32_t at[2] = {100, 50};
    mpProvider->SetCursorPosition(at);
    mManager.Update();
    float screen[2];
    // The image's top-left corner is drawn at minus the hot spot in the window.
    mpProvider->GetCursorWindow()->LocalToScreen(-8.0f, -8.0f, screen);
    EXPECT_FLOAT_EQ(screen[0], 92.0f);
    EXPECT_FLOAT_EQ(screen[1], 42.0f);
    EXPECT_EQ(mpProvider->GetCursorWindow()->GetArea(), (WinRect{0, 0, 0, 0})); // moved by transform only
}

TEST_F(ImageCursorProviderTest, SeventyCursorsLoadAndRecordsWithoutImageChangeNothing)
{
    std::vector<CursorRecord> records;
    for (uint32_t id = 1; id <= 70; ++id)
        records.push_back({id, {int32_t(id), 0}, mImages[id % 3]});
    records.push_back({5, {99, 99}, nullptr}); // no image: entry 5 stays
    records.push_back({71, {1, 1}, nullptr});  // no image: no entry
    const int32_t before = Count(mImages[0]);
    mpProvider->LoadTable(records.data(), uint32_t(records.size()));
    EXPECT_EQ(mpProvider->GetCursorCount(), 70u);
    EXPECT_TRUE(mpProvider->HasCursor(70));
    EXPECT_FALSE(mpProvider->HasCursor(71));
    // The table holds one reference per entry, not per distinct image: 69 / 3 = 23 entries share
    // this one.
    EXPECT_EQ(Count(mImages[0]), before + 23); // ids 3, 6, ..., 69
    ASSERT_TRUE(mpProvider->SetCursor(5));
    // 5 and not 99: the later record for the same id had no image and left the whole entry alone,
    // hot spot included.
    EXPECT_EQ(mpProvider->GetCursorWindow()->GetEntry()->mHotSpot[0], 5);
    mpProvider->ClearTable();
    EXPECT_EQ(Count(mImages[0]), before);
}

TEST(ImageCursorProviderAlone, WithoutAManagerNothingIsShown)
{
    // The published manager is taken away for the length of the test and put back at the end, so
    // other tests are not affected.
    WindowManager* before = SetWindowManager(nullptr);
    auto* provider = NewAllocated<ImageCursorProvider>("test", nullptr);
    provider->AddRef();
    EXPECT_FALSE(provider->SetCursor(1));
    // The provider answers the second interface id with the same pointer as its ICursorProvider
    // base.
    EXPECT_EQ(provider->AsInterface(kIID_ICursorProvider2), static_cast<ICursorProvider*>(provider));
    EXPECT_NE(provider->AsInterface(kIID_ISerializable), nullptr);
    provider->Release();
    SetWindowManager(before);
}

} // namespace
} // namespace Zo::AxlWin
