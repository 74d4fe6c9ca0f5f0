/*
 * Keeps a cache of baked animations and fills them a little at a time. RequestBake makes an entry
 * with its first and last frames stored, after evicting the least recently used entries if the
 * cache is over budget; BakeSlice then goes round the entries, adding one frame to each unfinished
 * one until its time is up. Frames are posed on one shared instance per skeleton. Instances,
 * entries and the cursor each hold skeleton references that must be given back, and mTotalBytes
 * follows the blocks held by the entries.
 */
#include "animation/procedural/baked/BakedAnimManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>

namespace ProceduralAnim {

namespace {

// Enough counter steps for every frame of the longest animation to come up.
constexpr uint32_t kMaxOrderSteps = 1u << 20;

uint32_t TotalSize(const cBakedAnim* baked)
{
    return baked ? uint32_t(baked->Data().size()) : 0u;
}

} // namespace

bool BakedAnimKey::operator<(const BakedAnimKey& o) const
{
    // The animation id is left out of the order, so a lookup can pass 0 for it and still find the
    // entry. Addresses are compared as integers, which gives unrelated pointers a consistent
    // order.
    const auto a = std::make_tuple(reinterpret_cast<uintptr_t>(skeleton), reinterpret_cast<uintptr_t>(animation), variant);
    const auto b =
        std::make_tuple(reinterpret_cast<uintptr_t>(o.skeleton), reinterpret_cast<uintptr_t>(o.animation), o.variant);
    return a < b;
}

uint32_t& cBakedAnimManager::Budget()
{
    // One budget shared by all managers. A lowered value takes effect at the next bake that gets
    // as far as EvictToBudget.
    static uint32_t budget = kDefaultBakeBudget;
    return budget;
}

void cBakedAnimManager::ResetCursor()
{
    if (mCursor.skeleton)
        mRuntime.ReleaseSkeleton(mCursor.skeleton);
    mCursor = BakedAnimKey();
}

void cBakedAnimManager::SetCursor(const BakedAnimKey& key)
{
    // The new reference is taken before the old one is dropped, so moving between entries of one
    // skeleton cannot let its count touch zero.
    if (key.skeleton)
        mRuntime.AddSkeletonRef(key.skeleton);
    ResetCursor();
    mCursor = key;
}

void cBakedAnimManager::ReleaseEntry(BakedAnimEntry& entry)
{
    // Fields are nulled as they are given back, so a second call does nothing. The map slot and
    // its skeleton reference stay; Erase deals with those.
    if (entry.player)
    {
        mRuntime.ReturnPlayer(entry.player);
        entry.player = nullptr;
    }
    if (entry.baked)
    {
        // The size must be read before Release, which may destroy the animation.
        mTotalBytes -= TotalSize(entry.baked);
        entry.baked->Release();
        entry.baked = nullptr;
    }
}

cBakedAnimManager::Entries::iterator cBakedAnimManager::Erase(Entries::iterator it)
{
    ReleaseEntry(it->second);
    // The pointer is copied out because erasing the slot destroys the key that holds it.
    const cCreatureRig* skeleton = it->first.skeleton;
    it = mEntries.erase(it);
    mRuntime.ReleaseSkeleton(skeleton);
    return it;
}

cCreatureInstance* cBakedAnimManager::RegisterSkeleton(const cCreatureRig* skeleton, bool replace)
{
    if (!skeleton)
        return nullptr;
    if (mInstances.count(skeleton))
    {
        if (!replace)
            return nullptr;
        // The old instance and its entries go before the new one is made, so if creation fails the
        // skeleton ends up unregistered.
        RemoveSkeleton(skeleton, kAllEntries);
    }
    cCreatureInstance* instance = mRuntime.CreateInstance(skeleton);
    if (!instance)
        return nullptr;
    mRuntime.AddSkeletonRef(skeleton);
    mInstances[skeleton] = instance;
    return instance;
}

uint32_t cBakedAnimManager::RemoveSkeleton(const cCreatureRig* skeleton, uint32_t maxCount)
{
    if (!skeleton || maxCount == 0)
        return 0;
    if (mCursor.skeleton == skeleton)
        ResetCursor();
    const auto found = mInstances.find(skeleton);
    if (found == mInstances.end())
        return 0;
    // Work is limited by maxCount, with the instance counting as one removal. With three entries
    // and a limit of 3, the first call returns 3 and keeps the instance; the next removes it and
    // returns 1.
    uint32_t count = 0;
    auto it = mEntries.begin();
    while (it != mEntries.end() && count < maxCount)
    {
        if (it->first.skeleton == skeleton)
        {
            it = Erase(it);
            ++count;
        }
        else
            ++it;
    }
    // The instance goes only after the skeleton's last entry, since BakeFrame needs it to pose the
    // remaining frames.
    const bool reachedEnd = std::none_of(it, mEntries.end(), [&](const auto& e) { return e.first.skeleton == skeleton; });
    if (reachedEnd && count < maxCount)
    {
        cCreatureInstance* instance = found->second;
        mInstances.erase(found);
        mRuntime.DestroyInstance(instance);
        mRuntime.ReleaseSkeleton(skeleton);
        ++count;
    }
    return count;
}

uint32_t cBakedAnimManager::PurgeAnimation(const cAnimation* animation, uint32_t maxCount)
{
    if (maxCount == 0)
        return 0;
    if (mCursor.animation == animation)
        ResetCursor();
    uint32_t count = 0;
    for (auto it = mEntries.begin(); it != mEntries.end() && count < maxCount;)
    {
        if (it->first.animation == animation)
        {
            it = Erase(it);
            ++count;
        }
        else
            ++it;
    }
    return count;
}

void cBakedAnimManager::Clear()
{
    // Entries go before the instances they are posed on, and the skeleton references are dropped
    // along the way.
    ResetCursor();
    for (auto it = mEntries.begin(); it != mEntries.end();)
        it = Erase(it);
    for (auto& [skeleton, instance] : mInstances)
    {
        mRuntime.DestroyInstance(instance);
        mRuntime.ReleaseSkeleton(skeleton);
    }
    mInstances.clear();
}

int32_t cBakedAnimManager::CountSkeletonRefs(const cCreatureRig* skeleton) const
{
    // A registered skeleton counts two, the cursor one and each entry one: with three entries and
    // the cursor on it, the result is 6.
    int32_t count = mInstances.count(skeleton) ? 2 : 0;
    if (skeleton && mCursor.skeleton == skeleton)
        ++count;
    for (const auto& entry : mEntries)
        if (entry.first.skeleton == skeleton)
            ++count;
    return count;
}

const BakedAnimEntry* cBakedAnimManager::Entry(const cCreatureRig* skeleton, const cAnimation* animation,
                                               uint32_t variant) const
{
    const auto it = mEntries.find(BakedAnimKey{skeleton, animation, 0, variant});
    return it == mEntries.end() ? nullptr : &it->second;
}

cBakedAnim* cBakedAnimManager::FindBakedAnim(const cCreatureRig* skeleton, const cAnimation* animation,
                                             uint32_t variant)
{
    const auto it = mEntries.find(BakedAnimKey{skeleton, animation, 0, variant});
    if (it == mEntries.end() || !it->second.baked)
        return nullptr;
    // Touching marks the animation as recently used, which puts off its eviction; Entry does not
    // do this. No reference is added for the caller.
    it->second.baked->Touch();
    return it->second.baked;
}

bool cBakedAnimManager::BeginBake(cCreatureInstance* instance, cAnimInstance* player, cBakedAnim& baked, float length)
{
    // A length that is not finite, or more frames than a block holds, bakes nothing.
    const float frames = length * kBakeFrameRate + 1.5f;
    // Checked while still a float, because converting an out-of-range value to an integer is
    // undefined. Anything below 65,536 truncates to at most 65,535, the most a block holds.
    if (!std::isfinite(frames) || frames >= float(kBakedMaxFrames) + 1.0f)
        return false;
    // The added 1.5 rounds to the nearest interval and counts the closing frame: 0 seconds gives 1
    // frame, and 10.2 intervals give 11.7, so 11 frames.
    const int32_t count = int32_t(frames);
    mRuntime.Pose(instance, player, 0);
    uint8_t mask[32] = {};
    int32_t joints = 0;
    mRuntime.JointMask(instance, mask, joints);
    if (!baked.Allocate(count, joints, mask, length))
        return false;
    // The instance is still in the pose for time 0, so frame 0 needs no second Pose.
    mRuntime.StoreFrame(baked, 0, 0, instance, player);
    if (count > 1)
    {
        // With both ends stored, any time within the length has baked frames around it before the
        // first slice runs.
        mRuntime.Pose(instance, player, length);
        mRuntime.StoreFrame(baked, count - 1, length, instance, player);
    }
    return true;
}

void cBakedAnimManager::EvictToBudget()
{
    const uint32_t budget = Budget();
    if (mTotalBytes <= budget)
        return;
    using Item = std::pair<uint32_t, BakedAnimKey>;
    // priority_queue puts its greatest item on top, so the reversed comparison brings up the
    // smallest lastUse, the longest unused.
    auto later = [](const Item& a, const Item& b) { return a.first > b.first; };
    std::priority_queue<Item, std::vector<Item>, decltype(later)> heap(later);
    for (const auto& [key, entry] : mEntries)
        if (entry.baked)
            heap.push({entry.baked->lastUse, key});
    // Going down to 60% leaves room for several new blocks before the next eviction: with a budget
    // of 1000, a total of 1001 is cut to 600 or less.
    const uint32_t target = uint32_t(0.6 * double(budget));
    while (mTotalBytes > target && !heap.empty())
    {
        const auto it = mEntries.find(heap.top().second);
        heap.pop();
        if (it != mEntries.end())
            Erase(it);
    }
}

void cBakedAnimManager::RequestBake(const cCreatureRig* skeleton, const cAnimation* animation, uint32_t variant,
                                    bool replace)
{
    if (!skeleton || !mRuntime.CanEvaluate())
        return;
    auto found = mInstances.find(skeleton);
    cCreatureInstance* instance = found != mInstances.end() ? found->second : RegisterSkeleton(skeleton, false);
    if (!instance)
        return;
    const BakedAnimKey key{skeleton, animation, animation ? mRuntime.AnimationId(animation) : 0u, variant};
    auto existing = mEntries.find(key);
    if (existing != mEntries.end())
    {
        if (!replace)
            return;
        // The emptied slot stays in the map with its skeleton reference. Having no baked
        // animation, it is also passed over by EvictToBudget.
        ReleaseEntry(existing->second);
    }
    // A replaced entry that cannot be baked again leaves the cache, never an entry without
    // its baked animation.
    auto dropReplaced = [&] {
        existing = mEntries.find(key);
        if (existing != mEntries.end())
            Erase(existing);
    };
    const float length = animation ? mRuntime.AnimationLength(animation) : -1.0f;
    // Written as a negation so that NaN is refused along with negative lengths and the -1 of a
    // null animation.
    if (!(length >= 0))
    {
        dropReplaced();
        return;
    }
    cAnimInstance* player = mRuntime.TakePlayer(instance, skeleton, animation, variant);
    cBakedAnim* baked = new cBakedAnim;
    // The count starts at 0, so this is the cache's own reference; the Release on failure destroys
    // the animation.
    baked->AddRef();
    // A block larger than the whole budget would push every other entry out and still not
    // fit: it is not kept.
    if (!BeginBake(instance, player, *baked, length) || TotalSize(baked) > Budget())
    {
        if (player)
            mRuntime.ReturnPlayer(player);
        baked->Release();
        dropReplaced();
        return;
    }
    // Runs before the new block is counted or entered, so a request never evicts its own result.
    EvictToBudget();
    auto [it, inserted] = mEntries.try_emplace(key);
    // A replaced slot already holds its skeleton reference; only a new one takes another.
    if (inserted)
        mRuntime.AddSkeletonRef(skeleton);
    it->second = BakedAnimEntry{player, baked, 0};
    mTotalBytes += TotalSize(baked);
}

void cBakedAnimManager::BakeFrame(const BakedAnimKey& key, BakedAnimEntry& entry, int32_t frame)
{
    cBakedAnim* baked = entry.baked;
    if (!baked || baked->Data().empty() || frame >= baked->FrameCount())
        return;
    const auto found = mInstances.find(key.skeleton);
    if (found == mInstances.end())
        return;
    const int32_t count = baked->FrameCount();
    // Frames are spread evenly from 0 to the duration: frame 3 of 5 over 2 seconds is at 1.5. A
    // single frame is at 0, which avoids dividing by zero.
    const float t = count > 1 ? baked->GetDuration() * float(frame) / float(count - 1) : 0.0f;
    mRuntime.Pose(found->second, entry.player, t);
    mRuntime.StoreFrame(*baked, frame, t, found->second, entry.player);
    // Once the last frame is stored the player has no more use and goes back early, while the
    // entry lives on.
    if (baked->bakedFrameCount == count && entry.player)
    {
        mRuntime.ReturnPlayer(entry.player);
        entry.player = nullptr;
    }
}

void cBakedAnimManager::BakeNextFrame(const BakedAnimKey& key, BakedAnimEntry& entry)
{
    cBakedAnim* baked = entry.baked;
    if (!baked || baked->bakedFrameCount >= baked->FrameCount())
        return;
    const int32_t last = baked->FrameCount() - 1;
    for (uint32_t step = 0; step < kMaxOrderSteps; ++step)
    {
        // The counter picks ever finer fractions of the last index: b is the bit width of n, and r
        // is n without its top bit. For last = 8 the order is 8, 4, 2, 6, 1, 3, 5, 7, so a
        // half-done animation is already covered evenly.
        const uint32_t n = entry.frameCounter++;
        const int32_t b = int32_t(std::bit_width(n));
        const uint32_t r = b == 0 ? 0 : n % (1u << (b - 1));
        const int32_t frame = int32_t(std::floor(double(2 * r + 1) / double(uint64_t(1) << b) * last + 0.5));
        // Different counter values can round to the same frame, and the end frames are stored
        // beforehand, so the counter runs on until it meets an unbaked one.
        if (!baked->FrameBaked(frame))
        {
            BakeFrame(key, entry, frame);
            return;
        }
    }
}

bool cBakedAnimManager::BakeSlice(float seconds)
{
    const uint64_t deadline = mRuntime.NowMicroseconds() + uint64_t(std::llround(std::max(seconds, 0.0f) * 1e6));
    // The cursor's entry may have been evicted since the last slice; the round then starts from
    // the first entry.
    auto it = mEntries.find(mCursor);
    if (it == mEntries.end())
        it = mEntries.begin();
    const auto start = it;
    bool result = true;
    while (true)
    {
        if (it == mEntries.end())
            break;
        const bool worked = it->second.baked && it->second.baked->bakedFrameCount < it->second.baked->FrameCount();
        if (worked)
            BakeNextFrame(it->first, it->second);
        if (++it == mEntries.end())
            it = mEntries.begin();
        if (it == start && !worked)
        {
            result = false;
            break;
        }
        // The clock is read only after an entry has been visited, so even a slice of 0 seconds can
        // bake one frame.
        if (mRuntime.NowMicroseconds() >= deadline)
            break;
    }
    // The entry after the last one visited is kept, so the next slice goes on from there and no
    // entry is favoured.
    if (it != mEntries.end() && !it->first.SameAs(mCursor))
        SetCursor(it->first);
    return result;
}

} // namespace ProceduralAnim
