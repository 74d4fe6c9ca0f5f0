/*
 * Runs the game's sound system as a layer over Audio::AudioSystem, adding mix modes, a listener,
 * model sounds, voice limits, parameter curves, datagrams and the patch engine. The game side goes
 * through PreInit, Init, Update once a frame and Stop, and message handlers drive focus changes
 * and restarts. The audio thread has its own pair, Initialize and Shutdown, which build and tear
 * down the patch engine with its factories, and UpdateAudioThread, which advances it before the
 * base class. The two sides mostly talk through events: the game side posts them, and HandleEvent
 * stores their values in fields that sound creation and limit checks read. Many overrides do their
 * own part and then hand the call to the base class, so the order within them matters.
 */
#include "audio/game/sound/SoundSystem.h"

#include "audio/game/sound/AudioEvents.h"
#include "audio/game/sound/AudioOptions.h"
#include "audio/game/sound/EffectSound.h"
#include "audio/game/sound/EventModifier.h"
#include "audio/game/sound/Listener.h"
#include "audio/game/sound/MixMode.h"
#include "audio/game/sound/GameSampleVoice.h"
#include "audio/game/sound/GameSound.h"
#include "audio/game/sound/LayeredVoice.h"
#include "audio/game/sound/MixModeTable.h"
#include "audio/game/sound/PatchBundles.h"
#include "audio/game/sound/PatchVoice.h"
#include "audio/game/sound/PatchVoiceManager.h"
#include "audio/game/sound/SoundConsoleCommands.h"
#include "audio/game/sound/VoiceSettingsFactory.h"
#include "audio/game/sound/patchobjects/GamePatchObjects.h"
#include "audio/patches/System.h"

#include "audio/game/layer/PlayRequest.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/ResourceConfigurationFactory.h"
#include "audio/game/layer/SampleCache.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/resources/AppAudioResources.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraManager.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/IViewer.h"

#include "AxlNetwork/AxlInternet/DatagramSocket.h"
#include "AxlNetwork/AxlInternet/HostAddressCache.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>

