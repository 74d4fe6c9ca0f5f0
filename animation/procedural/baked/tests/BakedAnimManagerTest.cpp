// The baked animation cache over a recording runtime: requests, coarse-to-fine slices, the
// byte budget, removals and the references it holds.
#include "animation/procedural/baked/BakedAnimManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace ProceduralAnim;

// Stands in for the creature runtime and logs what the cache asks of it. Rigs, animations, bodies
// and players are mere addresses here, compared but never dereferenced.
class RecordingBakeRuntime : public IBakeRuntime
{
public:
    // Takes and releases cancel out, so a count of 0 means the cache has returned every reference
    // on that skeleton.
    void AddSkeletonRef(const cCreatureRig* s) override { ++refs[s]; }
    void ReleaseSkeleton(const cCreatureRig* s) override { --refs[s]; }
    cCreatureInstance* CreateInstance(const cCreatureRig*) override
    {
        // Each body or new player gets the address of its own byte, from one shared counter, so no
        // two are equal; the storage has room for 256 in one test.
        auto* instance = reinterpret_cast<cCreatureInstance*>(&mStorage[mNext++]);
        live.insert(instance);
        return instance;
    }
    void DestroyInstance(cCreatureInstance* instance) override { live.erase(instance); }
    cAnimInstance* TakePlayer(cCreatureInstance*, const cCreatureRig*, const cAnimation*, uint32_t) override
    {
        // Counts every request, including those served from the pool, so it can exceed the number
        // of distinct players.
        ++taken;
        if (!pool.empty())
        {
            cAnimInstance* p = pool.back();
            pool.pop_back();
            return p;
        }
        return reinterpret_cast<cAnimInstance*>(&mStorage[mNext++]);
    }
    void ReturnPlayer(cAnimInstance* player) override { pool.push_back(player); }
    // An animation with no entry reads as length 0, which the cache treats as a still one.
    float AnimationLength(const cAnimation* a) override { return lengths[a]; }
    uint32_t AnimationId(const cAnimation*) override { return 7; }
    bool CanEvaluate() const override { return evaluates; }
    void Pose(cCreatureInstance*, cAnimInstance*, float t) override { posed.push_back(t); }
    void JointMask(cCreatureInstance*, uint8_t mask[32], int32_t& count) override
    {
        // Bits 0 to 2, in step with the count of 3. The byte sizes expected below rest on these
        // three joints.
        mask[0] = 7;
        count = 3;
    }
    void StoreFrame(cBakedAnim& baked, int32_t frame, float t, cCreatureInstance*, cAnimInstance*) override
    {
        baked.StoreFrame(frame, t, BakedFrameSource{});
        stored.push_back(frame);
    }
    // Time moves only when the clock is read, by tick each time, which makes slices repeatable; a
    // tick of 0 stops it.
    uint64_t NowMicroseconds() override { return clock += tick; }

    bool evaluates = true;
    std::map<const cCreatureRig*, int> refs;
    std::set<cCreatureInstance*> live;
    std::vector<cAnimInstance*> pool;
    int taken = 0;
    std::map<const cAnimation*, float> lengths;
    std::vector<float> posed;
    std::vector<int32_t> stored;
    uint64_t clock = 0;
    uint64_t tick = 1;

private:
    char mStorage[256] = {};
    int mNext = 0;
};

class BakedAnimManagerTest : public ::testing::Test
{
protected:
    // The budget is static and outlives each cache, so it is restored on both sides of a test to
    // keep one test's limit out of the next.
    void SetUp() override { cBakedAnimManager::Budget() = kDefaultBakeBudget; }
    void TearDown() override { cBakedAnimManager::Budget() = kDefaultBakeBudget; }
    const cCreatureRig* Skeleton(int i) const { return reinterpret_cast<const cCreatureRig*>(&mNames[i]); }
    const cAnimation* Animation(int i, float length)
    {
        // Skeletons use the first 16 bytes of mNames and animations the rest, so the keys never
        // overlap while both indices stay below 16. The length is written again on each call.
        const cAnimation* a = reinterpret_cast<const cAnimation*>(&mNames[16 + i]);
        mRuntime.lengths[a] = length;
        return a;
    }

    char mNames[32] = {};
    RecordingBakeRuntime mRuntime;
    // Declared after mRuntime, so it is destroyed first and can still return its references and
    // players to a live runtime.
    cBakedAnimManager mCache{mRuntime};
};

