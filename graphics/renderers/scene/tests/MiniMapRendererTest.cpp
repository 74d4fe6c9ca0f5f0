/*
 * Checks the geometry the minimap builds around a tracked position and how it is drawn. Build
 * writes the floor areas first and the marker quads after them, into one vertex and one index
 * buffer, and the tests copy both back to compare pixel positions and packed values. World offsets
 * are scaled by 1.75 pixels per unit with y pointing up on the map, and the results are truncated
 * to whole pixels. The floor and marker draws then use the counts left by the last Build, so a
 * test has to build before it renders.
 */
#include "graphics/renderers/scene/MiniMapRenderer.h"

#include "SceneFixture.h"

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <cstring>
#include <vector>

namespace {

namespace np = compat::navpower;

// The screen is 1280 x 720: the centre is (160, 90) and markers sit 960 further right.
constexpr float kCentreX = 160.0f, kCentreY = 90.0f;

class MiniMapRendererTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        MakeTexture(MiniMapRenderer::kMarkerTexture);
        mMap = std::make_unique<MiniMapRenderer>();
        // Enabled before tracking starts, since disabling clears the tracked position and a
        // disabled map takes no markers.
        mMap->SetEnabled(true);
        Track(0, 0, 0);
    }
    void TearDown() override
    {
        mMap.reset();
        SceneFixture::TearDown();
    }
    np::AreaHandle Area(float x, float y, float z)
    {
        const float p[3] = {x, y, z};
        return np::GetClosestArea(Space(), p, 0, {});
    }
    void Track(float x, float y, float z)
    {
        const float p[3] = {x, y, z};
        // The area is looked up at height 0 whatever z is passed, so a test can raise the tracked
        // position well above the floor and still be standing on the same area.
        mMap->SetTrackedPosition(p, Navigation::NavAreaHandle(Area(x, y, 0)));
    }
    void Build() { mMap->Build(0, 0, mViewers, nullptr); }
    std::vector<MinimapVertex> Vertices()
    {
        std::vector<MinimapVertex> out(mMap->GetVertexCount());
        const void* data = mMap->GetVertexBuffer()->Lock(0, 0, 0);
        if (data && !out.empty())
            std::memcpy(out.data(), data, out.size() * sizeof(MinimapVertex));
        mMap->GetVertexBuffer()->Unlock();
        return out;
    }
    std::vector<uint16_t> Indices()
    {
        // Floor and marker indices share the buffer, floor first, so the markers start at
        // GetFloorIndexCount().
        const size_t n = size_t(mMap->GetFloorIndexCount() + mMap->GetMarkerIndexCount());
        std::vector<uint16_t> out(n);
        tz::graphics::IndexBufferLock lock{};
        if (mMap->GetIndexBuffer()->Lock(0, &lock) && lock.data && n)
            std::memcpy(out.data(), lock.data, n * 2);
        mMap->GetIndexBuffer()->Unlock(&lock);
        return out;
    }
    // The vertices of the markers (after the floor's).
    std::vector<MinimapVertex> MarkerVertices()
    {
        std::vector<MinimapVertex> all = Vertices();
        // A marker is one quad of 6 indices over 4 vertices: 12 marker indices mean the last 8
        // vertices.
        const size_t markers = size_t(mMap->GetMarkerIndexCount()) / 6 * 4;
        return std::vector<MinimapVertex>(all.end() - long(markers), all.end());
    }
    static void ExpectAt(const MinimapVertex& v, int x, int y, uint32_t value)
    {
        EXPECT_EQ(v.x, x);
        EXPECT_EQ(v.y, y);
        EXPECT_EQ(v.value, value);
    }

    std::unique_ptr<MiniMapRenderer> mMap;
};

TEST_F(MiniMapRendererTest, TheFrameOfARightAxisAlongXPutsPlusYUp)
{
    float f[2], s[2];
    const float right[3] = {1, 0, 0};
    MiniMapRenderer::Frame(right, f, s);
    // The first vector gives the screen's downward direction and the second its rightward one.
    // Screen y grows downwards, so world +y has to come out as -1 to appear at the top.
    EXPECT_NEAR(f[0], 0.0f, 1e-6f);
    EXPECT_NEAR(f[1], -1.0f, 1e-6f);
    EXPECT_NEAR(s[0], 1.0f, 1e-6f);
    EXPECT_NEAR(s[1], 0.0f, 1e-6f);
}

