/*
 * Drives the settings screen through the "Options." functions that its movie calls and checks what
 * reaches the option store, the sound system, the window and the web services. Small fakes play
 * these services and keep their state in public fields, so a test sets values first and reads them
 * back afterwards. The fixture installs the fakes before it creates the screen and destroys the
 * screen before it removes them. Several tests fetch a page, change values live and then close,
 * because closing without a save puts the fetched values back.
 */
#include "ui/flash/screens/TarnSettings.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "audio/game/ISoundSystem.h"

#include <map>

namespace {

using FlashKit::cLoggedValue;

// Option levels by id; a missing id reads as level 0, its default as 0.
class cOptionLevels final : public ConfigManager
{
public:
    ~cOptionLevels() override = default;
    // The level is overwritten, while mSets gains an entry per call, so setting one id twice stays
    // visible as two entries in call order.
    void SetOption(uint32_t id, int32_t index) override
    {
        mLevels[id] = index;
        mSets.push_back(id);
    }
    // The count check keeps a read from changing the map: operator[] alone would insert a zero
    // entry for an id that was only asked about.
    int32_t GetOption(uint32_t id) override { return mLevels.count(id) ? mLevels[id] : 0; }
    int32_t GetOptionDefault(uint32_t id) override { return mDefaults.count(id) ? mDefaults[id] : 0; }
    // One id has a variable number of settings, the length of mModes; other ids report 0. Three
    // modes in a test therefore give 3, and GetResolution accepts indexes 0 to 2.
    int32_t GetOptionSettingCount(uint32_t id) override { return id == 0x046170A1 ? int32_t(mModes.size()) : 0; }
    // Fails for an index outside mModes and also for a mode of width 0, leaving the three outputs
    // untouched. A test uses {0, 0, 0} to get a mode that is counted but cannot be read.
    bool GetResolution(int32_t index, int32_t& width, int32_t& height, int32_t& refresh) override
    {
        // The negative test has to come before the cast, since -1 as size_t would be a huge index,
        // and the size test before the lookup, which does no range check itself.
        if (index < 0 || size_t(index) >= mModes.size() || mModes[size_t(index)][0] == 0)
            return false;
        width = mModes[size_t(index)][0];
        height = mModes[size_t(index)][1];
        refresh = mModes[size_t(index)][2];
        return true;
    }
    // Counts the calls and reports success, so a test can tell one save of a whole page from a
    // save per option.
    bool SavePreferences() override
    {
        ++mSaves;
        return true;
    }
    std::map<uint32_t, int32_t> mLevels;
    std::map<uint32_t, int32_t> mDefaults;
    std::vector<std::array<int32_t, 3>> mModes;
    std::vector<uint32_t> mSets;
    int32_t mSaves = 0;
};

// The audio options as plain values.
class cAudioOptions final : public ISoundSystem
{
public:
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float[3]) override {}
    bool HasSettingsList() override { return true; }
    // An id without an entry gives false and leaves the value as the caller had it, so a volume of
    // 0.0 and a missing volume stay distinct.
    bool GetSettingsValue(uint32_t id, float& value) override
    {
        if (!mVolumes.count(id))
            return false;
        value = mVolumes[id];
        return true;
    }
    // Accepts ids that have no entry yet and adds them. A write under a wrong id therefore makes
    // the map grow, which the test of the live callbacks looks for.
    void SetVolume(uint32_t id, float value) override { mVolumes[id] = value; }
    uint32_t GetSpeakerMode() override { return mSpeakerMode; }
    void SetSpeakerMode(uint32_t mode) override { mSpeakerMode = mode; }
    uint32_t GetSoundQuality() override { return mQuality; }
    void SetSoundQuality(uint32_t quality) override { mQuality = quality; }
    bool GetAllMuted() override { return mMute; }
    void SetAllMuted(bool mute) override { mMute = mute; }
    std::map<uint32_t, float> mVolumes;
    uint32_t mSpeakerMode = 0;
    uint32_t mQuality = 3;
    bool mMute = false;
};