namespace Sound
{

namespace
{

// Holds a reference of its own, taken in Init and dropped in Stop.
cSystem* gSoundSystem = nullptr;

// The messages Init subscribes to. Some of them, such as kListenerMoved, have no case in
// HandleMessage and go straight on to the base class.
constexpr uint32_t kHandledIds[15] = {
    cSystem::kAppActivated, cSystem::kAppDeactivated, cSystem::kActivatedMinimised, cSystem::kWindowActivated,
    cSystem::kWindowDeactivated, cSystem::kSuspend, cSystem::kResume, cSystem::kGameState1,
    cSystem::kGameState2, cSystem::kGameState3, cSystem::kResourceReloading, cSystem::kRestart,
    0x7F0907CE, cSystem::kListenerMoved, cSystem::kRestartDone};

// Instance, type and group of the record that PreInit requires before it lets sound start.
constexpr uint32_t kSystemKey[3] = {0xE611314A, 0x02B9F662, 0x021407EE};
constexpr uint32_t kMixModeFactoryId = 0x04973674;

bool HasSwitch(const CommandLine& commandLine, const char16_t* name)
{
    return commandLine.FindSwitch(name) >= 0;
}

// The mix modes' configurations: the configuration factory under its own id and type.
class cMixModeFactory final : public Audio::ResourceConfigurationFactory
{
public:
    using ResourceConfigurationFactory::ResourceConfigurationFactory;
    uint32_t GetFactoryId() const override { return kMixModeFactoryId; }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override
    {
        // A null array asks how many types there are; otherwise the ids are written and their
        // number is returned, or 0 when there is no room.
        if (types == nullptr)
            return 1;
        if (capacity < 1)
            return 0;
        types[0] = cMixMode::kResourceType;
        return 1;
    }
};

// Every key of one group.
class cGroupKeys final : public IDatabaseKeyFilter
{
public:
    explicit cGroupKeys(uint32_t group) : mGroup(group) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override { return key.mGroup == mGroup; }

private:
    uint32_t mGroup;
};

class cMixModeKeys final : public IDatabaseKeyFilter
{
public:
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override { return key.mType == cMixMode::kResourceType; }
};

// Index into mTypeCounts, mTypeLimits and mTypeTuples. A result of -1 means that the type has no
// limit of its own.
int IndexOfSoundType(int32_t type)
{
    return type == cSystem::kSoundTypeA ? 0 : (type == cSystem::kSoundTypeB ? 1 : -1);
}

// Maps a sample kind to one of the two voice categories that have limits. Kinds outside the list,
// such as 2 or the -1 given to patch bundles, have no category.
int KindCategory(int32_t kind)
{
    switch (kind)
    {
    case 0:
    case 4: return 0;
    case 1:
    case 5:
    case 6:
    case 7: return 1;
    default: return -1;
    }
}

} // namespace

cSystem::cSystem()
{
    // The layer reads the App's resource manager and loader.
    Audio::InstallAppAudioResources();
    // Patch bundles rank after the sample maps, configurations and sample data of the layer.
    SetResourceTypePriority(0x022D2C83, 3);
}

cSystem::~cSystem()
{
    // Another system may have installed its own voices since, so the pointer is cleared only while
    // it is still this object's.
    if (Audio::GetAttachmentVoices() == &mAttachmentVoices)
        Audio::SetAttachmentVoices(nullptr);
    for (auto& [handle, entry] : mCurves)
        ReleaseCurve(entry);
    if (mSocket)
        mSocket->Release();
    delete mAddresses;
    if (mListener)
        mListener->Release();
    if (mPreferences)
        mPreferences->Release();
    if (mFrameClient)
        mFrameClient->Release();
    if (mSurfaceQuery)
        mSurfaceQuery->Release();
    ReleaseMixModes();
    // After a normal Shutdown the factories, the voice manager and the event modifier are already
    // null, and their steps are skipped.
    OnGameShutDown(); // when the audio thread never shut down
    if (gSoundSystem == this)
        gSoundSystem = nullptr;
}

// Null until an Init has succeeded and again after Stop. The caller gets no reference of its own.
cSystem* cSystem::Get()
{
    return gSoundSystem;
}

// The caller owns the one reference taken here. The object becomes the one Get returns only when
// its Init succeeds.
ISystem* CreateSoundSystem()
{
    cSystem* system = new cSystem;
    system->AddRef();
    return system;
}

// ---- start, stop, frame

bool cSystem::PreInit(CommandLine& commandLine)
{
    // Runs before the switch is tested, so the component types are registered even when sound is
    // turned off.
    RegisterEffectComponentTypes();
    if (HasSwitch(commandLine, u"noSound"))
        return false;
    // Without focus tracking, HandleMessage ignores the activation, suspend and resume messages.
    if (HasSwitch(commandLine, u"nofocus"))
        mFocusTracking = false;
    ResourceManager* resources = GetResourceManager();
    const Zo::ResourceKey key{kSystemKey[0], kSystemKey[1], kSystemKey[2]};
    return resources != nullptr && resources->FindRecordKey(key, nullptr, nullptr) != nullptr;
}

// Also runs in the middle of a restart, then with an empty command line, so none of the switch
// branches is taken and fields such as mVerbose keep what the first run set.
bool cSystem::Init(CommandLine& commandLine)
{
    if (HasSwitch(commandLine, u"nosamplecache"))
        Settings().mCacheDisabled = true;
    if (HasSwitch(commandLine, u"verboseaudio"))
        mVerbose = true;

    cPropertyList* preferences = GetPreferences();
    uint32_t speakerMode = 0;
    if (cPropertyList::GetUInt32(preferences, Preferences::kSpeakerMode, speakerMode))
    {
        // A pending mode replaces the stored one and is then removed, so it is taken over once.
        // With mode 4 stored and 5 pending, 5 is stored, the pending entry goes and the output
        // mode becomes 3.
        uint32_t pending = 0;
        if (cPropertyList::GetUInt32(preferences, Preferences::kPendingSpeakerMode, pending))
        {
            speakerMode = pending;
            preferences->SetProperty(Preferences::kSpeakerMode, ZoVariant(pending));
            preferences->RemoveProperty(Preferences::kPendingSpeakerMode);
        }
        // The qualified call goes to the base class directly and so bypasses this class's
        // override, which would also post the value to the patch engine. Modes other than 4 and 5
        // become 1, the value the "stereo" switch gives.
        Audio::AudioSystem::SetSystemProperty(kOutputMode,
                                              speakerMode == 4 ? 2.0f : (speakerMode == 5 ? 3.0f : 1.0f));
    }
    else
    {
        static const std::pair<const char16_t*, float> kSwitches[] = {
            {u"mono", 0.0f}, {u"stereo", 1.0f}, {u"4.0", 2.0f}, {u"5.1", 3.0f}};
        // The order of the table decides, not that of the command line: with both "5.1" and "mono"
        // given, mono wins.
        for (const auto& [name, mode] : kSwitches)
            if (HasSwitch(commandLine, name))
            {
                Audio::AudioSystem::SetSystemProperty(kOutputMode, mode);
                break;
            }
    }
    if (HasSwitch(commandLine, u"silent"))
        SetSilent(true);
    if (ConfigManager* config = GetConfigManager())
    {
        const int32_t level = config->GetOption(Preferences::kSoundQuality);
        // A level outside 1 to 3 is ignored and the setting keeps its value, because the limit
        // tuples have just three entries.
        if (level >= 1 && level <= 3)
            Settings().mQualityLevel = level;
    }
    bool muteAll = false;
    if (cPropertyList::GetBool(preferences, Preferences::kMuteAll, muteAll))
        SetMuteAll(muteAll);

    // If the start fails, the singleton, the message registration and the console commands have
    // not been touched yet.
    if (!Start())
        return false;
    // An earlier system loses the singleton's reference before this one takes it. When this object
    // is already the singleton, no second reference is added.
    if (gSoundSystem != this)
    {
        if (gSoundSystem)
            gSoundSystem->Release();
        gSoundSystem = this;
        AddRef();
    }
    mRunning = true;

    // LoadMixModes uses mMixModes without a null check, so the fresh table must exist before the
    // call.
    ReleaseMixModes();
    mMixModes = new cMixModeTable;
    mMixModes->AddRef();
    LoadMixModes();

    mSoundRegistration.Register(Zo::Messaging::GetMessageServer(), this, kHandledIds, uint32_t(std::size(kHandledIds)));

    if (mListener)
    {
        mListener->Stop();
        mListener->Release();
    }
    mListener = new Sound::Listener(*this);
    mListener->AddRef();
    mListener->Start();

    // The namespace is spelled out because cSystem has a member of the same name that would
    // otherwise be found first.
    if (HasSwitch(commandLine, u"nodefaultvox"))
        Sound::SetGlobalProperty(kDefaultVoice, 0.0f);

    // Stop does not release the preferences object, so a restart reuses it and only applies it
    // again.
    if (mPreferences == nullptr)
    {
        mPreferences = new cAudioPreferences;
        mPreferences->AddRef();
    }
    mPreferences->Apply();
    RegisteredModelSounds() = this;
    Audio::SetAttachmentVoices(&mAttachmentVoices);
    // Removing the names first keeps a repeated Init from registering the commands twice.
    Sound::UnregisterSoundConsoleCommands(GetCheatManager());
    Sound::RegisterSoundConsoleCommands(*this, GetCheatManager());
    return true;
}

void cSystem::LoadMixModes()
{
    mMixModes->RegisterMessages(Zo::Messaging::GetMessageServer());
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return;
    // The factory has to be registered before the modes below are loaded, since it is what serves
    // their resource type.
    if (mMixModeFactory == nullptr)
    {
        mMixModeFactory = new cMixModeFactory(this);
        mMixModeFactory->AddRef();
        resources->RegisterFactory(true, mMixModeFactory, 0);
    }
    std::vector<Zo::ResourceKey> keys;
    cMixModeKeys filter;
    resources->GetAllKeys(&keys, &filter, false);
    for (const Zo::ResourceKey& key : keys)
    {
        cMixMode* mode = new cMixMode(mMixModes, key.mInstance, key.mType, key.mGroup);
        mode->AddRef();
        // A mode is loaded only if the table accepts it. The reference taken above covers just
        // this loop body, and the Release ends it in both cases.
        if (mMixModes->AddMixMode(key.mInstance, mode))
            mode->Load();
        mode->Release();
    }
}

// Called from Init, Stop, RequestRestart and the destructor. The pointers are nulled at the end,
// so a repeated call does nothing.
void cSystem::ReleaseMixModes()
{
    if (mMixModes)
    {
        // The modes were built with a pointer to the table, so they are cleared out before the
        // table's reference is dropped.
        mMixModes->ClearMixModes();
        mMixModes->Release();
        mMixModes = nullptr;
    }
    if (mMixModeFactory)
    {
        // The resource manager is told to drop the factory while this object still holds its
        // reference to it.
        if (ResourceManager* resources = GetResourceManager())
            resources->RegisterFactory(false, mMixModeFactory, 0);
        mMixModeFactory->Release();
        mMixModeFactory = nullptr;
    }
}

bool cSystem::Stop()
{
    if (RegisteredModelSounds() == this)
        RegisteredModelSounds() = nullptr;
    if (Audio::GetAttachmentVoices() == &mAttachmentVoices)
        Audio::SetAttachmentVoices(nullptr);
    mSoundRegistration.Remove();
    mRunning = false;
    AddRef(); // the stop may drop the singleton's hold; this one keeps the object to the end
    Audio::AudioSystem::Stop();
    if (gSoundSystem == this)
    {
        // The global is cleared before the release, so Get no longer hands out the object while it
        // is being taken down.
        gSoundSystem = nullptr;
        Release();
    }
    if (mListener)
    {
        mListener->Stop();
        mListener->Release();
        mListener = nullptr;
    }
    Sound::UnregisterSoundConsoleCommands(GetCheatManager());
    ReleaseMixModes();
    // Init restores neither the frame client nor the surface query, so after a restart both stay
    // absent until they are set again.
    if (mFrameClient)
    {
        mFrameClient->Shutdown();
        mFrameClient->Release();
        mFrameClient = nullptr;
    }
    if (mSurfaceQuery)
    {
        mSurfaceQuery->Release();
        mSurfaceQuery = nullptr;
    }
    for (auto& [handle, entry] : mCurves)
        ReleaseCurve(entry);
    mCurves.clear();
    // Matches the AddRef above and may destroy the object, so no member may be touched after it.
    Release();
    return true;
}

// Starts a restart in steps: the mixes go at once, all sounds are told to stop, and Update counts
// frames until it posts kRestart, which HandleMessage answers with Stop and Init. HasMix answers
// false in the meantime.
void cSystem::RequestRestart()
{
    ReleaseMixModes();
    PostIntEvent(Events::kStopAll, Records::kStopFlag, 1);
    mRestartCountdown = kRestartFrames;
}

bool cSystem::HasPendingWork()
{
    return Samples().PendingCount() != 0;
}

void cSystem::Update(float seconds)
{
    if (IsStarted())
    {
        auto* modes = static_cast<AppModeManager*>(GetModeManager());
        IViewer* viewer = modes ? modes->GetViewer() : nullptr;
        // Without a viewer the listener gets these defaults: the origin, with y up, z forward and
        // x to the right.
        float P[3] = {0, 0, 0}, U[3] = {0, 1, 0}, F[3] = {0, 0, 1}, R[3] = {1, 0, 0};
        if (viewer)
        {
            Transform camera;
            viewer->GetCameraTransform(camera);
            // The rows of the camera's rotation are right, forward and up, in that order.
            std::memcpy(R, camera.mRotation.Row(0), sizeof(R));
            std::memcpy(F, camera.mRotation.Row(1), sizeof(F));
            std::memcpy(U, camera.mRotation.Row(2), sizeof(U));
            std::memcpy(P, camera.mPosition, sizeof(P));
        }
        if (mListener && modes)
        {
            // The focus point of the current mode's camera, where it has one.
            float focus[3];
            ICameraManager* cameras = modes->GetCameraManager();
            const bool hasFocus = cameras && cameras->GetFocusPoint(focus);
            // The listener is told of a missing focus point by a null pointer, as the array is
            // uninitialised then.
            mListener->Update(P, U, F, R, hasFocus ? focus : nullptr);
        }
        // The stored axes change only while there is a viewer, so GetListenerAxes keeps answering
        // with the last real camera and not with the defaults.
        if (viewer)
        {
            std::memcpy(mListenerPosition, P, sizeof(P));
            std::memcpy(mListenerUp, U, sizeof(U));
            std::memcpy(mListenerForward, F, sizeof(F));
            std::memcpy(mListenerRight, R, sizeof(R));
        }
        Audio::AudioSystem::Update(seconds);
        if (mFrameClient)
            mFrameClient->Update(seconds);
        if (mMixModes)
            mMixModes->UpdateMixSounds(seconds);
    }
    // Stands outside the IsStarted test, so a requested restart goes ahead even when the system is
    // not started.
    if (mRestartCountdown > 0)
    {
        --mRestartCountdown;
        // Waits for pending samples, but no longer than the countdown. With 3 frames left and
        // nothing pending, the count drops to 2 and the restart is posted at once.
        if (!HasPendingWork() || mRestartCountdown == 0)
        {
            // Clearing the count keeps the next frame from posting a second restart.
            mRestartCountdown = 0;
            if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            {
                auto* message = new OV::MessageBasicRC(kRestart, 0);
                message->AddRef();
                OV::PostBasicMessage(server, kRestart, message);
                message->Release();
            }
        }
    }
}

bool cSystem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // Null for a message of another class. Only the reload case reads its values, and it tests for
    // that.
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    switch (messageId)
    {
    case kAppActivated:
    case kWindowActivated:
        if (mFocusTracking)
            SetOutOfFocus(false);
        break;
    case kAppDeactivated:
    case kActivatedMinimised:
    case kWindowDeactivated:
        if (mFocusTracking)
            SetOutOfFocus(true);
        break;
    case kSuspend:
        if (mFocusTracking)
            SetSuspended(true);
        break;
    case kResume:
        if (mFocusTracking)
            SetSuspended(false);
        break;
    case kGameState1:
    case kGameState2:
    case kGameState3:
        // The state goes out as an event. HandleEvent stores it in mSoundContext, whose address
        // each new game sound receives.
        mGameState = messageId == kGameState1 ? 1 : (messageId == kGameState2 ? 2 : 3);
        PostIntEvent(Events::kSoundContext, Records::kContext, mGameState);
        break;
    // Passes the reload on in three steps: a message to other listeners, a new start of the frame
    // client, and an event for the audio system. The event carries the resource's instance in the
    // handle record.
    case kResourceReloading:
        if (basic)
        {
            const uint32_t type = basic->GetUInt32(0), group = basic->GetUInt32(1), instance = basic->GetUInt32(2);
            if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            {
                auto* reloaded = new OV::MessageBasicRC(kResourceReloaded, 3);
                reloaded->AddRef();
                reloaded->SetUInt32(0, type);
                reloaded->SetUInt32(1, group);
                reloaded->SetUInt32(2, instance);
                server->Send(kResourceReloaded, reloaded);
                reloaded->Release();
            }
            if (mFrameClient)
                mFrameClient->Start();
            if (Audio::AudioSystem* system = Audio::AudioSystem::Get())
            {
                system->BeginEvent(Events::kResourceReload);
                system->AddInt(Records::kType, int32_t(type));
                system->AddInt(Records::kGroup, int32_t(group));
                system->AddInt(Records::kHandle, int32_t(instance));
                system->SendEvent();
            }
        }
        break;
    case kRestart:
    {
        // Stop gives up the singleton's reference, so this one keeps the object alive until Init
        // has taken a new one.
        AddRef();
        Stop();
        CommandLine empty;
        Init(empty);
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        {
            auto* done = new OV::MessageBasicRC(kRestartDone, 0);
            done->AddRef();
            OV::PostBasicMessage(server, kRestartDone, done);
            done->Release();
        }
        Release();
        break;
    }
    default: break;
    }
    // The base class sees every message, including the ones handled above.
    return Audio::AudioSystem::HandleMessage(messageId, message);
}

