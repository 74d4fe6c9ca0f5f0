/*
 * Checks the account catalogs: creature and deck lookups, deck completeness and level, the request
 * that sends the deck selection, and the frame-by-frame requests for creature models. The base
 * fixture holds the catalogs and the fakes, and its helpers fill the catalogs directly; two
 * derived fixtures add a prepared set of creatures and a frame step. The fakes record what they
 * are asked, so tests compare recorded texts as well as results. Creature keys and content ids are
 * kept different so that a mix-up of the two shows.
 */
#include "client/account/TarnAccountCatalogs.h"

#include "app/shell/states/tests/support/CallLog.h"
#include "app/shell/states/tests/support/FakeGraphics.h"
#include "app/shell/states/tests/support/FakeWebServices.h"
#include "client/tests/support/AccountDoubles.h"

#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class AccountCatalogsTest : public ::testing::Test
{
protected:
    // A collected creature of the key with the content id and item points.
    AccountCreature& Owned(uint32_t key, uint64_t contentId, float itemPoints = 0.0f)
    {
        // FindCachedEntry adds the entry when the key is new, so this both creates and fills it.
        AccountCreature& creature = mCatalogs.FindCachedEntry(key);
        creature.mCreatureId = contentId;
        // The version repeats the key, so a recorded content request shows both: key 9 with
        // content 90 reads content 90 9.
        creature.mVersion = int32_t(key);
        creature.mItemPoints = itemPoints;
        creature.mOwned = true;
        return creature;
    }
    AccountDeck& AddDeck(bool pvp, int32_t id, int32_t slot, uint32_t a, uint32_t b, uint32_t c)
    {
        AccountDeck& deck = (pvp ? mCatalogs.mPvpSquads : mCatalogs.mPveSquads).emplace_back();
        deck.mDeckId = id;
        deck.mSlot = slot;
        // A new deck starts locked; without this no deck made here could count as complete.
        deck.mLocked = 0;
        deck.mIsPvp = pvp ? 1 : 0;
        deck.mCreatures[0] = a;
        deck.mCreatures[1] = b;
        deck.mCreatures[2] = c;
        return deck;
    }
    // A running total; two readings show whether the code between them allocated.
    uint64_t MallocCount() { return Zo::GetGlobalAllocator()->GetStats().mallocCount; }

    cTarnAccountCatalogs mCatalogs;
    cFakeWebServices mWeb;
    cCallLog mLog;
    // Must stay declared after mLog, which it is built from, because members are initialised in
    // declaration order.
    cFakeGameGraphics mGraphics{mLog};
    cRecordingBlockData mBlocks;
    cScriptedGameplayData mGameplay;
};

TEST_F(AccountCatalogsTest, NewRecordsHoldTheirDefaults)
{
    const AccountCreature& creature = mCatalogs.FindCachedEntry(77);
    EXPECT_EQ(creature.mPveDeckId, -1);
    EXPECT_EQ(creature.mPvpDeckId, -1);
    EXPECT_EQ(creature.mOrderIndex, 2147483647);
    EXPECT_EQ(creature.mItemPoints, 0.0f);
    EXPECT_FALSE(creature.mOwned);
    EXPECT_EQ(&mCatalogs.FindCachedEntry(77), &creature); // the same entry, not a second one
    EXPECT_EQ(mCatalogs.mHeroes.size(), 1u);
    EXPECT_EQ(AccountDeck().mLocked, 1);
    EXPECT_EQ(AccountDeck().mEditBlocked, 0);
    EXPECT_FALSE(mCatalogs.mDeckSelectionChanged);
}

