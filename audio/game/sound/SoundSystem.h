// Sound::cSystem: the game's sound system, the audio system with the game's additions: the
// command line and preferences at start, window-focus muting, game state and sound context,
// the listener and the mix modes, the looping sounds of models, the voices of creature
// attachments, voice admission by sound type, projected distance, parameter curves and a small
// datagram sender. The App reaches it as Sound::ISystem, the game states and the client as
// ::ISoundSystem, the model manager as Sound::IModelSounds, creature attachments as
// Audio::IAttachmentVoices (installed from Init to Stop).
//
// The patch engine runs on the audio thread: OnGameStartUp creates it with the voice manager
// as its voice host, UpdatePatchEngine runs the queued bundle loads and one engine update at
// the start of every pass, and OnGameShutDown destroys it.
#pragma once

#include "audio/game/ISoundSystem.h"
#include "audio/game/SoundSystem.h"
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/sound/AttachmentVoices.h"
#include "audio/game/sound/PatchAllocator.h"
#include "audio/game/sound/AudioOptions.h"
#include "graphics/world/IModelSounds.h"

#include "Core/AxlKernel/messaging/HandlerRegistration.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class DatagramSocket;
class IResourceFactory;
class IResourceObject;
class HostAddressCache;

namespace Sound
{

class Listener;
class cZoPDVoiceManager;
class cEventModifier;
class cFactoryBinaryZoPD;
class cPatchBundleQueue;
class cVoiceSettingsFactory;


class cSystem : public Audio::AudioSystem, public ISystem, public ::ISoundSystem, public IModelSounds
{
public:
    // Message ids of the sound system.
    static constexpr uint32_t kAppActivated = 0x01EE1006;
    static constexpr uint32_t kAppDeactivated = 0x01EE1007;
    static constexpr uint32_t kActivatedMinimised = 0x01EE1008;
    static constexpr uint32_t kWindowActivated = 0x01EE100E;
    static constexpr uint32_t kWindowDeactivated = 0x01EE100F;
    static constexpr uint32_t kSuspend = 0x044EDD9A;
    static constexpr uint32_t kResume = 0x044EDD9C;
    static constexpr uint32_t kGameState1 = 0x0279A5DA;
    static constexpr uint32_t kGameState2 = 0x0279A67C;
    static constexpr uint32_t kGameState3 = 0x0279A680;
    static constexpr uint32_t kResourceReloading = 0x00F62ADD;
    static constexpr uint32_t kRestart = 0x06E0AAE1;
    static constexpr uint32_t kRestartDone = 0x0578F803;
    static constexpr uint32_t kResourceReloaded = 0x02B0C259;
    static constexpr uint32_t kListenerMoved = 0x020C089C;
    // Properties.
    static constexpr uint32_t kDefaultVoice = 0x5AC702F0;
    static constexpr uint32_t kOutputMode = 0x0435B383;
    static constexpr uint32_t kQualityLevel = 0x6DF5822D;
    static constexpr int32_t kRestartFrames = 20;
    // Sound types and their limit tuples.
    static constexpr int32_t kSoundTypeA = 0x20681CD4;
    static constexpr int32_t kSoundTypeB = 0x6F394B77;
    static constexpr int32_t kSoundTypePatch = int32_t(0xA852CBD1); // "patch"
    static constexpr uint32_t kLimitsA = 0x8750500D;
    static constexpr uint32_t kLimitsB = 0xE91C6F7E;
    static constexpr uint32_t kKindLimitsA = 0x4F76ED4A;
    static constexpr uint32_t kKindLimitsB = 0xA6C8BFCC;
    // Parameter curves.
    static constexpr uint32_t kCurveType = 0x00B1B104;
    static constexpr uint32_t kCurveGroup = 0x061AD433;
    static constexpr uint32_t kCurveFrequency = 0x332C289D; // "frequency"
    static constexpr uint32_t kCurveSamples = 0xE888E2AF;
    static constexpr uint32_t kCurveExponent = 0xF61BA344;  // "exponent"
    static constexpr uint32_t kCurveMultiply = 0xCE5935C5;  // "multiply"
    static constexpr uint32_t kCurveRemoved = 0x03A0FD6E;
    static constexpr uint32_t kCurveLoad = 0x0617208B;
    // Patch engine settings of the system configuration.
    static constexpr uint32_t kPatchSchedulerStep = 0xDACEE1BD;
    static constexpr uint32_t kPatchLatency = 0x1C05B1A7;
    // Configurations of this group may hold a name list (strings under kNameList): each name
    // is registered under its hash, so that ids can be turned back into names.
    static constexpr uint32_t kNameListGroup = 0x40494500;
    static constexpr uint32_t kNameList = 0x4B2A3424;

    cSystem();
    ~cSystem() override;

