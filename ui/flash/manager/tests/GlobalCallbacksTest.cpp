// The global functions of the movies, called as a movie calls them.

#include "ui/flash/manager/GlobalCallbacks.h"

#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/tests/support/FakeWebServices.h"
#include "audio/game/ISoundSystem.h"
#include "ui/flash/manager/GameUI.h"
#include "ui/flash/manager/tests/support/GameUIFakes.h"
#include "ui/flash/screens/HostBrowser.h"
#include "ui/flash/screens/OptionsUI.h"
#include "ui/flash/screens/RewardsUI.h"
#include "ui/flash/tests/support/ScreenFakes.h"
#include "web/ui/tests/WebUiFakes.h"

#include <gtest/gtest.h>

namespace {

using FlashKit::cLoggedValue;
using Strings = std::vector<std::string>;

// Turns a command into one line of text, the event id first and then " id=value" for its
// parameters in the order passed, so tests can compare whole commands as strings. The other calls
// of the interface are ignored.
class cRecordingSound final : public ISoundSystem
{
public:
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float[3]) override {}
    void SendCommand(uint32_t eventId, const cSoundParameter* parameters, size_t count) override
    {
        // An integer parameter needs 18 characters and the terminator; snprintf cuts a very large
        // float short instead of running past the buffer.
        char text[32];
        std::snprintf(text, sizeof text, "%08X", eventId);
        std::string line = text;
        for (size_t i = 0; i < count; ++i)
        {
            // The two formats also show which kind was sent: an integer 1 is written 00000001, a
            // float 0.5 is written 0.50.
            if (parameters[i].mIsFloat)
                std::snprintf(text, sizeof text, " %08X=%.2f", parameters[i].mId, double(parameters[i].mFloat));
            else
                std::snprintf(text, sizeof text, " %08X=%08X", parameters[i].mId, parameters[i].mInt);
            line += text;
        }
        mCommands.push_back(line);
    }
    Strings mCommands;
};

// A text source with a single entry. For other ids it answers false and leaves the text as it was,
// which is how a failed lookup looks to the caller.
bool Texts(uint32_t table, uint32_t id, std::u16string& text)
{
    if (table != 0x1234 || id != 0x56)
        return false;
    text = u"Translated";
    return true;
}

// Kept outside the fixture because NoCrystal is a free function with no object to write to. It
// outlives a test, so SetUp empties it.
std::vector<int32_t> gAskedSlots;
// Reports no crystal whatever the slot. The movie then gets undefined whether the slot was refused
// or asked for, and gAskedSlots is what tells the two apart.
bool NoCrystal(int32_t slot, uint32_t&, int32_t&)
{
    gAskedSlots.push_back(slot);
    return false;
}

class GlobalCallbacksTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        // The services, text sources and movies are all in place before the manager is created, so
        // creation already finds the fakes.
        gNeighbourServices.mWebServices = &mWeb;
        gNeighbourServices.mSoundSystem = &mSound;
        SetFrontEndTextSource(&Texts);
        SetGlobalCrystalSlotSource(&NoCrystal);
        gAskedSlots.clear();
        for (const auto& [file, movie] : ScreenMovies())
            mKit.RegisterMovie(movie);
        // The manager is handed pointers to fixture members, so it has to be destroyed in
        // TearDown, before those members go.
        mServices.mpKit = &mKit;
        mServices.mpWorld = &mWorld;
        mUI = cGameUI::Create(mServices);
        // A fatal failure here makes gtest skip the test body, which is why the tests use mUI
        // without checking it.
        ASSERT_NE(mUI, nullptr);
    }
    void TearDown() override
    {
        // The manager goes first, while the sources and services it was created with are still
        // set.
        cGameUI::Destroy(mUI);
        SetGlobalCrystalSlotSource(nullptr);
        SetFrontEndTextSource(nullptr);
        // The property list is not a member of the fixture, so a cheat switched on by one test
        // could still be on in the next.
        AppPropertyList().RemoveProperty(kUnlockAllCheatProperty);
        cWebUiFixture::TearDown();
    }
    // Goes through the kit by name, as a movie does, so a test covers the registration as well as
    // the function behind it.
    cLoggedValue Call(const std::string& name, const std::vector<cLoggedValue>& arguments = {})
    {
        return mKit.CallFromMovie(name, arguments);
    }

    FlashKit::cMovieStore mKit;
    cUILog mUILog;
    // Built from mUILog, so the log has to stay declared above it: members are initialised in the
    // order of declaration.
    cScriptedGameUIWorld mWorld{mUILog};
    cGameUIServices mServices;
    cGameUI* mUI = nullptr;
    cFakeWebServices mWeb;
    cRecordingSound mSound;
};

