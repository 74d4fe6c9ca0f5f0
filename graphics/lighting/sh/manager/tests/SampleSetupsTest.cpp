// The sample lighting setups of the default data folder, read from their property text.

#include "graphics/lighting/sh/LightingSetup.h"

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/script/linescript/Parser.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace LineScript {
// Declared here by hand, so this signature must match the definition the test links with.
Parser* CreateParser();
}

namespace
{

// Answers type 0 and no list to every query, so the samples are read without help from a property
// manager. GetPropertyListIDs keeps the base class's behaviour.
class cNoNames final : public IPropertyManager
{
public:
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t, uint32_t, cPropertyList*&) override { return false; }
};

// Returns a new list carrying one reference, which the caller must Release. A file that won't open
// is recorded as a failure but doesn't stop the test: the reader then gets empty text.
cPropertyList* ReadSample(const char* name)
{
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/Lighting/" + name);
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    auto* list = new cPropertyList;
    list->AddRef();
    // Static, so the object whose address the reader is given outlives it.
    static cNoNames names;
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    cPropertyTextReader reader(false, &names);
    reader.ReadText(text.str(), *parser, *list);
    parser->Release();
    return list;
}

TEST(SampleSetupsTest, ThePlainSetup)
{
    cPropertyList* list = ReadSample("PlainLighting.txt");
    cLightingSetup setup;
    // No image source is passed, so the coefficients checked below come from the property list
    // alone.
    ReadLightingSetup(list, setup, 4, nullptr);
    // The low bits stand for the directional lights, one bit per light: 0x3 is lights 0 and 1.
    EXPECT_EQ(setup.mFlags, 0x3u | cLightingSetup::kAmbientGiven | cLightingSetup::kPointLightGiven);
    // The ambient colour is stored already multiplied by its strength, here 0.16.
    EXPECT_FLOAT_EQ(setup.mAmbient[0], 0.2f * 0.8f);
    EXPECT_EQ(setup.mDirectional[1].intensity, 0.5f);
    EXPECT_EQ(setup.mPointRadius, 12.0f);
    EXPECT_EQ(setup.mPointColour[1], 0.8f);
    ASSERT_EQ(setup.mSH.size(), 16u);
    EXPECT_GT(setup.mSH[0].v[0], 0.0f);
    list->Release();
}

// The sample level's setup: the key light along (0.61, 0, -0.92) / 1.10385 (normalised by hand:
// (0.55261, 0, -0.83344)) in its whole colour (no ambient), and the sky's explicit coefficients
// back in their pre-scaled form as written: band 0 (0.37, 0.40, 0.49), band 1's z (0.135, 0.15,
// 0.195), the rest of the 16 zero.
TEST(SampleSetupsTest, TheLevelSetup)
{
    cPropertyList* list = ReadSample("LevelLighting.txt");
    cLightingSetup setup;
    ReadLightingSetup(list, setup, 4, nullptr);
    EXPECT_EQ(setup.mFlags, 0x1u);
    EXPECT_NEAR(setup.mDirectional[0].direction[0], 0.55261f, 1e-5f);
    EXPECT_EQ(setup.mDirectional[0].direction[1], 0.0f);
    EXPECT_NEAR(setup.mDirectional[0].direction[2], -0.83344f, 1e-5f);
    EXPECT_EQ(setup.mDirectional[0].colour[0], 0.95f);
    EXPECT_EQ(setup.mDirectional[0].colour[2], 0.65f);
    EXPECT_EQ(setup.mDirectional[0].intensity, 1.0f);
    ASSERT_EQ(setup.mSH.size(), 16u);
    // Rows without values are zero. Coefficient m of band l sits at l * (l + 1) + m, so band 1's z
    // is row 2.
    const float expected[16][3] = {{0.37f, 0.40f, 0.49f}, {}, {0.135f, 0.15f, 0.195f}};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(setup.mSH[size_t(i)].v[c], expected[i][c], 1e-6f) << i << " " << c;
    list->Release();
}

TEST(SampleSetupsTest, TheSkySetup)
{
    cPropertyList* list = ReadSample("SkyLighting.txt");
    cLightingSetup setup;
    ReadLightingSetup(list, setup, 4, nullptr);
    EXPECT_EQ(setup.mSkyStrength, 1.5f);
    // Floats just below 1 are about 6e-8 apart, so this tolerance allows roughly one step.
    EXPECT_NEAR(setup.mSunFollowCosine, 0.99939083f, 1e-7f); // cos 2 degrees
    EXPECT_EQ(setup.mSkyLobes[2][3], 0.5f);
    EXPECT_NEAR(setup.mDayRate, 5.0f, 1e-4f);
    EXPECT_NEAR(setup.mNightRate, 4.0f, 1e-4f);
    EXPECT_EQ(setup.mDayNight[1], 0.35f);
    EXPECT_EQ(setup.mLightFade[1], 1200.0f);
    // The sky lobes stay parameters of the setup: reading them produces no coefficients.
    EXPECT_TRUE(setup.mSH.empty());
    list->Release();
}

} // namespace