// The property manager with the audio defaults list alone.
class cDefaultsManager final : public IPropertyManager
{
public:
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    // Answers for a single instance with group 0, and only once mList is set. The reference added
    // here goes to the receiver; without it, a release by the receiver would use up the one the
    // fixture holds.
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        if (instance != 0x4483E856 || group != 0 || !mList)
            return false;
        mList->AddRef();
        list = mList;
        return true;
    }
    // Not owned: the fixture holds the reference and releases it after the manager has been
    // uninstalled.
    cPropertyList* mList = nullptr;
};

// Toggle requests are counted but do not change mFullScreen. A window set to full screen still
// reports full screen after a request, so later steps in a test must reckon with the old state.
class cWindow final : public IMainWindow
{
public:
    HWND__* GetHandle() const override { return nullptr; }
    bool IsFullScreen() const override { return mFullScreen; }
    void RequestToggleFullScreen() override { ++mToggles; }
    bool mFullScreen = false;
    int32_t mToggles = 0;
};

// Ids of the audio options (lower-case FNV-1 of the names, worked out by a script).
constexpr uint32_t kMaster = 0xADED51D5;
constexpr uint32_t kSfx = 0x3AF239C4;
constexpr uint32_t kMusic = 0x8BDD39EC;
constexpr uint32_t kAmbience = 0x47CAE967;
constexpr uint32_t kVoice = 0x09A0474A;
constexpr uint32_t kBrightness = 0xFBBE9A21;
constexpr uint32_t kShadows = 0x0461709E;
constexpr uint32_t kFullScreen = 0x046170A2;

// The sound, property, window and server fakes are plain members and so outlive the screen, which
// TearDown destroys by hand. The option levels and the defaults list are created on the heap and
// given up through Release.
class TarnSettingsTest : public cScreenFixture
{
protected:
    // Create comes last, when the movie is registered and the services are in place, so whatever
    // the screen looks up at creation is already there.
    void SetUp() override
    {
        cScreenFixture::SetUp();
        FlashKit::cMovieFixture movie;
        movie.mFile = "Options.swf";
        mKit.RegisterMovie(movie);
        mConfig = new cOptionLevels;
        SetConfigManager(mConfig);
        gNeighbourServices.mSoundSystem = &mSound;
        mDefaultsList = new cPropertyList;
        // This is the fixture's own reference, paired with the Release in TearDown.
        mDefaultsList->AddRef();
        // The 4 is what the default audio page is expected to report, and apply, as the speaker
        // mode.
        mDefaultsList->SetProperty(0x49D4C74D, ZoVariant(uint32_t(4)));
        // Five different values in the order of ids, so two swapped channels cannot go unnoticed:
        // 0.9 belongs to the master volume and 0.5 to the voice.
        const float defaults[5] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
        const uint32_t ids[5] = {kMaster, kSfx, kMusic, kAmbience, kVoice};
        for (int i = 0; i < 5; ++i)
            mDefaultsList->SetProperty(ids[i], ZoVariant(defaults[i]));
        mProperties.mList = mDefaultsList;
        SetPropertyManager(&mProperties);
        SetMainWindow(static_cast<IMainWindow*>(&mWindow));
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        mScreen = cTarnSettings::Create();
        ASSERT_NE(mScreen, nullptr);
    }
    void TearDown() override
    {
        // Some tests end with the screen still shown. Destroying it must then undo the
        // registration and the modal count, which the two checks below verify after each test.
        cTarnSettings::Destroy(mScreen);
        EXPECT_TRUE(mManager.mScreens.empty());
        EXPECT_EQ(mManager.mModalCount, 0);
        SetMessageManager(nullptr);
        SetMainWindow(nullptr);
        SetPropertyManager(nullptr);
        SetConfigManager(nullptr);
        // Released only after the global pointers are cleared, so they never point to an object
        // that may be gone.
        mConfig->Release();
        mDefaultsList->Release();
        mServer.Shutdown();
        cScreenFixture::TearDown();
    }
    // Replaces the whole map instead of merging, so exactly the five known ids exist afterwards.
    // The size check of 5 in the live callback test depends on that.
    void SetAudio(float master, float sfx, float music, float ambience, float voice)
    {
        mSound.mVolumes = {{kMaster, master}, {kSfx, sfx}, {kMusic, music}, {kAmbience, ambience}, {kVoice, voice}};
    }
    // Takes the path of a call made by the movie, so the screen's registered callback runs with
    // its argument handling, and its answer comes back as a logged value.
    cLoggedValue Call(const std::string& name, const std::vector<cLoggedValue>& arguments = {})
    {
        return mKit.CallFromMovie(name, arguments);
    }

