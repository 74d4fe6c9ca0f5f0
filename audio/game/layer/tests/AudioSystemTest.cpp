/*
 * Drives the audio system through its life and its traffic between the game side and the audio
 * side. Some tests call Start and let a real audio thread read the events, so they use Flush and
 * Stop to know when results may be checked. Others call only Initialize and play both sides on one
 * thread: Update hands over the game's events, and PostUpdate brings notifications back for the
 * next Update. The shared test system counts shut-downs and records event ids. The last tests
 * cover the message server and the reference counting that decides when a system is deleted.
 */
#include "audio/game/layer/AudioSystem.h"

#include "audio/game/layer/MessageEvents.h"
#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/tests/support/MiddlewareTypes.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

using namespace Audio;

namespace
{

// Runs the real system on a fake core and watches it through overrides that pass on to the base
// class.
class cTestSystem : public AudioSystem
{
public:
    // The owner's reference: the system outlives Stop and goes with its scope.
    cTestSystem()
    {
        // Stop drops the singleton's reference, and the last Release deletes the object. Without
        // this extra one, Stop would delete a system that lives on the stack.
        AddRef();
        mTypes.Register(mFakeCore, false);
        SetCore(&mFakeCore);
    }
    // The fake core is a member of this class and is destroyed before the AudioSystem destructor
    // runs. Whatever needs the core must therefore be released here, and the pointer cleared so
    // that the base cannot reach a dead core.
    ~cTestSystem() override
    {
        ReleaseSubmixes(); // while their core lives
        SetCore(nullptr);
    }
    Testing::MiddlewareTypes mTypes;
    Testing::cFakeAudioCore mFakeCore; // the middleware core the start-up works on
    bool mFailInitialize = false;
    // Atomic because Shutdown may count on another thread than the one that reads the result.
    std::atomic<int> mShutdowns{0};
    std::atomic<int> mLockedInShutdown{0};
    std::vector<uint32_t> mEvents; // read on the audio thread, looked at after Stop

    // With the flag set, the base start-up is not run at all, so the failure leaves nothing half
    // built.
    bool Initialize() override { return !mFailInitialize && AudioSystem::Initialize(); }
    void Shutdown() override
    {
        AudioSystem::Shutdown();
        // Takes the system lock as the real shut-down does: Stop must have let go of it.
        Lock();
        // Reached only when the lock was granted, so a count of 1 proves that Stop was not holding
        // it.
        mLockedInShutdown.fetch_add(1);
        Unlock();
        mShutdowns.fetch_add(1);
    }
    // The id is recorded before the base handles the event, so events it does not know are listed
    // too.
    bool HandleEvent(EventView& event) override
    {
        mEvents.push_back(event.mEventId);
        return AudioSystem::HandleEvent(event);
    }
};

} // namespace

TEST(AudioSystem, FailedStartUpLeavesNoSystemButFillsTheRings)
{
    cTestSystem system;
    system.mFailInitialize = true;
    EXPECT_FALSE(system.Start());
    EXPECT_EQ(AudioSystem::Get(), nullptr);
    EXPECT_FALSE(system.IsStarted());
    // The rings are filled even though the start failed: voice handles begin at 1001 and reserved
    // ones at 1.
    EXPECT_EQ(system.AllocateVoiceHandle(), 1001u);
    EXPECT_EQ(system.AllocateReservedHandle(), 1u);
    EXPECT_FALSE(system.Stop());
}

// The lock is held twice when Stop is called. Stop gives up both holds so that Shutdown can take
// the lock, then takes them back, which leaves the count at 2 and the two Unlock calls in balance.
TEST(AudioSystem, StopLetsGoOfEveryHoldAndTakesThemAgain)
{
    cTestSystem system;
    ASSERT_TRUE(system.Start());
    EXPECT_EQ(AudioSystem::Get(), &system);
    EXPECT_FALSE(system.Start());
    system.Lock();
    system.Lock();
    EXPECT_TRUE(system.Stop());
    EXPECT_EQ(system.LockCount(), 2);
    EXPECT_EQ(system.mLockedInShutdown.load(), 1);
    system.Unlock();
    system.Unlock();
    EXPECT_FALSE(system.IsLocked());
    EXPECT_EQ(AudioSystem::Get(), nullptr);
    EXPECT_FALSE(system.Stop());
}

