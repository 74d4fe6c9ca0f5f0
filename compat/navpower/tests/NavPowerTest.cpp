/*
 * Drives the navigation kit end to end over one small baked mesh: a floor split by a wall with a
 * doorway, and a raised platform that no walkable way joins to it. The record is built once and
 * shared, while each fixture test gets its own system, space and counting allocator, since two
 * systems cannot exist together. Points go through the area look-up first, and the handles it
 * gives feed probes, paths and reachability queries. Mover tests give an order and then step the
 * space at 30 Hz. Record tests damage copies of the bytes and expect the reader to refuse them.
 */
#include "compat/navpower/NavMeshRecord.h"
#include "compat/navpower/navpower.h"
#include "compat/navpower/tests/NavTestGeometry.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>

namespace np = compat::navpower;

namespace {

// Counts what the kit takes and gives back.
class CountingAllocator : public np::Allocator
{
public:
    // Plain requests promise 4-byte alignment and go through the aligned call, so both kinds are
    // counted in one place.
    void* Allocate(size_t size) override { return AllocateAligned(4, size); }
    void* AllocateAligned(size_t alignment, size_t size) override
    {
        ++mLive;
        ++mTotal;
        // std::aligned_alloc wants a size that is a multiple of the alignment, hence the rounding:
        // 20 bytes at alignment 4 become 32 bytes at alignment 16.
        return std::aligned_alloc(std::max<size_t>(alignment, 16), (size + 15) / 16 * 16);
    }
    void Free(void* p) override
    {
        // Blocks from std::aligned_alloc go back through plain std::free, so neither size nor
        // alignment has to be remembered.
        --mLive;
        std::free(p);
    }
    // Blocks taken less blocks given back; anything but 0 after SystemDestroy means the kit kept
    // or doubly released memory.
    int mLive = 0;
    int mTotal = 0;
};

// Builds the record on the first call and returns the same bytes from then on, so the bake is paid
// for once per process. The static storage also meets AddResource's demand that the caller keep
// the bytes; tests that damage a record copy it first.
const std::vector<uint8_t>& SampleRecord()
{
    static const std::vector<uint8_t> record = [] {
        std::string error;
        auto r = np::BuildNavMeshRecord(NavTest::WalledFloor(), {np::NavMeshLayerSettings{}}, error);
        // EXPECT and not ASSERT, because a fatal assertion returns void and cannot stand in a
        // lambda that returns the record.
        EXPECT_FALSE(r.empty()) << error;
        return r;
    }();
    return record;
}

// A live system with one space that holds the sample record, made afresh for each test.
class NavPowerSpace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fatal, because a system left standing by an earlier test would make this return false,
        // and the space calls after it would mean nothing.
        ASSERT_TRUE(np::SystemCreate({}, &mAllocator));
        mSpace = np::CreateSpace();
        ASSERT_TRUE(np::AddResource(mSpace, SampleRecord().data(), SampleRecord().size()));
    }
    void TearDown() override
    {
        np::DestroySpace(mSpace);
        np::SystemDestroy();
        // Read last: until the space and the system are both gone, live blocks are normal.
        EXPECT_EQ(mAllocator.mLive, 0);
    }
    // Looks on layer 0 with the default reach. A point too far from the mesh gives an invalid
    // handle, which several tests pass on deliberately to see it refused.
    np::AreaHandle Area(float x, float y, float z) const
    {
        const float p[3] = {x, y, z};
        return np::GetClosestArea(mSpace, p, 0, {});
    }

    // The system holds its address from SetUp until SystemDestroy, so it has to outlive both; a
    // fixture member does.
    CountingAllocator mAllocator;
    np::SpaceHandle mSpace;
};

TEST(NavPowerSystem, LogsCallsInOrderAndServesDetourFromTheAllocator)
{
    CountingAllocator allocator;
    // The log survives SystemDestroy, so entries from earlier tests must go before fixed positions
    // such as log[0] mean anything.
    np::ClearCallLog();
    ASSERT_TRUE(np::SystemCreate({2.0f, 2, false}, &allocator));
    // Refused while the first system lives, yet still logged: the refused call takes log[1], which
    // is why the first module is expected at log[2].
    EXPECT_FALSE(np::SystemCreate({}, nullptr));
    np::SystemRegisterModule(np::Module::Planner);
    np::SystemRegisterModule(np::Module::Mover);
    np::SystemRegisterModule(np::Module::Constraint);
    np::SystemInitComplete();
    const np::SpaceHandle space = np::CreateSpace();
    ASSERT_TRUE(np::AddResource(space, SampleRecord().data(), SampleRecord().size()));
    // Above 0 shows that the kit drew on this allocator instead of the C heap.
    EXPECT_GT(allocator.mLive, 0);
    np::SystemShutdown();
    // The space is still alive here, so SystemDestroy has to take it down as well for the live
    // count to return to 0.
    np::SystemDestroy();
    EXPECT_EQ(allocator.mLive, 0);
    const auto log = np::CallLog();
    // Fatal, since the indexing below would run off a shorter log. The last two entries are
    // counted from the back, so they do not depend on how many lines the space and the record add
    // in between.
    ASSERT_GE(log.size(), 9u);
    EXPECT_EQ(log[0], "SystemCreate(2.000000, 2, false)");
    EXPECT_EQ(log[2], "RegisterModule(Planner)");
    EXPECT_EQ(log[3], "RegisterModule(Mover)");
    EXPECT_EQ(log[4], "RegisterModule(Constraint)");
    EXPECT_EQ(log[5], "InitComplete");
    EXPECT_EQ(log[log.size() - 2], "Shutdown");
    EXPECT_EQ(log.back(), "SystemDestroy");
}

