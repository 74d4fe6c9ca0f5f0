/*
 * Drives the sound system from start-up to shut-down and checks what it sends, admits, looks up
 * and tears down. A test subclass records outgoing events and takes its clock, pending work and
 * resources from fields that each test fills. Most tests set preferences and globals first, call
 * Init, act, and then search the recorded events by id. Incoming traffic goes the other way: an
 * event is written to a buffer, closed, rewound and handed to HandleEvent or HandleNotification.
 * The message server, preferences and the resource, mode and cheat managers are process-wide, so a
 * test that replaces one puts it back or clears it, after stopping a system that still uses it.
 */
#include "audio/game/sound/SoundSystem.h"

#include "audio/game/sound/AudioEvents.h"
#include "audio/game/sound/AudioOptions.h"
#include "audio/game/sound/Listener.h"
#include "audio/game/sound/PatchAllocator.h"
#include "audio/game/sound/PatchBundles.h"
#include "audio/game/sound/PatchVoiceManager.h"
#include "audio/game/sound/EventModifier.h"
#include "audio/game/sound/patchobjects/GamePatchObjects.h"
#include "audio/patches/PdClass.h"
#include "audio/game/sound/tests/BundleRecord.h"
#include "audio/game/sound/tests/FakePropertyList.h"
#include "audio/patches/System.h"
#include "audio/game/sound/tests/RecordingAudio.h"

#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/PlayRequest.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/RecordInfo.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "client/cameras/CameraManager.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/IViewer.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>
#include <string>

using namespace Sound;
using SoundTesting::cFakePropertyList;

namespace
{

// A curve resource: a property list that is also a resource object.
class cCurveResource final : public cFakePropertyList, public ::IResourceObject
{
public:
    // Both bases have reference counting. These overrides lead calls through either base to the
    // single count in the property list, so the object has one lifetime.
    int32_t AddRef() override { return cFakePropertyList::AddRef(); }
    int32_t Release() override { return cFakePropertyList::Release(); }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    // The key a resource filter looks at when it decides whether a cached object goes.
    Zo::ResourceKey mKey;
};

// The sound system over a recording audio system, with its pending work and clock scripted.
class cTestSystem : public SoundTesting::tRecordingAudio<cSystem>
{
public:
    // The system lives on the stack or inside the fixture, so it holds a reference to itself that
    // keeps paired calls from ending it.
    cTestSystem() { AddRef(); }
    // Stop has to run here and not be left to a base destructor: by then virtual calls no longer
    // reach this class, and its Shutdown would be skipped. Tests that stop the system themselves
    // come through Stop a second time.
    ~cTestSystem() override { Stop(); }
    // Returns true whatever the additions report, so Init succeeds even when they fail. A test
    // that cares reads mStartedUp.
    bool Initialize() override
    {
        mStartedUp = StartUpAdditions();
        return true;
    }
    void Shutdown() override { ShutDownAdditions(); }
    // A pass of the audio thread does nothing here but run the patch engine, which is what loads
    // and unloads bundles.
    void UpdateAudioThread(double, double) override { UpdatePatchEngine(); }
    bool HasPendingWork() override { return mPending; }
    double Now() override { return mNow; }
    // Curve resources by instance (type and group checked), handed out with a reference.
    std::map<uint32_t, cCurveResource*> mCurveResources;
    // A miss returns false and leaves the output as it was. On a hit the reference is added before
    // the pointer goes out, and the caller has to release it.
    bool GetOrLoadResource(const Zo::ResourceKey& key, IResourceObject*& out) override
    {
        auto it = mCurveResources.find(key.mInstance);
        if (it == mCurveResources.end() || key.mType != kCurveType || key.mGroup != kCurveGroup)
            return false;
        it->second->AddRef();
        out = it->second;
        return true;
    }
    // Writes the running count directly, so a limit can be reached without playing a sound.
    void SetTypeCount(int index, uint32_t count) { mTypeCounts[index] = count; }
    // Name-list configurations by instance, handed out with a reference.
    std::map<uint32_t, Audio::ResourceConfiguration*> mNameLists;
    // Answers for the name-list group and the instances in the map; any other request falls
    // through to the base class, which keeps its own behaviour.
    bool GetPropertyList(uint32_t instance, uint32_t group, Audio::IPropertyList*& out) override
    {
        auto it = mNameLists.find(instance);
        if (it == mNameLists.end() || group != kNameListGroup)
            return tRecordingAudio<cSystem>::GetPropertyList(instance, group, out);
        it->second->AddRef();
        out = it->second;
        return true;
    }

    // While true, a requested restart keeps waiting, up to its frame limit.
    bool mPending = false;
    // The clock in seconds. It moves when a test assigns it, so curve positions come out the same
    // on each run.
    double mNow = 0.0;
    bool mStartedUp = false;
};

// Init is left to each test rather than done in SetUp, because preferences, switches and managers
// must be in place before the system starts.
class SoundSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The restart message is queued on this server, so a test can run it at a chosen moment
        // with ProcessQueue.
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        // The test's own reference. It keeps the list, and the mPreferences reference to it, valid
        // until the Release in TearDown.
        mPreferencesList->AddRef();
        SetPreferences(mPreferencesList);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the list is released, so it cannot be left pointing
        // at a freed list.
        SetPreferences(nullptr);
        mPreferencesList->Release();
        Zo::Messaging::SetMessageServer(mPreviousServer);
    }
    bool Init(const char* switches = "")
    {
        CommandLine commandLine(switches);
        return mSystem.Init(commandLine);
    }
    float Property(uint32_t id) const
    {
        // The start value is also what the test without any speaker switch expects, so a result of
        // -1 can mean that nothing was written.
        float value = -1.0f;
        mSystem.GetSystemProperty(id, value);
        return value;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cPropertyList* mPreferencesList = new cPropertyList;
    cPropertyList& mPreferences = *mPreferencesList;
    // Declared last and therefore destroyed first: the system is stopped and gone before the
    // message server above it.
    cTestSystem mSystem;
};

} // namespace

TEST_F(SoundSystem, CommandTextGoesOutWithItsZero)
{
    const cSoundParameter parameters[] = {cSoundParameter::Int(0x03475385u, 0xB07C3BBFu),
                                          cSoundParameter::Text(0x034753B0u, "creature_spine"),
                                          cSoundParameter::Float(0x034753AAu, 0.5f)};
    // The last argument is the number of parameters, and the three must arrive as three records of
    // one event.
    mSystem.SendCommand(0x0347537Au, parameters, 3);
    const std::vector<SoundTesting::RecordedEvent> sent = mSystem.Sent(0x0347537Au);
    ASSERT_EQ(sent.size(), 1u);
    // Int returns a signed value, and this one has its top bit set, so it is cast back before the
    // comparison.
    EXPECT_EQ(uint32_t(sent[0].Int(0x03475385u)), 0xB07C3BBFu);
    const SoundTesting::RecordedRecord* text = sent[0].Find(0x034753B0u);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mKind, 's');
    const char expected[] = "creature_spine";
    // sizeof counts the terminating zero: 14 letters and the zero make 15 bytes, and all 15 must
    // be in the record.
    EXPECT_EQ(text->mBytes, std::vector<uint8_t>(expected, expected + sizeof expected));
    EXPECT_EQ(sent[0].Float(0x034753AAu), 0.5f);
}

