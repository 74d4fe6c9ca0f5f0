/*
 * Runs a listener against a recording audio system and checks the three positions it hands over:
 * index 1 follows the camera, while 0 and 2 are placed by the mode's offset or curves. A mode is a
 * property list stored under its id; the tests fill the list, call SetMode to take it up, then
 * call Update with the camera's position, its axes and perhaps a focus point. Positions are read
 * back by index. The fixture puts in its own message server and preferences, so moved messages can
 * be counted and the speaker mode chosen.
 */
#include "audio/game/sound/Listener.h"

#include "audio/game/sound/AudioOptions.h"
#include "audio/game/sound/tests/FakePropertyList.h"
#include "audio/game/sound/tests/RecordingAudio.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Sound;
using SoundTesting::cFakePropertyList;
using SoundTesting::cRecordingAudioSystem;

namespace
{

constexpr uint32_t kMode = 0x4444;
const float kUp[3] = {0, 1, 0}, kForward[3] = {0, 0, 1}, kRight[3] = {1, 0, 0};

// Counts moved messages, so a test can tell whether an Update sent one or stayed quiet.
struct cMovedCounter final : Zo::Messaging::IHandler
{
    int mCount = 0;
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return ++mCount, true; }
};

// Owns one reference each to the listener, the preferences and the lists still in mAudio.mLists.
// The listener is built from mAudio and so is declared after it.
class ListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandler(static_cast<Zo::Messaging::IHandler*>(&mMoved), cListenerMovedMessage::kId);
        mPreferences->AddRef();
        SetPreferences(mPreferences);
        ASSERT_TRUE(mAudio.Start());
        mListener->AddRef();
    }
    void TearDown() override
    {
        // The listener goes first, while the audio system, the preferences and the message server
        // it may use are still in place.
        mListener->Release();
        for (auto& [id, list] : mAudio.mLists)
            list->Release();
        SetPreferences(nullptr);
        mPreferences->Release();
        // The handler is a member of the fixture, so it is taken off the server before both are
        // destroyed.
        mServer.RemoveHandler(&mMoved, cListenerMovedMessage::kId, Zo::Messaging::kPriorityAny);
        Zo::Messaging::SetMessageServer(mPrevious);
    }
    // Makes an empty list for kMode and keeps a reference for TearDown. A second call would
    // overwrite the entry without releasing the old list, so a test that loops must erase and
    // release it first.
    cFakePropertyList& Configure()
    {
        auto* list = new cFakePropertyList;
        list->AddRef();
        mAudio.mLists[kMode] = list;
        return *list;
    }
    void ExpectAt(uint32_t index, float x, float y, float z)
    {
        const float* p = mAudio.GetListenerPosition(index);
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the lines below
        // from reading through null.
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p[0], x) << index;
        EXPECT_FLOAT_EQ(p[1], y) << index;
        EXPECT_FLOAT_EQ(p[2], z) << index;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    cMovedCounter mMoved;
    cPropertyList* mPreferences = new cPropertyList;
    cRecordingAudioSystem mAudio;
    Listener* mListener = new Listener(mAudio);
};

} // namespace

TEST_F(ListenerTest, FiveOneSpeakersTakeTheirOwnApproachCurve)
{
    // The approach curves differ at distance 1: 10 for the plain one, 50 for the 5.1 one.
    struct Case
    {
        uint32_t mSpeakerMode;
        bool mFiveOneCurve;
        float mAtOne;
    };
    // The 5.1 curve is used only when the speaker mode is 5 and the list has one. If either is
    // missing, the plain curve applies.
    const Case cases[] = {{5, true, 50.0f}, {5, false, 10.0f}, {2, true, 10.0f}};
    for (const Case& c : cases)
    {
        mPreferences->SetProperty(Preferences::kSpeakerMode, ZoVariant(c.mSpeakerMode));
        cFakePropertyList& list = Configure();
        list.mFloatArrays[Listener::kApproach] = {0, 0, 1, 10};
        if (c.mFiveOneCurve)
            list.mFloatArrays[Listener::kApproachFiveOne] = {0, 0, 1, 50};
        // Leaves kMode first, so the next call enters it anew and picks up this case's list and
        // speaker mode.
        mListener->SetMode(0);
        mListener->SetMode(kMode);
        EXPECT_TRUE(mListener->IsFocusMode());
        EXPECT_FLOAT_EQ(mListener->ApproachCurve().Evaluate(1.0f), c.mAtOne) << c.mSpeakerMode << c.mFiveOneCurve;
        // The entry is erased along with the release, otherwise TearDown would release the same
        // list again.
        mAudio.mLists.erase(kMode);
        list.Release();
    }
}

