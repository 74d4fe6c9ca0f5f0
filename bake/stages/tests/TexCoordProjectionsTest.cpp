/*
 * Checks the functions that project mesh corners to texture coordinates against fixed tables, for
 * rigid and skinned meshes, and checks the inputs they must refuse. Mesh builds the streams, Skin
 * adds bones where a test wants them, Run calls the function found for a kind, and ExpectPairs
 * compares the output with a table row. Run fills the output with a sentinel first, so a write
 * past the last pair or during a refused call shows up. Tests replace streams by position, so the
 * order must hold: positions 0, normals 1, blend indices 2 after Skin.
 */
#include "bake/stages/uv/TexCoordProjections.h"

#include "bake/stages/tests/MeshStreams.h"

#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace BakeUV;

namespace {

constexpr float kSentinel = -12345.0f;
using Pairs = std::vector<std::array<float, 2>>;

// The fixture of projections_reference.py: five corners (four at a time plus a tail), each
// with its own position, normal and skinning record.
const UVProjectionParams kParams{0.5f, 0.25f, 0.125f, -0.75f};
const std::vector<std::array<float, 3>> kPositions = {
    {0.5f, -1.25f, 2.0f}, {1.5f, 0.75f, -0.5f}, {-2.0f, 3.0f, 1.0f}, {0.25f, 0.5f, -1.5f}, {3.0f, -2.0f, 0.75f}};
// Corner 3's normal (1, 1, 0) ties x and y: both terms of the box projection add up.
const std::vector<std::array<float, 3>> kNormals = {
    {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 1, 0}, {-0.5f, 0.2f, -0.9f}};
// Bone 1's share at each corner: 0 and 1 exercise one bone alone, the other values a true blend.
const std::vector<float> kSecondWeights = {0.0f, 0.25f, 0.5f, 1.0f, 0.75f};

struct Mesh
{
    cMeshData mesh;
    RefCountedArray positions;

    Mesh()
    {
        // The fixture keeps a reference of its own, so a balanced add and release during a
        // projection cannot bring the count back to zero.
        mesh.AddRef();
        Add(kUsagePosition, kTypeVector3, kDomainPosition, kPositions);
        Add(kUsageNormal, kTypeVector3, kDomainSurface, kNormals);
        positions = mesh.mStreams[0].mData;
    }
    template <class T, size_t N>
    int32_t Add(int32_t usage, int32_t type, int32_t domain, const std::vector<std::array<T, N>>& values)
    {
        mesh.mStreams.push_back(MakeStream(usage, type, domain, values));
        return int32_t(mesh.mStreams.size() - 1);
    }
    // Bone 0 moves by (1, 0, 0); bone 1 scales by 2 and moves by (0, 0, -1). Every corner
    // blends bones 0 and 1 (stored as 0 and 3) by two float weights.
    void Skin(int32_t indexType)
    {
        // Three-float indices are the layout the projections refuse; only the refusal cases ask
        // for it.
        if (indexType == kTypeVector3)
            Add(kUsageBlendIndex, indexType, kDomainMisc, std::vector<std::array<float, 3>>(5, {0, 3, 0}));
        else
            Add(kUsageBlendIndex, indexType, kDomainMisc, std::vector<std::array<uint8_t, 4>>(5, {0, 3, 0, 0}));
        std::vector<std::array<float, 2>> weights;
        for (float w : kSecondWeights)
            weights.push_back({1 - w, w});
        Add(kUsageBlendWeight, kTypeVector2, kDomainMisc, weights);
        // Each bone is three rows of four floats with the translation last in each row, so the
        // stored index 3 is the row where bone 1 starts.
        Add(kUsageBoneMatrix, kTypeBoneTransform, kDomainBone,
            std::vector<std::array<float, 12>>{{1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0}, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, -1}});
    }
    // Runs the projection of kind over the corners into pairs followed by a sentinel pair.
    bool Run(std::vector<float>& out, int32_t kind, const std::vector<VertexTuple>& corners, float scale = 1,
             const UVProjectionParams& params = kParams)
    {
        // Refilled on every call, so a test can reuse one vector without an earlier run's values
        // hiding a missing write.
        out.assign(2 * corners.size() + 2, kSentinel);
        BakeSettings settings;
        settings.mCoordinateScale = scale;
        const ProjectCornersFunction project = GetProjection(kind);
        EXPECT_NE(project, nullptr);
        return project(out.data(), uint32_t(corners.size()), mesh, corners.data(), positions, params, settings);
    }
};