    cOptionLevels* mConfig = nullptr;
    cAudioOptions mSound;
    cPropertyList* mDefaultsList = nullptr;
    cDefaultsManager mProperties;
    cWindow mWindow;
    Zo::Messaging::MessageServer mServer;
    cTarnSettings* mScreen = nullptr;
};

TEST_F(TarnSettingsTest, ShowingTwiceCountsOnceAndHidingUndoesItAllWhileStillLoading)
{
    FlashKit::cMovieFixture slow;
    slow.mFile = "Options.swf";
    slow.mCompletion = FlashKit::eLoadCompletion::kNever;
    // The same file name is registered again, now with a load that never completes, so the screen
    // stays in its loading state for the whole test.
    mKit.RegisterMovie(slow);
    mScreen->Show(true);
    mScreen->Show(true);
    // Had the second Show counted too, the count would be 2 and the single hide below would leave
    // 1 behind.
    EXPECT_EQ(mManager.mModalCount, 1);
    EXPECT_FALSE(mScreen->IsLoaded());
    mScreen->Show(false);
    EXPECT_EQ(mManager.mModalCount, 0);
    EXPECT_FALSE(mUI.IsRegistered("Options.Close"));
    EXPECT_FALSE(mKit.IsMovieLoaded(cTarnSettings::kMovieName));
}

TEST_F(TarnSettingsTest, TheSignInScreensWindowHidesWhileTheSettingsAreShown)
{
    struct cLoginWindow final : ILoginScreenWindow
    {
        void SetWindowShown(bool shown) override { mCalls.push_back(shown); }
        std::vector<bool> mCalls;
    } login;
    gFlashScreenServices.mLoginScreen = &login;
    FlashKit::cMovieFixture slow;
    slow.mFile = "Options.swf";
    slow.mCompletion = FlashKit::eLoadCompletion::kNever;
    mKit.RegisterMovie(slow);
    mScreen->Show(true);
    mScreen->Show(true);
    // The login window hears changes, not calls: the second Show(true) adds nothing. The braces
    // make a vector with one element, false.
    EXPECT_EQ(login.mCalls, std::vector<bool>{false});
    // Shown again although the movie never reported its load.
    mScreen->Show(false);
    mScreen->Show(false);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(login.mCalls, (std::vector<bool>{false, true}));
    // The login object lives on this test's stack, so the global pointer must be cleared before
    // the function returns and TearDown destroys the screen.
    gFlashScreenServices.mLoginScreen = nullptr;
}

