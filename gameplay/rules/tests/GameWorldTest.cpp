// The game world: weighted marker-set groups and conditions through a level load, radius and
// line queries, and activation passes that turn objects into inactive records and back.

#include "gameplay/rules/GameWorld.h"

#include "data/descriptors/level/MarkersetSelection.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/ObjectKinds.h"
#include "gameplay/rules/Spawning.h"
#include "gameplay/rules/SphereTree.h"
#include "gameplay/rules/tests/AttributeFixture.h"

#include <algorithm>
#include <initializer_list>

namespace {

using namespace Gameplay;

constexpr uint32_t kObstacleKind = 0x02adb47au; // a client-created kind (modes 0x100)

// Six planes of the axis box of half size h around c.
void BoxPlanes(SphereTreePlane planes[6], float cx, float cy, float cz, float h)
{
    // The normals point outwards, so a point is inside when normal x point + d is negative for all
    // six planes. For a centre of 100 and half size 5, x = 100 gives -5 on both x planes, while x
    // = 106 gives +1 on the high one.
    const float c[3] = {cx, cy, cz};
    for (int axis = 0; axis < 3; ++axis) {
        SphereTreePlane& high = planes[2 * axis];
        SphereTreePlane& low = planes[2 * axis + 1];
        // Both planes are zeroed first, as just one component of each normal is set below.
        high = low = SphereTreePlane{{0.0f, 0.0f, 0.0f}, 0.0f};
        high.mNormal[axis] = 1.0f;
        high.mD = -(c[axis] + h);
        low.mNormal[axis] = -1.0f;
        low.mD = c[axis] - h;
    }
}

// Written over the base fixture so that the same helpers serve client and server tests. Because
// the base depends on the template parameter, its members have to be reached through this->.
template <class Base>
class tWorldFixture : public Base
{
protected:
    // Done in the constructor, so the world is known before the base's SetUp runs.
    tWorldFixture() { this->mWorld = &mGameWorld; }

