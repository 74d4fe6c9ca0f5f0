/*
 * Plays no audio itself: it turns the component's life into play, position, parameter and stop
 * messages for the message server. The instance id chosen in Start goes into each of them and ties
 * the later messages to the sound that was started. SetTransforms and SetFloatParam only store
 * values, which Update sends when they are due. Without a server, Start leaves the component
 * stopped, so a later Start can try again.
 */
#include "effects/components/SoundRuntime.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectMaths.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "graphics/core/maths/Transform.h"

#include <atomic>
#include <bit>

namespace Plexa
{

namespace
{

// Takes over a freshly made message: the reference held here spans the Send and is dropped even
// when there is no server, so callers must not use or release the message afterwards.
void SendMessage(uint32_t id, OV::MessageBasicRC* message)
{
    message->AddRef();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->Send(id, message);
    message->Release();
}

IComponent* CreateSoundRuntime(cDescription* description)
{
    auto* d = dynamic_cast<SoundDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cSoundRuntime(d);
    component->AddRef();
    return component;
}

uint32_t ListSoundResources(cEffectCollection&, const cDescription* description, ResourceListElement* cursor,
                            uint32_t room)
{
    const auto* d = dynamic_cast<const SoundDescription*>(description);
    if (!d || d->mSoundId == kNoResource)
        return 0;
    ResourceListCursor out{cursor, room};
    uint32_t count = 0;
    out.Add(d->mSoundId, kResourceSound, count);
    return count;
}

} // namespace

uint32_t cSoundRuntime::NextInstanceId()
{
    static std::atomic<uint32_t> counter{0};
    // The counter is shared by all sounds and atomic, so two starts at once get different ids.
    // Zero is skipped on wrap-around: after 0xFFFFFFFF the sum is 0, and the loop takes 1 instead.
    uint32_t id = counter.fetch_add(1) + 1;
    while (id == 0)
        id = counter.fetch_add(1) + 1;
    return id;
}

void cSoundRuntime::Start(int32_t)
{
    if (mRunning || !mDescription)
        return;
    mElapsed = 0.0f;
    mNextPositionTime = 0.0f;
    // A parameter still at 1 is therefore not sent, while one set to another value before Start
    // goes out with the first Update.
    mLastSentParameter = 1.0f;
    const uint32_t flags = mDescription->mFlags;
    // With the owner flag, sounds that have the same owner id also share one instance id, so a
    // later message does not tell them apart.
    mInstanceId = (flags & SoundDescription::kFlagUseOwnerId) ? mDescription->mOwnerId : NextInstanceId();
    if (!Zo::Messaging::GetMessageServer())
        return;
    auto* play = new OV::MessageBasicRC(kPlayMessage, 5);
    // Only the low 32 bits of the 64-bit sound id travel in the message.
    play->SetUInt32(1, uint32_t(mDescription->mSoundId));
    play->SetUInt32(2, mInstanceId);
    play->SetUInt32(3, (flags & SoundDescription::kFlagStartA) ? 1u : 0u);
    play->SetUInt32(4, (flags & SoundDescription::kFlagStartB) ? 1u : 0u);
    SendMessage(kPlayMessage, play);
    mRunning = true;
}

void cSoundRuntime::Stop(int32_t value)
{
    if (!mRunning)
        return;
    // Cleared before the checks below, so the component counts as ended even when no stop message
    // is sent.
    mRunning = false;
    if (!(mDescription->mFlags & SoundDescription::kFlagStopMessage) || !Zo::Messaging::GetMessageServer())
        return;
    auto* stop = new OV::MessageBasicRC(kStopMessage, 2);
    stop->SetUInt32(0, mInstanceId);
    stop->SetUInt32(1, value ? 1u : 0u);
    SendMessage(kStopMessage, stop);
}

void cSoundRuntime::Update(float dt, float, FrameStatistics* statistics)
{
    if (!mDescription)
        return;
    mElapsed += dt;
    const bool server = Zo::Messaging::GetMessageServer() != nullptr;
    const float interval = mDescription->mUpdateInterval;
    // An interval of 0 or less sends no position at all. With 0.5 and a first update at 0.1 s, a
    // position goes out at once and the next is due after 0.6 s.
    if (interval > 0.0f && mElapsed > mNextPositionTime) {
        mNextPositionTime = mElapsed + interval;
        if (server) {
            auto* position = new OV::MessageBasicRC(kPositionMessage, 4);
            position->SetUInt32(0, mInstanceId);
            for (uint32_t k = 0; k < 3; ++k)
                position->SetFloat(1 + k, mPosition[k]);
            SendMessage(kPositionMessage, position);
        }
    }
    if (mParameter != mLastSentParameter) {
        // Marked as sent even without a server, so the value is not sent later unless it changes
        // again.
        mLastSentParameter = mParameter;
        if (server) {
            auto* parameter = new OV::MessageBasicRC(kParameterMessage, 2);
            parameter->SetUInt32(0, mInstanceId);
            parameter->SetFloat(1, mParameter);
            SendMessage(kParameterMessage, parameter);
        }
    }
    if (statistics)
        ++statistics->mWords[FrameStatistics::kActiveSounds];
    // The duration is the float stored in the first value after the interval.
    const float duration = std::bit_cast<float>(mDescription->mValue3);
    // The bits 0x40000000, for example, mean 2 s. A duration of 0 or less sets no limit, and the
    // sound lasts until Stop is called.
    if (duration > 0.0f && mElapsed > duration)
        Stop(1);
}

void cSoundRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    PlacedPosition(local, parent, mPosition);
}

bool cSoundRuntime::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (id != kVolumeParam || !values || count < 1)
        return false;
    mParameter = values[0];
    return true;
}

void RegisterSoundRuntimeType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[SoundDescription::kComponentType];
    // The game's sound system may have installed its creator first: it keeps the row.
    if (!entry.createInstance)
        entry.createInstance = &CreateSoundRuntime;
    // Set whoever supplied the creator, so the sound id is listed as a resource in both cases.
    entry.listResources = &ListSoundResources;
}

} // namespace Plexa