void cSystem::SetFrameClient(IFrameClient* client)
{
    // The new client is referenced before the old one is released, so setting the same client
    // again cannot destroy it in between.
    if (client)
        client->AddRef();
    IFrameClient* old = mFrameClient;
    mFrameClient = client;
    if (old)
        old->Release();
    // Setting a client also starts it, even if it is the one already in place.
    if (mFrameClient)
        mFrameClient->Start();
}

void cSystem::SetSurfaceQuery(ISurfaceQuery* query)
{
    // Same order as in SetFrameClient, for the same reason.
    if (query)
        query->AddRef();
    ISurfaceQuery* old = mSurfaceQuery;
    mSurfaceQuery = query;
    if (old)
        old->Release();
}

void cSystem::SetListenerMode(uint32_t id)
{
    if (mListener && id != mListener->GetId())
        mListener->SetMode(id);
}

// Each output may be null and is then skipped. The values are those of the last Update that had a
// viewer.
void cSystem::GetListenerAxes(float* position, float* up, float* forward, float* right) const
{
    if (position)
        std::memcpy(position, mListenerPosition, sizeof(mListenerPosition));
    if (up)
        std::memcpy(up, mListenerUp, sizeof(mListenerUp));
    if (forward)
        std::memcpy(forward, mListenerForward, sizeof(mListenerForward));
    if (right)
        std::memcpy(right, mListenerRight, sizeof(mListenerRight));
}

