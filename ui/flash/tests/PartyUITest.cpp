/*
 * Checks the party panel by comparing the calls it makes into its movie, as text, with the calls
 * expected. A member is added, the movie reports that the member's card has loaded, and from then
 * on Update reads the member's current view and sends the card what changed. The first fixture
 * supplies those views from a global map; the second clears that source, so the panel builds them
 * from the simulator, the sharing cache and the platform's presence. Because the tests count
 * calls, they also fail when an unchanged value is sent twice.
 */
#include "ui/flash/screens/PartyUI.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "client/IClientSimulator.h"
#include "client/account/TarnAccountCatalogs.h"

#include <algorithm>
#include <map>

namespace {

using FlashKit::cLoggedValue;

// Views by account id. The lookup uses operator[], so a member the test has not described gets a
// default view instead of failing.
std::map<uint64_t, cPartyUI::cMemberView> gViews;
cPartyUI::cMemberView TestView(uint64_t accountId) { return gViews[accountId]; }

class PartyUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        FlashKit::cMovieFixture movie;
        movie.mFile = "Party.swf";
        mKit.RegisterMovie(movie);
        gViews.clear();
        cPartyUI::SetMemberSource(&TestView);
        // The lowest progress these tests show to allow inviting: 7000 enables the button and 6999
        // disables it.
        mNeighbours.mClient.mCatalogs.mAccount.mNewPlayerProgress = 7000;
        mPanel = cPartyUI::Create();
        ASSERT_NE(mPanel, nullptr);
        ASSERT_TRUE(mPanel->IsLoaded());
    }
    void TearDown() override
    {
        cPartyUI::Destroy(mPanel);
        cPartyUI::SetMemberSource(nullptr);
        // With the panel gone no callback may remain registered, or the movie's names would still
        // lead to a destroyed panel. This runs after every test, so each one also checks for
        // leftovers.
        EXPECT_EQ(mUI.CallbackCount(), 0u);
        cScreenFixture::TearDown();
    }
    // The movie loads the card of the callback name.
    void LoadCard(const std::string& name)
    {
        // The object passed here becomes the target of the panel's later calls for this card,
        // which the kit logs as "gContainer/argument0".
        mKit.CallFromMovie(name, {cLoggedValue::Object({{"card", cLoggedValue::Number(1)}})});
    }
    cPartyUI* mPanel = nullptr;
};

TEST_F(PartyUITest, ThePanelsLayoutWindowIsMadeHiddenAndLetGoWithThePanel)
{
    ASSERT_NE(mPanel->GetLayoutWindow(), nullptr);
    const cCallLog& log = mNeighbours.mLog;
    const int load = log.Index("layout.load eb580840 0510a95b 40464100 0 05b598fa");
    ASSERT_GE(load, 0);
    // The neighbouring log positions fix the order: create, load, hide, with nothing in between.
    // The 0 in the load line is the visible argument, so the window does not show even before the
    // hide.
    EXPECT_EQ(log.Index("layout.create OV_OrvelTarn/cPartyUI"), load - 1);
    EXPECT_EQ(log.Index("layout.hide"), load + 1);
    cPartyUI::Destroy(mPanel);
    // Cleared at once so that a failing assertion before the next Create does not leave TearDown
    // destroying the same panel twice.
    mPanel = nullptr;
    EXPECT_GE(log.Index("layout.unload"), 0);
    EXPECT_GE(log.Index("layout.release"), 0);
    EXPECT_EQ(mNeighbours.mLayouts.Last()->mRefCount, 0);

    // A layout that does not load is let go at once.
    mNeighbours.mLayouts.mLoads = false;
    mPanel = cPartyUI::Create();
    ASSERT_NE(mPanel, nullptr);
    // A failed layout is not fatal: the panel is still created, only without a window, and the
    // reference count below shows that the layout was released.
    EXPECT_EQ(mPanel->GetLayoutWindow(), nullptr);
    EXPECT_EQ(mNeighbours.mLayouts.Last()->mRefCount, 0);
}

