#include "editor/parts/bake/BakedTextureRequest.h"

#include "app/kernel/DirectPropertyList.h"
#include "bake/BakePlaceholders.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BakePlaceholders, DiffuseIsTheSrgbColourAndTheOthersAreFixed)
{
    // Bytes of the sRGB curve (12.92 c up to 0.0031308, else 1.055 c^(1/2.4) - 0.055), from a
    // small script.
    const std::pair<float, uint8_t> curve[] = {{0.0f, 0},  {0.002f, 7},   {0.2f, 124}, {0.5f, 188},
                                               {0.75f, 225}, {1.0f, 255}, {1.5f, 255}, {-0.3f, 0}};
    for (const auto& [linear, byte] : curve)
        EXPECT_EQ(EncodeSrgbByte(linear), byte) << linear;
    const float colour[3] = {0.5f, 0.2f, 1.0f};
    EXPECT_EQ(BakePlaceholderDiffusePixel(colour, 0x7F), 0x7FBC7CFFu);
    EXPECT_EQ(kBakePlaceholderNormal, 0x80408010u);
    EXPECT_EQ(kBakePlaceholderSpecular, 0x00001000u);
}

// Parts on a texture 8 texels a side: each fills the texels whose centre ((i + 0.5) / 8) lies in
// its rectangle grown by a texel (1 / 8) on every side, a later part over an earlier one; a
// rectangle reaching past the texture fills up to its border, one wholly outside fills nothing,
// and a centre on the grown edge is filled. Worked by hand (A: x 0 to 2, y 4 to 7; B: x and y 1
// to 4; D, the point (0.8125, 0), x 5 to 7 of row 0) and checked with a small script.
TEST(BakePlaceholders, APartFillsTheTexelsOfItsGrownRectangleWithinTheTexture)
{
    const float white[3] = {1, 1, 1};
    const BakePlaceholderPart parts[] = {
        {{-0.2f, 0.6f, 0.3f, 1.4f}, {1, 0, 0}},      // A
        {{0.25f, 0.25f, 0.5f, 0.5f}, {0, 0, 1}},     // B
        {{1.5f, 0.0f, 2.0f, 1.0f}, {0, 1, 0}},       // outside
        {{0.8125f, 0.0f, 0.8125f, 0.0f}, {0, 1, 1}}, // D
    };
    const char* const expected[8] = {
        ".....DDD", ".BBBB...", ".BBBB...", ".BBBB...", "ABBBB...", "AAA.....", "AAA.....", "AAA.....",
    };
    const std::vector<uint32_t> pixels = BakePlaceholderPartPixels(8, white, parts, 4, 0x40);
    ASSERT_EQ(pixels.size(), 64u);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
        {
            const char c = expected[y][x];
            const uint32_t want = c == 'A' ? 0x40FF0000u : c == 'B' ? 0x400000FFu : c == 'D' ? 0x4000FFFFu : 0x40FFFFFFu;
            EXPECT_EQ(pixels[y * 8 + x], want) << x << ", " << y;
        }
    EXPECT_TRUE(BakePlaceholderPartPixels(0, white, parts, 4, 0).empty());
}

struct Request
{
    uint32_t instance;
    uint32_t groups[3];
    float colour[3];
};
std::vector<Request> gRequests;

TEST(BakePlaceholders, RequestsKeepTheUpperGroupAndSpecularFollowsTheSwitch)
{
    BakePlaceholderMaker& maker = BakePlaceholderMakerSlot();
    const BakePlaceholderMaker saved = maker;
    const Zo::Test::tOnScopeEnd restoreMaker{[&] { maker = saved; }};
    maker.mMake = [](uint32_t instance, const uint32_t groups[3], cTexture**, cTexture**, cTexture**,
                     const float colour[3], const BakePlaceholderPart*, uint32_t) {
        gRequests.push_back({instance, {groups[0], groups[1], groups[2]}, {colour[0], colour[1], colour[2]}});
    };
    cTexture* diffuse = nullptr;
    cTexture* normal = nullptr;
    cTexture* specular = nullptr;
    const float tint[3] = {0.1f, 0.2f, 0.3f};
    RequestBakedTextures(0x1234, 0x4060ABCDu, diffuse, normal, specular, tint);
    AppPropertyList().SetProperty(kBakeSpecularSwitch, ZoVariant(true));
    RequestBakedTextures(0x1235, 0x40602900u, diffuse, normal, specular, tint);
    AppPropertyList().RemoveProperty(kBakeSpecularSwitch);
    ASSERT_EQ(gRequests.size(), 2u);
    EXPECT_EQ(gRequests[0].instance, 0x1234u);
    EXPECT_EQ(std::vector<uint32_t>(gRequests[0].groups, gRequests[0].groups + 3),
              (std::vector<uint32_t>{0x40602900u, 0x40602901u, 0}));
    EXPECT_EQ(std::vector<uint32_t>(gRequests[1].groups, gRequests[1].groups + 3),
              (std::vector<uint32_t>{0x40602900u, 0x40602901u, 0x40602902u}));
    EXPECT_EQ(gRequests[1].colour[2], 0.3f);
}

} // namespace
