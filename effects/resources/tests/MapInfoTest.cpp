/*
 * Turns MapDescription values into maps with CreateMapInfo and samples them at chosen points, with
 * a fake source supplying images and registered maps by id. Held brackets the sampling with
 * BeginUse and EndUse, and combinations look up their inputs when use begins. The tests cover
 * image, cube, one-bit, combination and pattern maps, then the zero image that stands in for
 * images that are missing or do not fit their description.
 */
#include "effects/resources/MapInfo.h"

#include "effects/tests/support/FakeMapSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Plexa;
using PlexaTest::cFakeMapSource;

namespace
{

// Expected values: effects/tests/support/maps_reference.py (numpy).
const std::vector<uint8_t> kImage3x3 = {0, 50, 100, 150, 200, 250, 30, 60, 90};
// Four bytes per texel, the first texel being 10, 20, 30, 40.
const std::vector<uint8_t> kImage2x2x4 = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};

// The image id defaults to 7, the id under which most tests add their image. The bounds keep their
// defaults, -1 to 1 on both axes, which the worked positions below rely on.
MapDescription Description(uint32_t type, uint32_t flags = 0, uint64_t image = 7)
{
    MapDescription d;
    d.mMapId = 0x50;
    d.mMapType = type;
    d.mFlags = flags;
    d.mImageId = image;
    return d;
}

// Takes over the reference that CreateMapInfo returns and keeps the map in use for its own
// lifetime. Use must end before the reference is given up, hence the order in the destructor.
struct Held
{
    IMapInfo* mMap;
    explicit Held(IMapInfo* map) : mMap(map)
    {
        if (mMap)
            mMap->BeginUse();
    }
    ~Held()
    {
        if (mMap) {
            mMap->EndUse();
            mMap->Release();
        }
    }
    IMapInfo* operator->() const { return mMap; }
    // Null when the map is not an image map, so call it only for types known to give one.
    cImageMapInfo* Image() const { return dynamic_cast<cImageMapInfo*>(mMap); }
};

// Each call overwrites the same static array, so a pointer is good only until the next call and
// one expression must not hold two points.
const float* P(float x, float y, float z = 0.0f)
{
    static float p[3];
    p[0] = x, p[1] = y, p[2] = z;
    return p;
}

} // namespace

TEST(MapInfo, ThreeByThreeOverMinusOneToOnePutsZeroInColumnOne)
{
    cFakeMapSource source;
    source.AddImage(10, 7, 3, 3, kImage3x3);
    Held map(CreateMapInfo(Description(MapDescription::kImage8), &source));
    int32_t col, row;
    float fx, fy;
    // The cell is (0 - (-1)) * (3 - 1) / 2 = 1 with no fraction: the outer columns lie on the
    // bounds themselves, so the scale uses width - 1.
    map.Image()->CellOf(0.0f, 0.0f, col, row, fx, fy);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(fx, 0.0f);
    // An 8-bit image is asked for under resource type 10, with the description's image id.
    EXPECT_EQ(source.mAsked[0], (std::pair<int32_t, uint64_t>{10, 7}));
}

TEST(MapInfo, WrappingMapsColumnMinusOneToWidthMinusTwo)
{
    cFakeMapSource source;
    source.AddImage(10, 7, 3, 3, kImage3x3);
    Held map(CreateMapInfo(Description(MapDescription::kImage8, MapDescription::kFlagWrap), &source));
    int32_t col, row;
    float fx, fy;
    // (-1.5 + 1) * 1 = -0.5, which floors to column -1 with fraction 0.5. The period is width - 1
    // = 2, so column -1 becomes column 1.
    map.Image()->CellOf(-1.5f, 0.0f, col, row, fx, fy); // fx = -0.5
    EXPECT_EQ(col, 1);
    EXPECT_FLOAT_EQ(fx, 0.5f);
    EXPECT_TRUE(map->Contains(100.0f, -100.0f));
}

