// Marker-set selection and the placing of a level's markers, with the sample level Test.Level
// read from XML and from its compiled image.

#include "simulator/components/LevelMarkers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/level/MarkersetSelection.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetBinary.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/components/Animators.h"
#include "simulator/components/GraphicsControl.h"
#include "simulator/components/MapCamera.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/components/tests/LevelTestSupport.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace OV;

// Sets in this group are not drawn against each other: each one whose conditions hold is loaded.
constexpr uint32_t kNone = kMarkersetGroupNoneId;

// SelectMarkersets returns positions in mList, so the expected numbers are the order of the Set
// calls in a test, counted from 0. mSets owns the records, and their addresses stay fixed while
// the vectors grow.
class MarkersetSelectionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (uint32_t offset : mBlocks)
            cRecordArena::Global().Free(offset);
    }
    Markerset* Set(uint32_t group, float weight, std::initializer_list<int32_t> conditions = {})
    {
        auto set = std::make_unique<Markerset>();
        set->mGroupKey.mInstance = group;
        set->mWeight = weight;
        if (conditions.size())
        {
            // The conditions are stored in the arena and reached by offset, so their block does
            // not go away with the set. Its offset is kept in mBlocks for TearDown to free. A set
            // without conditions gets no block and a count of 0, and is always eligible.
            const uint32_t offset = cRecordArena::Global().Allocate(conditions.size() * sizeof(int32_t));
            mBlocks.push_back(offset);
            auto* values = static_cast<int32_t*>(cRecordArena::Global().Resolve(offset));
            std::copy(conditions.begin(), conditions.end(), values);
            set->mCondition.SetOffset(offset);
            set->mConditionCount = uint32_t(conditions.size());
        }
        mSets.push_back(std::move(set));
        mList.push_back(mSets.back().get());
        return mSets.back().get();
    }
    std::vector<std::unique_ptr<Markerset>> mSets;
    std::vector<Markerset*> mList;
    std::vector<uint32_t> mBlocks;
};

using Indexes = std::vector<uint32_t>;

// The draws, worked out by hand: seed 1 gives the state 663608941 and r = 0.6545; seed 4
// the state 2654435764 (negative as a signed number) and r = 0.1180; seed 0 stands for
// 0xAAAAAAAA, whose r is 0.0637; a second draw from seed 1 gives r = 0.4817.
TEST_F(MarkersetSelectionTest, TheSameSeedPicksTheSameSets)
{
    Set(kNone, 1.0f);
    Markerset* light = Set(200, 1.0f);
    Markerset* heavy = Set(200, 3.0f);
    Set(kNone, 1.0f);
    // Sets 0 and 3 belong to no group and come first, in list order. Weights 1 and 3 normalise to
    // 0.25 and 0.75, so r = 0.6545 falls past 0.25 and picks set 2, while 0.1180 and 0.0637 below
    // pick set 1.
    EXPECT_EQ(SelectMarkersets(mList, 1, 0, 0), (Indexes{0, 3, 2}));
    EXPECT_EQ(SelectMarkersets(mList, 1, 0, 0), (Indexes{0, 3, 2}));
    EXPECT_EQ(SelectMarkersets(mList, 4, 0, 0), (Indexes{0, 3, 1}));
    EXPECT_EQ(SelectMarkersets(mList, 0, 0, 0), (Indexes{0, 3, 1}));
    // The selection writes the normalised weights into the sets it is given, so it changes its
    // input.
    EXPECT_EQ(light->mNormalisedWeight, 0.25f);
    EXPECT_EQ(heavy->mNormalisedWeight, 0.75f);
}

// The group added last is drawn first, and a group with a single set still uses up a draw. In list
// order, group 200 would take r = 0.6545, which is past 0.5, and pick set 1 instead of set 0.
TEST_F(MarkersetSelectionTest, GroupsAreDrawnInAscendingOrderOfTheirIds)
{
    Set(200, 1.0f);
    Set(200, 1.0f);
    Set(100, 1.0f);
    // Group 100 takes r = 0.6545 (its only set), group 200 r = 0.4817: the first of its two.
    EXPECT_EQ(SelectMarkersets(mList, 1, 0, 0), (Indexes{2, 0}));
}