// The query point floats 0.3 above the floor: the look-up must still find the polygon below, and
// the closest point must keep x and y and change only the height.
TEST_F(NavPowerSpace, ClosestAreaSnapsToTheFloorAndRefusesTheVoid)
{
    const np::AreaHandle area = Area(-5, 2, 0.3f);
    ASSERT_TRUE(area.IsValid());
    const float p[3] = {-5, 2, 0.3f};
    float q[3];
    ASSERT_TRUE(np::AreaClosestPoint(area, p, q));
    EXPECT_NEAR(q[0], -5, 1e-3);
    EXPECT_NEAR(q[1], 2, 1e-3);
    EXPECT_NEAR(q[2], 0, 0.15); // within a cell height of the floor
    EXPECT_FALSE(Area(60, 60, 0).IsValid());
    EXPECT_FALSE(np::GetClosestArea(mSpace, p, 1, {}).IsValid()); // no second layer
}

TEST_F(NavPowerSpace, ProbeStopsAtTheWallLessTheAgentRadius)
{
    // East has length 2 on purpose of the check: NavProbe normalises the direction, so the 10
    // below stays a distance in units and is not doubled.
    const float start[3] = {-5, 0, 0}, east[3] = {2, 0, 0}, north[3] = {0, 1, 0};
    const np::ProbeResult hit = np::NavProbe(Area(-5, 0, 0), start, east, 10, {});
    EXPECT_EQ(hit.collided, 1);
    // Wall face at x = -0.5, less the radius 0.5, to within a cell.
    EXPECT_NEAR(hit.end[0], -1.0f, 0.26f);
    EXPECT_NEAR(hit.end[1], 0, 1e-3);
    // Nothing stands within 3 units to the north, so the probe ends at its full distance, y = 0 +
    // 3, and reports no collision.
    const np::ProbeResult free = np::NavProbe(Area(-5, 0, 0), start, north, 3, {});
    EXPECT_EQ(free.collided, 0);
    EXPECT_NEAR(free.end[1], 3, 1e-3);
}

TEST_F(NavPowerSpace, PathGoesThroughTheDoorwayAsDetourFindsIt)
{
    const float from[3] = {-5, 0, 0}, to[3] = {5, 0, 0};
    const np::PolylinePath path = np::CreatePolylinePath(Area(-5, 0, 0), from, Area(5, 0, 0), to, {});
    ASSERT_TRUE(path.valid);
    ASSERT_GE(path.elements.size(), 2u);
    // Compares 12 bytes, three floats, so neighbouring elements must join bit for bit and leave no
    // gap, however small, between them.
    for (size_t i = 0; i + 1 < path.elements.size(); ++i)
        EXPECT_EQ(std::memcmp(path.elements[i].end, path.elements[i + 1].start, 12), 0);
    // The doorway spans y from 6 to 10 while both ends lie at y = 0, so a route through it must
    // have an element ending at y = 6 or beyond.
    bool viaDoor = false;
    for (const auto& e : path.elements)
        viaDoor = viaDoor || e.end[1] >= 6.0f;
    EXPECT_TRUE(viaDoor);

    // Reference: Detour itself over the same tile, in its own frame (x, z, -y).
    std::vector<np::NavMeshLayerView> layers;
    std::string error;
    ASSERT_TRUE(np::ReadNavMeshRecord(SampleRecord().data(), SampleRecord().size(), layers, error));
    dtNavMesh mesh;
    // With flags 0 Detour does not take ownership and works in the buffer it is given, writing its
    // links there. The copy keeps the shared record unchanged and must stay alive while the mesh
    // is queried.
    std::vector<uint8_t> copy(layers[0].tiles[0].data, layers[0].tiles[0].data + layers[0].tiles[0].size);
    ASSERT_TRUE(dtStatusSucceed(mesh.init(copy.data(), int(copy.size()), 0)));
    dtNavMeshQuery query;
    ASSERT_TRUE(dtStatusSucceed(query.init(&mesh, 2048)));
    dtQueryFilter filter;
    // Game (-5, 0, 0) becomes (-5, 0, -0) here. The extents are half sizes in Detour's frame, so
    // the 10 in the middle is the vertical reach.
    const float ext[3] = {5, 10, 5}, s[3] = {-5, 0, -0.0f}, e[3] = {5, 0, -0.0f};
    dtPolyRef a = 0, b = 0, polys[512], refs[512];
    float sa[3], eb[3], corners[512 * 3];
    unsigned char flags[512];
    int n = 0, m = 0;
    // The two look-ups are not checked themselves: one that finds nothing leaves its reference at
    // 0, which findPath rejects, and the assertion there fails.
    query.findNearestPoly(s, ext, &filter, &a, sa);
    query.findNearestPoly(e, ext, &filter, &b, eb);
    ASSERT_TRUE(dtStatusSucceed(query.findPath(a, b, sa, eb, &filter, polys, &n, 512)));
    ASSERT_TRUE(dtStatusSucceed(query.findStraightPath(sa, eb, polys, n, corners, flags, refs, &m, 512)));
    // Adds up the straight stretches between corners. m corners make m - 1 stretches, which is
    // also the number of elements expected from the kit.
    float expected = 0;
    for (int i = 0; i + 1 < m; ++i)
    {
        const float* p = &corners[i * 3];
        const float* q = &corners[i * 3 + 3];
        expected += std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                              (q[2] - p[2]) * (q[2] - p[2]));
    }
    EXPECT_EQ(int(path.elements.size()), m - 1);
    EXPECT_NEAR(path.length, expected, 1e-3);
    // Any walk from (-5, 0) to (5, 0) that reaches y = 6 is at least 2 * sqrt(5^2 + 6^2).
    EXPECT_GT(path.length, 15.62f);
}

