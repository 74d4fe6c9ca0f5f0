/*
 * Checks how a volume's box is cut into polygons across the view direction, first through the
 * slicer alone and then through a component that streams them. Slice fills two arrays that belong
 * together: the points of every polygon packed one after another, and a point count for each
 * polygon, so the tests walk both with a running index. The description is tested through script
 * lines and through its stored bytes. The VolumeRun fixture attaches a component to a fake draw
 * and view, which lets its tests compare the streamed data with the component's own slices.
 */
#include "GameComponentsFixture.h"

#include "graphics/objects/game_components/VolumeComponent.h"
#include "graphics/objects/game_components/VolumeDescription.h"
#include "graphics/objects/game_components/VolumeSlicer.h"

#include "graphics/core/system/ShaderData.h"

#include "effects/IEffectHost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>

using namespace GameComponents;
using GameComponentsTest::EffectScript;
using GameComponentsTest::IndexedSink;

namespace
{

// Unit length, so a dot product with it is a distance along the view: the corner (1, 1, 1) comes
// out at about 1.732 and (1, 1, -1) at about 0.577.
const float kDiagonal[3] = {0.57735027f, 0.57735027f, 0.57735027f};

TEST(VolumeSlicer, ADiagonalViewGivesTrianglesAtTheEndsAndHexagonsInTheMiddle)
{
    const cVolumeDescription box;
    const float anchor[3] = {0, 0, 0};
    std::vector<SliceVertex> vertices;
    std::vector<int32_t> sizes;
    cVolumeSlicer::Slice(box.mCorners, kDiagonal, anchor, 0.25f, vertices, sizes);
    // Depths run from +sqrt(3) to -sqrt(3): planes at 1.5 down to -1.5 (13), the corners'
    // neighbours at +-1/sqrt(3) = +-0.577.
    ASSERT_EQ(sizes.size(), 13u);
    // The first plane, at 1.5, lies between 0.577 and 1.732, so it cuts off a single corner and
    // meets just that corner's three edges.
    EXPECT_EQ(sizes.front(), 3);
    EXPECT_EQ(sizes.back(), 3);
    EXPECT_EQ(sizes[6], 6); // the plane through the centre
    for (size_t i = 0; i < sizes.size(); ++i) {
        // The depth is worked out again from the index: i = 3 gives 0.75, still a triangle, and i
        // = 4 gives 0.5, already a hexagon, so the counts run 4, 5, 4.
        const float depth = 1.5f - 0.25f * float(i);
        EXPECT_EQ(sizes[i], std::fabs(depth) > 0.5773503f ? 3 : 6) << depth;
    }
    // Every point lies on its plane.
    size_t at = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
        for (int32_t k = 0; k < sizes[i]; ++k, ++at) {
            const float* p = vertices[at].mPosition;
            EXPECT_NEAR(p[0] * kDiagonal[0] + p[1] * kDiagonal[1] + p[2] * kDiagonal[2], 1.5f - 0.25f * float(i), 1e-5f);
        }
}

// The polygons are convex and wound one way around the view direction.
void ExpectConvexRings(const std::vector<SliceVertex>& vertices, const std::vector<int32_t>& sizes, const float d[3])
{
    size_t base = 0;
    for (int32_t size : sizes) {
        // Zero means that no turn has been seen yet; the first one that counts sets the direction
        // the rest of this polygon must keep.
        int sign = 0;
        for (int32_t k = 0; k < size; ++k) {
            const float* a = vertices[base + size_t(k)].mPosition;
            // The modulo closes the ring: in a triangle, k = 2 looks at points 2, 0 and 1.
            const float* b = vertices[base + size_t((k + 1) % size)].mPosition;
            const float* c = vertices[base + size_t((k + 2) % size)].mPosition;
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
            // The cross product of two successive edges, projected on the view direction; its sign
            // tells which way the outline turns at b.
            const float n = (u[1] * v[2] - u[2] * v[1]) * d[0] + (u[2] * v[0] - u[0] * v[2]) * d[1] +
                            (u[0] * v[1] - u[1] * v[0]) * d[2];
            // Points that coincide or lie on one line give a turn of about zero, whose sign would
            // be rounding noise.
            if (std::fabs(n) < 1e-6f)
                continue;
            const int s = n > 0 ? 1 : -1;
            EXPECT_TRUE(sign == 0 || sign == s) << "a polygon's outline turns back";
            sign = s;
        }
        base += size_t(size);
    }
}

TEST(VolumeSlicer, MatchesThePlaneEdgeReferenceOverRandomViewsAndBoxes)
{
    std::ifstream in(std::string(QM_GAME_COMPONENTS_DATA) + "/volume_slices.txt");
    ASSERT_TRUE(in.good());
    int cases = 0;
    in >> cases;
    // A failed read leaves 0 here, and without this check the loop below would then pass without
    // testing a single case.
    ASSERT_EQ(cases, 100);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        float view[3], anchor[3], spacing;
        in >> view[0] >> view[1] >> view[2] >> anchor[0] >> anchor[1] >> anchor[2] >> spacing;
        VolumeCorner corners[8];
        for (VolumeCorner& corner : corners)
            in >> corner.mPosition[0] >> corner.mPosition[1] >> corner.mPosition[2] >> corner.mTexture[0] >>
                corner.mTexture[1] >> corner.mTexture[2];
        size_t planes = 0;
        in >> planes;
        std::vector<SliceVertex> vertices;
        std::vector<int32_t> sizes;
        cVolumeSlicer::Slice(corners, view, anchor, spacing, vertices, sizes);
        ASSERT_EQ(sizes.size(), planes);
        size_t at = 0;
        for (size_t p = 0; p < planes; ++p) {
            // The depth is read to move the stream past it; the comparison uses the point count
            // and the points.
            float depth = 0;
            size_t count = 0;
            in >> depth >> count;
            // This has to stop the test on a mismatch, because the loop below takes count points
            // from the packed array.
            ASSERT_EQ(size_t(sizes[p]), count);
            std::vector<std::array<float, 6>> expected(count), got(count);
            for (auto& e : expected)
                for (float& x : e)
                    in >> x;
            for (size_t k = 0; k < count; ++k, ++at) {
                std::copy(vertices[at].mPosition, vertices[at].mPosition + 3, got[k].begin());
                std::copy(vertices[at].mTexture, vertices[at].mTexture + 3, got[k].begin() + 3);
            }
            // The reference does not say at which point a polygon starts or which way it runs, so
            // both lists are sorted before they are compared. The order that is lost here is
            // checked by ExpectConvexRings on the unsorted points.
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            for (size_t k = 0; k < count; ++k)
                for (size_t x = 0; x < 6; ++x)
                    EXPECT_NEAR(got[k][x], expected[k][x], 1e-4f);
        }
        ExpectConvexRings(vertices, sizes, view);
    }
}