TEST_F(BakedAnimManagerTest, FramesFillCoarseToFine)
{
    // Frames are 1/15 s apart, so 8/15 s has 8 intervals and 9 frames.
    const cAnimation* anim = Animation(0, 8.0f / 15);
    mCache.RequestBake(Skeleton(0), anim, 0, false);
    const cBakedAnim* baked = mCache.FindBakedAnim(Skeleton(0), anim, 0);
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(baked->FrameCount(), 9);
    // The request itself stores the first and last frames, which gives playback both ends before
    // any slice runs.
    EXPECT_EQ(mRuntime.stored, std::vector<int32_t>({0, 8}));
    // Each frame takes 84 bytes plus 8 for each of the three joints, and the block 56 more: 108 x
    // 9 + 56 = 1028.
    EXPECT_EQ(mCache.TotalBytes(), (84u + 24u) * 9u + 56u);
    mRuntime.tick = 0; // a slice that never runs out of time
    EXPECT_FALSE(mCache.BakeSlice(1));
    // The step halves from 8: frame 4, then 2 and 6, then the odd frames.
    EXPECT_EQ(mRuntime.stored, std::vector<int32_t>({0, 8, 4, 2, 6, 1, 3, 5, 7}));
    EXPECT_EQ(baked->bakedFrameCount, 9);
    // The last frame sends the player back to the pool.
    EXPECT_EQ(mCache.Entry(Skeleton(0), anim, 0)->player, nullptr);
    EXPECT_EQ(mRuntime.pool.size(), 1u);
    // Frame 7 was stored last, and is posed at 7/8 of the length.
    EXPECT_NEAR(mRuntime.posed.back(), 7 * (8.0f / 15) / 8, 1e-6f);
}

TEST_F(BakedAnimManagerTest, NoTimeBakesOneFrameOfOneEntry)
{
    mCache.RequestBake(Skeleton(0), Animation(0, 2), 0, false);
    mCache.RequestBake(Skeleton(0), Animation(1, 2), 0, false);
    // A slice with no time still bakes one frame, so baking advances however small the time given.
    EXPECT_TRUE(mCache.BakeSlice(0));
    int32_t baked = 0;
    for (int i = 0; i < 2; ++i)
        baked += mCache.FindBakedAnim(Skeleton(0), Animation(i, 2), 0)->bakedFrameCount;
    // Two end frames from each request, and one from the slice.
    EXPECT_EQ(baked, 2 + 2 + 1);
    // 2 s make frames 0 to 30, so the first one filled in between is 15.
    EXPECT_EQ(mRuntime.stored.back(), 15);
}

TEST_F(BakedAnimManagerTest, EmptyCacheSlicesFindNothing)
{
    // True comes back with nothing to bake as well, so it doesn't show that a frame was stored.
    EXPECT_TRUE(mCache.BakeSlice(0.01f));
    EXPECT_EQ(mCache.Cursor().skeleton, nullptr);
}

TEST_F(BakedAnimManagerTest, AStillAnimationIsOneFrameAndKeepsItsPlayer)
{
    const cAnimation* still = Animation(0, 0);
    mCache.RequestBake(Skeleton(0), still, 3, false);
    const cBakedAnim* baked = mCache.FindBakedAnim(Skeleton(0), still, 3);
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(baked->FrameCount(), 1);
    // The only frame is both first and last, so the request completes the entry and no slice gets
    // to hand its player back.
    EXPECT_EQ(baked->bakedFrameCount, 1);
    EXPECT_FALSE(mCache.BakeSlice(1));
    EXPECT_NE(mCache.Entry(Skeleton(0), still, 3)->player, nullptr);
    // Counts the entry and the skeleton's body; removing the entry is what returns the player.
    EXPECT_EQ(mCache.RemoveSkeleton(Skeleton(0), kAllEntries), 2u);
    EXPECT_EQ(mRuntime.pool.size(), 1u);
}

TEST_F(BakedAnimManagerTest, CachedKeysAreOnlyTouched)
{
    const cAnimation* anim = Animation(0, 1);
    mCache.RequestBake(Skeleton(0), anim, 0, false);
    const size_t stores = mRuntime.stored.size();
    mCache.RequestBake(Skeleton(0), anim, 0, false);
    EXPECT_EQ(mRuntime.stored.size(), stores);
    EXPECT_EQ(mRuntime.taken, 1);
    // A lookup counts as a use. The value is copied here because the lookup on the next line
    // changes lastUse in the same block.
    const uint32_t before = mCache.FindBakedAnim(Skeleton(0), anim, 0)->lastUse;
    EXPECT_GT(mCache.FindBakedAnim(Skeleton(0), anim, 0)->lastUse, before);
}

