// Audio::AudioSystem: the engine's audio layer and its "AudioSystem" thread.
//
// The game thread sends events (an event id with typed records) through the event operations;
// once a frame `Update` hands them to the audio thread and reads back its notifications. The
// audio thread runs one pass about every 20 ms. At most one system runs; `Get` returns it, or
// null while audio is off, and callers skip their audio work then. The system mutex is
// recursive and guards only the hand-over of buffers and the start handshake.
//
// The virtual operations keep the order in which the layer numbers them; operations of later
// parts of the layer join at their places.
#pragma once

#include "audio/game/layer/Control.h"
#include "audio/game/layer/AudioSettings.h"
#include "audio/game/layer/EventHandOver.h"
#include "audio/game/layer/ObjectRegistries.h"
#include "audio/game/layer/PassCadence.h"
#include "audio/game/layer/Playlist.h"
#include "audio/game/layer/PropertyTargets.h"
#include "audio/game/layer/ResourceIndexes.h"
#include "audio/game/layer/SampleCache.h"
#include "audio/game/layer/SoundHandles.h"
#include "audio/game/layer/SoundList.h"
#include "audio/game/layer/SubmixList.h"
#include "audio/game/layer/UpdateList.h"

#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/thread/Condition.h"
#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/thread/Thread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class IResourceFactory;

namespace tz::core
{
class FileDevice;
}

namespace tz::audio::core
{
class IAudioCore;
class StreamPoolRef;
}

namespace Audio
{

class IAudioLoadRequest;
class IAudioResources;

class IPropertyList;
class IListedSound;
class IVoice;
class Sound;
struct PlayRequest;
class ResmanProvider;
class ResourceConfigurationFactory;

// The system is also the program's handler of the seven sound messages. Its handler count
// starts at 0; the singleton holds one reference from Start to Stop, and an owner that keeps
// the object past Stop holds one of its own. The Release that drops the last reference deletes
// the system.
class AudioSystem : public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kThreadName = "AudioSystem";
    // The notification of a finished sound and its handle record.
    static constexpr uint32_t kSoundEndedNotification = 0x03A129EE;
    // The "system" audio configuration and the key of the audio thread's priority in it.
    static constexpr uint32_t kSystemConfiguration = 0xE611314A;
    static constexpr uint32_t kConfigurationType = 0x02B9F662;
    static constexpr uint32_t kAudioGroup = 0x021407EE;
    static constexpr uint32_t kThreadPriorityKey = 0x090A770D;

    AudioSystem();
    virtual ~AudioSystem();

    static constexpr uint32_t kControlAddedEvent = 0x0399197F;
    static constexpr uint32_t kControlValueEvent = 0x03991984;
    static constexpr uint32_t kListenerEvent = 0x03992099;
    static constexpr uint32_t kListenerIndexRecord = 0x0490D2EB;
    static constexpr uint32_t kListenerPositionRecord = 0x03ABAFAE;
    static constexpr uint32_t kListenerOrientationRecord = 0x039E41FC;
    static constexpr uint32_t kListeners = 3;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The running system, or null.
    static AudioSystem* Get();

    // Starts the audio thread; true when its start-up succeeded. The handle rings are filled
    // either way. False on a system already started.
    virtual bool Start();
    // Sends the shutdown event, lets the thread end after its pass and withdraws the system;
    // false when it was not started.
    virtual bool Stop();
    // The game thread's frame: takes notifications, then hands the frame's events over.
    virtual void Update(float step);

    // The game-side listener (index 0 to 2) is stored and sent to the audio thread.
    virtual void SetListener(uint32_t index, const float position[3], const float orientation[9]);
    virtual const float* GetListenerPosition(uint32_t index);

    // Controls by id: added when valid and new (its value is sent at once), removed, found
    // (with a reference for the caller), and all let go.
    virtual bool AddControl(IControl* control);
    virtual bool RemoveControl(IControl* control);

    virtual uint32_t AllocateVoiceHandle() { return mHandles.AllocateVoiceHandle(); }
    virtual uint32_t AllocateReservedHandle() { return mHandles.AllocateReservedHandle(); }
    virtual bool IsHandleActive(uint32_t id) { return mHandles.IsHandleActive(id); }
    virtual void ReleaseReservedHandle(uint32_t id) { mHandles.ReleaseReservedHandle(id); }
    virtual bool GetVoiceProperty(uint32_t handle, uint32_t propertyId, float& out);
    virtual bool FindControl(uint32_t id, IControl*& out);