TEST_F(MiniMapRendererTest, AMarkerTenUnitsAwayShowsItsInnerKindInPlace)
{
    const float at[3] = {0, 10, 0};
    // After the colour come the kind shown inside the map's range and the kind shown at its edge,
    // then the flags.
    mMap->AddMarker(at, 0x12345678, 2, 3, 0);
    Build();
    EXPECT_FLOAT_EQ(mMap->GetCentre()[0], kCentreX);
    EXPECT_FLOAT_EQ(mMap->GetCentre()[1], kCentreY);
    ASSERT_EQ(mMap->GetMarkerIndexCount(), 6);
    const std::vector<MinimapVertex> v = MarkerVertices();
    ASSERT_EQ(v.size(), 4u);
    // (G, H) = (960 + 160, 90 - 1.75 x 10) = (1120, 72.5): 17.5 pixels above the centre.
    const uint32_t base = (2u << 26) | 0x10000000u | 0x345678u;
    // The half size is 32 pixels: 1120 - 32 = 1088 and 72.5 - 32 = 40.5, truncated to 40. The
    // corners run top left, bottom left, top right, bottom right.
    ExpectAt(v[0], 1088, 40, base);
    ExpectAt(v[1], 1088, 104, base | (1u << 24));
    ExpectAt(v[2], 1152, 40, base | (2u << 24));
    ExpectAt(v[3], 1152, 104, base | (3u << 24));
    const std::vector<uint16_t> idx = Indices();
    const size_t k = size_t(mMap->GetFloorIndexCount());
    const uint16_t first = uint16_t(mMap->GetVertexCount() - 4);
    // The two triangles share the edge between corners 1 and 2, and the indices count from the
    // first vertex after the floor's.
    const uint16_t quad[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                              uint16_t(first + 2), uint16_t(first + 3), uint16_t(first + 1)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(idx[k + size_t(i)], quad[i]);
}

TEST_F(MiniMapRendererTest, AMarkerFortyUnitsAwayShowsItsEdgeKindAtTheEdgeOrNothing)
{
    // Beyond 17.5 units a marker is pulled back to that distance along its own direction and
    // switches to its edge kind.
    const float far[3] = {0, 40, 0};
    mMap->AddMarker(far, 0xFF, 2, 3, MiniMapRenderer::kMarkerTiny);
    Build();
    std::vector<MinimapVertex> v = MarkerVertices();
    ASSERT_EQ(v.size(), 4u);
    // At 17.5 units: H = 90 - 1.75 x 17.5 = 59.375; tiny: half-size 8.
    ExpectAt(v[0], 1112, 51, (3u << 26) | 0x10000000u | 0xFFu);
    ExpectAt(v[3], 1128, 67, (3u << 26) | 0x10000000u | 0xFFu | (3u << 24));

    // Cleared so that the count below depends on the next marker alone.
    mMap->ClearMarkers();
    mMap->AddMarker(far, 0xFF, 2, -1, 0);
    Build();
    EXPECT_EQ(mMap->GetMarkerIndexCount(), 0) << "edge kind -1: not drawn beyond the edge";
    const float near[3] = {0, 10, 0};
    mMap->ClearMarkers();
    mMap->AddMarker(near, 0xFF, -1, 3, 0);
    Build();
    EXPECT_EQ(mMap->GetMarkerIndexCount(), 0) << "inner kind -1: not drawn inside";
}

TEST_F(MiniMapRendererTest, EdgeKindOneTurnsTheMarkerIntoAnOutwardArrow)
{
    const float far[3] = {0, 40, 0};
    mMap->AddMarker(far, 0, 0, 1, 0);
    Build();
    const std::vector<MinimapVertex> v = MarkerVertices();
    ASSERT_EQ(v.size(), 4u);
    // Pointing along +y: (x', y') = (0, 1), corner (a, b) at (G + b, H - a), (G, H) = (1120, 59.375).
    const uint32_t base = (1u << 26) | 0x10000000u;
    // Compared with an upright marker the quad has made a quarter turn: corners 2 and 3, normally
    // the right side, are now the upper ones (59.375 - 32 = 27.375, truncated to 27). The icon's
    // right side therefore faces outwards.
    ExpectAt(v[0], 1088, 91, base);
    ExpectAt(v[1], 1152, 91, base | (1u << 24));
    ExpectAt(v[2], 1088, 27, base | (2u << 24));
    ExpectAt(v[3], 1152, 27, base | (3u << 24));
}

TEST_F(MiniMapRendererTest, HeightWindowsDropHighMarkersAndKeepAFloorTenBelow)
{
    // Both markers are 5 units away on the map, well within range, so height alone decides. The
    // limit itself is included: 5 is kept and 6 is dropped.
    const float high[3] = {0, 5, 6}, within[3] = {0, 5, 5};
    mMap->AddMarker(high, 0, 0, 0, 0);
    Build();
    EXPECT_EQ(mMap->GetMarkerIndexCount(), 0) << "6 above";
    mMap->ClearMarkers();
    mMap->AddMarker(within, 0, 0, 0, 0);
    Build();
    EXPECT_EQ(mMap->GetMarkerIndexCount(), 6) << "5 above";
    Track(0, 0, 10);
    Build();
    EXPECT_GT(mMap->GetFloorIndexCount(), 0) << "the floor 10 below is kept";
    Track(0, 0, 12);
    Build();
    EXPECT_EQ(mMap->GetFloorIndexCount(), 0) << "12 below is not";
}

TEST_F(MiniMapRendererTest, AreasAddTheirCornersAndFansUnlessLeftOut)
{
    Build();
    np::AreaHandle found[64];
    const float at[3] = {0, 0, 0};
    // The floor is expected to come from the same search around the tracked point, so its totals
    // can be worked out here independently.
    const int32_t n = np::FindConnectedAreas(Area(0, 0, 0), at, 70.0f, 64, found);
    ASSERT_GE(n, 1);
    uint32_t corners = 0, triangles = 0;
    for (int32_t i = 0; i < n; ++i) {
        corners += uint32_t(np::AreaCornerCount(found[i]));
        // A convex polygon drawn as a fan needs two triangles fewer than it has corners: 4 corners
        // give 2 triangles, or 6 indices. Corners are not shared between areas, so they simply add
        // up.
        triangles += uint32_t(np::AreaCornerCount(found[i]) - 2);
    }
    EXPECT_EQ(mMap->GetVertexCount(), corners);
    EXPECT_EQ(uint32_t(mMap->GetFloorIndexCount()), 3 * triangles);
    const std::vector<MinimapVertex> v = Vertices();
    for (const MinimapVertex& vertex : v)
        EXPECT_EQ(vertex.value, MiniMapRenderer::kFloorValue);
    // Corner (x, y) lies at (160 - 1.75 (0 - x)... ) = (160 + 1.75 x, 90 - 1.75 y), truncated.
    float c[3];
    ASSERT_TRUE(np::AreaCorner(found[0], 0, c));
    // Vertex 0 is corner 0 of the first area found, so the areas are written in search order. The
    // cast truncates towards zero, as the vertex positions do.
    EXPECT_EQ(v[0].x, int16_t(kCentreX + 1.75f * c[0]));
    EXPECT_EQ(v[0].y, int16_t(kCentreY - 1.75f * c[1]));

    for (int32_t i = 0; i < n; ++i)
        np::SetAreaFlags(found[i], 0x04 | 0x01);
    Build();
    EXPECT_EQ(mMap->GetVertexCount(), 0u);
    EXPECT_EQ(mMap->GetFloorIndexCount(), 0);
}

TEST_F(MiniMapRendererTest, TooManyMarkersStopAtTheBuffersEnd)
{
    const float at[3] = {0, 5, 0};
    // 700 quads would need 2800 vertices and 4200 indices, more than is left in the buffers.
    for (int i = 0; i < 700; ++i)
        mMap->AddMarker(at, 0, 0, 0, 0);
    Build();
    EXPECT_LE(mMap->GetVertexCount(), MiniMapRenderer::kMostVertices);
    EXPECT_LE(uint32_t(mMap->GetFloorIndexCount() + mMap->GetMarkerIndexCount()), MiniMapRenderer::kMostIndices);
    const uint32_t floorVertices = mMap->GetVertexCount() - uint32_t(mMap->GetMarkerIndexCount()) / 6 * 4;
    // Markers stop at the last whole quad that fits: with room for 7 more vertices one marker
    // would still go in, and 3 vertices would stay unused. The floor comes first and keeps its
    // space.
    EXPECT_EQ(uint32_t(mMap->GetMarkerIndexCount()) / 6, (MiniMapRenderer::kMostVertices - floorVertices) / 4);
}

TEST_F(MiniMapRendererTest, AFailedLockDrawsNothing)
{
    const float at[3] = {0, 5, 0};
    mMap->AddMarker(at, 0, 0, 0, 0);
    Build();
    // A build that works comes first, so the zeros below prove that a failed lock resets the old
    // counts rather than leaving them in place.
    ASSERT_GT(mMap->GetMarkerIndexCount(), 0);
    compat::d3d9::FailNth("IB.Lock", 1);
    mMap->AddMarker(at, 0, 0, 0, 0);
    Build();
    EXPECT_EQ(mMap->GetFloorIndexCount(), 0);
    EXPECT_EQ(mMap->GetMarkerIndexCount(), 0);
    // The materials are made drawable so that missing geometry is the one reason left for the draw
    // count to be 0.
    DrawableMaterial(MiniMapRenderer::kFloorMaterial);
    DrawableMaterial(MiniMapRenderer::kMarkerMaterial);
    ClearCalls();
    mMap->RenderFloor(0, 0, mViewers, nullptr);
    mMap->RenderMarkers(0, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(MiniMapRendererTest, TheFloorAndTheMarkersDrawThenTheMarkersAreForgotten)
{
    DrawableMaterial(MiniMapRenderer::kFloorMaterial);
    DrawableMaterial(MiniMapRenderer::kMarkerMaterial);
    const float at[3] = {0, 5, 0};
    mMap->AddMarker(at, 0, 0, 0, 0);
    Build();
    ClearCalls();
    mMap->RenderFloor(0, 0, mViewers, nullptr);
    // The floor draw sets shader data 518 for its own duration and puts the earlier value, here
    // null, back.
    const auto* block = static_cast<const float*>(GetShaderData(518));
    EXPECT_EQ(block, nullptr) << "the scope restored 518";
    mMap->RenderMarkers(0, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 2u);
    EXPECT_EQ(mMap->GetMarkerCount(), 0u);
}

TEST_F(MiniMapRendererTest, DisablingForgetsTheTrackedPositionAndMinimapDataStillSetsItsBlock)
{
    Track(3, 4, 5);
    float p[3];
    mMap->GetTrackedPosition(p);
    EXPECT_EQ(p[1], 4.0f);
    mMap->SetEnabled(false);
    mMap->GetTrackedPosition(p);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(p[2], 0.0f);
    EXPECT_FALSE(mMap->IsReady());
    mMap->SetEnabled(true);
    mMap->GetTrackedPosition(p);
    EXPECT_EQ(p[1], 0.0f) << "no new tracking: still the origin";
    // Being enabled is not enough: the map also needs a navigation area to start its search from,
    // and disabling dropped it.
    EXPECT_FALSE(mMap->IsReady()) << "no area";

    mMap->SetEnabled(false);
    mMap->SetZoom(0.7f);
    // Works while the map is disabled and without viewers. Unlike the floor draw it leaves its
    // block set afterwards, with the zoom as the last value.
    mMap->SetMinimapData(0, 0, nullptr, nullptr);
    const auto* block = static_cast<const float*>(GetShaderData(518));
    ASSERT_NE(block, nullptr);
    const float expected[8] = {100, 100, 900, 10000, 0, 0, 0, 0.7f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], expected[i]) << i;
    const float at[3] = {0, 5, 0};
    mMap->AddMarker(at, 0, 0, 0, 0);
    EXPECT_EQ(mMap->GetMarkerCount(), 0u) << "disabled: no markers";
}

TEST_F(MiniMapRendererTest, TrackingAMoverTakesItsPositionAndArea)
{
    const float at[3] = {2, 3, 0}, rotation[4] = {0, 0, 0, 1};
    const np::MoverHandle mover = np::CreateMover(Space(), at, rotation, np::MoverTune{}, 0);
    ASSERT_TRUE(mover.IsValid());
    mMap->SetTrackedObject(mover);
    float p[3];
    mMap->GetTrackedPosition(p);
    EXPECT_NEAR(p[0], 2.0f, 1e-3f);
    EXPECT_NEAR(p[1], 3.0f, 1e-3f);
    EXPECT_TRUE(mMap->IsReady());
    // An invalid handle ends the tracking and makes the map not ready; the mover is destroyed
    // after the map has let go of it.
    mMap->SetTrackedObject(np::MoverHandle{});
    EXPECT_FALSE(mMap->IsReady());
    np::DestroyMover(mover);
}

} // namespace