// ---- the game states' and the client's view

void cSystem::PostEvent(uint32_t eventId, uint32_t intParameter, uint32_t intValue, uint32_t floatParameter,
                        float floatValue)
{
    BeginEvent(eventId);
    AddInt(intParameter, int32_t(intValue));
    AddFloat(floatParameter, floatValue);
    SendEvent();
}

void cSystem::SetListenerPosition(const float position[3])
{
    // Only a position is given, so the listener is sent with unrotated axes.
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    SetListener(0, position, identity);
}

void cSystem::SendCommand(uint32_t eventId, const cSoundParameter* parameters, size_t count)
{
    BeginEvent(eventId);
    for (size_t i = 0; i < count; ++i)
    {
        // Text takes precedence over the number fields, whatever mIsFloat says. Its size includes
        // the terminating zero: "abc" is added with 4 bytes.
        if (parameters[i].mText)
            AddString(parameters[i].mId, parameters[i].mText, uint32_t(std::strlen(parameters[i].mText) + 1));
        else if (parameters[i].mIsFloat)
            AddFloat(parameters[i].mId, parameters[i].mFloat);
        else
            AddInt(parameters[i].mId, int32_t(parameters[i].mInt));
    }
    SendEvent();
}

// Also false while there is no table, which is the case before Init, after Stop and during a
// requested restart.
bool cSystem::HasMix(uint32_t mixId)
{
    return mMixModes && mMixModes->FindMixMode(mixId) != nullptr;
}

void cSystem::ActivateMix(uint32_t mixId)
{
    if (mMixModes)
        mMixModes->ActivateMixMode(mixId);
}

void cSystem::DeactivateMix(uint32_t mixId, uint32_t argument)
{
    if (mMixModes)
        mMixModes->DeactivateMixMode(mixId, argument != 0);
}

bool cSystem::HasSettingsList()
{
    return GetPreferences() != nullptr;
}

bool cSystem::GetSettingsValue(uint32_t propertyId, float& value)
{
    return GetAudioOptionFloat(propertyId, value);
}

void cSystem::SetVolume(uint32_t propertyId, float value)
{
    SetVolumeOption(propertyId, value);
}

// The returned voice is what StopUISound expects. Zero means no voice and is ignored there.
uint32_t cSystem::StartUISound(uint32_t soundId)
{
    const uint32_t voice = NewVoice();
    Sound::StartSound(soundId, voice);
    return voice;
}

void cSystem::StopUISound(uint32_t voice, int32_t flag)
{
    if (voice != 0)
        Sound::StopSound(voice, flag);
}

void cSystem::SetGlobalProperty(uint32_t propertyId, float value)
{
    Sound::SetGlobalProperty(propertyId, value);
}

// ---- model sounds

void cSystem::AddModel(ISoundModel* model)
{
    // A model that already has a sound is left alone, so a repeated call does not start a second
    // one.
    if (model == nullptr || mModelSounds.count(model) != 0)
        return;
    uint32_t soundId = 0;
    // A model without a sound property is not recorded, and UpdateModel and RemoveModel then
    // ignore it.
    if (!cPropertyList::GetUInt32(model->GetPropertyList(), kSoundProperty, soundId))
        return;
    // The handle stays reserved for as long as the model is in the map. RemoveModel gives it back
    // after posting the stop.
    const uint32_t handle = AllocateReservedHandle();
    float p[3];
    model->GetPosition(p);
    PostStartSoundAt(soundId, handle, p[0], p[1], p[2]);
    mModelSounds[model] = {soundId, handle};
}

void cSystem::RemoveModel(ISoundModel* model)
{
    auto it = mModelSounds.find(model);
    if (it == mModelSounds.end())
        return;
    // The entry is removed even if it has handle 0; only the stop and the release are skipped.
    if (const uint32_t handle = it->second.second)
    {
        Sound::StopSound(handle, 0);
        ReleaseReservedHandle(handle);
    }
    mModelSounds.erase(it);
}

void cSystem::UpdateModel(ISoundModel* model)
{
    auto it = mModelSounds.find(model);
    if (it == mModelSounds.end())
        return;
    float p[3];
    model->GetPosition(p);
    PostSoundPosition(it->second.second, p[0], p[1], p[2]);
}

void cSystem::SetModelActive(ISoundModel* model, bool active)
{
    if (active)
        AddModel(model);
    else
        RemoveModel(model);
}

// ---- the audio thread

bool cSystem::Initialize()
{
    // The additions need a working base system. If they fail, the base is shut down again, so a
    // false result leaves neither half up.
    if (!Audio::AudioSystem::Initialize())
        return false;
    if (!StartUpAdditions())
    {
        Audio::AudioSystem::Shutdown();
        return false;
    }
    return true;
}

void cSystem::Shutdown()
{
    // The reverse of the order in Initialize: the additions go while the base system is still
    // there.
    ShutDownAdditions();
    Audio::AudioSystem::Shutdown();
}

bool cSystem::StartUpAdditions()
{
    if (mSocket == nullptr)
    {
        mSocket = new DatagramSocket;
        mSocket->AddRef();
        // A socket that cannot be created does not stop the sound system. mSocket stays null and
        // SendDatagram then does nothing.
        if (!mSocket->Create())
        {
            mSocket->Release();
            mSocket = nullptr;
        }
    }
    if (OnGameStartUp())
        return true;
    // Start-up may have failed halfway, which is why the shutdown functions test each object
    // before releasing it.
    ShutDownAdditions();
    return false;
}