    // Event writing on the game outgoing buffer; each Add returns the new record count.
    virtual void BeginEvent(uint32_t eventId);
    virtual uint32_t AddFloat(uint32_t id, float value);
    virtual uint32_t AddInt(uint32_t id, int32_t value);
    virtual uint32_t AddString(uint32_t id, const char* text, uint32_t length = 0);
    virtual uint32_t AddWideString(uint32_t id, const char16_t* text, uint32_t length = 0);
    virtual uint32_t AddWord(uint32_t id, uintptr_t value);
    virtual uint32_t AddBlob(uint32_t id, const void* bytes, uint32_t length);
    virtual uint32_t AddVector(uint32_t id, const uint32_t words[3]);
    virtual uint32_t AddMatrix(uint32_t id, const uint32_t words[9]);
    // Shows the open event to OnEventSent, then closes it.
    virtual void SendEvent();
    virtual void CancelEvent();
    // Hands the events over at once and waits until the audio thread has read them.
    virtual void Flush();
    virtual EventBuffer& GetEventBuffer() { return mHandOver.GameOutgoing(); }

    // Audio-thread start-up and shut-down (see AudioStartUp). Initialize makes the middleware
    // core through the core provider (unless a core was given), the stream pool, the indexes,
    // the submixes and the output stage; false without a core or without the master's "Sub0"
    // and "Dac0", which keeps the system off. Shutdown undoes it all, so that the system can be
    // initialised again.
    virtual bool Initialize();
    virtual void Shutdown();
    // How the start-up makes and releases the middleware core.
    struct CoreProvider
    {
        tz::audio::core::IAudioCore* (*mCreate)(void* user, uint32_t size) = nullptr;
        void (*mRelease)(void* user, tz::audio::core::IAudioCore* core) = nullptr;
        void* mUser = nullptr;
    };
    void SetCoreProvider(const CoreProvider& provider) { mCoreProvider = provider; }
    static constexpr uint32_t kCoreSize = 128000;
    static constexpr uint32_t kStreamPoolName = 0x2EA8FB98; // "default"
    static constexpr uint32_t kMasterSubmixId = 0xF1CC1687;
    // The update list: added with a reference; removed (null does nothing) with the cursor
    // moved on when it stood at the object.
    virtual void AddUpdatable(IUpdatable* object) { mUpdateList.Add(object); }
    virtual void RemoveUpdatable(IUpdatable* object) { mUpdateList.Remove(object); }

    // The audio-side listener copies (origin and identity until a listener event arrives).
    virtual void GetListener(uint32_t index, float position[3], float orientation[9]);
    virtual const float* GetAudioListenerPosition(uint32_t index);

    virtual bool SetTargetFloat(uint32_t handle, uint32_t propertyId, float value, uint32_t flag)
    {
        return mTargets.SetTargetFloat(handle, propertyId, value, flag);
    }
    virtual void SetAllTargetsFloat(uint32_t propertyId, float value, uint32_t flag)
    {
        mTargets.SetAllTargetsFloat(propertyId, value, flag);
    }
    virtual bool HasTarget(uint32_t handle) { return mTargets.HasTarget(handle); }
    virtual uint32_t AllocateInternalHandle() { return mHandles.AllocateInternalHandle(); }
    virtual uint32_t GetOutputChannels() { return mOutputChannels; }
    virtual void Lock() { mMutex.Lock(); }
    virtual void Unlock() { mMutex.Unlock(); }
    virtual bool IsLocked() { return mMutex.GetLockCount() > 0; }
    // The middleware core's clock in seconds; 0 without a core.
    virtual double GetTime();

    // One audio pass (see AudioUpdate): the handed-over events within the event slice, the mute
    // state, the update list within the update slice (a pass may span several calls), one step
    // of the sample cache's eviction and the pending notifications, handled and sent on.
    virtual void UpdateAudioThread(double time, double step);
    // The pending notifications, until none is left: stops and handle returns run here, and
    // each one but the deferred stop goes to the game as a notification event.
    void HandlePendingNotifications();
    static constexpr uint32_t kNotificationEvent = 0x03A0FCCE;
    // End of a pass: notifications go to the game; a requested shutdown runs.
    virtual void PostUpdate();