TEST_F(SoundSystem, FocusMessagesMuteUnlessNoFocus)
{
    struct Case
    {
        uint32_t mDeactivate, mActivate;
        bool mSuspend;
    };
    // Each pair is a message that takes the sound away and the one that brings it back. Activation
    // of a minimised window counts as a loss, and suspend has a flag of its own.
    const Case cases[] = {
        {cSystem::kAppDeactivated, cSystem::kAppActivated, false},
        {cSystem::kActivatedMinimised, cSystem::kWindowActivated, false},
        {cSystem::kWindowDeactivated, cSystem::kWindowActivated, false},
        {cSystem::kSuspend, cSystem::kResume, true},
    };
    for (bool noFocus : {false, true})
    {
        // The switch is read in PreInit, so each setting needs a fresh system. The result of
        // PreInit is not looked at, since the focus flag is all that matters here.
        cTestSystem system;
        CommandLine commandLine(noFocus ? "-nofocus" : "");
        system.PreInit(commandLine);
        EXPECT_EQ(system.FocusTracking(), !noFocus);
        for (const Case& c : cases)
        {
            system.HandleMessage(c.mDeactivate, nullptr);
            const bool muted = c.mSuspend ? system.Suspended() : system.OutOfFocus();
            EXPECT_EQ(muted, !noFocus) << std::hex << c.mDeactivate;
            system.HandleMessage(c.mActivate, nullptr);
            // Both flags must be clear after each pair, which also gives the next case a known
            // start.
            EXPECT_FALSE(system.Suspended() || system.OutOfFocus());
        }
    }
}

TEST_F(SoundSystem, PreInitNeedsSoundAndTheSystemConfiguration)
{
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(nullptr);
    CommandLine plain("");
    // EXPECT carries on after a failure, so the next line still puts the manager back for the
    // tests that follow.
    EXPECT_FALSE(mSystem.PreInit(plain)); // no resource manager: no "system" configuration
    SetResourceManager(previous);
    CommandLine noSound("-noSound");
    EXPECT_FALSE(mSystem.PreInit(noSound));
}

TEST_F(SoundSystem, StoredSpeakerModeBeatsTheSwitches)
{
    // Stored option 5 comes out as output mode 3. The -mono switch would have given 0, so the
    // result tells which of the two won.
    mPreferences.SetProperty(Preferences::kSpeakerMode, ZoVariant(uint32_t(5)));
    ASSERT_TRUE(Init("-mono"));
    EXPECT_EQ(Property(cSystem::kOutputMode), 3.0f);
}

TEST_F(SoundSystem, TheSettingsScreensReachThePlayersAudioOptions)
{
    ::ISoundSystem& sound = mSystem;
    // Init is not called in this test: the settings calls work from the preferences list alone,
    // before the system runs.
    mPreferences.SetProperty(Preferences::kMuteAll, ZoVariant(true));
    mPreferences.SetProperty(Preferences::kMusicVolume, ZoVariant(0.25f));
    EXPECT_TRUE(sound.GetAllMuted());
    float volume = -1.0f;
    EXPECT_TRUE(sound.GetVolume(Preferences::kMusicVolume, volume));
    EXPECT_FLOAT_EQ(volume, 0.25f);
    volume = -1.0f;
    // A volume that was not stored gives false and leaves the caller's value alone, which the -1
    // below confirms.
    EXPECT_FALSE(sound.GetVolume(Preferences::kSfxVolume, volume));
    EXPECT_EQ(volume, -1.0f);
    // With nothing stored the quality reads as 3; after a set it reads back the stored value.
    EXPECT_EQ(sound.GetSoundQuality(), 3u);
    sound.SetSoundQuality(1);
    EXPECT_EQ(sound.GetSoundQuality(), 1u);
    sound.SetAllMuted(false);
    EXPECT_FALSE(sound.GetAllMuted());
    // The focus mute of the audio system is another flag.
    EXPECT_FALSE(mSystem.MuteAll());
}

TEST_F(SoundSystem, LegacySpeakerModeMovesOnce)
{
    mPreferences.SetProperty(Preferences::kSpeakerMode, ZoVariant(uint32_t(2)));
    // With both properties present the pending one wins: the option changes from 2 to 4, and 4
    // comes out as output mode 2.
    mPreferences.SetProperty(Preferences::kPendingSpeakerMode, ZoVariant(uint32_t(4)));
    ASSERT_TRUE(Init());
    EXPECT_EQ(Property(cSystem::kOutputMode), 2.0f);
    EXPECT_EQ(GetSpeakerModeOption(), 4u);
    // The pending property has to go once it is applied, or the next start would overwrite a mode
    // chosen since.
    EXPECT_FALSE(mPreferences.HasProperty(Preferences::kPendingSpeakerMode));
}

TEST_F(SoundSystem, WithoutAStoredModeTheFirstListedSwitchChooses)
{
    struct Case
    {
        const char* mSwitches;
        float mMode;
    };
    // The system's own order of switches decides, not their order on the command line: "-5.1
    // -stereo" gives the stereo mode 1 although -5.1 comes first. With no switch the value stays
    // at -1.
    const Case cases[] = {{"-5.1 -stereo", 1.0f}, {"-4.0", 2.0f}, {"-5.1", 3.0f}, {"-mono -4.0", 0.0f}, {"", -1.0f}};
    for (const Case& c : cases)
    {
        cTestSystem system;
        CommandLine commandLine(c.mSwitches);
        ASSERT_TRUE(system.Init(commandLine));
        float mode = -1.0f;
        system.GetSystemProperty(cSystem::kOutputMode, mode);
        EXPECT_EQ(mode, c.mMode) << c.mSwitches;
        // A running system is the singleton, so each one stops before the next case starts its
        // own.
        system.Stop();
    }
}

TEST_F(SoundSystem, InitReadsItsSwitchesAndStopUndoesTheSingleton)
{
    mPreferences.SetProperty(Preferences::kMuteAll, ZoVariant(true));
    ASSERT_TRUE(Init("-silent -nosamplecache -verboseaudio -nodefaultvox"));
    EXPECT_EQ(cSystem::Get(), &mSystem);
    EXPECT_TRUE(mSystem.Silent());
    EXPECT_TRUE(mSystem.MuteAll());
    EXPECT_TRUE(mSystem.Verbose());
    EXPECT_TRUE(mSystem.Settings().mCacheDisabled);
    // An empty list ends the test here, before the index 0 below is used.
    ASSERT_FALSE(mSystem.Sent(Events::kGlobalProperty).empty());
    // Sent returns a temporary vector, so the event is copied out of it. Taking the first one also
    // checks the order: the default voice setting leads the global properties.
    const auto first = mSystem.Sent(Events::kGlobalProperty)[0];
    EXPECT_EQ(uint32_t(first.Int(Records::kPropertyId)), cSystem::kDefaultVoice);
    EXPECT_EQ(first.Float(Records::kValue), 0.0f);
    EXPECT_NE(mSystem.GetMixModeHandler(), nullptr);
    // The cast matters: the address of a base part can differ from the address of the whole
    // object, and it is the base pointer that was registered.
    EXPECT_EQ(RegisteredModelSounds(), static_cast<IModelSounds*>(&mSystem));
    EXPECT_NE(dynamic_cast<cAttachmentVoices*>(Audio::GetAttachmentVoices()), nullptr);
    // Everything Init registered globally must be gone after Stop, or other code would reach a
    // stopped system.
    EXPECT_TRUE(mSystem.Stop());
    EXPECT_EQ(cSystem::Get(), nullptr);
    EXPECT_EQ(RegisteredModelSounds(), nullptr);
    EXPECT_EQ(Audio::GetAttachmentVoices(), nullptr);
    EXPECT_EQ(mSystem.GetMixModeHandler(), nullptr);
}