    // ---- Sound::ISystem
    bool PreInit(CommandLine& commandLine) override;
    bool Init(CommandLine& commandLine) override;
    bool Stop() override;
    void RequestRestart() override;
    int32_t AddRef() override { return Audio::AudioSystem::AddRef(); }
    int32_t Release() override { return Audio::AudioSystem::Release(); }
    void Update(float seconds) override;
    Audio::AudioSystem* GetAudioSystem() override { return this; }
    void SetFrameClient(IFrameClient* client) override;
    IFrameClient* GetFrameClient() override { return mFrameClient; }
    cMixModeTable* GetMixModeHandler() override { return mMixModes; }
    void SetSurfaceQuery(ISurfaceQuery* query) override;
    ISurfaceQuery* GetSurfaceQuery() override { return mSurfaceQuery; }
    // Through the event modifier, which exists while the audio thread runs; false without it.
    bool SetEventModifierPrimitive(uint32_t index, IEventModifierPrimitive* primitive) override;
    bool RemoveEventModifierPrimitive(uint32_t index) override;
    int32_t GetGameState() override { return mGameState; }
    cAudioPreferences* GetAudioPreferences() override { return mPreferences; }
    void AddParameterCurve(uint32_t voiceHandle) override;
    float GetParameterCurveValue(uint32_t voiceHandle) override;
    void SetListenerMode(uint32_t id) override;

    // ---- ::ISoundSystem, the game states' and the client's view
    void SelectListener(uint32_t listenerId) override { SetListenerMode(listenerId); }
    void PostEvent(uint32_t eventId, uint32_t intParameter, uint32_t intValue, uint32_t floatParameter,
                   float floatValue) override;
    void SetListenerPosition(const float position[3]) override;
    uint32_t NewVoice() override { return AllocateReservedHandle(); }
    bool IsVoicePlaying(uint32_t voice) override { return IsHandleActive(voice); }
    void SendCommand(uint32_t eventId, const cSoundParameter* parameters, size_t count) override;
    bool HasMix(uint32_t mixId) override;
    void ActivateMix(uint32_t mixId) override;
    void DeactivateMix(uint32_t mixId, uint32_t argument) override;
    bool HasSettingsList() override;
    bool GetSettingsValue(uint32_t propertyId, float& value) override;
    void SetVolume(uint32_t propertyId, float value) override;
    uint32_t GetSpeakerMode() override { return GetSpeakerModeOption(); }
    void SetSpeakerMode(uint32_t mode) override { SetSpeakerModeOption(mode); }
    uint32_t GetSoundQuality() override { return GetSoundQualityOption(); }
    void SetSoundQuality(uint32_t quality) override { SetSoundQualityOption(quality); }
    bool GetAllMuted() override { return GetMuteAllOption(); }
    void SetAllMuted(bool mute) override { SetMuteAllOption(mute); }
    bool GetVolume(uint32_t volumeId, float& value) override { return GetAudioOptionFloat(volumeId, value); }
    bool GetPendingSpeakerMode(uint32_t& mode) override { return GetPendingSpeakerModeOption(mode); }
    void RestorePendingSpeakerMode(bool has, uint32_t mode) override { RestorePendingSpeakerModeOption(has, mode); }
    bool IsEnabled() override { return true; }
    uint32_t StartUISound(uint32_t soundId) override;
    void StopUISound(uint32_t voice, int32_t flag) override;
    void SetGlobalProperty(uint32_t propertyId, float value) override;

    // ---- Sound::IModelSounds
    void AddModel(ISoundModel* model) override;
    void RemoveModel(ISoundModel* model) override;
    void UpdateModel(ISoundModel* model) override;
    void SetModelActive(ISoundModel* model, bool active) override;

    // ---- overrides of the audio system
    bool Initialize() override;
    void Shutdown() override;
    void UpdateAudioThread(double time, double step) override;
    bool SetTimer(uint32_t id, float value) override;
    bool SetSystemProperty(uint32_t id, float value) override;
    bool QueryFloat(uint32_t id, float& out) override;
    void HandleNotification(Audio::EventView& notification) override;
    bool HandleEvent(Audio::EventView& event) override;
    // Start-sound events: the footstep's surface as it is sent, the event modifier's rewriting
    // of the sound name as it is received.
    void OnEventSent(const Audio::EventView& event) override;
    void OnEventReceived(const Audio::EventView& event) override;
    void ResetInstanceCounts() override;
    bool FillPlayRequest(Audio::PlayRequest& request, uint32_t soundId, uint32_t handle,
                         const Audio::IPropertyList& list, const float* position) override;
    int32_t CheckVoiceLimits(Audio::PlayRequest& request) override;
    bool AcquireInstance(Audio::ISound* sound, int32_t delta) override;
    float DistanceToListener(const float point[3]) override;
    void ReadVoiceLimits() override;
    bool ApplyConfiguration(const Zo::ResourceKey& key) override;
    // Every sound of the game is a game sound, bound to the sound context.
    bool CreateSound(Audio::Sound*& out) override;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // ---- the sound system's own operations
    int32_t GetSoundContext() const { return mSoundContext; }
    // Copies each vector to the out pointer that is not null.
    void GetListenerAxes(float* position, float* up, float* forward, float* right) const;
    // One UDP datagram of the text (without its zero) to "host:port"; nothing for a malformed
    // address, a port outside 1..65535, an unknown host or without a socket.
    void SendDatagram(const char* address, const char* text);
    // The host part and port of "host:port"; false when malformed.
    static bool ParseDatagramAddress(const char* address, std::string& host, uint16_t& port);