    OV::cAsset* Noun(const char* name, uint32_t kind)
    {
        OV::Noun* noun = nullptr;
        OV::cAsset* asset = this->MakeNoun(name, &noun);
        noun->mNounType = int32_t(kind);
        // The box is one unit wide and stands on its position, from z = 0 to 1. The line tests
        // rely on this when they run at z = 0.5.
        noun->mBbox.mMin = {-0.5f, -0.5f, 0.0f};
        noun->mBbox.mMax = {0.5f, 0.5f, 1.0f};
        return asset;
    }
    // A marker set of markers (noun, id, x) in a group (0: "none").
    OV::cAsset* Set(const char* name, uint32_t group, float weight, std::initializer_list<int32_t> conditions,
                    std::initializer_list<std::pair<OV::cAsset*, float>> markers)
    {
        OV::Markerset* set = nullptr;
        OV::cAsset* asset = this->template MakeAsset<OV::Markerset>(name, &set);
        // Sets with the same group key compete for one place. Group 0 is turned into the "none"
        // id, so such a set is loaded on its own merits and not drawn against others.
        set->mGroupKey.mInstance = group ? group : OV::kMarkersetGroupNoneId;
        set->mWeight = weight;
        if (conditions.size()) {
            // mArena.back() below is the block made here, so no other arena allocation may come
            // between the two lines.
            auto* values = reinterpret_cast<int32_t*>(this->ArenaBlock(conditions.size() * sizeof(int32_t)));
            std::copy(conditions.begin(), conditions.end(), values);
            set->mCondition.SetOffset(this->mArena.back());
            set->mConditionCount = uint32_t(conditions.size());
        }
        if (markers.size()) {
            auto* block = reinterpret_cast<OV::cTarnMarker*>(this->ArenaBlock(markers.size() * sizeof(OV::cTarnMarker)));
            // Fields that the loop does not fill must read as zero.
            std::memset(static_cast<void*>(block), 0, markers.size() * sizeof(OV::cTarnMarker));
            set->mMarkers.SetOffset(this->mArena.back());
            set->mMarkersCount = uint32_t(markers.size());
            uint32_t i = 0;
            for (const auto& [noun, x] : markers) {
                OV::cTarnMarker& m = block[i++];
                // Ids start at 1 and run on across all sets a test builds, in the order of the Set
                // calls. Tests count on this: the second marker made is found as id 2.
                m.mMarkerId = ++mNextMarkerId;
                m.mScale = 1.0f;
                m.mVisible = true;
                m.mPos = {x, 0.0f, 0.0f};
                m.mNounDef.SetOffset(OV::AssetCatalog::SlotOf(noun));
            }
        }
        return asset;
    }
    // Lists the sets in the order given. An empty list gives a level without markers, for tests
    // that spawn their objects by hand.
    OV::cAsset* Level(std::initializer_list<OV::cAsset*> sets)
    {
        OV::Level* level = nullptr;
        OV::cAsset* asset = this->template MakeAsset<OV::Level>("World.Level", &level);
        auto* entries = reinterpret_cast<OV::LevelMarkerset*>(this->ArenaBlock(sets.size() * sizeof(OV::LevelMarkerset)));
        level->mMarkersets.SetOffset(this->mArena.back());
        level->mMarkersetsCount = uint32_t(sets.size());
        uint32_t i = 0;
        for (OV::cAsset* set : sets)
            entries[i++].mMarkersetAsset.SetOffset(OV::AssetCatalog::SlotOf(set));
        return asset;
    }
    std::vector<uint32_t> LiveHandles()
    {
        std::vector<uint32_t> out;
        // NextObject moves the index along and returns null at the end. Collecting handles instead
        // of pointers lets a test compare them after objects have gone.
        int32_t index = this->mManager->FirstIndex();
        while (cGameObject* object = this->mManager->NextObject(index))
            out.push_back(object->mHandle);
        return out;
    }
    cGameObject* OnlyObject()
    {
        const std::vector<uint32_t> live = LiveHandles();
        // Null stands both for no object and for more than one, so a non-null result also proves
        // the count.
        return live.size() == 1 ? this->mManager->FindObject(live[0]) : nullptr;
    }
    // Runs one activation pass with a view box reaching 5 units to each side of (cx, 0, 0). The
    // player sphere has radius 0 unless a test asks for one, so that by default the view alone
    // decides.
    void Pass(float cx, float sphereRadius = 0.0f, const float* sphereCentre = nullptr)
    {
        SphereTreePlane planes[6];
        BoxPlanes(planes, cx, 0.0f, 0.0f, 5.0f);
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        mGameWorld.UpdateActivation(planes, sphereCentre ? sphereCentre : origin, sphereRadius);
    }

    cGameWorld mGameWorld;
    uint32_t mNextMarkerId = 0;
};

using GameWorldTest = tWorldFixture<AttributeFixture>;
using ServerGameWorldTest = tWorldFixture<ServerAttributeFixture>;

// Both sets share group 77, so each load keeps exactly one of them, and the heavy one should win 3
// times in 4. Over 10,000 fixed seeds the share must lie within 0.02 of 0.75.
TEST_F(GameWorldTest, WeightedGroupsAreDrawnOneAndThreeToOneAndOneSeedAlwaysPicksTheSame)
{
    OV::cAsset* rock = Noun("Rock.Noun", kObstacleKind);
    OV::cAsset* light = Set("Light.Markerset", 77, 1.0f, {}, {{rock, 1.0f}});
    OV::cAsset* heavy = Set("Heavy.Markerset", 77, 3.0f, {}, {{rock, 2.0f}});
    OV::cAsset* level = Level({light, heavy});
    uint32_t heavyCount = 0;
    constexpr uint32_t kSeeds = 10000;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        mGameWorld.LoadLevelWithFlags(level, seed, 0);
        ASSERT_EQ(mGameWorld.GetLoadedMarkersets().size(), 1u) << seed;
        heavyCount += mGameWorld.GetLoadedMarkersets()[0] == heavy;
        // Needed before the next load, which would be ignored while a level is still held.
        mGameWorld.UnloadLevel();
    }
    EXPECT_NEAR(double(heavyCount) / kSeeds, 0.75, 0.02);
    // The draw must depend on the seed alone and not on what was loaded before, so each seed is
    // loaded again three times and compared with its first result.
    for (uint32_t seed : {5u, 1234u}) {
        mGameWorld.LoadLevelWithFlags(level, seed, 0);
        OV::cAsset* first = mGameWorld.GetLoadedMarkersets()[0];
        mGameWorld.UnloadLevel();
        for (int again = 0; again < 3; ++again) {
            mGameWorld.LoadLevelWithFlags(level, seed, 0);
            EXPECT_EQ(mGameWorld.GetLoadedMarkersets()[0], first) << seed;
            mGameWorld.UnloadLevel();
        }
    }
    EXPECT_EQ(light->mHolds, 0) << "an unloaded level holds nothing";
}