TEST_F(TarnSettingsTest, DefaultGraphicsListNoResolutionsAndApplyTheBrightnessAtOnce)
{
    mConfig->mLevels = {{kBrightness, 3}, {kShadows, 2}, {kFullScreen, 1}};
    mConfig->mDefaults = {{kBrightness, 5}, {kShadows, 1}, {kFullScreen, 1}};
    // The third mode has width 0, so GetResolution refuses it although it is counted.
    mConfig->mModes = {{1024, 768, 60}, {1920, 1080, 144}, {0, 0, 0}};
    mWindow.mFullScreen = false;
    mScreen->Show(true);

    const cLoggedValue current = Call("Options.GetGraphicsSettings", {cLoggedValue::Boolean(false)});
    EXPECT_EQ(current.Member("shadows").Text(), "2");
    // The height is padded to four places and the refresh rate to three, so 768 and 60 each get a
    // leading space. The unreadable third mode keeps its slot as undefined, so list positions
    // still match mode indexes.
    EXPECT_EQ(current.Member("screenResolutions").Text(),
              "[u\"1024 x  768 @  60Hz\", u\"1920 x 1080 @ 144Hz\", undefined]");
    // The window's state, not the stored option.
    EXPECT_EQ(current.Member("fullScreen").Text(), "false");
    // Fetching the current page only reads; the stored brightness changes when the defaults are
    // fetched below.
    EXPECT_EQ(mConfig->mLevels[kBrightness], 3);

    const cLoggedValue defaults = Call("Options.GetGraphicsSettings", {cLoggedValue::Boolean(true)});
    EXPECT_EQ(defaults.Member("shadows").Text(), "1");
    EXPECT_EQ(defaults.Member("screenResolutions").Text(), "undefined");
    // The default page takes this from the option's default of 1, although the window itself is
    // not full screen.
    EXPECT_EQ(defaults.Member("fullScreen").Text(), "true");
    EXPECT_EQ(defaults.Member("brightness").Text(), "5");
    EXPECT_EQ(mConfig->mLevels[kBrightness], 5);

    // Cancel puts back the brightness of the current page.
    Call("Options.Close");
    EXPECT_EQ(mConfig->mLevels[kBrightness], 3);
    EXPECT_FALSE(mScreen->IsShown());
}

TEST_F(TarnSettingsTest, DefaultAudioAppliesAtOnceAndCancelRestoresTheValuesFetchedBefore)
{
    SetAudio(0.5f, 0.25f, 0.75f, 1.0f, 0.0f);
    mSound.mSpeakerMode = 2;
    mSound.mQuality = 1;
    mSound.mMute = true;
    // The default quality is read from this option default of 2; the defaults list set up by the
    // fixture has no entry for it.
    mConfig->mDefaults[0x7D8ED666] = 2;
    mScreen->Show(true);
    // This fetch has to come before the one for the defaults, because its values are the ones
    // Close puts back: the master volume goes from 0.5 to 0.9 and returns to 0.5.
    const cLoggedValue current = Call("Options.GetAudioSettings", {cLoggedValue::Boolean(false)});
    EXPECT_EQ(current.Member("musicVolume").Text(), "0.75");
    // This box is an on/off view of the voice volume, so 0.0 reads as false.
    EXPECT_EQ(current.Member("vadirVO").Text(), "false");
    EXPECT_EQ(current.Member("muteAll").Text(), "true");

    const cLoggedValue defaults = Call("Options.GetAudioSettings", {cLoggedValue::Boolean(true)});
    EXPECT_EQ(defaults.Member("speakerMode").Text(), "4");
    EXPECT_EQ(defaults.Member("quality").Text(), "2");
    EXPECT_EQ(defaults.Member("muteAll").Text(), "false");
    EXPECT_EQ(mSound.mSpeakerMode, 4u);
    EXPECT_EQ(mSound.mQuality, 2u);
    EXPECT_FALSE(mSound.mMute);
    EXPECT_FLOAT_EQ(mSound.mVolumes[kMaster], 0.9f);
    EXPECT_FLOAT_EQ(mSound.mVolumes[kVoice], 0.5f);

    Call("Options.Close");
    EXPECT_EQ(mSound.mSpeakerMode, 2u);
    EXPECT_EQ(mSound.mQuality, 1u);
    EXPECT_TRUE(mSound.mMute);
    EXPECT_FLOAT_EQ(mSound.mVolumes[kMaster], 0.5f);
    EXPECT_FLOAT_EQ(mSound.mVolumes[kSfx], 0.25f);
    EXPECT_FLOAT_EQ(mSound.mVolumes[kMusic], 0.75f);
    EXPECT_FLOAT_EQ(mSound.mVolumes[kAmbience], 1.0f);
    EXPECT_FLOAT_EQ(mSound.mVolumes[kVoice], 0.0f);
    EXPECT_EQ(mNeighbours.mWeb.mEvents.back(), "TARN_local_UI_TIME_STOP TARN_UI_TIME_SETTINGS");
}