TEST(MapInfo, EightBitValueNormalAndColour)
{
    cFakeMapSource source;
    source.AddImage(10, 7, 3, 3, kImage3x3);
    Held map(CreateMapInfo(Description(MapDescription::kImage8, MapDescription::kFlagMap), &source));
    // The position is column 0.5, row 1.25. Row 1 blends 150 and 200 to 175, row 2 blends 30 and
    // 60 to 45, and 0.75 * 175 + 0.25 * 45 = 142.5, which over 255 is 0.5588.
    EXPECT_NEAR(map->SampleValue(P(-0.5f, 0.25f)), 0.5588235f, 1e-5f);
    EXPECT_NEAR(map->SampleValue(P(0.4f, -0.3f)), 0.6862745f, 1e-5f);
    float n[3];
    map->SampleDirection(P(-0.5f, 0.25f), n);
    EXPECT_NEAR(n[0], -0.1311329f, 1e-5f);
    EXPECT_NEAR(n[1], 0.0339974f, 1e-5f);
    EXPECT_NEAR(n[2], 0.9907817f, 1e-5f);
    float v[3];
    // The vector of an 8-bit image shares x and y with its direction but has z set to 0.
    map->SampleVector(P(-0.5f, 0.25f), v);
    EXPECT_NEAR(v[0], n[0], 1e-6f);
    EXPECT_EQ(v[2], 0.0f);
    float c[4];
    map->SampleColor(P(-0.5f, 0.25f), c);
    EXPECT_NEAR(c[1], 0.5588235f, 1e-5f);
    EXPECT_TRUE(map->GetFlag());
    // The bounds are half-open: the lower edge is inside and the upper edge outside.
    EXPECT_TRUE(map->Contains(-1.0f, 0.99f));
    EXPECT_FALSE(map->Contains(1.0f, 0.0f));
    float b[6];
    // The order is min x, max x, min y, max y, unlike the description's mBounds, where max x is at
    // index 2.
    map->GetBounds(b);
    EXPECT_EQ(b[0], -1.0f);
    EXPECT_EQ(b[1], 1.0f);
}

TEST(MapInfo, ChannelColourAndVectorOfAThirtyTwoBitImage)
{
    cFakeMapSource source;
    source.AddImage(11, 7, 2, 2, kImage2x2x4);
    MapDescription red = Description(MapDescription::kImage32);
    red.mChannel = 2;
    Held channel(CreateMapInfo(red, &source));
    // Channel 2 holds 30, 70, 110 and 150. At column 0.5, row 0.75 the rows blend to 50 and 130,
    // and then to 110, which is 110 / 255 = 0.4314.
    EXPECT_NEAR(channel->SampleValue(P(0.0f, 0.5f)), 0.4313725f, 1e-5f);

    Held colour(CreateMapInfo(Description(MapDescription::kImage32), &source));
    float c[4];
    colour->SampleColor(P(0.0f, 0.5f), c);
    // The blended bytes are 90, 100, 110, 120 in stored order, so the first and third change
    // places: red comes from byte 2 and blue from byte 0.
    const float want[4] = {0.4313725f, 0.3921569f, 0.3529412f, 0.4705882f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c[i], want[i], 1e-5f) << i;

    Held vector(CreateMapInfo(Description(MapDescription::kVector), &source));
    float v[3];
    vector->SampleVector(P(0.0f, 0.5f), v);
    const float wantV[3] = {-0.1657450f, -0.2604565f, -0.3551679f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], wantV[i], 1e-5f) << i;
}

TEST(MapInfo, CubeTexelsByDirection)
{
    cFakeMapSource source;
    // Six 2 x 2 faces stacked in an image 2 wide and 12 high; texel i holds i * 10, so a sampled
    // value tells which texel was hit.
    std::vector<uint8_t> cube(24);
    for (size_t i = 0; i < cube.size(); ++i)
        cube[i] = uint8_t(i * 10);
    source.AddImage(13, 7, 2, 12, cube);
    Held map(CreateMapInfo(Description(MapDescription::kCube8), &source));
    struct Case
    {
        float mDirection[3];
        int mTexel;
    };
    // The texel index is face * 4 + row * 2 + column. For (0.1, 0.2, 1) the face is 0, u = (1 -
    // 0.1) / 2 = 0.45 gives column 0 and the row is 1, hence 2. Index 21 is face 5, row 0, column
    // 1.
    const Case cases[] = {{{0.1f, 0.2f, 1.0f}, 2},
                          {{-1.0f, 0.5f, 0.2f}, 21},
                          {{0.3f, -1.0f, 0.5f}, 5},
                          {{0.2f, 0.1f, -1.0f}, 11},
                          {{0.0f, 0.0f, 0.0f}, 3}}; // the zero direction: face 0's centre
    for (const Case& c : cases)
        EXPECT_NEAR(map->SampleValue(c.mDirection), float(c.mTexel * 10) / 255.0f, 1e-6f) << c.mTexel;
    // A zero direction has no length to divide by, so the result is checked for NaN.
    float d[3];
    map->SampleDirection(P(0.0f, 0.0f, 0.0f), d);
    EXPECT_FALSE(std::isnan(d[0]));
}