TEST_F(BakedAnimManagerTest, OverTheBudgetTheLeastRecentlyTouchedGo)
{
    const uint32_t size = (84 + 24) * 31 + 56; // 2 s of three joints
    cBakedAnimManager::Budget() = 3 * size;
    // The fourth request finds the total at exactly three sizes, which isn't over the budget, so
    // nothing is evicted and the cache ends one block above it.
    for (int i = 0; i < 4; ++i)
        mCache.RequestBake(Skeleton(0), Animation(i, 2), 0, false);
    EXPECT_EQ(mCache.TotalBytes(), 4 * size); // the fourth came while the total was at the budget
    // This lookup makes the oldest entry the most recent, so animations 1 to 3 are now first to
    // go.
    mCache.FindBakedAnim(Skeleton(0), Animation(0, 2), 0);
    mCache.RequestBake(Skeleton(0), Animation(4, 2), 0, false);
    // Down to 60% of the budget (1.8 sizes), then the new one.
    EXPECT_EQ(mCache.TotalBytes(), 2 * size);
    // Two old blocks would still be above 1.8 sizes, so eviction goes on until one is left: the
    // one just touched.
    EXPECT_NE(mCache.FindBakedAnim(Skeleton(0), Animation(0, 2), 0), nullptr);
    EXPECT_NE(mCache.FindBakedAnim(Skeleton(0), Animation(4, 2), 0), nullptr);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(mCache.FindBakedAnim(Skeleton(0), Animation(i, 2), 0), nullptr);
}

TEST_F(BakedAnimManagerTest, RemovalsCountEntriesThenTheInstance)
{
    for (int i = 0; i < 3; ++i)
        mCache.RequestBake(Skeleton(0), Animation(i, 1), 0, false);
    mRuntime.tick = 0;
    mCache.RequestBake(Skeleton(1), Animation(0, 1), 0, false);
    mCache.BakeSlice(0);
    mRuntime.tick = 1;
    // Put the cursor on skeleton 0.
    while (mCache.Cursor().skeleton != Skeleton(0))
        mCache.BakeSlice(0);
    // Three entries, two references that come with a registered skeleton, and one for the cursor
    // resting on it.
    EXPECT_EQ(mCache.CountSkeletonRefs(Skeleton(0)), 6);
    // The limit of 2 leaves one entry, so the body stays. The count falls to 3 because the
    // cursor's reference goes along with the two entries'.
    EXPECT_EQ(mCache.RemoveSkeleton(Skeleton(0), 2), 2u);
    EXPECT_TRUE(mCache.HasInstance(Skeleton(0)));
    EXPECT_EQ(mCache.CountSkeletonRefs(Skeleton(0)), 3);
    // The last entry and then the body, which goes once no entry needs it.
    EXPECT_EQ(mCache.RemoveSkeleton(Skeleton(0), kAllEntries), 2u);
    EXPECT_FALSE(mCache.HasInstance(Skeleton(0)));
    EXPECT_EQ(mRuntime.refs[Skeleton(0)], 0);
    // Only skeleton 1 still has this animation. A purge by animation counts entries alone, and
    // Clear then frees the body.
    EXPECT_EQ(mCache.PurgeAnimation(Animation(0, 1), kAllEntries), 1u);
    mCache.Clear();
    EXPECT_EQ(mRuntime.refs[Skeleton(1)], 0);
    EXPECT_TRUE(mRuntime.live.empty());
    EXPECT_EQ(mCache.TotalBytes(), 0u);
}

TEST_F(BakedAnimManagerTest, ARemovalOfAllEntriesCountsTheInstance)
{
    for (int i = 0; i < 3; ++i)
        mCache.RequestBake(Skeleton(0), Animation(i, 1), 0, false);
    EXPECT_EQ(mCache.RemoveSkeleton(Skeleton(0), kAllEntries), 4u);
    EXPECT_EQ(mCache.RemoveSkeleton(nullptr, kAllEntries), 0u);
    EXPECT_EQ(mCache.RemoveSkeleton(Skeleton(0), 0), 0u);
}

