/*
 * Checks the registries through which the audio system finds sounds, targets, groups, timers and
 * tracked objects, along with its instance counts and plain lookups. Fake objects count their
 * references and most write their calls to a log, so a test can compare both the ownership and the
 * order of calls. The system takes a reference when it registers an object and returns it on
 * removal. The fakes live on the stack and don't delete themselves, so each must be unregistered
 * before it is destroyed.
 */
#include "audio/game/layer/AudioSystem.h"

#include "audio/game/tests/support/FakeAudioCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Audio;

namespace
{

// Every fake writes what happens to it into one shared log.
using Log = std::vector<std::string>;

// Releasing only lowers the count, so tests can read mCount after the system has let go. The log
// is held by reference and must outlive the target, which is why tests declare it first.
class cTarget : public IPropertyTarget
{
public:
    cTarget(uint32_t handle, Log& log, std::string name) : mHandle(handle), mLog(log), mName(std::move(name)) {}
    void AddRef() override { ++mCount; }
    void Release() override { --mCount; }
    uint32_t GetHandle() const override { return mHandle; }
    void SetFloat(uint32_t, float, uint32_t) override {}
    bool QueryFloat(uint32_t, float&) override { return false; }

    uint32_t mHandle;
    Log& mLog;
    std::string mName;
    int mCount = 0;
};

// Carries its property target as a member with the same handle. The two have separate counts, so a
// test can tell the reference held on the sound from the one held by the target registration.
class cSound : public ISound
{
public:
    cSound(uint32_t handle, uint32_t soundId, Log& log) : mTarget(handle, log, "target"), mSoundId(soundId), mLog(log) {}
    void AddRef() override { ++mCount; }
    void Release() override
    {
        --mCount;
        mLog.push_back("release sound " + std::to_string(mTarget.mHandle));
    }
    uint32_t GetHandle() const override { return mTarget.mHandle; }
    uint32_t GetSoundId() const override { return mSoundId; }
    IPropertyTarget* GetPropertyTarget() override { return &mTarget; }
    ISound* GetParentSound() const override { return mParent; }
    int32_t GetPolyphony() const override { return 2; }
    void UnlinkFromSoundList() override { mLog.push_back("unlink " + std::to_string(mTarget.mHandle)); }

    cTarget mTarget;
    uint32_t mSoundId;
    Log& mLog;
    // Null means the sound stands alone and is counted under its own sound id; tests set it to
    // make a child.
    ISound* mParent = nullptr;
    int mCount = 0;
};

// Logs calls with its id in decimal, so group 0x10 appears as 16 and 0x20 as 32. AddMember and
// RemoveMember report success without keeping the member or taking a reference to it.
class cGroup : public IGroup
{
public:
    cGroup(uint32_t id, Log& log) : mId(id), mLog(log) {}
    void AddRef() override { ++mCount; }
    void Release() override { --mCount; }
    uint32_t GetHandle() const override { return mId; }
    void SetFloat(uint32_t, float, uint32_t) override {}
    bool QueryFloat(uint32_t, float&) override { return false; }
    bool AddMember(IPropertyTarget* member) override
    {
        mLog.push_back("group " + std::to_string(mId) + " add " + std::to_string(member->GetHandle()));
        return true;
    }
    bool RemoveMember(IPropertyTarget* member) override
    {
        mLog.push_back("group " + std::to_string(mId) + " remove " + std::to_string(member->GetHandle()));
        return true;
    }
    void Notify(uint32_t a, uint32_t b) override
    {
        mLog.push_back("group " + std::to_string(mId) + " notify " + std::to_string(a) + "," + std::to_string(b));
    }
    void Shutdown() override { mLog.push_back("group " + std::to_string(mId) + " shutdown"); }

    uint32_t mId;
    Log& mLog;
    int mCount = 0;
};

// Logs Detach and Release, so a test can see which came first. Its reference count starts at 0 and
// is returned by AddRef and Release after the change.
class cTimer : public ITimer
{
public:
    explicit cTimer(Log& log) : mLog(log) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        mLog.push_back("timer release");
        return --mCount;
    }
    void SetValue(float value) override { mValue = value; }
    bool Detach() override
    {
        mLog.push_back("timer detach");
        return true;
    }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Recompute() override { return true; }
    uint32_t GetId() const override { return 7; }
    float GetValue() const override { return mValue; }
    bool IsChanged(bool) const override { return false; }
    uint32_t Acknowledge(uint32_t stamp) override { return stamp; }
    void Update(float, uint32_t) override {}
    void Track(bool) override {}
    void* GetOwner() const override { return nullptr; }
    Log& mLog;
    float mValue = 0.0f;
    int mCount = 0;
};