TEST_F(NavPowerSpace, ReachabilityFollowsConnectedRegions)
{
    // The far side of the wall is joined through the doorway, the platform at height 5 is joined
    // to nothing, and an invalid area cannot be reached. The path query at the end must agree with
    // the second answer.
    EXPECT_TRUE(np::IsAreaReachableFromArea(Area(-5, 0, 0), Area(5, -8, 0)));
    EXPECT_FALSE(np::IsAreaReachableFromArea(Area(-5, 0, 0), Area(22, 0, 5)));
    EXPECT_FALSE(np::IsAreaReachableFromArea(Area(-5, 0, 0), Area(60, 60, 0)));
    const float from[3] = {-5, 0, 0}, to[3] = {22, 0, 5};
    EXPECT_FALSE(np::CreatePolylinePath(Area(-5, 0, 0), from, Area(22, 0, 5), to, {}).valid);
}

// One damaged copy of the sample record per row; each must be refused and leave no data.
TEST(NavMeshRecord, MalformedRecordsAreRefused)
{
    const std::vector<uint8_t>& good = SampleRecord();
    struct Case
    {
        const char* name;
        size_t offset; // byte to change (from the start)
        int delta;
        size_t truncate; // bytes to drop from the end
    };
    // The record's header takes 16 bytes, the layer's 20 and the tile's byte count 4, so the
    // tile's own data begins at byte 40. The tile rows below add offsets within dtMeshHeader: 24
    // is polyCount and 28 is vertCount.
    const size_t tile = 16 + 20 + 4; // first tile's Detour header
    // A row alters a single byte and leaves the rest good, so the refusal can be put down to that
    // field. The last row adds 0 to byte 0 and cuts 4 bytes off the end instead.
    const Case cases[] = {
        {"magic", 0, 1, 0},
        {"version", 4, 1, 0},
        {"layer count", 8, 1, 0},
        {"total size", 12, 1, 0},
        {"tile count", 16 + 16, 5, 0},
        {"tile byte count", 16 + 20, 4, 0},
        {"tile magic", tile, 1, 0},
        {"tile polygon count", tile + 24, 1, 0},
        {"tile vertex count", tile + 28, 1, 0},
        {"truncated", 0, 0, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = good;
        // The sum wraps inside one byte, 255 + 1 giving 0, so the small deltas above always change
        // the value. The edit comes before the cut, while the offset still indexes a full-length
        // copy.
        bad[c.offset] = uint8_t(bad[c.offset] + c.delta);
        bad.resize(bad.size() - c.truncate);
        std::vector<np::NavMeshLayerView> layers;
        std::string error;
        EXPECT_FALSE(np::ReadNavMeshRecord(bad.data(), bad.size(), layers, error)) << c.name;
        // A refusal must leave no half-read layers behind, even when the damage lies deep in the
        // tile.
        EXPECT_TRUE(layers.empty()) << c.name;
        // This test has no fixture, so each row sets up its own system; SystemDestroy at the end
        // of the row removes the space too and lets the next row create again.
        ASSERT_TRUE(np::SystemCreate({}, nullptr));
        const np::SpaceHandle space = np::CreateSpace();
        EXPECT_FALSE(np::AddResource(space, bad.data(), bad.size())) << c.name;
        EXPECT_FALSE(np::SpaceHasData(space)) << c.name;
        np::SystemDestroy();
    }
    // The undamaged record has to read well, or the refusals above would prove nothing.
    std::vector<np::NavMeshLayerView> layers;
    std::string error;
    EXPECT_TRUE(np::ReadNavMeshRecord(good.data(), good.size(), layers, error)) << error;
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_FLOAT_EQ(layers[0].radius, 0.5f);
}

// Where the first tile's arrays lie in a record of one layer and one tile.
struct TileArrays
{
    // Byte offsets from the start of the record, not from the start of the tile.
    size_t verts, polys, detailMeshes, detailTris, bvTree;
    dtMeshHeader header;
};

// Follows the order in which Detour lays out a tile: header, vertices, polygons, links, detail
// meshes, detail vertices, detail triangles, bounding-volume nodes. Each offset builds on the one
// before, so a wrong size shifts all that follow.
TileArrays FirstTileArrays(const std::vector<uint8_t>& record)
{
    // Rounds up to a multiple of 4, the padding between the arrays: 13 becomes 16, and 16 stays
    // 16.
    auto a4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    TileArrays t{};
    const size_t base = 16 + 20 + 4;
    // Copied out, because a byte vector at offset 40 is no dtMeshHeader object to read through a
    // pointer.
    std::memcpy(&t.header, record.data() + base, sizeof t.header);
    const dtMeshHeader& h = t.header;
    t.verts = base + a4(sizeof(dtMeshHeader));
    t.polys = t.verts + a4(12 * size_t(h.vertCount));
    // Steps over two arrays, the polygons and the links after them, as no edit touches the links.
    t.detailMeshes = t.polys + a4(sizeof(dtPoly) * h.polyCount) + a4(sizeof(dtLink) * h.maxLinkCount);
    t.detailTris = t.detailMeshes + a4(sizeof(dtPolyDetail) * h.detailMeshCount) + a4(12 * size_t(h.detailVertCount));
    t.bvTree = t.detailTris + a4(4 * size_t(h.detailTriCount));
    return t;
}

// Records whose counts and sizes agree but whose contents Detour cannot walk: each would reach a
// null edge, an overflowing square or a jump out of the bounding-volume tree inside Detour.
TEST(NavMeshRecord, TilesDetourCannotWalkAreRefused)
{
    const std::vector<uint8_t>& good = SampleRecord();
    const TileArrays t = FirstTileArrays(good);
    // The edits write into these two arrays; if either were empty, the bytes changed would belong
    // to something else.
    ASSERT_GT(t.header.bvNodeCount, 0);
    ASSERT_GT(t.header.detailTriCount, 0);
    // The first polygon's detail entry. Its triBase and triCount say which detail triangles are
    // its own, so the edits can aim at them.
    dtPolyDetail firstDetail;
    std::memcpy(&firstDetail, good.data() + t.detailMeshes, sizeof firstDetail);
    struct Case
    {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing; what an edit
        // needs comes through its arguments.
        void (*edit)(std::vector<uint8_t>&, const TileArrays&, const dtPolyDetail&);
    };
    const Case cases[] = {
        {"a polygon without detail triangles",
         [](std::vector<uint8_t>& r, const TileArrays& a, const dtPolyDetail&) {
             r[a.detailMeshes + offsetof(dtPolyDetail, triCount)] = 0;
         }},
        {"a detail triangle with a repeated corner",
         [](std::vector<uint8_t>& r, const TileArrays& a, const dtPolyDetail& d) {
             // A detail triangle is 4 bytes, three corner indices and a flag byte. Copying corner
             // 0 over corner 1 leaves a triangle without area.
             uint8_t* tri = r.data() + a.detailTris + 4 * d.triBase;
             tri[1] = tri[0];
         }},
        {"no detail edge on the polygon's boundary",
         [](std::vector<uint8_t>& r, const TileArrays& a, const dtPolyDetail& d) {
             // Byte 3 carries the flags that mark which edges lie on the polygon's boundary. They
             // are cleared on each triangle of the polygon, since one marked edge would be enough
             // for Detour's search to succeed.
             for (unsigned k = 0; k < d.triCount; ++k)
                 r[a.detailTris + 4 * (d.triBase + k) + 3] = 0;
         }},
        {"a vertex beyond a million units",
         [](std::vector<uint8_t>& r, const TileArrays& a, const dtPolyDetail&) {
             // The value is a finite float, but its square, 9e38, exceeds the largest one (about
             // 3.4e38), so distance sums turn infinite. It lands in the x of the first vertex.
             const float far = 3.0e19f;
             std::memcpy(r.data() + a.verts, &far, 4);
         }},
        {"a bounding-volume escape past the tree's end",
         [](std::vector<uint8_t>& r, const TileArrays& a, const dtPolyDetail&) {
             // A negative i in a dtBVNode is an escape: the walk skips ahead by -i nodes. In a
             // tree of 10 nodes this writes -11, so from node 0 the jump lands on index 11, past
             // the end at 10.
             const int32_t escape = -(a.header.bvNodeCount + 1);
             std::memcpy(r.data() + a.bvTree + offsetof(dtBVNode, i), &escape, 4);
         }},
        {"the most negative escape",
         [](std::vector<uint8_t>& r, const TileArrays& a, const dtPolyDetail&) {
             // Its negation does not fit in 32 bits, so a bounds check that negated first would
             // overflow instead of refusing it.
             const int32_t escape = INT32_MIN;
             std::memcpy(r.data() + a.bvTree + offsetof(dtBVNode, i), &escape, 4);
         }},
        {"a bounding-volume leaf naming a missing polygon",
         [](std::vector<uint8_t>& r, const TileArrays& a, const dtPolyDetail&) {
             // An i of 0 or more names a leaf's polygon. Valid indices end at polyCount - 1, so
             // polyCount is the first that names nothing.
             std::memcpy(r.data() + a.bvTree + offsetof(dtBVNode, i), &a.header.polyCount, 4);
         }},
    };
    for (const Case& c : cases)
    {
        // Each row starts from the good bytes, so an earlier edit cannot be the cause of a later
        // refusal.
        std::vector<uint8_t> bad = good;
        c.edit(bad, t, firstDetail);
        std::vector<np::NavMeshLayerView> layers;
        std::string error;
        EXPECT_FALSE(np::ReadNavMeshRecord(bad.data(), bad.size(), layers, error)) << c.name;
    }
}

} // namespace