TEST_F(AccountCatalogsTest, AnOrdinaryAccountNeedsNoAllocationForTheFixedCapacities)
{
    // Read after the fixture is built, so the setup of its members is not counted.
    const uint64_t before = MallocCount();
    for (int i = 0; i < 4; ++i)
    {
        AddDeck(false, i + 1, i, 0, 0, 0);
        AddDeck(true, i + 11, i, 0, 0, 0);
    }
    for (uint32_t key = 1; key <= 100; ++key)
    {
        // Gives 100 distinct keys spread from 7919 to 791900 instead of a run of neighbours.
        Owned(key * 7919u, key);
        mCatalogs.mHeroList.push_back(key * 7919u);
    }
    EXPECT_EQ(MallocCount(), before);
    // Past the inline room the containers do allocate, and keep their entries.
    AccountCreature* first = &mCatalogs.FindCachedEntry(7919u);
    // 5 is no multiple of 7919, so this is a new entry, the 101st. The pointer taken above must
    // still be right afterwards: growing may not move existing creatures.
    Owned(5, 555);
    mCatalogs.mHeroList.push_back(5);
    AddDeck(false, 5, 4, 0, 0, 0);
    EXPECT_GT(MallocCount(), before);
    EXPECT_EQ(&mCatalogs.FindCachedEntry(7919u), first);
    EXPECT_EQ(mCatalogs.mHeroes.size(), 101u);
    EXPECT_EQ(mCatalogs.mHeroList[100], 5u);
    EXPECT_EQ(mCatalogs.mHeroList[0], 7919u);
    EXPECT_EQ(mCatalogs.mPveSquads[4].mDeckId, 5);
    EXPECT_EQ(mCatalogs.mPveSquads[0].mDeckId, 1);
    size_t visited = 0;
    for (const auto& entry : mCatalogs.mHeroes)
        visited += entry.second.mOwned ? 1 : 0;
    EXPECT_EQ(visited, 101u);
    mCatalogs.mHeroes.clear();
    EXPECT_TRUE(mCatalogs.mHeroes.empty());
    EXPECT_EQ(mCatalogs.mHeroes.begin(), mCatalogs.mHeroes.end());
}

TEST_F(AccountCatalogsTest, CollectableCreatureIndexesOutsideTheListAnswerNull)
{
    // The index goes into mHeroList, and the key found there, 40, leads to the creature.
    // size_t(-1) is the largest index and must not wrap round to a valid one.
    mCatalogs.mHeroList.push_back(40);
    AccountCreature* creature = mCatalogs.GetCollectableCreature(0);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature, &mCatalogs.FindCachedEntry(40));
    EXPECT_EQ(mCatalogs.GetCollectableCreature(1), nullptr);
    EXPECT_EQ(mCatalogs.GetCollectableCreature(size_t(-1)), nullptr);
}

TEST_F(AccountCatalogsTest, FindCreatureByContentIdFallsBackToTheFirstCollectableKey)
{
    EXPECT_EQ(mCatalogs.FindCreatureByContentId(9), nullptr); // no match, empty list
    // This id and 9 agree in their low 32 bits. Key 1 is also the fallback, so a comparison cut to
    // 32 bits could return entry 1 instead of entry 2.
    Owned(1, 0x100000009ull);
    Owned(2, 9);
    mCatalogs.mHeroList.push_back(1);
    EXPECT_EQ(mCatalogs.FindCreatureByContentId(9), &mCatalogs.FindCachedEntry(2)); // all 64 bits compared
    EXPECT_EQ(mCatalogs.FindCreatureByContentId(12345), &mCatalogs.FindCachedEntry(1));
}

TEST_F(AccountCatalogsTest, FirstCollectableCreatureIsUncollectedAndWithinTheLevel)
{
    const uint32_t keys[] = {1, 2, 3};
    // Key 1 is low enough from level 1 on but already collected, so it must be passed over. Keys 2
    // and 3 need levels 6 and 4.
    mCatalogs.FindCachedEntry(1).mSortKey = 1;
    mCatalogs.FindCachedEntry(1).mOwned = true;
    mCatalogs.FindCachedEntry(2).mSortKey = 6;
    mCatalogs.FindCachedEntry(3).mSortKey = 4;
    const struct
    {
        int32_t level;
        ptrdiff_t position;
    } kCases[] = {{0, 3}, {3, 3}, {4, 2}, {5, 2}, {6, 1}};
    // Position 3 is the end of the range, meaning none found. At level 5 key 3 fits, at position
    // 2; at level 6 key 2 fits as well and wins at position 1, because list order decides and not
    // the lowest sort key.
    for (const auto& c : kCases)
        EXPECT_EQ(mCatalogs.FindFirstCollectableCreature(keys, keys + 3, c.level) - keys, c.position) << c.level;
    mCatalogs.FindCachedEntry(2).mOwned = true;
    mCatalogs.FindCachedEntry(3).mOwned = true;
    EXPECT_EQ(mCatalogs.FindFirstCollectableCreature(keys, keys + 3, 100), keys + 3);
}