// Records the step and number of each pass it hears of. With mUntrackSelf set it removes itself
// from inside BeginPass, while the system is still walking its tracked objects.
class cTracked : public ITrackedObject
{
public:
    cTracked(uint32_t id, AudioSystem& system) : mId(id), mSystem(system) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    uint32_t GetTrackingId() const override { return mId; }
    void BeginPass(float step, uint32_t pass) override
    {
        mSteps.push_back(step);
        mPass = pass;
        if (mUntrackSelf)
            mSystem.TrackObject(this, false);
    }
    uint32_t mId;
    AudioSystem& mSystem;
    std::vector<float> mSteps;
    uint32_t mPass = 0;
    bool mUntrackSelf = false;
    int mCount = 0;
};

} // namespace

TEST(ObjectRegistries, SoundsAreKeptByHandleWithTheirTargets)
{
    Log log;
    AudioSystem system;
    // Two sounds share handle 1001, and the third has handle 0, which stands for no handle.
    cSound sound(1001, 0x51, log), same(1001, 0x52, log), none(0, 0x53, log);
    ASSERT_TRUE(system.AddSound(&sound));
    EXPECT_EQ(sound.mCount, 1);
    EXPECT_EQ(system.FindSound(1001), &sound);
    EXPECT_EQ(system.FindTarget(1001), &sound.mTarget);
    EXPECT_FALSE(system.AddSound(&same)) << "the handle is taken";
    EXPECT_EQ(system.FindSound(1001), &sound);
    // A refused sound is left without a reference, so the caller has nothing to undo.
    EXPECT_EQ(same.mCount, 0);
    EXPECT_FALSE(system.AddSound(&none)) << "no handle";
    EXPECT_FALSE(system.HasTarget(0));

    // A handle whose target is already registered by something else keeps that target.
    cTarget other(1002, log, "other");
    ASSERT_TRUE(system.RegisterTarget(&other));
    cSound late(1002, 0x54, log);
    // The sound can't register its target because the handle is taken, and so it is not kept as a
    // sound either.
    EXPECT_FALSE(system.AddSound(&late));
    EXPECT_EQ(system.FindSound(1002), nullptr);
    system.UnregisterTarget(&other);

    ASSERT_TRUE(system.RemoveSound(&sound));
    // The sound is taken out of its sound list before the reference is dropped, since the release
    // may be the last one.
    EXPECT_EQ(log, (Log{"unlink 1001", "release sound 1001"}));
    EXPECT_EQ(sound.mCount, 0);
    EXPECT_EQ(sound.mTarget.mCount, 0) << "the target registration let go too";
    EXPECT_FALSE(system.HasTarget(1001));
    EXPECT_FALSE(system.RemoveSound(&sound));
}