// "asc", "aev" and "usermusic" are there while the system runs: a sound and an event started by
// hand reach the audio system as the game's own would, and Stop removes the three.
TEST_F(SoundSystem, ConsoleCommandsStartSoundsAndEventsByHandUntilStop)
{
    auto* cheats = new CheatManager;
    ASSERT_TRUE(cheats->Init());
    // The manager is installed before Init, because the start-up is when the system adds its
    // commands.
    SetCheatManager(cheats);
    ASSERT_TRUE(Init());
    // Drops what the start-up sent, so the counts below cover the commands alone.
    mSystem.mSent.clear();

    EXPECT_TRUE(cheats->ExecuteLine("asc 0x0000BEEF"));
    const auto starts = mSystem.Sent(Events::kStartSound);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(uint32_t(starts[0].Int(Records::kSoundId)), 0xBEEFu);
    EXPECT_GE(starts[0].Int(Records::kHandle), 1001); // a voice handle: 1001 to 2000
    EXPECT_LE(starts[0].Int(Records::kHandle), 2000);

    EXPECT_TRUE(cheats->ExecuteLine("aev 0x0347536F 0x034753A4 0.5"));
    const auto gains = mSystem.Sent(0x0347536F);
    ASSERT_EQ(gains.size(), 1u);
    EXPECT_EQ(gains[0].Float(0x034753A4), 0.5f);
    // A refused line must send nothing at all, not an event with some of its records; the count
    // below stays at 1.
    EXPECT_FALSE(cheats->ExecuteLine("aev 0x0347536F 0x034753A4")); // a record without its value
    EXPECT_FALSE(cheats->ExecuteLine("aev 0x0347536F 0x034753A4 loud"));
    EXPECT_EQ(mSystem.Sent(0x0347536F).size(), 1u);

    // The global property "usermusic": lower-case FNV-1 0xEFC3EE2D.
    EXPECT_TRUE(cheats->ExecuteLine("usermusic 1"));
    const auto globals = mSystem.Sent(Events::kGlobalProperty);
    ASSERT_FALSE(globals.empty());
    EXPECT_EQ(uint32_t(globals.back().Int(Records::kPropertyId)), 0xEFC3EE2Du);
    EXPECT_EQ(globals.back().Float(Records::kValue), 1.0f);
    // A value of 2 is refused, unlike the 1 above.
    EXPECT_FALSE(cheats->ExecuteLine("usermusic 2"));

    EXPECT_TRUE(mSystem.Stop());
    for (const char* name : {"aev", "asc", "usermusic"})
        EXPECT_EQ(cheats->FindCommand(name), nullptr) << name;
    // The manager is taken away after Stop, since Stop removes the commands from it. The Release
    // then gives up the reference it was created with.
    SetCheatManager(nullptr);
    cheats->Shutdown();
    cheats->Release();
}

// The audio thread creates the patch engine with the voice manager as its host; a bundle read
// on this thread loads in one of its passes; the shut-down destroys the engine.
TEST_F(SoundSystem, TheAudioThreadRunsThePatchEngineAndItsBundleLoads)
{
    ASSERT_TRUE(Init());
    // Read directly after Init, so Init may return only once the audio thread has finished its
    // start-up.
    ASSERT_NE(ZoPd::GetSingleton(), nullptr);
    EXPECT_EQ(ZoPd::GetVoiceHost(), static_cast<ZoPd::VoiceHost*>(mSystem.GetVoiceManager()));
    EXPECT_EQ(mSystem.PatchSchedulerStep(), 0.0f); // no system configuration: the defaults
    EXPECT_EQ(mSystem.PatchLatency(), 0.01f);

    SoundTesting::cBundleRecord record("thunder.bundle");
    IResourceObject* bundle = nullptr;
    ASSERT_TRUE(mSystem.GetBundleFactory()->CreateResource(&record, &bundle, nullptr, cPatchBundleResource::kType));
    // The bundle's name is the record's name without its extension: "thunder.bundle" hashes as
    // "thunder".
    EXPECT_EQ(static_cast<cPatchBundleResource*>(bundle)->GetNameHash(), mSystem.HashName("thunder"));
    // CreateResource handed the test a reference, and this gives it back.
    bundle->Release(); // unloads in the next pass

    EXPECT_TRUE(mSystem.Stop());
    EXPECT_EQ(ZoPd::GetSingleton(), nullptr);
}

// With a patch engine made by someone else the start-up fails, makes nothing, and leaves that
// engine alone when it shuts down.
TEST_F(SoundSystem, AStartUpWithoutItsOwnPatchEngineFailsAndLeavesTheOtherOne)
{
    // The engine uses both locals, so it has to be destroyed at the end of the test, before they
    // go out of scope.
    cPatchAllocator allocator;
    cZoPDVoiceManager otherHost(nullptr);
    ASSERT_TRUE(ZoPd::CreateSingleton(ZoPd::GameConfiguration(&allocator, &otherHost)));
    // Init still returns true, because the test system's Initialize ignores the result of the
    // additions; the failure shows in mStartedUp below.
    ASSERT_TRUE(Init());
    EXPECT_FALSE(mSystem.mStartedUp);
    EXPECT_EQ(mSystem.GetVoiceManager(), nullptr);
    EXPECT_EQ(mSystem.GetBundleFactory(), nullptr);
    EXPECT_TRUE(mSystem.Stop());
    // An unchanged host shows that the shut-down did not touch an engine the system had not
    // created.
    EXPECT_EQ(ZoPd::GetVoiceHost(), static_cast<ZoPd::VoiceHost*>(&otherHost));
    EXPECT_TRUE(ZoPd::DestroySingleton());
}

TEST_F(SoundSystem, RestartWaitsForPendingWorkAtMostTwentyFrames)
{
    for (bool pending : {true, false})
    {
        cTestSystem system;
        CommandLine empty("");
        ASSERT_TRUE(system.Init(empty));
        system.mPending = pending;
        // The request itself sends the stop event and drops the mix mode handler; the frames after
        // it just wait.
        system.RequestRestart();
        ASSERT_EQ(system.Sent(Events::kStopAll).size(), 1u);
        EXPECT_EQ(system.Sent(Events::kStopAll)[0].Int(Records::kStopFlag), 1);
        EXPECT_EQ(system.GetMixModeHandler(), nullptr);
        int frames = 0;
        // The bound of 50 ends the loop if the countdown never reaches zero, and the frame count
        // below then fails the test.
        while (system.RestartCountdown() > 0 && frames < 50)
        {
            system.Update(0.016f);
            ++frames;
        }
        // Pending work holds the restart for the full 20 frames, as mPending stays true
        // throughout. With nothing pending the first frame is enough.
        EXPECT_EQ(frames, pending ? 20 : 1);
        // The updates only queue the restart, so the system does not stop and start from inside
        // its own Update.
        mServer.ProcessQueue(); // the restart message: stop, then start again
        EXPECT_TRUE(system.IsStarted());
        EXPECT_NE(system.GetMixModeHandler(), nullptr);
        system.Stop();
    }
}

