/*
 * Runs the audio system on two sides, the game's and an audio thread's, that exchange events
 * through mHandOver. Start launches the thread and waits for the result of its initialisation.
 * From then on the game's Update reads notifications, advances the controls and hands its
 * collected events over, while the thread repeats Pass, which does the audio work and posts
 * notifications back. Events are written with BeginEvent, the Add calls and SendEvent, in that
 * order. Stop joins the thread, which takes down its own state, before the singleton's reference
 * is dropped.
 */
#include "audio/game/layer/AudioSystem.h"

#include "audio/game/layer/PlayRequest.h"
#include "audio/game/layer/SampleVoice.h"
#include "audio/game/layer/Sound.h"

#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/Group.h"
#include "audio/game/layer/ResmanProvider.h"

#include "audio/game/layer/EnginePlugins.h"
#include "audio/game/layer/MessageEvents.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/ResourceConfigurationFactory.h"

#include "audio/middleware/interface/AudioCoreInterface.h"

#include "audio/game/layer/IAudioResources.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "platform/src/core/FileSystem.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace Audio
{

namespace
{

// Start takes one reference for this pointer. Stop and a failed Start give it back only if the
// pointer still names their system; a system that was replaced has already been released by its
// successor's Start.
std::atomic<AudioSystem*> gSystem{nullptr};
std::atomic<Zo::Thread::ThreadHandle> gAudioThread{0};

} // namespace

AudioSystem::AudioSystem() : mResman(std::make_unique<ResmanProvider>())
{
    mQualityValues.reserve(20);
    tz::core::FileSystem* files = tz::core::FileSystem::Get();
    // The file system is created only when the program has none. mOwnsFileSystem remembers that,
    // so the destructor knows whether to destroy the whole file system or just remove the one
    // device added here.
    if (files == nullptr)
    {
        tz::core::FileSystemParams params;
        params.Init(0, tz::core::GetAllocator()); // two search entries of 0x400 bytes
        files = tz::core::FileSystem::Create(params);
        mOwnsFileSystem = files != nullptr;
    }
    if (files != nullptr)
        mResmanDevice = files->AddDevice(mResman.get(), 0);
}

AudioSystem::~AudioSystem()
{
    if (tz::core::FileSystem* files = tz::core::FileSystem::Get())
    {
        if (mOwnsFileSystem)
            tz::core::FileSystem::Destroy();
        else if (mResmanDevice != nullptr)
            files->RemoveDevice(mResmanDevice);
    }
    mRegistration.Remove();
    if (mStartView)
        mStartView->Release();
    if (mOwnsCore && mCore != nullptr)
    {
        ReleaseSubmixes(); // while their core lives
        if (mCoreProvider.mRelease)
            mCoreProvider.mRelease(mCoreProvider.mUser, mCore);
        mCore = nullptr;
    }
    SetConfiguration(nullptr);
    ReleaseResourceFactories();
    UnregisterFactory();
    if (mFactory)
        mFactory->Release();
    for (auto& [id, control] : mControls)
        control->Release();
    // A local copy, because a failed compare writes the value it found into its first argument.
    // The pointer is cleared only if it still names this system, so a successor stays in place.
    AudioSystem* self = this;
    gSystem.compare_exchange_strong(self, nullptr);
}

AudioSystem* AudioSystem::Get() { return gSystem.load(); }

// Starts the audio thread and waits until it has reported the outcome of Initialize. False means a
// failed start or a system that was already started. The mutex is held on the way, and the
// condition wait lets it go so that the audio thread can publish its status.
bool AudioSystem::Start()
{
    if (mStarted)
        return false;
    mStarted = true;
    Lock();
    // The caller's own handle stands here until ThreadProcedure stores that of the new thread. A
    // failed start puts zero back, which makes Flush do nothing.
    gAudioThread.store(Zo::Thread::GetCurrentThreadHandle());
    // Must be published before the thread begins, because ThreadProcedure compares Get() with its
    // own system before it initialises.
    if (AudioSystem* previous = gSystem.exchange(this))
        previous->Release();
    AddRef();
    // Read before the thread exists, since both the thread priority below and the audio thread's
    // ApplyConfiguration take their values from mConfiguration.
    LoadSystemConfiguration();
    mHandOver.ResetGameSide();
    // A plain registration: the server keeps no reference on the system.
    mRegistration.Register(Zo::Messaging::GetMessageServer(), this, kHandledMessageIds,
                           uint32_t(std::size(kHandledMessageIds)));

    Zo::Thread::ThreadParameters parameters;
    uint32_t priority = 0; // normal
    if (mConfiguration)
        mConfiguration->GetUInt32(kThreadPriorityKey, priority);
    mThreadPriority = int32_t(priority);
    parameters.mPriority = mThreadPriority; // best effort: refused priorities are no error
    parameters.mName = kThreadName;
    mStopRequest.store(false);
    // 0 is pending, 1 is running and 2 is failed. The reset comes before Begin, or it could wipe
    // out the result of a thread that finishes quickly.
    mStartStatus.store(0);
    if (mThread.Begin(&AudioSystem::ThreadProcedure, this, &parameters) == 0)
        mStartStatus.store(2);
    // The status is tested again after each wake, so a spurious wake-up simply waits once more.
    while (mStartStatus.load() == 0)
        if (mStartCondition.Wait(&mMutex) != 0 && mStartStatus.load() == 0)
            break;

    mHandles.FillGameRings();
    const bool started = mStartStatus.load() == 1;
    bool withdrawn = false;
    if (!started)
    {
        mThread.WaitForEnd();
        // The failed thread ran no Shutdown: the registrations go here.
        mRegistration.Remove();
        UnregisterFactory();
        AudioSystem* self = this;
        withdrawn = gSystem.compare_exchange_strong(self, nullptr);
        mStarted = false;
        gAudioThread.store(0);
    }
    else
        mHandOver.SetAudioThreadStarted(true);
    Unlock();
    // The singleton's reference goes only after the unlock: it may be the last one.
    if (withdrawn)
        Release();
    return started;
}

// The system owns one reference on its current list. The new list is referenced before the old one
// is released, so that setting the same object again cannot destroy it in between. Null just drops
// the current list.
void AudioSystem::SetConfiguration(IPropertyList* configuration)
{
    if (configuration)
        configuration->AddRef();
    IPropertyList* old = mConfiguration;
    mConfiguration = configuration;
    if (old)
        old->Release();
}

void AudioSystem::LoadSystemConfiguration()
{
    IAudioResources* resources = GetAudioResources();
    if (resources == nullptr)
        return; // no resource manager: the configuration stays as it is
    if (mFactory == nullptr)
    {
        mFactory = new ResourceConfigurationFactory(this);
        mFactory->AddRef();
    }
    // The factory is registered once per manager and withdrawn from the former one first. If the
    // manager refuses it, mFactoryManager stays null and the next load tries again.
    if (mFactoryManager != resources)
    {
        UnregisterFactory();
        if (resources->RegisterFactory(true, mFactory, 0))
            mFactoryManager = resources;
    }
    const Zo::ResourceKey key{kSystemConfiguration, kConfigurationType, kAudioGroup};
    IResourceObject* object = nullptr;
    IPropertyList* list = nullptr;
    // A failed load, or an object that is not a property list, leaves list null, and the current
    // configuration is then cleared rather than kept.
    if (resources->GetResource(key, &object) && object)
        list = dynamic_cast<IPropertyList*>(object);
    SetConfiguration(list);
    // SetConfiguration has taken its own reference on the list, so the one obtained from
    // GetResource can go.
    if (object)
        object->Release();
}

void AudioSystem::UnregisterFactory()
{
    if (mFactoryManager && mFactory)
        mFactoryManager->RegisterFactory(false, mFactory, 0);
    // Clearing this turns a second call into a no-op, which matters because both Stop and the
    // destructor come here.
    mFactoryManager = nullptr;
}

uint32_t AudioSystem::ThreadProcedure(void* context)
{
    AudioSystem* self = static_cast<AudioSystem*>(context);
    gAudioThread.store(Zo::Thread::GetCurrentThreadHandle());
    if (Get() != self)
        return 0;
    const bool initialized = self->Initialize();
    if (!initialized)
        self->Shutdown(); // what the failed start-up made (a middleware core among it) goes now
    // The status changes under the mutex; otherwise Start could test it, find it pending and miss
    // the signal just before it begins to wait.
    self->Lock();
    self->mStartStatus.store(initialized ? 1 : 2);
    self->Unlock();
    self->mStartCondition.Signal();
    if (!initialized)
        return 0;
    self->mCadence.Start();
    // The request is looked at between turns, so a pass that has begun is finished before Shutdown
    // runs.
    while (!self->mStopRequest.load())
        self->mCadence.Turn(&AudioSystem::Pass, self);
    self->Shutdown();
    return 0;
}

void AudioSystem::Pass(void* context, double time, double step)
{
    AudioSystem* self = static_cast<AudioSystem*>(context);
    self->UpdateAudioThread(time, step);
    self->PostUpdate();
}

// Asks the audio thread to end and waits for it. The thread runs Shutdown itself, so the
// middleware objects are taken down on the thread that set them up. The caller must not use the
// system afterwards without a reference of its own.
bool AudioSystem::Stop()
{
    if (!mStarted)
        return false;
    mStarted = false;
    Lock();
    mHandOver.ClearGameSide();
    BeginEvent(EventIds::kShutdown);
    SendEvent();
    mStopRequest.store(true);
    // Every hold of this thread is let go, so that the audio thread can take the lock in its
    // last pass, and taken again afterwards.
    const int held = mMutex.GetLockCount();
    for (int i = 0; i < held; ++i)
        Unlock();
    mThread.WaitForEnd();
    for (int i = 0; i < held; ++i)
        Lock();
    Unlock();
    mHandOver.SetAudioThreadStarted(false);
    UnregisterFactory();
    AudioSystem* self = this;
    if (gSystem.compare_exchange_strong(self, nullptr))
        Release(); // may delete this system when nobody else holds it
    return true;
}

bool AudioSystem::FillPlayRequest(PlayRequest& request, uint32_t soundId, uint32_t handle, const IPropertyList& list,
                                  const float* position)
{
    return Audio::FillPlayRequest(*this, request, soundId, handle, list, position);
}

int32_t AudioSystem::CheckVoiceLimits(PlayRequest& request) { return Audio::CheckVoiceLimits(*this, request); }

float AudioSystem::DistanceToListener(const float point[3])
{
    // Without a reference point or a position the distance is 0, the same as for a point exactly
    // at the listener. Otherwise an offset of 3, 4 and 0 gives 5.
    if (!mReferencePointValid || point == nullptr)
        return 0.0f;
    const float dx = point[0] - mReferencePoint[0], dy = point[1] - mReferencePoint[1],
                dz = point[2] - mReferencePoint[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void AudioSystem::SetReferencePoint(const float* point)
{
    mReferencePointValid = point != nullptr;
    if (point)
        std::memcpy(mReferencePoint, point, sizeof mReferencePoint);
}

bool AudioSystem::CreateSound(Sound*& out)
{
    out = new Sound(*this);
    out->AddRef();
    return true;
}

// Builds a sound under a handle that must not be in use yet. When the caller gives no list, the
// one found for soundId is used; own keeps track of that case, so that a list passed in by the
// caller is never released here.
bool AudioSystem::CreateSoundObject(uint32_t soundId, uint32_t handle, IPropertyList* list, Sound** out)
{
    if (FindSound(handle) != nullptr)
        return false;
    IPropertyList* own = nullptr;
    if (list == nullptr && GetPropertyList(soundId, kAudioGroup, own))
        list = own;
    Sound* sound = nullptr;
    if (!CreateSound(sound))
    {
        if (own)
            own->Release();
        return false;
    }
    sound->SetPropertySource(list);
    sound->SetTemplateId(soundId);
    sound->SetHandle(handle);
    if (own)
        own->Release();
    if (!sound->Acquire())
    {
        sound->Release();
        return false;
    }
    // A caller that passes out gets a reference of its own and must release it. The reference from
    // CreateSound is dropped on success and failure alike.
    if (out)
    {
        sound->AddRef();
        *out = sound;
    }
    sound->Release();
    return true;
}

bool AudioSystem::StopSound(uint32_t handle, bool immediate)
{
    auto* sound = dynamic_cast<Sound*>(FindSound(handle));
    if (sound == nullptr)
        return false;
    sound->Stop(2, immediate);
    return true;
}

bool AudioSystem::PauseSound(uint32_t handle, int32_t context, bool paused, float fade, bool force)
{
    auto* sound = dynamic_cast<Sound*>(FindSound(handle));
    return sound != nullptr && sound->PauseContext(paused, context, fade, force);
}

bool AudioSystem::SetSoundGain(uint32_t handle, float gain)
{
    ISound* sound = FindSound(handle);
    if (sound == nullptr || sound->GetPropertyTarget() == nullptr)
        return false;
    sound->GetPropertyTarget()->SetFloat(0x25DF0108, gain, 1);
    return true;
}

bool AudioSystem::SetSoundPosition(uint32_t handle, float x, float y, float z)
{
    ISound* sound = FindSound(handle);
    if (sound == nullptr || sound->GetPropertyTarget() == nullptr)
        return false;
    IPropertyTarget* target = sound->GetPropertyTarget();
    target->SetFloat(0x050C5D67, x, 1);
    target->SetFloat(0x050C5D66, y, 1);
    target->SetFloat(0x050C5D65, z, 1);
    return true;
}

bool AudioSystem::SetSoundData(uint32_t handle, uint32_t id, const void* data, uint32_t size)
{
    auto* sound = dynamic_cast<Sound*>(FindSound(handle));
    return sound != nullptr && sound->SetString(id, static_cast<const char*>(data), size);
}

bool AudioSystem::CreateTimer(uint32_t id, const char*)
{
    ITimer* existing = nullptr;
    if (FindTimer(id, existing))
    {
        // FindTimer hands out a reference even for this mere test of existence, so it has to be
        // given back.
        existing->Release();
        return false;
    }
    FloatParameter* parameter = FloatParameter::Create(this);
    if (parameter == nullptr)
        return false;
    parameter->SetId(id);
    parameter->AddRef();
    const bool added = mRegistries.AddTimer(id, parameter);
    parameter->Release(); // the table holds it now, or nobody does
    return added;
}

// Makes a voice with the function registered for its type, such as the one Initialize registers
// for SampleVoice::kVoiceType. On success the caller owns a reference; for an unknown type or a
// failed creation out is null.
bool AudioSystem::CreateVoiceObject(uint32_t type, IVoice*& out)
{
    out = nullptr;
    const auto at = mVoiceTypes.find(type);
    if (at == mVoiceTypes.end() || at->second == nullptr)
        return false;
    out = at->second(*this);
    if (out == nullptr)
        return false;
    out->AddRef();
    return true;
}

// The game's step for one frame. Notifications are read first, even when nothing can be handed
// over. Changed controls are written as events before the hand-over, so that their values travel
// with this frame's batch.
void AudioSystem::Update(float step)
{
    mHandOver.TakeNotifications();
    mHandOver.ReadNotifications(
        mSettings.mNotificationSlice,
        [](void* context, EventView& notification) { static_cast<AudioSystem*>(context)->HandleNotification(notification); },
        this);
    ++mFrameCounter;
    if (!mHandOver.CanHandOver())
        return; // the events, and the changes of the controls, wait for a later frame
    for (auto& [id, control] : mControls)
    {
        control->Advance(step, mFrameCounter);
        if (control->HasChanged())
        {
            control->MarkSent(mFrameCounter);
            SendControlValue(*control);
        }
    }
    mHandOver.HandOverToAudio();
}

void AudioSystem::SetListener(uint32_t index, const float position[3], const float orientation[9])
{
    if (index >= kListeners)
        return;
    Listener& listener = mGameListeners[index];
    // The game's copy changes at once and is what GetListenerPosition returns. The copy in
    // mAudioListeners is not touched here; the audio side is told through the event below.
    std::memcpy(listener.mPosition, position, sizeof listener.mPosition);
    std::memcpy(listener.mOrientation, orientation, sizeof listener.mOrientation);
    uint32_t words[9];
    BeginEvent(kListenerEvent);
    AddInt(kListenerIndexRecord, int32_t(index));
    // The floats travel as raw 32-bit words, and memcpy keeps their bits without breaking the
    // aliasing rules. 12 bytes fill the first three words for the position, and 36 fill all nine
    // for the orientation.
    std::memcpy(words, position, 12);
    AddVector(kListenerPositionRecord, words);
    std::memcpy(words, orientation, 36);
    AddMatrix(kListenerOrientationRecord, words);
    SendEvent();
}

const float* AudioSystem::GetListenerPosition(uint32_t index)
{
    return index < kListeners ? mGameListeners[index].mPosition : nullptr;
}

// Reads the audio side's copy, unlike GetListenerPosition, so it can lag behind the last
// SetListener. Either output may be null, and an index out of range leaves both untouched.
void AudioSystem::GetListener(uint32_t index, float position[3], float orientation[9])
{
    if (index >= kListeners)
        return;
    if (position)
        std::memcpy(position, mAudioListeners[index].mPosition, 12);
    if (orientation)
        std::memcpy(orientation, mAudioListeners[index].mOrientation, 36);
}

const float* AudioSystem::GetAudioListenerPosition(uint32_t index)
{
    return index < kListeners ? mAudioListeners[index].mPosition : nullptr;
}

void AudioSystem::SendControlValue(IControl& control)
{
    BeginEvent(kControlValueEvent);
    AddInt(RecordIds::kHandle, int32_t(control.GetId()));
    AddFloat(RecordIds::kValue, control.GetValue());
    SendEvent();
}

// Refuses a null or invalid control and an id already in the map, whose present control stays;
// try_emplace tests and inserts in one step. The added event is sent ahead of the first value, so
// that the audio side hears of the control before it gets a value for it.
bool AudioSystem::AddControl(IControl* control)
{
    if (control == nullptr || !control->IsValid() || !mControls.try_emplace(control->GetId(), control).second)
        return false;
    control->AddRef();
    BeginEvent(kControlAddedEvent);
    AddInt(RecordIds::kHandle, int32_t(control->GetId()));
    SendEvent();
    SendControlValue(*control);
    return true;
}

bool AudioSystem::RemoveControl(IControl* control)
{
    if (control == nullptr)
        return false;
    const auto at = mControls.find(control->GetId());
    if (at == mControls.end())
        return false;
    IControl* held = at->second;
    // The match is by id alone, so the reference released is that of the map's own entry. The
    // entry is erased first, so that a control destroyed by the Release can no longer be found.
    mControls.erase(at);
    held->Release();
    return true;
}

bool AudioSystem::FindControl(uint32_t id, IControl*& out)
{
    const auto at = mControls.find(id);
    if (at == mControls.end())
        return false;
    out = at->second;
    // This reference belongs to the caller, who must release it.
    out->AddRef();
    return true;
}

// Controls are detached while all of them are still in the map. The swap then empties the map
// before the first Release, so a control that calls RemoveControl on its way out finds no entry
// and cannot disturb the loop.
void AudioSystem::ReleaseControls()
{
    for (auto& [id, control] : mControls)
        control->Detach();
    std::map<uint32_t, IControl*> controls;
    controls.swap(mControls);
    for (auto& [id, control] : controls)
        control->Release();
}

void AudioSystem::Flush()
{
    if (gAudioThread.load() == 0)
        return;
    mHandOver.Flush();
}

void AudioSystem::PostUpdate()
{
    mPassBegun = false;
    mFailedThisPass.clear();
    mPassCounter.fetch_add(1);
    // While an earlier batch still waits for the game, nothing is posted and the watched values
    // are not reported; a later pass does both.
    if (!mHandOver.ToGamePending())
    {
        ReportWatchedValues();
        mHandOver.PostNotifications();
    }
    // Takes the system down without ending the thread, whose loop heeds only mStopRequest. The
    // flag is cleared first, so one request leads to one Shutdown.
    if (mShutdownRequest)
    {
        mShutdownRequest = false;
        Shutdown();
    }
}

namespace
{

constexpr uint32_t kSoundMessage = 0x03A127DC;
constexpr uint32_t kForwardedMessageEvent = 0x045022F5;
constexpr uint32_t kForwardedMessageRecord = 0x04502316;
constexpr uint32_t kNotificationTypeRecord = 0x03A0FCE5;
// A sound message uses just the first of these records, a forwarded message all four.
constexpr uint32_t kValueRecords[4] = {0x039E3C9F, 0x039E3CA6, 0x039E3CAA, 0x039E3CB1};

// Sends a message of plain numbers to the program's handlers; nothing without a server.
void SendNumbers(uint32_t messageId, const int32_t* values, uint32_t count)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (server == nullptr)
        return;
    auto* message = new OV::MessageBasicRC(messageId, count);
    message->AddRef();
    for (uint32_t i = 0; i < count; ++i)
        message->SetInt32(i, values[i]);
    server->Send(messageId, message);
    message->Release();
}

} // namespace

// Called from Update on the game side, once for each notification read. Some kinds become messages
// to the program, others change what mHandles records, and unknown ids are ignored.
void AudioSystem::HandleNotification(EventView& notification)
{
    int32_t handle = 0;
    switch (notification.mEventId)
    {
    case kNotificationEvent:
    {
        int32_t values[3] = {0, 0, 0}; // type, handle, b
        notification.GetInt(kNotificationTypeRecord, values[0]);
        notification.GetInt(RecordIds::kHandle, values[1]);
        notification.GetInt(kValueRecords[0], values[2]);
        SendNumbers(kSoundMessage, values, 3);
        // The end of a sound can arrive inside this general notification or as one of its own.
        // Both lead to SoundEnded, but only this form also sends the program a message.
        if (uint32_t(values[0]) == kSoundEndedNotification)
            mHandles.SoundEnded(uint32_t(values[1]));
        return;
    }
    case kSoundEndedNotification:
        if (notification.GetInt(RecordIds::kHandle, handle))
            mHandles.SoundEnded(uint32_t(handle));
        return;
    case PropertyTargets::kWatchedValueNotification:
    {
        int32_t propertyId = 0;
        float value = 0.0f;
        // All three records must be present, so an incomplete notification cannot store a zero
        // value or write under handle 0 by default.
        if (notification.GetInt(RecordIds::kHandle, handle) && notification.GetInt(RecordIds::kPropertyId, propertyId) &&
            notification.GetFloat(RecordIds::kValue, value))
            mHandles.RecordVoiceProperty(uint32_t(handle), uint32_t(propertyId), value);
        return;
    }
    case kForwardedMessageEvent:
    {
        int32_t messageId = 0;
        int32_t values[4] = {0, 0, 0, 0};
        notification.GetInt(kForwardedMessageRecord, messageId);
        for (uint32_t i = 0; i < 4; ++i)
            notification.GetInt(kValueRecords[i], values[i]);
        SendNumbers(uint32_t(messageId), values, 4);
        return;
    }
    default:
        return;
    }
}

bool AudioSystem::GetVoiceProperty(uint32_t handle, uint32_t propertyId, float& out)
{
    return mHandles.GetVoiceProperty(handle, propertyId, out);
}

// These calls forward to whichever buffer GetEventBuffer returns at that moment, so an event must
// be begun, filled and ended against the same buffer.
void AudioSystem::BeginEvent(uint32_t eventId) { GetEventBuffer().BeginEvent(eventId); }
uint32_t AudioSystem::AddFloat(uint32_t id, float value) { return GetEventBuffer().AddFloat(id, value); }
uint32_t AudioSystem::AddInt(uint32_t id, int32_t value) { return GetEventBuffer().AddInt(id, value); }
uint32_t AudioSystem::AddString(uint32_t id, const char* text, uint32_t length)
{
    return GetEventBuffer().AddString(id, text, length);
}
uint32_t AudioSystem::AddWideString(uint32_t id, const char16_t* text, uint32_t length)
{
    return GetEventBuffer().AddWideString(id, text, length);
}
uint32_t AudioSystem::AddWord(uint32_t id, uintptr_t value) { return GetEventBuffer().AddWord(id, value); }
uint32_t AudioSystem::AddBlob(uint32_t id, const void* bytes, uint32_t length)
{
    return GetEventBuffer().AddBlob(id, bytes, length);
}
uint32_t AudioSystem::AddVector(uint32_t id, const uint32_t words[3]) { return GetEventBuffer().AddVector(id, words); }
uint32_t AudioSystem::AddMatrix(uint32_t id, const uint32_t words[9]) { return GetEventBuffer().AddMatrix(id, words); }
uint32_t AudioSystem::AddKey(uint32_t id, uint32_t instance, uint32_t type, uint32_t group)
{
    return GetEventBuffer().AddKey(id, instance, type, group);
}

void AudioSystem::SendEvent()
{
    EventBuffer& buffer = GetEventBuffer();
    if (!buffer.HasOpenEvent())
        return;
    // OnEventSent gets its view while the event is complete but still open, because the view is
    // one of the open event and EndEvent closes it.
    OnEventSent(buffer.ViewOpenEvent());
    buffer.EndEvent();
}

void AudioSystem::CancelEvent() { GetEventBuffer().CancelEvent(); }

uint32_t AudioSystem::HashName(const char* text)
{
    // Letters are lowered as they are hashed, so names that differ only in case share an id:
    // "Symbols" and "symbols" are the same key.
    return Zo::StdC::FNV1HashString8(text, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

uint32_t AudioSystem::HashWideName(const char16_t* text)
{
    // Converting to 8-bit text first gives a wide name the same id as its narrow spelling.
    return HashName(::ConvertToString8(text).c_str());
}

bool AudioSystem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    // Only messages of this class can be read. For another class, or one that BeginMessageEvent
    // turns down, nothing is sent and the result is false.
    if (basic == nullptr || !BeginMessageEvent(GetEventBuffer(), messageId, *basic))
        return false;
    SendEvent();
    return true;
}

int32_t AudioSystem::AddRef() { return ++mHandlerRefCount; }

int32_t AudioSystem::Release()
{
    if (--mHandlerRefCount > 0)
        return mHandlerRefCount;
    mHandlerRefCount = 1; // a Release during destruction deletes nothing twice
    delete this;
    return 0;
}

} // namespace Audio

namespace Audio
{

// The clock is the core's mix time, and it reads 0 while there is no core.
double AudioSystem::GetTime() { return mCore ? mCore->MixTime() : 0.0; }

void AudioSystem::RegisterPlugins() { RegisterEnginePlugins(mCore); }

bool AudioSystem::QueryFloat(uint32_t, float&) { return false; }

void AudioSystem::AddToGroupByHandle(uint32_t groupId, uint32_t handle)
{
    if (IPropertyTarget* target = FindTarget(handle))
        AddToGroup(groupId, target);
}

bool AudioSystem::CreateGroup(uint32_t id)
{
    if (FindGroup(id) != nullptr)
        return false;
    Group* group = new Group(id, this);
    group->AddRef();
    const bool registered = mRegistries.RegisterGroup(group);
    group->Release(); // the registry holds it now, or nobody does
    return registered;
}

bool AudioSystem::AddToGroup(uint32_t groupId, IPropertyTarget* member)
{
    if (member == nullptr)
        return false;
    IGroup* group = FindGroup(groupId);
    // A missing group is made on first use and then looked up again, because CreateGroup tells
    // only whether it was registered.
    if (group == nullptr && CreateGroup(groupId))
        group = FindGroup(groupId);
    return group != nullptr && group->AddMember(member);
}

void AudioSystem::RemoveFromGroupByHandle(uint32_t groupId, uint32_t handle)
{
    if (IPropertyTarget* target = FindTarget(handle))
        RemoveFromGroup(groupId, target);
}

void AudioSystem::ResetInstanceCounts()
{
    mHandles.ResetInstanceCounts();
    for (uint32_t& counter : mCategoryCounters)
        counter = 0;
}

// Changes the count kept for the sound's id and tells whether there was room beforehand. With
// polyphony 2 and a delta of 1, counts of 1 and 2 after the change mean 0 and 1 before, so both
// pass; a count of 3 means 2 before and fails. The count has changed even when the answer is then
// false. A sound with a parent is refused without being counted.
bool AudioSystem::AcquireInstance(ISound* sound, int32_t delta)
{
    if (sound == nullptr || sound->GetParentSound() != nullptr)
        return false;
    const int32_t after = AddInstanceCount(sound->GetSoundId(), delta);
    // Subtracted as unsigned numbers, where wrapping is defined, because a signed overflow would
    // not be.
    const int32_t before = int32_t(uint32_t(after) - uint32_t(delta));
    return before < sound->GetPolyphony();
}

// Each output may be null. The values are not copied: the pointer leads into mQualityValues and is
// valid only until that vector reallocates or is cleared.
void AudioSystem::GetQualityValues(int32_t* level, const uint32_t** values, uint32_t* count)
{
    if (level)
        *level = mSettings.mQualityLevel;
    if (values)
        *values = mQualityValues.data();
    if (count)
        *count = uint32_t(mQualityValues.size());
}

void AudioSystem::BeginUpdatePass(float step, uint32_t passCounter)
{
    // Only the first call in a pass reaches the registries; PostUpdate clears the flag for the
    // next one.
    if (mPassBegun)
        return;
    mPassBegun = true;
    mRegistries.BeginPass(step, passCounter);
}

} // namespace Audio

namespace Audio
{

namespace
{

constexpr uint32_t kStealFlagKey = 0x7188E63E;
constexpr uint32_t kSampleRateKey = 0x06A371E0;
constexpr uint32_t kUpdateSliceKey = 0xED9F3A3D;
constexpr uint32_t kEventSliceKey = 0xDCDF5A2D;
constexpr uint32_t kNotificationSliceKey = 0xE25CE39D;
constexpr uint32_t kOutputModeProperty = 0x0435B383;
constexpr uint32_t kSampleRateProperty = 0x06A371E0;
constexpr uint32_t kQualityLevelProperty = 0x6DF5822D;

} // namespace

bool AudioSystem::GetSystemProperty(uint32_t id, float& out) const
{
    const auto at = mSystemProperties.find(id);
    if (at == mSystemProperties.end())
        return false;
    out = at->second;
    return true;
}

// Carries values from mConfiguration into mSettings, the system properties, the groups and the
// sample cache. Any key but that of the system configuration counts as success and changes
// nothing; false means that no configuration is held.
bool AudioSystem::ApplyConfiguration(const Zo::ResourceKey& key)
{
    if (!(key == Zo::ResourceKey{kSystemConfiguration, kConfigurationType, kAudioGroup}))
        return true;
    const IPropertyList* c = mConfiguration;
    if (c == nullptr)
        return false;
    AudioSettings& s = mSettings;
    bool flag = false;
    if (c->GetBool(kStealFlagKey, flag))
        s.mStealFlag = flag;
    c->GetFloat(HashName("focusfadetime"), s.mMuteFadeTime);
    LoadAggregation();

    const ZoVariant* symbols = nullptr;
    // Only an array of 8-bit strings is accepted, because the cast below reads the data as
    // std::string objects and would misread any other type.
    if (c->FindValueConst(HashName("symbols"), symbols) && symbols && symbols->GetType() == kVariantTypeString8 &&
        (symbols->GetFlags() & kVariantFlagArray) && symbols->GetDataPtr())
    {
        const auto* texts = static_cast<const std::string*>(symbols->GetDataPtr());
        for (uint32_t i = 0; i < symbols->GetCount(); ++i)
            RegisterName(HashName(texts[i].c_str()), texts[i].c_str());
    }
    uint32_t count = 0;
    const Zo::ResourceKey* groups = nullptr;
    // Only the instance part of each key is used, as the group's id. CreateGroup refuses an id
    // that exists, so applying the configuration again makes no duplicates.
    if (c->GetKeyArray(ResourceConfiguration::kGroups, count, groups))
        for (uint32_t i = 0; i < count; ++i)
            CreateGroup(groups[i].mInstance);

    std::string mode;
    // "5.1" sets the property to 3. An unknown text still sets it, to the 1 of stereo, while a
    // failed read leaves it alone.
    if (c->GetString8(HashName("dacoutputmode"), mode))
        SetSystemProperty(kOutputModeProperty, OutputModeOfText(mode.c_str()));
    float rate = 0.0f;
    if (c->GetFloat(kSampleRateKey, rate))
        SetSystemProperty(kSampleRateProperty, rate);
    SetSystemProperty(kQualityLevelProperty, float(s.mQualityLevel));

    c->GetUInt32(HashName("streampoolnumstreams"), s.mStreamCount);
    c->GetUInt32(HashName("streampoolbuffersize"), s.mStreamBufferSize);
    c->GetUInt32(HashName("streampoolmaxrequests"), s.mStreamRequests);
    c->GetUInt32(HashName("RemoveMostFrequentlyUnusedTimeSliceUSec"), s.mCacheEvictionSlice);
    float age = 0.0f;
    // Read into a float first because the setting is a double, which GetFloat cannot fill
    // directly.
    if (c->GetFloat(HashName("RemoveIfOlderThanSeconds"), age))
        s.mCacheMaxAge = age;
    uint32_t megabytes = 0;
    if (c->GetUInt32(HashName("BinaryResourceCacheSizeMB"), megabytes))
    {
        // Widened before the multiplication: 4096 megabytes are 4294967296 bytes, which would wrap
        // to 0 in 32 bits.
        s.mCacheSizeBytes = uint64_t(megabytes) * 1048576u;
        if (s.mCacheDisabled)
            s.mCacheSizeBytes = 0;
    }
    c->GetUInt32(kUpdateSliceKey, s.mUpdateSlice);
    c->GetUInt32(kEventSliceKey, s.mEventSlice);
    c->GetUInt32(kNotificationSliceKey, s.mNotificationSlice);
    // Comes after the reads above, so that the cache is given the new eviction slice, age and
    // size.
    mSampleCache.Configure(s);
    return true;
}

// ApplyConfiguration does not read the voice limits, so this has to be called as well for a
// configuration's limits to take effect.
void AudioSystem::ReadVoiceLimits()
{
    if (mConfiguration)
        mSettings.ReadVoiceLimits(*mConfiguration);
}

} // namespace Audio
