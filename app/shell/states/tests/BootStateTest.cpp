// The boot state: the wait without a movie, the first-run mark and the Escape delay, the
// movie pick, and lists that name no movie.

#include "app/kernel/AppRegistry.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AppSettings.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/AppLog.h"
#include "app/shell/states/BootState.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr uint32_t kPlayOpeningMovie = 0xC14680EF; // FNV-1 of "playopeningmovie"
constexpr uint32_t kVp6 = 0x376840D7;              // FNV-1 of "vp6"

// Answers for the movie list instance alone and ignores the property id. With no list set it
// reports failure, which is how a missing list is tested.
class cMovieListManager final : public IPropertyManager
{
public:
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t, cPropertyList*& list) override
    {
        if (instance != cBootState::kMovieListInstance || !mpList)
            return false;
        // The caller gets a reference of its own and has to release it. On failure the out
        // parameter is left untouched.
        mpList->AddRef();
        list = mpList;
        return true;
    }
    // Not owned: the fixture holds the reference. It stays null until SetKeys sets it.
    cPropertyList* mpList = nullptr;
};

// The settings, the property manager, the movie seed and the opening-movie property are shared by
// the whole process. SetUp replaces the first three, PlayMovie sets the last, and TearDown puts
// them back or clears them so that no test sees another's values.
class BootStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSettingsPath = Zo::Test::ProcessScratchDirectory() /
                        (std::string("qm_boot_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                         ".txt");
        // A file left by an earlier run could already hold RunOnce, and a first-run test would
        // then see a later run.
        std::filesystem::remove(mSettingsPath);
        mSettings.Load(mSettingsPath.string());
        SetRegistrySettings(&mSettings);
        mPreviousManager = GetPropertyManager();
        SetPropertyManager(&mManager);
        mList = new cPropertyList();
        // The fixture's own reference, given back in TearDown. It keeps the list alive whatever
        // the state does with the references it is handed.
        mList->AddRef();
        // Fixes the generator's start so that the movie picked is the same in each run.
        cBootState::SetMovieSeed(0x12345678u);
        mFakes.mClient.mpMachine = &mMachine;
        AppLogCapture(true);
    }
    void TearDown() override
    {
        AppLogCapture(false);
        // Comes before the clean-up below, while the settings, the manager and the list are still
        // there for a state that is being left.
        mMachine.Shutdown();
        cBootState::SetMovieSeed(std::nullopt);
        AppPropertyList().RemoveProperty(kPlayOpeningMovie);
        SetPropertyManager(mPreviousManager);
        SetRegistrySettings(nullptr);
        mList->Release();
        std::filesystem::remove(mSettingsPath);
    }
    void PlayMovie(bool play) { AppPropertyList().SetProperty(kPlayOpeningMovie, ZoVariant(play)); }
    // Gives the list to the manager only once the keys are in. An empty vector still sets a list,
    // one with no keys, which is a different case from never calling this.
    void SetKeys(std::vector<Zo::ResourceKey> keys)
    {
        ASSERT_TRUE(cPropertyList::SetArrayKey(mList, cBootState::kMovieKeysProperty, uint32_t(keys.size()), keys.data()));
        mManager.mpList = mList;
    }
    // A pending change is applied before the update, so a state asked for in one frame becomes the
    // current one in the next.
    void Frame()
    {
        mMachine.ApplyPendingChange();
        mMachine.Update();
        mMachine.PostUpdate();
    }

    // Time stands still unless a test advances it. The clock is declared before the scope that
    // refers to it, and both before the machine, so they outlive it on destruction.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    cFakeNeighbours mFakes;
    cStateMachine mMachine;
    cAppSettings mSettings;
    std::filesystem::path mSettingsPath;
    cMovieListManager mManager;
    IPropertyManager* mPreviousManager = nullptr;
    cPropertyList* mList = nullptr;
};

} // namespace

TEST_F(BootStateTest, WithoutAMovieSignInIsAskedAfterThirtyFrames)
{
    PlayMovie(false);
    mMachine.Start();
    // Frame 1 finds no movie wanted, frames 2 to 31 are the 30 waiting frames, frame 32 asks.
    for (int frame = 1; frame <= 31; ++frame)
        Frame();
    EXPECT_EQ(mMachine.GetPendingId(), -1);
    // Frame 32 only makes the request; sign-in becomes current in frame 33, when the pending
    // change is applied.
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), kStateLogin);
    Frame();
    EXPECT_EQ(mMachine.GetCurrentId(), kStateLogin);
    EXPECT_TRUE(mFakes.mMovies.mPlayed.empty());
}