std::vector<VertexTuple> Corners(uint32_t count = 5)
{
    std::vector<VertexTuple> corners;
    // The first index picks the position, the second the normal and the fourth the skinning
    // record; the refusal cases below put each of these out of range in turn.
    for (uint32_t i = 0; i < count; ++i)
        corners.push_back({i, i, i, i, 0, 0});
    return corners;
}

void ExpectPairs(const std::vector<float>& out, const Pairs& expected, float factor = 1)
{
    ASSERT_EQ(out.size(), 2 * expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        // The tolerance grows with the factor because scaling the coordinates scales their
        // rounding error too.
        EXPECT_NEAR(out[2 * i], expected[i][0] * factor, 2e-6f * factor) << "corner " << i << " u";
        EXPECT_NEAR(out[2 * i + 1], expected[i][1] * factor, 2e-6f * factor) << "corner " << i << " v";
    }
    EXPECT_EQ(out[out.size() - 2], kSentinel);
    EXPECT_EQ(out.back(), kSentinel);
}

struct Row
{
    int32_t kind;
    // The box row has no offsets. At corner 3 the x term (0.25, 0.375) and the y term (-0.125,
    // 0.375) add up to (0.125, 0.75).
    Pairs expected;
};

// From projections_reference.py.
const std::vector<Row> kRigid = {
    {0, {{0.375, 2.0625}, {0.875, 1.5625}, {-0.875, 1}, {0.25, 1.625}, {1.625, 2.25}}},
    {1, {{0.375, 1.25}, {0.875, 1.875}, {-0.875, 1.5}, {0.25, 2.125}, {1.625, 1.5625}}},
    {2, {{-0.5, 1.25}, {0.5, 1.875}, {1.625, 1.5}, {0.375, 2.125}, {-0.875, 1.5625}}},
    {3, {{-0.625, -0.5}, {0.75, 0.125}, {-1, -0.75}, {0.125, 0.75}, {1.5, -0.5}}},
    {4, {{1.29516831, 0.875}, {0.242238084, 0.625}, {0.348096876, 1.5}, {0.704833349, 0.9375}, {1.60869474, 0.25}}},
    {5, {{0.374334394, 1.3125}, {1.17249109, 0.8125}, {0.611200282, 0.25}, {1.6488069, 0.875}, {0.894863828, 1.5}}},
    {6, {{0.59033496, 0.5}, {0.527662136, 1.125}, {1.32820979, 0.75}, {0.936549741, 1.375}, {0.261095391, 0.8125}}},
    {7,
     {{0.59033496, 0.84375},
      {0.527662136, 0.491286856},
      {1.32820979, -0.0775587281},
      {0.936549741, 0.685941387},
      {0.261095391, 0.216253987}}},
};

