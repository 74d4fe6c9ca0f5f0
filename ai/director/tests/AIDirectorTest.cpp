// The director's state: spawn points and trigger areas from markers, pruning, the kill share,
// survivor hordes and the orb decision with its resurrect rule.

#include "ai/director/AIDirector.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "ai/director/tests/DirectorFixture.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/SimPlayer.h"

#include <string>

namespace {

constexpr int32_t kSpawnPointType = 0x08911EB7;
constexpr int32_t kPrunedPointType = 0x0218BCC7;       // kind 8
constexpr int32_t kTriggerAreaType = int32_t(0xC70911C5u); // kind 6

// Gives each test a started level and nouns for a plain spawn point, a kind 8 point and a trigger
// area. The tests place markers with At and register them themselves.
class AIDirectorTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        mSpawnPoint = Noun("SpawnPoint", kSpawnPointType);
        mPrunedPoint = Noun("PrunedPoint", kPrunedPointType);
        OV::Noun* area = nullptr;
        mTriggerArea = MakeNoun("Area.Noun", &area);
        area->mNounType = kTriggerAreaType;
        auto* def = ArenaRecord<OV::TriggerVolumeDef>();
        // Test positions are chosen against this radius: 1 and 2 from the centre lie inside, 50
        // and 60 outside.
        def->mShape = 0;
        def->mSphereRadius = 5.0f;
        area->mTriggerVolume.Set(def);
        // Comes last, once the nouns exist. It makes the pools that RegisterMarker fills, and
        // false skips the spawn sets, which these tests do not read.
        mLevelDirector.StartLevel(mLevelAsset, false);
    }
    OV::cAsset* Noun(const char* name, int32_t type)
    {
        OV::Noun* record = nullptr;
        OV::cAsset* asset = MakeNoun((std::string(name) + ".Noun").c_str(), &record);
        record->mNounType = type;
        return asset;
    }
    // Each call makes a marker with a new id, so one noun can stand at many places. Nothing is
    // registered until a test passes the marker to RegisterMarker.
    OV::cTarnMarker& At(OV::cAsset* noun, float x, float y)
    {
        OV::cTarnMarker* marker = Marker(noun, ++mMarkerId);
        marker->mPos = {x, y, 0.0f};
        return *marker;
    }
    // Writes the hit points directly, so 0 gives an object that exists but does not count as
    // living.
    cGameObject* Alive(float hitPoints)
    {
        cGameObject* grunt = SpawnGrunt();
        grunt->mCombatantData->mHitPoints = hitPoints;
        return grunt;
    }

    OV::cAsset* mSpawnPoint = nullptr;
    OV::cAsset* mPrunedPoint = nullptr;
    OV::cAsset* mTriggerArea = nullptr;
    uint32_t mMarkerId = 0;
};

TEST_F(AIDirectorTest, MarkersBecomeSpawnPointsUpTo1024AndTriggerAreas)
{
    EXPECT_TRUE(mLevelDirector.RegisterMarker(At(MakeNoun("Tree.Noun"), 0, 0), 1)) << "other markers are ignored";
    EXPECT_TRUE(mLevelDirector.RegisterMarker(At(mTriggerArea, 0, 0), 1));
    EXPECT_EQ(mLevelDirector.CountTriggerAreas(), 1u);
    // One marker serves for all 1,024 entries, with a different owner each time: the pool does not
    // refuse a repeated marker.
    OV::cTarnMarker& point = At(mSpawnPoint, 1, 1);
    for (uint32_t i = 0; i < 1024; ++i)
        EXPECT_FALSE(mLevelDirector.RegisterMarker(point, i));
    EXPECT_EQ(mLevelDirector.CountSpawnPoints(), 1024u);
    // RegisterMarker answers false for an accepted point and for a full pool alike, so only the
    // count tells the two apart.
    EXPECT_FALSE(mLevelDirector.RegisterMarker(point, 1024)) << "the 1,025th";
    EXPECT_EQ(mLevelDirector.CountSpawnPoints(), 1024u);

    mLevelDirector.StartLevel(mLevelAsset, false);
    EXPECT_EQ(mLevelDirector.CountSpawnPoints(), 0u) << "a new level starts new pools";
    EXPECT_EQ(mLevelDirector.CountTriggerAreas(), 0u);
}