TEST_F(BootStateTest, FirstRunWritesRunOnceAndEscapeWaitsFourSeconds)
{
    PlayMovie(true);
    SetKeys({{0x11, 0x22, 0x33}});
    mMachine.Start();
    Frame();
    std::string runOnce;
    ASSERT_TRUE(mSettings.Get("RunOnce", runOnce));
    EXPECT_EQ(runOnce, "1");
    ASSERT_EQ(mFakes.mMovies.mRequests.size(), 1u);
    EXPECT_FLOAT_EQ(mFakes.mMovies.mRequests[0].mSkipDelay, 4.0f);

    // 27 is the Escape key. It stays down through both clock steps, so only the elapsed time
    // decides when the movie may be skipped.
    mFakes.mUI.Triggers().mKeysDown = {27};
    mClock.AdvanceMilliseconds(3900);
    Frame();
    EXPECT_TRUE(mFakes.mMovies.IsPlaying());
    // Makes exactly 4000 ms: reaching the delay is enough, it need not be exceeded.
    mClock.AdvanceMilliseconds(100);
    Frame();
    EXPECT_FALSE(mFakes.mMovies.IsPlaying());
    mFakes.mUI.Triggers().mKeysDown.clear();
    Frame(); // the movie has ended: mix mode off
    EXPECT_EQ(mFakes.mLog.Count("client.mixOff 8bb23445 0"), 1u);
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), kStateLogin);
}

// RunOnce is set before the machine starts, so the delay is zero and Escape ends the movie in the
// next frame without the clock moving.
TEST_F(BootStateTest, LaterRunsSkipAtOnce)
{
    ASSERT_TRUE(mSettings.Set("RunOnce", "1"));
    PlayMovie(true);
    SetKeys({{0x11, 0x22, 0x33}});
    mMachine.Start();
    Frame();
    ASSERT_EQ(mFakes.mMovies.mRequests.size(), 1u);
    EXPECT_FLOAT_EQ(mFakes.mMovies.mRequests[0].mSkipDelay, 0.0f);
    mFakes.mUI.Triggers().mKeysDown = {27};
    Frame();
    EXPECT_FALSE(mFakes.mMovies.IsPlaying());
}

TEST_F(BootStateTest, TheMovieIsPlayedAsAVp6KeyWithTheListsValue)
{
    PlayMovie(true);
    SetKeys({{0x11, 0x22, 0x33}});
    // The manager already holds this same list object, so a value added after SetKeys is still
    // seen by the state.
    mList->SetProperty(cBootState::kMovieValueProperty, ZoVariant(2.5f));
    mMachine.Start();
    Frame();
    ASSERT_EQ(mFakes.mMovies.mPlayed.size(), 1u);
    // The middle value of the listed key, 0x22, gives way to the vp6 type; the outer two pass
    // through unchanged.
    EXPECT_EQ(mFakes.mMovies.mPlayed[0], (Zo::ResourceKey{0x11, kVp6, 0x33}));
    EXPECT_FLOAT_EQ(mFakes.mMovies.mRequests[0].mValue3, 2.5f);
    EXPECT_EQ(mFakes.mLog.Count("client.mixOn 8bb23445"), 1u);
}

TEST_F(BootStateTest, ThePickDrawsFromTheSeededGenerator)
{
    // State 0x12345678: the next value is bits 16-47 of 0x12345678 * 1103515245 + 12345, and
    // with three keys that value * 3 >> 32 is 1 (worked out apart).
    PlayMovie(true);
    SetKeys({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    mMachine.Start();
    Frame();
    ASSERT_EQ(mFakes.mMovies.mPlayed.size(), 1u);
    EXPECT_EQ(mFakes.mMovies.mPlayed[0].mInstance, 2u);
}

TEST(BootStateRandom, RandomLimitFollowsTheGenerator)
{
    struct Case
    {
        uint32_t state, n, expected, next;
    };
    // The last row by hand: 7 * 1103515245 + 12345 = 7724619060. Its low 32 bits, 3429651764, are
    // the next state; shifted right by 16 it is 117868, and 117868 * 1 >> 32 gives 0.
    const Case cases[] = {{0x12345678, 3, 1, 191992145}, {0xAAAAAAAA, 5, 2, 3559302811u}, {7, 1, 0, 3429651764u}};
    for (const Case& c : cases)
    {
        uint32_t state = c.state;
        EXPECT_EQ(cBootState::RandomLimit(state, c.n), c.expected);
        EXPECT_EQ(state, c.next);
    }
    uint32_t state = 99;
    // A limit of zero must give 0 and not fail, since a list without keys has nothing to pick
    // from.
    EXPECT_EQ(cBootState::RandomLimit(state, 0), 0u);
}

// The list is found but holds no keys. Sign-in is asked for within three frames: the thirty
// waiting frames belong to the case where no movie is wanted.
TEST_F(BootStateTest, AListWithoutKeysPlaysNothingAndGoesOn)
{
    PlayMovie(true);
    SetKeys({});
    mMachine.Start();
    Frame();
    EXPECT_TRUE(mFakes.mMovies.mPlayed.empty());
    Frame();
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), kStateLogin);
}

// SetKeys is not called, so the manager finds no list at all; the outcome must match that of an
// empty one.
TEST_F(BootStateTest, AMissingListPlaysNothingAndGoesOn)
{
    PlayMovie(true);
    mMachine.Start();
    Frame();
    EXPECT_TRUE(mFakes.mMovies.mPlayed.empty());
    Frame();
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), kStateLogin);
}