// The offset is then a world position: camera and focus have no effect, and the approach curve
// does not make it a focus mode.
TEST_F(ListenerTest, FixedOffsetPinsAllThreeListeners)
{
    cFakePropertyList& list = Configure();
    list.mBools[Listener::kFixed] = true;
    list.mFloatArrays[Listener::kOffset] = {1, 2, 3};
    list.mFloatArrays[Listener::kApproach] = {0, 0, 1, 1}; // ignored when fixed
    mListener->SetMode(kMode);
    EXPECT_FALSE(mListener->IsFocusMode());
    const float camera[3] = {50, 60, 70};
    const float focus[3] = {0, 0, 0};
    mListener->Update(camera, kUp, kForward, kRight, focus);
    for (uint32_t i = 0; i < 3; ++i)
        ExpectAt(i, 1, 2, 3);
}

TEST_F(ListenerTest, CameraAtTheOriginPutsTheListenerJustBesideIt)
{
    const float origin[3] = {0, 0, 0};
    mListener->Update(origin, kUp, kForward, kRight, nullptr);
    // Only listener 0 is moved off the exact origin, by 0.01 along x; listener 1 stays on the
    // camera.
    ExpectAt(0, 0.01f, 0, 0);
    ExpectAt(1, 0, 0, 0);
    EXPECT_EQ(mMoved.mCount, 1);
    mListener->Update(origin, kUp, kForward, kRight, nullptr); // still: nothing sent
    EXPECT_EQ(mMoved.mCount, 1);
    const float lost[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    mListener->Update(lost, kUp, kForward, kRight, nullptr); // not finite: skipped
    EXPECT_EQ(mMoved.mCount, 1);
    // The update with a not-a-number coordinate is dropped whole, so the last good position stays.
    ExpectAt(1, 0, 0, 0);
}

TEST_F(ListenerTest, OffsetFollowsTheCameraAxes)
{
    Configure().mFloatArrays[Listener::kOffset] = {1, 2, 3}; // right, up, forward
    mListener->SetMode(kMode);
    const float camera[3] = {10, 0, 0};
    // The axes are turned so that a mix-up shows: (10, 0, 0) + 1 * right + 2 * up + 3 * forward =
    // (9, 3, 2). With no curves set, listener 2 lands on the same point as listener 0.
    const float up[3] = {0, 0, 1}, forward[3] = {0, 1, 0}, right[3] = {-1, 0, 0};
    mListener->Update(camera, up, forward, right, nullptr);
    ExpectAt(0, 9, 3, 2);
    ExpectAt(1, 10, 0, 0);
    ExpectAt(2, 9, 3, 2);
}

TEST_F(ListenerTest, FocusModeApproachesFromTheFocusPoint)
{
    cFakePropertyList& list = Configure();
    list.mFloatArrays[Listener::kApproach] = {0, 0, 20, 10}; // half the distance up to 20
    list.mFloatArrays[Listener::kThirdPoint] = {0, 0, 20, 2};
    mListener->SetMode(kMode);
    const float focus[3] = {0, 0, 0};
    const float atFocus[3] = {0, 0, 0};
    const float camera[3] = {0, 0, -10}; // looking along +z at the focus, 10 away
    mListener->Update(atFocus, kUp, kForward, kRight, focus); // at the focus: all at the camera
    ExpectAt(0, 0.01f, 0, 0);                                // the origin rule applies to it
    ExpectAt(1, 0, 0, 0);
    ExpectAt(2, 0, 0, 0);
    // Camera and focus coincide again, now away from the origin. Both curves give 0 at distance 0,
    // so all three sit on the camera, and the 0.01 shift does not appear.
    const float focusAway[3] = {0, 0, 10};
    const float cameraAway[3] = {0, 0, 10};
    mListener->Update(cameraAway, kUp, kForward, kRight, focusAway);
    for (uint32_t i = 0; i < 3; ++i)
        ExpectAt(i, 0, 0, 10);
    // The camera is 10 from the focus, so the approach curve gives 10 * 10 / 20 = 5 and the third
    // point's curve 10 * 2 / 20 = 1. Listener 0 ends up 5 beyond the focus along the view, and
    // listener 2 lies 1 back from there, at 4.
    mListener->Update(camera, kUp, kForward, kRight, focus);
    ExpectAt(0, 0, 0, 5);   // Q + F * approach(10) = (0, 0, 5)
    ExpectAt(1, 0, 0, -10); // the camera
    ExpectAt(2, 0, 0, 4);   // 1 from L towards the camera
}