TEST_F(AIDirectorTest, APlainSpawnPointNounIsNoDirectorMarkerAndIsLeftToTheWorld)
{
    // The game world offers markers of the spawn-point noun type; that type is not among the
    // director's marker kinds, so the marker is accepted untouched and nothing is registered.
    OV::cTarnMarker& plain = At(Noun("PlainSpawn", int32_t(0xd9eaf104u)), 3, 3);
    EXPECT_EQ(Director::GetMarkerKind(plain), 0);
    EXPECT_TRUE(mLevelDirector.RegisterMarker(plain, 5));
    EXPECT_EQ(mLevelDirector.CountSpawnPoints(), 0u);
    Director::cSpawnPointInfo info;
    EXPECT_FALSE(mLevelDirector.GetSpawnPoint(0, info));

    // Several types can share a kind, as 4 and 0x08911EB7 share kind 1, and a type outside the
    // director's set gives 0.
    struct Case
    {
        uint32_t type;
        int32_t kind;
    } cases[] = {{4u, 1},           {0x08911EB7u, 1}, {0x0505407Eu, 2}, {0x33394477u, 3}, {0x45E6B07Bu, 5},
                 {0xA3E463F5u, 7},  {0x0218BCC7u, 8}, {0x06c27d00u, 0}, {0u, 0}};
    for (const Case& c : cases) {
        OV::cTarnMarker& marker = At(Noun(("Kind" + std::to_string(c.type)).c_str(), int32_t(c.type)), 0, 0);
        EXPECT_EQ(Director::GetMarkerKind(marker), c.kind) << std::hex << c.type;
    }
}

TEST_F(AIDirectorTest, ASpawnPointKeepsTheFirstWordOfItsMarkersSpawnPointDefinition)
{
    struct Case
    {
        bool definition;
        int32_t section;
        int32_t value;
    } cases[] = {{false, 0, 0}, {true, 2, 2}, {true, 3, 3}, {true, 0, 0}};
    // Serves as position, owner offset and expected slot at once, so the test also relies on
    // points being kept in the order of registration.
    uint32_t index = 0;
    for (const Case& c : cases) {
        OV::cTarnMarker& marker = At(mSpawnPoint, float(index), 0);
        if (c.definition) {
            auto* def = ArenaRecord<OV::SpawnPointDef>();
            def->mSectionType = c.section;
            // Set in each case with a definition, so the last case, section 0 with value 0, shows
            // that this flag does not reach mValue.
            def->mActivatesSpike = true;
            marker.mComponentData.mSpawnPointDef.Set(def);
        }
        EXPECT_FALSE(mLevelDirector.RegisterMarker(marker, 70 + index));
        Director::cSpawnPointInfo info;
        ASSERT_TRUE(mLevelDirector.GetSpawnPoint(index, info)) << index;
        EXPECT_EQ(info.mKind, 1);
        EXPECT_EQ(info.mOwner, 70 + index);
        EXPECT_EQ(info.mValue, c.value) << index;
        ++index;
    }
}

TEST_F(AIDirectorTest, PruningDropsEveryPointOfAnOwnerWhosePrunedPointLiesInATriggerArea)
{
    mLevelDirector.RegisterMarker(At(mTriggerArea, 0, 0), 0);
    mLevelDirector.RegisterMarker(At(mPrunedPoint, 1, 0), 7);  // inside: owner 7 goes
    mLevelDirector.RegisterMarker(At(mSpawnPoint, 50, 0), 7);  // outside, but of owner 7
    mLevelDirector.RegisterMarker(At(mSpawnPoint, 2, 0), 8);   // inside, but not kind 8
    mLevelDirector.RegisterMarker(At(mPrunedPoint, 60, 0), 9); // kind 8 outside
    mLevelDirector.PruneSpawnPoints();
    // Four points went in. Both of owner 7 go, while owner 8's at 2 and owner 9's at 60 remain.
    EXPECT_EQ(mLevelDirector.CountSpawnPoints(), 2u);
}