TEST(VolumeSlicer, SpacingsAndViewsThatCannotSlice)
{
    const cVolumeDescription box;
    const float anchor[3] = {0, 0, 0};
    std::vector<SliceVertex> vertices;
    std::vector<int32_t> sizes;
    // No spacing, a negative one or none at all: nothing is sliced (and the sweep ends).
    for (float spacing : {0.0f, -0.25f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        cVolumeSlicer::Slice(box.mCorners, kDiagonal, anchor, spacing, vertices, sizes);
        EXPECT_TRUE(sizes.empty()) << spacing;
    }
    const float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    // A NaN in the view makes every depth computed from it NaN, so no sweep range can come from
    // the corners.
    cVolumeSlicer::Slice(box.mCorners, nan, anchor, 0.25f, vertices, sizes);
    EXPECT_TRUE(sizes.empty());
    // A tiny spacing stops at what one reserve holds.
    cVolumeSlicer::Slice(box.mCorners, kDiagonal, anchor, 1e-7f, vertices, sizes);
    EXPECT_FALSE(sizes.empty());
    EXPECT_LE(vertices.size(), size_t(cVolumeSlicer::kMaxVertices));
    // A polygon has at most 6 points, so a sweep that stops for lack of room leaves fewer than 6
    // places free. At 1e-7 the box, about 3.46 deep, would otherwise ask for over 30 million
    // planes.
    EXPECT_GT(vertices.size(), size_t(cVolumeSlicer::kMaxVertices) - 6);
}

TEST(VolumeSlicer, EdgesAlongThePlanesGiveFinitePoints)
{
    const cVolumeDescription box;
    const float anchor[3] = {0, 0, 0};
    // A view with zero components: four edges (or eight) lie in the planes' direction.
    const float views[][3] = {{0, 0, 1}, {0, 0.70710678f, 0.70710678f}, {1, 0, 0}};
    // The depth does not change along an edge parallel to the planes, so an intersection that
    // divided by that change would give infinity or NaN. The two axis views have eight such edges,
    // the tilted one the four along x.
    for (const auto& view : views) {
        std::vector<SliceVertex> vertices;
        std::vector<int32_t> sizes;
        cVolumeSlicer::Slice(box.mCorners, view, anchor, 0.3f, vertices, sizes);
        // Without this the loops below would pass on empty arrays.
        ASSERT_FALSE(sizes.empty());
        for (const SliceVertex& v : vertices)
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(std::isfinite(v.mPosition[i]));
                EXPECT_TRUE(std::isfinite(v.mTexture[i]));
            }
        for (int32_t size : sizes)
            EXPECT_GE(size, 3);
    }
}

