/*
 * Drives the lobby and stats panels against a fake window layer and a scripted match, then reads
 * back what they left in those fakes: captions, visibility, images, layout calls and sent
 * messages. The lobby tests get their panels from CreateLobbyPanel with pointers to both fakes, so
 * a test changes the match and calls Update to see the effect. The lobby call logs are compared
 * whole, so an extra, absent or reordered call fails the test.
 */
#include "ui/flash/hud/LobbyPanels.h"

#include "ui/flash/UIState.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include <gtest/gtest.h>

namespace {

class cLobbyPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three blocks of three rows. In the Juggernaut cases below, team 1 fills 0x09068500, team
        // 2 0x09068600 and team 0 0x09068700; in the Kill Race cases team 1 fills 0x09068600 and
        // team 2 0x09068700.
        for (uint32_t base : {0x09068500u, 0x09068600u, 0x09068700u})
            for (uint32_t n = 0; n < 3; ++n)
                mLayouts.Row(base + n);
        mLayouts.Window(cLobbyPanel::kReadyButton);
    }
    // The ids of the visible rows, and the name a row shows.
    std::vector<uint32_t> VisibleRows()
    {
        std::vector<uint32_t> out;
        for (uint32_t base : {0x09068500u, 0x09068600u, 0x09068700u})
            for (uint32_t n = 0; n < 3; ++n)
                if (mLayouts.mWindows.count(base + n) && mLayouts.Window(base + n).mVisible)
                    out.push_back(base + n);
        return out;
    }
    std::u16string Name(uint32_t row) { return mLayouts.Window(row).Child(0x09068800).mCaption; }
    void AddPlayers(const std::vector<uint8_t>& teams)
    {
        // Player 0 gets key 100 and name "a", player 1 key 101 and name "b", and so on, so the
        // name shown in a row tells which player landed there.
        uint8_t index = 0;
        for (uint8_t team : teams)
        {
            mMatch.AddPlayer(index, team, 100 + index);
            mMatch.mNames[100 + index] = std::string(1, char('a' + index));
            ++index;
        }
    }

    cFakePanelLayouts mLayouts;
    cScriptedHudMatch mMatch;
};

TEST_F(cLobbyPanelsTest, RowsFollowTheTeamsAndAFullTeamSpillsIntoTheOthers)
{
    struct Case
    {
        int32_t mKind;
        std::vector<uint8_t> mTeams;
        std::vector<uint32_t> mRows; // in player order, 0 for no row
    };
    // In the third case players a to c fill team 1's block, d overflows to 0x09068700, e and f of
    // team 0 take the two rows left there, and g gets none, although the 0x09068600 block is
    // empty. The last case likewise leaves its fourth player without a row.
    const Case cases[] = {
        {IPvpScreens::kLobbyJuggernaut, {1, 2, 1, 0}, {0x09068500, 0x09068600, 0x09068501, 0x09068700}},
        {IPvpScreens::kLobbyJuggernaut, {1, 1, 1, 1}, {0x09068500, 0x09068501, 0x09068502, 0x09068700}},
        {IPvpScreens::kLobbyJuggernaut,
         {1, 1, 1, 1, 0, 0, 1},
         {0x09068500, 0x09068501, 0x09068502, 0x09068700, 0x09068701, 0x09068702, 0}},
        {IPvpScreens::kLobbyKillRace, {1, 2, 2, 1}, {0x09068600, 0x09068700, 0x09068701, 0x09068601}},
        {IPvpScreens::kLobbyKillRace, {2, 2, 2, 2}, {0x09068700, 0x09068701, 0x09068702, 0}},
    };
    for (const Case& c : cases)
    {
        // The previous pass ends by clearing the windows, so the rows have to be made again.
        SetUp();
        // Kill Race's layout has no rows of its own for team two.
        if (c.mKind == IPvpScreens::kLobbyKillRace)
            for (uint32_t n = 0; n < 3; ++n)
                mLayouts.mWindows.erase(0x09068500 + n);
        mMatch = cScriptedHudMatch();
        AddPlayers(c.mTeams);
        IPvpLobbyScreen* panel = CreateLobbyPanel(c.mKind, &mLayouts, &mMatch);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->BuildOnMainWindow());
        // Everything starts visible, so a row found hidden afterwards was hidden by Update and not
        // by its initial state.
        for (auto& [id, window] : mLayouts.mWindows)
            window->mVisible = true;
        panel->Update();
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < c.mRows.size(); ++i)
            if (c.mRows[i] != 0)
            {
                expected.push_back(c.mRows[i]);
                EXPECT_EQ(Name(c.mRows[i]), std::u16string(1, char16_t(u'a' + i))) << i;
            }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(VisibleRows(), expected) << c.mKind << " with " << c.mTeams.size() << " players";
        panel->UnloadLayout();
        panel->Release();
        mLayouts.mWindows.clear();
    }
}