TEST_F(AIDirectorTest, TheKillShareCountsSpawnPointsAndLivingObjects)
{
    // An empty level has its own answer, since the formula would divide 0 by 0 here.
    EXPECT_EQ(mLevelDirector.GetKillPercent(), 0.0f) << "nothing registered";
    for (int i = 0; i < 4; ++i)
        mLevelDirector.RegisterMarker(At(mSpawnPoint, float(i), 0), uint32_t(i));
    Alive(10.0f);
    Alive(1.0f);
    // With no hit points this one stays out of A; counted, it would give 1 - 7 / 4 = -0.75. The
    // expected value also shows that the share is not held at 0 from below.
    Alive(0.0f);
    // W = 4, L = 0, A = 2: 1 - 6 / 4.
    EXPECT_FLOAT_EQ(mLevelDirector.GetKillPercent(), -0.5f);
}

TEST_F(AIDirectorTest, ATriggersSecondSurvivorHordeIsIgnored)
{
    // The handler is found by the hash of its name, ignoring case, so this lookup also tests that
    // it was registered.
    const OV::TriggerHandlerFn handler = OV::TriggerHandler(
        OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase("DirectorTrigger_SpawnSurvivorHorde")));
    ASSERT_NE(handler, nullptr);
    cGameObject* hero = SpawnHero();
    cGameObject* grunt = SpawnGrunt();
    cTriggerVolume volume{};
    volume.mHandle = 41;
    // The refusal does not use up trigger 41, since the hero below still gets a horde from it.
    EXPECT_FALSE(handler(&volume, grunt)) << "only a player's creature";
    EXPECT_FALSE(mLevelDirector.State().mbBossHorde);
    EXPECT_TRUE(handler(&volume, hero));
    EXPECT_TRUE(mLevelDirector.State().mbBossHorde);
    EXPECT_FALSE(handler(&volume, hero)) << "one horde per trigger";
    // The handle is what identifies a trigger: a new number on the same volume object counts as
    // another trigger.
    volume.mHandle = 42;
    EXPECT_TRUE(handler(&volume, hero));
    EXPECT_EQ(mLevelDirector.CountHordeWaves(), 2u);
    // Both names have a handler, but it answers false even for the hero, who could start a
    // survivor horde.
    for (const char* name : {"HordeTrigger_OnEnterPlayer", "DirectorTrigger_SpawnBoss"}) {
        const OV::TriggerHandlerFn other =
            OV::TriggerHandler(OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase(name)));
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(other(&volume, hero)) << name;
    }
}

