// The account data intake: squads and selected slots, the new-player switch, the hero catalog
// built from the player-character nouns, owned heroes, the excluded hero and the sort order.

#include "app/kernel/DirectPropertyList.h"
#include "app/shell/states/AccountDataIntake.h"
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture and the two query functions share this list. Its order is that of the hero table in
// SetUp, so the kAlder to kXeno constants index it.
std::vector<OV::cAsset*> gNouns;

// A free function, because SetHeroAssetQueries is given plain functions with no fixture to reach.
// The assignment replaces whatever the caller's vector held.
void ListTestNouns(std::vector<OV::cAsset*>& out)
{
    out = gNouns;
}

// Gives null for an id outside the list, such as the 0xDEAD that one test puts in a deck.
OV::cAsset* FindTestAsset(uint32_t id)
{
    for (OV::cAsset* asset : gNouns)
        if (asset->mId == id)
            return asset;
    return nullptr;
}

// String 0x88 of table 0x77 and of table 0x66.
bool Texts(uint32_t table, uint32_t id, std::u16string& text)
{
    // Both tables answer to the same string id with different texts, so a name read through the
    // wrong table shows up as Thistle instead of merely being empty.
    if ((table != 0x77 && table != 0x66) || id != 0x88)
        return false;
    text = table == 0x77 ? u"Bramble" : u"Thistle";
    return true;
}

// Every stat is derived from the version, so an assertion can tell which of two creatures with the
// same noun was stored: version 2 gives a gear score of 2.5 and 20 item points.
cAccountCreature Creature(uint64_t id, uint32_t nounId, int32_t version = 0)
{
    cAccountCreature creature;
    creature.mId = id;
    creature.mNounId = nounId;
    creature.mVersion = version;
    creature.mGearScore = float(version) + 0.5f;
    creature.mItemPoints = version * 10;
    return creature;
}

// The creatures in a deck carry id 0 and version 0; what ties them to a hero is the noun id alone.
cAccountDeck Deck(int32_t id, int32_t slot, const char* category, std::vector<uint32_t> nouns, bool locked = false)
{
    cAccountDeck deck;
    deck.mId = id;
    deck.mSlot = slot;
    deck.mCategory = category;
    deck.mLocked = locked;
    for (uint32_t noun : nouns)
        deck.mCreatures.push_back(Creature(0, noun));
    return deck;
}

class AccountDataIntakeTest : public ::testing::Test
{
protected:
    // Heroes: name, unlock level, testing only, is player.
    struct HeroSpec
    {
        const char* mName;
        int32_t mUnlockLevel;
        bool mTestingOnly;
        bool mIsPlayer;
    };

