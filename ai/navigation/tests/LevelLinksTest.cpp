/*
 * Turns a set of markers into link entries, then creates the links on a loaded nav-mesh and reads
 * the kit's call log to check the order of creation and removal. The mesh must be loaded before
 * the links are made, and the space must be gone before the kit is stopped.
 */
#include "ai/navigation/LevelLinks.h"
#include "ai/navigation/NavigationSpace.h"
#include "compat/navpower/tests/NavTestGeometry.h"

#include <gtest/gtest.h>

namespace np = compat::navpower;
using Navigation::LinkMarker;

namespace {

TEST(LevelLinks, MarkersNamingEachOtherMakeOneLinkBothWays)
{
    const std::vector<LinkMarker> markers = {
        {1, {-3, -5, 0}, true, 2},
        {2, {3, -5, 0}, true, 1},
        {3, {-5, 8, 0}, true, 99}, // names a missing marker
        {4, {5, 8, 0}, true, 5},   // one way, to a marker without link data
        {5, {7, 8, 0}, false, 0},
    };
    const auto entries = Navigation::BuildLinkEntries(markers);
    // Markers 1 and 2 name each other and share an entry, 3 and 4 get one each, and 5 carries no
    // link data.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].source, 1u);
    EXPECT_TRUE(entries[0].bidirectional);
    EXPECT_EQ(entries[0].end[0], 3.0f);
    EXPECT_EQ(entries[1].target, 99u);
    EXPECT_EQ(entries[1].end[0], 0.0f); // never found
    EXPECT_FALSE(entries[2].bidirectional);
    EXPECT_EQ(entries[2].end[0], 7.0f);

    ASSERT_TRUE(np::SystemCreate({}, nullptr));
    {
        std::string error;
        const auto record = np::BuildNavMeshRecord(NavTest::WalledFloor(), {np::NavMeshLayerSettings{}}, error);
        Navigation::cNavigationSpace space;
        ASSERT_TRUE(space.LoadRecord(record.data(), record.size()));
        np::ClearCallLog();
        const auto links = Navigation::CreateLevelLinks(space.Space(), entries);
        // The entry whose target 99 was never found makes no kit link, so three entries give two.
        EXPECT_EQ(links.size(), 2u);
        EXPECT_EQ(np::CallLog(), (std::vector<std::string>{"CreateLink", "CreateLink"}));
        space.AddLinks(links);
        EXPECT_EQ(np::SpaceLinkCount(space.Space()), 2);
        // A second level first destroys every link, then removes the record.
        np::ClearCallLog();
        ASSERT_TRUE(space.LoadRecord(record.data(), record.size()));
        EXPECT_EQ(np::CallLog(), (std::vector<std::string>{"DestroyLink", "DestroyLink", "RemoveResource",
                                                            "AddResource"}));
        // The kit's count and the space's own list must both be empty, or old links would outlive
        // their mesh.
        EXPECT_EQ(np::SpaceLinkCount(space.Space()), 0);
        EXPECT_EQ(space.LinkCount(), 0u);
    }
    // The inner block has ended, so the space was destroyed while the kit still ran.
    np::SystemDestroy();
}

} // namespace
