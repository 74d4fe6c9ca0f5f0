// The pages of the settings screen: the graphics page's pending values, presets, defaults,
// display modes and commit; the sound page's options, previews and revert; the general and
// interface pages' controls.

#include "ui/windows/settings/tests/SettingsTestEnvironment.h"

#include "ui/controls/combobox/WinComboBox.h"
#include "ui/controls/text/WinText.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace {

using namespace SettingsTesting;

// Every accessor here goes through mpScreen, which is null until Open() has run and again after a
// successful Finish(), so Graphics() and Modes() are valid only between the two.
class SettingsPages : public SettingsFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first: it creates mpConfig, which Option() dereferences. It also
        // declares some options itself, and the loop below replaces those values because Option()
        // rewrites a record that exists.
        SettingsFixture::SetUp();
        // The graphics options: defaults and current values that differ.
        for (uint32_t id : cGraphicsSettingsPanel::kOptions)
            Option(id, 2, 1, 4);
        // Placed after the loop because the last Option() call for an id wins. Default 1 and
        // current 0 make full screen differ from the default 2 of the others, which the defaults
        // test checks separately.
        Option(cGraphicsSettingsPanel::kOptionFullScreen, 1, 0, 2);
    }
    cGraphicsSettingsPanel& Graphics() { return mpScreen->Graphics(); }
    WinComboBox* Modes()
    {
        IWindow* list = FindIn(Graphics(), cGraphicsSettingsPanel::kOptionResolution);
        return list ? static_cast<WinComboBox*>(list->AsInterface(kIID_IWinComboBox)) : nullptr;
    }
    // Calls the page's handler directly, without window dispatch. The message is taken by value,
    // so the source filled in here stays local and a test can send the same message again. A
    // source set by the caller is kept.
    void Send(cSettingsPanel& panel, IWindow* window, WinMessage m)
    {
        if (!m.mpSource)
            m.mpSource = window;
        panel.HandleUIMessage(window, m);
    }
};

TEST_F(SettingsPages, WithoutPresetsOnlyTheDefaultsButtonChangesThePresetIndex)
{
    Open();
    ASSERT_TRUE(Graphics().GetPresets().empty());
    ASSERT_EQ(Graphics().GetPending(cGraphicsSettingsPanel::kOptionPreset), 1);
    // A radio choice, the texture value and a check box.
    IWindow* group = FindIn(Graphics(), 0x0461709F);
    // The child's position in the group is the option's value: two steps past the first child is
    // index 2, and 2 is the pending value expected after the click.
    IWindow* third = *std::next(group->ChildrenBegin(), 2);
    Click(third);
    EXPECT_EQ(Graphics().GetPending(0x0461709F), 2);
    WinMessage value = MakeMessage(kMsgSpinnerValue);
    // Slot 0 names the control and slot 2 carries the new value. This spinner works in steps of
    // 256, so 512 becomes the pending index 2.
    value.SetUInt(0, cGraphicsSettingsPanel::kOptionTextureSize).SetInt(1, 0).SetInt(2, 512);
    Send(Graphics(), FindIn(Graphics(), cGraphicsSettingsPanel::kOptionTextureSize), value);
    EXPECT_EQ(Graphics().GetPending(cGraphicsSettingsPanel::kOptionTextureSize), 2);
    Click(FindIn(Graphics(), cGraphicsSettingsPanel::kSecondBox));
    // Still the 1 from SetUp: without presets, neither the radio choice, the texture value nor the
    // check box has moved the index.
    EXPECT_EQ(Graphics().GetPending(cGraphicsSettingsPanel::kOptionPreset), 1);
    // Nothing is written while editing.
    EXPECT_EQ(Get(0x0461709F), 1);

    // The defaults button: every option's default, display mode, full screen and preset too.
    WinMessage defaults = MakeMessage(kMsgCommand);
    // The message comes from the page's root window, not from the button, so the id in slot 0 is
    // what tells the page which command is meant.
    defaults.SetUInt(0, cGraphicsSettingsPanel::kDefaultsButton);
    Send(Graphics(), FindIn(Graphics(), cGraphicsSettingsPanel::kRoot), defaults);
    for (uint32_t id : cGraphicsSettingsPanel::kOptions)
        EXPECT_EQ(Graphics().GetPending(id), id == cGraphicsSettingsPanel::kOptionFullScreen ? 1 : 2) << std::hex << id;
}