TEST_F(SoundSystem, SetListenerModeWithTheCurrentIdDoesNotReload)
{
    ASSERT_TRUE(Init());
    Listener* listener = mSystem.GetListenerObject();
    ASSERT_NE(listener, nullptr);
    // The start-up may have loaded a listener already, so the checks count from here and not from
    // zero.
    const uint32_t loads = listener->LoadCount();
    mSystem.SetListenerMode(0x1234);
    EXPECT_EQ(listener->LoadCount(), loads + 1);
    mSystem.SetListenerMode(0x1234);
    // Neither call may load again while 0x1234 is current, whichever of the two entry points is
    // used.
    mSystem.SelectListener(0x1234);
    EXPECT_EQ(listener->LoadCount(), loads + 1);
    mSystem.SetListenerMode(0x5678);
    // The listener remembers the mode it leaves, here 0x1234, when a different one is set.
    EXPECT_EQ(listener->GetPreviousId(), 0x1234u);
}

namespace
{

class cModel final : public ISoundModel
{
public:
    // The list is made by the member initialiser before this body runs; the reference taken here
    // is the one the destructor gives back.
    cModel() { mList->AddRef(); }
    ~cModel() { mList->Release(); }
    const cPropertyList* GetPropertyList() const override { return mList; }
    void GetPosition(float out[3]) const override
    {
        out[0] = 1.0f, out[1] = 2.0f, out[2] = 3.0f;
    }
    cPropertyList* mList = new cPropertyList;
};

} // namespace

TEST_F(SoundSystem, ModelSoundsStartOnceAndStopWithTheModel)
{
    ASSERT_TRUE(Init());
    mSystem.mSent.clear();
    // The first model has no sound property, so adding it must send nothing; the start below can
    // belong to the second model alone.
    cModel silent, model;
    model.mList->SetProperty(IModelSounds::kSoundProperty, ZoVariant(uint32_t(0x77)));
    mSystem.AddModel(&silent);
    mSystem.AddModel(&model);
    // The model was already added and its sound started, so activating it must not start a second
    // one.
    mSystem.SetModelActive(&model, true);
    const auto starts = mSystem.Sent(Events::kStartSound);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Int(Records::kSoundId), 0x77);
    // The position comes from the model, which reports (1, 2, 3), so Z is 3.
    EXPECT_EQ(starts[0].Float(Records::kZ), 3.0f);
    // Kept so that the stop event can be matched to the very sound that was started.
    const int32_t handle = starts[0].Int(Records::kHandle);
    mSystem.UpdateModel(&model);
    EXPECT_EQ(mSystem.Sent(Events::kSoundPosition).size(), 1u);
    mSystem.SetModelActive(&model, false);
    ASSERT_EQ(mSystem.Sent(Events::kStopSound).size(), 1u);
    EXPECT_EQ(mSystem.Sent(Events::kStopSound)[0].Int(Records::kHandle), handle);
    // The flag is 0 for a single stopped sound, while the stop-all event of a restart carries 1.
    EXPECT_EQ(mSystem.Sent(Events::kStopSound)[0].Int(Records::kStopFlag), 0);
    // The handle returns to the free ones, or the range of handles would slowly run out as models
    // come and go.
    EXPECT_FALSE(mSystem.Handles().IsReserved(uint32_t(handle)));
    EXPECT_TRUE(mSystem.ModelSounds().empty());
}

TEST_F(SoundSystem, GameStateMessagesSendTheSoundContext)
{
    ASSERT_TRUE(Init());
    mSystem.mSent.clear();
    mSystem.HandleMessage(cSystem::kGameState2, nullptr);
    EXPECT_EQ(mSystem.GetGameState(), 2);
    ASSERT_EQ(mSystem.Sent(Events::kSoundContext).size(), 1u);
    EXPECT_EQ(mSystem.Sent(Events::kSoundContext)[0].Int(Records::kContext), 2);
}

TEST(DatagramAddress, HostAndPortMustBeWhole)
{
    struct Case
    {
        const char* mAddress;
        bool mValid;
        const char* mHost;
        uint16_t mPort;
    };
    // A port counts if it is made of digits alone and lies from 1 to 65535. The large cases matter
    // because a 16-bit cut would hide them: 70000 would turn into the valid port 4464.
    const Case cases[] = {
        {"127.0.0.1:9000", true, "127.0.0.1", 9000}, {"host:65535", true, "host", 65535},
        {"host:", false, "", 0},                     {":80", false, "", 0},
        {"host:70000", false, "", 0},                {"host:99999", false, "", 0},
        {"host:80x", false, "", 0},                  {"host:0", false, "", 0},
        {"host", false, "", 0},                      {"host:-1", false, "", 0},
    };
    for (const Case& c : cases)
    {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(cSystem::ParseDatagramAddress(c.mAddress, host, port), c.mValid) << c.mAddress;
        // Host and port are compared for valid addresses only; for a refused one their contents
        // are left open.
        if (c.mValid)
        {
            EXPECT_EQ(host, c.mHost);
            EXPECT_EQ(port, c.mPort);
        }
    }
}

TEST_F(SoundSystem, DatagramGoesToTheLoopbackPortWithoutItsZero)
{
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the kernel picks a free one, and getsockname reads it back.
    // A fixed port could already be taken.
    ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    // One second at most: without a timeout a lost datagram would block recv and hang the test.
    timeval timeout{1, 0};
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));

    ASSERT_TRUE(Init());
    // The bad addresses go first, so a datagram wrongly sent to this socket would be read ahead of
    // "hello" and fail the checks.
    for (const std::string& bad : {std::string("127.0.0.1:"), ":" + port, std::string("127.0.0.1:70000")})
        mSystem.SendDatagram(bad.c_str(), "bad");
    mSystem.SendDatagram(("127.0.0.1:" + port).c_str(), "hello");
    char buffer[64] = {};
    const ssize_t got = ::recv(receiver, buffer, sizeof(buffer), 0);
    // Five bytes are the letters of "hello"; with the terminating zero it would be six.
    EXPECT_EQ(got, 5);
    // recv returns -1 on a timeout, which must not become a huge string length, hence the guard.
    EXPECT_EQ(std::string(buffer, size_t(got > 0 ? got : 0)), "hello");
    ::close(receiver);
}

// ---- admission

TEST_F(SoundSystem, PatchSoundsAreAdmittedAtEveryLimit)
{
    Audio::PlayRequest request;
    request.mSoundType = cSystem::kSoundTypePatch;
    // Each limit is exceeded on purpose: 100 instances against a polyphony of 1, and a category
    // limit of 0.
    request.mPlayingInstances = 100;
    request.mPolyphony = 1;
    request.mSampleKind = 0;
    mSystem.Settings().mCategoryLimits[0] = 0;
    EXPECT_EQ(mSystem.CheckVoiceLimits(request), Audio::kMayPlay);
}