TEST_F(cLobbyPanelsTest, ARowShowsImagesAndProgressAndLeftoverRowsHide)
{
    AddPlayers({1, 2});
    mMatch.mPlayers[0].mProgress = 0.25f;
    // Index 1 feeds child 0x09068802 and index 2 child 0x09068803. Only 0x77 has an entry, so one
    // image is requested and the other child keeps a null image.
    mMatch.mPlayers[0].mSharedAssets[1] = 0x77;
    mMatch.mPlayers[0].mSharedAssets[2] = 0x78; // unknown to the cache
    mMatch.mSharedAssets[0x77] = Zo::ResourceKey{0x1234, 0xAAAA, 0x40};
    IPvpLobbyScreen* panel = CreateLobbyPanel(IPvpScreens::kLobbyJuggernaut, &mLayouts, &mMatch);
    ASSERT_TRUE(panel->BuildOnMainWindow());
    // The layout loads hidden and is hidden again after attaching, so building alone does not show
    // the panel.
    EXPECT_EQ(mLayouts.mCalls, (std::vector<std::string>{"create OV_UI", "load 651aeb98 0510a95b 40464100 hidden 05b598fa",
                                                         "attach none main 05b598fa", "hide"}));
    EXPECT_EQ(mLayouts.Window(cLobbyPanel::kReadyButton).mProcedures.size(), 1u);
    panel->Update();
    cFakePanelWindow& row = mLayouts.Window(0x09068500);
    float fill[4];
    row.Child(0x09068806).GetArea(fill);
    EXPECT_FLOAT_EQ(fill[2], 35.0f); // 10 + 100 x 0.25
    ASSERT_EQ(mLayouts.mImageKeys.size(), 1u);
    // The requested key keeps the first and last parts of the shared asset's key and swaps the
    // middle one, 0xAAAA, for 0x2F7D0004.
    EXPECT_EQ(mLayouts.mImageKeys[0], (Zo::ResourceKey{0x1234, 0x2F7D0004, 0x40}));
    EXPECT_NE(row.Child(0x09068802).mImage, nullptr);
    EXPECT_EQ(row.Child(0x09068803).mImage, nullptr);
    // One player leaves: the rows of the earlier refresh hide.
    mMatch.mPlayers.pop_back();
    panel->Update();
    EXPECT_EQ(VisibleRows(), (std::vector<uint32_t>{0x09068500}));
    panel->SetVisible(true);
    panel->UnloadLayout();
    EXPECT_TRUE(mLayouts.Window(cLobbyPanel::kReadyButton).mProcedures.empty());
    EXPECT_EQ(mLayouts.mReleased, 1);
    EXPECT_EQ(panel->Release(), 0);
}

