/*
 * Runs the kernels that pose vertices with a bone palette and project them to texture coordinates.
 * VertexSet assembles the input arrays, and its Run asks the dispatcher for a variant and weight
 * kind, then writes one u, v pair per tuple into a sentinel-filled buffer. One test replays cases
 * from a data file and compares the dispatcher with the directly fetched kernel; the others use
 * small inputs with results worked out by hand, and check the lookups, refused types and array
 * share counts.
 */
#include "editor/parts/bake/ProjectionKernels.h"

#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Marks floats a kernel must leave alone; a changed sentinel shows a write past the batch or one
// made despite a refusal.
constexpr float kSentinel = -12345.0f;

// A vertex data set of three elements: blend indices, blend weights and the bone palette,
// with positions and normals in views of their own.
struct VertexSet
{
    // Held by value although it is reference counted; the constructor takes a reference on the
    // set's behalf.
    cMeshData set;
    RefCountedArray positions;
    RefCountedArray normals;
    RefCountedArray palette;

    // Stream positions inside the set, also handed to the kernels as element numbers, so they must
    // match the order the constructor fills in.
    static constexpr int32_t kIndices = 0;
    static constexpr int32_t kWeights = 1;
    static constexpr int32_t kPalette = 2;

    // The types of the index and weight streams are left to SetElement because they differ from
    // test to test.
    VertexSet()
    {
        set.AddRef();
        ResizeStreams(set.mStreams, 3);
        set.mStreams[kIndices].mUsage = kUsageBlendIndex;
        set.mStreams[kWeights].mUsage = kUsageBlendWeight;
        set.mStreams[kPalette].mUsage = kUsageBoneMatrix;
        set.mStreams[kPalette].mType = kTypeBoneTransform;
        set.mStreams[kPalette].mDomain = kDomainBone;
    }

    void SetPalette(const std::vector<std::array<float, 12>>& bones)
    {
        // A bone is 12 floats, 48 bytes: three rows of four, with the translation last in each
        // row.
        EXPECT_TRUE(set.mStreams[kPalette].mData.Allocate(int64_t(bones.size()), 48));
        for (size_t i = 0; i < bones.size(); ++i)
            std::memcpy(set.mStreams[kPalette].mData.At(i), bones[i].data(), 48);
        // Run passes this member rather than the stream, so it has to be assigned once the palette
        // is allocated and filled.
        palette = set.mStreams[kPalette].mData;
    }
    void SetPositions(const std::vector<std::array<float, 3>>& values)
    {
        EXPECT_TRUE(positions.Allocate(int64_t(values.size()), 12));
        for (size_t i = 0; i < values.size(); ++i)
            std::memcpy(positions.At(i), values[i].data(), 12);
    }
    template <class T>
    void SetElement(int32_t element, int32_t type, const std::vector<std::vector<T>>& values)
    {
        // The type code is given apart from T because one T serves several codes: uint8_t backs
        // both kTypeUbyte4 and kTypeUbyte4N.
        RefSlot32& slot = set.mStreams[size_t(element)];
        slot.mType = type;
        // The first row sets the stride, so the rows must be equally long; two floats give 8
        // bytes, four bytes give 4. The empty check avoids reading values[0] of an empty list.
        const size_t width = values.empty() ? 0 : values[0].size();
        EXPECT_TRUE(slot.mData.Allocate(int64_t(values.size()), uint16_t(width * sizeof(T))));
        for (size_t i = 0; i < values.size(); ++i)
            std::memcpy(slot.mData.At(i), values[i].data(), width * sizeof(T));
    }
    // Runs the dispatcher over the tuples into pairs followed by two sentinel pairs.
    bool Run(std::vector<float>& out, int32_t variant, int32_t kind, const std::vector<VertexTuple>& tuples,
             const UVProjectionParams& params, float k, int32_t weightElement = kWeights)
    {
        // Refilling on each call keeps results of an earlier run from passing as new ones. One
        // tuple gives 6 floats: u, v and four sentinels.
        out.assign(2 * tuples.size() + 4, kSentinel);
        BakeSettings settings;
        settings.mCoordinateScale = k;
        // The index type isn't an argument here; the dispatcher finds it in the index element when
        // it is called.
        SkinProjectUVsFunction dispatch = GetSkinProjectUVsByIndexType(variant, kind);
        EXPECT_NE(dispatch, nullptr);
        return dispatch(out.data(), uint32_t(tuples.size()), set, tuples.data(), positions, normals, params, settings,
                        kIndices, weightElement, palette);
    }
};

