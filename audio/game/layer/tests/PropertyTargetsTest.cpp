/*
 * Tests the registry that finds targets by handle, sends floats to them and reports watched
 * properties as events. cTarget keeps what is set and counts its references without deleting
 * itself, so it can live on the stack and its count can be read after the registry is gone. The
 * targets are declared before the registry, because the registry still releases them when it is
 * destroyed.
 */
#include "audio/game/layer/PropertyTargets.h"

#include "audio/game/layer/EventBuffer.h"

#include <gtest/gtest.h>

#include <map>

using namespace Audio;

namespace
{

class cTarget : public IPropertyTarget
{
public:
    explicit cTarget(uint32_t handle) : mHandle(handle) {}
    void AddRef() override { ++mRefs; }
    void Release() override { --mRefs; }
    uint32_t GetHandle() const override { return mHandle; }
    void SetFloat(uint32_t id, float value, uint32_t) override { mValues[id] = value; }
    // Returns false and leaves out untouched when nothing was stored under the id; this is how a
    // watched property can have no value to report.
    bool QueryFloat(uint32_t id, float& out) override
    {
        const auto at = mValues.find(id);
        if (at == mValues.end())
            return false;
        out = at->second;
        return true;
    }

    uint32_t mHandle;
    int mRefs = 0;
    std::map<uint32_t, float> mValues;
};

} // namespace

TEST(PropertyTargets, ASecondTargetUnderOneHandleIsRefused)
{
    cTarget first(1001), second(1001), other(1002);
    {
        PropertyTargets targets;
        EXPECT_TRUE(targets.RegisterTarget(&first));
        EXPECT_FALSE(targets.RegisterTarget(&second));
        EXPECT_TRUE(targets.RegisterTarget(&other));
        EXPECT_EQ(targets.FindTarget(1001), &first);
        EXPECT_EQ(second.mRefs, 0);
        // Unregistering goes by the object and not just by the handle, which second shares with
        // first.
        targets.UnregisterTarget(&second); // not the registered one: nothing changes
        EXPECT_TRUE(targets.HasTarget(1001));

        EXPECT_TRUE(targets.SetTargetFloat(1001, 5, 0.5f, 0));
        EXPECT_FALSE(targets.SetTargetFloat(1003, 5, 0.5f, 0));
        targets.SetAllTargetsFloat(6, 2.0f, 0);
        EXPECT_EQ(first.mValues[5], 0.5f);
        EXPECT_EQ(first.mValues[6], 2.0f);
        EXPECT_EQ(other.mValues[6], 2.0f);
        targets.UnregisterTarget(&other);
        EXPECT_EQ(other.mRefs, 0);
        EXPECT_EQ(first.mRefs, 1);
    }
    EXPECT_EQ(first.mRefs, 0); // the registry's references go with it
}

TEST(PropertyTargets, WatchedTwiceStaysWatchedAfterOneUnwatchAndIsReported)
{
    cTarget target(1001);
    target.mValues[0x20] = 0.75f;
    PropertyTargets targets;
    EXPECT_FALSE(targets.WatchProperty(1001, 0x20)); // no target yet
    ASSERT_TRUE(targets.RegisterTarget(&target));
    EXPECT_TRUE(targets.WatchProperty(1001, 0x20));
    // Watches are counted, so this second one needs an unwatch of its own.
    EXPECT_TRUE(targets.WatchProperty(1001, 0x20));
    EXPECT_TRUE(targets.WatchProperty(1001, 0x10)); // the target has no value for it
    targets.UnwatchProperty(1001, 0x20);
    EXPECT_TRUE(targets.IsWatched(1001, 0x20));

    EventBuffer notifications;
    notifications.Reset(128);
    // Two properties are watched but one event is expected: 0x20 is reported once despite its two
    // watches, and 0x10 is left out because QueryFloat finds no value for it.
    targets.ReportWatchedValues(notifications);
    ASSERT_TRUE(notifications.NextEvent());
    EventView& view = notifications.View();
    EXPECT_EQ(view.mEventId, 0x0407C01Du);
    int32_t handle = 0, id = 0;
    float value = 0.0f;
    // The handle and the property id travel as signed integers, the value as a float.
    EXPECT_TRUE(view.GetInt(0x03475385, handle));
    EXPECT_TRUE(view.GetInt(0x034753A7, id));
    EXPECT_TRUE(view.GetFloat(0x034753AA, value));
    EXPECT_EQ(handle, 1001);
    EXPECT_EQ(id, 0x20);
    EXPECT_EQ(value, 0.75f);
    EXPECT_FALSE(notifications.NextEvent());

    targets.UnwatchProperty(1001, 0x20);
    targets.UnwatchProperty(1001, 0x10);
    EXPECT_FALSE(targets.IsWatched(1001, 0x20));
    EXPECT_EQ(target.mRefs, 1); // only the registration's reference is left
}