    void SetUp() override
    {
        // The row order must match the enum below, since the row number goes into the creature
        // type, the class (10 + row) and the asset id. Unlock levels are deliberately out of order
        // here, so an unsorted hero list would fail.
        const HeroSpec heroes[] = {{"Alder", 5, false, true},  {"Birch", 1, false, true}, {"Cedar", 3, false, true},
                                   {"Tester", 0, true, true},  {"Npc", 0, false, false}, {"Xeno", 2, false, true}};
        for (size_t i = 0; i < std::size(heroes); ++i)
        {
            OV::PlayerClass& playerClass = mClasses[i];
            playerClass.mTestingOnly = heroes[i].mTestingOnly;
            playerClass.mUnlockLevel = heroes[i].mUnlockLevel;
            playerClass.mCreatureType = int32_t(i);
            playerClass.mCreatureClass = int32_t(10 + i);
            // The name key "0x00000077!0x00000088": string 0x88 of table 0x77. The class's own
            // table 0x66 has a string 0x88 too, which is not the name.
            playerClass.mLocaleTableIDKey.mInstance = 0x66;
            playerClass.mNameLocaleKeyKey.mGroup = 0x77;
            playerClass.mNameLocaleKeyKey.mInstance = 0x88;
            const std::string name = heroes[i].mName;
            // The class asset has to exist before the noun, whose slot a few lines down is taken
            // from it.
            mClassAssets[i] = SimTest::NewTestAsset((name + ".PlayerClass").c_str(), &playerClass);
            OV::Noun& noun = mNouns[i];
            noun.mNounType = kNounTypeCreature;
            noun.mIsPlayer = heroes[i].mIsPlayer;
            noun.mAssetId = 0x500000000ull + i;
            noun.mPlayerClassData = OV::AssetSlot(SimTest::SlotOf(mClassAssets[i]));
            gNouns.push_back(SimTest::NewTestAsset((name + ".Noun").c_str(), &noun));
        }
        SetHeroAssetQueries(&ListTestNouns, &FindTestAsset);
        SetFrontEndTextSource(&Texts);
        // With the flow on, the account's step is left as the reply gave it. The test of the other
        // branch turns it off after SetUp.
        AppPropertyList().SetBool(kPropertyNewPlayerFlowEnabled, true);
        mReply.mSuccess = true;
    }
    // Undoes what would outlive the fixture: the assets, the global list, the installed functions
    // and the properties.
    void TearDown() override
    {
        for (OV::cAsset* asset : gNouns)
            SimTest::FreeTestAsset(asset);
        for (OV::cAsset* asset : mClassAssets)
            SimTest::FreeTestAsset(asset);
        // Without this the next SetUp would append behind freed pointers, and Id(kAlder) would
        // read a dead asset.
        gNouns.clear();
        SetHeroAssetQueries(nullptr, nullptr);
        SetFrontEndTextSource(nullptr);
        AppPropertyList().RemoveProperty(kPropertyNewPlayerFlowEnabled);
        // Removed after each test, including those that never set it, so that an exclusion cannot
        // carry over into the next one.
        AppPropertyList().RemoveProperty(kPropertyExcludedHeroAsset);
    }
    uint32_t Id(size_t hero) const { return gNouns[hero]->mId; }
    cTarnAccountCatalogs& Catalogs() { return mFakes.mClient.mCatalogs; }
    // Uses at(), which throws for a missing hero; operator[] would add an empty entry and hide the
    // absence.
    const AccountCreature& Hero(size_t hero) { return Catalogs().mHeroes.at(Id(hero)); }

    cFakeNeighbours mFakes;
    OV::PlayerClass mClasses[6]{};
    OV::Noun mNouns[6]{};
    OV::cAsset* mClassAssets[6] = {};
    cAccountReply mReply;
};

// Row numbers of the hero table in SetUp; a hero added there needs its constant at the same
// position here.
enum : size_t
{
    kAlder,
    kBirch,
    kCedar,
    kTester,
    kNpc,
    kXeno
};

} // namespace