TEST_F(TarnSettingsTest, LiveAudioCallbacks)
{
    // The voice starts at 0.3, apart from its default of 0.5, so the toggle test can tell which of
    // the two comes back.
    SetAudio(0.5f, 0.5f, 0.5f, 0.5f, 0.3f);
    mScreen->Show(true);
    // Channel 1 is the music, not the sfx; an unknown channel changes nothing.
    Call("Options.VolumeChanged", {cLoggedValue::Number(1), cLoggedValue::Number(0.125)});
    Call("Options.VolumeChanged", {cLoggedValue::Number(7), cLoggedValue::Number(0.0)});
    EXPECT_FLOAT_EQ(mSound.mVolumes[kMusic], 0.125f);
    EXPECT_FLOAT_EQ(mSound.mVolumes[kSfx], 0.5f);
    // The fake would add an entry for a stray id, so no entry under 0 and a size of 5 show that
    // channel 7 wrote nowhere.
    EXPECT_EQ(mSound.mVolumes.count(0), 0u);
    EXPECT_EQ(mSound.mVolumes.size(), 5u);

    // Toggled off, then on again at the default, not at the earlier 0.3.
    Call("Options.VadirVOToggled");
    EXPECT_FLOAT_EQ(mSound.mVolumes[kVoice], 0.0f);
    Call("Options.VadirVOToggled");
    EXPECT_FLOAT_EQ(mSound.mVolumes[kVoice], 0.5f);

    Call("Options.MuteAllToggled");
    EXPECT_TRUE(mSound.mMute);
    // Halves go to the even neighbour.
    Call("Options.SpeakerModeChanged", {cLoggedValue::Number(4.5)});
    EXPECT_EQ(mSound.mSpeakerMode, 4u);
    // Cutting off the fraction would give 1 here, and rounding halves up would have given 5 for
    // the 4.5 above; only rounding to even passes both.
    Call("Options.SoundQualityChanged", {cLoggedValue::Number(1.5)});
    EXPECT_EQ(mSound.mQuality, 2u);
    Call("Options.Brightness", {cLoggedValue::Number(6.4)});
    EXPECT_EQ(mConfig->mLevels[kBrightness], 6);
}