TEST_F(SoundSystem, SoundTypeLimitHoldsBackOnlyItsType)
{
    cFakePropertyList* configuration = new cFakePropertyList;
    // One value for each quality level; with three equal ones the limit is 4 at whichever level is
    // set.
    configuration->mUIntArrays[cSystem::kLimitsA] = {4, 4, 4};
    mSystem.SetConfiguration(configuration);
    mSystem.ReadVoiceLimits();
    EXPECT_EQ(mSystem.SoundTypeLimit(0), 4);
    // Four running against a limit of four: the limit is reached when the count equals it, not
    // first when it is passed.
    mSystem.SetTypeCount(0, 4);
    struct Case
    {
        int32_t mType;
        bool mLooped;
        int32_t mExpected;
    };
    // A looped sound gets a different refusal from a one-shot. Type B has no limit configured and
    // 0x1234 is not a known type, so both may play.
    const Case cases[] = {
        {cSystem::kSoundTypeA, false, Audio::kLimitReached},
        {cSystem::kSoundTypeA, true, Audio::kLimitReachedLooped},
        {cSystem::kSoundTypeB, false, Audio::kMayPlay},
        {0x1234, true, Audio::kMayPlay},
    };
    for (const Case& c : cases)
    {
        Audio::PlayRequest request;
        request.mSoundType = c.mType;
        request.mLooped = c.mLooped;
        request.mSampleKind = 0; // category A, no limit
        // One instance of four keeps the polyphony check out of the way, so a refusal can come
        // from the type limit alone.
        request.mPlayingInstances = 1;
        request.mPolyphony = 4;
        EXPECT_EQ(mSystem.CheckVoiceLimits(request), c.mExpected) << std::hex << c.mType << c.mLooped;
    }
    mSystem.SetConfiguration(nullptr);
}

namespace
{

// Lives on the stack and ignores reference calls. Its id 0x99 is what instances are counted under,
// and its polyphony of 1 makes the second instance one too many.
class cFakeSound final : public Audio::ISound
{
public:
    void AddRef() override {}
    void Release() override {}
    uint32_t GetHandle() const override { return 5; }
    uint32_t GetSoundId() const override { return 0x99; }
    Audio::IPropertyTarget* GetPropertyTarget() override { return nullptr; }
    Audio::ISound* GetParentSound() const override { return nullptr; }
    int32_t GetPolyphony() const override { return 1; }
    void UnlinkFromSoundList() override {}
};

} // namespace

TEST_F(SoundSystem, ReleasingAnInstanceAlwaysSucceeds)
{
    cFakeSound sound;
    EXPECT_TRUE(mSystem.AcquireInstance(&sound, 1));
    // The refused attempt must not be counted: one release has to bring the count back to zero.
    EXPECT_FALSE(mSystem.AcquireInstance(&sound, 1)); // over its polyphony of 1
    EXPECT_TRUE(mSystem.AcquireInstance(&sound, -1));
    // One release more than was acquired still succeeds, and the count stops at 0 instead of going
    // to -1.
    EXPECT_TRUE(mSystem.AcquireInstance(&sound, -1));
    // Adding zero is a way to read the count without changing it.
    EXPECT_EQ(mSystem.AddInstanceCount(0x99, 0), 0);
}

TEST_F(SoundSystem, ProjectedDistanceScalesToTheReferenceLength)
{
    const float reference[3] = {0, 0, 10};
    const float sound[3] = {0, 0, 100};
    mSystem.SetReferencePoint(reference);
    // Plain distance before the event: from z 10 to z 100 is 90.
    EXPECT_FLOAT_EQ(mSystem.DistanceToListener(sound), 90.0f);
    Audio::EventBuffer buffer;
    buffer.Reset(1024);
    buffer.BeginEvent(Events::kProjectedDistance);
    buffer.AddInt(Records::kNotificationValue, 1);
    buffer.EndEvent();
    // The buffer is written first and read afterwards. Rewind goes back to its start, and
    // NextEvent must succeed before View has an event to show.
    buffer.Rewind();
    ASSERT_TRUE(buffer.NextEvent());
    mSystem.HandleEvent(buffer.View());
    EXPECT_TRUE(mSystem.ProjectedDistance());
    // The sound is pulled to the reference's length of 10, from (0, 0, 100) to (0, 0, 10), and
    // lands on the reference point itself.
    EXPECT_NEAR(mSystem.DistanceToListener(sound), 0.0f, 1e-4f);
    const float side[3] = {10, 0, 0}; // scaled to (10, 0, 0): sqrt(200) from the reference
    EXPECT_NEAR(mSystem.DistanceToListener(side), std::sqrt(200.0f), 1e-3f);
    mSystem.SetReferencePoint(nullptr);
    // Without a reference point the distance is zero for any sound.
    EXPECT_EQ(mSystem.DistanceToListener(sound), 0.0f);
}

namespace
{

// Hands the notification to the system as the game thread's frame does.
void Notify(cSystem& system, uint32_t handle, uint32_t type, uint32_t value)
{
    Audio::EventBuffer buffer;
    buffer.Reset(1024);
    buffer.BeginEvent(Audio::AudioSystem::kNotificationEvent);
    buffer.AddInt(Records::kHandle, int32_t(handle));
    buffer.AddInt(Records::kNotificationType, int32_t(type));
    buffer.AddInt(Records::kNotificationValue, int32_t(value));
    buffer.EndEvent();
    buffer.Rewind();
    // A failed ASSERT leaves this helper and not the calling test, so the test goes on without the
    // notification.
    ASSERT_TRUE(buffer.NextEvent());
    system.HandleNotification(buffer.View());
}

} // namespace

TEST_F(SoundSystem, ParameterCurvesReadTheirSamplesOverTime)
{
    auto* linear = new cCurveResource;
    linear->mUInts[cSystem::kCurveFrequency] = 100; // 10 samples a second
    linear->mFloatArrays[cSystem::kCurveSamples] = {0, 10, 20};
    auto* shaped = new cCurveResource;
    // A single sample needs no frequency, since there is nothing to step through; the multiplier
    // and the exponent then shape it.
    shaped->mFloatArrays[cSystem::kCurveSamples] = {8};
    shaped->mFloats[cSystem::kCurveMultiply] = 2.0f;
    shaped->mFloats[cSystem::kCurveExponent] = 0.5f;
    for (auto [id, resource] : {std::pair{1u, linear}, std::pair{2u, shaped}})
    {
        // The test's own reference, given back at the end. Each load takes a further one through
        // GetOrLoadResource.
        resource->AddRef();
        mSystem.mCurveResources[id] = resource;
    }

    Notify(mSystem, 7, cSystem::kCurveLoad, 1); // no entry for handle 7 yet: ignored
    EXPECT_EQ(mSystem.GetParameterCurveValue(7), 0.0f);
    // The entry has to exist before the load arrives, as the ignored notification above shows.
    mSystem.AddParameterCurve(7);
    mSystem.AddParameterCurve(8);
    // The curve's time runs from the load, so the clock is set before the two notifications.
    mSystem.mNow = 3.0;
    Notify(mSystem, 7, cSystem::kCurveLoad, 1);
    Notify(mSystem, 8, cSystem::kCurveLoad, 2);
    mSystem.mNow = 3.15;
    // 0.15 seconds at 10 samples a second is position 1.5, halfway between the samples 10 and 20.
    EXPECT_NEAR(mSystem.GetParameterCurveValue(7), 15.0f, 1e-3f);
    EXPECT_NEAR(mSystem.GetParameterCurveValue(8), 4.0f, 1e-5f); // (8 x 2) ^ 0.5
    mSystem.mNow = 4.0;
    // One second is position 10, far past the third sample, so the curve holds its last value.
    EXPECT_FLOAT_EQ(mSystem.GetParameterCurveValue(7), 20.0f);

    Notify(mSystem, 8, cSystem::kCurveLoad, 99); // a resource that cannot be found drops the entry
    EXPECT_EQ(mSystem.GetParameterCurveValue(8), 0.0f);
    Notify(mSystem, 7, cSystem::kCurveRemoved, 0);
    EXPECT_EQ(mSystem.GetParameterCurveValue(7), 0.0f);
    for (auto& [id, resource] : mSystem.mCurveResources)
        resource->Release();
}