// Row-major 3x4 matrix with a uniform scale, applied before the translation: Shift(2, 0, 0, 2)
// takes x = 1 to 2 * 1 + 2 = 4.
std::array<float, 12> Shift(float x, float y, float z, float scale = 1)
{
    return {scale, 0, 0, x, 0, scale, 0, y, 0, 0, scale, z};
}

// Goes through strtof because it accepts hexadecimal floats, which carry the exact bits; stream
// extraction into a float can't be relied on for that notation.
float Hex(std::istream& in)
{
    std::string word;
    in >> word;
    return std::strtof(word.c_str(), nullptr);
}

// Every kernel against the numpy model in tests/data (kernels_reference.py): random vertex sets
// of every weight kind and index encoding, projected by every variant.
TEST(ProjectionKernels, EveryKernelMatchesTheReferenceModel)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    ASSERT_NE(folder, nullptr);
    std::ifstream file(std::string(folder) + "/projection_kernels.txt");
    ASSERT_TRUE(file.good());
    std::string tag;
    int cases = 0;
    // The last dimension is the index type counted from kTypeUbyte4, which requires the three
    // accepted types to have consecutive codes.
    bool seen[kUVProjectionVariantCount][kUVWeightKindCount][3] = {};
    // The reads below follow the file's field order exactly. Most tags are read and dropped; a
    // slip in the order surfaces at the checks for "case" and "expected".
    while (file >> tag) {
        ASSERT_EQ(tag, "case");
        int32_t variant, kind, indexType;
        file >> variant >> kind >> indexType;
        SCOPED_TRACE(testing::Message() << "variant " << variant << " kind " << kind << " index type " << indexType);
        VertexSet v;
        size_t count, width;
        file >> tag;
        UVProjectionParams params;
        params.mScaleU = Hex(file);
        params.mScaleV = Hex(file);
        params.mOffsetA = Hex(file);
        params.mOffsetB = Hex(file);
        const float k = Hex(file);
        file >> tag >> count;
        std::vector<std::array<float, 12>> bones(count);
        for (auto& bone : bones)
            for (float& f : bone)
                f = Hex(file);
        v.SetPalette(bones);
        file >> tag >> count;
        std::vector<std::array<float, 3>> positions(count);
        for (auto& p : positions)
            for (float& f : p)
                f = Hex(file);
        v.SetPositions(positions);
        int32_t normalType;
        file >> tag >> count >> normalType;
        // Normals come either as three floats or as one packed 32-bit word, which is copied
        // unchanged.
        if (normalType == kTypeVector3) {
            ASSERT_TRUE(v.normals.Allocate(int64_t(count), 12));
            for (size_t i = 0; i < count; ++i) {
                // Braced initialisers are evaluated left to right, so the three reads happen in x,
                // y, z order.
                float n[3] = {Hex(file), Hex(file), Hex(file)};
                std::memcpy(v.normals.At(i), n, 12);
            }
        } else {
            ASSERT_TRUE(v.normals.Allocate(int64_t(count), 4));
            for (size_t i = 0; i < count; ++i) {
                uint32_t word;
                file >> word;
                std::memcpy(v.normals.At(i), &word, 4);
            }
        }
        file >> tag >> count >> width;
        if (kind == kWeightsUByte4N) {
            std::vector<std::vector<uint8_t>> weights(count, std::vector<uint8_t>(width));
            for (auto& w : weights)
                for (uint8_t& b : w) {
                    // Extracting straight into a uint8_t would read one character instead of a
                    // number, hence the detour through unsigned.
                    unsigned value;
                    file >> value;
                    b = uint8_t(value);
                }
            v.SetElement(VertexSet::kWeights, kTypeUbyte4N, weights);
        } else {
            std::vector<std::vector<float>> weights(count, std::vector<float>(width));
            for (auto& w : weights)
                for (float& f : w)
                    f = Hex(file);
            // For float weights the component count itself is stored as the type code, while Run
            // selects the kernel by kind.
            v.SetElement(VertexSet::kWeights, int32_t(width), weights);
        }
        file >> tag >> count >> width;
        if (indexType == kTypeUbyte4) {
            std::vector<std::vector<uint8_t>> indices(count, std::vector<uint8_t>(width));
            for (auto& s : indices)
                for (uint8_t& b : s) {
                    unsigned value;
                    file >> value;
                    b = uint8_t(value);
                }
            v.SetElement(VertexSet::kIndices, indexType, indices);
        } else {
            std::vector<std::vector<uint16_t>> indices(count, std::vector<uint16_t>(width));
            for (auto& s : indices)
                for (uint16_t& b : s)
                    file >> b;
            v.SetElement(VertexSet::kIndices, indexType, indices);
        }
        file >> tag >> count;
        std::vector<VertexTuple> tuples(count);
        for (VertexTuple& t : tuples)
            file >> t.mPosition >> t.mNormal >> t.mWeights >> t.mBlendIndices;
        file >> tag >> count;
        ASSERT_EQ(tag, "expected");
        ASSERT_EQ(count, tuples.size());

        // Taken before the run and compared after it: a kernel that shares these arrays while
        // working must give the shares back.
        const int32_t indexShares = v.set.mStreams[VertexSet::kIndices].mData.GetShareCount();
        const int32_t weightShares = v.set.mStreams[VertexSet::kWeights].mData.GetShareCount();
        std::vector<float> out;
        ASSERT_TRUE(v.Run(out, variant, kind, tuples, params, k));
        for (size_t i = 0; i < 2 * count; ++i) {
            const float expected = Hex(file);
            // The tolerance is absolute up to 1 and relative above: an expected 0.25 allows
            // 0.00002, an expected 100 allows 0.002.
            EXPECT_NEAR(out[i], expected, 2e-5f * std::fmax(1.0f, std::fabs(expected))) << "value " << i;
        }
        for (size_t i = 2 * count; i < out.size(); ++i)
            EXPECT_EQ(out[i], kSentinel) << "beyond the batch at " << i;
        EXPECT_EQ(v.set.mStreams[VertexSet::kIndices].mData.GetShareCount(), indexShares);
        EXPECT_EQ(v.set.mStreams[VertexSet::kWeights].mData.GetShareCount(), weightShares);

        // The kernel the dispatcher chose, called directly, writes the same pairs.
        std::vector<float> direct(out.size(), kSentinel);
        BakeSettings settings;
        settings.mCoordinateScale = k;
        ASSERT_TRUE(GetSkinProjectUVs(variant, kind, indexType)(direct.data(), uint32_t(count), v.set, tuples.data(),
                                                                v.positions, v.normals, params, settings,
                                                                VertexSet::kIndices, VertexSet::kWeights, v.palette));
        // Bitwise comparison over the whole buffer, so both routes must agree to the last bit and
        // leave the same four sentinels.
        EXPECT_EQ(std::memcmp(direct.data(), out.data(), out.size() * sizeof(float)), 0);
        seen[variant][kind][indexType - kTypeUbyte4] = true;
        ++cases;
    }
    // The count notices cases lost from the file, the flags below a combination that no case
    // covers.
    EXPECT_EQ(cases, 135);
    for (auto& byVariant : seen)
        for (auto& byKind : byVariant)
            for (bool one : byKind)
                EXPECT_TRUE(one);
}