// Condition 5 asks for bit 5 of the flags: 0x1F lacks it and 0x20 has it.
TEST_F(GameWorldTest, ASetWithConditionFiveNeedsFlag0x20AndASecondLoadIsIgnored)
{
    OV::cAsset* rock = Noun("Rock.Noun", kObstacleKind);
    OV::cAsset* always = Set("Always.Markerset", 0, 1.0f, {}, {{rock, 0.0f}});
    OV::cAsset* bit5 = Set("Bit5.Markerset", 0, 1.0f, {5}, {{rock, 3.0f}});
    OV::cAsset* level = Level({always, bit5});
    mGameWorld.LoadLevelWithFlags(level, 1, 0x1F);
    EXPECT_EQ(mGameWorld.GetLoadedMarkersets(), std::vector<OV::cAsset*>{always});
    // The flags would now admit the second set, but they are not looked at while a level is
    // loaded. The same call takes effect after the unload.
    mGameWorld.LoadLevelWithFlags(level, 1, 0x20);
    EXPECT_EQ(mGameWorld.GetLoadedMarkersets(), std::vector<OV::cAsset*>{always}) << "a level is loaded already";
    mGameWorld.UnloadLevel();
    mGameWorld.LoadLevelWithFlags(level, 1, 0x20);
    EXPECT_EQ(mGameWorld.GetLoadedMarkersets(), (std::vector<OV::cAsset*>{always, bit5}));
    // Marker 2 belongs to the conditional set, so finding it shows that the markers were
    // registered along with the set.
    EXPECT_NE(mGameWorld.FindMarker(2), nullptr);
}

// A mask of 0 means no filter. It must give the same objects as the mask 0x0F1A, and both must
// match everything spawned, while a single category bit narrows the result to the creature.
TEST_F(GameWorldTest, RadiusQueriesWithMaskZeroSeeEveryObjectCategory)
{
    const uint32_t kinds[] = {0, NounKind::kCreature, NounKind::kGroundKind, NounKind::kSpawnPoint,
                              NounKind::kPointLight, NounKind::kOwnCategoryKind};
    std::vector<uint32_t> all;
    uint32_t creature = 0;
    float x = 0.0f;
    for (uint32_t kind : kinds) {
        const std::string name = "Kind" + std::to_string(kind) + ".Noun";
        const float position[3] = {x, 0.0f, 0.0f};
        // The six objects stand one unit apart from x = 0 to 5, all well within 10 of the centre
        // at 2.5.
        cGameObject* object = SpawnGameObject(*mManager, Noun(name.c_str(), kind), 0, nullptr, position, nullptr,
                                              nullptr);
        ASSERT_NE(object, nullptr);
        all.push_back(object->mHandle);
        if (kind == NounKind::kCreature)
            creature = object->mHandle;
        x += 1.0f;
    }
    const float centre[3] = {2.5f, 0.0f, 0.0f};
    uint32_t zero[16], every[16], creatures[16];
    const uint32_t nZero = mGameWorld.GetObjectsInRadius(centre, 10.0f, zero, 16, 0u);
    const uint32_t nEvery = mGameWorld.GetObjectsInRadius(centre, 10.0f, every, 16, 0x0F1Au);
    // Checked first, because the count is used just below as the length of the result arrays.
    ASSERT_EQ(nZero, all.size());
    std::vector<uint32_t> a(zero, zero + nZero), b(every, every + nEvery);
    // The order in which a query reports its hits does not matter here, so all three lists are
    // sorted before they are compared.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, all);
    ASSERT_EQ(mGameWorld.GetObjectsInRadius(centre, 10.0f, creatures, 16, Category::kCreature), 1u);
    EXPECT_EQ(creatures[0], creature);
    // The boxes end at y = 0.5, which leaves 5.5 units to this centre, far more than the radius of
    // 0.5.
    const float aside[3] = {2.5f, 6.0f, 0.0f};
    EXPECT_EQ(mGameWorld.GetObjectsInRadius(aside, 0.5f, creatures, 16, 0u), 0u) << "nothing that close";
}

