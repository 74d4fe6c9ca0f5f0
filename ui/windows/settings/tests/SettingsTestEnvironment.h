#pragma once
// What the settings tests run on: the layout environment with the sample data's own layouts
// (compiled from their XML sources as the UI package does), a message server, a configuration
// manager whose options the test declares, the preferences, property lists, and recording
// stand-ins for the sound system, the main window, the framework and the effects.

#include "ui/windows/settings/GameSettingsUI.h"
#include "ui/windows/widgets/MessageBox.h"
#include "ui/windows/widgets/ModalWindows.h"

#include "ui/windows/layouts/LayoutXmlCompiler.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"
#include "ui/windows/testing/SampleLayouts.h"
#include "ui/windows/testing/PropertyListFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IAppFramework.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "effects/IEffectsWorld.h"
#include "testing/paths/TestPaths.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/slider/WinSlider.h"
#include "ui/controls/spinner/WinSpinner.h"
#include "ui/controls/framework/testing/VirtualTime.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SettingsTesting {

using namespace Zo::AxlWin;
using namespace OV::UI;

// The sound system's audio options and UI sounds, in memory.
class cRecordingSound final : public ISoundSystem
{
public:
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float*) override {}
    bool IsEnabled() override { return mEnabled; }
    uint32_t GetSpeakerMode() override { return mOutputMode; }
    void SetSpeakerMode(uint32_t mode) override
    {
        // Other modes are ignored and leave an earlier pending mode in place. The comma puts both
        // assignments under the condition. The mode only becomes pending: mOutputMode, which
        // GetSpeakerMode() reports, does not change.
        if (mode == 2 || mode == 4 || mode == 5)
            mPending = mode, mHasPending = true;
    }
    // Writes the caller's variable only when a mode is pending; otherwise the && stops first, the
    // variable keeps its value and the result is false.
    bool GetPendingSpeakerMode(uint32_t& mode) override { return mHasPending && ((mode = mPending), true); }
    // Sets both fields without checking the mode, so a state such as "nothing pending, 0" can be
    // put back, which SetSpeakerMode() could not do.
    void RestorePendingSpeakerMode(bool has, uint32_t mode) override { mHasPending = has, mPending = mode; }
    // The sound quality is kept in mSpeakerMode, while the speaker mode is kept in mOutputMode.
    // Keep the two apart when a test sets the fields directly.
    uint32_t GetSoundQuality() override { return mSpeakerMode; }
    void SetSoundQuality(uint32_t mode) override { mSpeakerMode = mode; }
    bool GetAllMuted() override { return mMute; }
    void SetAllMuted(bool mute) override { mMute = mute; }
    // An id without an entry in mVolumes returns false and leaves value untouched, so a test has
    // to enter a volume before the screen can read it.
    bool GetVolume(uint32_t id, float& value) override
    {
        const auto found = mVolumes.find(id);
        return found != mVolumes.end() && ((value = found->second), true);
    }
    void SetVolume(uint32_t id, float value) override { mVolumes[id] = value; }
    uint32_t StartUISound(uint32_t soundId) override
    {
        mStarted.push_back(soundId);
        // Counts up from 100, so the first sound is voice 101 and a later one gets a different
        // number. This lets a test match mStopped against one particular start.
        return ++mNextVoice;
    }
    // Logs the call without checking that the voice is playing, so a voice stopped twice shows up
    // as two entries.
    void StopUISound(uint32_t voice, int32_t) override { mStopped.push_back(voice); }

    bool mEnabled = true;
    uint32_t mOutputMode = 0;
    uint32_t mPending = 0;
    bool mHasPending = false;
    uint32_t mSpeakerMode = 3;
    bool mMute = false;
    std::map<uint32_t, float> mVolumes;
    std::vector<uint32_t> mStarted;
    std::vector<uint32_t> mStopped;
    uint32_t mNextVoice = 100;
};

class cFakeMainWindow final : public IMainWindow
{
public:
    HWND__* GetHandle() const override { return nullptr; }
    bool IsFullScreen() const override { return mFullScreen; }
    bool mFullScreen = false;
};