TEST_F(SoundSystem, MixEventsReplaceLimitTuplesAndAnEmptyOneRestoresTheConfiguration)
{
    cFakePropertyList* configuration = new cFakePropertyList;
    // Of the three values the quality level picks one, counted from 1: level 2 takes 8.
    configuration->mUIntArrays[cSystem::kLimitsB] = {7, 8, 9};
    mSystem.SetConfiguration(configuration);
    mSystem.Settings().mQualityLevel = 2;
    // Sends one mix event, with limit records or with none. The empty one is a real event, which
    // the system takes as an order to go back to the configuration.
    auto send = [&](bool withRecords) {
        Audio::EventBuffer buffer;
        buffer.Reset(1024);
        buffer.BeginEvent(Events::kMix);
        if (withRecords)
        {
            const int32_t typeB[3] = {1, 2, 3}, kindA[3] = {4, 5, 6}, shortOne[2] = {9, 9};
            buffer.AddBlob(cSystem::kLimitsB, typeB, sizeof(typeB));
            buffer.AddBlob(cSystem::kKindLimitsA, kindA, sizeof(kindA));
            // Two integers are 8 bytes and not the 12 of a full tuple, so the limit for type A
            // stays at -1, no limit.
            buffer.AddBlob(cSystem::kLimitsA, shortOne, sizeof(shortOne)); // not three: ignored
            buffer.AddBlob(0x12345678, kindA, sizeof(kindA));              // not a tuple: ignored
        }
        buffer.EndEvent();
        buffer.Rewind();
        ASSERT_TRUE(buffer.NextEvent());
        mSystem.HandleEvent(buffer.View());
    };
    send(true);
    EXPECT_EQ(mSystem.SoundTypeLimit(1), 2); // the value at quality level 2
    EXPECT_EQ(mSystem.Settings().mCategoryLimits[0], 5);
    EXPECT_EQ(mSystem.SoundTypeLimit(0), -1);
    send(false);
    // The event's tuple {1, 2, 3} is gone and the configuration's 8 counts again.
    EXPECT_EQ(mSystem.SoundTypeLimit(1), 8);
    mSystem.SetConfiguration(nullptr);
}

namespace
{

// A viewer whose camera the test places.
class cScriptedViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    // The camera transform is the one thing this viewer keeps; the other calls do nothing or
    // report a miss.
    void SetCameraTransform(const Transform& transform) override { mCamera.Copy(transform); }
    void GetCameraTransform(Transform& out) override { out.Copy(mCamera); }
    void SetClearColor(const float*) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float*) override {}
    bool GetSegmentUnderPoint(float, float, float*, float*) override { return false; }
    bool SegmentIntersectsBox(const float*, const float*, const float*, float&) override { return false; }
    Transform mCamera;
};

} // namespace