TEST_F(PartyUITest, AFourthMemberAndARepeatedIdAreIgnored)
{
    // The second 11 is the repeat and 14 the fourth distinct member; both must be dropped without
    // a call to the movie. The name takes the last digit of the id, so 11 becomes "m1".
    for (uint64_t id : {11u, 12u, 11u, 13u, 14u})
        mPanel->AddMember(id, u"m" + std::u16string(1, char16_t(u'0' + id % 10)));
    EXPECT_EQ(mPanel->GetMemberCount(), 3u);
    EXPECT_EQ(Invokes("AddPartyMember"),
              (std::vector<std::string>{"HarloParty#movie.AddPartyMember(0, 0, u\"m1\", u\"bd61f72b:0a792c32 1\")",
                                        "HarloParty#movie.AddPartyMember(1, 0, u\"m2\", u\"bd61f72b:0a792c32 1\")",
                                        "HarloParty#movie.AddPartyMember(2, 0, u\"m3\", u\"bd61f72b:0a792c32 1\")"}));
    mKit.ClearLog();
    mPanel->RemoveAllMembers();
    // The movie gets one call per member, not a single call for the whole panel.
    EXPECT_EQ(Invokes("RemoveAllPartyMembers").size(), 3u);
}

// A card's callback names carry the slot it had when added, while the movie addresses cards by
// their current position. The two drift apart once an earlier card goes, and this test holds the
// panel to both.
TEST_F(PartyUITest, ACardKeepsItsNamesWhenAnEarlierOneGoesAndANewerOneTakesAShareOver)
{
    mPanel->AddMember(21, u"a");
    mPanel->AddMember(22, u"b");
    mPanel->RemoveMember(21);
    // Member 21 was in position 0. Member 22 now moves up to that position but keeps the names
    // made for slot 1.
    EXPECT_EQ(Invokes("RemovePartyMember"), std::vector<std::string>{"HarloParty#movie.RemovePartyMember(0)"});
    EXPECT_FALSE(mUI.IsRegistered("HarloPartyMember0.OnCreatureCardLoaded"));
    // The remaining card still answers to its slot-1 names.
    gViews[22].mReady = true;
    LoadCard("HarloPartyMember1.OnCreatureCardLoaded");
    mKit.ClearLog();
    mPanel->Update();
    EXPECT_EQ(Invokes("SetReady").size(), 1u);

    // A new card gets slot 1 again and takes the names over; removing the old card leaves them.
    mPanel->AddMember(23, u"c");
    // Both cards were registered under the slot 1 names, and the newer one owns them now. Removing
    // the older card must not unregister them, or member 23 could no longer be loaded or kicked.
    mPanel->RemoveMember(22);
    EXPECT_TRUE(mUI.IsRegistered("HarloPartyMember1.OnCreatureCardLoaded"));
    EXPECT_TRUE(mUI.IsRegistered("HarloPartyMember1.KickFromParty"));
    gViews[23].mDisconnected = true;
    LoadCard("HarloPartyMember1.OnCreatureCardLoaded");
    mKit.ClearLog();
    mPanel->Update();
    // Only member 23 is disconnected, so this call proves that the load callback reached the newer
    // card.
    EXPECT_EQ(Invokes("SetPlayerDisconnected").size(), 1u);
}

TEST_F(PartyUITest, ARemovedCreatureHidesTheBarsOnceAndTheNextShowsThem)
{
    mPanel->AddMember(31, u"a");
    LoadCard("HarloPartyMember0.OnCreatureCardLoaded");
    // References into a std::map stay valid when other entries are added, so edits made through
    // this one are what the next Update reads.
    cPartyUI::cMemberView& view = gViews[31];
    view.mFound = true;
    view.mCreatureId = 5;
    view.mIcon = "icon5";
    view.mTypeA = 1;
    view.mTypeB = 2;
    view.mHasCreatureObject = true;
    view.mHealth = 0.5;
    mPanel->Update();
    // The creature died and left the world.
    view.mHasCreatureObject = false;
    // The dead count is three less the living, so 2 alive is sent as 1 dead.
    view.mAliveCount = 2;
    mPanel->Update();
    // Nothing changed since the previous Update, so this one must send nothing; the single "false"
    // among the calls below depends on it.
    mPanel->Update();
    view.mCreatureId = 6;
    view.mIcon = "icon6";
    // The next creature has the same types and health as the last. The icon call is repeated
    // because the icon differs, but the health of 0.5 is not sent again.
    view.mHasCreatureObject = true;
    mPanel->Update();
    EXPECT_EQ(Invokes("SetHealthAndManaVisibility"),
              (std::vector<std::string>{"gContainer/argument0.SetHealthAndManaVisibility(true)",
                                        "gContainer/argument0.SetHealthAndManaVisibility(false)",
                                        "gContainer/argument0.SetHealthAndManaVisibility(true)"}));
    EXPECT_EQ(Invokes("SetIconAndTypes"), (std::vector<std::string>{"gContainer/argument0.SetIconAndTypes(\"icon5\", 1, 2)",
                                                                    "gContainer/argument0.SetIconAndTypes(\"icon6\", 1, 2)"}));
    EXPECT_EQ(Invokes("SetHealthPercent"), std::vector<std::string>{"gContainer/argument0.SetHealthPercent(0.5)"});
    EXPECT_EQ(Invokes("SetNumDeadCreatures"), std::vector<std::string>{"gContainer/argument0.SetNumDeadCreatures(1)"});
}