// The voice ring holds exactly 1000 handles, 1001 to 2000 in ascending order. The next request
// gets 0 because none was given back.
TEST(AudioSystem, HandlesAfterStartAndEventsReachTheAudioThread)
{
    cTestSystem system;
    ASSERT_TRUE(system.Start());
    for (uint32_t expected = 1001; expected <= 2000; ++expected)
        ASSERT_EQ(system.AllocateVoiceHandle(), expected);
    EXPECT_EQ(system.AllocateVoiceHandle(), 0u);

    OV::MessageBasicRC stop(0x00FF0ED1);
    stop.SetInt32(0, 1500);
    stop.SetInt32(1, 0);
    EXPECT_TRUE(system.HandleMessage(0x00FF0ED1, &stop));
    system.BeginEvent(0x777);
    system.AddInt(1, 2);
    system.CancelEvent();
    // Waits until the audio side has read what was sent. Without it, Stop could come first and the
    // event might never be recorded.
    system.Flush();
    ASSERT_TRUE(system.Stop());
    EXPECT_EQ(system.mShutdowns.load(), 1);
    // Fatal on purpose, since calling front() on an empty vector is undefined.
    ASSERT_FALSE(system.mEvents.empty());
    EXPECT_EQ(system.mEvents.front(), 0x0347536Bu);
    EXPECT_EQ(system.mEvents.size(), 1u); // the cancelled event never left
}

// The test passes by returning at all: a Flush waiting for a batch that is never marked as read
// would hang here.
TEST(AudioSystem, AFlushWithNothingSentReturns)
{
    cTestSystem system;
    ASSERT_TRUE(system.Start());
    system.Flush(); // the empty batch is read as any other
    system.Flush();
    ASSERT_TRUE(system.Stop());
}

// Upper and lower case give the same id, and so do narrow and wide text: "Master" and u"MASTER"
// both become 0xF1CC1687.
TEST(AudioSystem, NamesHashLowerCased)
{
    cTestSystem system;
    EXPECT_EQ(system.HashName("Master"), 0xF1CC1687u);
    EXPECT_EQ(system.HashName("groups"), 0x7CB81A35u);
    EXPECT_EQ(system.HashWideName(u"MASTER"), 0xF1CC1687u);
}

namespace
{

// A target with one readable property. It lives on the stack, so the reference calls do nothing
// and the test must unregister it itself.
class cLevel : public IPropertyTarget
{
public:
    void AddRef() override {}
    void Release() override {}
    // Must equal the first handle of a freshly filled voice ring, because the test watches the
    // handle it allocates and expects this target to answer for it.
    uint32_t GetHandle() const override { return 1001; }
    void SetFloat(uint32_t, float, uint32_t) override {}
    // The output is written for any id. Only the return value tells whether the property exists,
    // and it is true for 0x44 alone.
    bool QueryFloat(uint32_t id, float& out) override
    {
        out = 0.5f;
        return id == 0x44;
    }
};

} // namespace

// A watched value travels back as a notification and is recorded for its handle; the end of
// the sound frees the handle and forgets it.
TEST(AudioSystem, WatchedValuesAndSoundEndsComeBackToTheGame)
{
    cTestSystem system;
    system.Initialize();
    // Start is not called here, so the test fills the rings itself; otherwise the allocation below
    // would find no handle.
    system.Handles().FillGameRings();
    const uint32_t handle = system.AllocateVoiceHandle();
    cLevel level;
    ASSERT_TRUE(system.RegisterTarget(&level));
    ASSERT_TRUE(system.WatchProperty(handle, 0x44));
    system.PostUpdate(); // the audio thread's end of pass
    system.Update(0.02f);
    float value = 0.0f;
    EXPECT_TRUE(system.GetVoiceProperty(handle, 0x44, value));
    EXPECT_EQ(value, 0.5f);

    system.UnwatchProperty(handle, 0x44);
    // Writes the end of the sound straight into the notification buffer, as the audio side would.
    // PostUpdate and Update then carry it to the game, in that order.
    EventBuffer& out = system.GetNotificationBuffer();
    out.BeginEvent(AudioSystem::kSoundEndedNotification);
    out.AddInt(0x03475385, int32_t(handle));
    out.EndEvent();
    system.PostUpdate();
    system.Update(0.02f);
    EXPECT_FALSE(system.IsHandleActive(handle));
    EXPECT_FALSE(system.GetVoiceProperty(handle, 0x44, value));
    // The level was declared after the system and is destroyed before it, so the system must not
    // keep a pointer to it.
    system.UnregisterTarget(&level);
}

namespace
{

// A control that counts references and detaches. It has changed while its value differs from the
// one last marked as sent, and both begin at 1.0, so a new control has nothing to report.
class cControl : public IControl
{
public:
    void AddRef() override { ++mRefs; }
    void Release() override { --mRefs; }
    bool IsValid() const override { return true; }
    void Detach() override { ++mDetached; }
    uint32_t GetId() const override { return 77; }
    float GetValue() const override { return mValue; }
    bool HasChanged() const override { return mValue != mSent; }
    void MarkSent(uint32_t) override { mSent = mValue; }
    // Adds the step itself, so the value shows how often the system advanced the control: one
    // Update of 0.5 makes 1.5 out of 1.0.
    void Advance(float step, uint32_t) override { mValue += step; }