    // A float parameter of this system for the control id, unless the id has one; the name is
    // not used. True when one was made.
    virtual bool CreateTimer(uint32_t id, const char* name);
    virtual void ReleaseTimers() { mRegistries.ReleaseTimers(); }
    virtual bool SetTimer(uint32_t id, float value) { return mRegistries.SetTimer(id, value); }
    // The timer of a control id, with a reference for the caller.
    virtual bool FindTimer(uint32_t id, ITimer*& out) { return mRegistries.FindTimer(id, out); }
    // The symbol table: the text of an id, or null; the first text registered for an id stays.
    virtual void RegisterName(uint32_t id, const char* text) { mRegistries.RegisterName(id, text); }
    virtual const char* FindName(uint32_t id) { return mRegistries.FindName(id); }

    virtual uint32_t HashWideName(const char16_t* text);
    virtual uint32_t HashName(const char* text);
    virtual uint32_t FindAggregation(uint32_t id) { return mRegistries.FindAggregation(id); }
    // A system property by id (output mode, sample rate, quality level and others); kept
    // by id, the output mode and sample rate also in their members.
    virtual bool SetSystemProperty(uint32_t id, float value);
    // A value of the game by id; the base knows none.
    virtual bool QueryFloat(uint32_t id, float& out);

    // Groups: members are found by handle; a missing target changes nothing. Adding to a group
    // that does not exist yet makes it; removing from one changes nothing.
    virtual void AddToGroupByHandle(uint32_t groupId, uint32_t handle);
    virtual bool AddToGroup(uint32_t groupId, IPropertyTarget* member);
    virtual void RemoveFromGroupByHandle(uint32_t groupId, uint32_t handle);
    virtual bool RemoveFromGroup(uint32_t groupId, IPropertyTarget* member)
    {
        return mRegistries.RemoveFromGroup(groupId, member);
    }
    virtual void RemoveFromAllGroups(IPropertyTarget* member) { mRegistries.RemoveFromAllGroups(member); }
    virtual void NotifyAllGroups(uint32_t a, uint32_t b) { mRegistries.NotifyAllGroups(a, b); }
    virtual IGroup* FindGroup(uint32_t id) { return mRegistries.FindGroup(id); }
    // Makes and registers the group of an id; false, keeping the first, when it exists.
    virtual bool CreateGroup(uint32_t id);
    virtual bool ReleaseGroup(uint32_t id) { return mRegistries.ReleaseGroup(id); }

    // Game-thread handling of one notification.
    virtual void HandleNotification(EventView& notification);
    // Audio-thread handling of one event (see EventDispatch); false only for a failed start.
    virtual bool HandleEvent(EventView& event);
    // Every event is shown here first; the base does nothing.
    virtual void OnEventReceived(const EventView&) {}
    // Every sound in the sound list, last first, stops with kind 3 and the flag.
    virtual void StopAllSounds(bool immediate);
    // The preload of a list of ids: each id's "samples" keys, or the id itself without a list.
    virtual void PreloadSounds(const uint8_t* ids, uint32_t size);

    // ---- play requests and voices (see PlayRequest)
    virtual bool FillPlayRequest(PlayRequest& request, uint32_t soundId, uint32_t handle, const IPropertyList& list,
                                 const float* position);
    virtual int32_t CheckVoiceLimits(PlayRequest& request);
    // The voice factory: a creation function by voice type. Initialize registers the sample
    // voice; a later registration of a type replaces the earlier one.
    using VoiceCreator = IVoice* (*)(AudioSystem& system);
    void RegisterVoiceType(uint32_t type, VoiceCreator create) { mVoiceTypes[type] = create; }
    // A new voice of the type with a reference for the caller; false for a type not registered.
    virtual bool CreateVoiceObject(uint32_t type, IVoice*& out);

