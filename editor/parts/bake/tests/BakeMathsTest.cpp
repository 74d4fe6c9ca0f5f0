/*
 * Checks the bake's maths helpers against values worked out by hand: packed normals, box
 * projection, skinning, tuple order, box tests, and the small matrix and property helpers. The
 * last test watches the share counts of RefCountedArray, the view type that the palette and normal
 * tests also use. Each test builds its own data, so they can run in any order.
 */
#include "editor/parts/bake/BakeMaths.h"

#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Matrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A palette of bones, each twelve floats row by row.
RefCountedArray MakePalette(const std::vector<std::array<float, 12>>& bones)
{
    // Each bone is one element of 48 bytes, twelve 4-byte floats, and its place in the list is the
    // bone number.
    RefCountedArray palette;
    // An ASSERT macro returns without a value, so it can't be used in this function; EXPECT can.
    EXPECT_TRUE(palette.Allocate(int64_t(bones.size()), 48));
    for (size_t i = 0; i < bones.size(); ++i)
        std::memcpy(palette.At(i), bones[i].data(), 48);
    return palette;
}

TEST(PackedNormals, BytesDecodeOnceRounded)
{
    // b x 0.007874016f - 1 in exact arithmetic, rounded once to a float (worked out apart).
    struct Case
    {
        uint32_t word;
        float expected[3];
        uint32_t returned;
    };
    // The lowest byte is x, the next y and the third z. Byte 0xff decodes to slightly more than 1
    // and is not clamped.
    const Case cases[] = {
        {0x007f7f7fu, {-3.7252903e-09f, -3.7252903e-09f, -3.7252903e-09f}, 0x7f},
        {0x00fefefeu, {1.0f, 1.0f, 1.0f}, 0xfe},
        {0x00ffffffu, {1.007874f, 1.007874f, 1.007874f}, 0xff},
        {0xff00fe7fu, {-3.7252903e-09f, 1.0f, -1.0f}, 0x00},
    };
    for (const Case& c : cases) {
        float out[3];
        // The return value is the raw z byte: the last case returns 0x00 although its top byte is
        // 0xff.
        EXPECT_EQ(DecodePackedNormal(c.word, out), c.returned);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << std::hex << c.word << " axis " << i;
    }
    // Exact at the ends.
    float ends[3];
    DecodePackedNormal(0x0000fe00u, ends);
    EXPECT_EQ(ends[0], -1.0f);
    EXPECT_EQ(ends[1], 1.0f);

    RefCountedArray view;
    ASSERT_TRUE(view.Allocate(2, 4));
    // Written to element 1, not 0, so the read also proves that the index is honoured. The bytes
    // 00, 7f, fe from the bottom up give about -1, 0, 1.
    const uint32_t word = 0x00fe7f00u;
    std::memcpy(view.At(1), &word, 4);
    float read[3];
    ReadPackedNormal(read, view, 1);
    EXPECT_EQ(read[0], -1.0f);
    EXPECT_NEAR(read[1], 0.0f, 1e-8f);
    EXPECT_EQ(read[2], 1.0f);
}

TEST(ProjectBoxUV, FacesByDominantAxis)
{
    // Three different coordinates show by the result which axis went into u and which into v.
    const float p[3] = {2, 3, 5};
    const UVProjectionParams params{0.5f, 0.25f, 100, 100}; // the offsets take no part
    BakeSettings settings;
    settings.mCoordinateScale = 2;
    struct Case
    {
        float normal[3];
        float u, v;
    };
    // In the first case x and y tie, so u is (3 - 2) x 0.5 x 2 = 1 and v is -10 x 0.25 x 2 = -5.
    const Case cases[] = {
        {{1, 1, 0}, (3 - 2) * 0.5f * 2, -(2 * 5) * 0.25f * 2},  // both faces add
        {{-0.9f, 0.1f, 0.2f}, -3 * 0.5f * 2, -5 * 0.25f * 2},  // x face: (y sx, -z)
        {{0.1f, -0.9f, 0.2f}, 2 * 0.5f * 2, -5 * 0.25f * 2},   // y face: (-x sy, -z)
        {{0.1f, 0.2f, -0.9f}, 2 * 0.5f * 2, 3 * 0.25f * 2},    // z face: (x, -y sz)
        {{0, 0, 0}, 2 * 0.5f * 2, 0},                           // zero normal: every axis ties
    };
    for (const Case& c : cases) {
        float uv[2];
        // The function returns its output pointer.
        EXPECT_EQ(ProjectBoxUV(uv, p, c.normal, params, settings), uv);
        EXPECT_FLOAT_EQ(uv[0], c.u) << c.normal[0] << " " << c.normal[1] << " " << c.normal[2];
        // Adding 0.0f turns a negative zero into a positive one.
        EXPECT_FLOAT_EQ(uv[1] + 0.0f, c.v) << c.normal[0] << " " << c.normal[1] << " " << c.normal[2];
    }
}

