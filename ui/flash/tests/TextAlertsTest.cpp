/*
 * Checks which lines the text alerts screen sends to its movie, above all those for creature
 * deaths. A scripted world supplies players and health, and a small text source supplies templates
 * whose ~playerName~ and ~heroName~ marks the screen fills in. The result is read from the kit's
 * log as DisplayMessage calls. The movie finishes loading at the next Advance, so a test that
 * expects lines has to advance first.
 */
#include "ui/flash/screens/TextAlerts.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Returns false and leaves the text alone for another table or an unlisted id, so only the two
// death templates can be found.
bool AlertTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    if (table != cTextAlerts::kStringTable)
        return false;
    if (id == cTextAlerts::kCreatureDiedText)
        text = u"~playerName~ lost ~heroName~";
    else if (id == cTextAlerts::kAllDeadText)
        text = u"~playerName~ has no creatures left";
    else
        return false;
    return true;
}

// The match as the death alerts read it.
class cScriptedAlertWorld final : public ITextAlertWorld
{
public:
    bool IsConnectedToGame() override { return mConnected; }
    uint32_t GetPlayerCount() override { return uint32_t(mPlayers.size()); }
    // A player marked absent is still included in GetPlayerCount but fails here, so a reader has
    // to skip that index and go on, not stop.
    bool GetPlayer(uint32_t index, cAlertPlayer& player) override
    {
        if (index >= mPlayers.size() || !mPresent[index])
            return false;
        player = mPlayers[index];
        return true;
    }
    // An unknown account gives an empty name.
    std::u16string GetPlayerName(uint64_t accountId) override
    {
        const auto found = mNames.find(accountId);
        return found == mNames.end() ? std::u16string() : found->second;
    }
    // Adds a player with three creatures at health 100, so a test only sets the ones that die. The
    // returned reference points into mPlayers and may dangle after the next Add, so it must be
    // used before that.
    cAlertPlayer& Add(uint64_t account, const char16_t* name, bool local = false)
    {
        cAlertPlayer player;
        player.mIndex = uint8_t(mPlayers.size());
        player.mAccountId = account;
        player.mLocal = local;
        for (int32_t j = 0; j < 3; ++j)
        {
            player.mHealth[j] = 100.0f;
            // Adding j to the letter yields an int, hence the cast back; j = 2 gives "HeroC".
            player.mCreatureName[j] = std::u16string(u"Hero") + char16_t(u'A' + j);
        }
        mNames[account] = name;
        mPlayers.push_back(player);
        // Grows in step with mPlayers, because GetPlayer uses one index for both.
        mPresent.push_back(true);
        return mPlayers.back();
    }
    bool mConnected = true;
    std::vector<cAlertPlayer> mPlayers;
    std::vector<bool> mPresent;
    std::map<uint64_t, std::u16string> mNames;
};

class TextAlertsTest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        SetFrontEndTextSource(&AlertTexts);
        FlashKit::cMovieFixture movie;
        movie.mFile = cTextAlerts::kMovieFile;
        // The load stays pending until a test calls Advance, which makes the time before it
        // testable.
        movie.mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
        mKit.RegisterMovie(movie);
        mAlerts = cTextAlerts::Create();
        ASSERT_NE(mAlerts, nullptr);
        mProperties = new cDirectPropertyList(8u);
        mProperties->AddRef();
        SetAppPropertyList(mProperties);
    }
    void TearDown() override
    {
        cTextAlerts::Destroy(mAlerts);
        EXPECT_FALSE(mKit.IsMovieLoaded(cTextAlerts::kMovieName));
        SetAppPropertyList(nullptr);
        mProperties->Release();
        cScreenFixture::TearDown();
    }
    // The screen follows this property at each alert, so a test can flip it after creation and the
    // next call obeys.
    void SwitchOff(bool off)
    {
        mProperties->SetProperty(Zo::StdC::FNV1HashString8NoCase("noTextAlerts"), ZoVariant(off));
    }
    std::vector<std::string> Messages() const { return Invokes("DisplayMessage"); }
    // Builds the exact log entry of one call: Line("late", 3) gives
    // HarloTextAlerts#movie.DisplayMessage(u"late", 3).
    static std::string Line(const char* text, int32_t kind = 0)
    {
        return std::string("HarloTextAlerts#movie.DisplayMessage(u\"") + text + "\", " + std::to_string(kind) + ")";
    }

    cTextAlerts* mAlerts = nullptr;
    cDirectPropertyList* mProperties = nullptr;
    cScriptedAlertWorld mWorld;
};

TEST_F(TextAlertsTest, TheMovieIsAskedForAtCreationAtDepth800)
{
    // No Advance has run yet, so the request can only come from Create in SetUp.
    EXPECT_EQ(Invokes("LoadMovie"),
              (std::vector<std::string>{"gContainer.LoadMovie(\"HUD_Messages.swf\", \"HarloTextAlerts\", 800)"}));
    EXPECT_FALSE(mAlerts->IsLoaded());
    mKit.Advance();
    EXPECT_TRUE(mAlerts->IsLoaded());
    EXPECT_FALSE(mUI.IsRegistered("HarloTextAlerts.OnDialogResult"));
}