// Numbers outside the tables, below or above, give null instead of a fallback kernel. kTypeUbyte4N
// is a weight type and is refused for indices.
TEST(ProjectionKernels, OnlyTheListedCombinationsExist)
{
    EXPECT_EQ(GetSkinProjectUVs(kUVProjectionVariantCount, kWeightsSingle, kTypeUbyte4), nullptr);
    EXPECT_EQ(GetSkinProjectUVs(kUVBox, kUVWeightKindCount, kTypeUbyte4), nullptr);
    EXPECT_EQ(GetSkinProjectUVs(kUVBox, kWeightsSingle, kTypeUbyte4N), nullptr);
    EXPECT_EQ(GetSkinProjectUVs(-1, kWeightsSingle, kTypeUbyte4), nullptr);
    EXPECT_EQ(GetSkinProjectUVsByIndexType(kUVBox, -1), nullptr);
    EXPECT_NE(GetSkinProjectUVs(kUVBoxPacked, kWeightsFloat4, kTypeShort4), nullptr);
}

TEST(ProjectionKernels, ChoicesOfTheCallers)
{
    // Types without a multi-weight kernel, including -1 for no weight element, fall back to the
    // single-bone kind.
    const std::pair<int32_t, UVWeightKind> kinds[] = {
        {-1, kWeightsSingle},         {kTypeFloat, kWeightsSingle},   {kTypeVector2, kWeightsFloat2},
        {kTypeVector3, kWeightsFloat3}, {kTypeVector4, kWeightsFloat4}, {kTypeUbyte4N, kWeightsUByte4N},
        {kTypeUbyte4, kWeightsSingle},
    };
    for (const auto& [type, kind] : kinds)
        EXPECT_EQ(ChooseWeightKind(type), kind) << type;
    // For the box the normal's type decides: float normals keep the variant, four-byte normals
    // switch to the packed one, and others give -1. The cylinder doesn't depend on it in this way
    // and passes through with type 0.
    EXPECT_EQ(ChooseProjectionVariant(kUVBox, kTypeVector3), kUVBox);
    EXPECT_EQ(ChooseProjectionVariant(kUVBox, kTypeUbyte4), kUVBoxPacked);
    EXPECT_EQ(ChooseProjectionVariant(kUVBox, kTypeVector4), -1);
    EXPECT_EQ(ChooseProjectionVariant(kUVCylinderY, 0), kUVCylinderY);
    EXPECT_EQ(ChooseProjectionVariant(8, kTypeVector3), -1);
}