namespace {

// A path without elements also gives false, so false alone does not say that the path is valid.
bool HasLinkElement(const np::PolylinePath& path)
{
    for (const auto& e : path.elements)
        if (e.kind == 1)
            return true;
    return false;
}

TEST_F(NavPowerSpace, LinksServeOnlyTravellersSharingAUsageBit)
{
    // The ends lie on either side of the wall at y = -5, so the link crosses where walking cannot.
    const float a[3] = {-3, -5, 0}, b[3] = {3, -5, 0};
    np::LinkData data;
    // Needed for the return trip below, as links run one way by default.
    data.bidirectional = true;
    data.linkUsageFlags = 1;
    const np::LinkHandle link = np::CreateLink(mSpace, a, b, data);
    ASSERT_TRUE(link.IsValid());
    EXPECT_EQ(np::SpaceLinkCount(mSpace), 1);

    const float from[3] = {-5, -5, 0}, to[3] = {5, -5, 0};
    np::PathSpec player;
    player.m_linkUsageFlags = 1;
    const np::PolylinePath across = np::CreatePolylinePath(Area(-5, -5, 0), from, Area(5, -5, 0), to, player);
    ASSERT_TRUE(across.valid);
    EXPECT_TRUE(HasLinkElement(across));
    EXPECT_NEAR(across.length, 2 + 6 + 2, 1e-3); // walk, link, walk along y = -5
    // And back the other way (both directions).
    EXPECT_TRUE(HasLinkElement(np::CreatePolylinePath(Area(5, -5, 0), to, Area(-5, -5, 0), from, player)));

    np::PathSpec creature;
    // 2 & 1 is 0, so this traveller may not use the link and has to walk through the doorway.
    creature.m_linkUsageFlags = 2;
    const np::PolylinePath round = np::CreatePolylinePath(Area(-5, -5, 0), from, Area(5, -5, 0), to, creature);
    ASSERT_TRUE(round.valid);
    EXPECT_FALSE(HasLinkElement(round));
    EXPECT_GT(round.length, 24.16f); // via y >= 6: 2 * sqrt(5^2 + 11^2)

    np::DestroyLink(link);
    EXPECT_EQ(np::SpaceLinkCount(mSpace), 0);
    // The same request that crossed by the link now has to do without it, so a destroyed link must
    // not linger in path planning.
    EXPECT_FALSE(HasLinkElement(np::CreatePolylinePath(Area(-5, -5, 0), from, Area(5, -5, 0), to, player)));
}

TEST_F(NavPowerSpace, OneWayLinkMakesTheIslandReachableOnlyFromTheFloor)
{
    const float floorEnd[3] = {-5, 8, 0}, islandEnd[3] = {21, 0, 5}, nowhere[3] = {60, 60, 0};
    // Each end must lie within maxSnapDist of the mesh, 4 units by default, and (60, 60) is far
    // outside that.
    EXPECT_FALSE(np::CreateLink(mSpace, floorEnd, nowhere, {}).IsValid());
    // The default link runs from start to end and carries usage bit 1. That explains the three
    // answers below: reachable outward, not back, and not for a traveller whose flags are 2.
    ASSERT_TRUE(np::CreateLink(mSpace, floorEnd, islandEnd, {}).IsValid());
    EXPECT_TRUE(np::IsAreaReachableFromArea(Area(-5, 0, 0), Area(22, 0, 5)));
    EXPECT_FALSE(np::IsAreaReachableFromArea(Area(22, 0, 5), Area(-5, 0, 0)));
    EXPECT_FALSE(np::IsAreaReachableFromAreaWith(Area(-5, 0, 0), Area(22, 0, 5), 2));
    // Removing the record removes its links.
    np::RemoveResource(mSpace, SampleRecord().data());
    EXPECT_EQ(np::SpaceLinkCount(mSpace), 0);
}

} // namespace

