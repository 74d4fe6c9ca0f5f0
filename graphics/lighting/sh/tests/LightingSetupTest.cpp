// Lighting setups read from property lists (values worked by hand beside each check).

#include "graphics/lighting/sh/LightingSetup.h"

#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// size is the bytes of one element and count the number of elements, so values must hold size *
// count bytes. A failed ASSERT leaves only this helper: the test itself runs on with the property
// unset.
void SetValue(cPropertyList& list, uint32_t id, uint16_t type, const float* values, uint32_t size, uint32_t count = 1,
              bool array = false)
{
    ZoVariant v;
    ASSERT_TRUE(v.Assign(type, uint16_t((array ? kVariantFlagArray : 0) | kVariantFlagHeap | kVariantFlagCopy),
                         values, size, count));
    ASSERT_TRUE(list.SetProperty(id, v));
}

void SetVector3(cPropertyList& list, uint32_t id, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    SetValue(list, id, kVariantTypeVector3, v, 12);
}

// Same 12 bytes as SetVector3 under another type tag. The tag matters, as a value of the wrong
// type is not converted when the setup is read.
void SetColour(cPropertyList& list, uint32_t id, float r, float g, float b)
{
    const float v[3] = {r, g, b};
    SetValue(list, id, kVariantTypeColorRGB, v, 12);
}

void SetFloat(cPropertyList& list, uint32_t id, float value) { list.SetProperty(id, ZoVariant(value)); }

// Knows one image, instance 0x1234, and records the traffic: the type of each request and how many
// times its own handle comes back. A test can thus check that each fetch is paired with a release.
class cProbeImages final : public ILightingImageSource
{
public:
    bool FetchImage(const Zo::ResourceKey& key, uint32_t type, SHImage& image, void*& handle) override
    {
        // Logged before the key is checked, so refused requests count too.
        mAsked.push_back(type);
        if (key.mInstance != 0x1234)
            return false;
        image = SHImage{2, 2, mTexels, sizeof mTexels};
        // The handle is only a token to recognise in ReleaseImage, where any other value adds 0.
        handle = this;
        return true;
    }
    void ReleaseImage(void* handle) override { mReleased += handle == this; }

    // Four texels (blue, green, red, alpha): all within the disk.
    uint8_t mTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 40, 80, 120, 160};
    std::vector<uint32_t> mAsked;
    int mReleased = 0;
};

// Gives each test an empty list and holds one reference from SetUp to TearDown. Setups local to a
// test body are destroyed before that reference is dropped.
class LightingSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mList = new cPropertyList;
        mList->AddRef();
    }
    void TearDown() override { mList->Release(); }

    cPropertyList* mList = nullptr;
};

TEST_F(LightingSetupTest, PlainFieldsDefaultsAndMistypedValues)
{
    // Each light has three consecutive ids (direction, colour, intensity), so + 3 moves from light
    // 0 to light 1. The direction has length 5 and is normalised to (0, 0.6, 0.8).
    SetVector3(*mList, 0x100EAB8 + 3, 0, 3, 4); // light 1
    SetColour(*mList, 0x100EAB9 + 3, 0.5f, 0.25f, 1);
    SetFloat(*mList, 0x100EABA + 3, 2);
    SetColour(*mList, 0x100EAB6, 0.2f, 0.4f, 0.8f);
    SetFloat(*mList, 0x100EAB7, 0.5f);
    mList->SetProperty(0x100EACA, ZoVariant(int32_t(7))); // a mistyped radius reads as 0
    SetVector3(*mList, 0x100EAB9, 1, 1, 1);                // a mistyped colour reads as white
    SetFloat(*mList, 0x2478EE0, 0.25f);                    // day range
    cLightingSetup setup;
    ReadLightingSetup(mList, setup, 4, nullptr);
    // Only light 1 has its bit: a colour without a direction doesn't switch light 0 on, and the
    // mistyped radius doesn't count as a point light given.
    EXPECT_EQ(setup.mFlags, (1u << 1) | cLightingSetup::kAmbientGiven);
    EXPECT_NEAR(setup.mDirectional[1].direction[1], 0.6f, 1e-6f);
    EXPECT_NEAR(setup.mDirectional[1].direction[2], 0.8f, 1e-6f);
    EXPECT_EQ(setup.mDirectional[1].intensity, 2.0f);
    EXPECT_EQ(setup.mDirectional[0].colour[2], 1.0f);
    // Light 2 has no properties at all, so this is the default direction.
    EXPECT_EQ(setup.mDirectional[2].direction[2], -1.0f);
    // Blue 0.8 times the strength 0.5.
    EXPECT_FLOAT_EQ(setup.mAmbient[2], 0.4f);
    EXPECT_EQ(setup.mPointRadius, 0.0f);
    EXPECT_EQ(setup.mPointIntensity, 1.0f);
    // The rate is the reciprocal of the range: 1 / 0.25 = 4. The night range is not set, so its
    // rate is the default.
    EXPECT_NEAR(setup.mDayRate, 4.0f, 1e-4f);
    EXPECT_EQ(setup.mNightRate, 10.0f);
    EXPECT_EQ(setup.mLightFade[0], 1000.0f);
    EXPECT_TRUE(setup.mLightEffects);
    EXPECT_TRUE(setup.mSH.empty());
    // Without the sun-follow angle the cosine is that of 1 degree.
    EXPECT_NEAR(setup.mSunFollowCosine, 0.9998477f, 1e-7f);
    // The property is in degrees, and the setup keeps its cosine: cos 60 = 0.5.
    SetFloat(*mList, 0x64DAB03, 60);
    ReadLightingSetup(mList, setup, 4, nullptr);
    EXPECT_NEAR(setup.mSunFollowCosine, 0.5f, 1e-6f);
    EXPECT_EQ(setup.GetInstanceId(), mList->GetResourceKey().mInstance);
}

