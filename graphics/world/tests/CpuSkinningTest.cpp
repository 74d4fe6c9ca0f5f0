/*
 * Skins a few vertices on the CPU and compares positions, normals and tangents with values worked
 * out by hand or by a plain reference loop. View wraps vectors as streams, Palette collects the
 * matrices, and SkinMeshOnCpu reads the input streams and writes the output ones, returning 0 when
 * it has skinned. Bone indices count four-float registers, three to a matrix, so the second matrix
 * is index 3 and the third is 6.
 */
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/world/CpuSkinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Points into the vector without copying, so the vector must not be resized while the view is in
// use. The element size is that of a whole vertex element, such as 12 for three floats, not of T;
// with the stride equal to it the elements lie back to back.
template <typename T>
StreamView View(std::vector<T>& v, uint16_t elementSize, uint32_t count)
{
    StreamView s;
    s.count = count;
    s.data = reinterpret_cast<uint8_t*>(v.data());
    s.elementSize = elementSize;
    s.stride = elementSize;
    return s;
}

// Palette of 3x4 matrices: scale (sx, sy, sz) then translation (tx, ty, tz).
struct Palette
{
    void Add(float sx, float sy, float sz, float tx, float ty, float tz)
    {
        const float m[12] = {sx, 0, 0, tx, 0, sy, 0, ty, 0, 0, sz, tz};
        f.insert(f.end(), m, m + 12);
    }
    // The view counts registers, not matrices: three Add calls give 36 floats and a count of 9.
    // Another Add may move the storage, so the view is taken last.
    SkinPaletteView View() const { return {f.data(), static_cast<uint32_t>(f.size() / 4)}; }
    std::vector<float> f;
};

class CpuSkinningTest : public ::testing::Test
{
protected:
    // The property list is shared, so a setting left behind would change the normals of later
    // tests.
    void TearDown() override { AppPropertyList().RemoveProperty(kPropSkinNormalCorrection); }
};

void ExpectVec(const float* v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}