TEST_F(SettingsPages, PresetsFillThePendingValuesFromTheirLists)
{
    ZoVariant names;
    // A flat array in which a name is followed by its number as text. Five entries make two pairs
    // and one name left over.
    const std::u16string pairs[] = {u"Low", u"0x10", u"High", u"0x0", u"Odd"};
    names.Assign(kVariantTypeString16, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, pairs,
                 sizeof(std::u16string), 5);
    mProperties.List(cGraphicsSettingsPanel::kPresetList).SetProperty(cGraphicsSettingsPanel::kPresetArray, names);
    // A preset is identified by the case-insensitive hash of its name, so "Low" in the array and
    // "low" here give the same id. That id is also the instance of the property list that belongs
    // to the preset.
    const uint32_t low = Zo::StdC::FNV1HashString8NoCase("low");
    mProperties.List(low).SetProperty(0x0461709E, ZoVariant(uint32_t(3)));
    Open();
    // "High" has number 0 and "Odd" no partner: one preset.
    ASSERT_EQ(Graphics().GetPresets().size(), 1u);
    EXPECT_EQ(Graphics().GetPresets()[0], std::make_pair(low, uint32_t(0x10)));
    // Index 0 (custom) only sets the index; an index past the list does nothing.
    Graphics().SelectPreset(0);
    EXPECT_EQ(Graphics().GetPending(cGraphicsSettingsPanel::kOptionPreset), 0);
    Graphics().SelectPreset(1);
    EXPECT_EQ(Graphics().GetPending(cGraphicsSettingsPanel::kOptionPreset), 0);
    // With presets, a check box resets the index to custom.
    Click(FindIn(Graphics(), cGraphicsSettingsPanel::kSecondBox));
    EXPECT_EQ(Graphics().GetPending(cGraphicsSettingsPanel::kOptionPreset), 0);
}

TEST_F(SettingsPages, APresetsNumberTakesHexDigitsOfEitherCaseUpToTheFirstOther)
{
    ZoVariant names;
    // After the 0x prefix, a is 10 and F is 15, so the number is 10 * 16 + 15 = 175, or 0xAF. The
    // plus sign ends the number and the 1 behind it is ignored.
    const std::u16string pairs[] = {u"Low", u"0xaF+1"};
    names.Assign(kVariantTypeString16, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, pairs,
                 sizeof(std::u16string), 2);
    mProperties.List(cGraphicsSettingsPanel::kPresetList).SetProperty(cGraphicsSettingsPanel::kPresetArray, names);
    Open();
    ASSERT_EQ(Graphics().GetPresets().size(), 1u);
    EXPECT_EQ(Graphics().GetPresets()[0], std::make_pair(Zo::StdC::FNV1HashString8NoCase("low"), uint32_t(0xAF)));
}

TEST_F(SettingsPages, DisplayModesAreListedInTheConfigurationOrder)
{
    // mPending is the resolution option's current index and mSelected the entry the list should
    // show. With three modes the valid indices are 0 to 2, so 3 and -1 both give no selection
    // (-1).
    struct Case
    {
        int32_t mPending;
        int32_t mSelected;
    } cases[] = {{1, 1}, {3, -1}, {-1, -1}};
    for (const Case& c : cases) {
        DisplayModes({{1024, 768, 60}, {1280, 720, 75}, {1920, 1080, 144}}, c.mPending);
        Open();
        ASSERT_NE(Modes(), nullptr);
        ASSERT_EQ(Modes()->GetItemCount(), 3u);
        // Width and height are padded to four characters and the refresh rate to three, so 768 and
        // 60 each get one extra space while 1080 and 144 get none.
        EXPECT_EQ(std::u16string(Modes()->GetItemText(0)), u"1024 x  768 @  60Hz");
        EXPECT_EQ(std::u16string(Modes()->GetItemText(2)), u"1920 x 1080 @ 144Hz");
        EXPECT_EQ(Modes()->GetSelection(), c.mSelected) << c.mPending;
        // 27 is the Escape key, which closes the screen. Finish() then has to clear mpScreen, or
        // the next round's Open() would overwrite the pointer to a screen that is still open.
        Key(27);
        Finish();
        ASSERT_EQ(mpScreen, nullptr);
    }
}