// Planar XY with unit scales and no offsets shows the posed position: u = x, v = 1 - y.
TEST(ProjectionKernels, WeightsAndBoneNumbers)
{
    const UVProjectionParams planar{1, 1, 0, 0};
    std::vector<float> out;
    {
        // A single bone ignores a one-float weight element of 0.5 and blends with weight 1.
        VertexSet v;
        v.SetPalette({Shift(0, 0, 0), Shift(2, 0, 0, 2)});
        v.SetPositions({{1, 0.5f, 0}});
        // Stored indices are three times the palette entry, so 3 selects entry 1, which doubles
        // and then shifts by 2: x = 4, y = 1, hence v = 0.
        v.SetElement<uint8_t>(VertexSet::kIndices, kTypeUbyte4, {{3, 0, 0, 0}});
        v.SetElement<float>(VertexSet::kWeights, kTypeFloat, {{0.5f}});
        ASSERT_TRUE(v.Run(out, kUVPlanarXY, kWeightsSingle, {{0, 0, 0, 0, 0, 0}}, planar, 1));
        EXPECT_FLOAT_EQ(out[0], 2 * 1 + 2);
        EXPECT_FLOAT_EQ(out[1], 1 - 2 * 0.5f);
        // Element -1 means there are no weights; the result must equal the run that ignored them.
        ASSERT_TRUE(v.Run(out, kUVPlanarXY, kWeightsSingle, {{0, 0, 0, 0, 0, 0}}, planar, 1, -1));
        EXPECT_FLOAT_EQ(out[0], 4);
    }
    {
        // Two identical bones of weight 0.25 halve the posed position, translation included.
        VertexSet v;
        v.SetPalette({Shift(0, 0, 0), Shift(4, 6, 0)});
        v.SetPositions({{2, 2, 0}});
        // The division by three drops the remainder, so 3 and 5 both select entry 1. Weights
        // aren't normalised: their sum of 0.5 gives x = 3 and y = 4, hence v = -3.
        v.SetElement<uint8_t>(VertexSet::kIndices, kTypeUbyte4, {{3, 5, 0, 0}});
        v.SetElement<float>(VertexSet::kWeights, kTypeVector2, {{0.25f, 0.25f}});
        ASSERT_TRUE(v.Run(out, kUVPlanarXY, kWeightsFloat2, {{0, 0, 0, 0, 0, 0}}, planar, 1));
        EXPECT_FLOAT_EQ(out[0], 0.5f * (2 + 4));
        EXPECT_FLOAT_EQ(out[1], 1 - 0.5f * (2 + 6));
    }
    {
        // Two shorts with four float weights: bones three and four are palette entry 0.
        VertexSet v;
        v.SetPalette({Shift(10, 0, 0), Shift(0, 0, 0)});
        v.SetPositions({{1, 1, 0}});
        // Here 3 and 4 both give entry 1, the identity. The two missing indices count as 0 and
        // pick the entry shifted by 10, so x = 0.5 * 1 + 0.5 * 11 = 6.
        v.SetElement<uint16_t>(VertexSet::kIndices, kTypeShort2, {{3, 4}});
        v.SetElement<float>(VertexSet::kWeights, kTypeVector4, {{0.25f, 0.25f, 0.25f, 0.25f}});
        ASSERT_TRUE(v.Run(out, kUVPlanarXY, kWeightsFloat4, {{0, 0, 0, 0, 0, 0}}, planar, 1));
        EXPECT_FLOAT_EQ(out[0], 1 + 0.5f * 10);
        EXPECT_FLOAT_EQ(out[1], 0);
    }
    {
        // A stored 7 is bone 2; a byte 255 is bone 85. Four bytes of 255 weigh exactly 1.
        std::vector<std::array<float, 12>> bones(86, Shift(0, 0, 0));
        bones[2] = Shift(3, 0, 0);
        bones[85] = Shift(0, -7, 0);
        VertexSet v;
        v.SetPalette(bones);
        v.SetPositions({{0, 0, 0}});
        v.SetElement<uint8_t>(VertexSet::kIndices, kTypeUbyte4, {{7, 0, 0, 0}, {255, 255, 255, 255}});
        v.SetElement<uint8_t>(VertexSet::kWeights, kTypeUbyte4N, {{255, 0, 0, 0}, {0, 0, 0, 255}});
        // The second tuple uses index row 1, so 255 / 3 = 85 selects the bone that lowers y by 7:
        // v = 1 + 7 = 8.
        ASSERT_TRUE(v.Run(out, kUVPlanarXY, kWeightsSingle, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}}, planar, 1));
        EXPECT_FLOAT_EQ(out[0], 3);
        EXPECT_FLOAT_EQ(out[3], 1 + 7);
        ASSERT_TRUE(v.Run(out, kUVPlanarXY, kWeightsUByte4N, {{0, 0, 1, 1, 0, 0}}, planar, 1));
        // Compared exactly on purpose. Weight row 1 has its whole weight in the fourth byte, so
        // the fourth bone must be blended and 255 must become 1 without rounding.
        EXPECT_EQ(out[1], 1 + 7.0f);
    }
}