TEST_F(EffectScript, VolumeLinesSetTheCorners)
{
    // The lines apply in order and later ones overwrite: "set width 4" replaces the x of 5 given
    // to corner 111 by 2 but leaves its z of 7, and "set bottom" replaces the texture value 0.125
    // of corner 11 by 0.5.
    const cVolumeDescription* d = Define<cVolumeDescription>(
        "volume", "v", {"set corner 111 5 6 7", "set corner 11 1 2 3 0.5 0.25 0.125", "set bottom -3 0.5",
                        "set width 4", "slicespacing 0.5", "alpha 0.3", "color (0.1, 0.2, 0.3)", "material Fog"});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mCorners[7].mPosition[2], 7.0f);
    EXPECT_EQ(d->mCorners[3].mTexture[0], 0.5f);
    EXPECT_EQ(d->mCorners[3].mTexture[2], 0.5f); // "bottom" set its w
    EXPECT_EQ(d->mCorners[0].mPosition[2], -3.0f);
    EXPECT_EQ(d->mCorners[4].mPosition[2], 1.0f);
    EXPECT_EQ(d->mCorners[7].mPosition[0], 2.0f); // "width" after the corner
    EXPECT_EQ(d->mCorners[0].mPosition[1], -2.0f);
    EXPECT_EQ(d->mSliceSpacing, 0.5f);
    EXPECT_EQ(d->mMaterialKey, 0x408F5E1Bu); // FNV-1 of "fog"
    // The decimal digits are read as binary ones, so 101 is 4 + 1 = 5; a number with other digits,
    // such as 8, or a negative one gives -1.
    EXPECT_EQ(VolumeCornerIndex(101), 5);
    EXPECT_EQ(VolumeCornerIndex(110), 6);
    EXPECT_EQ(VolumeCornerIndex(8), -1);
    EXPECT_EQ(VolumeCornerIndex(-1), -1);
    EXPECT_NE(DefinitionError("volume", "bad", {"set corner 8 1 2 3"}), "");
    EXPECT_NE(DefinitionError("volume", "bad2", {"set edge 1"}), "");
}

TEST(VolumeDescription, StoredFormHasNoColour)
{
    RegisterGameEffectComponents();
    cVolumeDescription d;
    d.mColor[0] = 0.0f;
    d.mAlpha = 0.5f;
    d.mSliceSpacing = 0.75f;
    d.mCorners[5].mTexture[1] = 0.25f;
    const std::vector<uint8_t> bytes = GameComponentsTest::WriteBytes(40, d);
    // The spacing starts at byte 12, and each corner takes 24 bytes, three position and three
    // texture floats, which makes 216 in all.
    ASSERT_EQ(bytes.size(), 12u + 4 + 8 + 8 * 24);
    EXPECT_EQ(bytes[12], 0x3F); // 0.75, big-endian
    EXPECT_EQ(bytes[13], 0x40);
    auto* read = dynamic_cast<cVolumeDescription*>(GameComponentsTest::ReadBytes(40, bytes, 1));
    ASSERT_NE(read, nullptr);
    // Neither 0 for the colour nor 0.5 for the alpha comes back: the object read has 1 for both.
    EXPECT_EQ(read->mColor[0], 1.0f);
    EXPECT_EQ(read->mAlpha, 1.0f);
    EXPECT_EQ(read->mSliceSpacing, 0.75f);
    EXPECT_EQ(read->mCorners[5].mTexture[1], 0.25f);
    read->Release();
}