TEST(MapInfo, OneBitImagesAndCubes)
{
    cFakeMapSource source;
    source.AddImage(9, 7, 3, 2, {0x05, 0x02}); // row 0: 1 0 1, row 1: 0 1 0
    MapDescription bits = Description(MapDescription::kImage1);
    Held map(CreateMapInfo(bits, &source));
    EXPECT_EQ(map->SampleValue(P(-1.0f, -1.0f)), 1.0f);  // cell (0, 0)
    EXPECT_EQ(map->SampleValue(P(0.0f, -1.0f)), 0.0f);   // cell (1, 0)
    EXPECT_EQ(map->SampleValue(P(0.0f, 0.999f)), 1.0f);  // cell (1, 1)
    // Twelve rows of one byte each, all 0x02. Column 0 is the lowest bit, so it reads 0 and column
    // 1 reads 1.
    source.AddImage(12, 8, 2, 12, std::vector<uint8_t>(12, 0x02));
    Held cube(CreateMapInfo(Description(MapDescription::kCube1, 0, 8), &source));
    EXPECT_EQ(cube->SampleValue(P(0.9f, 0.0f, 1.0f)), 0.0f); // u = 0.05: column 0
    EXPECT_EQ(cube->SampleValue(P(-0.9f, 0.0f, 1.0f)), 1.0f); // u = 0.95: column 1
}

TEST(MapInfo, OneBitRowsMayBePadded)
{
    // Rows of two bytes: row 0 is 1 0 1, row 1 is 0 1 0; the padding bytes are all ones.
    cFakeMapSource source;
    // The last argument is the row stride. Row 1 starts at byte 1 * 2 = 2; taking rows as one byte
    // each would read the padding 0xFF and make cell (0, 1) come out as 1.
    source.AddImage(9, 7, 3, 2, {0x05, 0xFF, 0x02, 0xFF}, 2);
    Held map(CreateMapInfo(Description(MapDescription::kImage1), &source));
    ASSERT_FALSE(map.Image()->UsesZeroImage());
    EXPECT_EQ(map->SampleValue(P(-1.0f, 0.999f)), 0.0f); // cell (0, 1)
    EXPECT_EQ(map->SampleValue(P(0.0f, 0.999f)), 1.0f);  // cell (1, 1)
    EXPECT_EQ(map->SampleValue(P(0.0f, -1.0f)), 0.0f);   // cell (1, 0)
    // A row stride too short for its cells, or more rows than bytes, cannot be sampled.
    source.AddImage(9, 8, 9, 2, {0xFF, 0xFF, 0xFF, 0xFF}, 1);
    // Nine one-bit cells need two bytes but the stride is 1, so the image is refused although four
    // bytes are there.
    Held narrow(CreateMapInfo(Description(MapDescription::kImage1, 0, 8), &source));
    EXPECT_TRUE(narrow.Image()->UsesZeroImage());
    // Two rows of stride 2 count as four bytes, so three are refused even though the last row's
    // cells would fit in its first byte.
    source.AddImage(9, 9, 3, 2, {0xFF, 0xFF, 0xFF}, 2);
    Held shortImage(CreateMapInfo(Description(MapDescription::kImage1, 0, 9), &source));
    EXPECT_TRUE(shortImage.Image()->UsesZeroImage());
}