TEST(ProjectionKernels, CylinderAndRadialAngles)
{
    // 4 / 3.14159 as a float, times pi, worked out in extended precision (a script).
    constexpr float kHalfTurn = 4.0000033f;
    // Angles are scaled by 4 / 3.14159, so a half turn gives about 4 and a quarter turn about 2
    // before su and k apply.
    constexpr float kQuarterTurn = 2.0000017f;
    const float su = 0.5f, sv = 0.1f, k = 2;
    VertexSet v;
    v.SetPalette({Shift(0, 0, 0)});
    // With x as the axis, the angle is measured from +y in the y, z plane; the points lie at 0, a
    // half turn, two opposite quarter turns and on the axis itself.
    v.SetPositions({{5, 1, 0}, {5, -1, 0}, {5, 0, 1}, {5, 0, -1}, {5, 0, 0}});
    v.SetElement<uint8_t>(VertexSet::kIndices, kTypeUbyte4, {{0, 0, 0, 0}});
    std::vector<VertexTuple> tuples;
    // The normals array stays empty and the normal number is out of range, so these kernels must
    // work without fetching a normal.
    for (uint32_t i = 0; i < 5; ++i)
        tuples.push_back({i, 0xFFFFFFFFu, 0, 0, 0, 0});
    std::vector<float> out;
    ASSERT_TRUE(v.Run(out, kUVCylinderX, kWeightsSingle, tuples, {su, sv, 0, 0}, k, -1));
    EXPECT_EQ(out[0], 0);
    // Height along the axis sets v: (1 - 5 * 0.1) * 2 = 1, the same for all five points.
    EXPECT_FLOAT_EQ(out[1], (1 - 5 * sv) * k);
    EXPECT_FLOAT_EQ(out[2], kHalfTurn * su * k);
    EXPECT_FLOAT_EQ(out[4], kQuarterTurn * su * k);
    // The angle is unsigned: z = 1 and z = -1 fold onto the same u.
    EXPECT_EQ(out[6], out[4]);
    // No direction exists at this point, yet u must be 0 and not NaN.
    EXPECT_EQ(out[8], 0); // on the axis
    EXPECT_FLOAT_EQ(out[9], (1 - 5 * sv) * k);

    // Radial: v falls with the distance from the axis point, whatever z.
    VertexSet r;
    r.SetPalette({Shift(0, 0, 0)});
    // The offsets passed below put the centre at (1, 1), so the distances are 1, 2, 0 and 3, and v
    // is 1.8, 1.6, 2 and 1.4.
    r.SetPositions({{2, 1, 0}, {3, 1, 7}, {1, 1, -4}, {1, 4, 0}});
    r.SetElement<uint8_t>(VertexSet::kIndices, kTypeUbyte4, {{0, 0, 0, 0}});
    // Drops the fifth tuple, whose position number 4 would lie beyond the four positions of r.
    tuples.resize(4);
    ASSERT_TRUE(r.Run(out, kUVRadialXY, kWeightsSingle, tuples, {su, sv, 1, 1}, k, -1));
    EXPECT_FLOAT_EQ(out[1], (1 - sv * 1) * k);
    EXPECT_FLOAT_EQ(out[3], (1 - sv * 2) * k);
    EXPECT_FLOAT_EQ(out[5], 1 * k);
    EXPECT_FLOAT_EQ(out[7], (1 - sv * 3) * k);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[4], 0);
    // (1, 4) lies straight along +y from the centre, a quarter turn from +x: u is about 2 * 0.5 *
    // 2 = 2.
    EXPECT_FLOAT_EQ(out[6], kQuarterTurn * su * k);
}