TEST_F(AccountDataIntakeTest, CopiesTheAccountAndBuildsTheSquads)
{
    mReply.mAccount.mLevel = 17;
    mReply.mAccount.mDefaultDeckPveId = 11;
    mReply.mAccount.mDefaultDeckPvpId = 12;
    mReply.mAccount.mNewPlayerProgress = 1000;
    mReply.mTextA = "a";
    mReply.mToken = "tok";
    mReply.mFeed.resize(2);
    // Deck 11 is the default PvE deck and sits in slot 1, deck 12 the default PvP deck in slot 2;
    // those slots are what the selected slots must become. Deck 13 has slot 0 and no creatures.
    mReply.mDecks = {Deck(11, 1, "pve", {Id(kAlder), Id(kBirch), Id(kCedar), Id(kXeno)}),
                     Deck(12, 2, "pvp", {Id(kBirch)}, true), Deck(13, 0, "pve", {})};
    // Five stale squads are put in first. Finding two afterwards shows that the list is rebuilt,
    // not appended to.
    Catalogs().mPveSquads.resize(5);
    ASSERT_TRUE(StoreAccountData(mReply));

    const cTarnAccountCatalogs& catalogs = Catalogs();
    EXPECT_EQ(catalogs.mAccount.mLevelCopy, 17);
    EXPECT_EQ(catalogs.mAccount.mSelectedPveSlot, 1);
    EXPECT_EQ(catalogs.mAccount.mSelectedPvpSlot, 2);
    EXPECT_EQ(catalogs.mFeed.size(), 2u);
    EXPECT_EQ(catalogs.mTextA, "a");
    EXPECT_EQ(catalogs.mToken, "tok");
    ASSERT_EQ(catalogs.mPveSquads.size(), 2u);
    ASSERT_EQ(catalogs.mPvpSquads.size(), 1u);
    const AccountDeck& pve = catalogs.mPveSquads[0];
    EXPECT_EQ(pve.mDeckId, 11);
    // A PvE name id is the base minus 3 plus the slot, so slot 0 gives 0x0B581ADB, while a PvP
    // name id is the base plus the slot.
    EXPECT_EQ(pve.mNameId, 0x0B581ADCu); // 0x0B581ADE - 3 + 1
    EXPECT_EQ(pve.mIsPvp, 0);
    EXPECT_EQ(pve.mCreatures[0], Id(kAlder));
    EXPECT_EQ(pve.mCreatures[2], Id(kCedar)); // the fourth creature is not taken
    const AccountDeck& pvp = catalogs.mPvpSquads[0];
    EXPECT_EQ(pvp.mNameId, 0x0B581AE0u); // 0x0B581ADE + 2
    EXPECT_EQ(pvp.mLocked, 1);
    EXPECT_EQ(pvp.mIsPvp, 1);
    // Deck 12 has a single creature; the places it does not fill read 0.
    EXPECT_EQ(pvp.mCreatures[1], 0u);
    EXPECT_EQ(catalogs.mPveSquads[1].mNameId, 0x0B581ADBu); // slot 0
    // The new-player flow is on: the step stays and nothing is sent.
    EXPECT_EQ(catalogs.mAccount.mNewPlayerProgress, 1000);
    EXPECT_TRUE(mFakes.mWeb.mRequests.empty());
    // The rebuilds run before the hold.
    const int unlocks = mFakes.mLog.Index("client.rebuildUnlocks");
    // Index gives -1 for a line that is not in the log, which would pass the "less than" checks
    // below, so presence is checked first.
    EXPECT_GE(unlocks, 0);
    EXPECT_LT(unlocks, mFakes.mLog.Index("client.rebuildParts"));
    EXPECT_LT(mFakes.mLog.Index("client.rebuildParts"), mFakes.mLog.Index("client.holdLoading"));
}

TEST_F(AccountDataIntakeTest, DecksThatAreNotDefaultsLeaveTheSelectedSlots)
{
    // These slots arrive with the reply and must survive, because no deck matches a default id to
    // replace them.
    mReply.mAccount.mSelectedPveSlot = 7;
    mReply.mAccount.mSelectedPvpSlot = 8;
    mReply.mAccount.mDefaultDeckPveId = 12; // a PvP deck's id: no PvE deck matches
    mReply.mDecks = {Deck(11, 1, "pve", {}), Deck(12, 2, "pvp", {})};
    ASSERT_TRUE(StoreAccountData(mReply));
    EXPECT_EQ(Catalogs().mAccount.mSelectedPveSlot, 7);
    EXPECT_EQ(Catalogs().mAccount.mSelectedPvpSlot, 8);
}

TEST_F(AccountDataIntakeTest, WithTheNewPlayerFlowOffTheStepBecomes9000AndIsSent)
{
    AppPropertyList().SetBool(kPropertyNewPlayerFlowEnabled, false);
    mReply.mAccount.mNewPlayerProgress = 2000;
    ASSERT_TRUE(StoreAccountData(mReply));
    EXPECT_EQ(Catalogs().mAccount.mNewPlayerProgress, 9000);
    // Comparing the whole request list also proves that nothing else was sent.
    EXPECT_EQ(mFakes.mWeb.mRequests,
              (std::vector<std::string>{"api.account.setNewPlayerStats new_player_progress=9000"}));
}