TEST(MapInfo, MultiplyWithAConstantScalesTheDirection)
{
    cFakeMapSource source;
    source.AddImage(10, 7, 3, 3, kImage3x3);
    IMapInfo* input = CreateMapInfo(Description(MapDescription::kImage8), &source);
    // The combination finds this map through the source by id 0x60, so the test can drop its own
    // reference right after registering it.
    source.RegisterMap(0x60, input);
    input->Release();

    // The input flags come one bit per input: shifting the map flag left by 1 marks input 1 as a
    // map, while input 0 is a constant.
    MapDescription d = Description(MapDescription::kCombination,
                                   MapDescription::kFlagInputConstant0 | (MapDescription::kFlagInputMap0 << 1));
    d.mOperation = MapDescription::kMultiply;
    d.mInputConstants[0][0] = 2.0f;
    d.mInputIds[1] = 0x60;
    Held map(CreateMapInfo(d, &source));
    float n[3];
    map->SampleDirection(P(-0.5f, 0.25f), n);
    // The input's direction is (-0.1311, 0.0340, 0.9908). Doubling x and y only gives (-0.2623,
    // 0.0680, 0.9908), of length 1.0272, and dividing by that length gives the expected values.
    EXPECT_NEAR(n[0], -0.2553313f, 1e-5f);
    EXPECT_NEAR(n[1], 0.0661970f, 1e-5f);
    EXPECT_NEAR(n[2], 0.9645848f, 1e-5f);
    EXPECT_NEAR(map->SampleValue(P(-0.5f, 0.25f)), 2.0f * 0.5588235f, 1e-5f);
    EXPECT_FALSE(map->GetFlag()); // the input's flag is clear
}

TEST(MapInfo, CombinationOperationsOverConstants)
{
    struct Case
    {
        uint8_t mOperation;
        float mValue;
    };
    // a = 3, b = 5, c = 7.
    const Case cases[] = {{0, 3.0f}, {1, 8.0f}, {2, 15.0f}, {3, -2.0f}, {4, 3.0f}, {5, 5.0f}, {6, 22.0f}, {7, 0.0f}};
    for (const Case& c : cases) {
        // 0x1C0 is bits 6, 7 and 8, which turn on the constants of inputs 0 to 2. Operation 6 then
        // gives 3 * 5 + 7 = 22.
        MapDescription d = Description(MapDescription::kCombination, 0x1C0);
        d.mOperation = c.mOperation;
        d.mInputConstants[0][0] = 3.0f;
        d.mInputConstants[1][0] = 5.0f;
        d.mInputConstants[2][0] = 7.0f;
        Held map(CreateMapInfo(d, nullptr));
        EXPECT_EQ(map->SampleValue(P(0.0f, 0.0f)), c.mValue) << int(c.mOperation);
    }
}

TEST(MapInfo, CombinationWithoutInputsHasNoFlag)
{
    // With no inputs there is nothing to take the flag from, so it is false, while the area still
    // comes from the description.
    Held map(CreateMapInfo(Description(MapDescription::kCombination), nullptr));
    EXPECT_FALSE(map->GetFlag());
    EXPECT_TRUE(map->Contains(0.0f, 0.0f));
    EXPECT_FALSE(map->Contains(1.0f, 0.0f));
}

TEST(MapInfo, CombinationThatReachesItselfIgnoresThatInput)
{
    cFakeMapSource source;
    MapDescription a = Description(MapDescription::kCombination, MapDescription::kFlagInputMap0);
    a.mOperation = MapDescription::kAdd;
    a.mInputIds[0] = 0x71;
    MapDescription b = a;
    b.mInputIds[0] = 0x70;
    // Both maps are made before either is registered. This works because the ids are resolved in
    // BeginUse, not at creation.
    IMapInfo* mapA = CreateMapInfo(a, &source);
    IMapInfo* mapB = CreateMapInfo(b, &source);
    source.RegisterMap(0x70, mapA);
    source.RegisterMap(0x71, mapB);
    mapA->BeginUse(); // A takes B; B finds A busy and leaves it out
    auto* combination = static_cast<cCombinationMap*>(mapA);
    EXPECT_EQ(combination->GetInput(0), mapB);
    EXPECT_EQ(static_cast<cCombinationMap*>(mapB)->GetInput(0), nullptr);
    EXPECT_EQ(mapA->SampleValue(P(0.0f, 0.0f)), 0.0f);
    mapB->BeginUse(); // already in use: keeps what it holds
    // Ends A's use of B, but the test's own BeginUse on B still stands, so B stays in use with its
    // empty input.
    mapA->EndUse();
    mapA->BeginUse(); // A again while B holds nothing: still no loop
    EXPECT_EQ(mapA->SampleValue(P(0.0f, 0.0f)), 0.0f);
    mapA->EndUse();
    mapB->EndUse();
    mapA->Release();
    mapB->Release();

    // The shortest loop: the map is already marked as in use when it looks up its own id, so it
    // leaves itself out.
    MapDescription self = Description(MapDescription::kCombination, MapDescription::kFlagInputMap0);
    self.mInputIds[0] = 0x72;
    IMapInfo* mapSelf = CreateMapInfo(self, &source);
    source.RegisterMap(0x72, mapSelf);
    mapSelf->BeginUse();
    EXPECT_EQ(static_cast<cCombinationMap*>(mapSelf)->GetInput(0), nullptr);
    mapSelf->EndUse();
    mapSelf->Release();
}