    int mRefs = 0;
    int mDetached = 0;
    float mValue = 1.0f;
    float mSent = 1.0f;
};

// Plays the audio thread for one batch: takes it, walks its events, empties the buffer and only
// then reports the batch as read. Without a batch the list is empty, which looks the same as a
// batch with no events.
std::vector<uint32_t> TakeBatchIds(AudioSystem& system)
{
    std::vector<uint32_t> ids;
    EventHandOver& handOver = system.HandOver();
    if (!handOver.TakeBatch())
        return ids;
    while (handOver.AudioIncoming().NextEvent())
        ids.push_back(handOver.AudioIncoming().View().mEventId);
    handOver.AudioIncoming().Clear();
    handOver.BatchRead();
    return ids;
}

} // namespace

TEST(AudioSystem, ControlChangesGoOnlyWithAFrameThatHasEvents)
{
    cTestSystem system;
    system.HandOver().ResetGameSide();
    system.Initialize();
    cControl control;
    ASSERT_TRUE(system.AddControl(&control));
    // A control can be added only once. The refused second call must not keep a reference, or the
    // count would not return to 0 at the end.
    EXPECT_FALSE(system.AddControl(&control));
    // The added and value events make the frame one with events: the control advances to 1.5
    // and its change goes too.
    system.Update(0.5f);
    EXPECT_EQ(TakeBatchIds(system), (std::vector<uint32_t>{0x0399197F, 0x03991984, 0x03991984}));
    EXPECT_EQ(control.mSent, 1.5f);

    // The value stays at 1.5 in this frame. Had it been advanced, the next frame would send 2.5
    // instead of the 2.0 expected below.
    system.Update(0.5f); // nothing to send: the control is not even advanced
    EXPECT_TRUE(TakeBatchIds(system).empty());
    system.BeginEvent(0x1234);
    system.SendEvent();
    system.Update(0.5f);
    EXPECT_EQ(TakeBatchIds(system), (std::vector<uint32_t>{0x1234, 0x03991984}));
    EXPECT_EQ(control.mSent, 2.0f);

    IControl* found = nullptr;
    EXPECT_TRUE(system.FindControl(77, found));
    EXPECT_EQ(found, &control);
    // FindControl returns the control with a reference for the caller. It is given back here so
    // that ReleaseControls brings the count to 0.
    found->Release();
    system.ReleaseControls();
    EXPECT_EQ(control.mDetached, 1);
    EXPECT_EQ(control.mRefs, 0);
    EXPECT_FALSE(system.RemoveControl(&control));
}