TEST_F(SettingsPages, TextureValueThreeShows768)
{
    // The option stores an index in steps of 256: 3 * 256 = 768. The spinner and the text beside
    // it must both show the scaled number, not the 3.
    Option(cGraphicsSettingsPanel::kOptionTextureSize, 0, 3, 4);
    Open();
    IWindow* control = FindIn(Graphics(), cGraphicsSettingsPanel::kOptionTextureSize);
    EXPECT_EQ(static_cast<WinSpinner*>(control->AsInterface(kIID_IWinSpinner))->GetValue(), 768);
    EXPECT_EQ(FindIn(Graphics(), cGraphicsSettingsPanel::kValueText)->GetCaption(), u"768");
}

TEST_F(SettingsPages, ACommitWithoutChangesWritesTheSameValuesAndTogglesNothing)
{
    // The current value 0 agrees with the fake window, which reports windowed, so this commit has
    // no reason to ask for a toggle.
    Option(cGraphicsSettingsPanel::kOptionFullScreen, 0, 0, 2);
    Open();
    std::vector<int32_t> before;
    for (uint32_t id : cGraphicsSettingsPanel::kOptions)
        before.push_back(Get(id));
    // Emptied after opening, so that a property found further down can only have been written by
    // Commit().
    mpPreferences->Clear();
    Graphics().Commit();
    std::vector<int32_t> after;
    for (uint32_t id : cGraphicsSettingsPanel::kOptions)
        after.push_back(Get(id));
    EXPECT_EQ(after, before);
    EXPECT_EQ(mFramework.mToggles, 0);
    EXPECT_FALSE(mpPreferences->HasProperty(Zo::StdC::FNV1HashString8NoCase("PrefsClearGraphicsCache")));
    // Each of the twelve was written into the preferences.
    for (uint32_t id : cGraphicsSettingsPanel::kOptions)
        EXPECT_TRUE(mpPreferences->HasProperty(id)) << std::hex << id;

    // Changed full screen and cache option: the toggle and the cache request.
    Click(FindIn(Graphics(), cGraphicsSettingsPanel::kFullScreenBox));
    Click(*std::next(FindIn(Graphics(), cGraphicsSettingsPanel::kOptionCacheClearing)->ChildrenBegin(), 0));
    Graphics().Commit();
    // The counter is not reset between the two commits, so 1 means that the first asked for no
    // toggle and the second for exactly one.
    EXPECT_EQ(mFramework.mToggles, 1);
    bool clear = false;
    EXPECT_TRUE(cPropertyList::GetBool(mpPreferences, Zo::StdC::FNV1HashString8NoCase("PrefsClearGraphicsCache"), clear));
    EXPECT_TRUE(clear);
}

TEST_F(SettingsPages, FullScreenFollowsTheMainWindow)
{
    // Has to be set before Open(). SetUp stored 0 for the option, and the window's state replaces
    // it: opening alone puts 1 into the pending value and into the stored option, without a
    // commit.
    mWindow.mFullScreen = true;
    Open();
    EXPECT_EQ(Graphics().GetPending(cGraphicsSettingsPanel::kOptionFullScreen), 1);
    EXPECT_EQ(Get(cGraphicsSettingsPanel::kOptionFullScreen), 1);
    // Alt+Enter switched it (the window still reports the old state).
    mServer.Send(cGameSettingsUI::kMsgFullScreenToggled, nullptr);
    // Reading mWindow again would still give 1. The expected 0 shows that the page takes the
    // message itself as the change and flips its pending value.
    EXPECT_EQ(Graphics().GetPending(cGraphicsSettingsPanel::kOptionFullScreen), 0);
    EXPECT_FALSE(IsChecked(FindIn(Graphics(), cGraphicsSettingsPanel::kFullScreenBox)));
}