// Corner 1 shows the blend: bone 0 takes it to (2.5, 0.75, -0.5) and bone 1 to (3, 1.5, -2), which
// at 0.75 and 0.25 gives (2.625, 0.9375, -0.875). Kind 0 then yields 1.4375 and 1.515625.
const std::vector<Row> kSkinned = {
    {0, {{0.875, 2.0625}, {1.4375, 1.515625}, {-1.125, 0.625}, {0.375, 1.5}, {2.875, 2.625}}},
    {1, {{0.875, 1.25}, {1.4375, 1.96875}, {-1.125, 1.5}, {0.375, 2.75}, {2.875, 1.609375}}},
    {2, {{-0.5, 1.25}, {0.59375, 1.96875}, {2.375, 1.5}, {0.625, 2.75}, {-1.625, 1.609375}}},
    {3, {{-0.625, -0.5}, {1.3125, 0.21875}, {-1.25, -1.125}, {0.25, 2}, {2.75, -0.875}}},
    {4, {{1.29516831, 0.625}, {0.0971796612, 0.34375}, {0.242238084, 1.625}, {0.832573044, 0.875}, {1.7788487, -0.375}}},
    {5, {{0.557716339, 1.3125}, {1.18338277, 0.765625}, {0.704833349, -0.125}, {1.81268596, 0.75}, {0.955509981, 1.875}}},
    {6, {{0.222034701, 0.5}, {0.377993091, 1.21875}, {1.29516831, 0.75}, {0.865614528, 2}, {0.301061944, 0.859375}}},
    {7,
     {{0.222034701, 0.634228128},
      {0.377993091, 0.245941968},
      {1.29516831, -0.46741961},
      {0.865614528, 0.552568092},
      {0.301061944, -0.509410584}}},
};

TEST(TexCoordProjections, RigidCornersMatchTheReferenceAndScaleTwoDoublesEveryCoordinate)
{
    for (const Row& row : kRigid) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind);
        Mesh m;
        std::vector<float> out;
        ASSERT_TRUE(m.Run(out, row.kind, Corners()));
        ExpectPairs(out, row.expected);
        // Even the constant 1 in v doubles, so the scale has to be applied to the finished
        // coordinate and not to the position.
        ASSERT_TRUE(m.Run(out, row.kind, Corners(), 2));
        ExpectPairs(out, row.expected, 2);
    }
}

TEST(TexCoordProjections, SkinnedCornersArePosedByTheirBonesFirst)
{
    for (const Row& row : kSkinned) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind);
        Mesh m;
        m.Skin(kTypeUbyte4);
        std::vector<float> out;
        ASSERT_TRUE(m.Run(out, row.kind, Corners()));
        ExpectPairs(out, row.expected);
    }
}

TEST(TexCoordProjections, TheBoxReadsPackedNormalsWhenThereAreNoFloatOnes)
{
    // Bytes b decode as b / 127 - 1: +x, -y and +z, as the first three fixture normals.
    const std::vector<std::array<uint8_t, 4>> packed = {{254, 127, 127, 0}, {127, 0, 127, 0}, {127, 127, 254, 0}};
    for (bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "skinned" : "rigid");
        Mesh m;
        // Replaces the float normals in place, leaving the packed ones as the only normals in the
        // mesh.
        m.mesh.mStreams[1] = MakeStream(kUsageNormal, kTypeUbyte4, kDomainSurface, packed);
        if (skinned)
            m.Skin(kTypeUbyte4);
        std::vector<float> out;
        // Only three packed normals exist, so a fourth corner would read past them.
        ASSERT_TRUE(m.Run(out, kBox, Corners(3)));
        const Pairs& all = (skinned ? kSkinned : kRigid)[kBox].expected;
        ExpectPairs(out, Pairs(all.begin(), all.begin() + 3));
    }
}

TEST(TexCoordProjections, KindsSixAndSevenShareUAndDifferInV)
{
    for (bool skinned : {false, true}) {
        Mesh m;
        if (skinned)
            m.Skin(kTypeUbyte4);
        std::vector<float> six;
        std::vector<float> seven;
        ASSERT_TRUE(m.Run(six, kCylinderZ, Corners()));
        ASSERT_TRUE(m.Run(seven, kPolarZ, Corners()));
        for (size_t i = 0; i < 5; ++i) {
            // Exact equality is meant here: both kinds must compute the same angle in the same
            // way, rigid or skinned.
            EXPECT_EQ(six[2 * i], seven[2 * i]);
            EXPECT_NE(six[2 * i + 1], seven[2 * i + 1]);
        }
    }
}