TEST(ObjectRegistries, GroupsFindTheirMembersByHandleAndShutDownWhenReleased)
{
    Log log;
    AudioSystem system;
    cGroup music(0x10, log), voices(0x20, log);
    cSound sound(1001, 0x51, log);
    ASSERT_TRUE(system.Registries().RegisterGroup(&music));
    ASSERT_TRUE(system.Registries().RegisterGroup(&voices));
    EXPECT_FALSE(system.Registries().RegisterGroup(&music));
    ASSERT_TRUE(system.AddSound(&sound));
    EXPECT_EQ(system.FindTarget(0x10), &music) << "a group is the target of its id";

    system.AddToGroupByHandle(0x10, 1001);
    system.AddToGroupByHandle(0x10, 1500); // no such handle
    // The system makes group 0x30 itself, so it is not one of the logging fakes. That is why only
    // calls on group 16 appear in the expected log.
    system.AddToGroupByHandle(0x30, 1001); // no such group yet: made, with the member
    system.RemoveFromGroupByHandle(0x10, 1001);
    ASSERT_NE(system.FindGroup(0x30), nullptr);
    EXPECT_TRUE(system.RemoveFromGroup(0x30, &sound.mTarget));
    // Adding makes a missing group, but removing only looks it up and fails when there is none.
    EXPECT_FALSE(system.RemoveFromGroup(0x40, &sound.mTarget)) << "removing makes no group";
    EXPECT_EQ(system.FindGroup(0x40), nullptr);
    EXPECT_EQ(log, (Log{"group 16 add 1001", "group 16 remove 1001"}));

    log.clear();
    EXPECT_TRUE(system.ReleaseGroup(0x10));
    EXPECT_EQ(log, (Log{"group 16 shutdown"}));
    // Releasing a group drops both registrations, as a group and as a target, and brings its count
    // to 0.
    EXPECT_EQ(music.mCount, 0);
    EXPECT_FALSE(system.HasTarget(0x10));
    EXPECT_EQ(system.FindGroup(0x10), nullptr);
    EXPECT_FALSE(system.ReleaseGroup(0x10));

    log.clear();
    system.NotifyAllGroups(3, 4);
    // The group is asked to remove the target although it was not added to it: the call goes to
    // the groups without checking membership first.
    system.RemoveFromAllGroups(&sound.mTarget);
    system.ReleaseGroups();
    EXPECT_EQ(log, (Log{"group 32 notify 3,4", "group 32 remove 1001", "group 32 shutdown"}));
    EXPECT_EQ(voices.mCount, 0);
    EXPECT_EQ(system.FindGroup(0x20), nullptr);
    // The sound is destroyed before the system, so its registration must end while it still
    // exists.
    system.RemoveSound(&sound);
}

TEST(ObjectRegistries, TimersAreFoundWithAReferenceAndDetachedBeforeTheirRelease)
{
    Log log;
    AudioSystem system;
    cTimer timer(log);
    ASSERT_TRUE(system.Registries().AddTimer(7, &timer));
    EXPECT_FALSE(system.Registries().AddTimer(7, &timer));
    ITimer* found = nullptr;
    ASSERT_TRUE(system.FindTimer(7, found));
    EXPECT_EQ(found, &timer);
    // The registry holds one reference and FindTimer adds one for the caller, who must release it.
    EXPECT_EQ(timer.mCount, 2);
    found->Release();
    EXPECT_TRUE(system.SetTimer(7, 2.5f));
    EXPECT_EQ(timer.mValue, 2.5f);
    EXPECT_FALSE(system.SetTimer(8, 1.0f));
    EXPECT_FALSE(system.FindTimer(8, found));

    // Drops the release logged for the reference found above, so the log shows only what
    // ReleaseTimers does.
    log.clear();
    system.ReleaseTimers();
    // The timer is detached while the registry's reference still keeps it alive, and only then
    // released.
    EXPECT_EQ(log, (Log{"timer detach", "timer release"}));
    EXPECT_EQ(timer.mCount, 0);
    EXPECT_FALSE(system.SetTimer(7, 1.0f));
}

TEST(ObjectRegistries, TrackedObjectsHearOfEachPassOnce)
{
    AudioSystem system;
    cTracked a(1, system), b(2, system);
    ASSERT_TRUE(system.TrackObject(&a, true));
    ASSERT_TRUE(system.TrackObject(&b, true));
    ASSERT_TRUE(system.TrackObject(&b, true)); // again: still one entry, one reference
    EXPECT_EQ(b.mCount, 1);
    // From here on b leaves the registry during its first pass, so the walk has to cope with an
    // entry that goes away under it.
    b.mUntrackSelf = true;

    system.BeginUpdatePass(0.02f, 5);
    // The pass number decides, not the step: 5 was already handled, so 0.03 reaches neither
    // object.
    system.BeginUpdatePass(0.03f, 5); // the same pass: nothing
    EXPECT_EQ(a.mSteps, std::vector<float>{0.02f});
    EXPECT_EQ(b.mSteps, std::vector<float>{0.02f});
    EXPECT_EQ(a.mPass, 5u);
    EXPECT_EQ(b.mCount, 0) << "untracked during the pass";
    // Untracking an object that is no longer tracked reports false and leaves its count at 0.
    EXPECT_FALSE(system.TrackObject(&b, false));

    system.PostUpdate();
    system.BeginUpdatePass(0.04f, 6);
    EXPECT_EQ(a.mSteps, (std::vector<float>{0.02f, 0.04f}));
    // A new pass number reaches a, while b stays at the one step it heard before it untracked
    // itself.
    EXPECT_EQ(b.mSteps.size(), 1u);
    EXPECT_TRUE(system.TrackObject(&a, false));
    EXPECT_EQ(a.mCount, 0);
}