void cSystem::ShutDownAdditions()
{
    OnGameShutDown();
    if (mSocket)
    {
        mSocket->Close();
        mSocket->Release();
        mSocket = nullptr;
    }
}

namespace
{

// Patch symbols hash as the audio system's names do, so that the two agree on every id.
Audio::AudioSystem* gPatchNames = nullptr;
// Falls back to the engine's own symbol hash while no audio system is set, which is the case
// before OnGameStartUp and after OnGameShutDown.
uint32_t HashPatchName(const char* text)
{
    return gPatchNames != nullptr ? gPatchNames->HashName(text) : ZoPd::SymbolHash(text);
}

} // namespace

bool cSystem::CreateSound(Audio::Sound*& out)
{
    // The sound gets the address of the context and not its value, so it can see later changes of
    // the game state.
    out = new cGameSound(*this, &mSoundContext);
    if (out == nullptr)
        return false; // the pool of game sounds cannot grow
    out->AddRef();
    return true;
}

void cSystem::RegisterVoiceTypes()
{
    RegisterVoiceType(cSampleVoice::kVoiceType,
                      [](Audio::AudioSystem& system) -> Audio::IVoice* { return new cSampleVoice(system); });
    RegisterVoiceType(cLayeredVoice::kVoiceType,
                      [](Audio::AudioSystem& system) -> Audio::IVoice* { return new cLayeredVoice(system); });
    RegisterVoiceType(cPatchVoice::kVoiceType, [](Audio::AudioSystem& system) -> Audio::IVoice* {
        // The voice manager is looked up when a voice is made, not at registration, because
        // OnGameStartUp registers the types before it creates the manager.
        auto* sound = dynamic_cast<cSystem*>(&system);
        return new cPatchVoice(system, sound != nullptr ? sound->GetVoiceManager() : nullptr);
    });
}

// Hashes each text of one list and registers it under that hash. Also called from
// ApplyConfiguration when a list changes.
void cSystem::RegisterNameList(uint32_t instance)
{
    Audio::IPropertyList* list = nullptr;
    if (!GetPropertyList(instance, kNameListGroup, list) || list == nullptr)
        return;
    const ZoVariant* names = nullptr;
    // The property must be an array of 8-bit strings before its data pointer may be read as
    // std::string objects.
    if (list->FindValueConst(kNameList, names) && names != nullptr && names->GetType() == kVariantTypeString8 &&
        (names->GetFlags() & kVariantFlagArray) && names->GetDataPtr() != nullptr)
    {
        const auto* texts = static_cast<const std::string*>(names->GetDataPtr());
        for (uint32_t i = 0; i < names->GetCount(); ++i)
            RegisterName(HashName(texts[i].c_str()), texts[i].c_str());
    }
    list->Release();
}

void cSystem::RegisterNameLists()
{
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return;
    std::vector<Zo::ResourceKey> keys;
    cGroupKeys filter(kNameListGroup);
    resources->GetAllKeys(&keys, &filter, false);
    std::set<uint32_t> instances; // a list stored under several types is read once
    for (const Zo::ResourceKey& key : keys)
        if (instances.insert(key.mInstance).second)
            RegisterNameList(key.mInstance);
}

// Builds what the patch engine needs first, then the engine, then the loading of bundles. On
// false, StartUpAdditions calls the shutdown, which undoes the part already done.
bool cSystem::OnGameStartUp()
{
    ResourceManager* resources = GetResourceManager();
    RegisterNameLists();
    mEventModifier = new cEventModifier(*this);
    mEventModifier->Init();
    RegisterVoiceTypes();

    mVoiceManager = new cZoPDVoiceManager(this);
    mVoiceManager->AddRef();
    mVoiceSettingsFactory = new cVoiceSettingsFactory(this);
    mVoiceSettingsFactory->AddRef();
    if (resources != nullptr)
        resources->RegisterFactory(true, mVoiceSettingsFactory, 0);

    // Set before the engine is created, so that names hashed during its creation already get the
    // audio system's ids.
    gPatchNames = this;
    if (!ZoPd::CreateSingleton(ZoPd::GameConfiguration(&mPatchAllocator, mVoiceManager, HashPatchName)))
        return false; // the audio system then stays off
    ZoPd::System* patches = ZoPd::GetSingleton();
    // ApplyConfiguration stores both values even while there is no engine, and here a new engine
    // receives them.
    patches->SetSchedulerStep(mPatchSchedulerStep);
    patches->SetLatency(mPatchLatency);
    SetupGamePatchObjects(this);

    // The queue is shared with the factory, so it lives until both have let go of it.
    mBundles = std::make_shared<cPatchBundleQueue>();
    mBundles->Open();
    mBundleFactory = new cFactoryBinaryZoPD(mBundles);
    mBundleFactory->AddRef();
    if (resources != nullptr)
        resources->RegisterFactory(true, mBundleFactory, 0);
    return true;
}

// The engine goes first because it uses the voice manager and the name hash. The bundles follow,
// then the factories and the manager.
void cSystem::OnGameShutDown()
{
    if (mVoiceManager != nullptr && ZoPd::GetVoiceHost() == mVoiceManager)
        ZoPd::DestroySingleton(); // only the engine this system made
    if (GetGamePatchAudio() == this)
        SetGamePatchAudio(nullptr);
    if (gPatchNames == this)
        gPatchNames = nullptr;
    if (mBundles)
        mBundles->Close(); // the engine is gone: every kept buffer is free
    ResourceManager* resources = GetResourceManager();
    if (mBundleFactory)
    {
        if (resources != nullptr)
        {
            // The cache is flushed while the bundle factory is still registered and referenced.
            cResourceTypeFilter bundles(cPatchBundleResource::kType);
            resources->FlushCaches(nullptr, &bundles); // the cached bundles go with the engine
            resources->RegisterFactory(false, mBundleFactory, 0);
        }
        mBundleFactory->Release();
        mBundleFactory = nullptr;
    }
    if (mVoiceSettingsFactory)
    {
        if (resources != nullptr)
            resources->RegisterFactory(false, mVoiceSettingsFactory, 0);
        mVoiceSettingsFactory->Release();
        mVoiceSettingsFactory = nullptr;
    }
    if (mVoiceManager)
    {
        mVoiceManager->Release();
        mVoiceManager = nullptr;
    }
    delete mEventModifier; // shuts it down
    mEventModifier = nullptr;
}

void cSystem::UpdatePatchEngine()
{
    // Queued bundle work runs before the engine's update, so the update already sees its results.
    if (mBundles)
        mBundles->RunQueued();
    if (ZoPd::System* patches = ZoPd::GetSingleton())
        patches->Update();
}