TEST_F(TextAlertsTest, AlertsBeforeTheLoadAreDroppedNotQueued)
{
    DisplayTextAlert(mAlerts, u"early", 0);
    mKit.Advance();
    // The load is complete by now, so a queued alert would have appeared here.
    EXPECT_TRUE(Messages().empty());
    DisplayTextAlert(mAlerts, u"late", 3);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Line("late", 3)}));
}

TEST_F(TextAlertsTest, TheThirdDeathGivesTheCreatureAlertThenTheAllDeadAlert)
{
    mKit.Advance();
    cAlertPlayer& ann = mWorld.Add(11, u"Ann");
    ann.mHealth[0] = 0.0f;
    // Health below zero counts as dead just like zero.
    ann.mHealth[1] = -3.0f;
    mAlerts->UpdateDeathAlerts(&mWorld);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Line("Ann lost HeroA"), Line("Ann lost HeroB")}));
    mKit.ClearLog();
    // The health is unchanged and both deaths are remembered, so a second update must stay silent.
    mAlerts->UpdateDeathAlerts(&mWorld);
    EXPECT_TRUE(Messages().empty());
    mWorld.mPlayers[0].mHealth[2] = 0.0f;
    mAlerts->UpdateDeathAlerts(&mWorld);
    // Both lines come from one update, the creature first and then the player.
    EXPECT_EQ(Messages(), (std::vector<std::string>{Line("Ann lost HeroC"), Line("Ann has no creatures left")}));
}

TEST_F(TextAlertsTest, ARevivedCreatureThatDiesAgainIsAnnouncedAgain)
{
    mKit.Advance();
    mWorld.Add(11, u"Ann");
    // The 50 in the middle clears the remembered death; without it the second 0 would give no
    // alert.
    for (float health : {0.0f, 50.0f, 0.0f})
    {
        mWorld.mPlayers[0].mHealth[1] = health;
        mAlerts->UpdateDeathAlerts(&mWorld);
    }
    EXPECT_EQ(Messages(), (std::vector<std::string>{Line("Ann lost HeroB"), Line("Ann lost HeroB")}));
}

TEST_F(TextAlertsTest, TheLocalPlayerAMissingRecordAndAccountZeroAreNeverAnnounced)
{
    mKit.Advance();
    mWorld.Add(11, u"Me", true).mHealth[0] = 0.0f;
    mWorld.Add(0, u"Nobody").mHealth[0] = 0.0f;
    mWorld.Add(13, u"Gone").mHealth[0] = 0.0f;
    mWorld.mPresent[2] = false;
    // Placed after the absent player, so this line only appears if the scan carries on past index
    // 2.
    mWorld.Add(14, u"Bea").mHealth[0] = 0.0f;
    mAlerts->UpdateDeathAlerts(&mWorld);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Line("Bea lost HeroA")}));
    // The local player's death is not even remembered, whereas Bea's at index 3 is.
    EXPECT_FALSE(mAlerts->WasCreatureDead(0, 0));
    EXPECT_TRUE(mAlerts->WasCreatureDead(3, 0));
}

TEST_F(TextAlertsTest, OnlyTheFirstFourPlayersAreRead)
{
    mKit.Advance();
    for (uint64_t account = 1; account <= 5; ++account)
        mWorld.Add(account, u"P").mHealth[0] = 0.0f;
    mAlerts->UpdateDeathAlerts(&mWorld);
    // All five players have a dead creature, so 4 shows that the fifth was not looked at.
    EXPECT_EQ(Messages().size(), 4u);
}

TEST_F(TextAlertsTest, NothingUnlessConnectedToARunningGame)
{
    mKit.Advance();
    mWorld.Add(11, u"Ann").mHealth[0] = 0.0f;
    mWorld.mConnected = false;
    mAlerts->UpdateDeathAlerts(&mWorld);
    EXPECT_TRUE(Messages().empty());
    // Without a connection the flags are not updated either, so the death is not marked as seen.
    EXPECT_FALSE(mAlerts->WasCreatureDead(0, 0));
    // The free function accepts null on either side and does nothing.
    UpdateDeathAlerts(mAlerts, nullptr);
    UpdateDeathAlerts(nullptr, &mWorld);
}

TEST_F(TextAlertsTest, SwitchedOffNothingReachesTheMovieButTheDeadFlagsFollow)
{
    mKit.Advance();
    SwitchOff(true);
    DisplayTextAlert(mAlerts, u"hidden", 0);
    mWorld.Add(11, u"Ann").mHealth[0] = 0.0f;
    mAlerts->UpdateDeathAlerts(&mWorld);
    EXPECT_TRUE(Messages().empty());
    // The flag is set although no line was shown; this is what keeps the death silent once alerts
    // are on again.
    EXPECT_TRUE(mAlerts->WasCreatureDead(0, 0));
    // Switched on again: the death already seen is not announced late.
    SwitchOff(false);
    mAlerts->UpdateDeathAlerts(&mWorld);
    EXPECT_TRUE(Messages().empty());
    DisplayTextAlert(mAlerts, u"shown", 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Line("shown")}));
}

TEST_F(TextAlertsTest, TheFreeFormAcceptsNullAndShowsNothing)
{
    mKit.Advance();
    ASSERT_TRUE(mAlerts->IsLoaded());
    // No screen given: the loaded one is not reached.
    DisplayTextAlert(nullptr, u"x", 0);
    EXPECT_TRUE(Messages().empty());
    DisplayTextAlert(mAlerts, u"y", 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Line("y", 0)}));
}

} // namespace