// The first object's box spans x 4.5 to 5.5 and y -0.5 to 0.5, so a segment along the x axis
// passes through it, while the second object at y = 20 is missed.
TEST_F(GameWorldTest, LineQueriesFindWhatTheSegmentCrossesAndAZeroLengthOneWhatHoldsItsStart)
{
    const float near[3] = {5.0f, 0.0f, 0.0f}, far[3] = {5.0f, 20.0f, 0.0f};
    cGameObject* onLine = SpawnGameObject(*mManager, Noun("A.Noun", 0), 0, nullptr, near, nullptr, nullptr);
    SpawnGameObject(*mManager, Noun("B.Noun", 0), 0, nullptr, far, nullptr, nullptr);
    const float start[3] = {0.0f, 0.0f, 0.5f}, end[3] = {10.0f, 0.0f, 0.5f};
    uint32_t out[4];
    ASSERT_EQ(mGameWorld.GetObjectsAlongLine(start, end, out, 4, 0), 1u);
    EXPECT_EQ(out[0], onLine->mHandle);
    // With start and end equal the query becomes a point test. This point lies within the first
    // box and is found; the bare start at x = 0 lies in no box and finds nothing.
    const float inside[3] = {5.0f, 0.1f, 0.5f};
    ASSERT_EQ(mGameWorld.GetObjectsAlongLine(inside, inside, out, 4, 0), 1u);
    EXPECT_EQ(out[0], onLine->mHandle);
    EXPECT_EQ(mGameWorld.GetObjectsAlongLine(start, start, out, 4, 0), 0u);
}

// Follows one marker through the whole cycle: record after the load, object once seen, record
// again when out of view, and object once more. At each step either the live object or the record
// exists, not both.
TEST_F(GameWorldTest, AnObjectOutOfViewBecomesARecordAndComesBackInPlace)
{
    OV::cAsset* rock = Noun("Rock.Noun", kObstacleKind);
    OV::cAsset* level = Level({Set("Rocks.Markerset", 0, 1.0f, {}, {{rock, 100.0f}})});
    mGameWorld.LoadLevelWithFlags(level, 1, 0);
    EXPECT_TRUE(LiveHandles().empty()) << "a marker out of sight waits as a record";
    EXPECT_EQ(mGameWorld.GetInactiveObjectCount(), 1u);

    // The view box now covers x from 95 to 105 and so takes in the rock at 100.
    Pass(100.0f);
    cGameObject* object = OnlyObject();
    ASSERT_NE(object, nullptr) << "the view reached it";
    EXPECT_EQ(object->mPosition.x, 100.0f);
    EXPECT_EQ(mGameWorld.GetInactiveObjectCount(), 0u);
    EXPECT_TRUE(mGameWorld.WasActivated(*object, 0));

    // A second pass over the same view must neither remove the object nor make another one.
    Pass(100.0f);
    EXPECT_NE(OnlyObject(), nullptr) << "still seen";
    EXPECT_TRUE(mGameWorld.WasActivated(*OnlyObject(), 0));

    Pass(0.0f);
    EXPECT_TRUE(LiveHandles().empty()) << "out of the view volume and no player sphere";
    EXPECT_EQ(mGameWorld.GetInactiveObjectCount(), 1u);

    Pass(100.0f);
    // Fetched anew, because the earlier object was destroyed when it turned into a record and the
    // old pointer no longer holds.
    object = OnlyObject();
    ASSERT_NE(object, nullptr) << "the view came back";
    EXPECT_EQ(object->mPosition.x, 100.0f);
    // The marker id has to survive the round trip, as it ties the returned object to its place in
    // the level.
    EXPECT_EQ(object->mSourceMarkerId, 1u);
}