TEST(TexCoordProjections, ACornerOnTheAxisGetsUZero)
{
    // Each position lies on its kind's axis: (p2, p3) = (0.125, -0.75) in the two offset axes.
    const struct
    {
        int32_t kind;
        std::array<float, 3> position;
        // The cylinders give 1 - 0.25 * 2 = 0.5 from the coordinate along the axis; kind 7 gives 1
        // since the distance is zero.
        float v;
    } cases[] = {
        {kCylinderX, {2.0f, 0.125f, -0.75f}, 0.5f},
        {kCylinderY, {-0.75f, 2.0f, 0.125f}, 0.5f},
        {kCylinderZ, {0.125f, -0.75f, 2.0f}, 0.5f},
        {kPolarZ, {0.125f, -0.75f, 2.0f}, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        for (bool skinned : {false, true}) {
            Mesh m;
            // The identity bones leave the position where it is.
            m.positions.Allocate(1, 12);
            std::memcpy(m.positions.At(0), c.position.data(), 12);
            if (skinned) {
                // No weight stream is added, and the corner must still come out at its unmoved
                // position.
                m.Add(kUsageBlendIndex, kTypeUbyte4, kDomainMisc, std::vector<std::array<uint8_t, 4>>{{0, 0, 0, 0}});
                m.Add(kUsageBoneMatrix, kTypeBoneTransform, kDomainBone,
                      std::vector<std::array<float, 12>>{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}});
            }
            std::vector<float> out;
            ASSERT_TRUE(m.Run(out, c.kind, Corners(1)));
            // On the axis the angle is undefined, so u must be set to zero explicitly; the exact
            // comparison also rejects a NaN.
            EXPECT_EQ(out[0], 0.0f);
            EXPECT_NEAR(out[1], c.v, 1e-6f);
        }
    }
}

TEST(TexCoordProjections, UnprojectableMeshesReturnFalseAndWriteNothing)
{
    const struct
    {
        const char* what;
        int32_t kind;
        void (*prepare)(Mesh&);
        // Five positions exist, so index 5 is the first one out of range.
        std::vector<VertexTuple> corners;
    } cases[] = {
        {"three-float blend indices", kPlanarXY, [](Mesh& m) { m.Skin(kTypeVector3); }, Corners()},
        {"three-float blend indices, box", kBox, [](Mesh& m) { m.Skin(kTypeVector3); }, Corners()},
        {"three-float blend indices, cylinder", kCylinderY, [](Mesh& m) { m.Skin(kTypeVector3); }, Corners()},
        {"box without normals", kBox, [](Mesh& m) { m.mesh.mStreams[1].mUsage = kUsageTangent; }, Corners()},
        {"position past the data", kPlanarYZ, [](Mesh&) {}, {{5, 0, 0, 0, 0, 0}}},
        {"normal past the data", kBox, [](Mesh&) {}, {{0, 9, 0, 0, 0, 0}}},
        {"skinning record past the data", kPolarZ, [](Mesh& m) { m.Skin(kTypeUbyte4); }, {{0, 0, 0, 7, 0, 0}}},
        {"bone past the palette", kCylinderX,
         [](Mesh& m) {
             // Corner 1's second index becomes 6, the row of a third bone, while the palette holds
             // two. Corner 0 stays valid, so a projection that wrote as it went would leave a pair
             // behind and fail.
             m.Skin(kTypeUbyte4);
             m.mesh.mStreams[2].mData.At(1)[1] = 6;
         },
         Corners()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m;
        c.prepare(m);
        std::vector<float> out;
        EXPECT_FALSE(m.Run(out, c.kind, c.corners));
        for (float f : out)
            EXPECT_EQ(f, kSentinel);
    }
    // Kinds run from 0 to 7; these are the nearest values on either side.
    EXPECT_EQ(GetProjection(8), nullptr);
    EXPECT_EQ(GetProjection(-1), nullptr);
}

} // namespace