TEST_F(CpuSkinningTest, ByteWeightsCountUpToTheHighestUsedLane)
{
    Palette pal;
    pal.Add(1, 1, 1, 1, 0, 0);
    pal.Add(1, 1, 1, 0, 10, 0);
    pal.Add(1, 1, 1, 0, 0, 100);
    struct Case
    {
        const char* name;
        uint8_t weights[4];
        float expect[3];
    };
    const Case cases[] = {
        // Only the first lane in use: blending off, the first matrix taken unweighted.
        {"first lane only", {128, 0, 0, 0}, {1, 0, 0}},
        // Lanes 1 and 3 in use, lane 2 empty: three lanes blend.
        {"lanes 1 and 3", {128, 0, 127, 0}, {128 / 255.0f, 0, 127 * 100 / 255.0f}},
        {"all lanes", {51, 51, 51, 102}, {0.2f + 0.4f, 2, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> indices = {0, 3, 6, 0}, weights(c.weights, c.weights + 4);
        // A vertex at the origin shows nothing but the blended translations, and -1 would betray
        // an output that was not written. With all lanes, 51 / 255 is 0.2 and 102 / 255 is 0.4;
        // lanes 1 and 4 both name the first matrix, so x is 0.6.
        std::vector<float> in = {0, 0, 0}, out(3, -1);
        SkinStreams s;
        s.indices = View(indices, 4, 1);
        s.weights = View(weights, 4, 1);
        s.positionIn = View(in, 12, 1);
        s.positionOut = View(out, 12, 1);
        EXPECT_EQ(SkinMeshOnCpu(4, kTypeUbyte4, s, pal.View()), 0);
        ExpectVec(out.data(), c.expect[0], c.expect[1], c.expect[2]);
    }
}

TEST_F(CpuSkinningTest, NormalCorrectionFollowsTheAppProperty)
{
    Palette pal;
    pal.Add(2, 1, 1, 0, 0, 0);
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        int setting; // -1 absent
        float expect[3];
    };
    // Scaling x by 2 turns (h, h) into (2h, h), normalised (0.894, 0.447). The corrected normal
    // divides by the scale instead, (h / 2, h), normalised (0.447, 0.894), which keeps it
    // perpendicular to the stretched surface.
    const float a = 2 / std::sqrt(5.0f), b = 1 / std::sqrt(5.0f);
    const Case cases[] = {
        {"absent", -1, {b, a, 0}},
        {"true", 1, {b, a, 0}},
        {"false", 0, {a, b, 0}}, // only renormalised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppPropertyList().RemoveProperty(kPropSkinNormalCorrection);
        if (c.setting >= 0)
            AppPropertyList().SetProperty(kPropSkinNormalCorrection, ZoVariant(c.setting == 1));
        std::vector<uint16_t> indices = {0, 0};
        std::vector<float> in = {1, 2, 3}, out(3), nIn = {h, h, 0}, nOut(3), tIn = {h, h, 0}, tOut(3);
        SkinStreams s;
        s.indices = View(indices, 4, 1);
        s.positionIn = View(in, 12, 1);
        s.positionOut = View(out, 12, 1);
        s.normalIn = View(nIn, 12, 1);
        s.normalOut = View(nOut, 12, 1);
        s.tangentIn = View(tIn, 12, 1);
        s.tangentOut = View(tOut, 12, 1);
        EXPECT_EQ(SkinMeshOnCpu(1, kTypeShort2, s, pal.View()), 0);
        ExpectVec(out.data(), 2, 2, 3);
        ExpectVec(nOut.data(), c.expect[0], c.expect[1], c.expect[2]);
        ExpectVec(tOut.data(), c.expect[0], c.expect[1], c.expect[2]);
    }
}

TEST_F(CpuSkinningTest, PackedNormalsDecodeAndEncodeAndZeroStaysFinite)
{
    Palette pal;
    pal.Add(1, 1, 1, 0, 0, 0);
    std::vector<uint8_t> indices = {0, 0, 0, 0, 0, 0, 0, 0};
    // (127, 127, 254) is (0, 0, 1); (0, 127, 127) is (-1, 0, 0).
    std::vector<uint8_t> nIn = {127, 127, 254, 9, 0, 127, 127, 9}, nOut(8, 1);
    std::vector<float> in(6, 0), out(6);
    SkinStreams s;
    s.indices = View(indices, 4, 2);
    s.positionIn = View(in, 12, 2);
    s.positionOut = View(out, 12, 2);
    s.normalIn = View(nIn, 4, 2);
    s.normalOut = View(nOut, 4, 2);
    EXPECT_EQ(SkinMeshOnCpu(1, kTypeUbyte4, s, pal.View()), 0);
    // The fourth input byte, 9, is not carried over but written as 0.
    EXPECT_EQ(nOut, (std::vector<uint8_t>{127, 127, 254, 0, 0, 127, 127, 0}));

    // A zero float normal stays finite.
    std::vector<float> zIn(6, 0), zOut(6, 5);
    // The element size picks the format: 4 bytes are packed normals and 12 are floats. Normalising
    // a zero vector would divide by zero, and the comparison with 0 also fails on NaN.
    s.normalIn = View(zIn, 12, 2);
    s.normalOut = View(zOut, 12, 2);
    EXPECT_EQ(SkinMeshOnCpu(1, kTypeUbyte4, s, pal.View()), 0);
    for (float f : zOut)
        EXPECT_EQ(f, 0.0f);
}

TEST_F(CpuSkinningTest, ShortIndicesWithThreeFloatWeightsBlendThreeMatrices)
{
    Palette pal;
    pal.Add(1, 1, 1, 1, 0, 0);
    pal.Add(1, 1, 1, 0, 1, 0);
    pal.Add(1, 1, 1, 0, 0, 1);
    // The fourth index is past the palette and has no weight: ignored.
    std::vector<uint16_t> indices = {0, 3, 6, 60000};
    std::vector<float> weights = {0.5f, 0.25f, 0.25f}, in = {2, 0, 0}, out(3);
    SkinStreams s;
    s.indices = View(indices, 8, 1);
    s.weights = View(weights, 12, 1);
    s.positionIn = View(in, 12, 1);
    s.positionOut = View(out, 12, 1);
    EXPECT_EQ(SkinMeshOnCpu(3, kTypeShort4, s, pal.View()), 0);
    // The weights sum to 1, so x keeps its 2 and gains 0.5 from the first matrix.
    ExpectVec(out.data(), 2 + 0.5f, 0.25f, 0.25f);
}

TEST_F(CpuSkinningTest, InfluencesPastThePaletteContributeNothing)
{
    Palette pal;
    pal.Add(1, 1, 1, 1, 0, 0);
    pal.Add(1, 1, 1, 0, 1, 0);
    // Index 4 would read registers 4-6 of a 6-register palette; 6 starts past it.
    std::vector<uint8_t> indices = {0, 4, 6, 255}, weights = {51, 102, 51, 51};
    std::vector<float> in = {0, 0, 0}, out(3);
    SkinStreams s;
    s.indices = View(indices, 4, 1);
    s.weights = View(weights, 4, 1);
    s.positionIn = View(in, 12, 1);
    s.positionOut = View(out, 12, 1);
    EXPECT_EQ(SkinMeshOnCpu(4, kTypeUbyte4, s, pal.View()), 0);
    // The valid lane keeps its 51 / 255 = 0.2; its weight is not scaled up to make good the lost
    // ones.
    ExpectVec(out.data(), 0.2f, 0, 0);
    // Unweighted, a bad first index gives the zero matrix.
    indices[0] = 200;
    EXPECT_EQ(SkinMeshOnCpu(1, kTypeUbyte4, s, pal.View()), 0);
    ExpectVec(out.data(), 0, 0, 0);
}

TEST_F(CpuSkinningTest, OtherIndexTypesSkinNothing)
{
    Palette pal;
    pal.Add(1, 1, 1, 1, 0, 0);
    std::vector<float> indices = {0}, in = {0, 0, 0}, out = {7, 7, 7};
    SkinStreams s;
    s.indices = View(indices, 4, 1);
    s.positionIn = View(in, 12, 1);
    s.positionOut = View(out, 12, 1);
    // An unsupported index type comes back as the return value, and the output keeps its 7.
    EXPECT_EQ(SkinMeshOnCpu(1, kTypeFloat, s, pal.View()), kTypeFloat);
    EXPECT_EQ(out[0], 7.0f);
}

TEST_F(CpuSkinningTest, RandomFloatWeightsMatchAPlainBlend)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-2, 2);
    std::vector<float> palette(12 * 8);
    for (float& f : palette)
        f = u(rng);
    const uint32_t n = 50;
    std::vector<uint16_t> indices(4 * n);
    std::vector<float> weights(4 * n), in(3 * n), out(3 * n);
    for (uint32_t i = 0; i < n; ++i)
        for (int j = 0; j < 4; ++j) {
            indices[4 * i + j] = static_cast<uint16_t>(3 * (rng() % 8));
            // Weights are non-negative but do not sum to 1, so a blend that normalised them would
            // fail.
            weights[4 * i + j] = std::abs(u(rng));
            if (j < 3)
                in[3 * i + j] = u(rng);
        }
    SkinStreams s;
    s.indices = View(indices, 8, n);
    s.weights = View(weights, 16, n);
    s.positionIn = View(in, 12, n);
    s.positionOut = View(out, 12, n);
    ASSERT_EQ(SkinMeshOnCpu(4, kTypeShort4, s, {palette.data(), 32}), 0);
    for (uint32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            double expect = 0;
            for (int j = 0; j < 4; ++j) {
                // Row k of the matrix: index 6 and k = 1 start at float 4 * 6 + 4 * 1 = 28. The
                // sum runs in double so that its own rounding stays well under the tolerance.
                const float* r = palette.data() + 4 * indices[4 * i + j] + 4 * k;
                expect += weights[4 * i + j] *
                          (double(r[0]) * in[3 * i] + double(r[1]) * in[3 * i + 1] + double(r[2]) * in[3 * i + 2] + r[3]);
            }
            EXPECT_NEAR(out[3 * i + k], expect, 1e-4) << i << "," << k;
        }
}

} // namespace