TEST_F(AIDirectorTest, ASurvivorHordeTakesItsSettingsFromTheTuningAndTheTriggersVolumeDefinition)
{
    const OV::TriggerHandlerFn handler = OV::TriggerHandler(
        OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase("DirectorTrigger_SpawnSurvivorHorde")));
    ASSERT_NE(handler, nullptr);
    // A spawn-trigger object whose noun names the volume definition.
    auto* volumeDef = ArenaRecord<OV::TriggerVolumeDef>();
    // This word must travel through the spawn-trigger definition, the noun and the volume's owner
    // into the horde's mTriggerWord, checked below.
    volumeDef->mOnEnterKey.mInstance = 0x5EED1234u;
    auto* spawnDef = ArenaRecord<OV::SpawnTriggerDef>();
    spawnDef->mTriggerVolume.Set(volumeDef);
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("HordeStarter.Noun", &record);
    record->mComponentData.mSpawnTrigger.Set(spawnDef);
    cGameObject* starter = Spawn(noun);
    ASSERT_NE(starter, nullptr);
    cGameObject* hero = SpawnHero();

    cTriggerVolume volume{};
    volume.mHandle = 17;
    volume.mOwner = starter;
    ASSERT_TRUE(handler(&volume, hero));
    const Director::cHordeWave* wave = mLevelDirector.FindHordeWave(17);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->mTriggerId, 17u);
    EXPECT_FALSE(wave->mFlags[0] || wave->mFlags[1] || wave->mFlags[2]);
    // These numbers come from tuning values that this test has not touched yet.
    EXPECT_EQ(wave->mSettings[0], 50);
    EXPECT_EQ(wave->mSettings[1], 25);
    EXPECT_EQ(wave->mSettings[2], 10);
    EXPECT_EQ(wave->mRate, 2.0f);
    EXPECT_EQ(wave->mElapsed, 0.0f);
    EXPECT_EQ(wave->mFactors[0], 0.25f);
    EXPECT_EQ(wave->mFactors[1], 3.0f);
    EXPECT_EQ(wave->mTriggerWord, 0x5EED1234u);

    // Loaded values are what a new horde copies; a trigger without an owner has no word.
    Gameplay::SetTuningInt(161, 40);
    // Order number 161 feeds mSettings[1] and 166 feeds mFactors[1], as the checks on horde 18
    // show.
    Gameplay::SetTuningFloat(166, 4.5f);
    cTriggerVolume bare{};
    bare.mHandle = 18;
    ASSERT_TRUE(handler(&bare, hero));
    wave = mLevelDirector.FindHordeWave(18);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->mSettings[1], 40);
    EXPECT_EQ(wave->mFactors[1], 4.5f);
    EXPECT_EQ(wave->mTriggerWord, 0u);
    EXPECT_EQ(mLevelDirector.FindHordeWave(17)->mSettings[1], 25) << "a started horde keeps its copy";
    EXPECT_EQ(mLevelDirector.FindHordeWave(19), nullptr);

    // Eight records at most.
    for (uint32_t id = 20; id < 26; ++id)
        EXPECT_TRUE(mLevelDirector.SpawnSurvivorHorde(id, hero)) << id;
    // Hordes 17, 18 and 20 to 25 make eight, so 26 fails for lack of a record and not as a
    // repeated trigger.
    EXPECT_FALSE(mLevelDirector.SpawnSurvivorHorde(26, hero));
    EXPECT_EQ(mLevelDirector.CountHordeWaves(), 8u);
    mLevelDirector.StartLevel(mLevelAsset, false);
    EXPECT_EQ(mLevelDirector.FindHordeWave(17), nullptr) << "a new level starts without hordes";
}

// Adds one player with a single hero at full health and mana, so the party's missing shares are
// this hero's alone.
class OrbDecisionTest : public AIDirectorTest
{
protected:
    void SetUp() override
    {
        AIDirectorTest::SetUp();
        mPlayer = mSim->AddPlayer(0, 0);
        mPlayer->mCurrentDeckIndex = 0;
        mHeroObject = SpawnHero();
        // The player refers to its creature by handle; without this line the hero would exist in
        // the world but not be the player's current creature.
        mPlayer->mCurrentCreatureId = mHeroObject->mHandle;
        // With 100 added to both maxima, the points that the tests set read as percentages.
        Gameplay::AddAttributeModifier(*mHeroObject->mAttributeData, kAttribute_MaxHealth, Gameplay::kModifierAdd,
                                       100.0f);
        Gameplay::AddAttributeModifier(*mHeroObject->mAttributeData, kAttribute_MaxMana, Gameplay::kModifierAdd,
                                       100.0f);
        mHeroObject->mCombatantData->mHitPoints = 100.0f;
        Gameplay::SetManaPoints(mHeroObject, 100.0f);
    }
    cSimPlayer* mPlayer = nullptr;
    cGameObject* mHeroObject = nullptr;
};