    // ---- the sound list (see SoundList)
    virtual void OrderSounds() { mSoundList.OrderSounds(); }
    virtual bool FindStealCandidate(const PlayRequest& request, IListedSound*& out)
    {
        return mSoundList.FindStealCandidate(request, out);
    }
    virtual bool FindJoinableSound(IListedSound* sound, IListedSound*& out)
    {
        return mSoundList.FindJoinableSound(sound, out);
    }
    virtual bool FindOldestInstance(uint32_t soundId, uint32_t exceptHandle, bool skipPaused, IListedSound*& out)
    {
        return mSoundList.FindOldestInstance(soundId, exceptHandle, skipPaused, out);
    }
    virtual bool FindFarthestInstance(uint32_t soundId, uint32_t exceptHandle, bool skipPaused, IListedSound* start,
                                      IListedSound*& out)
    {
        return mSoundList.FindFarthestInstance(soundId, exceptHandle, skipPaused, start, out);
    }
    virtual bool SetPaused(uint32_t reason, bool paused) { return mSoundList.SetPaused(reason, paused); }
    virtual void ApplyMute(bool muted, bool immediate) { mSoundList.ApplyMute(muted, immediate); }
    // The distance from the reference point set by the game, or 0 without one.
    virtual float DistanceToListener(const float point[3]);
    void SetReferencePoint(const float* point);
    // The reference point set by the game, or null without one.
    const float* GetReferencePoint() const { return mReferencePointValid ? mReferencePoint : nullptr; }
    SoundList& Sounds() { return mSoundList; }

    // ---- starting sounds (see SoundStart)
    // Whether a sound now plays for the handle: one it already has (handed out), or a new one
    // that passed its probability, quality level, play request and voice limits (stealing or
    // re-triggering a victim when the limits say so), listed in its place, paused with its
    // groups and placed at the position. With out, the sound is given with a reference.
    virtual bool StartSound(uint32_t soundId, uint32_t handle, IPropertyList* list, const float* position,
                            Sound** out);
    // StartSound, then the sound plays from the start time. A failure marks the id for the rest
    // of the pass (later starts of it fail at once) and stops the handle's sound.
    virtual bool StartSoundById(uint32_t soundId, uint32_t handle, IPropertyList* list, double startTime);
    // The name read as key text (group!instance.type, names hashed); its instance is the id.
    virtual bool StartSoundByName(const char* name, uint32_t handle, IPropertyList* list, double startTime);
    // The start event's handling: the id (or hashed name), position and own list from its
    // records; its float and block records go to the sound, which then plays at its start time.
    virtual bool StartSoundFromEvent(EventView& event, uint32_t handle);
    bool FailedThisPass(uint32_t soundId) const { return mFailedThisPass.count(soundId) != 0; }
    void MarkFailedThisPass(uint32_t soundId) { mFailedThisPass.insert(soundId); }
    // The groups paused by the game, in the order they were paused.
    std::vector<uint32_t>& PausedGroups() { return mPausedGroups; }

    // ---- sounds
    // A new sound with a reference for the caller.
    virtual bool CreateSound(Sound*& out);
    // A sound of the template under the handle with the given list (or the template's own),
    // acquired and registered; with out, given with a reference. False for a handle in use.
    virtual bool CreateSoundObject(uint32_t soundId, uint32_t handle, IPropertyList* list, Sound** out);
    // The sound of the handle stops with reason 2; false without one.
    virtual bool StopSound(uint32_t handle, bool immediate);
    virtual bool PauseSound(uint32_t handle, int32_t context, bool paused, float fade, bool force);
    virtual bool SetSoundGain(uint32_t handle, float gain);
    virtual bool SetSoundPosition(uint32_t handle, float x, float y, float z);
    // A data record for the handle's sound: the sound's text property of that id.
    virtual bool SetSoundData(uint32_t handle, uint32_t id, const void* data, uint32_t size);
    // The aggregation pass at the end of a pass over the update list: every playing aggregate
    // lets go of the members that no longer accept it, then merges, with its members, into
    // another aggregate that it accepts.
    virtual void AggregateSounds();

    // Empties the per-sound counts and the four category counters.
    virtual void ResetInstanceCounts();
    // Counts delta more instances of the sound's id; whether the count before was below the
    // sound's polyphony. A sound with a parent counts nothing and gets false.
    virtual bool AcquireInstance(ISound* sound, int32_t delta);