TEST_F(SettingsPages, WithoutASoundSystemTheSoundPageDoesNothing)
{
    // Both are set before Open() so that the page meets them while loading. With mute on, a box
    // that stays unchecked proves that the page did not read the options of a disabled sound
    // system.
    mSound.mEnabled = false;
    mSound.mMute = true;
    Open();
    cSoundSettingsPanel& sound = mpScreen->Sound();
    // The layout's default state stays.
    EXPECT_FALSE(IsChecked(FindIn(sound, cSoundSettingsPanel::kMuteBox)));
    // The page must return false for each type, leaving the message unhandled. The cast on the
    // last entry gives the braced list a single element type, which the loop needs.
    for (uint32_t type : {kMsgButtonClick, kMsgSliderValue, uint32_t(kMsgMouseDown)}) {
        WinMessage m = MakeMessage(type);
        IWindow* box = FindIn(sound, cSoundSettingsPanel::kMuteBox);
        m.mpSource = box;
        EXPECT_FALSE(sound.HandleUIMessage(box, m));
    }
    sound.Revert();
    EXPECT_TRUE(mSound.mMute);
    EXPECT_TRUE(mSound.mStarted.empty());
}

TEST_F(SettingsPages, ReleasingOverASliderStopsItsPreviewOnce)
{
    Open();
    cSoundSettingsPanel& sound = mpScreen->Sound();
    IWindow* slider = FindIn(sound, cSoundSettingsPanel::kSfxSlider);
    Send(sound, slider, MakeMessage(kMsgMouseDown));
    ASSERT_EQ(mSound.mStarted, (std::vector<uint32_t>{cSoundSettingsPanel::kPreviewSfx}));
    // Read while the preview is playing. The recorder numbers voices from 101, and the second
    // mouse up must find nothing left to stop, so mStopped holds this voice once.
    const uint32_t voice = sound.GetPreviewVoice();
    Send(sound, slider, MakeMessage(kMsgMouseUp));
    Send(sound, slider, MakeMessage(kMsgMouseUp));
    EXPECT_EQ(mSound.mStopped, (std::vector<uint32_t>{voice}));
    // A press elsewhere starts nothing.
    Send(sound, FindIn(sound, cSoundSettingsPanel::kMuteBox), MakeMessage(kMsgMouseDown));
    EXPECT_EQ(mSound.mStarted.size(), 1u);
}

TEST_F(SettingsPages, AVolumeSliderWithoutARangeLeavesTheVolume)
{
    mSound.mVolumes[cSoundSettingsPanel::kMusicSlider] = 0.75f;
    Open();
    cSoundSettingsPanel& sound = mpScreen->Sound();
    auto* slider = static_cast<WinSlider*>(FindIn(sound, cSoundSettingsPanel::kMusicSlider)->AsInterface(kIID_IWinSlider));
    // Its value was set from the volume: 0.75 of 100.
    EXPECT_EQ(slider->GetValue(), 75);
    WinMessage m = MakeMessage(kMsgSliderValue);
    // The volume comes from slot 2 divided by the slider's maximum: 40 / 100 = 0.4. The 75 in slot
    // 1 has no effect on the result.
    m.SetUInt(0, cSoundSettingsPanel::kMusicSlider).SetInt(1, 75).SetInt(2, 40);
    Send(sound, slider, m);
    EXPECT_FLOAT_EQ(mSound.mVolumes[cSoundSettingsPanel::kMusicSlider], 0.4f);
    // With a maximum of 0 there is no range to divide by, so the same message must now leave the
    // stored 0.4 alone.
    slider->SetMaximum(0, false);
    Send(sound, slider, m);
    EXPECT_FLOAT_EQ(mSound.mVolumes[cSoundSettingsPanel::kMusicSlider], 0.4f);
}