class cFakeFramework final : public IAppFramework
{
public:
    void OpenURL(const char*) override {}
    const std::u16string& DataFolder() const override { return mFolder; }
    bool IsBusy() const override { return false; }
    // Only counts the request. cFakeMainWindow::mFullScreen stays as it is, so the screen goes on
    // seeing the old state until the test changes that field.
    void RequestFullScreenToggle() override { ++mToggles; }
    std::u16string mFolder;
    int mToggles = 0;
};

class cRecordingEffect final : public IEffectInstance
{
public:
    int32_t AddRef() override { return ++mCount; }
    // Does not delete at zero, because the object is a member of cRecordingEffects and not on the
    // heap. A count of 0 means that the references taken have been given back.
    int32_t Release() override { return --mCount; }
    bool StartEffect(int32_t) override { return ++mStarts, true; }
    bool StopEffect(int32_t) override { return ++mStops, true; }
    void SetTransform(const Transform&) override {}
    void SetHidden(bool) override {}
    void SetOwner(int32_t, void*) override {}
    int32_t mCount = 0;
    int mStarts = 0;
    int mStops = 0;
};

class cRecordingEffects final : public EffectsManager
{
public:
    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    int32_t ListDependencies(uint32_t, uint32_t, PreloadItem*, int32_t) override { return 0; }
    void SetParticleMotionCallback(int32_t, ParticleMotionCallback) override {}
    // Hands out the same mEffect for each request, with one reference added for the caller. Its
    // start and stop counts are therefore totals over all effects, and only mRequested tells which
    // ids were asked for.
    bool CreateEffect(uint32_t effectId, IEffectInstance*& out) override
    {
        mRequested.push_back(effectId);
        mEffect.AddRef();
        out = &mEffect;
        return true;
    }
    std::vector<uint32_t> mRequested;
    cRecordingEffect mEffect;
};

// Records the message ids it is registered for.
class cMessageLog final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        mIds.push_back(id);
        return false;
    }
    // Counts from the start of the test, as the log is not cleared in between. To detect a new
    // message, compare the count before and after, as Finish() does.
    int Count(uint32_t id) const { return int(std::count(mIds.begin(), mIds.end(), id)); }
    std::vector<uint32_t> mIds;
};

// Being inline, the counter is one object shared by the sources that include this header. SetUp
// sets it back to 0 for each test.
inline int gSaves = 0;
// Stands in for writing the preferences: it reports success without storing anything, so a test
// can count saves through gSaves.
inline bool CountSave(cPropertyList*)
{
    ++gSaves;
    return true;
}