TEST(MapInfo, TestPattern)
{
    // The pattern is computed from the position, so it needs no source.
    Held map(CreateMapInfo(Description(MapDescription::kTestPattern), nullptr));
    float b[6];
    map->GetBounds(b);
    EXPECT_EQ(b[0], -4.0f);
    EXPECT_EQ(b[1], 4.0f);
    EXPECT_EQ(b[2], -4.0f);
    EXPECT_EQ(b[3], 4.0f);
    EXPECT_TRUE(map->Contains(0.0f, 7.9f));
    EXPECT_FALSE(map->Contains(-1.0f, 1.0f));
    EXPECT_FALSE(map->GetFlag());
    // 0.3 (sin(pi/2) + 1) + 0.1 (sin(pi/2) + 1) at (0.5, 1).
    EXPECT_NEAR(map->SampleValue(P(0.5f, 1.0f)), 0.8f, 1e-6f);
    float v[3];
    map->SampleVector(P(2.0f, 0.0f, 0.0f), v);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
}

TEST(MapInfo, MissingImageSamplesTheZeroImage)
{
    cFakeMapSource source;
    Held map(CreateMapInfo(Description(MapDescription::kImage8), &source));
    EXPECT_TRUE(map.Image()->UsesZeroImage());
    EXPECT_EQ(map.Image()->GetWidth(), 2u);
    // The zero image is 2 wide, so the scale is (2 - 1) / 2 = 0.5.
    EXPECT_FLOAT_EQ(map.Image()->GetScaleX(), 0.5f); // 1 / (maxX - minX)
    EXPECT_EQ(map->SampleValue(P(0.3f, 0.3f)), 0.0f);
    EXPECT_TRUE(source.mReleased.empty()); // nothing found, nothing handed back
}

TEST(MapInfo, ImagesThatCannotBeSampledSafelyUseTheZeroImage)
{
    struct Case
    {
        const char* mName;
        uint32_t mWidth, mHeight, mFlags;
        size_t mBytes;
        float mMaxX;
    };
    // Each case would break the sampling arithmetic or read past the pixels: no width to divide
    // by, a wrapping period of 1 - 1 = 0, 8 bytes for 9 cells, and no columns at all.
    const Case cases[] = {{"zero-width rectangle", 3, 3, 0, 9, -1.0f},
                          {"one wide with wrap", 1, 3, MapDescription::kFlagWrap, 3, 1.0f},
                          {"fewer bytes than cells", 3, 3, 0, 8, 1.0f},
                          {"no cells", 0, 3, 0, 9, 1.0f}};
    for (const Case& c : cases) {
        cFakeMapSource source;
        // The pixels are 200 and not 0, so a sample of exactly 0 can only come from the zero
        // image.
        source.AddImage(10, 7, c.mWidth, c.mHeight, std::vector<uint8_t>(c.mBytes, 200));
        MapDescription d = Description(MapDescription::kImage8, c.mFlags);
        d.mBounds[2] = c.mMaxX;
        Held map(CreateMapInfo(d, &source));
        EXPECT_TRUE(map.Image()->UsesZeroImage()) << c.mName;
        float n[3];
        map->SampleDirection(P(0.5f, -0.5f), n);
        EXPECT_EQ(map->SampleValue(P(0.5f, -0.5f)), 0.0f) << c.mName;
        EXPECT_FALSE(std::isnan(n[0]) || std::isnan(n[2])) << c.mName;
    }
    cFakeMapSource source;
    source.AddImage(10, 7, 3, 3, kImage3x3);
    {
        // The inner scope ends the map's use and releases it before the check of what was handed
        // back.
        Held map(CreateMapInfo(Description(MapDescription::kImage8), &source));
        EXPECT_FALSE(map.Image()->UsesZeroImage());
        // Far outside without wrapping: the edge cells, never past the pixels.
        EXPECT_NEAR(map->SampleValue(P(1e30f, 1e30f)), 90.0f / 255.0f, 1e-6f);
    }
    EXPECT_EQ(source.mReleased, (std::vector<int32_t>{0})); // the found image is handed back
}