// Each condition is a bit number in the mask, and a set needs all of its bits. Mask 2 has bit 1
// only, which is enough for set 0 but not for set 1, which needs bits 0 and 1. Mask 3 satisfies
// both, and the set without a group is listed first.
TEST_F(MarkersetSelectionTest, ABossOnlySetIsSkippedWithoutConditionBitOne)
{
    Set(300, 1.0f, {1});
    Set(kNone, 1.0f, {0, 1});
    Set(kNone, 1.0f, {40});
    EXPECT_EQ(SelectMarkersets(mList, 1, 0, 0), Indexes{});
    EXPECT_EQ(SelectMarkersets(mList, 1, 1u << 1, 0), Indexes{0});
    EXPECT_EQ(SelectMarkersets(mList, 1, 3u, 0), (Indexes{1, 0}));
    EXPECT_EQ(SelectMarkersets(mList, 1, 0xFFFFFFFFu, 0), (Indexes{1, 0})) << "condition 40 never holds";
}

// The weights of group 500 add up to 0, so there is nothing to divide by: its normalised weights
// are 0 and none of its sets is picked. Group 600 is still drawn as usual.
TEST_F(MarkersetSelectionTest, AGroupOfZeroWeightLoadsNone)
{
    Markerset* a = Set(500, 0.0f);
    Set(500, 0.0f);
    Set(600, 2.0f);
    EXPECT_EQ(SelectMarkersets(mList, 1, 0, 0), Indexes{2});
    EXPECT_EQ(a->mNormalisedWeight, 0.0f);
}

TEST_F(MarkersetSelectionTest, AForcedGroupLimitsTheChoice)
{
    Set(kNone, 1.0f);
    Set(100, 1.0f);
    Set(200, 1.0f);
    Set(200, 5.0f);
    // With a forced group there is no draw: both sets of group 200 are loaded whatever their
    // weights, group 100 is left out, and the set without a group stays in.
    EXPECT_EQ(SelectMarkersets(mList, 1, 0, 200), (Indexes{0, 2, 3}));
    EXPECT_EQ(SelectMarkersets(mList, 1, 0, kNone), SelectMarkersets(mList, 1, 0, 0)) << "\"none\" forces nothing";
}

// ---- placing Test.Level ----

class TestLevelTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        // Loading a level in the simulator reaches mMarkers through this hook, so the tests call
        // mSim->LoadLevel and then look at mMarkers. Only the low part of the seed is passed on.
        mNeighbours.mGameWorld.mPlaceMarkers = [this](cAsset* level, uint32_t seedLow, uint32_t) {
            mMarkers.LoadLevel(level, seedLow, 0, 0, *mSim);
        };
        ASSERT_TRUE(AnimatorSystem::Create());
    }
    void TearDown() override
    {
        // The level is cleared while the simulator and the animator system still exist, since it
        // has objects and animators in them. The catalog goes last because the objects' nouns are
        // its assets.
        mMarkers.ClearLevel();
        SimFixture::TearDown();
        AnimatorSystem::Destroy();
        AssetCatalog::Shutdown();
    }
    // The build's compiled sample data, or only its XML sources.
    void CopyBuildData(bool withImages)
    {
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData";
        ASSERT_TRUE(std::filesystem::exists(from / "Xml/Test.Level.xml"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
        {
            const std::filesystem::path relative = std::filesystem::relative(entry.path(), from);
            // The first part of the relative path is the top folder, so this leaves out the whole
            // Binary tree and the level has to be read from XML.
            if (!withImages && *relative.begin() == "Binary")
                continue;
            const std::string to = mRoot.Path() + "AssetData/" + relative.string();
            // The iterator visits a folder before its contents, so the target folder exists by the
            // time its files are written.
            if (entry.is_directory())
                std::filesystem::create_directories(to);
            else
            {
                OV::testing::ScratchRoot::Write(to, OV::testing::ScratchRoot::Read(entry.path()));
                // Writing a copy gives it the current time, so the source's time is put back and
                // the XML files and images keep their relative ages. The time is in nanoseconds
                // and is split in two: 1500000000 becomes 1 second and 500000000 nanoseconds.
                const int64_t t = OV::testing::ScratchRoot::Time(entry.path());
                OV::testing::ScratchRoot::SetTime(to, t / 1000000000, t % 1000000000);
            }
        }
        OV::testing::StartCatalog(mRoot, withImages, withImages);
    }
    // A failed ASSERT in here leaves only this helper, and the calling test goes on with its next
    // line.
    void ExpectTheFourObjects()
    {
        cAsset* level = AssetCatalog::BindAssetName("Test.Level");
        ASSERT_NE(level, nullptr);
        mSim->LoadLevel(level, 1);
        // The three markers of Test.Markerset, its seven scene markers (the pond, two decals,
        // the meadow, the lamp post, the shrine and the garden lamp), its local graphics
        // volume, its local parallel light and its two map cameras, and the rock of the one
        // alternative set whose condition holds (the other needs condition 5): 3 + 7 + 1 + 1 + 2
        // + 1. The two wall links are left out on a PC.
        ASSERT_EQ(mMarkers.GetObjects().size(), 15u);
        ASSERT_EQ(mMarkers.GetLoadedSets().size(), 2u);

        const cGraphicsControl* global = cGraphicsControl::GetGlobal();
        ASSERT_NE(global, nullptr);
        EXPECT_EQ(global->mData.mCamera_far_clip, 300.0f);
        EXPECT_EQ(global->mOwner->mSourceMarkerId, 1u);
        // The local volume is not the global one; the map cameras are the heat-map capture's.
        cComponentPool* cameras = cMapCamera::GetPool();
        ASSERT_NE(cameras, nullptr);
        std::vector<std::string> names;
        int32_t index = 0;
        // Next moves index forward itself and returns null after the last camera. The names are
        // therefore compared in pool order.
        while (const auto* camera = static_cast<const cMapCamera*>(cameras->Next(index)))
            names.push_back(camera->mData.mName);
        EXPECT_EQ(names, (std::vector<std::string>{"overview", "entrance"}));

        float position[3], orientation[4];
        mSim->GetSpawnPoint(1, 0, position, orientation);
        EXPECT_EQ(position[0], 10.0f);
        EXPECT_EQ(position[1], 20.0f);
        // A turn by 90 degrees about z is the quaternion (0, 0, sin 45, cos 45), with w stored
        // last, so both parts are 0.7071.
        EXPECT_NEAR(orientation[2], 0.7071068f, 1e-6f) << "a quarter turn about z";
        EXPECT_NEAR(orientation[3], 0.7071068f, 1e-6f);
        mSim->GetSpawnPoint(2, 0, position, orientation);
        EXPECT_EQ(position[0], 0.0f) << "team 2 has none";

        // GetObjects holds handles in the order of placing. The marker id 3 comes from the data,
        // while the marker index counts from 0 within the markerset, hence 2 for the same marker.
        cGameObject* door = mOwner->FindObject(mMarkers.GetObjects()[2]);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->mSourceMarkerId, 3u);
        EXPECT_EQ(door->mMarkerIndex, 2) << "the third marker of its markerset";
        EXPECT_NE(door->mSourceMarkerset, nullptr);
        EXPECT_STREQ(door->mNoun->mName.c_str(), "TestDoor.Noun");
        const cTarnMarker* spawn = mMarkers.FindMarker(2);
        ASSERT_NE(spawn, nullptr);
        EXPECT_STREQ(spawn->mMarkerName.Get(), "TeamOneSpawn");
    }

    OV::testing::ScratchRoot mRoot;
    cLevelMarkers mMarkers;
};

TEST_F(TestLevelTest, LoadsFromXmlAndPlacesItsFourObjects)
{
    CopyBuildData(false);
    ExpectTheFourObjects();
    // The objects are the same whichever way the level was loaded, so the data owner is what shows
    // which source was used.
    EXPECT_NE(AssetCatalog::BindAssetName("Test.Markerset")->mDataOwner, kAssetDataBinaryImage);
}

TEST_F(TestLevelTest, LoadsFromItsImageAndPlacesItsFourObjects)
{
    CopyBuildData(true);
    ExpectTheFourObjects();
    EXPECT_EQ(AssetCatalog::BindAssetName("Test.Markerset")->mDataOwner, kAssetDataBinaryImage);
}

TEST_F(TestLevelTest, AChangeNotificationPassesTheHeldLevelBy)
{
    CopyBuildData(false);
    ExpectTheFourObjects();
    cAsset* set = AssetCatalog::BindAssetName("Test.Markerset");
    cAsset* door = AssetCatalog::BindAssetName("TestDoor.Noun");
    // The address is saved before the notifications. A reload would replace the record, and the
    // markers that mMarkers points to would go with it.
    void* record = set->mData;
    AssetCatalog::OnAssetFileChanged("Test.Markerset");
    AssetCatalog::OnAssetFileChanged("TestDoor.Noun");
    EXPECT_EQ(set->mData, record) << "the marker map points into it";
    EXPECT_NE(door->mData, nullptr) << "a live object's noun";
    EXPECT_STREQ(mMarkers.FindMarker(3)->mMarkerName.Get(), "ClosedDoor");

    mMarkers.ClearLevel();
    EXPECT_EQ(set->mHolds, 0);
    EXPECT_EQ(mMarkers.FindMarker(3), nullptr);
    // After clearing, the list is expected to be empty, so the lookup uses handle 0, which finds
    // no object. The condition avoids indexing an empty list.
    EXPECT_EQ(mOwner->FindObject(mMarkers.GetObjects().empty() ? 0 : mMarkers.GetObjects()[0]), nullptr);
    // The same notification now drops the data, because clearing the level released its hold.
    AssetCatalog::OnAssetFileChanged("Test.Markerset");
    EXPECT_EQ(set->mData, nullptr) << "no longer held";
}