// The global services point at this object's members, so they are valid only between SetUp and
// TearDown. A derived fixture that overrides SetUp must call this one before it declares options.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file : {"GameSettings", "SettingsGraphics.0xE0CE7A77", "SettingsSound.0xEE885B76",
                                 "SettingsGeneral.0x7EB451B9", "SettingsInterface.0xD784232E",
                                 "SettingsControlsHelp.0x2F12184D", "SettingsCredits.0x1B73D57E",
                                 "ScrollFrameVerticalGeneric", "MessageBox.0x798ED839"})
            UIWindowsTesting::AddSampleLayout(mEnv, file);
        mServer.Init();
        SetMessageManager(&mServer);
        SetPropertyManager(&mProperties);
        mpPreferences = new cPropertyList;
        // The fixture's own reference, given back in TearDown after the global pointer has been
        // cleared.
        mpPreferences->AddRef();
        SetPreferences(mpPreferences);
        mpConfig = new ConfigManager;
        SetConfigManager(mpConfig);
        ConfigManager::SetPreferencesSaver(&CountSave);
        gSaves = 0;
        SetMainWindow(static_cast<IMainWindow*>(&mWindow));
        SetAppFramework(static_cast<IAppFramework*>(&mFramework));
        SetEffectsManager(&mEffects);
        gNeighbourServices.mSoundSystem = &mSound;
        // Starting values that a test may replace. Option() rewrites an existing record, so where
        // an id appears in more than one of these loops, the last one decides.
        for (uint32_t id : {cGraphicsSettingsPanel::kOptions[0], cGraphicsSettingsPanel::kOptions[1]})
            Option(id, 0, 1, 3);
        for (uint32_t id : cGeneralSettingsPanel::kOptions)
            Option(id, 0, 0, 2);
        for (uint32_t id : cInterfaceSettingsPanel::kOptions)
            Option(id, 0, 0, 4);
        // Sixteen settings leave room for larger values, such as the 3 and 7 that the general
        // page's test sends.
        for (uint32_t id : {0x05DE7B4Au, 0x0626F958u, 0x0685A821u, 0x0685A63Cu})
            Option(id, 0, 0, 16);
        for (uint32_t id : {0x04EA96CBu, 0x05B5BB5Eu, 0x0636EC26u})
            Option(id, 0, 0, 2);
        // The controls-help pages' options.
        for (uint32_t id : {0x0679B833u, 0x0679B85Eu, 0x0679B868u, 0x0679B873u, 0x0679B880u})
            Option(id, 0, 0, 2);
        // The log receives only the ids registered here. Finish() depends on kMsgClosed being
        // among them; without it mpScreen would never be cleared.
        for (uint32_t id : {kMsgClosed, kMsgShown, kMsgClosing, 0x05DE7B4Au, 0x0670ECCDu, 0x0679C40Du})
            mServer.AddHandler(&mLog, id);
    }
    void TearDown() override
    {
        // Boxes and screen are closed first, while the services they may still call are in place.
        CloseAllMessageBoxes();
        // True only for a test that ended with its screen open; after a successful Finish() the
        // pointer is null and there is nothing to close.
        if (mpScreen && !mpScreen->IsFinished()) {
            if (IWindow* root = mpScreen->GetRoot())
                EndModal(root, 0, false);
            mpScreen->CloseAll();
            mpScreen->Release();
        }
        // From here on the globals are cleared, since they would otherwise point into a destroyed
        // fixture when the next test starts. For the configuration and the preferences, the global
        // goes first and the reference after it.
        gNeighbourServices.mSoundSystem = nullptr;
        SetEffectsManager(nullptr);
        SetAppFramework(nullptr);
        SetMainWindow(nullptr);
        ConfigManager::SetPreferencesSaver(nullptr);
        SetConfigManager(nullptr);
        mpConfig->Release();
        SetPreferences(nullptr);
        mpPreferences->Release();
        SetPropertyManager(nullptr);
        SetMessageManager(nullptr);
        // Must happen before the members are destroyed: mLog, still registered as a handler, is
        // declared after mServer and so is destroyed before it.
        mServer.Shutdown();
    }

    static constexpr uint32_t kMsgShown = cGameSettingsUI::kMsgShown;
    static constexpr uint32_t kMsgClosing = cGameSettingsUI::kMsgClosing;
    static constexpr uint32_t kMsgClosed = cGameSettingsUI::kMsgClosed;

    // An option of count values, default and current index.
    void Option(uint32_t id, int32_t defaultIndex, int32_t current, int32_t count)
    {
        // Reuses the record if the id is known, so the function can be called repeatedly to
        // override earlier values. The assignments below are needed for that case, as AddOption()
        // sets them only for a new record. count must not be negative, because the cast to size_t
        // would turn it into a huge size.
        OptionRecord* existing = mpConfig->GetState().FindOption(id);
        OptionRecord& option = existing ? *existing : mpConfig->GetState().AddOption(id, defaultIndex, current);
        option.mDefault = defaultIndex;
        option.mCurrent = current;
        option.Resize(size_t(count));
    }
    // The display modes as the configuration manager lists them.
    void DisplayModes(const std::vector<std::vector<int32_t>>& modes, int32_t current)
    {
        OptionRecord* existing = mpConfig->GetState().FindOption(ConfigManager::kOptionResolution);
        OptionRecord& option = existing ? *existing : mpConfig->GetState().AddOption(ConfigManager::kOptionResolution, 0, current);
        // Drops the modes of an earlier call before the array is resized, so a test can list new
        // modes in each round.
        option.ClearSettings();
        option.Resize(modes.size());
        // Not checked against the number of modes: tests pass 3 or -1 with three modes to get a
        // list without a selection.
        option.mCurrent = current;
        for (size_t i = 0; i < modes.size(); ++i) {
            auto* list = new cPropertyList;
            list->AddRef();
            // Each inner vector must hold width, height and refresh rate in this order; a shorter
            // one would be read past its end.
            list->SetProperty(ConfigManager::kPropScreenWidth, ZoVariant(modes[i][0]));
            list->SetProperty(ConfigManager::kPropScreenHeight, ZoVariant(modes[i][1]));
            list->SetProperty(ConfigManager::kPropRefreshRate, ZoVariant(modes[i][2]));
            option.mSettings[i] = list;
        }
    }
    // Reads the stored option, not the value pending on a page; comparing it with GetPending()
    // shows whether something has been written yet.
    int32_t Get(uint32_t id) { return mpConfig->GetOption(id); }

    // Loads and shows the screen for the context (the test keeps the screen's reference).
    cGameSettingsUI* Open(uint32_t context = 0x01654C00)
    {
        // Overwrites mpScreen, so an earlier screen must have been closed and finished first. The
        // checks below are EXPECT because ASSERT cannot be used in a function that returns a
        // value; the test goes on after a failed load.
        mpScreen = new cGameSettingsUI;
        mpScreen->AddRef();
        EXPECT_TRUE(mpScreen->Load(context));
        EXPECT_TRUE(mpScreen->Show());
        return mpScreen;
    }
    // Searches the whole layout, while FindIn() asks a single page. It needs an open screen, as
    // mpScreen is not checked.
    IWindow* Find(uint32_t id) const { return mpScreen->GetLayout()->FindWindowByID(id, true); }
    IWindow* FindIn(cSettingsPanel& panel, uint32_t id) const { return panel.Find(id); }
    static WinButton* Button(IWindow* window)
    {
        return window ? static_cast<WinButton*>(window->AsInterface(kIID_IWinButton)) : nullptr;
    }
    // A press of the button as the player makes it.
    void Click(IWindow* window)
    {
        // A failed ASSERT here leaves only Click(), not the calling test. The failure is recorded
        // and the test goes on without the press.
        ASSERT_NE(Button(window), nullptr);
        Button(window)->Activate(0);
    }
    void Key(uint32_t key)
    {
        WinMessage m = MakeMessage(kMsgKeyDown, mpScreen->GetRoot());
        // The key code goes into slot 1, and slot 0 stays 0. The message is handed straight to the
        // screen's handler with the root as its source, so window focus plays no part.
        m.SetUInt(0, 0).SetUInt(1, key);
        mpScreen->HandleUIMessage(mpScreen->GetRoot(), m);
    }
    // One frame's tick after ms milliseconds.
    void Tick(uint64_t ms = 0)
    {
        // The clock moves before the message is sent, so the handler already sees the new time in
        // this tick.
        mTime.mClock.AdvanceMilliseconds(ms);
        WinMessage m = MakeMessage(kMsgUpdate, mpScreen->GetRoot());
        mpScreen->HandleUIMessage(mpScreen->GetRoot(), m);
    }
    // Close and finish (the close timer has no hide effect to wait for).
    void Finish()
    {
        // Taken before the tick because earlier rounds are still in the log: in a second round the
        // count goes from 1 to 2. If no new closed message arrives, mpScreen is kept, so the
        // caller's null check fails and TearDown closes the screen.
        const int before = mLog.Count(kMsgClosed);
        Tick(1);
        if (mLog.Count(kMsgClosed) > before)
            mpScreen = nullptr;
    }

    // Declared first, so the virtual clock is constructed before the other members and destroyed
    // after them.
    Testing::VirtualTime mTime;
    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    Zo::Messaging::MessageServer mServer;
    UIWindowsTesting::cPropertyListStore mProperties;
    cPropertyList* mpPreferences = nullptr;
    ConfigManager* mpConfig = nullptr;
    cRecordingSound mSound;
    cFakeMainWindow mWindow;
    cFakeFramework mFramework;
    cRecordingEffects mEffects;
    cMessageLog mLog;
    // Null means that no screen is open. The helpers that use it do not check for that; TearDown
    // does.
    cGameSettingsUI* mpScreen = nullptr;
};

} // namespace SettingsTesting