    virtual int32_t AddInstanceCount(uint32_t soundId, int32_t delta) { return mHandles.AddInstanceCount(soundId, delta); }
    virtual bool AddSound(ISound* sound) { return mRegistries.AddSound(sound); }
    virtual bool RemoveSound(ISound* sound) { return mRegistries.RemoveSound(sound); }
    virtual bool RegisterTarget(IPropertyTarget* target) { return mTargets.RegisterTarget(target); }
    virtual void UnregisterTarget(IPropertyTarget* target) { mTargets.UnregisterTarget(target); }
    virtual IPropertyTarget* FindTarget(uint32_t handle) { return mTargets.FindTarget(handle); }
    virtual bool FindResourceIndexEntry(uint32_t id, uint32_t& out) { return mRegistries.FindResourceIndexEntry(id, out); }
    // Any out pointer may be null.
    virtual void GetQualityValues(int32_t* level, const uint32_t** values, uint32_t* count);
    virtual void* FindPackageOfResource(const Zo::ResourceKey& key) { return mRegistries.FindPackageOfResource(key); }
    virtual bool TrackObject(ITrackedObject* object, bool add) { return mRegistries.TrackObject(object, add); }
    virtual uint32_t AddKey(uint32_t id, uint32_t instance, uint32_t type, uint32_t group);
    virtual EventBuffer& GetNotificationBuffer() { return mHandOver.AudioOutgoing(); }
    // A notification of the audio thread (type and three values) waits in the pending list.
    struct PendingNotification
    {
        uint32_t mType, mA, mB, mC;
    };
    virtual void PostNotification(uint32_t type, uint32_t a, uint32_t b = 0, uint32_t c = 0)
    {
        mPendingNotifications.push_back({type, a, b, c});
    }
    std::vector<PendingNotification>& PendingNotifications() { return mPendingNotifications; }
    // The engine's plug-in types, after the middleware's own (called by the start-up under
    // the core's lock).
    virtual void RegisterPlugins();
    virtual void ReleaseControls();
    // Reads the "system" configuration into the settings when the key is its key (true for
    // any other key); false for the "system" key while no configuration is held.
    virtual bool ApplyConfiguration(const Zo::ResourceKey& key);
    // The voice limits of the two categories for the current quality level.
    virtual void ReadVoiceLimits();
    // The aggregation table: property id -> combining rule, from the "aggregation" list.
    virtual void LoadAggregation() { mIndexes.LoadAggregation(); }
    virtual void BuildResourceIndex() { mIndexes.BuildResourceIndex(); }
    virtual void BuildPackageIndex() { mIndexes.BuildPackageIndex(); }
    virtual bool MountAudioFolder(const Zo::ResourceKey& key, const char16_t* path)
    {
        return mIndexes.MountAudioFolder(key, path);
    }
    virtual void LoadPreloadConfigurations() { mIndexes.LoadPreloadConfigurations(); }
    // The owner's shared playlist, made from the first sample array given for the owner.
    virtual bool CreatePlaylist(uint32_t ownerId, const Zo::ResourceKey* entries, uint32_t count, Playlist** out)
    {
        return mPlaylists.Create(ownerId, entries, count, out);
    }
    virtual void SetResourceTypePriority(uint32_t type, int32_t priority) { mIndexes.SetPriority(type, priority); }
    virtual void ReleaseGroups() { mRegistries.ReleaseGroups(); }
    virtual ISound* FindSound(uint32_t handle) { return mRegistries.FindSound(handle); }
    virtual bool WatchProperty(uint32_t handle, uint32_t propertyId) { return mTargets.WatchProperty(handle, propertyId); }
    virtual void UnwatchProperty(uint32_t handle, uint32_t propertyId) { mTargets.UnwatchProperty(handle, propertyId); }
    virtual void ReportWatchedValues() { mTargets.ReportWatchedValues(GetNotificationBuffer()); }
    virtual void OnEventSent(const EventView&) {}
    // Once per pass, at the start of a full update: the step and the pass counter go to every
    // tracked object. Further calls before PostUpdate do nothing.
    virtual void BeginUpdatePass(float step, uint32_t passCounter);

    // ---- sample data and resources (see SampleCache)
    virtual bool GetSampleData(const Zo::ResourceKey& key, SampleResource*& out) { return mSampleCache.GetSampleData(key, out); }
    virtual uint8_t RequestSampleData(const Zo::ResourceKey& key, SampleResource*& out, IAudioLoadRequest*& request)
    {
        return mSampleCache.RequestSampleData(key, out, request);
    }
    virtual void CacheSampleData(SampleResource* object) { mSampleCache.CacheSampleData(object); }
    virtual void EvictSampleCache() { mSampleCache.EvictSampleCache(); }
    virtual int32_t GetSampleKind(uint32_t sampleId) { return mSampleCache.GetSampleKind(sampleId); }
    virtual bool GetOrLoadResource(const Zo::ResourceKey& key, IResourceObject*& out)
    {
        return mSampleCache.GetOrLoadResource(key, out);
    }
    virtual bool LoadPropertyList(uint32_t instance, uint32_t group, IPropertyList*& out)
    {
        return mSampleCache.LoadPropertyList(instance, group, out);
    }
    virtual bool GetPropertyList(uint32_t instance, uint32_t group, IPropertyList*& out)
    {
        return mSampleCache.GetPropertyList(instance, group, out);
    }