TEST_F(TestLevelTest, TheImageOfAMarkersetKeepsItsNormalisedWeight)
{
    CopyBuildData(false);
    const uint32_t type = Zo::StdC::FNV1HashString8NoCase("Markerset");
    void* record = CreateDefaultRecord(type);
    ASSERT_NE(record, nullptr);
    // This field is normally filled in by the selection, so it is set by hand here to see whether
    // the image carries it.
    static_cast<Markerset*>(record)->mNormalisedWeight = 0.25f;
    std::vector<uint8_t> image;
    BuildAssetImage(record, type, image);
    // The source record is freed before loading, so the values checked below can come only from
    // the image bytes.
    FreeRecord(record);
    void* loaded = LoadAssetImage(image.data(), image.size(), type);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<const Markerset*>(loaded)->mNormalisedWeight, 0.25f);
    EXPECT_STREQ(static_cast<const Markerset*>(loaded)->mGroup.Get(), "none");
    FreeAssetImage(loaded, image.size(), type);
}

// Placing objects and recording markers are separate. Of the two markers with id 7, the second is
// ignored on this platform and makes no object, but it still replaces the first in the lookup by
// id.
TEST_F(TestLevelTest, IgnoredNounlessAndAnimatorMarkersMakeNoObjectsAndTheLaterIdWins)
{
    CopyBuildData(false);
    mRoot.WriteXml("Odd.Markerset.xml",
                   "<Markerset>"
                   "<markers><_version>3</_version><markerName>first</markerName><markerId>7</markerId>"
                   "<nounDef>TestDoor.Noun</nounDef></markers>"
                   "<markers><_version>3</_version><markerName>second</markerName><markerId>7</markerId>"
                   "<nounDef>TestDoor.Noun</nounDef><ignoreOnPC>true</ignoreOnPC></markers>"
                   "<markers><_version>3</_version><markerId>8</markerId><nounDef>Missing.Noun</nounDef></markers>"
                   "<markers><_version>3</_version><markerId>9</markerId><nounDef></nounDef></markers>"
                   "<markers><_version>3</_version><markerId>10</markerId><nounDef>TestDoor.Noun</nounDef>"
                   "<animatorData><animator_name>spin</animator_name><track>0 1, 2 3</track></animatorData>"
                   "</markers>"
                   "</Markerset>");
    mRoot.WriteXml("Odd.Level.xml", "<Level><markersets><markersetAsset>Odd.Markerset</markersetAsset></markersets>"
                                    "</Level>");
    // The two files were written after the catalog had started, so the folder is scanned again
    // before the level is bound by name.
    AssetCatalog::ScanXmlFolder("", "*.xml", false, false);
    mSim->LoadLevel(AssetCatalog::BindAssetName("Odd.Level"), 1);
    // The first marker, and the one whose noun has no file (it loads as a default noun); not
    // the ignored one, the one without a noun or the animator.
    ASSERT_EQ(mMarkers.GetObjects().size(), 2u);
    // This object comes from the first marker with id 7, although FindMarker(7) returns the
    // second. An object's marker id therefore does not always lead back to the marker it was made
    // from.
    EXPECT_EQ(mOwner->FindObject(mMarkers.GetObjects()[0])->mSourceMarkerId, 7u);
    EXPECT_EQ(mOwner->FindObject(mMarkers.GetObjects()[1])->mSourceMarkerId, 8u);
    ASSERT_NE(mMarkers.FindMarker(7), nullptr);
    EXPECT_STREQ(mMarkers.FindMarker(7)->mMarkerName.Get(), "second");
    // Animator data takes precedence over the noun: marker 10 names a valid noun but makes an
    // animator and no object.
    ASSERT_EQ(mMarkers.GetAnimators().size(), 1u);
    EXPECT_EQ(AnimatorSystem::FindAnimatorByName("spin"), mMarkers.GetAnimators()[0]);
    mMarkers.ClearLevel();
    // ClearLevel removes the level's animators too, and looking up an unknown name gives 0.
    EXPECT_EQ(AnimatorSystem::FindAnimatorByName("spin"), 0u);
}

} // namespace