TEST_F(LightingSetupTest, OnlyTheProbeGivesTheProbesProjection)
{
    const ZoVariant::Key key{{0x1234, 0x2F7D0004, 0x40200100}}; // instance, type, group
    ZoVariant value;
    value.SetKey(key);
    mList->SetProperty(0x100EACB, value);
    cProbeImages images;
    cLightingSetup setup;
    ReadLightingSetup(mList, setup, 4, &images);
    ASSERT_EQ(setup.mSH.size(), 16u);
    // Built with the library's own projection, so this test checks the path from key to
    // coefficients, not the projection's arithmetic.
    std::vector<SHCoefficient> expected(16, SHCoefficient{});
    // This call takes the number of coefficients, 16, while the next takes the number of bands, 4.
    SHProjectLightProbe(SHImage{2, 2, images.mTexels, sizeof images.mTexels}, 16, expected.data());
    SHToPolynomialForm(4, expected.data());
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(setup.mSH[size_t(i)].v[k], expected[size_t(i)].v[k]) << i;
    // Exactly one request, and the image handed back once.
    EXPECT_EQ(images.mAsked, std::vector<uint32_t>{kLightProbeImageType});
    EXPECT_EQ(images.mReleased, 1);

    // A key that names no image skips the source.
    value.SetKey(ZoVariant::Key{{0x9999, 0, 0}});
    mList->SetProperty(0x100EACB, value);
    // The same setup held 16 coefficients before this call, so reading must clear those of the
    // previous read.
    ReadLightingSetup(mList, setup, 4, &images);
    EXPECT_TRUE(setup.mSH.empty());
}

TEST_F(LightingSetupTest, OneColourHemisphereIsThatColourAboveAndWhiteBelow)
{
    const float colour[3] = {0.2f, 0.4f, 0.6f};
    // The property is an array even when it holds a single colour, hence the array flag with a
    // count of 1.
    SetValue(*mList, 0x566CAEA, kVariantTypeVector3, colour, 12, 1, true);
    cLightingSetup setup;
    ReadLightingSetup(mList, setup, 4, nullptr);
    ASSERT_EQ(setup.mSH.size(), 16u);
    // In the polynomial form the value at +-z is p0 +- p2 + 2 p6 +- 2 p12. Four bands of the
    // upper indicator give 0.5 + 0.75 + 0 - 0.4375 = 0.8125 at +z and 0.1875 at -z (the
    // mirrored indicator the other way round).
    for (int k = 0; k < 3; ++k)
    {
        const auto& p = setup.mSH;
        const float up = p[0].v[k] + p[2].v[k] + 2 * p[6].v[k] + 2 * p[12].v[k];
        const float down = p[0].v[k] - p[2].v[k] + 2 * p[6].v[k] - 2 * p[12].v[k];
        // For k = 0 the colour is 0.2: 0.8125 * 0.2 + 0.1875 = 0.35 above, and 0.1875 * 0.2 +
        // 0.8125 = 0.85 below.
        EXPECT_NEAR(up, 0.8125f * colour[k] + 0.1875f, 1e-5f) << k;
        EXPECT_NEAR(down, 0.1875f * colour[k] + 0.8125f, 1e-5f) << k;
        // Both halves are symmetric about z, so the y term vanishes.
        EXPECT_EQ(p[1].v[k], 0.0f);
    }
}