namespace {

struct Walk
{
    bool reached = false;
    float end[3] = {0, 0, 0};
    // The northernmost y seen, which tells the routes apart: the doorway needs 6 or more, while
    // the link stays near -5. It starts far below the mesh so that the first step replaces it.
    float maxY = -1e9f;
    int steps = 0;
};

// Steps the space at 30 Hz until the mover arrives or the time runs out.
Walk WalkFor(np::SpaceHandle space, np::MoverHandle mover, float seconds)
{
    Walk walk;
    // 20 seconds allow up to 600 steps. Arrival is tested before each step, so a mover already at
    // its goal takes none and end stays at zero. The steps move the other movers of the space too.
    for (; walk.steps < int(seconds * 30) && !np::MoverReachedGoal(mover); ++walk.steps)
    {
        np::SimulateSpace(space, 1.0f / 30);
        np::MoverGetPosition(mover, walk.end);
        walk.maxY = std::max(walk.maxY, walk.end[1]);
    }
    // Asked again after the loop, because the last step allowed may be the one that arrives.
    walk.reached = np::MoverReachedGoal(mover);
    return walk;
}

// Leaves z out, because the mesh surface may lie up to a cell height away from the z given for a
// goal.
float Horizontal(const float a[3], const float b[3])
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// Heading 0 in the kit's form is a quarter turn about x and not (0, 0, 0, 1): both parts are the
// sine and cosine of 45 degrees, 0.7071.
const float kIdentity[4] = {0.70710677f, 0, 0, 0.70710677f}; // heading 0

TEST_F(NavPowerSpace, CreatureWalksRoundThroughTheDoorwayAndPlayerTakesTheLink)
{
    np::LinkData link;
    link.bidirectional = true;
    link.linkUsageFlags = 1;
    const float a[3] = {-3, -5, 0}, b[3] = {3, -5, 0};
    ASSERT_TRUE(np::CreateLink(mSpace, a, b, link).IsValid());

    const float start[3] = {-5, -5, 0}, goal[3] = {5, -5, 0};
    np::GotoPosSpec order;
    // The mover may stop anywhere within half a unit of the goal, so the checks below measure the
    // distance left and not an exact position.
    order.m_desiredStopDist = 0.5f;
    np::MoverTune creatureTune;
    creatureTune.m_linkUsageFlags = 0;
    np::MoverTune playerTune;
    playerTune.m_linkUsageFlags = 1;
    const np::MoverHandle creature = np::CreateMover(mSpace, start, kIdentity, creatureTune, 0);
    const np::MoverHandle player = np::CreateMover(mSpace, start, kIdentity, playerTune, 0);
    // One at a time: the space steps every mover.
    ASSERT_TRUE(np::MoverGotoPos(player, goal, order, false));
    // A single step, so the heading checked next must already have turned from north to the
    // direction of travel.
    np::SimulateSpace(mSpace, 1.0f / 30);
    float rotation[4];
    ASSERT_TRUE(np::MoverGetRotation(player, rotation));
    // Heading east: forward (0, 1, 0) turned by -90 degrees about Z.
    EXPECT_NEAR(np::HeadingFromKitRotation(rotation), -1.5707964f, 1e-4);
    EXPECT_TRUE(np::MoverIsProgressing(player));
    const Walk jumped = WalkFor(mSpace, player, 20);
    EXPECT_TRUE(jumped.reached);
    EXPECT_LE(Horizontal(jumped.end, goal), 0.5f + 1e-3f);
    EXPECT_LT(jumped.maxY, -4.0f); // straight across by the link

    ASSERT_TRUE(np::MoverGotoPos(creature, goal, order, false));
    const Walk walked = WalkFor(mSpace, creature, 20);
    EXPECT_TRUE(walked.reached);
    EXPECT_LE(Horizontal(walked.end, goal), 0.5f + 1e-3f);
    EXPECT_GE(walked.maxY, 6.0f); // through the doorway
    // The link route is about 10 units and the doorway route more than 24, so at equal speed the
    // creature must need more steps.
    EXPECT_LT(jumped.steps, walked.steps);
    // The player was stepped along with the creature, but it has arrived, so it no longer counts
    // as progressing.
    EXPECT_FALSE(np::MoverIsProgressing(player));
}

TEST_F(NavPowerSpace, AClosedDoorStopsAMoverUntilItOpens)
{
    // The door fills the doorway: x in [-0.5, 0.5], y in [6, 10].
    const float centre[3] = {0, 8, 1}, size[3] = {1, 4, 2};
    // The default blockage flags, 0xFFFF, include the mover's bit 2. Heading 0 leaves the box
    // unturned, so size runs straight along x, y and z.
    const np::ObstacleHandle door = np::CreateObstacle(mSpace, centre, kIdentity, size, {});
    ASSERT_TRUE(door.IsValid());
    const float start[3] = {-5, 8, 0}, goal[3] = {5, 8, 0};
    np::MoverTune tune;
    tune.m_obstacleBlockageFlags = 2;
    const np::MoverHandle mover = np::CreateMover(mSpace, start, kIdentity, tune, 0);
    // Succeeds although the door is shut: with no way round, the plan leads through the obstacle
    // and the mover waits in front of it.
    ASSERT_TRUE(np::MoverGotoPos(mover, goal, {}, false));
    Walk walk = WalkFor(mSpace, mover, 5);
    EXPECT_FALSE(walk.reached);
    EXPECT_LT(walk.end[0], -0.5f - 0.5f + 1e-3f); // held a radius before the door
    EXPECT_GT(walk.end[0], -1.5f);
    EXPECT_FALSE(np::MoverIsProgressing(mover));

    // No new order follows. The mover kept its goal while it waited and must walk on by itself
    // once the box is gone.
    np::DestroyObstacle(door);
    walk = WalkFor(mSpace, mover, 5);
    EXPECT_TRUE(walk.reached);
    EXPECT_NEAR(walk.end[0], 5.0f, 1e-3f);
}

TEST_F(NavPowerSpace, AClosedDoorRefusesThePathsItBlocksUnlessALinkLeadsRound)
{
    // The door fills the doorway (x in [-0.5, 0.5], y in [6, 10]) and blocks bit 1 only.
    const float centre[3] = {0, 8, 1}, size[3] = {1, 4, 2};
    np::ObstacleData doorData;
    doorData.blockageFlags = 2;
    const np::ObstacleHandle door = np::CreateObstacle(mSpace, centre, kIdentity, size, doorData);
    const float from[3] = {-5, 0, 0}, to[3] = {5, 0, 0};
    np::PathSpec creature;
    creature.m_obstacleBlockageFlags = 2;
    // With no usage bits a link can never serve this request, so the doorway is its sole way
    // across.
    creature.m_linkUsageFlags = 0;
    EXPECT_FALSE(np::CreatePolylinePath(Area(-5, 0, 0), from, Area(5, 0, 0), to, creature).valid);
    np::PathSpec other = creature;
    other.m_obstacleBlockageFlags = 1; // a request the door does not block
    EXPECT_TRUE(np::CreatePolylinePath(Area(-5, 0, 0), from, Area(5, 0, 0), to, other).valid);

    // A link through the wall leads round the door for a traveller that may use it.
    const float a[3] = {-3, -5, 0}, b[3] = {3, -5, 0};
    np::LinkData link;
    link.bidirectional = true;
    ASSERT_TRUE(np::CreateLink(mSpace, a, b, link).IsValid());
    np::PathSpec player = creature;
    player.m_linkUsageFlags = 1;
    const np::PolylinePath round = np::CreatePolylinePath(Area(-5, 0, 0), from, Area(5, 0, 0), to, player);
    ASSERT_TRUE(round.valid);
    EXPECT_TRUE(HasLinkElement(round));

    // A mover finds no way round: it still goes, and waits at the door.
    np::MoverTune tune;
    tune.m_obstacleBlockageFlags = 2;
    const np::MoverHandle mover = np::CreateMover(mSpace, from, kIdentity, tune, 0);
    // Carries the same blockage bit as the path request refused above, yet returns true: an order
    // to a mover accepts a blocked way, a path request does not.
    EXPECT_TRUE(np::MoverGotoPos(mover, to, {}, false));
    np::DestroyObstacle(door);
    // The link still exists but the creature may not use it, so the path becomes valid only
    // because the door is gone.
    EXPECT_TRUE(np::CreatePolylinePath(Area(-5, 0, 0), from, Area(5, 0, 0), to, creature).valid);
}

TEST_F(NavPowerSpace, AFrozenMoverKeepsItsPlace)
{
    const float start[3] = {-5, 0, 0}, goal[3] = {-5, 5, 0};
    const np::MoverHandle mover = np::CreateMover(mSpace, start, kIdentity, {}, 0);
    ASSERT_TRUE(np::MoverGotoPos(mover, goal, {}, false));
    np::MoverSetFrozen(mover, true);
    Walk walk = WalkFor(mSpace, mover, 1);
    EXPECT_FALSE(walk.reached);
    // Compared exactly: a frozen mover is not moved at all, so no rounding can creep in.
    EXPECT_EQ(walk.end[1], 0.0f);
    // Freezing holds the mover but keeps its order, so it finishes the walk without being told
    // again.
    np::MoverSetFrozen(mover, false);
    walk = WalkFor(mSpace, mover, 5);
    EXPECT_TRUE(walk.reached);
    EXPECT_NEAR(walk.end[1], 5.0f, 1e-3f);
    // An order to the void plans nothing.
    const float nowhere[3] = {60, 60, 0};
    EXPECT_FALSE(np::MoverGotoPos(mover, nowhere, {}, false));
}

TEST_F(NavPowerSpace, MovingInADirectionHaltsAtTheEdgeAndTheSpeedMultiplierScalesIt)
{
    const float start[3] = {-5, 0, 0}, east[3] = {1, 0, 0};
    // 30 units/s^2 from rest at 30 Hz: speeds 1, 2, ... up to the top; 15 steps cover
    // (1 + 2 + 3 + 4 + 5 x 11) / 30 at a top of 5 and (1 + 2 + 2.5 x 13) / 30 at 2.5.
    const struct
    {
        float multiplier, covered;
    } cases[] = {{1.0f, 65.0f / 30}, {0.5f, 35.5f / 30}};
    for (const auto& c : cases)
    {
        // A new mover for each case, so that both start at rest at x = -5.
        const np::MoverHandle mover = np::CreateMover(mSpace, start, kIdentity, {}, 0);
        // Scales the ceiling and not the acceleration: the order asks for 5, but at 0.5 the mover
        // levels off at 2.5.
        np::MoverSetSpeedX(mover, c.multiplier);
        np::MoverMoveInDirection(mover, east, 5.0f, {});
        for (int i = 0; i < 15; ++i)
            np::SimulateSpace(mSpace, 1.0f / 30);
        float p[3];
        ASSERT_TRUE(np::MoverGetPosition(mover, p));
        EXPECT_NEAR(p[0], -5.0f + c.covered, 1e-4f) << c.multiplier;
        EXPECT_TRUE(np::MoverIsProgressing(mover));
        np::DestroyMover(mover);
    }
    // The wall (less the agent's radius) stops it.
    const np::MoverHandle mover = np::CreateMover(mSpace, start, kIdentity, {}, 0);
    np::MoverMoveInDirection(mover, east, 5.0f, {});
    // 90 steps are 3 seconds, nearly 15 units at full speed, while the mesh ends about 4 units
    // away, so the mover certainly meets the edge.
    for (int i = 0; i < 90; ++i)
        np::SimulateSpace(mSpace, 1.0f / 30);
    float p[3], v[3];
    ASSERT_TRUE(np::MoverGetPosition(mover, p));
    ASSERT_TRUE(np::MoverGetVelocity(mover, v));
    EXPECT_LT(p[0], -0.5f - 0.5f + 1e-3f);
    EXPECT_GT(p[0], -1.5f);
    // Standing still is not enough: the default m_stopWhenBlocked must also bring the velocity to
    // exactly zero.
    EXPECT_EQ(v[0], 0.0f);
}

TEST_F(NavPowerSpace, StoppingBrakesOrHaltsAndTheMoverHasArrivedWhereItStands)
{
    const float start[3] = {-5, -8, 0}, goal[3] = {-5, 8, 0};
    for (const bool immediately : {false, true})
    {
        const np::MoverHandle mover = np::CreateMover(mSpace, start, kIdentity, {}, 0);
        ASSERT_TRUE(np::MoverGotoPos(mover, goal, {}, false));
        // These steps cover 65 / 30, about 2.2 of the 16 units to the goal, so the stop comes in
        // mid-walk.
        for (int i = 0; i < 15; ++i) // at the top speed of 5 by now
            np::SimulateSpace(mSpace, 1.0f / 30);
        float before[3], after[3], held[3];
        np::MoverGetPosition(mover, before);
        np::MoverStop(mover, {immediately});
        // Braking at 30 units/s^2: speeds 4, 3, 2, 1, then still: (4 + 3 + 2 + 1) / 30.
        for (int i = 0; i < 5; ++i)
            np::SimulateSpace(mSpace, 1.0f / 30);
        np::MoverGetPosition(mover, after);
        EXPECT_NEAR(after[1] - before[1], immediately ? 0.0f : 10.0f / 30, 1e-4f);
        EXPECT_TRUE(np::MoverReachedGoal(mover));
        // After a stop the goal is the place where the mover stands, no longer y = 8, hence the
        // exact comparison.
        np::MoverGetGoal(mover, held);
        EXPECT_EQ(held[1], after[1]);
        np::DestroyMover(mover);
    }
}

TEST_F(NavPowerSpace, AFollowerKeepsItsDistanceAndSettlesWhenTheTargetGoes)
{
    const float leaderAt[3] = {-5, -5, 0}, followerAt[3] = {-5, 5, 0}, south[3] = {0, -1, 0};
    const np::MoverHandle leader = np::CreateMover(mSpace, leaderAt, kIdentity, {}, 0);
    const np::MoverHandle follower = np::CreateMover(mSpace, followerAt, kIdentity, {}, 0);
    // A mover cannot be its own target; the call is refused.
    EXPECT_FALSE(np::MoverFollowMover(follower, follower, {}));
    ASSERT_TRUE(np::MoverFollowMover(follower, leader, {0, 2.0f, 180}));
    np::MoverTune slow;
    slow.m_speed = 1.0f;
    // The leader slows to 1 while the follower keeps the default 5, so the gap of 10 closes to the
    // ordered 2 well within the 3 seconds stepped below.
    np::MoverSetTune(leader, slow);
    np::MoverMoveInDirection(leader, south, 1.0f, {});
    for (int i = 0; i < 90; ++i)
        np::SimulateSpace(mSpace, 1.0f / 30);
    float l[3], f[3];
    np::MoverGetPosition(leader, l);
    np::MoverGetPosition(follower, f);
    EXPECT_LT(l[1], -7.0f); // the leader walked on
    EXPECT_NEAR(Horizontal(l, f), 2.0f, 0.2f);
    // Losing the target ends the order: one step later the follower counts as arrived, instead of
    // chasing a handle that names nothing.
    np::DestroyMover(leader);
    np::SimulateSpace(mSpace, 1.0f / 30);
    EXPECT_TRUE(np::MoverReachedGoal(follower));
}

TEST_F(NavPowerSpace, TheNextCornersLieOnTheWayThroughTheDoorway)
{
    const float start[3] = {-5, 0, 0}, goal[3] = {5, 0, 0};
    const np::MoverHandle mover = np::CreateMover(mSpace, start, kIdentity, {}, 0);
    ASSERT_TRUE(np::MoverGotoPos(mover, goal, {}, false));
    // Room for two corners of three floats: x at 0 and 3, y at 1 and 4.
    float corners[6] = {};
    ASSERT_EQ(np::MoverCalculateNextNCorners(mover, 2, corners), 2);
    EXPECT_LT(corners[0], 0.0f); // first the near side of the doorway, then the far side
    EXPECT_GT(corners[1], 5.0f);
    EXPECT_GT(corners[4], 5.0f);
    EXPECT_EQ(np::MoverCalculateNextNCorners(mover, 0, corners), 0);
    // A straight way has no corner before the goal.
    const float near[3] = {-5, 3, 0};
    // Replaces the order still under way, so the corners asked for next must come from the new
    // path and not the old one.
    ASSERT_TRUE(np::MoverGotoPos(mover, near, {}, false));
    EXPECT_EQ(np::MoverCalculateNextNCorners(mover, 2, corners), 0);
}

} // namespace