// Rock and decal both lie within 5 units of the player at 100, and the view box stays around 0.
// Just the rock appears, so the kind decides and not the distance.
TEST_F(GameWorldTest, ThePlayerSphereReachesGroundAndDefaultKindsOnly)
{
    OV::cAsset* rock = Noun("Rock.Noun", kObstacleKind);
    OV::cAsset* decal = Noun("Decal.Noun", NounKind::kDecal);
    OV::cAsset* level = Level({Set("Mixed.Markerset", 0, 1.0f, {}, {{rock, 100.0f}, {decal, 101.0f}})});
    mGameWorld.LoadLevelWithFlags(level, 1, 0);
    const float player[3] = {100.0f, 0.0f, 0.0f};
    Pass(0.0f, 5.0f, player);
    cGameObject* object = OnlyObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mNoun, rock);
    // The sphere's centre is unchanged but its radius is 0, so the rock goes back to a record. The
    // next pass brings in both by view, which has no such limit on kinds.
    Pass(0.0f, 0.0f, player);
    EXPECT_TRUE(LiveHandles().empty()) << "a sphere of radius 0 reaches nothing";
    Pass(100.0f);
    EXPECT_EQ(LiveHandles().size(), 2u);
}

// The crate is far outside the view box of -5 to 5 and would qualify by distance. Without a marker
// behind it the client must leave it alone, since it could not decide on its own to bring it back.
TEST_F(GameWorldTest, ObjectsTheServerOwnsStayInAClient)
{
    const float far[3] = {500.0f, 0.0f, 0.0f};
    cGameObject* crate = SpawnGameObject(*mManager, Noun("Crate.Noun", 0), 0, nullptr, far, nullptr, nullptr);
    mGameWorld.LoadLevelWithFlags(Level({}), 1, 0);
    Pass(0.0f);
    EXPECT_EQ(mManager->FindObject(crate->mHandle), crate) << "not placed by a marker: the server's";
}

// On a server, objects without a marker are deactivated as well. Both grunts are 100 units from
// the view box's centre, so the one difference that counts is that the corpse has 0 hit points.
TEST_F(ServerGameWorldTest, ACreatureRecordKeepsItsHitPointsAndADeadNpcStays)
{
    mGameWorld.LoadLevelWithFlags(Level({}), 1, 0);
    const float at[3] = {100.0f, 0.0f, 0.0f};
    cGameObject* grunt = SpawnGameObject(*mManager, mGruntNoun, 0, nullptr, at, nullptr, nullptr);
    ASSERT_NE(grunt, nullptr);
    ASSERT_NE(grunt->mCombatantData, nullptr);
    // A value other than the full amount, so that a returning grunt set up afresh would be
    // noticed.
    grunt->mCombatantData->mHitPoints = 40.0f;
    const float deadAt[3] = {-100.0f, 0.0f, 0.0f};
    cGameObject* corpse = SpawnGameObject(*mManager, mGruntNoun, 0, nullptr, deadAt, nullptr, nullptr);
    corpse->mCombatantData->mHitPoints = 0.0f;
    const uint32_t corpseHandle = corpse->mHandle;

    Pass(0.0f);
    EXPECT_EQ(LiveHandles(), std::vector<uint32_t>{corpseHandle}) << "a dead NPC is never deactivated";
    // The count covers living creatures held as records: it rises with the grunt and drops to 0
    // when it returns.
    EXPECT_EQ(mGameWorld.GetInactiveLivingCount(), 1);

    Pass(100.0f);
    cGameObject* back = nullptr;
    // The returning grunt is found as the live object that is not the corpse; its former handle is
    // not relied upon.
    for (uint32_t handle : LiveHandles())
        if (handle != corpseHandle)
            back = mManager->FindObject(handle);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetHitPoints(back), 40.0f);
    EXPECT_EQ(back->mPosition.x, 100.0f);
    EXPECT_EQ(mGameWorld.GetInactiveLivingCount(), 0);
    EXPECT_NE(mManager->FindObject(corpseHandle), nullptr);
}

