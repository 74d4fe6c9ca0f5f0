/*
 * Runs the debug-model geometry functions against a mesh builder that records their calls, so the
 * shapes can be checked as plain numbers. The geometry functions add positions, normals and faces
 * to the recorder, and each test compares counts, indices and coordinates with values worked out
 * by hand. Build runs through the same recorder, which then holds the geometry of the last model
 * and a list of all the conversions.
 */
#include "graphics/core/system/services/DebugModels.h"

#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/IMeshBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace {

// Keeps what the geometry functions build.
class cRecordingBuilder final : public IMeshBuilder
{
public:
    // One recorded face. The normal is 64 bits wide so that -1, meaning none was set, cannot clash
    // with a 32-bit index.
    struct Face
    {
        uint32_t kind = 0;
        uint32_t group = 0;
        int64_t normal = -1;
        std::vector<std::pair<uint32_t, uint32_t>> corners; // (mask, index)
    };
    using Vec = std::array<float, 3>;

    // Clears the geometry, the finish count and the group, but carries the conversions over: Build
    // makes many models with one builder, and the test counts the conversions of them all
    // afterwards.
    void Reset() override
    {
        auto conversions = std::move(mConversions);
        *this = cRecordingBuilder();
        mConversions = std::move(conversions);
    }
    void Finish() override { ++mFinished; }
    // The index returned is the place in the vector, counted from 0 since the last Reset; corners
    // refer to positions by it.
    uint32_t AddPosition(float x, float y, float z) override
    {
        mPositions.push_back({x, y, z});
        return uint32_t(mPositions.size() - 1);
    }
    uint32_t AddNormal(float x, float y, float z) override
    {
        mNormals.push_back({x, y, z});
        return uint32_t(mNormals.size() - 1);
    }
    uint32_t AddTexCoord(float u, float v, uint32_t) override
    {
        // Texture coordinates share the three-float type, so the third component is filled with 0.
        mTexCoords.push_back({u, v, 0});
        return uint32_t(mTexCoords.size() - 1);
    }
    void SelectGroup(uint32_t key) override { mGroup = key; }
    // The group is copied into the face here, so a later SelectGroup touches only the faces begun
    // after it. The normal and corner calls write to the last face, so BeginFace must come before
    // them.
    void BeginFace(uint32_t kind) override { mFaces.push_back({kind, mGroup, -1, {}}); }
    void SetFaceNormal(uint32_t index) override { mFaces.back().normal = index; }
    void AddCorner(uint32_t mask, uint32_t index) override { mFaces.back().corners.push_back({mask, index}); }
    void AddPositionCorner(uint32_t index) override { AddCorner(kPosition, index); }
    void AddPositionCorners(uint32_t count, const uint32_t* indices, uint32_t base) override
    {
        for (uint32_t i = 0; i < count; ++i)
            AddCorner(kPosition, indices[i] + base);
    }
    void EndFace() override {}
    void SetBoneCount(uint32_t count) override { mBones = count; }
    // Weights are kept by vertex, then by bone; giving the same pair again replaces its weight.
    void AddBoneWeight(uint32_t bone, uint32_t vertex, float weight) override { mWeights[vertex][bone] = weight; }
    // Makes no mesh: it notes the two numbers and reports success, so Build goes on to its next
    // model.
    bool ConvertToModel(cGameModel*, int32_t a, int32_t b) override
    {
        mConversions.push_back({a, b});
        return true;
    }

    std::vector<Vec> mPositions, mNormals, mTexCoords;
    std::vector<Face> mFaces;
    std::map<uint32_t, std::map<uint32_t, float>> mWeights;
    uint32_t mGroup = 0, mBones = 0, mFinished = 0;
    std::vector<std::pair<int32_t, int32_t>> mConversions;
};

// A sphere of n segments has n/2 + 1 rings of n + 1 vertices, the extra one repeating the seam.
// For n = 10 that is 6 x 11 = 66 positions. The 5 bands between rings have 10 faces each: the two
// at the poles are triangles (20), the other three quads (30).
TEST(DebugModelsTest, TenSegmentSphereHasSixRingsOfElevenAndFiftyFaces)
{
    cRecordingBuilder b;
    DebugModels::Sphere(b, 1, 10);
    EXPECT_EQ(b.mPositions.size(), 66u);
    ASSERT_EQ(b.mFaces.size(), 50u);
    int triangles = 0, quads = 0;
    for (const auto& face : b.mFaces)
        (face.corners.size() == 3 ? triangles : quads) += 1;
    EXPECT_EQ(triangles, 20);
    EXPECT_EQ(quads, 30);
    EXPECT_FLOAT_EQ(b.mPositions[0][2], 1.0f);   // the +Z pole first
    EXPECT_NEAR(b.mPositions[65][2], -1.0f, 1e-6); // the -Z pole last
    EXPECT_EQ(b.mTexCoords[10][0], 1.0f);          // u = 1 closes each ring
    EXPECT_EQ(b.mFinished, 1u);
}