    // ---- submixes (see SubmixList)
    virtual Submix* FindSubmix(uint32_t id) { return mSubmixes.FindSubmix(id); }
    virtual bool CreateSubmixes() { return mSubmixes.CreateSubmixes(); }
    virtual bool ConnectSubmixSends() { return mSubmixes.ConnectSubmixSends(); }
    virtual bool SendSubmixData(uint32_t id, const void* values, uint32_t count,
                                void (*fallback)(uint32_t value, void* user), void* user)
    {
        return mSubmixes.SendSubmixData(id, values, count, fallback, user);
    }
    virtual bool StartSubmixTap(uint32_t id, uint32_t a, uint32_t b, void* callback, void* user)
    {
        return mSubmixes.StartSubmixTap(id, a, b, callback, user);
    }
    virtual void StopSubmixTap(uint32_t id) { mSubmixes.StopSubmixTap(id); }
    virtual void ReleaseSubmixes() { mSubmixes.ReleaseSubmixes(); }
    SubmixList& Submixes() { return mSubmixes; }

    ObjectRegistries& Registries() { return mRegistries; }
    PropertyTargets& Targets() { return mTargets; }
    SampleCache& Samples() { return mSampleCache; }
    ResourceIndexes& Indexes() { return mIndexes; }
    // The "resman:" stream provider, registered with the virtual file system while the
    // system exists.
    ResmanProvider& Resman() { return *mResman; }
    UpdateList& Updatables() { return mUpdateList; }
    uint32_t CategoryCounter(uint32_t index) const { return index < 4 ? mCategoryCounters[index] : 0; }
    void SetCategoryCounter(uint32_t index, uint32_t value)
    {
        if (index < 4)
            mCategoryCounters[index] = value;
    }
    ResourceConfigurationFactory* GetConfigurationFactory() const { return mFactory; }
    // The middleware core (null until the audio thread's start-up makes one).
    tz::audio::core::IAudioCore* GetCore() const { return mCore; }
    void SetCore(tz::audio::core::IAudioCore* core) { mCore = core; }

    // The message handler: a sound message (an OV::MessageBasicRC) turned into its event and
    // sent; false for other ids and other kinds of message.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    int32_t AddRef() override;
    int32_t Release() override;
    int32_t HandlerRefCount() const { return mHandlerRefCount; }
    const Zo::Messaging::HandlerRegistration& Registration() const { return mRegistration; }

    // The audio configuration; null keeps every setting at its default.
    IPropertyList* GetConfiguration() const { return mConfiguration; }
    // Takes a reference on the new list and lets go of the old one.
    void SetConfiguration(IPropertyList* configuration);

    // The four reasons to mute the mixer (applied at the next audio pass).
    bool Silent() const { return mSilent; }
    void SetSilent(bool silent) { mSilent = silent; }
    bool MuteAll() const { return mMuteAll; }
    bool Suspended() const { return mSuspended; }
    bool OutOfFocus() const { return mOutOfFocus; }
    // Written by the game thread (single bytes), read by the next audio pass.
    void SetMuteAll(bool muted) { mMuteAll = muted; }
    void SetSuspended(bool suspended) { mSuspended = suspended; }
    void SetOutOfFocus(bool outOfFocus) { mOutOfFocus = outOfFocus; }
    uint32_t DrainedBatches() const { return mDrainedBatches; }
    double UpdatePassStart() const { return mUpdatePassStart; }

