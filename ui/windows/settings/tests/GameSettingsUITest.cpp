// The settings screen: Escape and Cancel put every page back, OK applies and saves (asking
// first when the confirmed option changed), tabs show one page, the click sound, the
// controls-help tab per context and the App's shutdown.

#include "ui/windows/settings/tests/SettingsTestEnvironment.h"

namespace {

using namespace SettingsTesting;

using GameSettings = SettingsFixture;

TEST_F(GameSettings, EscapeAfterChangesPutsEveryPageBackAndSavesNothing)
{
    // The volume is set before Open because the sound page takes its snapshot for Revert while it
    // opens.
    mSound.mVolumes[cSoundSettingsPanel::kMasterSlider] = 0.5f;
    Open();
    ASSERT_EQ(mLog.Count(kMsgShown), 1);
    EXPECT_EQ(mEffects.mRequested, (std::vector<uint32_t>{cGameSettingsUI::kScreenEffect}));
    EXPECT_EQ(mEffects.mEffect.mStarts, 1);
    // General: a check box; interface: a radio button; controls help: its page box; sound:
    // mute and a volume.
    Click(FindIn(mpScreen->General(), 0x0626F940));
    Click(FindIn(mpScreen->Interface(), 0x0462CB78));
    Click(FindIn(mpScreen->ControlsHelp(), cControlsHelpPanel::kPageBox));
    Click(FindIn(mpScreen->Sound(), cSoundSettingsPanel::kMuteBox));
    // The slider message is built by hand: slot 2 carries the new value, and 25 of a maximum of 50
    // becomes the volume 0.25 expected below.
    WinMessage volume = MakeMessage(kMsgSliderValue);
    volume.mpSource = FindIn(mpScreen->Sound(), cSoundSettingsPanel::kMasterSlider);
    volume.SetUInt(0, cSoundSettingsPanel::kMasterSlider).SetInt(1, 50).SetInt(2, 25);
    mpScreen->HandleUIMessage(volume.mpSource, volume);
    // These checks prove that the changes reached the options and the sound system right away;
    // without them the checks after Escape could pass with nothing to put back.
    ASSERT_EQ(Get(0x0626F940), 1);
    ASSERT_EQ(Get(0x0473B8CC), 3);
    ASSERT_EQ(Get(0x0679B833), 1);
    ASSERT_TRUE(mSound.mMute);
    ASSERT_FLOAT_EQ(mSound.mVolumes[cSoundSettingsPanel::kMasterSlider], 0.25f);

    // Everything is put back while Escape is handled, before Finish lets the screen go away.
    Key(27);
    EXPECT_EQ(Get(0x0626F940), 0);
    // The interface page captured 0 before it made the invalid value 1.
    EXPECT_EQ(Get(0x0473B8CC), 0);
    EXPECT_EQ(Get(0x0679B833), 0);
    EXPECT_FALSE(mSound.mMute);
    EXPECT_FLOAT_EQ(mSound.mVolumes[cSoundSettingsPanel::kMasterSlider], 0.5f);
    EXPECT_EQ(mLog.Count(kMsgClosing), 1);
    EXPECT_EQ(mEffects.mEffect.mStops, 1);
    Finish();
    EXPECT_EQ(mpScreen, nullptr);
    EXPECT_EQ(gSaves, 0);
    EXPECT_EQ(mFramework.mToggles, 0);
    EXPECT_EQ(mEffects.mEffect.mCount, 0);
}

TEST_F(GameSettings, OkAppliesAndSavesOnTheTickAfterClosing)
{
    Open();
    Click(Find(cGameSettingsUI::kOkButton));
    // The click alone saves nothing yet; the single save shows up only once Finish has run the
    // closing to its end.
    EXPECT_EQ(gSaves, 0);
    Finish();
    EXPECT_EQ(mpScreen, nullptr);
    EXPECT_EQ(gSaves, 1);
    EXPECT_EQ(mLog.Count(kMsgClosed), 1);
    // The confirmed option did not change: no announcement.
    EXPECT_EQ(mLog.Count(0x05DE7B4A), 0);
}

TEST_F(GameSettings, OkWithTheConfirmedOptionChangedAsksFirst)
{
    mProperties.List(cGameSettingsUI::kConfirmInstance, cGameSettingsUI::kConfirmGroup);
    Open();
    Click(FindIn(mpScreen->General(), cGeneralSettingsPanel::kConfirmedBox));
    // A second, ordinary option is changed too, so that the refusal below can be seen to undo one
    // option and not the whole page.
    Click(FindIn(mpScreen->General(), 0x0626F9C0));
    ASSERT_EQ(Get(0x05DE7B4A), 1);
    Click(Find(cGameSettingsUI::kOkButton));
    EXPECT_EQ(GetOpenMessageBoxes().size(), 1u);
    EXPECT_FALSE(mpScreen->IsClosing());

    // Refused: the screen stays and only that option goes back.
    mpScreen->OnMessageBoxAnswer(cGameSettingsUI::kAnswerRefuse);
    EXPECT_FALSE(mpScreen->IsClosing());
    EXPECT_EQ(Get(0x05DE7B4A), 0);
    EXPECT_EQ(Get(0x0626F9C0), 1);

    // Accepted: it closes, applies and announces the option.
    Click(FindIn(mpScreen->General(), cGeneralSettingsPanel::kConfirmedBox));
    CloseAllMessageBoxes();
    // OK is not clicked a second time: the accepting answer itself sets the screen closing.
    mpScreen->OnMessageBoxAnswer(0x05107B17);
    EXPECT_TRUE(mpScreen->IsClosing());
    Finish();
    // The announcement is a message whose id equals the option's own id.
    EXPECT_EQ(mLog.Count(0x05DE7B4A), 1);
    EXPECT_EQ(gSaves, 1);
}

TEST_F(GameSettings, OnlyMessagesThroughAVolumeSlidersOwnWindowPlayNoClick)
{
    Open();
    IWindow* slider = FindIn(mpScreen->Sound(), cSoundSettingsPanel::kSfxSlider);
    // The source is the slider in all five cases, so only the receiving window and the message
    // type can change the result. The last case shows that the root window does not click for
    // every message.
    struct Case
    {
        IWindow* mWindow;
        uint32_t mType;
        size_t mClicks;
    } cases[] = {
        {slider, kMsgButtonClick, 0},
        {slider, kMsgSpinnerValue, 0},
        {mpScreen->GetRoot(), kMsgButtonClick, 1},
        {mpScreen->GetRoot(), kMsgSpinnerValue, 1},
        {mpScreen->GetRoot(), kMsgMouseMove, 0},
    };
    for (const Case& c : cases) {
        // Sounds started by earlier cases would otherwise be counted again.
        mSound.mStarted.clear();
        WinMessage m = MakeMessage(c.mType);
        m.mpSource = slider;
        mpScreen->HandleUIMessage(c.mWindow, m);
        EXPECT_EQ(std::count(mSound.mStarted.begin(), mSound.mStarted.end(), cGameSettingsUI::kClickSound),
                  ptrdiff_t(c.mClicks))
            << c.mType;
    }
}

TEST_F(GameSettings, ATabShowsExactlyOnePageAndDisablesTheOthers)
{
    Open();
    const uint32_t pages[] = {0x0437A968, 0x0437A960, 0x0437A978, 0x046C1800, 0x0679E383, 0x0463F008};
    // The first tab's page only.
    EXPECT_TRUE(Find(0x0437A968)->GetFlags() & kWinVisible);
    EXPECT_TRUE(Find(0x0473FF78)->GetState() & kButtonChecked);
    // The list ends with the tab that was open at the start, so going back to an earlier page is
    // covered as well.
    for (uint32_t tab : {0x0473FF88u, 0x0473FFA0u, 0x0473FF78u}) {
        Click(Find(tab));
        // A tab's command id is the root id of its page, which is how the expected page is found.
        const uint32_t shown = Find(tab)->GetCommandID();
        for (uint32_t page : pages) {
            // Both flags are compared together, so a page that is hidden but still enabled fails
            // too.
            const uint32_t flags = Find(page)->GetFlags() & (kWinVisible | kWinEnabled);
            EXPECT_EQ(flags, page == shown ? (kWinVisible | kWinEnabled) : 0u) << std::hex << tab << " " << page;
        }
    }
}

TEST_F(GameSettings, TheControlsHelpTabIsDisabledForAContextWithoutAPage)
{
    struct Case
    {
        uint32_t mContext;
        bool mEnabled;
    } cases[] = {{0x00DBDBA1, false}, {0x01654C04, true}};
    for (const Case& c : cases) {
        Open(c.mContext);
        IWindow* tab = Find(cGameSettingsUI::kControlsHelpTab);
        EXPECT_EQ((tab->GetFlags() & kWinEnabled) != 0, c.mEnabled) << std::hex << c.mContext;
        // The disabled tab must also ignore the mouse; the two flags are expected to change
        // together.
        EXPECT_EQ((tab->GetFlags() & kWinIgnoresMouse) != 0, !c.mEnabled);
        // Each context needs a screen of its own, so this one is closed completely before the next
        // Open.
        Key(27);
        Finish();
        ASSERT_EQ(mpScreen, nullptr);
    }
}

TEST_F(GameSettings, TheAppsShutdownClosesWithoutApplying)
{
    Open();
    // Full screen is only pending after this click, which is why the toggle count can stay 0 when
    // the screen closes without applying.
    Click(FindIn(mpScreen->Graphics(), cGraphicsSettingsPanel::kFullScreenBox));
    mServer.Send(cGameSettingsUI::kMsgAppShutdown, nullptr);
    // The shutdown has already removed the screen, so the fixture's pointer is cleared by hand and
    // Finish is not called.
    mpScreen = nullptr;
    EXPECT_EQ(gSaves, 0);
    EXPECT_EQ(mFramework.mToggles, 0);
    EXPECT_EQ(mEnv.mManager.GetModalWindow(), nullptr);
    // Its handlers are gone: a second shutdown reaches nothing.
    mServer.Send(cGameSettingsUI::kMsgAppShutdown, nullptr);
}

// Stands in for the editor: it records the contexts it is asked about, counts closed hints and
// answers with mOverride, which is false unless a test sets it.
class cRecordingNeighbours final : public ISettingsNeighbours
{
public:
    bool OverrideSettingsScreen(uint32_t context) override
    {
        mContexts.push_back(context);
        return mOverride;
    }
    void CloseCurrentHint() override { ++mHintsClosed; }
    bool mOverride = false;
    std::vector<uint32_t> mContexts;
    int mHintsClosed = 0;
};

TEST_F(GameSettings, TheEditorsOverrideOpensInsteadOfTheScreen)
{
    cRecordingNeighbours neighbours;
    neighbours.mOverride = true;
    ISettingsNeighbours* before = SetSettingsNeighbours(&neighbours);
    // The call reports success although no settings screen was shown: an override that opened its
    // own screen counts as opened.
    EXPECT_TRUE(ShowGameSettings(0x00DBDBA1));
    EXPECT_EQ(neighbours.mContexts, (std::vector<uint32_t>{0x00DBDBA1}));
    EXPECT_EQ(mLog.Count(kMsgShown), 0);
    // The recorder is a local object, so the previous neighbours must be back before it goes out
    // of scope.
    SetSettingsNeighbours(before);
}

TEST_F(GameSettings, TheInterfaceBoxesTheScreenHandles)
{
    // With mOverride left false the recorder declines, and the settings screen opens as usual.
    cRecordingNeighbours neighbours;
    ISettingsNeighbours* before = SetSettingsNeighbours(&neighbours);
    Open();
    // The callout box sets its option and tells the callout queue.
    Click(FindIn(mpScreen->Interface(), cGameSettingsUI::kHintsBox));
    EXPECT_EQ(Get(cGameSettingsUI::kOptionHints), 1);
    EXPECT_EQ(mLog.Count(0x0670ECCD), 1);
    // The hints box: checking it closes nothing, clearing it closes the hint shown.
    Click(FindIn(mpScreen->Interface(), cGameSettingsUI::kTipsBox));
    EXPECT_EQ(Get(cGameSettingsUI::kOptionTips), 1);
    EXPECT_EQ(neighbours.mHintsClosed, 0);
    Click(FindIn(mpScreen->Interface(), cGameSettingsUI::kTipsBox));
    EXPECT_EQ(Get(cGameSettingsUI::kOptionTips), 0);
    EXPECT_EQ(neighbours.mHintsClosed, 1);
    Click(FindIn(mpScreen->Interface(), cGameSettingsUI::kWindowedOnlyBox));
    EXPECT_EQ(Get(cGameSettingsUI::kOptionWindowedOnly), 1);
    SetSettingsNeighbours(before);
}

TEST(GameSettingsWithoutData, ALayoutThatDoesNotLoadShowsNothing)
{
    // This environment is used without the settings fixture and its layouts, so the load fails.
    // The call must answer false and leave nothing behind, neither a modal window nor a child in
    // the message-box layer.
    UIWindowsTesting::cLayoutTestEnvironment env;
    EXPECT_FALSE(ShowGameSettings(0x01654C00));
    EXPECT_EQ(env.mManager.GetModalWindow(), nullptr);
    EXPECT_EQ(env.mpLayouts->GetLayerWindow(cGameSettingsUI::kLayerMessageBoxes)->ChildrenBegin(),
              env.mpLayouts->GetLayerWindow(cGameSettingsUI::kLayerMessageBoxes)->ChildrenEnd());
}

} // namespace