TEST_F(AccountCatalogsTest, DeckLookUps)
{
    // Id 5 is in both lists and the PvP deck is added first, so finding the PvE deck cannot come
    // from the order of adding.
    AddDeck(true, 5, 0, 0, 0, 0);
    AccountDeck& pve = AddDeck(false, 5, 1, 0, 0, 0);
    AccountDeck& pvp = AddDeck(true, 6, 2, 0, 0, 0);
    EXPECT_EQ(mCatalogs.FindDeck(5), &pve); // PvE decks first
    EXPECT_EQ(mCatalogs.FindDeck(6), &pvp);
    EXPECT_EQ(mCatalogs.FindDeck(7), nullptr);
    EXPECT_EQ(mCatalogs.GetDefaultPveDeck(), nullptr);
    mCatalogs.mAccount.mDefaultDeckPveId = 5;
    EXPECT_EQ(mCatalogs.GetDefaultPveDeck(), &pve);
    mCatalogs.mAccount.mDefaultDeckPveId = 6; // only a PvP deck has it
    EXPECT_EQ(mCatalogs.GetDefaultPveDeck(), nullptr);
}

TEST_F(AccountCatalogsTest, LockedOrEditBlockedDecksAreNeverComplete)
{
    // The first row is complete; each other row changes one thing, a flag or an empty slot, so a
    // failure points at that condition.
    const struct
    {
        uint8_t locked;
        uint8_t editBlocked;
        uint32_t slots[3];
        bool complete;
    } kCases[] = {
        {0, 0, {1, 2, 3}, true},  {1, 0, {1, 2, 3}, false}, {0, 1, {1, 2, 3}, false},
        {0, 0, {1, 0, 3}, false}, {0, 0, {0, 2, 3}, false}, {0, 0, {1, 2, 0}, false},
    };
    for (const auto& c : kCases)
    {
        // Leaves one deck in the list, so HasCompleteDeck answers for this case alone.
        mCatalogs.mPveSquads.clear();
        AccountDeck& deck = AddDeck(false, 1, 0, c.slots[0], c.slots[1], c.slots[2]);
        deck.mLocked = c.locked;
        deck.mEditBlocked = c.editBlocked;
        EXPECT_EQ(IsDeckComplete(deck), c.complete) << int(c.locked) << int(c.editBlocked);
        EXPECT_EQ(mCatalogs.HasCompleteDeck(), c.complete);
    }
    // A complete PvP deck does not count.
    mCatalogs.mPveSquads.clear();
    AddDeck(true, 1, 0, 1, 2, 3);
    EXPECT_FALSE(mCatalogs.HasCompleteDeck());
}

TEST_F(AccountCatalogsTest, CreatureDeckIds)
{
    AccountCreature creature;
    SetCreatureDeck(creature, true, 12);
    SetCreatureDeck(creature, false, 11);
    EXPECT_EQ(creature.mPvpDeckId, 12);
    EXPECT_EQ(creature.mPveDeckId, 11);
    // Both ids are set by now, so this also shows that clearing one leaves the other alone.
    ClearCreatureDeck(creature, true);
    EXPECT_EQ(creature.mPvpDeckId, -1);
    EXPECT_EQ(creature.mPveDeckId, 11);
}

TEST_F(AccountCatalogsTest, DeckLevelGivesEmptySlotsAndZeroPoints300)
{
    Owned(1, 10, 150.0f);
    Owned(3, 30, 450.0f);
    Owned(4, 40, 0.0f);
    const AccountDeck& deck = AddDeck(false, 1, 0, 1, 0, 3);   // 150 + 300 + 450 = 900
    const AccountDeck& zeros = AddDeck(false, 2, 1, 4, 4, 4);  // 3 x 300 = 900
    const AccountDeck& heavy = AddDeck(false, 3, 2, 3, 3, 3);  // 1350
    mGameplay.mLevel = 7.0f;
    EXPECT_EQ(mCatalogs.GetDeckLevel(deck, &mGameplay), 7); // a whole level stays
    mGameplay.mLevel = 7.01f;
    EXPECT_EQ(mCatalogs.GetDeckLevel(zeros, &mGameplay), 8); // anything above rounds up
    mGameplay.mLevel = 0.2f;
    EXPECT_EQ(mCatalogs.GetDeckLevel(heavy, &mGameplay), 1);
    // Each recorded ratio is the deck's points divided by 900: 900 / 900 = 1.0 twice, then 1350 /
    // 900 = 1.5.
    ASSERT_EQ(mGameplay.mRatios.size(), 3u);
    EXPECT_FLOAT_EQ(mGameplay.mRatios[0], 1.0f);
    EXPECT_FLOAT_EQ(mGameplay.mRatios[1], 1.0f);
    EXPECT_FLOAT_EQ(mGameplay.mRatios[2], 1.5f);
    EXPECT_EQ(mCatalogs.GetDeckLevel(deck, nullptr), 0);
}