TEST_F(BakedAnimManagerTest, ABlockLargerThanTheWholeBudgetIsNotKept)
{
    const uint32_t size = (84 + 24) * 31 + 56; // 2 s of three joints
    cBakedAnimManager::Budget() = 2 * size;
    mCache.RequestBake(Skeleton(0), Animation(0, 2), 0, false);
    ASSERT_EQ(mCache.TotalBytes(), size);
    // 4 s: (84 + 24) x 61 + 56 = 6644 bytes, above the budget of 2 x 3404.
    cBakedAnimManager::Budget() = 6643;
    // The 3404 bytes kept are within the budget, so nothing is evicted; the new block is refused
    // for its own size.
    mCache.RequestBake(Skeleton(0), Animation(1, 4), 0, false);
    EXPECT_EQ(mCache.FindBakedAnim(Skeleton(0), Animation(1, 4), 0), nullptr);
    // The entry already kept stays, and the player went back to the pool.
    EXPECT_EQ(mCache.EntryCount(), 1u);
    EXPECT_EQ(mCache.TotalBytes(), size);
    EXPECT_NE(mCache.FindBakedAnim(Skeleton(0), Animation(0, 2), 0), nullptr);
    EXPECT_EQ(mRuntime.pool.size(), 1u);
    // Exactly the budget fits.
    cBakedAnimManager::Budget() = 6644;
    // The size check looks at the new block alone: 3404 bytes are already held, yet 6644 more are
    // accepted.
    mCache.RequestBake(Skeleton(0), Animation(1, 4), 0, false);
    EXPECT_NE(mCache.FindBakedAnim(Skeleton(0), Animation(1, 4), 0), nullptr);
}

TEST_F(BakedAnimManagerTest, AReplacedEntryThatCannotBeBakedLeaves)
{
    const cAnimation* anim = Animation(0, 1);
    mCache.RequestBake(Skeleton(0), anim, 0, false);
    ASSERT_EQ(mCache.EntryCount(), 1u);
    mRuntime.lengths[anim] = -1;
    // Asking for a replacement drops the old entry even though the negative length means no new
    // one can be made.
    mCache.RequestBake(Skeleton(0), anim, 0, true);
    EXPECT_EQ(mCache.EntryCount(), 0u);
    EXPECT_EQ(mCache.FindBakedAnim(Skeleton(0), anim, 0), nullptr);
    EXPECT_EQ(mCache.TotalBytes(), 0u);
    EXPECT_TRUE(mCache.BakeSlice(1));
    // The skeleton stays registered without entries, and that accounts for both references.
    EXPECT_EQ(mCache.CountSkeletonRefs(Skeleton(0)), 2);
}

TEST_F(BakedAnimManagerTest, LengthsNoBlockCanHoldBakeNothing)
{
    // The last length needs 65,536 frames, one interval more than 65,535 frames would have.
    const float lengths[] = {-1.0f, 1e9f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(), 65535.0f / 15};
    for (int i = 0; i < 5; ++i)
        mCache.RequestBake(Skeleton(0), Animation(i, lengths[i]), 0, false);
    EXPECT_EQ(mCache.EntryCount(), 0u);
    EXPECT_EQ(mCache.TotalBytes(), 0u);
    // Three lengths got as far as a player, the same one each time, back in the pool.
    EXPECT_EQ(mRuntime.taken, 3);
    EXPECT_EQ(mRuntime.pool.size(), 1u);
    // 65,534 frames still fit.
    mCache.RequestBake(Skeleton(0), Animation(5, 65533.0f / 15), 0, false);
    ASSERT_EQ(mCache.EntryCount(), 1u);
    EXPECT_EQ(mCache.FindBakedAnim(Skeleton(0), Animation(5, 65533.0f / 15), 0)->FrameCount(), 65534);
}

TEST_F(BakedAnimManagerTest, ARuntimeThatCannotEvaluateGetsNoRequests)
{
    mRuntime.evaluates = false;
    mCache.RequestBake(Skeleton(0), Animation(0, 1), 0, false);
    EXPECT_EQ(mCache.EntryCount(), 0u);
    // The request is turned down before the skeleton is registered, so no body, player or
    // reference is left to undo.
    EXPECT_FALSE(mCache.HasInstance(Skeleton(0)));
    EXPECT_EQ(mRuntime.taken, 0);
    EXPECT_EQ(mRuntime.refs[Skeleton(0)], 0);
    EXPECT_TRUE(mRuntime.posed.empty());
    // Registering still works.
    EXPECT_NE(mCache.RegisterSkeleton(Skeleton(0), false), nullptr);
    EXPECT_EQ(mCache.CountSkeletonRefs(Skeleton(0)), 2);
}

} // namespace