TEST(SkinVertex, BlendsBonesWithoutRenormalising)
{
    const std::array<float, 12> bone = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 2, 3}; // a turn, a stretch, a shift
    const std::array<float, 12> other = {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0};
    // The order sets the numbers: other is bone 0 and bone is bone 1.
    const RefCountedArray palette = MakePalette({other, bone});
    const float p[3] = {1, 2, 3};
    const float n[3] = {0, 0, 1};

    float onePos[3], oneNor[3];
    const float one[1] = {1};
    const uint32_t b1[1] = {1};
    EXPECT_EQ(SkinVertex1(onePos, oneNor, p, n, one, b1, palette), onePos);
    // Each row is a dot product with p plus the row's fourth float: x = -2 + 1 = -1, y = 1 + 2 =
    // 3, z = 2 x 3 + 3 = 9.
    EXPECT_FLOAT_EQ(onePos[0], -2 + 1);
    EXPECT_FLOAT_EQ(onePos[1], 1 + 2);
    EXPECT_FLOAT_EQ(onePos[2], 6 + 3);
    EXPECT_FLOAT_EQ(oneNor[2], 2); // not renormalised, no translation

    float twoPos[3], twoNor[3];
    const float halves[2] = {0.5f, 0.5f};
    // Two halves of the same bone must equal that bone at full weight.
    const uint32_t b2[2] = {1, 1};
    SkinVertex2(twoPos, twoNor, p, n, halves, b2, palette);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(twoPos[i], onePos[i]);
        EXPECT_FLOAT_EQ(twoNor[i], oneNor[i]);
    }

    // Four bones: 0.25 of the shift by 10 and 0.75 of the bone.
    float fourPos[3], fourNor[3];
    const float w4[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    const uint32_t b4[4] = {0, 1, 1, 1};
    SkinVertex4(fourPos, fourNor, p, n, w4, b4, palette);
    // Bone 0 moves p to (11, 2, 3) and bone 1 to (-1, 3, 9), so x is 2.75 - 0.75 = 2.
    EXPECT_FLOAT_EQ(fourPos[0], 0.25f * (1 + 10) + 0.75f * -1);
    EXPECT_FLOAT_EQ(fourPos[1], 0.25f * 2 + 0.75f * 3);
    EXPECT_FLOAT_EQ(fourPos[2], 0.25f * 3 + 0.75f * 9);
}

TEST(VertexTuples, NormalThenPositionThenIndicesThenWeights)
{
    // The fifth word is the slot, used below to name the tuples. 0xFFFFFFFF as the second word
    // must sort last, which holds only for an unsigned comparison.
    std::vector<VertexTuple> tuples = {
        {5, 2, 0, 0, 1, 0}, {1, 2, 9, 0, 2, 0}, {1, 2, 3, 0, 3, 0}, {0, 0xFFFFFFFFu, 0, 0, 4, 0},
        {9, 1, 0, 0, 5, 0}, {1, 2, 0, 1, 6, 0},
    };
    SortVertexTuples(tuples.data(), tuples.data() + tuples.size());
    std::vector<uint32_t> slots;
    for (const VertexTuple& t : tuples)
        slots.push_back(t.mSlot);
    // The second word decides first, then the first, the fourth and the third. Slot 6 follows
    // slots 3 and 2 because its fourth word is 1, although its third word is the smallest of them.
    EXPECT_EQ(slots, (std::vector<uint32_t>{5, 3, 2, 6, 1, 4}));
    // The carried words take no part.
    EXPECT_FALSE(VertexTupleLess({1, 2, 3, 4, 0, 0}, {1, 2, 3, 4, 9, 9}));
    // Tested both ways round: neither being less makes the two tuples equivalent to the sort.
    EXPECT_FALSE(VertexTupleLess({1, 2, 3, 4, 9, 9}, {1, 2, 3, 4, 0, 0}));
}