TEST(AudioSystem, ListenerIsKeptOnTheGameSideAndSent)
{
    cTestSystem system;
    system.HandOver().ResetGameSide();
    system.Initialize();
    const float position[3] = {1.0f, 2.0f, 3.0f};
    // A quarter turn, whose matrix differs from its transpose, so swapped rows and columns would
    // be noticed: element 1 is 1 and element 3 is -1.
    const float orientation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    system.SetListener(2, position, orientation);
    EXPECT_EQ(system.GetListenerPosition(2)[1], 2.0f);
    float audioOrientation[9] = {};
    system.GetListener(2, nullptr, audioOrientation);
    EXPECT_EQ(audioOrientation[0], 1.0f); // identity until the audio thread takes the event
    EXPECT_EQ(system.GetAudioListenerPosition(2)[0], 0.0f);

    system.Update(0.0f);
    EventHandOver& handOver = system.HandOver();
    ASSERT_TRUE(handOver.TakeBatch());
    ASSERT_TRUE(handOver.AudioIncoming().NextEvent());
    const EventView& view = handOver.AudioIncoming().View();
    EXPECT_EQ(view.mEventId, 0x03992099u);
    int32_t index = -1;
    uint32_t words[9] = {};
    EXPECT_TRUE(view.GetInt(0x0490D2EB, index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(view.GetVector(0x03ABAFAE, words));
    // Vectors and matrices travel as the raw bits of their floats, so they are compared as words:
    // 0x40400000 is 1.5 times 2.
    EXPECT_EQ(words[2], 0x40400000u); // 3.0f
    EXPECT_TRUE(view.GetMatrix(0x039E41FC, words));
    EXPECT_EQ(words[3], 0xBF800000u); // -1.0f
}

// The audio thread takes listener events into its own slots; an index outside 0-2 is dropped.
TEST(AudioSystem, ListenerEventFillsTheAudioSlot)
{
    cTestSystem system;
    system.HandOver().ResetGameSide();
    system.Initialize();
    const float position[3] = {1.0f, 2.0f, 3.0f};
    const float orientation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    system.SetListener(1, position, orientation);
    const float stray[3] = {9.0f, 9.0f, 9.0f};
    // The values just outside either end of the valid range.
    for (int32_t index : {-1, 3})
    {
        uint32_t words[9] = {};
        // Copies the bits of the three floats; the other six words stay zero.
        std::memcpy(words, stray, sizeof stray);
        system.BeginEvent(0x03992099);
        system.AddInt(0x0490D2EB, index);
        system.AddVector(0x03ABAFAE, words);
        system.SendEvent();
    }
    system.Update(0.0f);
    system.UpdateAudioThread(0.0, 0.0);

    float audioPosition[3] = {};
    float audioOrientation[9] = {};
    system.GetListener(1, audioPosition, audioOrientation);
    EXPECT_EQ(audioPosition[2], 3.0f);
    EXPECT_EQ(audioOrientation[1], 1.0f);
    EXPECT_EQ(audioOrientation[3], -1.0f);
    // An index clamped into range would show here: -1 would put 9.0 into slot 0, and 3 would put
    // it into slot 2.
    for (uint32_t other : {0u, 2u})
        EXPECT_EQ(system.GetAudioListenerPosition(other)[0], 0.0f);
}

// Started with a message server, the system receives the seven sound messages through it and
// takes its registration back when it shuts down; the singleton's reference comes and goes.
TEST(AudioSystem, SoundMessagesArriveThroughTheServerWhileStarted)
{
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    {
        // The inner scope destroys the system before the server is replaced and shut down.
        cTestSystem system;
        ASSERT_TRUE(system.Start());
        EXPECT_EQ(system.HandlerRefCount(), 2) << "the owner's and the singleton's";
        const std::vector<uint32_t> ids = {0x019AA8AB, 0x00FF0EC1, 0x00FF0ED1, 0x00FF0F2C,
                                           0x00FF0F31, 0x01956125, 0x024255A9};
        EXPECT_EQ(system.Registration().GetIds(), ids);
        EXPECT_EQ(system.Registration().GetOptions(), 0u) << "a plain handler";

        OV::MessageBasicRC start(0x00FF0EC1, 9);
        start.SetInt32(1, 0x1234);
        start.SetInt32(2, 1001);
        server.Send(0x00FF0EC1, &start);
        OV::MessageBasicRC byId(0x019AA8AB);
        byId.SetInt32(0, 0x1234);
        byId.SetInt32(1, 1002);
        server.Send(0x019AA8AB, &byId);
        EXPECT_FALSE(system.HandleMessage(0x00FF0EC1, nullptr)) << "not a message with slots";
        // Both messages must have crossed to the audio thread before Stop, because the events are
        // compared as an exact list in the order they were sent.
        system.Flush();
        ASSERT_TRUE(system.Stop());
        EXPECT_EQ(system.HandlerRefCount(), 1);
        EXPECT_EQ(system.mEvents, (std::vector<uint32_t>{0x03475365, 0x03475331}))
            << "the shutdown event stays behind in the game's buffer";
        for (uint32_t id : ids)
            EXPECT_EQ(server.GetHandlerCount(id), 0u) << std::hex << id;
    }
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
}

// A system that nobody else holds goes with the singleton's reference when it stops.
TEST(AudioSystem, StopDeletesASystemHeldOnlyByTheSingleton)
{
    // Static because a local class cannot use the automatic variables of the function around it.
    static std::atomic<int> destroyed{0};
    class cOwnedSystem : public AudioSystem
    {
    public:
        ~cOwnedSystem() override { destroyed.fetch_add(1); }
    };
    auto* system = new cOwnedSystem;
    Testing::UseFakeCore(*system);
    ASSERT_TRUE(system->Start());
    EXPECT_EQ(AudioSystem::Get(), system);
    // The pointer dangles once Stop returns, so the checks below use only the counter and the
    // singleton.
    EXPECT_TRUE(system->Stop());
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(AudioSystem::Get(), nullptr);

    auto* held = new cOwnedSystem;
    // A new system starts with a count of 0, and AddRef and Release return the count after the
    // change. It is never started, so these two references are the only ones.
    EXPECT_EQ(held->AddRef(), 1);
    EXPECT_EQ(held->AddRef(), 2);
    EXPECT_EQ(held->Release(), 1);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(held->Release(), 0);
    EXPECT_EQ(destroyed.load(), 2) << "the last Release deletes";
}