TEST_F(SettingsPages, CancelWithdrawsAnOutputModeChosenOnThePage)
{
    // The pending state before the screen opens: none, or mode 5. Cancel has to bring back the
    // flag as well as the number, because a mode that merely returned to 0 would still count as
    // pending.
    struct Case
    {
        bool mHadPending;
        uint32_t mPending;
    } cases[] = {{false, 0}, {true, 5}};
    for (const Case& c : cases) {
        mSound.mHasPending = c.mHadPending;
        mSound.mPending = c.mPending;
        Open();
        cSoundSettingsPanel& sound = mpScreen->Sound();
        WinButton* output4 = Button(FindIn(sound, cSoundSettingsPanel::kOutputButtons[1]));
        // Mode 4 is offered only with the App property; the call stands for a layout that offers it.
        output4->SetFlags(kWinVisible | kWinEnabled, true);
        Click(output4);
        ASSERT_TRUE(mSound.mHasPending);
        ASSERT_EQ(mSound.mPending, 4u);
        Click(Find(cGameSettingsUI::kCancelButton));
        EXPECT_EQ(mSound.mHasPending, c.mHadPending);
        EXPECT_EQ(mSound.mPending, c.mPending);
        Finish();
        ASSERT_EQ(mpScreen, nullptr);
    }
}

TEST_F(SettingsPages, TheGeneralValueControlsShowTheirScaledValue)
{
    Open();
    cGeneralSettingsPanel& general = mpScreen->General();
    // Only the first control is scaled: 3 is shown as 3 * 256 = 768, while 7 and 0 are shown as
    // they are. Unlike the graphics page's texture spinner, its message carries the unscaled 3,
    // and that is also what is stored.
    struct Case
    {
        uint32_t mControl;
        int32_t mValue;
        const char16_t* mShown;
    } cases[] = {{0x0685A63C, 3, u"768"}, {0x0626F958, 7, u"7"}, {0x0685A821, 0, u"0"}};
    for (const Case& c : cases) {
        WinMessage m = MakeMessage(kMsgSpinnerValue);
        m.SetUInt(0, c.mControl).SetInt(1, 0).SetInt(2, c.mValue);
        Send(general, FindIn(general, c.mControl), m);
        // The text window's id is the control's id plus one, for example 0x0685A63D for
        // 0x0685A63C. The option is written at once, with no pending value in between.
        EXPECT_EQ(FindIn(general, c.mControl + 1)->GetCaption(), c.mShown);
        EXPECT_EQ(Get(c.mControl), c.mValue);
    }
}

TEST_F(SettingsPages, InFullScreenTheWindowedOnlyBoxIsDisabledAndItsLabelGrey)
{
    struct Case
    {
        bool mFull;
        uint32_t mColour;
    } cases[] = {{true, 0x99999999}, {false, 0xD6FFFFFF}};
    for (const Case& c : cases) {
        // Set before Open(), and the screen is reopened for each state, so the box is checked as
        // the page first sets it up.
        mWindow.mFullScreen = c.mFull;
        Open();
        cInterfaceSettingsPanel& page = mpScreen->Interface();
        IWindow* box = FindIn(page, 0x05B591D8);
        EXPECT_EQ((box->GetFlags() & kWinEnabled) != 0, !c.mFull);
        // The two flags move in opposite directions: in full screen the box loses kWinEnabled and
        // gains kWinIgnoresMouse, and in a window it is the other way round.
        EXPECT_EQ((box->GetFlags() & kWinIgnoresMouse) != 0, c.mFull);
        auto* label = static_cast<WinText*>(FindIn(page, 0x0669EA05)->AsInterface(kIID_IWinText));
        EXPECT_EQ(label->GetTextColor(), c.mColour);
        Key(27);
        Finish();
        ASSERT_EQ(mpScreen, nullptr);
    }
}

// A separator at the end does not count as a component, and the one before the dropped component
// is kept. Text without a separator comes back unchanged, while "/Movies" gives an empty string
// rather than "/". Both slash styles work, and no screen is needed because the function is static.
TEST(InterfaceSettingsPage, TheFolderShownDropsTheLastComponent)
{
    struct Case
    {
        const char16_t* mPath;
        const char16_t* mShown;
    } cases[] = {
        {u"/home/p/Quillmoor/Movies/", u"/home/p/Quillmoor/"},
        {u"C:\\Users\\p\\Movies\\", u"C:\\Users\\p\\"},
        {u"Movies", u"Movies"},
        {u"/Movies", u""},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cInterfaceSettingsPanel::FolderForDisplay(c.mPath), c.mShown);
}

} // namespace