// Holds twelve collected creatures with keys 1 to 12 and content ids 101 to 112, enough for four
// full decks. Requests carry content ids, so key 1 in a slot must appear as 101.
class DeckSelectionTest : public AccountCatalogsTest
{
protected:
    void SetUp() override
    {
        for (uint32_t key = 1; key <= 12; ++key)
            Owned(key, 100 + key);
        // SendDeckSelection sends nothing without this flag.
        mCatalogs.mDeckSelectionChanged = true;
    }
    std::string Sent()
    {
        // EXPECT does not stop the test on failure, so the next line still has to handle an empty
        // record.
        EXPECT_EQ(mWeb.mRequests.size(), 1u);
        return mWeb.mRequests.empty() ? std::string() : mWeb.mRequests[0];
    }
    static constexpr const char* kNoPvp = "pvp_creatures=0,0,0,0,0,0,0,0,0";
};

TEST_F(DeckSelectionTest, NothingIsSentUnlessTheSelectionChanged)
{
    mCatalogs.mDeckSelectionChanged = false;
    AddDeck(false, 1, 1, 1, 2, 3);
    EXPECT_FALSE(mCatalogs.SendDeckSelection(&mWeb));
    EXPECT_TRUE(mWeb.mRequests.empty());
}

TEST_F(DeckSelectionTest, FourDecksListTheFirstThreeAndNinePvpZeros)
{
    AddDeck(false, 1, 1, 1, 2, 3);
    AddDeck(false, 2, 2, 4, 0, 6);
    AddDeck(false, 3, 3, 7, 8, 9);
    // Creatures 110 to 112 must not appear, since the request lists nine ids. The empty slot of
    // deck 2 is sent as 0 and keeps its place.
    AddDeck(false, 4, 4, 10, 11, 12);
    mCatalogs.mAccount.mDefaultDeckPveId = 3;
    mCatalogs.mAccount.mSelectedPveSlot = 3;
    EXPECT_TRUE(mCatalogs.SendDeckSelection(&mWeb));
    EXPECT_EQ(Sent(), std::string("api.deck.updateDecks pve_creatures=101,102,103,104,0,106,107,108,109 ") + kNoPvp +
                          " pve_active_slot=3");
    EXPECT_FALSE(mCatalogs.mDeckSelectionChanged);
    EXPECT_EQ(mCatalogs.mAccount.mDefaultDeckPveId, 3);
}

TEST_F(DeckSelectionTest, AnIncompleteDefaultGivesWayToTheFirstCompleteDeck)
{
    AddDeck(false, 1, 0, 1, 0, 3);
    AddDeck(false, 2, 2, 4, 5, 6);
    mCatalogs.mAccount.mDefaultDeckPveId = 1;
    mCatalogs.mAccount.mSelectedPveSlot = 0;
    // Deck 1 lacks a creature, so deck 2 becomes the default, and its slot 2 goes into both the
    // request and the account. The absent third deck is sent as 0,0,0.
    mCatalogs.SendDeckSelection(&mWeb);
    EXPECT_EQ(Sent(), std::string("api.deck.updateDecks pve_creatures=101,0,103,104,105,106,0,0,0 ") + kNoPvp +
                          " pve_active_slot=2");
    EXPECT_EQ(mCatalogs.mAccount.mDefaultDeckPveId, 2);
    EXPECT_EQ(mCatalogs.mAccount.mSelectedPveSlot, 2);
}