TEST(ProjectionKernels, DispatcherRefusesOtherIndexTypesAndEmptyBatchesKeepCounts)
{
    VertexSet v;
    v.SetPalette({Shift(0, 0, 0)});
    v.SetPositions({{1, 2, 3}});
    // Four normalised bytes have the size of a valid index element but not its type, so the type
    // code alone must cause the refusal.
    v.SetElement<uint8_t>(VertexSet::kIndices, kTypeUbyte4N, {{0, 0, 0, 0}});
    v.SetElement<float>(VertexSet::kWeights, kTypeVector2, {{1, 0}});
    std::vector<float> out;
    for (int32_t variant = 0; variant < kUVProjectionVariantCount; ++variant) {
        // A refusal returns false and must come before the first write: all 6 floats, the pair's
        // own included, keep the sentinel.
        EXPECT_FALSE(v.Run(out, variant, kWeightsFloat2, {{0, 0, 0, 0, 0, 0}}, {1, 1, 0, 0}, 1));
        for (float f : out)
            EXPECT_EQ(f, kSentinel);
    }
    // The type code changes but the data still has 4 bytes per row, too few for four shorts; that
    // is acceptable here because the batch below has no vertex to read.
    v.set.mStreams[VertexSet::kIndices].mType = kTypeShort4;
    const int32_t indexShares = v.set.mStreams[VertexSet::kIndices].mData.GetShareCount();
    const int32_t weightShares = v.set.mStreams[VertexSet::kWeights].mData.GetShareCount();
    // An empty batch counts as success, unlike a refused type, and out then consists of the four
    // sentinels.
    EXPECT_TRUE(v.Run(out, kUVBox, kWeightsFloat2, {}, {1, 1, 0, 0}, 1));
    for (float f : out)
        EXPECT_EQ(f, kSentinel);
    EXPECT_EQ(v.set.mStreams[VertexSet::kIndices].mData.GetShareCount(), indexShares);
    EXPECT_EQ(v.set.mStreams[VertexSet::kWeights].mData.GetShareCount(), weightShares);
}

} // namespace
