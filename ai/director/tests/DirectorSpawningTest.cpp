// Director spawns: the free spot near a marker, promotion to elites, lieutenants and captains by
// the difficulty, configurations without a class in window, and spawn aggro.

#include "ai/director/DirectorSpawning.h"

#include "ai/behavior/AgentAggro.h"
#include "ai/director/tests/DirectorFixture.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "simulator/core/SimPlayer.h"

namespace {

class DirectorSpawningTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        mSim->SetAbilityEvents(&mEvents);
        Record<OV::NPCAffix>("EliteCreate.NPCAffix")->mModifierKey.mInstance = 0xE11E;
        Record<OV::NPCAffix>("CaptainCreate.NPCAffix")->mModifierKey.mInstance = 0xCA97;
        mGlobals = Record<OV::EliteNPCGlobals>("Tuning.EliteNPCGlobals");
        auto* levels = reinterpret_cast<OV::cAffixDifficultyTuning*>(ArenaBlock(40 * sizeof(OV::cAffixDifficultyTuning)));
        for (int i = 0; i < 40; ++i)
            levels[i] = {1, 2, 0.0f};
        // mArena.back() refers to the block made last, so no other arena block may be created
        // between ArenaBlock and this line.
        mGlobals->mPerLevelTuning.SetOffset(mArena.back());
        mGlobals->mPerLevelTuningCount = 40;
        // Points into the block the globals use, so a test can change the chance of one difficulty
        // in place. The index is the difficulty itself, which has to stay below 40.
        mLevelsTuning = levels;
        for (OV::cAssetRef* ref : {&OV::gEliteCreateAffixRef, &OV::gCaptainCreateAffixRef, &OV::gEliteNPCGlobalsRef})
            ref->JoinPending();
        mLevelDirector.StartLevel(mLevelAsset, false);
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so the simulator has to let go of it before
        // the fixture is destroyed.
        mSim->SetAbilityEvents(nullptr);
        DirectorFixture::TearDown();
    }
    // A class with a 2 x 2 x 2 box.
    OV::cAsset* Sized(const std::string& name, int32_t cost, int32_t npcType, uint32_t captainAffixes = 0)
    {
        OV::cAsset* asset = Class(name, cost, npcType, captainAffixes);
        auto* noun = static_cast<OV::Noun*>(asset->mData);
        noun->mBbox.mMin = {-1.0f, -1.0f, 0.0f};
        noun->mBbox.mMax = {1.0f, 1.0f, 2.0f};
        return asset;
    }
    size_t Affixes(const OV::cAssetRef& affix) const
    {
        size_t n = 0;
        // An event counts when its source is the address of the given reference. Nothing clears
        // the list between spawns, so the result is a running total for the test.
        for (const void* source : mEvents.mSources)
            n += source == &affix;
        return n;
    }
    cGameObject* SpawnAt(OV::cAsset* cls, const OV::cOVVector3& at = {20.0f, 30.0f, 1.0f})
    {
        // The last argument matches mRows[3], the row whose minions the lieutenant test replaces
        // to decide the pick.
        return Director::SpawnDirectorCreature(mLevelDirector, at, {0.0f, 0.0f, 0.0f, 1.0f}, cls, 3);
    }

    SimTest::cRecordingAbilityEvents mEvents;
    OV::EliteNPCGlobals* mGlobals = nullptr;
    OV::cAffixDifficultyTuning* mLevelsTuning = nullptr;
};

// With each box reported as overlapping, the search gives up after eight candidates and the
// creature gets the marker's own x and y. For the 2 x 2 x 2 class the tested box is centred at
// height 1, half of 2, and its extents are 0.4 * 2 = 0.8.
TEST_F(DirectorSpawningTest, ACrowdedMarkerSpawnsOnItselfAfterEightTries)
{
    OV::cAsset* grunt = Sized("Grunt2", 1, 3);
    mNeighbours.mPhysics.mBoxOverlaps = true;
    cGameObject* object = SpawnAt(grunt);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mPosition.x, 20.0f);
    EXPECT_EQ(object->mPosition.y, 30.0f);
    ASSERT_EQ(mNeighbours.mPhysics.mBoxes.size(), 8u);
    for (const auto& box : mNeighbours.mPhysics.mBoxes) {
        // Candidates on the +x/+y side within 10, snapped to the plane; the box lifted by half
        // the height and 0.4 of the size.
        EXPECT_GE(box[0], 20.0f);
        EXPECT_LT(box[0], 30.0f);
        EXPECT_GE(box[1], 30.0f);
        EXPECT_LT(box[1], 40.0f);
        EXPECT_FLOAT_EQ(box[2], 1.0f);
        EXPECT_FLOAT_EQ(box[3], 0.8f);
        EXPECT_FLOAT_EQ(box[5], 0.8f);
    }

    // Cleared so that the size below counts the second spawn's tries and not the eight from
    // before.
    mNeighbours.mPhysics.mBoxes.clear();
    mNeighbours.mPhysics.mBoxOverlaps = false;
    object = SpawnAt(grunt);
    EXPECT_EQ(mNeighbours.mPhysics.mBoxes.size(), 1u) << "the first free candidate";
    EXPECT_EQ(object->mPosition.x, mNeighbours.mPhysics.mBoxes[0][0]);

    OV::cOVVector3 spot{};
    // Without a class the search fails, yet the output still receives the marker's position, so a
    // caller can use it either way.
    EXPECT_FALSE(Director::FindSpawnSpot({1.0f, 2.0f, 3.0f}, {0, 0, 0, 1}, 10.0f, nullptr, spot)) << "no class";
    EXPECT_EQ(spot.x, 1.0f);
}