TEST(ObjectRegistries, InstancesAreCountedUpToThePolyphony)
{
    Log log;
    AudioSystem system;
    cSound first(1001, 0x51, log);
    // Polyphony 2: the counts before are 0, 1 and 2.
    EXPECT_TRUE(system.AcquireInstance(&first, 1));
    EXPECT_TRUE(system.AcquireInstance(&first, 1));
    // The third call finds a count of 2, which has reached the polyphony, and is refused. It is
    // counted all the same, so the count then reads 3.
    EXPECT_FALSE(system.AcquireInstance(&first, 1));
    // Adding 0 changes nothing and returns the current count.
    EXPECT_EQ(system.AddInstanceCount(0x51, 0), 3);

    cSound child(1002, 0x52, log);
    child.mParent = &first;
    // The child's own id has a count of 0, below its polyphony of 2, and it is still refused while
    // its parent's sound is at 3.
    EXPECT_FALSE(system.AcquireInstance(&child, 1));
    EXPECT_EQ(system.AddInstanceCount(0x52, 0), 0) << "a sound with a parent counts nothing";

    system.SetCategoryCounter(0, 4);
    system.SetCategoryCounter(3, 9);
    // One call clears both the instance counts and the category counters.
    system.ResetInstanceCounts();
    EXPECT_EQ(system.AddInstanceCount(0x51, 0), 0);
    EXPECT_EQ(system.CategoryCounter(0), 0u);
    EXPECT_EQ(system.CategoryCounter(3), 0u);
}

TEST(ObjectRegistries, PlainLookupsAndSystemValues)
{
    AudioSystem system;
    system.RegisterName(0xF1CC1687, "master");
    // The first name registered for an id stays; a later one is ignored.
    system.RegisterName(0xF1CC1687, "other");
    EXPECT_STREQ(system.FindName(0xF1CC1687), "master");
    EXPECT_EQ(system.FindName(1), nullptr);
    system.Registries().SetAggregation(9, 3);
    EXPECT_EQ(system.FindAggregation(9), 3u);
    // An id without an aggregation mode gives 0, which is how a plain property is told apart.
    EXPECT_EQ(system.FindAggregation(8), 0u);
    uint32_t value = 77;
    // A failed lookup leaves the output as it was, so the caller's 77 survives.
    EXPECT_FALSE(system.FindResourceIndexEntry(5, value));
    EXPECT_EQ(value, 77u);
    system.Registries().SetResourceIndexEntry(5, 6);
    EXPECT_TRUE(system.FindResourceIndexEntry(5, value));
    EXPECT_EQ(value, 6u);
    int package = 0;
    const Zo::ResourceKey key{1, 2, 3};
    system.Registries().SetPackageOfResource(key, &package);
    EXPECT_EQ(system.FindPackageOfResource(key), &package);
    EXPECT_EQ(system.FindPackageOfResource({1, 3, 2}), nullptr) << "type and group are both compared";

    int32_t level = 0;
    uint32_t count = 99;
    // Each output may be null and is then skipped. The values that are asked for get written over
    // what was there: level becomes 3 and count 0.
    system.GetQualityValues(&level, nullptr, &count);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(count, 0u);
    system.GetQualityValues(nullptr, nullptr, nullptr);
    float out = 1.0f;
    EXPECT_FALSE(system.QueryFloat(1, out));

    EXPECT_EQ(system.GetTime(), 0.0) << "no core yet";
    Audio::Testing::cFakeAudioCore core;
    core.SetMixTime(1.5);
    system.SetCore(&core);
    EXPECT_EQ(system.GetTime(), 1.5);
    // The core is declared after the system and destroyed first, so the system must drop its
    // pointer here.
    system.SetCore(nullptr);
}
