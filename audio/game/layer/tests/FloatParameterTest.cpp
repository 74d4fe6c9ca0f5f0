/*
 * Checks a float parameter alone and then tracked by a running system. Alone, a new value moves
 * its stamp and marks it changed until that exact stamp is acknowledged. Tracked, it takes its
 * stamp from each update pass, and the tracking holds a reference that Detach gives back.
 */
#include "audio/game/layer/FloatParameter.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/tests/support/FakeAudioCore.h"

#include <gtest/gtest.h>

using namespace Audio;

TEST(FloatParameter, ChangesCountDownTheStampAndAreAcknowledged)
{
    int owner = 0;
    const uint32_t live = FloatParameter::LiveCount();
    FloatParameter* p = FloatParameter::Create(&owner);
    ASSERT_NE(p, nullptr);
    p->AddRef();
    p->SetId(0x25DF0108);
    EXPECT_EQ(p->GetOwner(), &owner);
    EXPECT_TRUE(p->IsChanged());
    EXPECT_EQ(p->GetStamp(), 0u);

    FloatParameter::SetValue(p, 0.0f); // any first value is a change
    // The stamp is unsigned and counts down from 0, so the first change wraps it to 0xFFFFFFFF and
    // the second gives 0xFFFFFFFE.
    EXPECT_EQ(p->GetStamp(), 0xFFFFFFFFu);
    EXPECT_EQ(p->Acknowledge(0), 0xFFFFFFFFu) << "an old stamp leaves it changed";
    EXPECT_TRUE(p->IsChanged());
    EXPECT_EQ(p->Acknowledge(0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_FALSE(p->IsChanged());

    FloatParameter::SetValue(p, 0.0f); // the same value: nothing
    EXPECT_EQ(p->GetStamp(), 0xFFFFFFFFu);
    EXPECT_FALSE(p->IsChanged());
    FloatParameter::SetValue(p, 0.5f);
    EXPECT_EQ(p->GetStamp(), 0xFFFFFFFEu);
    EXPECT_TRUE(p->IsChanged());
    EXPECT_EQ(p->GetValue(), 0.5f);

    EXPECT_EQ(FloatParameter::LiveCount(), live + 1);
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(FloatParameter::LiveCount(), live) << "back in its pool";
}

TEST(FloatParameter, TrackedByTheRunningSystemItHearsOfEachPass)
{
    class cSystem : public AudioSystem
    {
    public:
        // The system lives on the stack. Starting with a reference of its own keeps paired AddRef
        // and Release calls from bringing its count back to zero during the test.
        cSystem() { AddRef(); }
    } system;
    Testing::UseFakeCore(system);
    ASSERT_TRUE(system.Start());
    FloatParameter* p = FloatParameter::Create(&system);
    p->AddRef();
    p->SetId(42);
    p->Track(true);
    EXPECT_TRUE(system.Registries().IsTracked(42));
    // One reference is the test's and one belongs to the tracking. Detach drops the second, so the
    // final Release returns 0.
    EXPECT_EQ(p->GetRefCount(), 2);
    system.BeginUpdatePass(0.02f, 77);
    EXPECT_EQ(p->GetStamp(), 77u);
    EXPECT_TRUE(p->Detach());
    EXPECT_FALSE(system.Registries().IsTracked(42));
    EXPECT_EQ(p->Release(), 0);
    ASSERT_TRUE(system.Stop());
}
