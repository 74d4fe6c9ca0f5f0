/*
 * Checks the keyframe scheme registry, the key layout arithmetic and the interpolation of the two
 * built-in schemes. Schemes are found by id and then called through their function members with a
 * codec, a layout and a record. The raw codec covers the direct float path, and a local 16-bit
 * codec covers the path that decodes into scratch space. The registry is shared by the tests, so
 * the fixture registers the built-in schemes around each one.
 */
#include "AnimationTestData.h"

#include "platform/src/animation/ValueCodec.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tz::anim;

namespace {

// A test codec: scalars stored as 16-bit integers, rotations raw.
void DecodeShort(float* dst, const void* src)
{
    int16_t v;
    // The key is a plain byte pointer here, so memcpy reads the component without asking for
    // alignment. The value is only widened; scale and offset are applied by the scheme.
    std::memcpy(&v, src, 2);
    *dst = float(v);
}
const ValueCodec kShortCodec{7,          2,          16,      2, 16, nullptr, DecodeShort, nullptr,
                             GetRawCodec()->DecodeRotation, nullptr, nullptr, nullptr};

// The registry keeps the pointers it is given, and the registry test hands it elements of a local
// vector. Registering the built-in schemes again in TearDown follows that vector's end.
class KeyframeSchemeTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterBuiltInSchemes(); }
    void TearDown() override { RegisterBuiltInSchemes(); }
};

} // namespace

TEST_F(KeyframeSchemeTest, RegistryRefusesDuplicatesAndASeventeenthScheme)
{
    EXPECT_EQ(FindKeyframeScheme(1), GetRotationTranslationScheme());
    EXPECT_EQ(FindKeyframeScheme(3), GetGenericScheme());
    EXPECT_EQ(FindKeyframeScheme(2), nullptr);
    KeyframeScheme same = *GetGenericScheme();
    // The copy has a new address but the same id, and the id alone is enough for a refusal.
    EXPECT_EQ(RegisterKeyframeScheme(&same), 0);
    std::vector<KeyframeScheme> extra(15, *GetGenericScheme());
    for (uint32_t i = 0; i < 15; ++i)
        extra[i].id = 100 + i;
    // Two built-in schemes plus these 14 make 16; the fifteenth extra would be the seventeenth
    // entry and gets 0.
    for (uint32_t i = 0; i < 14; ++i)
        EXPECT_EQ(RegisterKeyframeScheme(&extra[i]), 1);
    EXPECT_EQ(RegisterKeyframeScheme(&extra[14]), 0);
    EXPECT_EQ(FindKeyframeScheme(113), &extra[13]);
    EXPECT_EQ(FindValueCodec(0), GetRawCodec());
    EXPECT_EQ(FindValueCodec(7), nullptr);
}