// At difficulty 25 a class of NPC type 1 is replaced by a minion picked from row 3, and the result
// is an elite without this test setting any chance. The row holds a single entry with window 0 to
// 100, so the pick is certain in each of the ten spawns.
TEST_F(DirectorSpawningTest, FromTheLieutenantDifficultyAPlainMinionBecomesAnEliteOfTheRowsPick)
{
    OV::cAsset* plain = Sized("Plain", 1, 1);
    OV::cAsset* picked = Sized("Picked", 5, 3);
    mSim->SetDifficultyLevel(25);
    OV::DirectorClass entry{};
    entry.mpNoun.SetOffset(OV::AssetCatalog::SlotOf(picked));
    entry.mMaxDifficulty = 100;
    mLevelDirector.SpawnSets().mRows[3].mMinions = {entry};
    for (int i = 0; i < 10; ++i) {
        cGameObject* object = SpawnAt(plain);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->mNoun, picked);
    }
    EXPECT_EQ(Affixes(OV::gEliteCreateAffixRef), 10u);

    // A pick that gives no class spawns the requested one, not promoted.
    mLevelDirector.SpawnSets().mRows[3].mMinions.clear();
    cGameObject* object = SpawnAt(plain);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mNoun, plain);
    EXPECT_EQ(Affixes(OV::gEliteCreateAffixRef), 10u);
}

TEST_F(DirectorSpawningTest, ElitesFollowTheLevelsChanceFromTheEliteDifficulty)
{
    // The rows bracket the rule: type 3 can be promoted at 13 but not at 12, and not at 13 with
    // chance 0. Types 2 and 5 stay as they are even with chance 1. Type 1 at 24, just below the
    // lieutenant difficulty, still goes by the chance.
    struct Case
    {
        uint32_t difficulty;
        int32_t npcType;
        float chance;
        bool elite;
    } cases[] = {
        {13, 3, 1.0f, true},  {12, 3, 1.0f, false}, {13, 3, 0.0f, false},
        {20, 2, 1.0f, false}, {20, 5, 1.0f, false}, {24, 1, 1.0f, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        mSim->SetDifficultyLevel(c.difficulty);
        mLevelsTuning[c.difficulty].mChanceToSpawn = c.chance;
        const size_t before = Affixes(OV::gEliteCreateAffixRef);
        // The counter gives each case a class with a record name of its own.
        ASSERT_NE(SpawnAt(Sized("Kind" + std::to_string(n++), 1, c.npcType)), nullptr);
        EXPECT_EQ(Affixes(OV::gEliteCreateAffixRef) - before, c.elite ? 1u : 0u)
            << c.difficulty << " type " << c.npcType << " chance " << c.chance;
    }
}

TEST_F(DirectorSpawningTest, CaptainsAreFlaggedAndCounted)
{
    cGameObject* captain = SpawnAt(Sized("Captain", 1, 5));
    ASSERT_NE(captain, nullptr);
    EXPECT_TRUE(captain->mCaptain);
    EXPECT_EQ(mLevelDirector.GetCaptainsSpawned(), 1);
    EXPECT_EQ(mLevelDirector.WaveContext().mCaptainsSpawned, 1) << "the wave picker's agent cap reads it";

    // Captain affixes and captain rank are separate: a type 3 class with an affix count of 2
    // raises the captain affix once, but is neither flagged nor counted. The affix total of 1
    // covers both spawns of this test.
    cGameObject* affixed = SpawnAt(Sized("Affixed", 1, 3, 2));
    EXPECT_FALSE(affixed->mCaptain);
    EXPECT_EQ(Affixes(OV::gCaptainCreateAffixRef), 1u);
    EXPECT_EQ(mLevelDirector.GetCaptainsSpawned(), 1);
}

TEST_F(DirectorSpawningTest, AMarkerSpawnPutsEveryPlayerOnTheAggroTable)
{
    cGameObject* marker = Spawn(MakeNoun("Marker.Noun"));
    marker->mPosition = {5.0f, 5.0f, 0.0f};
    OV::cAsset* grunt = Sized("Grunt3", 1, 3);
    OV::LevelConfig config{};
    SetEntries(config.mMinion, config.mMinionCount, {{grunt, 10, 20}});
    // 5 lies below the entry's window of 10 to 20, so the minion list has no candidate; the
    // special list was left empty by the initializer.
    mSim->SetDifficultyLevel(5);
    EXPECT_EQ(Director::SpawnAtMarker(marker, &config, 0, true), nullptr) << "no minion in window";
    EXPECT_EQ(Director::SpawnAtMarker(marker, &config, 1, true), nullptr) << "no special at all";

    // The lower bound belongs to the window, so the same entry is now a candidate.
    mSim->SetDifficultyLevel(10);
    cGameObject* heroes[2];
    for (uint8_t i = 0; i < 2; ++i) {
        cSimPlayer* player = mSim->AddPlayer(i, 0);
        heroes[i] = SpawnHero();
        // Ties the player to its hero; the aggro checks below look the hero up by this same
        // handle.
        player->mCurrentCreatureId = heroes[i]->mHandle;
    }
    cGameObject* spawned = Director::SpawnAtMarker(marker, &config, 0, true);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->mNoun, grunt);
    ASSERT_NE(spawned->mAgentBlackboard, nullptr);
    for (cGameObject* hero : heroes)
        EXPECT_FLOAT_EQ(GetAggro(*spawned->mAgentBlackboard, hero->mHandle), 5.0f);

    // The last argument switches the starting aggro: with false the same marker and class give 0
    // instead of 5.
    cGameObject* calm = Director::SpawnAtMarker(marker, &config, 0, false);
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(GetAggro(*calm->mAgentBlackboard, heroes[0]->mHandle), 0.0f);
    EXPECT_EQ(Director::SpawnAtMarker(nullptr, &config, 0, true), nullptr);
}

} // namespace