    // The running game sound system, or null.
    static cSystem* Get();

    Sound::Listener* GetListenerObject() const { return mListener; }
    bool FocusTracking() const { return mFocusTracking; }
    bool DefaultVoiceEnabled() const { return mDefaultVoice; }
    bool Verbose() const { return mVerbose; }
    bool ProjectedDistance() const { return mProjectedDistance; }
    int32_t RestartCountdown() const { return mRestartCountdown; }
    uint32_t SoundTypeCount(int index) const { return mTypeCounts[index]; }
    int32_t SoundTypeLimit(int index) const { return mTypeLimits[index]; }
    const std::map<ISoundModel*, std::pair<uint32_t, uint32_t>>& ModelSounds() const { return mModelSounds; }
    cZoPDVoiceManager* GetVoiceManager() const { return mVoiceManager; }
    cEventModifier* GetEventModifier() const { return mEventModifier; }
    cFactoryBinaryZoPD* GetBundleFactory() const { return mBundleFactory; }
    const std::shared_ptr<cPatchBundleQueue>& GetBundleQueue() const { return mBundles; }
    float PatchSchedulerStep() const { return mPatchSchedulerStep; }
    float PatchLatency() const { return mPatchLatency; }

protected:
    // Whether the audio side still has requests in flight (a restart waits for them).
    virtual bool HasPendingWork();
    // Seconds of the high-resolution clock.
    virtual double Now();
    // The patch engine's place in start-up, shut-down and the audio pass. The start-up is
    // false when the patch engine cannot be created.
    virtual bool OnGameStartUp();
    virtual void OnGameShutDown();
    virtual void UpdatePatchEngine();
    // The game's parts of the audio thread's start-up and shut-down: the datagram socket and
    // the patch engine. False when the patch engine cannot be created (nothing stays made).
    bool StartUpAdditions();
    // Enters the game's voice kinds into the voice factory.
    void RegisterVoiceTypes();
    void ShutDownAdditions();
    // The name list of the configuration `instance` of the name-list group; of every such
    // configuration the resource manager lists.
    void RegisterNameList(uint32_t instance);
    void RegisterNameLists();
    uint32_t mTypeCounts[2] = {0, 0};
    int32_t mTypeLimits[2] = {-1, -1};

private:
    struct CurveEntry
    {
        uint32_t mResourceId = 0;
        double mStartTime = 0.0;
        double mRate = 1000.0 / 70.0;
        float mExponent = 0.0f;
        float mMultiplier = 0.0f;
        Audio::IPropertyList* mResource = nullptr; // with a reference
        ::IResourceObject* mObject = nullptr;  // with a reference
    };

    void ReleaseCurve(CurveEntry& entry);
    void LoadCurve(uint32_t handle, uint32_t resourceId);
    void ApplyTuple(uint32_t id, const int32_t values[3]);
    // The notification of a "sendgame" patch object goes to game code as message 0x041638CA.
    void SendGameMessage(const Audio::EventView& notification);
    void ReleaseMixModes();
    void LoadMixModes();

    Zo::Messaging::HandlerRegistration mSoundRegistration;
    int32_t mGameState = 0;
    int32_t mSoundContext = 0;
    bool mDefaultVoice = true;
    bool mFocusTracking = true;
    bool mProjectedDistance = false;
    bool mVerbose = false;
    bool mRunning = false;
    float mListenerPosition[3] = {}, mListenerUp[3] = {}, mListenerForward[3] = {}, mListenerRight[3] = {};
    cMixModeTable* mMixModes = nullptr; // with a reference
    IFrameClient* mFrameClient = nullptr;
    ISurfaceQuery* mSurfaceQuery = nullptr;
    int32_t mTypeTuples[2][3] = {};
    DatagramSocket* mSocket = nullptr;
    HostAddressCache* mAddresses = nullptr;
    Sound::Listener* mListener = nullptr;
    cAudioPreferences* mPreferences = nullptr;
    std::map<ISoundModel*, std::pair<uint32_t, uint32_t>> mModelSounds; // sound id, handle
    int32_t mRestartCountdown = 0;
    std::map<uint32_t, CurveEntry> mCurves;
    ::IResourceFactory* mMixModeFactory = nullptr;
    cPatchAllocator mPatchAllocator;
    cZoPDVoiceManager* mVoiceManager = nullptr;          // with a reference
    cEventModifier* mEventModifier = nullptr;            // audio thread, from start-up to shut-down
    cFactoryBinaryZoPD* mBundleFactory = nullptr;       // with a reference
    cVoiceSettingsFactory* mVoiceSettingsFactory = nullptr; // with a reference
    std::shared_ptr<cPatchBundleQueue> mBundles;
    float mPatchSchedulerStep = 0.0f;
    float mPatchLatency = 0.01f;
    cAttachmentVoices mAttachmentVoices{*this}; // installed while the system runs
};

// Makes the sound system with one reference; null when it cannot be made.
ISystem* CreateSoundSystem();

} // namespace Sound