class VolumeRun : public ::testing::Test
{
protected:
    VolumeRun()
    {
        // The description is a member of the fixture and must not be deleted through its reference
        // count, so this reference is taken and not given back.
        mDescription.AddRef();
        // The second row of the camera rows receives the view direction; it is set before the
        // component is attached to the view.
        mView.mCameraRows.m[3] = kDiagonal[0], mView.mCameraRows.m[4] = kDiagonal[1], mView.mCameraRows.m[5] = kDiagonal[2];
        mVolume = static_cast<cVolumeComponent*>(CreateVolumeComponent(&mDescription));
        mVolume->Attach(nullptr, nullptr, nullptr);
        mVolume->AttachDrawing(&mDraw, &mView);
        Transform identity;
        mVolume->SetTransforms(identity, identity);
    }
    // The body runs before the members are destroyed, so the description, draw and view still
    // exist while the component is released.
    ~VolumeRun() override { mVolume->Release(); }
    cVolumeDescription mDescription;
    Plexa::Testing::cFakeEffectsDraw mDraw;
    Plexa::EffectViewData mView;
    cVolumeComponent* mVolume;
};

TEST_F(VolumeRun, StreamsWhiteFansAndItsColourAsShaderData)
{
    // The set is there once the fixture has attached the component; Start then makes it active.
    ASSERT_EQ(mDraw.mSets.size(), 1u);
    EXPECT_EQ(mDraw.mSets[0].mSettings.mDrawMode, 15);
    EXPECT_EQ(mDraw.mSets[0].mSettings.mVertexKind, 7);
    EXPECT_EQ(mDraw.mSets[0].mSettings.mFirstKey, uint64_t(cVolumeDescription::kDefaultMaterial));
    EXPECT_EQ(mDraw.mSets[0].mBounds[0], -1.0f);
    EXPECT_EQ(mDraw.mSets[0].mBounds[5], 1.0f);
    mVolume->Start(0);
    EXPECT_TRUE(mDraw.mSets[0].mActive);
    // Changed after Start on purpose: the shader data below must still show these values.
    mDescription.mColor[1] = 0.5f;
    mDescription.mAlpha = 0.8f;
    const float range[6] = {0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(mVolume->SetFloatParam(257, range, 6));
    EXPECT_FALSE(mVolume->SetFloatParam(4, range, 6));
    mVolume->Update(0.0f, 0.5f, nullptr);
    EXPECT_EQ(mVolume->AlphaFactor(), 0.5f);
    IndexedSink sink;
    mVolume->StreamVertices(&sink);
    const auto* color = static_cast<const float*>(GetShaderData(cVolumeComponent::kShaderDataColor));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color[1], 0.5f);
    // The description's alpha times the factor: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(color[3], 0.4f);
    const size_t vertices = mVolume->SliceVertices().size();
    ASSERT_EQ(sink.mVertices.size(), vertices * IndexedSink::kStride);
    // Triangles: 13 planes, 6 of 3 points on each side and... every polygon of k gives k - 2.
    size_t triangles = 0;
    for (int32_t size : mVolume->SliceSizes())
        triangles += size_t(size - 2);
    ASSERT_EQ(sink.mIndices.size(), 3 * triangles);
    EXPECT_EQ(sink.mIndices[0], 0);
    EXPECT_EQ(sink.mIndices[1], 1);
    EXPECT_EQ(sink.mIndices[2], 2);
    EXPECT_EQ(sink.mIndices[3], 3); // the second polygon's fan starts at its base
    // A vertex holds its position in bytes 0 to 11, the colour word at 12 and the texture
    // coordinates from 16. The word stays white because the colour travels as shader data.
    EXPECT_EQ(sink.WordAt(0, 12), 0xFFFFFFFFu);
    EXPECT_EQ(sink.FloatAt(0, 16), mVolume->SliceVertices()[0].mTexture[0]);
    EXPECT_EQ(sink.mFlushes, 1);
}

TEST_F(VolumeRun, ARefusingSinkLeavesTheFrameWithoutSlices)
{
    IndexedSink sink;
    sink.mRefuse = true;
    mVolume->StreamVertices(&sink);
    // Slices kept after a refusal would describe vertices that were not streamed.
    EXPECT_TRUE(mVolume->SliceVertices().empty());
    EXPECT_TRUE(mVolume->SliceSizes().empty());
    EXPECT_EQ(sink.mFlushes, 0);
}

} // namespace