TEST_F(PartyUITest, TheInviteButtonFollowsTheProgressAndIsSentOnChangeOnly)
{
    mPanel->Update();
    // The second Update finds the same progress and stays silent, which leaves one call for each
    // side of the limit.
    mPanel->Update();
    mNeighbours.mClient.mCatalogs.mAccount.mNewPlayerProgress = 6999;
    mPanel->Update();
    EXPECT_EQ(Invokes("SetCanInvite"), (std::vector<std::string>{"HarloParty#movie.SetCanInvite(true)",
                                                                 "HarloParty#movie.SetCanInvite(false)"}));
}

TEST_F(PartyUITest, HidingAndShowingSetsTheMoviesVisibilityOnChangesOnly)
{
    mPanel->AddMember(1, u"m1");
    mKit.ClearLog();
    mPanel->SetShown(false);
    // The repeated hide must not write to the movie again, so two changes in three calls leave two
    // lines.
    mPanel->SetShown(false);
    EXPECT_FALSE(mPanel->IsShown());
    mPanel->SetShown(true);
    EXPECT_EQ(mKit.LogTexts(), (std::vector<std::string>{"HarloParty._visible = false", "HarloParty._visible = true"}));
    // The panel stays loaded and keeps its members while hidden.
    EXPECT_TRUE(mPanel->IsLoaded());
    EXPECT_EQ(mPanel->GetMemberCount(), 1u);
    mKit.ClearLog();
    // A null panel is accepted and ignored, and showing a panel that is already shown writes
    // nothing.
    ShowPartyPanel(nullptr, false);
    ShowPartyPanel(mPanel, true);
    EXPECT_TRUE(mKit.LogTexts().empty());
}

TEST_F(PartyUITest, HiddenBeforeItsMovieHasLoadedThePanelIsHiddenWhenItLoads)
{
    // SetUp's panel has already loaded its movie, so it is replaced by one whose movie completes
    // only on the kit's next Advance.
    cPartyUI::Destroy(mPanel);
    FlashKit::cMovieFixture slow;
    slow.mFile = "Party.swf";
    slow.mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
    mKit.RegisterMovie(slow);
    mPanel = cPartyUI::Create();
    ASSERT_NE(mPanel, nullptr);
    ASSERT_FALSE(mPanel->IsLoaded());
    mKit.ClearLog();
    // There is no movie to write to yet. The panel has to remember the request and apply it once
    // the load completes.
    mPanel->SetShown(false);
    EXPECT_TRUE(mKit.LogTexts().empty());
    mKit.Advance();
    ASSERT_TRUE(mPanel->IsLoaded());
    const std::vector<std::string> texts = mKit.LogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "HarloParty._visible = false"), texts.end());
    // A panel shown all along leaves the movie's visibility alone.
    cPartyUI::Destroy(mPanel);
    mPanel = cPartyUI::Create();
    mKit.ClearLog();
    mKit.Advance();
    ASSERT_TRUE(mPanel->IsLoaded());
    // Visibility is written after a load only when the panel was hidden meanwhile, so here no line
    // may mention it.
    for (const std::string& text : mKit.LogTexts())
        EXPECT_EQ(text.find("_visible"), std::string::npos) << text;
}

} // namespace

namespace {

// The panel on the game's own view: the match's player record through the client simulator,
// the creature's picture from the content-sharing cache and the platform's presence.
class PartyUIGameViewTest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        FlashKit::cMovieFixture movie;
        movie.mFile = "Party.swf";
        mKit.RegisterMovie(movie);
        // With no member source set the panel falls back to the game's own data, so the map used
        // by the tests above plays no part.
        cPartyUI::SetMemberSource(nullptr);
        mPanel = cPartyUI::Create();
        ASSERT_NE(mPanel, nullptr);
        // The member is added and its card loaded before the log is cleared, so the tests see only
        // what Update sends.
        mPanel->AddMember(41, u"ann");
        mKit.CallFromMovie("HarloPartyMember0.OnCreatureCardLoaded",
                           {cLoggedValue::Object({{"card", cLoggedValue::Number(1)}})});
        mKit.ClearLog();
    }
    void TearDown() override
    {
        cPartyUI::Destroy(mPanel);
        cScreenFixture::TearDown();
    }
    cPartyUI* mPanel = nullptr;
};

