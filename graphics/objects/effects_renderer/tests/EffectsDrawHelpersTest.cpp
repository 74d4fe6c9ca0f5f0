/*
 * Checks the small calculations behind drawing: the table-based sine and cosine, box transforms,
 * vector packing, sort keys and the shared quad index buffer. Most tests compare a result with
 * numbers worked out by hand. The sine and sort key tests run seeded random values against a
 * slower reference, so a failure repeats on the next run. The quad buffer test uses the renderer
 * fixture and pairs its acquires with releases.
 */
#include "graphics/objects/effects_renderer/tests/EffectsRendererFixture.h"

namespace {

using namespace Plexa;
using namespace EffectsTest;

TEST(EffectsDrawHelpersTest, FastSinCosIsWithinTheSecondOrderBoundOfTheLibrary)
{
    float s = 0, c = 0;
    // Table angles lie pi/8 apart, so pi/2 and -pi fall on entries and must come out nearly exact.
    FastSinCos(float(M_PI / 2), s, c);
    EXPECT_NEAR(s, 1.0f, 1e-6f);
    EXPECT_NEAR(c, 0.0f, 1e-6f);
    FastSinCos(float(-M_PI), s, c);
    EXPECT_NEAR(s, 0.0f, 1e-6f);
    EXPECT_NEAR(c, -1.0f, 1e-6f);
    // Between table angles the remainder is at most pi/16: the error is below r^3/6.
    const double bound = std::pow(M_PI / 16.0, 3) / 6.0 + 1e-6;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-20.0f, 20.0f);
    for (int i = 0; i < 2000; ++i) {
        const float x = angle(random);
        FastSinCos(x, s, c);
        ASSERT_NEAR(s, std::sin(double(x)), bound) << x;
        ASSERT_NEAR(c, std::cos(double(x)), bound) << x;
    }
}

TEST(EffectsDrawHelpersTest, BoxesMoveByScaleAndPositionAndEmptyBoxesStayEmpty)
{
    float box[6] = {1, 2, 3, 3, 4, 5};
    Transform transform;
    transform.mScale = 2.0f;
    transform.mPosition[0] = 10.0f;
    transform.mFlags = Transform::kFlagScale | Transform::kFlagPosition;
    TransformBoxByTransform(box, transform);
    // Scale comes before position: x runs from 1 * 2 + 10 = 12 to 3 * 2 + 10 = 16, while y and z
    // are just doubled.
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{12, 4, 6, 16, 8, 10}));
    float empty[6];
    MakeEmptyBox(empty);
    TransformBoxByTransform(empty, transform);
    EXPECT_TRUE(IsEmptyBox(empty));
    // Doubling this value would overflow to minus infinity, so finding it unchanged shows that the
    // transform leaves an empty box alone.
    EXPECT_EQ(empty[3], -3.402823e38f);
    // A quarter turn about z: x goes to y; the box (0..2, 0..1, 0..1) becomes (-1..0, 0..2).
    Transform turned;
    turned.mFlags = Transform::kFlagRotation;
    // Each group of three elements is the image of an axis: x becomes (0, 1, 0) and y becomes (-1,
    // 0, 0). The box's x extent 0..2 thus turns into y 0..2, and y 0..1 into x -1..0.
    turned.mRotation.m[0] = 0, turned.mRotation.m[1] = 1, turned.mRotation.m[3] = -1, turned.mRotation.m[4] = 0;
    float unit[6] = {0, 0, 0, 2, 1, 1};
    TransformBoxByTransform(unit, turned);
    EXPECT_EQ(std::vector<float>(unit, unit + 6), (std::vector<float>{-1, 0, 0, 0, 2, 1}));
}

TEST(EffectsDrawHelpersTest, UnitVectorsPackToRoundedBytes)
{
    // The length of 2 is normalised away first. A component c then becomes (c + 1) * 127, with x
    // in the lowest byte and w in the highest.
    const float x[3] = {2, 0, 0};
    // (1, 0, 0) and w -1: 254, 127, 127, 0.
    EXPECT_EQ(PackUnitVector(x, -1.0f), 0x007F7FFEu);
}

TEST(EffectsDrawHelpersTest, SortKeysOrderLikeTheirPriorityAndValuePairs)
{
    // The keys sorted descending give the same order as the (priority, value) pairs sorted
    // descending, negative values after the non-negative ones of their priority.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> priority(-8, 7);
    std::uniform_real_distribution<float> distance(0.0f, 1.0e4f), offset(-3.0f, 3.0f);
    struct Entry
    {
        int p;
        float v;
        uint32_t key;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < 500; ++i) {
        const int p = priority(random);
        const float d2 = distance(random), o = i % 5 == 0 ? offset(random) : 0.0f;
        // The value the key is expected to encode. Without an offset it is d2 itself; with d2 =
        // 100 and o = -2 it is (200 - 2) * -2 + 100 = -296, which sorts behind the non-negative
        // values of its priority.
        const float v = (2.0f * d2 + o) * o + d2;
        entries.push_back({p, v, ParticleSortKey(p, d2, o)});
    }
    std::vector<Entry> byKey = entries, byPair = entries;
    std::stable_sort(byKey.begin(), byKey.end(), [](const Entry& a, const Entry& b) { return a.key > b.key; });
    std::stable_sort(byPair.begin(), byPair.end(), [](const Entry& a, const Entry& b) {
        return a.p != b.p ? a.p > b.p : a.v > b.v;
    });
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(byKey[i].p, byPair[i].p) << i;
        // Keys drop the low four bits: values that close may swap.
        EXPECT_NEAR(byKey[i].v, byPair[i].v, std::fabs(byPair[i].v) * 1e-5f + 1e-30f) << i;
    }
}

TEST_F(EffectsRendererTest, TheThirdQuadBufferAcquireAfterTwoReleasesRebuildsIt)
{
    Materials::IQuadIndexBuffer& shared = Materials::SharedQuadIndexBuffer();
    ASSERT_NE(shared.Acquire(), nullptr);
    ASSERT_NE(shared.Acquire(), nullptr);
    // Both uses are given back here, so the next acquire has to supply a filled buffer again.
    shared.Release();
    shared.Release();
    tz::graphics::IndexBuffer* quads = shared.Acquire();
    ASSERT_NE(quads, nullptr);
    void* data = nullptr;
    ASSERT_EQ(quads->D3DBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // A quad takes six indices and four vertices, so index 6 opens the second quad at vertex 4.
    EXPECT_EQ(static_cast<const uint16_t*>(data)[6], 4);
    quads->D3DBuffer()->Unlock();
    shared.Release();
}

} // namespace