TEST_F(GlobalCallbacksTest, TheTwentyOneNamesAreRegisteredWhileTheManagerLives)
{
    const char* names[] = {"Global.DisplayScreenAndHideOthers", "Global.QuitGame", "Global.GetAbilityName",
                           "Global.GetAbilityManaCost", "Global.GetAbilityRange", "Global.GetAbilityCastTime",
                           "Global.GetAbilityCooldown", "Global.GetAbilityDescription", "Global.IsDemo",
                           "Global.IsRelease", "Global.GetCrystalInfo", "Global.ForceTranslateString",
                           "Global.PlaySound", "Global.StopSound", "Global.SetGlobalAudioProperty",
                           "Global.GetNumPartyMembers", "Global.GetPartyMemberNames",
                           "Global.GetPartyMemberProgressions", "Global.GetUnlockAllCheat", "Global.OpenDevMenu",
                           "Global.ShowRewards"};
    // Guards the loop below, which uses the same index for both tables.
    ASSERT_EQ(std::size(names), size_t(kGlobalCallbackCount));
    for (size_t i = 0; i < std::size(names); ++i)
    {
        // Compares by position, so a reordered table fails here even when all its names are still
        // registered.
        EXPECT_STREQ(kGlobalCallbacks[i].mName, names[i]);
        EXPECT_TRUE(mUI->GetFlashUI()->IsRegistered(names[i])) << names[i];
    }
}

TEST_F(GlobalCallbacksTest, TheScreenIdIsTruncated)
{
    // 7.9 becomes 7, the options screen; rounding would have asked for screen 8.
    Call("Global.DisplayScreenAndHideOthers", {cLoggedValue::Number(7.9)});
    EXPECT_TRUE(mUI->GetOptionsUI()->IsVisible());
    // The running time is stopped before the new screen's time starts, so the order of the two
    // events matters.
    EXPECT_EQ(mWeb.mEvents, (Strings{"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_OPTIONS"}));
}

TEST_F(GlobalCallbacksTest, TheCrystalSlotIsRoundedAndOnlySlotsZeroToEightAreAsked)
{
    // 8.6 rounds to 9, which is past the last slot, so the source is not asked at all. Truncation
    // would have given 8 and let it through.
    EXPECT_EQ(Call("Global.GetCrystalInfo", {cLoggedValue::Number(8.6)}).mKind, FlashKit::kValueUndefined);
    EXPECT_TRUE(gAskedSlots.empty());
    // 7.6 rounds up to 8, the last valid slot, and -0.4 rounds to 0, so a slightly negative number
    // is still accepted.
    EXPECT_EQ(Call("Global.GetCrystalInfo", {cLoggedValue::Number(7.6)}).mKind, FlashKit::kValueUndefined);
    EXPECT_EQ(Call("Global.GetCrystalInfo", {cLoggedValue::Number(-0.4)}).mKind, FlashKit::kValueUndefined);
    EXPECT_EQ(gAskedSlots, (std::vector<int32_t>{8, 0}));
}

TEST_F(GlobalCallbacksTest, SoundNamesAreIdsWhateverTheirCase)
{
    // Both spellings have to end in the same two ids, so the first two recorded lines are
    // identical.
    Call("Global.PlaySound", {cLoggedValue::String("Click"), cLoggedValue::String("ui_handle")});
    Call("Global.PlaySound", {cLoggedValue::String("CLICK"), cLoggedValue::String("UI_Handle")});
    // The boolean travels as an integer parameter: true is sent as 00000001.
    Call("Global.StopSound", {cLoggedValue::String("ui_handle"), cLoggedValue::Boolean(true)});
    Call("Global.SetGlobalAudioProperty", {cLoggedValue::String("MasterPitch"), cLoggedValue::Number(0.5)});
    // Sound 0x03475381, voice 0x03475385, stop flag 0x034753A0, property 0x034753A7, value 0x034753AA.
    const Strings expected = {"03475365 03475381=5E71AB9B 03475385=8AEBF1D8",
                              "03475365 03475381=5E71AB9B 03475385=8AEBF1D8",
                              "0347536B 03475385=8AEBF1D8 034753A0=00000001"};
    // The next line reads three elements, so a shorter list has to end the test here.
    ASSERT_GE(mSound.mCommands.size(), 3u);
    EXPECT_EQ(Strings(mSound.mCommands.begin(), mSound.mCommands.begin() + 3), expected);
}