TEST_F(OrbDecisionTest, TheWeightsFollowThePartysMissingHealthAndMana)
{
    // The expected weights fit 2 + 5 x missing share: 50 of 100 health gives 2 + 2.5 = 4.5, and 20
    // of 100 mana gives 2 + 4 = 6.
    struct Case
    {
        float hitPoints, mana;
        float health, manaWeight;
    } cases[] = {{100, 100, 2.0f, 2.0f}, {50, 100, 4.5f, 2.0f}, {100, 20, 2.0f, 6.0f}};
    for (const Case& c : cases) {
        mHeroObject->mCombatantData->mHitPoints = c.hitPoints;
        Gameplay::SetManaPoints(mHeroObject, c.mana);
        float wh = 0.0f, wm = 0.0f;
        mLevelDirector.GetOrbWeights(wh, wm);
        EXPECT_FLOAT_EQ(wh, c.health);
        EXPECT_FLOAT_EQ(wm, c.manaWeight);
    }
    // Equal weights: health and mana orbs alike (binomial(1000, 0.5), sd 16).
    mHeroObject->mCombatantData->mHitPoints = 100.0f;
    Gameplay::SetManaPoints(mHeroObject, 100.0f);
    int mana = 0;
    for (int i = 0; i < 1000; ++i)
        mana += mLevelDirector.DecideOrbDrop() == ILevelDirector::kManaOrb;
    // The margin of 80 is five standard deviations, so chance alone hardly ever fails this. No
    // kills were counted, so resurrect orbs take no share of the draws.
    EXPECT_NEAR(mana, 500, 80);
}

TEST_F(OrbDecisionTest, AResurrectOrbNeeds30SecondsAndMoreThan30KillsAndComesAtMostThreeTimes)
{
    Gameplay::SetTuningFloat(133, 0.0f); // no mana weight: every answer is health or resurrect
    Gameplay::SetTuningFloat(135, 0.0f);
    // Four rounds are one more than the limit, so the last one meets both the delay and the kill
    // rule and still gets a health orb.
    for (int round = 0; round < 4; ++round) {
        mLevelDirector.StampResurrect();
        const uint64_t stamp = mSim->GetTimeMs64();
        // 31 kills satisfy the kill rule, so only the delay can hold back the orb in the next
        // decision.
        for (int i = 0; i < 31; ++i)
            mLevelDirector.CountKill();
        Advance(30000);
        // The clock must stand exactly on the limit, or the next check would not show that the
        // delay has to be exceeded.
        ASSERT_EQ(mSim->GetTimeMs64(), stamp + 30000);
        EXPECT_EQ(mLevelDirector.DecideOrbDrop(), ILevelDirector::kHealthOrb) << "30 s is not beyond the delay";
        Advance(250);
        if (round == 0) {
            // 30 kills are not more than 30; one more is.
            mLevelDirector.StampResurrect();
            // Stamping has to restart the kill count: with the earlier 31 still counted, these 30
            // would make 61 and a resurrect orb would drop.
            for (int i = 0; i < 30; ++i)
                mLevelDirector.CountKill();
            // The delay since the new stamp is exceeded again, so only the kill count can refuse
            // the orb.
            Advance(30250);
            EXPECT_EQ(mLevelDirector.DecideOrbDrop(), ILevelDirector::kHealthOrb);
            mLevelDirector.CountKill();
        }
        EXPECT_EQ(mLevelDirector.DecideOrbDrop(), round < 3 ? ILevelDirector::kResurrectOrb : ILevelDirector::kHealthOrb)
            << round;
        EXPECT_EQ(mLevelDirector.DecideOrbDrop(), ILevelDirector::kHealthOrb) << "the stamp is used up";
    }
    EXPECT_EQ(mLevelDirector.GetResurrectOrbsDropped(), 3u);
}

} // namespace

#include "ai/director/DirectorInstall.h"

namespace {

TEST(LevelDirectorInstall, EverySimulatorMadeWithoutADirectorGetsItsOwn)
{
    InstallLevelDirectors();
    cGameSimulator* sim = cGameSimulator::Create(nullptr, 0, true, cSimulatorNeighbours{});
    // The cast checks the concrete class and also fails when the simulator has no director at all.
    EXPECT_NE(dynamic_cast<Director::cAIDirector*>(sim->GetAIDirector()), nullptr);
    cGameSimulator::Destroy(sim);
    // The maker is set on the class and not on one simulator, so it is taken back here; otherwise
    // simulators made by later tests would get a director too.
    cGameSimulator::SetLevelDirectorMaker(nullptr);
}

} // namespace