TEST_F(LightingSetupTest, MultiplyingFirstSourceGivesZeros)
{
    const float coefficients[6] = {1, 2, 3, 0.5f, 0.5f, 0.5f};
    // Two elements of three floats: coefficients 0 and 1. The other 14 have no values in the list.
    SetValue(*mList, 0x100EAC5, kVariantTypeColorRGB, coefficients, 12, 2, true);
    // The 1 in the third component makes this source multiply what has been gathered so far. As
    // the first source it meets only zeros, so nothing of it survives.
    SetVector3(*mList, 0x56784B9 + 1, 0, 0, 1);
    cLightingSetup setup;
    ReadLightingSetup(mList, setup, 4, nullptr);
    ASSERT_EQ(setup.mSH.size(), 16u);
    for (const auto& c : setup.mSH)
        for (float v : c.v)
            EXPECT_EQ(v, 0.0f);

    // Added, tinted and scaled at the end: the list is already in the polynomial form, so it
    // comes back as given, times the tint and the final scale (the fourth lane is 1).
    SetVector3(*mList, 0x56784B9 + 1, 0, 0, 0);
    SetColour(*mList, 0x56784B9, 2, 1, 1);
    SetFloat(*mList, 0x100EAC4, 3);
    ReadLightingSetup(mList, setup, 4, nullptr);
    // Red is 1 * 2 * 3 = 6 and green 2 * 1 * 3 = 6. The fourth lane is 1 * 3 = 3, and blue of the
    // second coefficient 0.5 * 1 * 3 = 1.5.
    EXPECT_NEAR(setup.mSH[0].v[0], 6.0f, 1e-5f);
    EXPECT_NEAR(setup.mSH[0].v[1], 6.0f, 1e-5f);
    EXPECT_NEAR(setup.mSH[0].v[3], 3.0f, 1e-5f);
    EXPECT_NEAR(setup.mSH[1].v[2], 1.5f, 1e-5f);
    // Beyond the two given coefficients the result stays zero.
    EXPECT_EQ(setup.mSH[2].v[0], 0.0f);
}

TEST_F(LightingSetupTest, ConeLightsUseWholePairsOnly)
{
    // A cone is two vectors: colour with intensity, then direction with the cosine of its edge.
    // The nines are half of a second cone.
    const float pair[12] = {1, 0.5f, 0.25f, 2, 0, 0, 1, 0.5f, 9, 9, 9, 9};
    cLightingSetup two, three;
    SetValue(*mList, 0x566CAE9, kVariantTypeVector4, pair, 16, 2, true);
    ReadLightingSetup(mList, two, 4, nullptr);
    // Three vectors make one whole pair, and the odd one must be ignored. Were it used, the nines
    // would show in the comparison below.
    SetValue(*mList, 0x566CAE9, kVariantTypeVector4, pair, 16, 3, true);
    ReadLightingSetup(mList, three, 4, nullptr);
    ASSERT_EQ(two.mSH.size(), 16u);
    ASSERT_EQ(three.mSH.size(), 16u);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(two.mSH[size_t(i)].v[k], three.mSH[size_t(i)].v[k]);
    // A cap of cosine 0.5 along +z with colour (1, 0.5, 0.25) * 2: band 0 is
    // 2pi * 0.282095 * 0.5 * 2, times 0.282095 in the polynomial form.
    EXPECT_NEAR(two.mSH[0].v[0], 2 * 3.14159265f * 0.282095f * 0.5f * 2 * 0.282095f, 1e-5f);
    EXPECT_NEAR(two.mSH[0].v[2], 2 * 3.14159265f * 0.282095f * 0.5f * 0.5f * 0.282095f, 1e-5f);
    EXPECT_NEAR(two.mSH[1].v[0], 0.0f, 1e-6f);
}

// A copy refers to the same list object rather than a duplicate. Neither the end of one copy nor
// the reset of another may change what the remaining setups point to.
TEST_F(LightingSetupTest, CopiesShareTheList)
{
    cLightingSetup a;
    ReadLightingSetup(mList, a, 4, nullptr);
    {
        cLightingSetup b = a;
        EXPECT_EQ(b.mPropertyList, mList);
    }
    cLightingSetup c;
    c = a;
    // Assigning an empty setup detaches a only; c was copied before and keeps the list.
    a = cLightingSetup();
    EXPECT_EQ(c.mPropertyList, mList);
    EXPECT_EQ(a.mPropertyList, nullptr);
}

} // namespace
