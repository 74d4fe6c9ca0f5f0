/*
 * Checks how vertex attributes are blended between two sources, comparing results as 32-bit words
 * or as floats. One test runs a table through InterpolateAttribute, where usage and type choose
 * the rule; the other passes the mode directly to the float and colour functions.
 */
#include "graphics/mesh/cut/AttributeInterpolation.h"

#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using OV::InterpolateAttribute;

struct Case
{
    const char* name;
    int32_t usage;
    int32_t type;
    float t;
    // Raw words of the two sources, with t as the weight of b: position x from 0 to 4 at t = 0.25
    // gives 1.
    std::vector<uint32_t> a, b;
    std::vector<uint32_t> expected; // the result's words; the result starts as 0xEEEEEEEE words
};

// Gives the bit pattern of a float, so that float and integer rows can share one table of words.
uint32_t F(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Fills the result before each call; a row that expects it back checks that nothing was written.
constexpr uint32_t kUntouched = 0xEEEEEEEE;

TEST(AttributeInterpolation, EachUsageAndTypeBlendsByItsRule)
{
    // The opposite normals meet at a midpoint of length zero, which cannot be normalised, so that
    // row expects plain zeros. The blend index rows at 0.5 and 0.51 pin down the tie: exactly one
    // half still takes a.
    const Case cases[] = {
        // One 32-bit number, not per channel: 0.5 x 255 + 0.5 x 65280 = 32767.5.
        {"colour as one number", kUsageColor, kTypeColorU32, 0.5f, {0x000000FF}, {0x0000FF00}, {0x00007FFF}},
        {"position linear", kUsagePosition, kTypeVector3, 0.25f, {F(0), F(0), F(0)}, {F(4), F(8), F(-4)},
         {F(1), F(2), F(-1)}},
        {"texture coordinates linear", kUsageTexCoord, kTypeVector2, 0.75f, {F(0), F(1)}, {F(1), F(0)},
         {F(0.75f), F(0.25f)}},
        // (0.5, 0.5, 0) / sqrt(0.5).
        {"normal normalised", kUsageNormal, kTypeVector3, 0.5f, {F(1), F(0), F(0)}, {F(0), F(1), F(0)},
         {F(0.70710677f), F(0.70710677f), F(0)}},
        // (1, 1, 1, 1) / 2: all four components together.
        {"tangent of four normalised", kUsageTangent, kTypeVector4, 0.5f, {F(2), F(0), F(2), F(0)},
         {F(0), F(2), F(0), F(2)}, {F(0.5f), F(0.5f), F(0.5f), F(0.5f)}},
        {"opposite normals stay zero", kUsageNormal, kTypeVector3, 0.5f, {F(1), F(0), F(0)}, {F(-1), F(0), F(0)},
         {F(0), F(0), F(0)}},
        {"blend indices at one half take a", kUsageBlendIndex, kTypeUbyte4, 0.5f, {0x03060900}, {0x0C0F1215},
         {0x03060900}},
        {"blend indices past one half take b", kUsageBlendIndex, kTypeUbyte4, 0.51f, {0x03060900}, {0x0C0F1215},
         {0x0C0F1215}},
        {"blend weights of four shorts", kUsageBlendWeight, kTypeShort4N, 0.7f, {1, 2}, {3, 4}, {3, 4}},
        {"material id nearest", kUsageMaterialId, kTypeInt32, 0.4f, {7}, {9}, {7}},
        {"packed coordinates take the nearest", kUsageTexCoord, kTypeShort2, 0.6f, {0x00010002}, {0x00030004},
         {0x00030004}},
        // -1.5 truncated toward zero.
        {"int32 linear truncates", kUsageColor, kTypeInt32, 0.5f, {uint32_t(-3)}, {0}, {uint32_t(-1)}},
        {"radiosity is not carried", kUsageRadiosity, kTypeVector3, 0.5f, {F(1), F(1), F(1)}, {F(3), F(3), F(3)},
         {kUntouched, kUntouched, kUntouched}},
        {"index type has no routine", kUsagePosition, kTypeIndex, 0.5f, {1}, {2}, {kUntouched}},
        {"usage past the table", 40, kTypeFloat, 0.5f, {F(1)}, {F(3)}, {kUntouched}},
    };
    for (const Case& c : cases) {
        // The result is only as long as expected, so a row must list every word its type writes,
        // such as two for four shorts.
        std::vector<uint32_t> result(c.expected.size(), kUntouched);
        InterpolateAttribute(c.usage, c.type, c.t, c.a.data(), c.b.data(), result.data());
        // Normalised floats may differ in the last bits, so vector types get a tolerance; the fill
        // word is still compared as bits. Other types must match exactly.
        if (c.type == kTypeVector3 || c.type == kTypeVector4 || c.type == kTypeVector2) {
            for (size_t i = 0; i < result.size(); ++i) {
                float got, want;
                std::memcpy(&got, &result[i], 4);
                std::memcpy(&want, &c.expected[i], 4);
                if (c.expected[i] == kUntouched)
                    EXPECT_EQ(result[i], kUntouched) << c.name;
                else
                    EXPECT_NEAR(got, want, 1e-6f) << c.name << " component " << i;
            }
        } else {
            EXPECT_EQ(result, c.expected) << c.name;
        }
    }
}

TEST(AttributeInterpolation, ModesNoUsageSelectsStillWork)
{
    const float a = 2.0f, b = 6.0f;
    struct ModeCase
    {
        int32_t mode;
        float t;
        float expected;
    };
    // Between 2 and 6, mode 1 is linear (2 + 0.25 x 4 = 3), mode 3 takes the nearer end with the
    // tie going to a, mode 4 gives a even at 0.9, and mode 5 gives b even at 0.1.
    const ModeCase cases[] = {{1, 0.25f, 3.0f}, {3, 0.5f, 2.0f}, {3, 0.75f, 6.0f}, {4, 0.9f, 2.0f}, {5, 0.1f, 6.0f}};
    for (const ModeCase& c : cases) {
        // No blend of 2 and 6 with t from 0 to 1 gives -1, so a result left unwritten shows up.
        float out = -1.0f;
        OV::InterpolateFloat(c.mode, c.t, &a, &b, &out);
        EXPECT_EQ(out, c.expected) << "mode " << c.mode;
    }
    float out = -1.0f;
    OV::InterpolateFloat(0, 0.5f, &a, &b, &out);
    EXPECT_EQ(out, -1.0f) << "mode 0 writes nothing";
    const uint32_t ca = 10, cb = 20;
    uint32_t colour = 0;
    // At t = 0 a linear or nearest blend would give 10, so getting 20 shows that mode 5 takes b
    // whatever t is.
    OV::InterpolateColor(5, 0.0f, &ca, &cb, &colour);
    EXPECT_EQ(colour, 20u);
}

} // namespace