    bool IsStarted() const { return mStarted; }
    int32_t ThreadPriority() const { return mThreadPriority; }
    uint32_t PassCounter() const { return mPassCounter.load(); }
    uint32_t FrameCounter() const { return mFrameCounter; }
    int LockCount() const { return mMutex.GetLockCount(); }
    EventHandOver& HandOver() { return mHandOver; }
    SoundHandles& Handles() { return mHandles; }
    uint32_t NotificationSlice() const { return mSettings.mNotificationSlice; }
    const AudioSettings& Settings() const { return mSettings; }
    AudioSettings& Settings() { return mSettings; }
    bool GetSystemProperty(uint32_t id, float& out) const;
    float OutputMode() const { return mOutputMode; }
    float SampleRate() const { return mSampleRate; }

private:
    static uint32_t ThreadProcedure(void* context);
    // Registers the configuration factory with the resource manager, then asks it for the
    // "system" configuration and keeps it, or none.
    void LoadSystemConfiguration();
    // Takes the factory back from the manager it was registered with.
    void UnregisterFactory();
    // Takes the audio resource readers back from the manager the start-up lent them to.
    void ReleaseResourceFactories();
    // One update of every updatable object with a step long enough to end whatever it waits for.
    void RunFinalUpdatePass();
    void SendControlValue(IControl& control);
    static void Pass(void* context, double time, double step);

    Zo::Messaging::HandlerRegistration mRegistration;
    std::unique_ptr<ResmanProvider> mResman;
    tz::core::FileDevice* mResmanDevice = nullptr;
    bool mOwnsFileSystem = false; // made by this system, shut down with it
    Zo::Thread::Thread mThread;
    Zo::Thread::Condition mStartCondition;
    std::atomic<bool> mStopRequest{false};
    std::atomic<int32_t> mStartStatus{0}; // 0 not known, 1 started, 2 failed
    bool mStarted = false;
    uint32_t mOutputChannels = 2;
    int32_t mThreadPriority = Zo::Thread::kThreadPriorityNormal;
    AudioSettings mSettings;
    float mOutputMode = 1.0f;
    float mSampleRate = 44100.0f;
    std::map<uint32_t, float> mSystemProperties;
    Zo::Thread::Mutex mMutex;
    EventHandOver mHandOver{mMutex};
    SoundHandles mHandles;
    PropertyTargets mTargets;
    ObjectRegistries mRegistries{mTargets};
    UpdateList mUpdateList;
    SampleCache mSampleCache{*this};
    ResourceIndexes mIndexes{*this};
    PlaylistTable mPlaylists;
    SubmixList mSubmixes{*this}; // after the targets and the update list, which it uses to the end
    PassCadence mCadence;
    std::atomic<uint32_t> mPassCounter{0};
    uint32_t mFrameCounter = 0;
    std::map<uint32_t, IControl*> mControls; // with a reference each
    struct Listener
    {
        float mPosition[3] = {0.0f, 0.0f, 0.0f};
        float mOrientation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    };
    Listener mGameListeners[kListeners];
    Listener mAudioListeners[kListeners]; // written only on the audio thread
    bool mShutdownRequest = false;
    int32_t mHandlerRefCount = 0;
    IPropertyList* mConfiguration = nullptr; // with a reference
    ResourceConfigurationFactory* mFactory = nullptr; // with a reference
    IAudioResources* mFactoryManager = nullptr; // where mFactory is registered
    IAudioResources* mLentManager = nullptr;    // holds the readers below
    std::vector<IResourceFactory*> mLentFactories;       // lent to mLentManager, with a reference each
    tz::audio::core::IAudioCore* mCore = nullptr;
    bool mPassBegun = false;
    uint32_t mPassValue = 0; // handed to the tracked objects at the start and the end of a pass
    uint32_t mCategoryCounters[4] = {};
    std::vector<uint32_t> mQualityValues;
    std::vector<PendingNotification> mPendingNotifications;
    std::map<uint32_t, VoiceCreator> mVoiceTypes;
    SoundList mSoundList{*this};
    float mReferencePoint[3] = {0.0f, 0.0f, 0.0f};
    bool mReferencePointValid = false;
    std::set<uint32_t> mFailedThisPass;
    CoreProvider mCoreProvider;
    bool mOwnsCore = false;
    tz::audio::core::StreamPoolRef* mStreamPool = nullptr;
    bool mSilent = false, mSuspended = false, mOutOfFocus = false, mMuteAll = false;
    uint32_t mDrainedBatches = 0;
    double mUpdatePassStart = 0.0;
    std::vector<uint32_t> mPausedGroups;
    IPropertyList* mStartView = nullptr; // the settings overlay of starts, with a reference
    bool mStartDefaultsLoaded = false;
};

} // namespace Audio