TEST_F(KeyframeSchemeTest, KeySizesAlignmentsAndScratch)
{
    const ValueCodec* raw = GetRawCodec();
    KeyframeScheme* g = GetGenericScheme();
    KeyframeScheme* rt = GetRotationTranslationScheme();
    struct Case
    {
        KeyframeScheme* scheme;
        const ValueCodec* codec;
        // Size is the values plus a 4-byte time, rounded up to the alignment. Raw layout (1,3)
        // takes 16 + 12 + 4 = 32 and (2,0) takes 32 + 4 = 36, rounded to 48. Three shorts take 6 +
        // 4 = 10, and their scratch of 24 bytes holds three decoded floats for each of two keys.
        uint32_t layout, flags, size, alignment, scratch;
    } cases[] = {
        {g, raw, MakeLayout(1, 3), 0, 32, 16, 0},  {g, raw, MakeLayout(1, 3), 1, 48, 16, 0},
        {g, raw, MakeLayout(0, 2), 0, 12, 4, 0},   {g, raw, MakeLayout(2, 0), 0, 48, 16, 0},
        {g, raw, MakeLayout(0, 0), 0, 4, 0, 0},    {g, &kShortCodec, MakeLayout(0, 3), 0, 10, 2, 24},
        {rt, raw, MakeLayout(1, 1), 0, 32, 16, 0}, {rt, raw, MakeLayout(1, 1), 1, 48, 16, 0},
        {rt, raw, MakeLayout(0, 1), 0, 16, 16, 0}, {rt, raw, MakeLayout(1, 0), 0, 32, 16, 0},
        {rt, &kShortCodec, MakeLayout(0, 1), 0, 10, 2, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(c.scheme->GetKeyFrameSize(c.layout, c.flags, c.codec), c.size);
        EXPECT_EQ(c.scheme->GetAlignment(c.layout, c.codec), c.alignment);
        EXPECT_EQ(c.scheme->GetScratchSize(c.layout, c.codec), c.scratch);
    }
}

TEST_F(KeyframeSchemeTest, GenericAndRotationTranslationInterpolation)
{
    const float s = std::sqrt(0.5f);
    // Generic: rotation identity -> 90 degrees about z, translation (0,0,0) -> (10,20,30).
    alignas(16) float a[8] = {0, 0, 0, 1, 0, 0, 0, 1.0f};
    alignas(16) float b[8] = {0, 0, s, s, 10, 20, 30, 3.0f};
    const void* keys[2] = {a, b};
    const uint32_t record[3] = {0, 32, MakeLayout(1, 3)};
    alignas(16) float out[8] = {};
    // Time 2 lies halfway between the key times 1 and 3, stored at byte 28. The rotation is then
    // 45 degrees, whose quaternion holds the sine and cosine of half that angle, pi/8.
    GetGenericScheme()->Interpolate(out, keys, 28, 2.0f, GetRawCodec(), record);
    EXPECT_NEAR(out[2], std::sin(3.14159265f / 8), 1e-5f);
    EXPECT_NEAR(out[3], std::cos(3.14159265f / 8), 1e-5f);
    EXPECT_NEAR(out[4], 5, 1e-5f);
    EXPECT_NEAR(out[6], 15, 1e-5f);
    // A codec other than the raw one leaves the output untouched.
    float before[8];
    std::memcpy(before, out, sizeof out);
    GetGenericScheme()->Interpolate(out, keys, 28, 1.5f, &kShortCodec, record);
    EXPECT_EQ(std::memcmp(before, out, sizeof out), 0);
    // Two keys at one time give the earlier key, not a division by zero.
    b[7] = 1.0f;
    GetGenericScheme()->Interpolate(out, keys, 28, 1.0f, GetRawCodec(), record);
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[3], 1.0f);

    // Scheme 1, raw: one rotation and a four-float translation (time at +28).
    b[7] = 3.0f;
    const uint32_t rtRecord[9] = {0, 32, MakeLayout(1, 1)};
    // The weight is (1.5 - 1) / (3 - 1) = 0.25, so x is 2.5 and y is 5. The later key needs its
    // time back at 3 for this.
    GetRotationTranslationScheme()->Interpolate(out, keys, 28, 1.5f, GetRawCodec(), rtRecord);
    EXPECT_NEAR(out[4], 2.5f, 1e-5f);
    EXPECT_NEAR(out[5], 5.0f, 1e-5f);
    // Scheme 1, another codec: 16-bit components scaled and offset; w kept.
    alignas(16) uint8_t ka[32] = {}, kb[32] = {};
    std::memcpy(ka, a, 16);
    std::memcpy(kb, b, 16);
    const int16_t ta[3] = {0, 10, 20}, tb[3] = {100, 30, 20};
    std::memcpy(ka + 16, ta, 6);
    std::memcpy(kb + 16, tb, 6);
    const float t0 = 0, t1 = 2;
    // The times sit right after 16 bytes of rotation and 6 of shorts. Offset 22 is not a multiple
    // of 4, hence memcpy instead of a float store.
    std::memcpy(ka + 22, &t0, 4);
    std::memcpy(kb + 22, &t1, 4);
    uint32_t record7[9] = {0, 24, MakeLayout(1, 1)};
    // Pairs of offset and scale, one per component. Halfway between the keys x is 50 * 0.5 + 1 =
    // 26, y is 20 * 1 + 2 = 22 and z is 20 * 2 - 1 = 39.
    const float scale[6] = {1, 0.5f, 2, 1, -1, 2};
    std::memcpy(record7 + 3, scale, sizeof scale);
    const void* keys7[2] = {ka, kb};
    out[7] = 42;
    GetRotationTranslationScheme()->Interpolate(out, keys7, 22, 1.0f, &kShortCodec, record7);
    EXPECT_NEAR(out[4], 50 * 0.5f + 1, 1e-4f);
    EXPECT_NEAR(out[5], 20 * 1 + 2, 1e-4f);
    EXPECT_NEAR(out[6], 20 * 2 - 1, 1e-4f);
    EXPECT_EQ(out[7], 42.0f);
}