namespace {

TEST_F(NavPowerSpace, AnAreaTellsItsFlagsCentreAndOutline)
{
    const np::AreaHandle area = Area(-5, 2, 0);
    ASSERT_TRUE(area.IsValid());
    EXPECT_EQ(np::AreaFlags(area), 1u) << "the builder marks every polygon walkable";
    EXPECT_TRUE(np::SetAreaFlags(area, 0x05));
    EXPECT_EQ(np::AreaFlags(area), 0x05u);
    EXPECT_FALSE(np::SetAreaFlags(np::AreaHandle{}, 0x05));
    const int32_t n = np::AreaCornerCount(area);
    ASSERT_GE(n, 3);
    float sum[3] = {0, 0, 0}, corner[3], centre[3];
    float twiceArea = 0, previous[3];
    // Starts from the last corner, so the first turn of the loop covers the edge that closes the
    // outline.
    ASSERT_TRUE(np::AreaCorner(area, n - 1, previous));
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(np::AreaCorner(area, i, corner));
        for (int k = 0; k < 3; ++k)
            sum[k] += corner[k];
        EXPECT_NEAR(corner[2], 0.0f, 0.15f);
        // Sums cross products of neighbouring corners, which gives twice the signed area: a unit
        // square gives 2 or -2 depending on the direction. Zero would mean that the corners do not
        // enclose anything.
        twiceArea += previous[0] * corner[1] - corner[0] * previous[1];
        std::memcpy(previous, corner, sizeof previous);
    }
    EXPECT_NE(twiceArea, 0.0f) << "the corners go round the outline";
    ASSERT_TRUE(np::AreaCentre(area, centre));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(centre[k], sum[k] / float(n), 1e-4f);
    // Valid indices run from 0 to n - 1, so n and -1 are the nearest wrong ones on either side.
    EXPECT_FALSE(np::AreaCorner(area, n, corner));
    EXPECT_FALSE(np::AreaCorner(area, -1, corner));
    EXPECT_EQ(np::AreaCornerCount(np::AreaHandle{}), 0);
    EXPECT_EQ(np::AreaFlags(np::AreaHandle{}), 0u);
    EXPECT_FALSE(np::AreaCentre(np::AreaHandle{}, centre));
}