TEST_F(TarnSettingsTest, SavingStoresWhatWasSentUploadsTheBoxesInByteOrderAndSendsTheAudioTelemetry)
{
    SetAudio(1.0f, 0.5f, 0.25f, 0.75f, 0.125f);
    mSound.mSpeakerMode = 5;
    mSound.mQuality = 2;
    mConfig->mLevels = {{kShadows, 2}, {0x09226925, 3}};
    mWindow.mFullScreen = true;
    mScreen->Show(true);
    // Sends a value for each box, with ShowRadar alone switched on, so the upload must contain
    // that one "on" among the "off" entries.
    std::vector<std::pair<std::string, cLoggedValue>> boxes;
    for (const char* box : cTarnSettings::kCheckBoxes)
        boxes.push_back({box, cLoggedValue::Boolean(std::string(box) == "ShowRadar")});
    // The 0 for fullScreen asks for windowed mode while the window reports full screen; this
    // difference leads to the toggle checked after Close.
    const cLoggedValue settings = cLoggedValue::Object({
        {"shadows", cLoggedValue::Number(1)},
        {"fullScreen", cLoggedValue::Number(0)},
        {"cloudShadows", cLoggedValue::Boolean(true)},
        {"gameCheckboxProperties", cLoggedValue::Object(boxes)},
    });
    // Events sent before the save are dropped, since the list below is compared as a whole.
    mNeighbours.mWeb.mEvents.clear();
    Call("Options.SaveSettings", {settings});
    EXPECT_EQ(mConfig->mLevels[kShadows], 1);
    EXPECT_EQ(mConfig->mLevels[0x09226922], 1);
    // "distortion" was not sent: the player's level stays.
    EXPECT_EQ(mConfig->mLevels[0x09226925], 3);
    EXPECT_EQ(mConfig->mLevels[0x3997230E], 1); // "ShowRadar"
    EXPECT_EQ(mConfig->mSaves, 1);

    ASSERT_EQ(mNeighbours.mWeb.mRequests.size(), 1u);
    const std::string& upload = mNeighbours.mWeb.mRequests[0];
    // A search from the end limited to position 0 can only match at the start, so this is a prefix
    // test that does not scan the rest.
    EXPECT_EQ(upload.rfind("api.account.setSettings ShowAllyHealthAndManaBars=off ShowAllyNames=off "
                           "ShowDamageDoneByAllies=off",
                           0),
              0u);
    EXPECT_NE(upload.find(" ShowPickupsByMe=off ShowRadar=on"), std::string::npos);
    // "ShowRadar=on" has 12 characters, so the upload ends with it and has no trailing space.
    EXPECT_EQ(upload.substr(upload.size() - 12), "ShowRadar=on");

    // The order is fixed and volumes have two decimals, so 0.125 is sent as 0.12. The settings
    // object has no audio fields; these are the values of the sound system.
    EXPECT_EQ(mNeighbours.mWeb.mEvents, (std::vector<std::string>{
                                            "TARN_AUDIO_MUTE mute=false",
                                            "TARN_AUDIO_SOUNDQUALITY data=2",
                                            "TARN_AUDIO_MASTERV data=1.00",
                                            "TARN_AUDIO_SFXV data=0.50",
                                            "TARN_AUDIO_MUSICV data=0.25",
                                            "TARN_AUDIO_VOXV data=0.12",
                                            "TARN_AUDIO_AMBIENCEV data=0.75",
                                            "TARN_SPEAKER_MODE data=5",
                                        }));

    // Saved with windowed mode on a full-screen window: one switch; saved audio stays.
    Call("Options.Close");
    EXPECT_EQ(mWindow.mToggles, 1);
    EXPECT_EQ(mSound.mSpeakerMode, 5u);

    mScreen->Show(true);
    // The fake window still reports full screen, as its toggle only counts. With the stored level
    // back at 1 the two agree, so the empty save and Close must leave mToggles at 1.
    mConfig->mLevels[kFullScreen] = 1;
    Call("Options.SaveSettings", {cLoggedValue::Object({})});
    Call("Options.Close");
    EXPECT_EQ(mWindow.mToggles, 1);
}

TEST_F(TarnSettingsTest, AltEnterReachesTheMovieOnlyWhileShown)
{
    mServer.Send(cTarnSettings::kMsgFullScreenKey, nullptr);
    mScreen->Show(true);
    // Emptied after showing, so the counts below start from zero.
    mKit.ClearLog();
    mServer.Send(cTarnSettings::kMsgFullScreenKey, nullptr);
    EXPECT_EQ(Invokes("ToggleFullScreen").size(), 1u);
    mScreen->Show(false);
    mServer.Send(cTarnSettings::kMsgFullScreenKey, nullptr);
    // Still 1: the key sent after hiding added no call.
    EXPECT_EQ(Invokes("ToggleFullScreen").size(), 1u);
}

TEST_F(TarnSettingsTest, TheGamePageReadsTheBoxesAndTheMinimap)
{
    mConfig->mLevels = {{0x3997230E, 1}, {0x8A89BC3D, 7}};
    mScreen->Show(true);
    const cLoggedValue page = Call("Options.GetGameSettings");
    EXPECT_EQ(page.Member("ShowRadar").Text(), "true");
    // This box has no stored level, which reads as 0 and so as false.
    EXPECT_EQ(page.Member("ShowMyName").Text(), "false");
    EXPECT_EQ(page.Member("minimapAlpha").Text(), "7");
    EXPECT_TRUE(ShowSettingsScreen());
    // One entry only, so the direct Show above did not go through this list; the call to
    // ShowSettingsScreen did.
    EXPECT_EQ(mManager.mDisplayed, std::vector<int32_t>{15});
}

} // namespace
