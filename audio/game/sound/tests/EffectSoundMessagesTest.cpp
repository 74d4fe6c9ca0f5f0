// The effects system's sound component as the audio layer reads its messages: each message the
// component sends becomes the layer's event with the records the component meant.
#include "effects/components/SoundRuntime.h"

#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/MessageEvents.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "graphics/core/maths/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Audio;

// Stands in for the audio layer's receiving end: it turns each message into an event, reads that
// event back and keeps the records the test compares.
struct Events
{
    struct Event
    {
        // The defaults for sound id, stop mode, gain and x differ from the values the test
        // expects, so a field that was never filled cannot pass for one that was read.
        uint32_t mId = 0;
        int32_t mHandle = -1, mSoundId = -1, mStopMode = -1;
        float mGain = 0.0f, mX = 0.0f;
    };
    // A static function, since the server takes a plain function and a context pointer; the
    // context is the Events object that collects the results.
    static bool Receive(uint32_t messageId, Zo::Messaging::IMessageRC* message, void* context)
    {
        const auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        if (!basic)
            return false;
        EventBuffer buffer;
        buffer.Reset(256);
        if (!BeginMessageEvent(buffer, messageId, *basic))
            return false;
        // The event has to be closed before NextEvent can step to it, and only then does View show
        // its records. The buffer is new for each message, so the event found is the one just
        // written.
        buffer.EndEvent();
        if (!buffer.NextEvent())
            return false;
        const EventView& view = buffer.View();
        Event e;
        e.mId = view.mEventId;
        view.GetInt(RecordIds::kHandle, e.mHandle);
        view.GetInt(RecordIds::kSoundId, e.mSoundId);
        view.GetInt(RecordIds::kStopMode, e.mStopMode);
        view.GetFloat(RecordIds::kGain, e.mGain);
        view.GetFloat(RecordIds::kPositionX, e.mX);
        static_cast<Events*>(context)->mEvents.push_back(e);
        return true;
    }
    std::vector<Event> mEvents;
};

TEST(EffectSoundMessages, TheLayerReadsPlayPositionGainAndStop)
{
    Zo::Messaging::MessageServer server;
    server.Init();
    // The component is given no server, so the test's own is installed globally and the earlier
    // one is kept to be put back at the end.
    Zo::Messaging::MessageServer* before = Zo::Messaging::SetMessageServer(&server);
    Events events;
    for (uint32_t id : {MessageIds::kStartSound, MessageIds::kStopSound, MessageIds::kSoundGain,
                        MessageIds::kSoundPosition})
        server.AddHandlerFunction(&Events::Receive, &events, id, false, 0);

    Plexa::SoundDescription d;
    d.mFlags = Plexa::SoundDescription::kFlagStopMessage;
    d.mSoundId = 0x4321;
    auto* sound = new Plexa::cSoundRuntime(&d);
    sound->AddRef();
    Transform local, parent;
    // The parent stays at its default, so the 4 set here is the x expected in the position event.
    const float at[3] = {4.0f, 0.0f, 0.0f};
    local.SetPosition(at);
    sound->SetTransforms(local, parent);
    sound->Start(0);
    const float gain = 0.5f;
    // Parameter 15 is the gain: the 0.5 passed here comes out in the gain event.
    sound->SetFloatParam(15, &gain, 1);
    sound->Update(0.1f, 0.0f, nullptr);
    sound->Stop(1);

    // One event of each kind is expected, in the order start, position, gain, stop. Every one must
    // carry the component's instance id as its handle, which is how the layer ties the later
    // events to the sound started.
    ASSERT_EQ(events.mEvents.size(), 4u);
    const int32_t handle = int32_t(sound->mInstanceId);
    EXPECT_EQ(events.mEvents[0].mId, EventIds::kStartSound);
    EXPECT_EQ(events.mEvents[0].mSoundId, 0x4321);
    EXPECT_EQ(events.mEvents[0].mHandle, handle);
    EXPECT_EQ(events.mEvents[1].mId, EventIds::kSoundPosition);
    EXPECT_EQ(events.mEvents[1].mX, 4.0f);
    EXPECT_EQ(events.mEvents[2].mId, EventIds::kSoundGain);
    EXPECT_EQ(events.mEvents[2].mGain, 0.5f);
    EXPECT_EQ(events.mEvents[3].mId, EventIds::kStopSound);
    EXPECT_EQ(events.mEvents[3].mStopMode, 1);
    for (const auto& e : events.mEvents)
        EXPECT_EQ(e.mHandle, handle);

    sound->Release();
    // The handlers point at the local Events object, so they are removed before it goes out of
    // scope.
    for (uint32_t id : {MessageIds::kStartSound, MessageIds::kStopSound, MessageIds::kSoundGain,
                        MessageIds::kSoundPosition})
        server.RemoveHandler(&Events::Receive, id, 0);
    Zo::Messaging::SetMessageServer(before);
    server.Shutdown();
}

} // namespace