TEST_F(NavPowerSpace, ConnectedAreasStayWithinTheirCountAndLeaveTheOtherPlatformOut)
{
    const np::AreaHandle start = Area(-5, 2, 0);
    ASSERT_TRUE(start.IsValid());
    const float at[3] = {-5, 2, 0};
    np::AreaHandle out[64];
    // The circle reaches the platform too, which is about 27 units away on the ground plane. Its
    // absence from the result therefore shows that connection decides, not distance alone.
    const int32_t all = np::FindConnectedAreas(start, at, 40.0f, 64, out);
    ASSERT_GE(all, 2);
    EXPECT_EQ(out[0].poly, start.poly) << "the start first";
    const np::AreaHandle platform = Area(22, 0, 5);
    ASSERT_TRUE(platform.IsValid());
    for (int32_t i = 0; i < all; ++i)
        EXPECT_NE(out[i].poly, platform.poly) << "not connected";
    // The start takes the first place, so a maximum of 1 leaves room for nothing else.
    EXPECT_EQ(np::FindConnectedAreas(start, at, 40.0f, 1, out), 1);
    EXPECT_EQ(np::FindConnectedAreas(start, at, 0.0f, 64, out), 0);
    // NaN compares false with everything, so a test for radius <= 0 alone would let it through.
    EXPECT_EQ(np::FindConnectedAreas(start, at, std::nanf(""), 64, out), 0);
    EXPECT_EQ(np::FindConnectedAreas(np::AreaHandle{}, at, 40.0f, 64, out), 0);
}

} // namespace