TEST(DebugModelsTest, BoxesQuadsAndTheirNormals)
{
    struct Case
    {
        float p, q, across;
    };
    for (const Case& c : {Case{-0.1f, 0.1f, 0.2f}, Case{-1, 1, 2}}) {
        cRecordingBuilder b;
        DebugModels::Box(b, {c.p, c.p, c.p}, {c.q, c.q, c.q});
        ASSERT_EQ(b.mPositions.size(), 8u);
        // Corner 0 has every coordinate at the minimum and corner 7 at the maximum, so their x
        // distance is the full width.
        EXPECT_FLOAT_EQ(b.mPositions[7][0] - b.mPositions[0][0], c.across);
        // The bits of a corner's index choose the maximum for x (1), y (2) and z (4): 5 = 1 + 4
        // gives (q, p, q).
        EXPECT_EQ(b.mPositions[5], (cRecordingBuilder::Vec{c.q, c.p, c.q})); // bits 0 and 2
        ASSERT_EQ(b.mFaces.size(), 6u);
        EXPECT_EQ(b.mFaces[0].normal, 0);
        // Indices 1, 3, 7 and 5 all have bit 0 set, so the four corners lie on x = q.
        EXPECT_EQ(b.mFaces[0].corners, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {1, 3}, {1, 7}, {1, 5}}));
        EXPECT_EQ(b.mNormals[0], (cRecordingBuilder::Vec{1, 0, 0})); // face 0 is the +X side
    }
    cRecordingBuilder flat, upright;
    // The axis on which both corners agree gives the normal: equal z gives +Z, equal y gives +Y.
    DebugModels::Quad(flat, {-1, -1, 0}, {1, 1, 0});
    DebugModels::Quad(upright, {-1, 0, -1}, {1, 0, 1});
    EXPECT_EQ(flat.mNormals, (std::vector<cRecordingBuilder::Vec>{{0, 0, 1}}));
    EXPECT_EQ(upright.mNormals, (std::vector<cRecordingBuilder::Vec>{{0, 1, 0}}));
    EXPECT_EQ(flat.mFaces[0].corners[0].first, IMeshBuilder::kPosition | IMeshBuilder::kTexCoord);
}

TEST(DebugModelsTest, CylinderRingsBlendBetweenTwoBones)
{
    cRecordingBuilder b;
    DebugModels::Cylinder(b, 1, 1, 10, 2, 2, false);
    EXPECT_EQ(b.mBones, 3u);
    // Ten segments of ten rings each; ring r of segment s has index 10 x s + r.
    ASSERT_EQ(b.mPositions.size(), 100u);
    // Segment 0: vertex 0 is the first ring (t = 0), vertex 9 the last (t = 1).
    EXPECT_EQ(b.mWeights[0], (std::map<uint32_t, float>{{1, 1.0f}}));
    EXPECT_EQ(b.mWeights[9], (std::map<uint32_t, float>{{2, 1.0f}}));
    // Ring 3 of 0 to 9 has t = 3/9: bone 1 gets 1 - t, bone 2 gets t, and the two add up to 1.
    EXPECT_FLOAT_EQ(b.mWeights[3][1], 1.0f - 3.0f / 9.0f);
    EXPECT_FLOAT_EQ(b.mWeights[3][2], 3.0f / 9.0f);
    // Two caps and 10 x 9 sides; the last segment joins segment 0.
    ASSERT_EQ(b.mFaces.size(), 92u);
    EXPECT_EQ(b.mFaces[0].normal, 100);
    EXPECT_EQ(b.mFaces.back().corners[0].second, 8u);  // s' + r with s' = 0, r = 8
    EXPECT_EQ(b.mFaces.back().corners[3].second, 98u); // s + r with s = 90
}

TEST(DebugModelsTest, ModelsAreBuiltUnderTheirKeysInOrder)
{
    cRecordingBuilder b;
    std::vector<cGameModel*> models;
    EXPECT_EQ(DebugModels::Build(b, nullptr, models), 15u);
    ASSERT_EQ(models.size(), 15u);
    EXPECT_EQ(models[0]->GetResourceKey(), (Zo::ResourceKey{0x1565205F, 0x00E6BCE5, 0xD94352ED}));
    EXPECT_EQ(models[5]->GetResourceKey(), (Zo::ResourceKey{0x2099B900, 0x00E6BCE5, 0xD94352ED})); // FNV-1 of "box"
    EXPECT_EQ(models[14]->GetResourceKey().mInstance, 0xD6224708u);
    EXPECT_EQ(b.mConversions.size(), 15u);
    EXPECT_EQ(b.mConversions[0], std::make_pair(-1, 0));
    // The last built is the 96-segment sphere: 49 rings of 97.
    EXPECT_EQ(b.mPositions.size(), 49u * 97u);
    // Build leaves the caller one reference to each model in the list.
    for (cGameModel* model : models)
        model->Release();
}

TEST(DebugModelsTest, AxesAndArrowheadFaces)
{
    cRecordingBuilder axes;
    DebugModels::Axes(axes, 2);
    ASSERT_EQ(axes.mFaces.size(), 9u);
    // With three faces to an axis, face 3 is the first of the second axis.
    EXPECT_EQ(axes.mFaces[3].group, 1u);
    EXPECT_EQ(axes.mFaces[3].corners[0].second, 5u); // 4 x 1 + 1
    // With four positions to an axis, index 9 = 4 x 2 + 1 is the second point of the third axis,
    // at the length of 2 asked for.
    EXPECT_EQ(axes.mPositions[9], (cRecordingBuilder::Vec{0, 0, 2}));

    cRecordingBuilder arrow;
    DebugModels::Arrowhead(arrow, 1);
    ASSERT_EQ(arrow.mNormals.size(), 4u);
    // Face (3, 1, 0) lies in z = 0, wound clockwise seen from +Z: its normal is -Z.
    EXPECT_NEAR(arrow.mNormals[3][2], -1.0f, 1e-6);
}

} // namespace