bool cSystem::ApplyConfiguration(const Zo::ResourceKey& key)
{
    if (!Audio::AudioSystem::ApplyConfiguration(key))
        return false;
    if (key.mGroup == kNameListGroup)
        RegisterNameList(key.mInstance);
    if (mEventModifier)
        mEventModifier->OnResourceChanged(key);
    // Everything below concerns the system configuration alone; other keys are finished here.
    if (!(key == Zo::ResourceKey{kSystemConfiguration, kConfigurationType, kAudioGroup}))
        return true;
    // Back to the defaults first, so that without a configuration no values of an earlier one
    // remain.
    mPatchSchedulerStep = 0.0f;
    mPatchLatency = 0.01f;
    if (const Audio::IPropertyList* c = GetConfiguration())
    {
        c->GetFloat(kPatchSchedulerStep, mPatchSchedulerStep);
        c->GetFloat(kPatchLatency, mPatchLatency);
    }
    if (ZoPd::System* patches = ZoPd::GetSingleton())
    {
        patches->SetSchedulerStep(mPatchSchedulerStep);
        patches->SetLatency(mPatchLatency);
    }
    return true;
}

void cSystem::UpdateAudioThread(double time, double step)
{
    // Only the call that begins a new pass over the updatables reports elapsed time. A pass begun
    // at 10.00 and a time of 10.05 give 0.05, and a clock behind the start gives 0.
    if (Updatables().AtStart())
        BeginUpdatePass(float(std::max(0.0, time - UpdatePassStart())), PassCounter());
    // The patch engine runs on each call, ahead of the base class.
    UpdatePatchEngine();
    Audio::AudioSystem::UpdateAudioThread(time, step);
}

bool cSystem::SetTimer(uint32_t id, float value)
{
    // The id doubles as the patch event's name, so a patch can listen for the timer.
    if (ZoPd::System* patches = ZoPd::GetSingleton())
        patches->PostFloat(id, value);
    return Audio::AudioSystem::SetTimer(id, value);
}

bool cSystem::SetSystemProperty(uint32_t id, float value)
{
    if (ZoPd::System* patches = ZoPd::GetSingleton())
        patches->PostFloat(id, value);
    // The base class comes first, because the quality case below reads the level from the settings
    // and not from the value passed in.
    const bool result = Audio::AudioSystem::SetSystemProperty(id, value);
    switch (id)
    {
    // This id and the next flip their flag on each call and ignore the value.
    case 0x046E5468: mDefaultVoice = !mDefaultVoice; break;
    case 0x04837905: mVerbose = !mVerbose; break;
    case kDefaultVoice: mDefaultVoice = value != 0.0f; break;
    case kQualityLevel:
    {
        const int32_t level = Settings().mQualityLevel;
        for (int i = 0; i < 2; ++i)
            if (level >= 1 && level <= 3)
                mTypeLimits[i] = mTypeTuples[i][level - 1];
        break;
    }
    default: break;
    }
    return result;
}

// Answers for the default voice alone. For other ids it returns false and leaves the output
// unwritten.
bool cSystem::QueryFloat(uint32_t id, float& out)
{
    if (id != kDefaultVoice)
        return false;
    out = mDefaultVoice ? 1.0f : 0.0f;
    return true;
}

void cSystem::ApplyTuple(uint32_t id, const int32_t values[3])
{
    const int32_t level = Settings().mQualityLevel;
    // A level outside 1 to 3 takes the third value: {8, 16, 32} gives 16 at level 2 and 32 at
    // level 0.
    const int index = level >= 1 && level <= 3 ? level - 1 : 2;
    switch (id)
    {
    case kLimitsA:
    case kLimitsB:
    {
        const int t = id == kLimitsA ? 0 : 1;
        // The whole tuple is kept so that a later change of quality can pick another entry without
        // reading the configuration again.
        std::memcpy(mTypeTuples[t], values, sizeof(mTypeTuples[t]));
        mTypeLimits[t] = values[index];
        break;
    }
    case kKindLimitsA:
    case kKindLimitsB:
    {
        const int c = id == kKindLimitsA ? 0 : 1;
        std::memcpy(Settings().mCategoryLimitsByQuality[c], values, sizeof(Settings().mCategoryLimitsByQuality[c]));
        Settings().mCategoryLimits[c] = values[index];
        break;
    }
    default: break;
    }
}

bool cSystem::HandleEvent(Audio::EventView& event)
{
    switch (event.mEventId)
    {
    case Events::kSoundContext:
    {
        int32_t value = 0;
        if (event.GetInt(Records::kContext, value))
            mSoundContext = value;
        break;
    }
    case Events::kProjectedDistance:
    {
        int32_t value = 0;
        if (event.GetInt(Records::kNotificationValue, value))
            mProjectedDistance = value != 0;
        break;
    }
    case Events::kMix:
    {
        bool any = false;
        uint32_t cursor = 0, id = 0, size = 0;
        while (const uint8_t* data = event.NextRecord(cursor, &id, nullptr, &size))
        {
            // Removed records do not count as content, so an event that holds nothing else is
            // treated as empty.
            if (id == Audio::kRemovedRecordId)
                continue;
            any = true;
            // The first 12 bytes are three 32-bit values, and up to three further bytes are
            // tolerated. A record of another size is skipped but still counts as content.
            if (size < 12 || size > 15)
                continue;
            int32_t values[3];
            std::memcpy(values, data, sizeof(values));
            ApplyTuple(id, values);
        }
        // An empty mix event brings back the limits from the configuration.
        if (!any)
            ReadVoiceLimits();
        break;
    }
    // The event carries the primitive's address as a word, so it makes sense only inside this
    // process. Index 0 and a null address are ignored.
    case EventModifierIds::kInstallPrimitiveEvent:
    {
        int32_t index = 0;
        uintptr_t primitive = 0;
        if (event.GetInt(EventModifierIds::kPrimitiveIndex, index) && index != 0 &&
            event.GetWord(EventModifierIds::kPrimitive, primitive) && primitive != 0 && mEventModifier)
            mEventModifier->SetPrimitive(uint32_t(index), reinterpret_cast<IEventModifierPrimitive*>(primitive));
        break;
    }
    default: break;
    }
    return Audio::AudioSystem::HandleEvent(event);
}

// False while there is no event modifier, that is before OnGameStartUp and after OnGameShutDown.
bool cSystem::SetEventModifierPrimitive(uint32_t index, IEventModifierPrimitive* primitive)
{
    return mEventModifier != nullptr && mEventModifier->SetPrimitive(index, primitive);
}

bool cSystem::RemoveEventModifierPrimitive(uint32_t index)
{
    return mEventModifier != nullptr && mEventModifier->RemovePrimitive(index);
}

void cSystem::OnEventSent(const Audio::EventView& event)
{
    cEventModifier::QuerySurface(*this, event, mSurfaceQuery);
}

void cSystem::OnEventReceived(const Audio::EventView& event)
{
    if (mEventModifier == nullptr)
        return;
    Audio::EventView view = event; // the same records, in the buffer being read
    mEventModifier->ModifyEvent(view);
}