TEST(BakeGeometry, BoxesOverlapWhenTheyTouch)
{
    // Boxes are the minimum x, y, z followed by the maximum x, y, z.
    const float a[6] = {0, 0, 0, 1, 1, 1};
    const float face[6] = {1, 0, 0, 2, 1, 1};
    const float apart[6] = {1.001f, 0, 0, 2, 1, 1};
    const float corner[6] = {1, 1, 1, 2, 2, 2};
    // Both boxes have x = 1 in common, so touching counts as overlap, whichever box comes first; a
    // gap of 0.001 does not.
    EXPECT_TRUE(BoxesOverlap(a, face));
    EXPECT_TRUE(BoxesOverlap(face, a));
    EXPECT_TRUE(BoxesOverlap(a, corner));
    EXPECT_FALSE(BoxesOverlap(a, apart));
}

TEST(BakeGeometry, HorizontalReach)
{
    const float first[][6] = {
        {-3, 0, 0, 1, 1, 2},    // spans 1 +- 0.05: reach 3
        {0, 0, 0.98f, 9, 0, 2}, // starts above 0.95: ignored
        {0, 0, -2, 7, 0, -0.5f} // below the ground: ignored
    };
    const float second[][6] = {
        {0, -4, 0, 0, 0, 1},   // reaches h: 4
        {0, 0, 0, 8, 0, 0.99f} // below h
    };
    // Starting from 9 proves that the function writes both results even when they are 0.
    float out[2] = {9, 9};
    GetHorizontalReachAt(out, first, 3, second, 2, 1.0f);
    // The reach is a distance, so the minimum x of -3 counts as 3; the ignored boxes would have
    // given 9 or 7.
    EXPECT_FLOAT_EQ(out[0], 3);
    EXPECT_FLOAT_EQ(out[1], 4);
    // An empty list on either side sets both results to 0, even though the other list holds a box
    // that reaches h.
    GetHorizontalReachAt(out, nullptr, 0, second, 2, 1.0f);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    out[0] = out[1] = 9;
    GetHorizontalReachAt(out, first, 3, nullptr, 0, 1.0f);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST(BakeGeometry, ScaleMatrixAndIntegerProperty)
{
    Matrix3 m;
    for (int i = 0; i < 9; ++i)
        m.m[i] = float(i + 1);
    Matrix3 out;
    ScaleMatrix3(out, m, -0.5f);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(out.m[i], -0.5f * float(i + 1));

    // A null list is accepted and gives the default.
    EXPECT_EQ(GetInt32OrDefault(nullptr, 0x1234, 7), 7);
    cPropertyList* list = new cPropertyList;
    // The test holds its own reference while it uses the list, and the Release at the end gives it
    // back.
    list->AddRef();
    ZoVariant value;
    value.SetInt32(-42);
    ASSERT_TRUE(list->SetProperty(0x1234, value));
    ZoVariant other;
    other.SetFloat(3.5f);
    ASSERT_TRUE(list->SetProperty(0x99, other));
    EXPECT_EQ(GetInt32OrDefault(list, 0x1234, 7), -42);
    // The stored float 3.5 is not converted; a property of another type counts as absent.
    EXPECT_EQ(GetInt32OrDefault(list, 0x99, 7), 7); // another type
    EXPECT_EQ(GetInt32OrDefault(list, 0x55, 7), 7);
    list->Release();
}

TEST(ElementViews, SelfAssignmentAndCopiesKeepCounts)
{
    RefCountedArray view;
    ASSERT_TRUE(view.Allocate(4, 12));
    EXPECT_EQ(view.GetShareCount(), 1);
    RefCountedArray& alias = view;
    // Assigning a view to itself must not drop its only share, which would free the data it is
    // about to keep.
    view = alias;
    EXPECT_EQ(view.GetShareCount(), 1);
    {
        RefCountedArray copy(view);
        EXPECT_EQ(view.GetShareCount(), 2);
        // The copy already shares this data, so taking a share and dropping one leaves the count
        // at 2.
        copy = view;
        EXPECT_EQ(view.GetShareCount(), 2);
        RefCountedArray other;
        ASSERT_TRUE(other.Allocate(1, 4));
        copy = other; // takes the new owner, drops the old
        EXPECT_EQ(view.GetShareCount(), 1);
        EXPECT_EQ(other.GetShareCount(), 2);
    }
    // Leaving the block destroyed copy and other, neither of which still held a share of this
    // data.
    EXPECT_EQ(view.GetShareCount(), 1);
}

} // namespace