// An active director is asked about each spawn point during the load and told to prune once
// afterwards. If it refuses, the point is not placed; if it is inactive, the world places the
// point without asking.
TEST_F(ServerGameWorldTest, SpawnPointsGoToAnActiveDirectorFirstWhichPrunesOnceTheLevelIsPopulated)
{
    OV::cAsset* point = Noun("Point.Noun", NounKind::kSpawnPoint);
    struct Case
    {
        bool active;
        bool answer;
        std::vector<std::string> log;
        size_t objects;
    } cases[] = {
        {true, true, {"marker 0", "prune"}, 1},
        {true, false, {"marker 0", "prune"}, 0}, // refused: not placed
        {false, false, {}, 1},                   // an inactive director is not asked
    };
    for (const Case& c : cases) {
        mNeighbours.mDirector.mActive = c.active;
        mNeighbours.mDirector.mRegisterAnswer = c.answer;
        // Emptied before the load, because the director is called from within it.
        mNeighbours.mDirector.mLog.clear();
        mGameWorld.LoadLevelWithFlags(Level({Set("Points.Markerset", 0, 1.0f, {}, {{point, 0.0f}})}), 1, 0);
        // The logged 0 is not the marker id, which runs 1, 2, 3 over the cases.
        EXPECT_EQ(mNeighbours.mDirector.mLog, c.log) << c.active << c.answer;
        Pass(0.0f); // what the level holds comes into view
        EXPECT_EQ(LiveHandles().size(), c.objects) << c.active << c.answer;
        mGameWorld.UnloadLevel();
        // The next case counts live objects from zero, so nothing spawned in this one may remain.
        mManager->DestroyAllObjects();
    }
}

// One rock is in view and one is not, so at the unload there is a live object as well as a record
// to forget.
TEST_F(GameWorldTest, UnloadingForgetsMarkersRecordsAndLeaves)
{
    OV::cAsset* rock = Noun("Rock.Noun", kObstacleKind);
    OV::cAsset* level = Level({Set("Rocks.Markerset", 0, 1.0f, {}, {{rock, 100.0f}, {rock, 0.0f}})});
    mGameWorld.LoadLevelWithFlags(level, 1, 0);
    Pass(0.0f);
    ASSERT_EQ(LiveHandles().size(), 1u);
    mSim->ClearLevel();
    EXPECT_EQ(mGameWorld.GetLevel(), nullptr);
    EXPECT_EQ(mGameWorld.FindMarker(1), nullptr);
    EXPECT_EQ(mGameWorld.GetInactiveObjectCount(), 0u);
    // The level asset must be let go too, or it would stay held after the world has dropped it.
    EXPECT_EQ(level->mHolds, 0);
    uint32_t out[4];
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // A radius of 1000 would reach both rocks, so an empty answer shows that their entries in the
    // spatial index are gone.
    EXPECT_EQ(mGameWorld.GetObjectsInRadius(origin, 1000.0f, out, 4, 0), 0u);
}

} // namespace