TEST_F(GlobalCallbacksTest, TheSwitchesAndTheTranslation)
{
    const cLoggedValue release = Call("Global.IsRelease");
    // The kind is checked beside the value, so that an undefined answer cannot pass for a boolean.
    EXPECT_EQ(release.mKind, FlashKit::kValueBoolean);
    EXPECT_TRUE(release.mBool);
    const cLoggedValue demo = Call("Global.IsDemo");
    EXPECT_EQ(demo.mKind, FlashKit::kValueBoolean);
    EXPECT_FALSE(demo.mBool);
    EXPECT_FALSE(Call("Global.GetUnlockAllCheat").mBool);
    // Set after the manager was created and after a first call: the callback reads the property at
    // the time of the call and keeps no earlier answer.
    AppPropertyList().SetProperty(kUnlockAllCheatProperty, ZoVariant(true));
    EXPECT_TRUE(Call("Global.GetUnlockAllCheat").mBool);
    // The form is a caret, the table id, an exclamation mark and the text id, here table 0x1234
    // and text 0x56, the pair that Texts knows.
    EXPECT_EQ(Call("Global.ForceTranslateString", {cLoggedValue::String("^0x00001234!0x00000056")}).mText,
              "Translated");
    // The same ids without the caret are not taken as a reference, and the answer is undefined
    // instead of the text passed in.
    EXPECT_EQ(Call("Global.ForceTranslateString", {cLoggedValue::String("0x00001234!0x00000056")}).mKind,
              FlashKit::kValueUndefined);
    // Well formed, but Texts has no 0x57: a failed lookup also gives undefined, not an empty
    // string.
    EXPECT_EQ(Call("Global.ForceTranslateString", {cLoggedValue::String("^0x00001234!0x00000057")}).mKind,
              FlashKit::kValueUndefined);
    // An ability no one has gives an empty name.
    const cLoggedValue name = Call("Global.GetAbilityName", {cLoggedValue::String("NoSuchAbility")});
    // Unlike a failed translation, an unknown ability still answers with a string, so the movie
    // can show it without a check.
    EXPECT_EQ(name.mKind, FlashKit::kValueStringW);
    EXPECT_EQ(name.mText, "");
}

TEST_F(GlobalCallbacksTest, ThePartyArraysNeedAPartyAndAnArray)
{
    // With no party manager set the count is undefined, which differs from a party of 0.
    EXPECT_EQ(Call("Global.GetNumPartyMembers").mKind, FlashKit::kValueUndefined);
    PartyManager party;
    gNeighbourServices.mPartyManager = &party;
    // The user joins the platform after the party manager was made and is counted all the same.
    mPlatform.AddUser(1, "Selma");
    const cLoggedValue count = Call("Global.GetNumPartyMembers");
    EXPECT_EQ(count.mKind, FlashKit::kValueNumber);
    EXPECT_EQ(count.mNumber, 1.0);
    // An argument that is not an array comes back as it was: 5 stays 5.
    const cLoggedValue unchanged = Call("Global.GetPartyMemberNames", {cLoggedValue::Number(5)});
    EXPECT_EQ(unchanged.mKind, FlashKit::kValueNumber);
    EXPECT_EQ(unchanged.mNumber, 5.0);
    // Two numbers go in and one name comes out: the old elements are replaced, not added to, and
    // the length follows the party.
    const cLoggedValue names =
        Call("Global.GetPartyMemberNames", {cLoggedValue::Array({cLoggedValue::Number(1), cLoggedValue::Number(2)})});
    ASSERT_EQ(names.mKind, FlashKit::kValueArray);
    ASSERT_EQ(names.mElements.size(), 1u);
    EXPECT_EQ(names.mElements[0].mText, "Selma");
    // The manager is a local of this test, so the pointer is cleared before it goes out of scope;
    // TearDown runs later and does not clear it.
    gNeighbourServices.mPartyManager = nullptr;
}

