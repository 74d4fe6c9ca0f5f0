// The sample spaceship compiled at build time: "SpaceshipTuning.SpaceshipTuning", its level
// "Spaceship.Level" and that level's markersets. Every room-to-room camera list of the tuning
// names camera paths the level holds, each path with a start camera and at least one more
// point, and the rooms the lists join can all be reached from one another.

#include "data/descriptors/tables/LevelCameras.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include "client/tests/support/SampleAssetData.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

enum eRoom
{
    kStart,
    kCollection,
    kMap,
    kEditor,
    kPlanet,
    kGame,
};

// The tuning's lists by the rooms their names join ("camera_<from>_<to>").
struct cList
{
    const char* mName;
    OV::tArenaPointer<OV::cSpaceshipCameraTuning> OV::SpaceshipTuning::*mEntries;
    uint32_t OV::SpaceshipTuning::*mCount;
    eRoom mFrom;
    eRoom mTo;
};

#define QM_LIST(from, to, a, b)                                                                                        \
    {"camera_" #from "_" #to, &OV::SpaceshipTuning::mCamera_##from##_##to,                                          \
     &OV::SpaceshipTuning::mCamera_##from##_##to##Count, a, b}
const cList kLists[] = {
    QM_LIST(start, collection, kStart, kCollection),   QM_LIST(start, map, kStart, kMap),
    QM_LIST(start, planet, kStart, kPlanet),           QM_LIST(collection, map, kCollection, kMap),
    QM_LIST(collection, editor, kCollection, kEditor), QM_LIST(map, collection, kMap, kCollection),
    QM_LIST(map, editor, kMap, kEditor),               QM_LIST(editor, collection, kEditor, kCollection),
    QM_LIST(editor, map, kEditor, kMap),               QM_LIST(map, planet, kMap, kPlanet),
    QM_LIST(planet, game, kPlanet, kGame),             QM_LIST(planet, collection, kPlanet, kCollection),
    QM_LIST(planet, editor, kPlanet, kEditor),
};
#undef QM_LIST

// A camera path of the level: its start camera's markers and its further points.
struct cPath
{
    int32_t mCameras = 0;
    int32_t mPoints = 0;
    std::set<int32_t> mKnots;
};

class SpaceshipSampleDataTest : public SampleAssetDataTest
{
protected:
    // The record of the named asset, held until the test ends.
    template <typename T>
    const T* Read(OV::cAsset* asset)
    {
        if (!asset)
            return nullptr;
        return static_cast<const T*>(asset->LockForRead(mLocks.emplace_back()));
    }

    // The level's camera paths by the lower-case FNV-1 hash of their names, from the markers
    // the game places on a PC.
    std::map<uint32_t, cPath> PathsOf(const OV::Level& level)
    {
        std::map<uint32_t, cPath> paths;
        const OV::LevelMarkerset* sets = level.mMarkersets.Get();
        for (uint32_t s = 0; sets && s < level.mMarkersetsCount; ++s)
        {
            const auto* set = Read<OV::Markerset>(OV::AssetCatalog::AssetAt(sets[s].mMarkersetAsset.Offset()));
            EXPECT_NE(set, nullptr) << "markerset " << s;
            const OV::cTarnMarker* markers = set ? set->mMarkers.Get() : nullptr;
            for (uint32_t m = 0; markers && m < set->mMarkersCount; ++m)
            {
                const OV::cTarnMarker& marker = markers[m];
                if (marker.mIgnoreOnPC)
                    continue;
                if (const OV::cSplineCameraData* camera = marker.mSplineCameraData.Get())
                {
                    cPath& path = paths[Zo::StdC::FNV1HashString8NoCase(camera->mNode.mName)];
                    ++path.mCameras;
                    path.mKnots.insert(camera->mNode.mKnot);
                }
                if (const OV::cSplineCameraNodeData* node = marker.mSplineCameraNodeData.Get())
                {
                    cPath& path = paths[Zo::StdC::FNV1HashString8NoCase(node->mNode.mName)];
                    ++path.mPoints;
                    path.mKnots.insert(node->mNode.mKnot);
                }
            }
        }
        return paths;
    }

    std::list<OV::cAssetLock> mLocks;
};

TEST_F(SpaceshipSampleDataTest, EveryCameraListNamesAPathOfTheLevelAndEveryRoomReachesEveryOther)
{
    const auto* tuning =
        Read<OV::SpaceshipTuning>(OV::AssetCatalog::FindAssetByName("SpaceshipTuning.SpaceshipTuning"));
    ASSERT_NE(tuning, nullptr);
    OV::cAsset* levelAsset = OV::AssetCatalog::AssetAt(tuning->mLevel.Offset());
    ASSERT_NE(levelAsset, nullptr);
    EXPECT_EQ(levelAsset, OV::AssetCatalog::FindAssetByName("Spaceship.Level"));
    const auto* level = Read<OV::Level>(levelAsset);
    ASSERT_NE(level, nullptr);
    const std::map<uint32_t, cPath> paths = PathsOf(*level);
    ASSERT_FALSE(paths.empty());

    std::map<eRoom, std::set<eRoom>> next;
    for (const cList& list : kLists)
    {
        const OV::cSpaceshipCameraTuning* entries = (tuning->*list.mEntries).Get();
        const uint32_t count = entries ? tuning->*list.mCount : 0;
        EXPECT_GE(count, 1u) << list.mName << " names no camera";
        for (uint32_t i = 0; i < count; ++i)
        {
            const OV::cSpaceshipCameraTuning& entry = entries[i];
            const char* name = entry.mName.Get();
            ASSERT_NE(name, nullptr) << list.mName << " entry " << i;
            // The id the scene plays the path by is the hash the level's cameras go by.
            EXPECT_EQ(entry.mNameKey.mInstance, Zo::StdC::FNV1HashString8NoCase(name)) << list.mName << " " << name;
            EXPECT_GT(entry.mWeight, 0.0f) << list.mName << " " << name;
            const auto found = paths.find(entry.mNameKey.mInstance);
            ASSERT_NE(found, paths.end()) << list.mName << " names " << name << ", a path the level does not hold";
            const cPath& path = found->second;
            EXPECT_EQ(path.mCameras, 1) << name << ": one camera starts the path";
            EXPECT_GE(path.mCameras + path.mPoints, 2) << name << ": a path of a single point";
            EXPECT_EQ(path.mKnots.size(), size_t(path.mCameras + path.mPoints)) << name << ": two points share a knot";
        }
        if (count != 0)
            next[list.mFrom].insert(list.mTo);
    }

    // The rooms the player moves between reach each other, and the planet leads to the game.
    const std::vector<eRoom> rooms = {kCollection, kMap, kEditor, kPlanet};
    auto reachable = [&](eRoom from) {
        std::set<eRoom> seen;
        std::vector<eRoom> open = {from};
        while (!open.empty())
        {
            const eRoom room = open.back();
            open.pop_back();
            for (eRoom to : next[room])
                if (seen.insert(to).second)
                    open.push_back(to);
        }
        return seen;
    };
    for (eRoom from : rooms)
    {
        const std::set<eRoom> seen = reachable(from);
        for (eRoom to : rooms)
            EXPECT_TRUE(to == from || seen.count(to)) << "room " << to << " cannot be reached from room " << from;
        EXPECT_TRUE(seen.count(kGame)) << "the game cannot be reached from room " << from;
    }
    const std::set<eRoom> fromStart = reachable(kStart);
    for (eRoom to : rooms)
        EXPECT_TRUE(fromStart.count(to)) << "room " << to << " cannot be reached from the start";
}

} // namespace