TEST_F(AccountDataIntakeTest, HeroCatalogOwnedHeroesAndOrder)
{
    std::string excluded = "xeno.noun"; // names are looked up without regard to case
    ZoVariant name;
    name.SetString8(&excluded);
    AppPropertyList().SetProperty(kPropertyExcludedHeroAsset, name);
    // Xeno is the excluded hero and takes no order index: Alder gets 0, Birch 1, Xeno is passed
    // over, and the second Alder gets 2 rather than its list position 3.
    mReply.mCreatures = {Creature(100, Id(kAlder), 1), Creature(200, Id(kBirch), 4), Creature(300, Id(kXeno), 9),
                         Creature(101, Id(kAlder), 2)};
    mReply.mDecks = {Deck(11, 0, "pve", {Id(kBirch), 0xDEAD}), Deck(12, 0, "pvp", {Id(kBirch)})};
    ASSERT_TRUE(StoreAccountData(mReply));

    // Testing-only and non-player nouns are not heroes; the list ascends by unlock level.
    EXPECT_EQ(std::vector<uint32_t>(Catalogs().mHeroList.begin(), Catalogs().mHeroList.end()),
              (std::vector<uint32_t>{Id(kBirch), Id(kXeno), Id(kCedar), Id(kAlder)}));
    // Tester and Npc both have unlock level 0, so either would head the list if it were let in.
    EXPECT_EQ(Catalogs().mHeroes.count(Id(kTester)), 0u);
    EXPECT_EQ(Catalogs().mHeroes.count(Id(kNpc)), 0u);

    // The second creature of a noun overwrites the first; the order index counts both.
    const AccountCreature& alder = Hero(kAlder);
    EXPECT_TRUE(alder.mOwned);
    EXPECT_EQ(alder.mCreatureId, 101u);
    EXPECT_EQ(alder.mVersion, 2);
    EXPECT_FLOAT_EQ(alder.mGearScore, 2.5f);
    EXPECT_FLOAT_EQ(alder.mItemPoints, 20.0f); // the reply's integer, as a float
    EXPECT_EQ(alder.mPveDeckId, -1);            // in no deck
    EXPECT_EQ(alder.mOrderIndex, 2);
    EXPECT_EQ(alder.mSortKey, 5);
    EXPECT_EQ(alder.mCreatureType, 0);
    EXPECT_EQ(alder.mCreatureClass, 10);
    EXPECT_EQ(alder.mDisplayName, u"Bramble");
    EXPECT_EQ(alder.mpNoun, gNouns[kAlder]);
    EXPECT_EQ(Hero(kBirch).mOrderIndex, 1);
    // Birch is in both decks, and the two deck ids are kept apart.
    EXPECT_EQ(Hero(kBirch).mPveDeckId, 11);
    EXPECT_EQ(Hero(kBirch).mPvpDeckId, 12);

    // The excluded hero keeps its entry, unowned, with the noun's asset id.
    const AccountCreature& xeno = Hero(kXeno);
    EXPECT_FALSE(xeno.mOwned);
    EXPECT_EQ(xeno.mCreatureId, 0x500000005ull);
    EXPECT_FALSE(Hero(kCedar).mOwned);
    EXPECT_EQ(Hero(kCedar).mOrderIndex, 2147483647); // not in the account's list

    // A deck's unknown hero gets an empty, unowned entry.
    const AccountCreature& unknown = Catalogs().mHeroes.at(0xDEAD);
    EXPECT_FALSE(unknown.mOwned);
    EXPECT_EQ(unknown.mPveDeckId, 11);
    EXPECT_EQ(unknown.mPvpDeckId, -1);
    // The entry is keyed by 0xDEAD, yet its own noun id stays 0 because no noun was found to fill
    // it.
    EXPECT_EQ(unknown.mNounId, 0u);
}

TEST_F(AccountDataIntakeTest, OfflineNothingIsExcluded)
{
    std::string excluded = "Xeno.Noun";
    ZoVariant name;
    name.SetString8(&excluded);
    AppPropertyList().SetProperty(kPropertyExcludedHeroAsset, name);
    // The exclusion is set up as in the test above; being offline is what lets Xeno count as
    // owned.
    Catalogs().mOffline = true;
    mReply.mCreatures = {Creature(300, Id(kXeno), 9)};
    ASSERT_TRUE(StoreAccountData(mReply));
    EXPECT_TRUE(Hero(kXeno).mOwned);
}

TEST_F(AccountDataIntakeTest, AFailedReplyStoresNothing)
{
    mReply.mSuccess = false;
    mReply.mAccount.mLevel = 4;
    EXPECT_FALSE(StoreAccountData(mReply));
    EXPECT_EQ(Catalogs().mAccount.mLevel, 0);
    // -1 means the line was never logged: a failed reply must not start the loading hold either.
    EXPECT_EQ(mFakes.mLog.Index("client.holdLoading"), -1);
}