TEST_F(GlobalCallbacksTest, TheDevMenuShowsTheCommunityPanelAndStopsTelemetry)
{
    // The panel does not exist before SetUpFrontEnd, and without it the call leaves telemetry
    // alone too.
    Call("Global.OpenDevMenu");
    EXPECT_TRUE(mWeb.mTelemetryCalls.empty()); // no panel yet
    mUI->SetUpFrontEnd();
    ASSERT_NE(mUI->GetHostBrowser(), nullptr);
    EXPECT_FALSE(mUI->GetHostBrowser()->IsShown());
    Call("Global.OpenDevMenu");
    EXPECT_TRUE(mUI->GetHostBrowser()->IsShown());
    EXPECT_EQ(mWeb.mTelemetryCalls, Strings{"enabled 0"});
}

TEST_F(GlobalCallbacksTest, ShowRewardsRecordsOnlyTheStop)
{
    Call("Global.ShowRewards");
    // No start event follows the stop, unlike Global.DisplayScreenAndHideOthers, which records
    // both.
    EXPECT_EQ(mWeb.mEvents, Strings{"TARN_local_UI_TIME_STOP"});
    EXPECT_TRUE(mUI->GetRewardsUI()->IsVisible());
}

} // namespace

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size is compared first: with a shorter text the unsigned subtraction would wrap and
    // compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(GlobalCallbacksTest, TheAbilityTooltipsAreTheContainersToShowAndHide)
{
    OV::ability* ability = OV::TarnGlobalData::GetOrCreateAbility(0x7E570002);
    ASSERT_NE(ability, nullptr);
    std::snprintf(ability->mNamespace, sizeof ability->mNamespace, "%s", "fireball");
    mUI->ShowAbilityTooltip(0x7E570002, 12.5f, 40.0f, "extra");
    // No ability was created under this id, so nothing reaches the movie and the count below stays
    // at 1.
    mUI->ShowAbilityTooltip(0x7E570003, 1.0f, 2.0f, "unknown ability"); // nothing
    mUI->HideAbilityTooltip("tip");
    const Strings shown = mKit.LogTextsOf("ShowAbilityTooltip");
    ASSERT_EQ(shown.size(), 1u);
    // The log puts the target's path before the method, so just the end is compared. The ability
    // goes out as its namespace text, not as its id, and 40.0f is written as 40.
    EXPECT_TRUE(EndsWith(shown[0], ".ShowAbilityTooltip(\"fireball\", 12.5, 40, \"extra\")")) << shown[0];
    const Strings hidden = mKit.LogTextsOf("HideToolTip");
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(EndsWith(hidden[0], ".HideToolTip(\"tip\")")) << hidden[0];
}

std::vector<uint32_t> gHolderAsks;
// Claims that creature 44 holds any ability at rank 2, and notes the ids it was asked about.
bool RankTwoHolder(uint32_t abilityId, int32_t& rank, uint32_t& creature)
{
    gHolderAsks.push_back(abilityId);
    rank = 2;
    creature = 44;
    return true;
}

TEST_F(GlobalCallbacksTest, TheDescriptionAsksWhoHoldsTheAbilityItNames)
{
    // "holdertest" by its lower-case FNV-1 id, which registration also stores in the record.
    OV::ability* ability = OV::TarnGlobalData::GetOrCreateAbility(0x74E00673);
    ASSERT_NE(ability, nullptr);
    ability->mId = 0x74E00673;
    // SetUp empties gAskedSlots but not this list, so the test does it itself.
    gHolderAsks.clear();
    SetGlobalAbilityHolderSource(&RankTwoHolder);
    EXPECT_EQ(Call("Global.GetAbilityDescription", {cLoggedValue::String("HolderTest")}).mKind,
              FlashKit::kValueStringW);
    EXPECT_EQ(Call("Global.GetAbilityDescription", {cLoggedValue::String("NoSuchAbility")}).mText, "");
    // Taken out before the last call, which is meant to run with no holder source, and so that
    // later tests do not inherit it.
    SetGlobalAbilityHolderSource(nullptr);
    // One entry for two calls: the name without a record is answered before the holder is asked
    // for.
    EXPECT_EQ(gHolderAsks, std::vector<uint32_t>{0x74E00673});
    // Without a game client no one holds it: written at rank 1 all the same.
    EXPECT_EQ(Call("Global.GetAbilityDescription", {cLoggedValue::String("HolderTest")}).mKind,
              FlashKit::kValueStringW);
}

} // namespace