TEST_F(SoundSystem, TheFrameFollowsTheCurrentModesCamera)
{
    cScriptedViewer viewer;
    Matrix3 rotation; // rows: right, forward, up
    // Three different axes, none on its usual place, so a swap of rows or a changed sign would
    // show.
    const float rows[9] = {0, 0, -1, 1, 0, 0, 0, 1, 0};
    std::copy(rows, rows + 9, rotation.m);
    viewer.mCamera.SetRotation(rotation);
    const float position[3] = {4, 5, 6};
    viewer.mCamera.SetPosition(position);
    auto* modes = new AppModeManager; // made with its one reference
    modes->SetViewer(&viewer);
    SetModeManager(modes);
    ASSERT_TRUE(Init());
    mSystem.Update(0.016f);
    float p[3], up[3], forward[3], right[3];
    // The axes come out as up, forward, right, which is not the row order of the matrix.
    mSystem.GetListenerAxes(p, up, forward, right);
    EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(std::vector<float>(right, right + 3), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(std::vector<float>(forward, forward + 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(std::vector<float>(up, up + 3), (std::vector<float>{0, 1, 0}));
    const float* listener = mSystem.GetListenerPosition(1);
    EXPECT_EQ(std::vector<float>(listener, listener + 3), (std::vector<float>{4, 5, 6}));
    // The system stops before the viewer is detached, since the viewer is a local that each frame
    // may read.
    mSystem.Stop();
    modes->SetViewer(nullptr);
    SetModeManager(nullptr);
    modes->Release();
}

namespace
{

// A resource manager that lists the keys a test gives and keeps a cache of resource objects
// that FlushCaches empties through the filter.
class cListingResources final : public ResourceManager
{
public:
    // Releases what the cache still holds; objects flushed earlier have left the list and are not
    // released twice.
    ~cListingResources() override
    {
        for (IResourceObject* object : mCached)
            object->Release();
    }
    uint32_t GetAllKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter, bool) override
    {
        uint32_t count = 0;
        // No filter means that each key is accepted. The record info is empty, so a filter can
        // judge by the key alone.
        for (const Zo::ResourceKey& key : mKeys)
            if (filter == nullptr || filter->Accept(key, RecordInfo{}))
            {
                keys->push_back(key);
                ++count;
            }
        return count;
    }
    // The filter names what goes, not what stays: an accepted object is released and the rest are
    // kept in order. The caller is expected to name no particular cache.
    void FlushCaches(IResourceCache* cache, IResourceFilter* filter) override
    {
        EXPECT_EQ(cache, nullptr);
        std::vector<IResourceObject*> kept;
        for (IResourceObject* object : mCached)
        {
            if (filter == nullptr || filter->Accept(object))
                object->Release();
            else
                kept.push_back(object);
        }
        mCached = kept;
    }
    void Cache(const Zo::ResourceKey& key)
    {
        auto* object = new cCurveResource;
        // This reference belongs to the cache list and ends with a flush or with the destructor.
        object->AddRef();
        object->SetResourceKey(key);
        mCached.push_back(object);
    }
    std::vector<Zo::ResourceKey> mKeys;
    std::vector<IResourceObject*> mCached;
};

// The list comes back with one reference, which the caller has to release. An empty vector gives
// an array of count 0.
Audio::ResourceConfiguration* NameList(std::vector<std::string> names)
{
    auto* list = new Audio::ResourceConfiguration;
    list->AddRef();
    ZoVariant value;
    value.Assign(kVariantTypeString8, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, names.data(),
                 uint32_t(sizeof(std::string)), uint32_t(names.size()));
    list->SetValue(cSystem::kNameList, value);
    return list;
}

} // namespace

// The start-up registers the names of every configuration of the name-list group; a changed
// configuration of that group registers its names too; other groups are not read.
TEST_F(SoundSystem, NameListsTurnIdsBackIntoNames)
{
    constexpr uint32_t kListType = 0x02B9F662;
    cListingResources resources;
    resources.AddRef();
    resources.mKeys = {{0x100, kListType, cSystem::kNameListGroup},
                       {0x100, 0x1234, cSystem::kNameListGroup}, // the same list under another type
                       {0x200, kListType, cSystem::kNameListGroup},
                       {0x300, kListType, 0x021407EE}};
    // Lists 0x300 and 0x400 could be loaded if asked for, so a missing name shows that the
    // start-up did not ask: 0x300 is in another group, and 0x400 is not among the listed keys.
    mSystem.mNameLists = {{0x100, NameList({"grass", "Gravel"})},
                          {0x200, NameList({})},
                          {0x300, NameList({"snow"})},
                          {0x400, NameList({"mud"})}};
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(&resources);

    // Called directly instead of through Init, so the start-up runs on this thread and the test
    // calls Shutdown itself.
    ASSERT_TRUE(mSystem.Initialize());
    ASSERT_TRUE(mSystem.mStartedUp);
    struct Case
    {
        const char* text;
        const char* name; // null: not registered
    };
    // The hash ignores case, while the lookup returns the spelling of the list: "gravel" finds
    // "Gravel".
    const Case before[] = {{"grass", "grass"}, {"gravel", "Gravel"}, {"snow", nullptr}, {"mud", nullptr}};
    for (const Case& c : before)
    {
        SCOPED_TRACE(c.text);
        const char* found = mSystem.FindName(mSystem.HashName(c.text));
        EXPECT_STREQ(found, c.name); // null and null compare equal
    }

    EXPECT_TRUE(mSystem.ApplyConfiguration({0x400, kListType, cSystem::kNameListGroup}));
    // Applying a configuration of another group also returns true, but "snow" stays unknown.
    EXPECT_TRUE(mSystem.ApplyConfiguration({0x300, kListType, 0x021407EE}));
    ASSERT_NE(mSystem.FindName(mSystem.HashName("mud")), nullptr);
    EXPECT_STREQ(mSystem.FindName(mSystem.HashName("mud")), "mud");
    EXPECT_EQ(mSystem.FindName(mSystem.HashName("snow")), nullptr);

    // The shut-down still uses the resource manager, so it comes before the previous one is put
    // back.
    mSystem.Shutdown();
    SetResourceManager(previous);
    for (auto& [instance, list] : mSystem.mNameLists)
        list->Release();
    // The pointers were just released, so the map must not hand them out again.
    mSystem.mNameLists.clear();
}

// The shut-down drops the cached patch bundles, and only them.
TEST_F(SoundSystem, ShutDownDropsTheCachedBundles)
{
    cListingResources resources;
    resources.AddRef();
    resources.Cache({0x1, cPatchBundleResource::kType, 0x021407EE});
    resources.Cache({0x2, 0x02B9F662, 0x021407EE});
    // A bundle in a different group from the first, so the filter has to go by type and not by
    // group.
    resources.Cache({0x3, cPatchBundleResource::kType, 0x40494500});
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(&resources);
    ASSERT_TRUE(mSystem.Initialize());
    ASSERT_TRUE(mSystem.mStartedUp);
    EXPECT_EQ(resources.mCached.size(), 3u);
    mSystem.Shutdown();
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(resources.mCached.size(), 1u);
    EXPECT_EQ(resources.mCached[0]->GetResourceKey().mInstance, 0x2u);
    SetResourceManager(previous);
}

namespace
{

// Counts references but does not delete itself, so it can live on the stack and the test can read
// the count after the system lets go.
class cCountedPrimitive final : public IEventModifierPrimitive
{
public:
    bool Load() override { return true; }
    bool Modify(Audio::EventView&, uint32_t, char*, uint32_t) override { return true; }
    void OnResourceChanged(const Zo::ResourceKey&) override {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 0;
};

} // namespace

// While the audio thread runs, the event modifier takes primitives and the game's patch classes
// are registered with the patch engine; after Stop neither is there.
TEST_F(SoundSystem, EventModifierAndGamePatchClassesLiveWithTheAudioThread)
{
    cCountedPrimitive primitive;
    EXPECT_FALSE(mSystem.SetEventModifierPrimitive(0, &primitive)); // not started
    ASSERT_TRUE(Init());
    ASSERT_NE(mSystem.GetEventModifier(), nullptr);
    std::vector<std::string> classes;
    // Stops after four names, so the engine's older classes do not matter to the check.
    for (ZoPd::t_class* c = ZoPd::FirstClass(); c != nullptr && classes.size() < 4; c = c->next)
        classes.push_back(c->name.text);
    EXPECT_EQ(classes, (std::vector<std::string>{"sendgame", "trixie", "mixer", "pixie"})); // newest first
    EXPECT_TRUE(mSystem.SetEventModifierPrimitive(0, &primitive));
    // Index 0 is taken now. The refusal must leave the count alone, which the 1 below confirms.
    EXPECT_FALSE(mSystem.SetEventModifierPrimitive(0, &primitive));
    EXPECT_FALSE(mSystem.SetEventModifierPrimitive(1, &primitive)); // the built-in foot type
    EXPECT_EQ(primitive.mRefs, 1);
    // The audio-thread event installs a primitive when both its index and pointer are non-zero.
    cCountedPrimitive alias;
    // Index 5 is emptied first, because a taken index refuses a new primitive.
    EXPECT_TRUE(mSystem.RemoveEventModifierPrimitive(5));
    Audio::EventBuffer buffer;
    buffer.Reset(1024);
    // The event for index 0 must be ignored, so of the two events one installs the primitive and
    // its count ends at 1.
    for (int32_t index : {0, 5})
    {
        buffer.BeginEvent(EventModifierIds::kInstallPrimitiveEvent);
        buffer.AddInt(EventModifierIds::kPrimitiveIndex, index);
        // The pointer travels as a word the size of a pointer, since a 32-bit int record could cut
        // it.
        buffer.AddWord(EventModifierIds::kPrimitive, reinterpret_cast<uintptr_t>(&alias));
        buffer.EndEvent();
    }
    buffer.Rewind();
    while (buffer.NextEvent())
        mSystem.HandleEvent(buffer.View());
    EXPECT_EQ(mSystem.GetEventModifier()->Primitive(5), &alias);
    EXPECT_EQ(alias.mRefs, 1);
    EXPECT_TRUE(mSystem.Stop());
    // Stop must drop the references of both primitives: they are locals and end before the
    // fixture's system does.
    EXPECT_EQ(alias.mRefs, 0);
    EXPECT_EQ(mSystem.GetEventModifier(), nullptr);
    EXPECT_EQ(primitive.mRefs, 0);
}

namespace
{

// Records message 0x041638CA: the destination and the records after the first.
class cGameCode final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        auto* m = static_cast<cSendGameMessage*>(message);
        std::string text = std::to_string(m->mDestination);
        // The message's cursor already stands behind the destination record, so the loop sees just
        // the records that follow it. NextRecord moves the cursor and gives null at the end.
        uint32_t cursor = m->mCursor, id = 0, type = 0;
        while (const uint8_t* data = m->mNotification->NextRecord(cursor, &id, &type))
        {
            uint32_t word;
            // The record's bytes are copied out, which needs no alignment of the data pointer.
            std::memcpy(&word, data, 4);
            text += " " + std::to_string(id) + ":" + std::to_string(word);
        }
        received.push_back(text);
        return true;
    }
    std::vector<std::string> received;
};

} // namespace

TEST_F(SoundSystem, SendGameNotificationsReachGameCode)
{
    cGameCode game;
    ASSERT_TRUE(mServer.AddHandler(&game, SendGameIds::kMessage));
    Audio::EventBuffer buffer;
    buffer.Reset(1024);
    buffer.BeginEvent(SendGameIds::kNotification);
    buffer.AddInt(SendGameIds::kDestination, 77);
    buffer.AddInt(SendGameIds::kSymbol, 5);
    buffer.EndEvent();
    // The same two records in the other order must give no message, so one entry is expected in
    // all.
    buffer.BeginEvent(SendGameIds::kNotification); // not led by a destination record
    buffer.AddInt(SendGameIds::kSymbol, 5);
    buffer.AddInt(SendGameIds::kDestination, 77);
    buffer.EndEvent();
    buffer.Rewind();
    while (buffer.NextEvent())
        mSystem.HandleNotification(buffer.View());
    // Checked without running the queue: the message has to reach its handler during
    // HandleNotification.
    EXPECT_EQ(game.received, (std::vector<std::string>{"77 " + std::to_string(SendGameIds::kSymbol) + ":5"}));
    // The handler is a local, so the server must forget it before the test returns.
    mServer.RemoveHandler(&game, SendGameIds::kMessage, Zo::Messaging::kPriorityAny);
}

namespace
{

// A camera controller that looks at a point the test places (its view point is elsewhere, so
// the test sees which of the two the listener takes).
class cLookingCamera final : public ICameraController
{
public:
    int32_t mRefs = 0;
    float mFocus[3] = {0, 0, 0};
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return false; }
    // Answers for the camera controller interface alone; any other id gives null.
    void* Cast(uint32_t id) override { return id == kCameraControllerInterfaceId ? this : nullptr; }
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Snap(uint32_t) override {}
    bool OnKeyDown(uint32_t, uint32_t) override { return false; }
    bool OnKeyUp(uint32_t, uint32_t) override { return false; }
    bool OnMouseDown(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseMove(float, float, uint32_t) override { return false; }
    bool OnMouseWheel(int32_t, float, float, uint32_t) override { return false; }
    bool Initialize(cCameraManager*) override { return true; }
    bool Shutdown() override { return true; }
    void Activate() override {}
    void Deactivate() override {}
    void SetHold(bool) override {}
    void Update(uint32_t, IViewer*) override {}
    bool Save(Zo::IO::IStream*) override { return false; }
    bool Load(Zo::IO::IStream*) override { return false; }
    cPropertyList* GetPropertyList() override { return nullptr; }
    void ReadProperties() override {}
    float* GetFocus(float out[3]) override
    {
        std::memcpy(out, mFocus, sizeof(mFocus));
        return out;
    }
    float* GetViewPoint(float out[3]) override
    {
        out[0] = out[1] = out[2] = 100.0f;
        return out;
    }
};

} // namespace

TEST_F(SoundSystem, AFocusListenerApproachesTheFocusOfTheCameraManagersCurrentCamera)
{
    constexpr uint32_t kFocusListener = 0x5151;
    auto* configuration = new SoundTesting::cFakePropertyList;
    // The test's reference, held while the map can hand the list out and given back after Stop.
    configuration->AddRef();
    // Pairs of distance and approach, read as a line between (0, 0) and (20, 10): a distance of 12
    // gives 6.
    configuration->mFloatArrays[Listener::kApproach] = {0, 0, 20, 10}; // half the distance up to 20
    mSystem.mLists[kFocusListener] = configuration;

    // The camera at (0, 0, -10) looking along +z (rows right, forward, up).
    cScriptedViewer viewer;
    Matrix3 rotation;
    const float rows[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
    std::copy(rows, rows + 9, rotation.m);
    viewer.mCamera.SetRotation(rotation);
    const float position[3] = {0, 0, -10};
    viewer.mCamera.SetPosition(position);

    // The mode manager makes the game client's camera manager, as the program does.
    const CameraManagerFactory previousFactory = GetCameraManagerFactory();
    // Set before the mode manager's Init, which is where the camera manager gets made.
    SetCameraManagerFactory([]() -> ICameraManager* { return new cCameraManager; });
    auto* modes = new AppModeManager;
    modes->Init();
    modes->SetViewer(&viewer);
    SetModeManager(modes);
    auto* cameras = dynamic_cast<cCameraManager*>(modes->GetCameraManager());
    ASSERT_NE(cameras, nullptr);
    cLookingCamera camera;
    ASSERT_TRUE(cameras->AddController(7, &camera, u"looking"));
    ASSERT_TRUE(Init());
    mSystem.SetListenerMode(kFocusListener);
    // It is the configuration with approach pairs that puts the listener into focus mode; the
    // positions below rest on that.
    ASSERT_TRUE(mSystem.GetListenerObject()->IsFocusMode());

    // The null camera at index 0 looks at the zero point: Q = 0, d = 10, L = Q + F x 5.
    mSystem.Update(0.016f);
    const float* listener = mSystem.GetListenerPosition(0);
    EXPECT_EQ(std::vector<float>(listener, listener + 3), (std::vector<float>{0, 0, 5}));

    // The looking camera's focus at (0, 0, 2): d = 12, approach(12) = 6, L = (0, 0, 8).
    camera.mFocus[2] = 2.0f;
    ASSERT_TRUE(cameras->SelectById(7));
    // The selected camera takes effect with the next frame, so the positions are read again after
    // this update.
    mSystem.Update(0.016f);
    listener = mSystem.GetListenerPosition(0);
    EXPECT_EQ(std::vector<float>(listener, listener + 3), (std::vector<float>{0, 0, 8}));
    listener = mSystem.GetListenerPosition(1);
    EXPECT_EQ(std::vector<float>(listener, listener + 3), (std::vector<float>{0, 0, -10})) << "the camera";

    // From here things are undone from the user to the used: the system first, then its list, the
    // controllers, the viewer and the mode manager.
    mSystem.Stop();
    mSystem.mLists.erase(kFocusListener);
    configuration->Release();
    // The looking camera is a local, so the manager has to give it up before the test ends.
    cameras->RemoveAll();
    modes->SetViewer(nullptr);
    SetModeManager(nullptr);
    modes->Release();
    SetCameraManagerFactory(previousFactory);
}