TEST_F(DeckSelectionTest, InvalidSlotsAreSentAsMinusOneAndZeroSlotsLeftOut)
{
    // 4294967295 is -1 as an unsigned 32-bit number. A slot of 0 is not written, which is why the
    // first row has no pvp_active_slot.
    const struct
    {
        int32_t unlockPvp;
        int32_t pvpDeckId; // the default PvP deck's id (deck 21 is complete, 22 is not)
        int32_t pvpSlot;   // the account's active PvP slot
        const char* slots;
    } kCases[] = {
        {0, 0, 0, " pve_active_slot=4294967295"},                              // PvP locked: its slot 0
        {0, 0, 6, " pve_active_slot=4294967295 pvp_active_slot=6"},            // PvP locked: kept
        {1, 99, 5, " pve_active_slot=4294967295 pvp_active_slot=4294967295"}, // no such PvP deck
        {1, 22, 5, " pve_active_slot=4294967295 pvp_active_slot=4294967295"}, // incomplete
        {1, 21, 5, " pve_active_slot=4294967295 pvp_active_slot=5"},
    };
    for (const auto& c : kCases)
    {
        mCatalogs.mPveSquads.clear();
        mCatalogs.mPvpSquads.clear();
        mWeb.mRequests.clear();
        AddDeck(false, 1, 0, 1, 0, 3); // no complete PvE deck
        AddDeck(true, 21, 5, 7, 8, 9);
        AddDeck(true, 22, 6, 7, 0, 9);
        mCatalogs.mAccount.mDefaultDeckPveId = 1;
        mCatalogs.mAccount.mUnlockPvpDecks = c.unlockPvp;
        mCatalogs.mAccount.mDefaultDeckPvpId = c.pvpDeckId;
        mCatalogs.mAccount.mSelectedPvpSlot = c.pvpSlot;
        // Sending clears the flag, so each case must raise it again.
        mCatalogs.mDeckSelectionChanged = true;
        mCatalogs.SendDeckSelection(&mWeb);
        // The PvP creature list is expected to be zeros although two PvP decks hold creatures.
        EXPECT_EQ(Sent(), std::string("api.deck.updateDecks pve_creatures=101,0,103,0,0,0,0,0,0 ") + kNoPvp + c.slots)
            << c.pvpDeckId;
        EXPECT_EQ(mCatalogs.mAccount.mDefaultDeckPveId, 1); // kept without a complete deck
    }
}

TEST_F(DeckSelectionTest, WithoutTheWebServiceTheFlagIsStillCleared)
{
    AddDeck(false, 1, 1, 1, 2, 3);
    EXPECT_FALSE(mCatalogs.SendDeckSelection(nullptr));
    // Cleared although nothing was sent, so a later call with a service would not send this
    // selection.
    EXPECT_FALSE(mCatalogs.mDeckSelectionChanged);
}

class CreatureModelTest : public AccountCatalogsTest
{
protected:
    // Clears both records first, so the checks after a call see what that one frame did.
    void Frame()
    {
        mWeb.mRequests.clear();
        mLog.Clear();
        mCatalogs.UpdateCreatureModelRequests({&mWeb, &mGraphics, &mBlocks, &mGameplay});
    }
};