TEST_F(PartyUIGameViewTest, TheMatchRecordThePictureAndThePresenceFillTheCard)
{
    IClientSimulator::cPartyMember member;
    member.mCreatureObject = 9;
    member.mCreatureAssetId = 1001;
    member.mTypeA = 3;
    member.mHasCreatureObject = true;
    member.mHealth = 0.25;
    member.mMana = 0.5;
    member.mAliveCount = 1;
    mNeighbours.mSimulator.mPartyMembers[41] = member;
    // The first and third numbers of this key appear in the expected picture text, but 0x1234 does
    // not: 0x2f7d0004 stands in its place. The type that is not filled in goes out as -1.
    mNeighbours.mClient.mSharedKeys[1001] = Zo::ResourceKey{0x3e9, 0x1234, 0xCD};
    mNeighbours.mPlatform.mPresence[41] = 4;
    mPanel->Update();
    EXPECT_EQ(Invokes("SetIconAndTypes"),
              std::vector<std::string>{"gContainer/argument0.SetIconAndTypes(\"0x000000cd!0x000003e9.0x2f7d0004\", 3, -1)"});
    EXPECT_EQ(Invokes("SetHealthPercent"), std::vector<std::string>{"gContainer/argument0.SetHealthPercent(0.25)"});
    EXPECT_EQ(Invokes("SetManaPercent"), std::vector<std::string>{"gContainer/argument0.SetManaPercent(0.5)"});
    // One creature of three is alive, hence 2 dead.
    EXPECT_EQ(Invokes("SetNumDeadCreatures"), std::vector<std::string>{"gContainer/argument0.SetNumDeadCreatures(2)"});
    EXPECT_EQ(Invokes("SetReady"), std::vector<std::string>{"gContainer/argument0.SetReady(true)"});
    EXPECT_TRUE(Invokes("SetPlayerDead").empty());

    // The player leaves the match and is no longer ready: the default picture, the bars and
    // the count go back once.
    mNeighbours.mSimulator.mPartyMembers.clear();
    // Presence 4 counted as ready above and 2 does not, so the card must be told once that the
    // player is no longer ready.
    mNeighbours.mPlatform.mPresence[41] = 2;
    mKit.ClearLog();
    mPanel->Update();
    // The second Update sees the same empty record. A panel that resent its defaults each time
    // would double every list below.
    mPanel->Update();
    EXPECT_EQ(Invokes("SetIconAndTypes"),
              std::vector<std::string>{"gContainer/argument0.SetIconAndTypes(\"0x011c0c59!0x1b712ab3.0x2f7d0004\", -1, -1)"});
    EXPECT_EQ(Invokes("SetHealthAndManaVisibility"),
              std::vector<std::string>{"gContainer/argument0.SetHealthAndManaVisibility(false)"});
    EXPECT_EQ(Invokes("SetNumDeadCreatures"), std::vector<std::string>{"gContainer/argument0.SetNumDeadCreatures(0)"});
    EXPECT_EQ(Invokes("SetReady"), std::vector<std::string>{"gContainer/argument0.SetReady(false)"});
}

TEST_F(PartyUIGameViewTest, ACreatureTheSharingCacheDoesNotKnowSendsNoPicture)
{
    IClientSimulator::cPartyMember member;
    member.mCreatureObject = 9;
    // No shared key is registered for 1002, and the creature is never marked as having an object,
    // so neither the picture nor the bars have anything to show.
    member.mCreatureAssetId = 1002;
    member.mAliveCount = 3;
    mNeighbours.mSimulator.mPartyMembers[41] = member;
    mPanel->Update();
    EXPECT_TRUE(Invokes("SetIconAndTypes").empty());
    EXPECT_TRUE(Invokes("SetHealthAndManaVisibility").empty()) << "no object: the bars stay hidden";
    EXPECT_TRUE(Invokes("SetReady").empty()) << "no presence: not ready";
}

} // namespace