TEST_F(cLobbyPanelsTest, OnlyTheReadyControlIsConsumedAndItSendsOnlyWhileConnected)
{
    for (int32_t kind : {IPvpScreens::kLobbyJuggernaut, IPvpScreens::kLobbyKillRace})
    {
        mMatch.mSends.clear();
        IPvpLobbyScreen* screen = CreateLobbyPanel(kind, &mLayouts, &mMatch);
        auto* panel = static_cast<cLobbyPanel*>(screen);
        sUIMessage other;
        other.mType = cLobbyPanel::kCommandClass;
        other.mControl = 0x1234;
        EXPECT_FALSE(panel->HandleUIMessage(nullptr, other));
        sUIMessage ready;
        ready.mType = cLobbyPanel::kCommandClass;
        ready.mControl = cLobbyPanel::kReadyControl;
        mMatch.mConnected = false;
        // Consumed is not the same as sent: the ready control returns true in both states, but
        // adds a send only once connected.
        EXPECT_TRUE(panel->HandleUIMessage(nullptr, ready));
        EXPECT_TRUE(mMatch.mSends.empty());
        mMatch.mConnected = true;
        EXPECT_TRUE(panel->HandleUIMessage(nullptr, ready));
        ASSERT_EQ(mMatch.mSends.size(), 1u);
        const bool juggernaut = kind == IPvpScreens::kLobbyJuggernaut;
        EXPECT_EQ(mMatch.mSends[0].mFamily, juggernaut ? 58u : 68u);
        EXPECT_EQ(mMatch.mSends[0].mBytes, (std::vector<uint8_t>{uint8_t(juggernaut ? 1 : 3), 5, 1, 0, 0, 0, 0}));
        // Type and control must both match: the ready control's id with another message type is
        // refused.
        other.mType = 0x1;
        other.mControl = cLobbyPanel::kReadyControl;
        EXPECT_FALSE(panel->HandleUIMessage(nullptr, other));
        EXPECT_EQ(panel->QueryInterface(juggernaut ? 0x099CBD7Au : 0x08FE7547u), panel->QueryInterface(0xEE3F516E));
        EXPECT_NE(panel->QueryInterface(0x2F009DD0), nullptr);
        EXPECT_EQ(panel->QueryInterface(0x09A78EA6), nullptr);
        screen->Release();
    }
    EXPECT_EQ(CreateLobbyPanel(7, &mLayouts, &mMatch), nullptr);
}

TEST_F(cLobbyPanelsTest, WithoutTheWindowLayerOrItsLayoutAPanelStaysClosed)
{
    IPvpLobbyScreen* absent = CreateLobbyPanel(IPvpScreens::kLobbyKillRace, nullptr, &mMatch);
    EXPECT_FALSE(absent->BuildOnMainWindow());
    absent->SetVisible(true);
    absent->Update();
    absent->UnloadLayout();
    absent->Release();
    mLayouts.mFailLoad = true;
    IPvpLobbyScreen* failed = CreateLobbyPanel(IPvpScreens::kLobbyKillRace, &mLayouts, &mMatch);
    EXPECT_FALSE(failed->BuildOnMainWindow());
    // The failed load is undone inside BuildOnMainWindow: unload and release are logged before the
    // panel's own Release, and there is no attach. The first panel had no window layer, so it adds
    // nothing to this log.
    EXPECT_EQ(mLayouts.mCalls, (std::vector<std::string>{"create OV_UI", "load 5bf85e34 0510a95b 40464100 hidden 05b598fa",
                                                         "unload", "release"}));
    failed->Release();
}

TEST_F(cLobbyPanelsTest, TheStatsPanelShowsTheThreeValuesOfTheStatusRecord)
{
    for (uint32_t id : cStatsPanel::kTexts)
        mLayouts.Window(id);
    auto* panel = new cStatsPanel(&mLayouts);
    panel->AddRefPanel();
    // After the leading 9 come three unsigned 16-bit values, low byte first: 0x2C, 0x01 is 0x012C,
    // or 300; 0xFF, 0xFF is 65535; the last is 0.
    const uint8_t bytes[7] = {9, 0x2C, 0x01, 0xFF, 0xFF, 0x00, 0x00};
    panel->ShowStats(cUIStatusRecord::FromBytes(bytes));
    // Values given before Open leave the text empty, so the record is passed again once the panel
    // is open.
    EXPECT_TRUE(mLayouts.Window(cStatsPanel::kTexts[0]).mCaption.empty());
    ASSERT_TRUE(panel->Open(nullptr));
    EXPECT_EQ(mLayouts.mCalls[1], "load 364220b6 0510a95b 40464100 shown 05b598fa");
    panel->ShowStats(cUIStatusRecord::FromBytes(bytes));
    EXPECT_EQ(mLayouts.Window(cStatsPanel::kTexts[0]).mCaption, u"300");
    EXPECT_EQ(mLayouts.Window(cStatsPanel::kTexts[1]).mCaption, u"65535");
    EXPECT_EQ(mLayouts.Window(cStatsPanel::kTexts[2]).mCaption, u"0");
    EXPECT_EQ(panel->QueryInterface(0x09A78EA6), static_cast<void*>(panel));
    panel->Close();
    EXPECT_EQ(panel->ReleasePanel(), 0);
}

} // namespace