void cSystem::ReadVoiceLimits()
{
    // The base class reads its limits first; the two sound type limits are added after it, and
    // without a configuration they stay unchanged.
    Audio::AudioSystem::ReadVoiceLimits();
    Audio::IPropertyList* configuration = GetConfiguration();
    if (configuration == nullptr)
        return;
    for (uint32_t id : {kLimitsB, kLimitsA})
    {
        uint32_t count = 0;
        const uint32_t* values = nullptr;
        // ApplyTuple reads exactly three values, so an array of another length is ignored.
        if (configuration->GetUInt32Array(id, count, values) && count == 3)
        {
            int32_t tuple[3];
            std::memcpy(tuple, values, sizeof(tuple));
            ApplyTuple(id, tuple);
        }
    }
}

void cSystem::ResetInstanceCounts()
{
    Audio::AudioSystem::ResetInstanceCounts();
    // The counts per sound type belong to this class, so the base class's reset does not reach
    // them.
    mTypeCounts[0] = mTypeCounts[1] = 0;
}

bool cSystem::FillPlayRequest(Audio::PlayRequest& request, uint32_t soundId, uint32_t handle,
                              const Audio::IPropertyList& list, const float* position)
{
    // A sound type stated in the list wins; the look at the resource index is only for lists
    // without one.
    if (!list.HasValue(0x51997DB2)) // "soundtype"
    {
        uint32_t type = 0;
        if (FindResourceIndexEntry(soundId, type) && type == 0x022D2C83)
        {
            // A patch bundle: the request is filled as far as the sound type, and its sample
            // kind stays unknown.
            if (!Audio::AudioSystem::FillPlayRequest(request, soundId, handle, list, position))
                return false;
            request.mSoundType = kSoundTypePatch;
            request.mSampleKind = -1;
            return true;
        }
    }
    return Audio::AudioSystem::FillPlayRequest(request, soundId, handle, list, position);
}

int32_t cSystem::CheckVoiceLimits(Audio::PlayRequest& request)
{
    // Patch sounds and virtual requests are not held to these limits. For patch bundles this must
    // come before the category test, because their sample kind of -1 has no category.
    if (request.mSoundType == kSoundTypePatch || request.mVirtual)
        return Audio::kMayPlay;
    const int category = KindCategory(request.mSampleKind);
    if (category < 0)
        return Audio::kNoCategory;
    request.mCategoryCount = CategoryCounter(uint32_t(category));
    request.mCategoryLimit = uint32_t(Settings().mCategoryLimits[category]);
    const int type = IndexOfSoundType(request.mSoundType);
    request.mSoundTypeCount = type >= 0 ? mTypeCounts[type] : 0;
    // For a type without a limit, -1 becomes 4294967295 in the unsigned comparison below, so a
    // count of 0 passes.
    request.mSoundTypeLimit = type >= 0 ? mTypeLimits[type] : -1;
    if (request.mPlayingInstances < request.mPolyphony && request.mCategoryCount < request.mCategoryLimit &&
        request.mSoundTypeCount < uint32_t(request.mSoundTypeLimit))
        return Audio::kMayPlay;
    // A looped sound gets its own answer, whichever limit was hit.
    if (request.mLooped)
        return Audio::kLimitReachedLooped;
    // Blocked is the answer only if the sound's own polyphony is used up and its mode is kBlock.
    // With 2 of 2 instances playing, kBlock gives kPolyphonyBlocked and another mode
    // kLimitReached.
    if (request.mPlayingInstances < request.mPolyphony || request.mPolyphonyMode != Audio::PlayRequest::kBlock)
        return Audio::kLimitReached;
    return Audio::kPolyphonyBlocked;
}

// Takes (positive delta) or gives back (negative delta) a sound's place in the instance, category
// and type counts. A delta of 0 tests the limits without changing a count.
bool cSystem::AcquireInstance(Audio::ISound* sound, int32_t delta)
{
    if (sound == nullptr)
        return false;
    // A child sound is not counted separately and is always admitted.
    if (sound->GetParentSound() != nullptr)
        return true;
    const int32_t after = AddInstanceCount(sound->GetSoundId(), delta);
    // The count before this call: with 3 after a delta of 1 it is 2, which a polyphony of 2
    // already refuses.
    const uint32_t before = uint32_t(after) - uint32_t(delta);
    auto* full = dynamic_cast<Audio::Sound*>(sound);
    const int type = full ? IndexOfSoundType(full->GetSoundType()) : -1;
    int category = -1;
    // A paused sound keeps category -1 and so neither meets nor changes a category count.
    if (full && !full->IsPaused(Audio::IListedSound::kAnyContext, false))
        category = KindCategory(full->GetSampleKind());
    // Giving a place back skips the limits, so it cannot be refused by them.
    if (delta >= 0)
    {
        if (before >= uint32_t(sound->GetPolyphony()))
            return false;
        if (category >= 0 && CategoryCounter(uint32_t(category)) >= uint32_t(Settings().mCategoryLimits[category]))
            return false;
        if (type >= 0 && mTypeCounts[type] >= uint32_t(mTypeLimits[type]))
            return false;
    }
    if (delta != 0)
    {
        int32_t channels = 1; // the template's channel value
        if (full && full->PropertySource())
            full->PropertySource()->GetInt32(0xD9EC19D6, channels);
        if (category >= 0)
            SetCategoryCounter(uint32_t(category),
                               CategoryCounter(uint32_t(category)) + uint32_t(delta) * uint32_t(channels));
        if (type >= 0)
            mTypeCounts[type] += uint32_t(delta);
    }
    return true;
}