TEST_F(CreatureModelTest, RequestsWaitForDownloadsThenRunDefaultDecksFirst)
{
    // Collected: 1..6 and 9; 7 and 8 only collectable.
    for (uint32_t key : {1u, 2u, 3u, 4u, 5u, 6u, 9u})
        Owned(key, key * 10);
    // Keys 7 and 8 get a content id but are not marked collected, so their content is not asked
    // for; their models are still requested through the decks.
    mCatalogs.FindCachedEntry(7).mCreatureId = 70;
    mCatalogs.FindCachedEntry(8).mCreatureId = 80;
    AddDeck(false, 1, 0, 1, 0, 2);
    AddDeck(false, 2, 1, 3, 7, 0); // the default PvE deck
    AddDeck(true, 3, 0, 4, 5, 0);
    AddDeck(true, 4, 1, 6, 8, 0); // the default PvP deck
    mCatalogs.mAccount.mDefaultDeckPveId = 2;
    mCatalogs.mAccount.mDefaultDeckPvpId = 4;

    Frame(); // nothing pending: nothing asked
    EXPECT_TRUE(mWeb.mRequests.empty());
    EXPECT_TRUE(mLog.Lines().empty());

    MarkCreatureModelRefresh(mCatalogs);
    EXPECT_FALSE(IsCreatureModelRefreshDone(mCatalogs));
    // Answers by content id: 2 and 4 keep the refresh waiting, 3 is ready and 0 is the offline
    // answer. The ids left out, 10, 30, 50 and 90, do not hold it back.
    mWeb.mContentAnswers = {{20, 2}, {40, 4}, {60, 0}};
    Frame();
    EXPECT_EQ(mWeb.mRequests.size(), 7u); // every collected creature is asked, every frame
    EXPECT_GE(std::find(mWeb.mRequests.begin(), mWeb.mRequests.end(), "content 90 9") - mWeb.mRequests.begin(), 0);
    EXPECT_TRUE(mLog.Lines().empty());
    mWeb.mContentAnswers[20] = 3;
    Frame();
    EXPECT_TRUE(mLog.Lines().empty()); // 40 still downloading
    mWeb.mContentAnswers[40] = 3;     // ready; the offline answer of 60 counts as ready
    Frame();
    EXPECT_TRUE(IsCreatureModelRefreshDone(mCatalogs));
    // Four decks with two creatures each give the first eight lines; empty slots add none. The
    // default decks lead although they were added second and fourth.
    const Strings head(mLog.Lines().begin(), mLog.Lines().begin() + 8);
    EXPECT_EQ(head, (Strings{"graphics.request 30 high", "graphics.request 70 high", // default PvE deck
                             "graphics.request 60 high", "graphics.request 80 high", // default PvP deck
                             "graphics.request 10 high", "graphics.request 20 high", // other PvE deck
                             "graphics.request 40 high", "graphics.request 50 high"})); // other PvP deck
    // Then every collected creature in map order.
    Strings rest(mLog.Lines().begin() + 8, mLog.Lines().end());
    Strings collected;
    for (const auto& entry : mCatalogs.mHeroes)
        if (entry.second.mOwned)
            collected.push_back("graphics.request " + std::to_string(entry.second.mCreatureId) + " high");
    // The expected list comes from the same iteration, so the map's order need not be known.
    // Collected creatures in decks are requested a second time here, 8 + 7 = 15 lines in all.
    EXPECT_EQ(rest, collected);
    EXPECT_EQ(rest.size(), 7u);
    Frame(); // done: nothing more
    EXPECT_TRUE(mLog.Lines().empty());
    EXPECT_TRUE(mWeb.mRequests.empty());
}

TEST_F(CreatureModelTest, AContentThatCannotBeHadDoesNotHoldTheRequests)
{
    // 10's card failed (invalid: not asked for again); 20 is still downloading, then ready.
    Owned(1, 10);
    Owned(2, 20);
    MarkCreatureModelRefresh(mCatalogs);
    mWeb.mContentAnswers = {{10, 1}, {20, 4}};
    Frame();
    EXPECT_FALSE(IsCreatureModelRefreshDone(mCatalogs)); // 20 is still on its way
    EXPECT_TRUE(mLog.Lines().empty());
    mWeb.mContentAnswers[20] = 3;
    Frame();
    EXPECT_TRUE(IsCreatureModelRefreshDone(mCatalogs));
    // The model of 10 is requested too, although its content never became ready. There are no
    // decks, so the lines come from the pass over the collected creatures.
    EXPECT_EQ(mLog.Lines(), (Strings{"graphics.request 10 high", "graphics.request 20 high"}));
}

TEST_F(CreatureModelTest, FinishingTheRefreshDropsTheQueuedRequests)
{
    Owned(1, 10);
    MarkCreatureModelRefresh(mCatalogs);
    // Ends the refresh before a frame has run. The block data fake must record exactly one cancel,
    // and the next frame must ask the web service nothing.
    FinishCreatureModelRefresh(mCatalogs, &mBlocks);
    EXPECT_TRUE(IsCreatureModelRefreshDone(mCatalogs));
    EXPECT_EQ(mBlocks.mCancelled, (std::vector<uint32_t>{0x0609B763}));
    Frame();
    EXPECT_TRUE(mWeb.mRequests.empty());
}

} // namespace