// In projected mode the point is first moved along its line from the origin to the listener's own
// distance from it, so a difference in height above the centre does not count.
float cSystem::DistanceToListener(const float point[3])
{
    if (!mProjectedDistance)
        return Audio::AudioSystem::DistanceToListener(point);
    const float* R = GetReferencePoint();
    if (R == nullptr)
        return 0.0f;
    const float lengthR = std::sqrt(R[0] * R[0] + R[1] * R[1] + R[2] * R[2]);
    // The small term keeps the division below from dividing by zero for a point at the origin.
    const float lengthP = std::sqrt(point[0] * point[0] + point[1] * point[1] + point[2] * point[2] + 1e-8f);
    // With the listener at (0, 0, 10) and the point at (0, 0, 5) the scale is 2, the two coincide
    // and the distance is 0.
    const float scale = lengthR / lengthP;
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = R[i] - point[i] * scale;
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// ---- parameter curves

double cSystem::Now()
{
    // Seconds are counted from the first call, which keeps the numbers small and the double
    // precise.
    static const uint64_t start = Zo::Time::GetPerformanceCounter();
    static const double perCount = 1.0 / double(Zo::Time::Clock().PerformanceFrequency());
    return double(Zo::Time::GetPerformanceCounter() - start) * perCount;
}

void cSystem::ReleaseCurve(CurveEntry& entry)
{
    if (entry.mObject)
        entry.mObject->Release();
    entry.mObject = nullptr;
    // The property list belongs to the object released above, so its pointer is cleared and not
    // released itself.
    entry.mResource = nullptr;
}

// Makes an empty entry that marks the handle as wanting a curve. Its value is 0 until LoadCurve
// fills it, and an existing entry is kept.
void cSystem::AddParameterCurve(uint32_t voiceHandle)
{
    if (mCurves.count(voiceHandle) == 0)
        mCurves[voiceHandle] = CurveEntry{};
}

void cSystem::LoadCurve(uint32_t handle, uint32_t resourceId)
{
    auto it = mCurves.find(handle);
    if (it == mCurves.end())
        return;
    CurveEntry& entry = it->second;
    entry.mResourceId = resourceId;
    // The curve's time starts at the request, so the time spent loading counts as part of it.
    entry.mStartTime = Now();
    ReleaseCurve(entry);
    ::IResourceObject* object = nullptr;
    Audio::IPropertyList* list = nullptr;
    if (GetOrLoadResource({resourceId, kCurveType, kCurveGroup}, object) && object)
        list = Audio::SampleCache::PropertyListOf(object);
    if (list == nullptr)
    {
        if (object)
            object->Release();
        // After a failed load the handle is no longer tracked, and further load notifications for
        // it are ignored until AddParameterCurve is called again.
        mCurves.erase(it);
        return;
    }
    entry.mObject = object;
    entry.mResource = list;
    uint32_t frequency = 70;
    if (!list->GetUInt32(kCurveFrequency, frequency) || frequency == 0)
        frequency = 70;
    // The frequency property is used as the milliseconds between samples: 70 gives 1 / 0.07, about
    // 14.29 samples per second.
    entry.mRate = 1.0 / (double(frequency) * 0.001);
    list->GetFloat(kCurveExponent, entry.mExponent);
    list->GetFloat(kCurveMultiply, entry.mMultiplier);
}

float cSystem::GetParameterCurveValue(uint32_t voiceHandle)
{
    auto it = mCurves.find(voiceHandle);
    if (it == mCurves.end() || it->second.mResource == nullptr)
        return 0.0f;
    const CurveEntry& entry = it->second;
    uint32_t n = 0;
    const float* samples = nullptr;
    if (!entry.mResource->GetFloatArray(kCurveSamples, n, samples) || n == 0)
        return 0.0f;
    // Position in samples. At 70 ms per sample, 0.105 s after the start gives 1.5, that is sample
    // 1 and a fraction of 0.5.
    const double t = (Now() - entry.mStartTime) * entry.mRate;
    const double whole = std::floor(t < 0.0 ? 0.0 : t);
    const double f = (t < 0.0 ? 0.0 : t) - whole;
    float v;
    // Compared as doubles before the conversion to an index, so a long elapsed time cannot
    // overflow it. Past the end, or with a single sample, the last value holds.
    if (whole < double(n - 1))
    {
        const uint32_t i = uint32_t(whole);
        // Linear between neighbours: samples 2 and 4 with a fraction of 0.5 give 3.
        v = samples[i] + float(f) * (samples[i + 1] - samples[i]);
    }
    else
        v = samples[n - 1];
    // Zero means that the step is not used. The multiplier comes before the exponent: 0.5 with
    // multiplier 4 and exponent 2 gives 4, where the reverse order would give 1.
    if (entry.mMultiplier != 0.0f)
        v *= entry.mMultiplier;
    if (entry.mExponent != 0.0f)
        v = std::pow(v, entry.mExponent);
    return v;
}

void cSystem::HandleNotification(Audio::EventView& notification)
{
    if (notification.mEventId == Audio::AudioSystem::kNotificationEvent)
    {
        int32_t handle = 0, type = 0, value = 0;
        // Only handles announced through AddParameterCurve matter here; notifications about other
        // voices pass through to the base class.
        if (notification.GetInt(Records::kHandle, handle) && notification.GetInt(Records::kNotificationType, type) &&
            mCurves.count(uint32_t(handle)) != 0)
        {
            if (uint32_t(type) == kCurveRemoved)
            {
                ReleaseCurve(mCurves[uint32_t(handle)]);
                mCurves.erase(uint32_t(handle));
            }
            else if (uint32_t(type) == kCurveLoad && notification.GetInt(Records::kNotificationValue, value))
                LoadCurve(uint32_t(handle), uint32_t(value));
        }
    }
    else if (notification.mEventId == SendGameIds::kNotification)
        SendGameMessage(notification);
    Audio::AudioSystem::HandleNotification(notification);
}

void cSystem::SendGameMessage(const Audio::EventView& notification)
{
    uint32_t cursor = 0, id = 0;
    const uint8_t* first = notification.NextRecord(cursor, &id);
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    // The first record must be the destination; otherwise the notification is not forwarded.
    if (first == nullptr || id != SendGameIds::kDestination || server == nullptr)
        return;
    // The message lives on the stack and points to the notification, so receivers must not keep it
    // after Send returns.
    cSendGameMessage message;
    message.mNotification = &notification;
    std::memcpy(&message.mDestination, first, 4);
    // The cursor already stands behind the destination, so a receiver reads on from the second
    // record.
    message.mCursor = cursor;
    server->Send(SendGameIds::kMessage, &message);
}

// ---- datagrams

bool cSystem::ParseDatagramAddress(const char* address, std::string& host, uint16_t& port)
{
    if (address == nullptr)
        return false;
    const char* colon = std::strchr(address, ':');
    // Both sides of the colon must be present: ":80" and "host:" are refused.
    if (colon == nullptr || colon == address || colon[1] == '\0')
        return false;
    uint32_t value = 0;
    for (const char* c = colon + 1; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + uint32_t(*c - '0');
        // Tested after each digit, so the value stays at 655359 or less and cannot overflow
        // however long the text is.
        if (value > 65535)
            return false;
    }
    if (value == 0)
        return false;
    // The outputs are written only once the whole address has been accepted.
    host.assign(address, colon);
    port = uint16_t(value);
    return true;
}

void cSystem::SendDatagram(const char* address, const char* text)
{
    if (mSocket == nullptr || text == nullptr)
        return;
    std::string host;
    uint16_t port = 0;
    if (!ParseDatagramAddress(address, host, port))
        return;
    // The address cache is made at the first datagram that has a valid address and is kept until
    // the destructor.
    if (mAddresses == nullptr)
        mAddresses = new HostAddressCache;
    const uint32_t ip = mAddresses->Resolve(host.c_str());
    if (ip == kNoAddress)
        return;
    // The text goes out without its terminating zero.
    mSocket->SendTo(text, int32_t(std::strlen(text)), SocketAddress::IPv4(ip, port));
}

} // namespace Sound
