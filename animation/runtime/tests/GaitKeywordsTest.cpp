/*
 * Feeds single script lines to a parser carrying the gait keywords and checks what lands in the
 * gait description and its key tracks. The keywords reach the description through the address of
 * mCurrent and the tracks through its keys pointer, so a test can redirect or clear either one
 * after registration. The parse result tells whether the line was accepted, which is not the same
 * as something having been written.
 */
#include "animation/runtime/GaitKeywords.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Parser.h"

#include <gtest/gtest.h>

namespace {

class GaitKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mParser = LineScript::CreateParser();
        ASSERT_NE(mParser, nullptr);
        // Paired with the Release in TearDown, which comes after Shutdown because the parser may
        // be gone once it is released.
        mParser->AddRef();
        mCurrent = &mGait;
        mGait.keys = &mKeys;
        RegisterGaitKeywords(*mParser, &mCurrent);
    }
    void TearDown() override
    {
        mParser->Shutdown();
        mParser->Release();
    }
    bool Parse(const char* line) { return mParser->TryParseLine(line); }

    LineScript::Parser* mParser = nullptr;
    ProceduralAnim::GaitDescription mGait;
    ProceduralAnim::GaitDescription* mCurrent = nullptr;
    GaitTrackSet mKeys;
};

TEST_F(GaitKeywordsTest, ScalarKeywordsStoreTheirValues)
{
    // Arguments are expressions: 0.5*2 is stored as 1.
    EXPECT_TRUE(Parse("stepheight 0.5*2"));
    EXPECT_EQ(mGait.stepheight, 1.0f);
    // Keywords match in any letter case.
    EXPECT_TRUE(Parse("SPEEDI 3"));
    EXPECT_EQ(mGait.speedi, 3.0f);
    EXPECT_TRUE(Parse("taxon 0x1F"));
    EXPECT_EQ(mGait.taxon, 31);
    EXPECT_TRUE(Parse("pos 1 2 3"));
    EXPECT_EQ(mGait.pos[2], 3.0f);
    EXPECT_TRUE(Parse("rot 0 0 0.5 1"));
    EXPECT_EQ(mGait.rot[2], 0.5f);
    EXPECT_TRUE(Parse("bnd -2"));
    EXPECT_EQ(mGait.bnd, -2.0f);
    // The step values lie in table order: stepgallop first, walkrunshape last.
    EXPECT_TRUE(Parse("stepgallop 7"));
    EXPECT_TRUE(Parse("swayAmplitude 8"));
    EXPECT_TRUE(Parse("walkrunshape 9"));
    EXPECT_EQ(mGait.stepValues[0], 7.0f);
    EXPECT_EQ(mGait.stepValues[9], 8.0f);
    EXPECT_EQ(mGait.stepValues[17], 9.0f);
    EXPECT_TRUE(Parse("trigger 0.25"));
    EXPECT_EQ(mGait.trigger, 0.25f);
}

TEST_F(GaitKeywordsTest, ArgumentCountsAreExact)
{
    // Too few, too many, none, and an expression left open.
    for (const char* line : {"stepheight", "stepheight 1 2", "pos 1 2", "rot 1 2 3", "taxon", "stepheight (1+"})
        EXPECT_FALSE(Parse(line)) << line;
    // A refused line stores nothing, not even the valid first value of "stepheight 1 2".
    EXPECT_EQ(mGait.stepheight, 0.0f);
}

TEST_F(GaitKeywordsTest, TangentModesOfTheLastKey)
{
    mKeys.position.resize(2);
    // The values are pairs of in and out mode, one pair for each of the three axes.
    EXPECT_TRUE(Parse("tanfl 3 3 1 1 0 0"));
    const GaitVec3Key& last = mKeys.position.back();
    EXPECT_EQ(last.tangents[0].inMode, 3);
    EXPECT_EQ(last.tangents[0].outMode, 3);
    EXPECT_EQ(last.tangents[1].inMode, 1);
    EXPECT_EQ(last.tangents[2].outMode, 0);
    // The earlier key is left alone.
    EXPECT_EQ(mKeys.position[0].tangents[0].inMode, 0);
    // Truncated, low 8 bits kept.
    EXPECT_TRUE(Parse("tanfl 2.9 258 -1 0 1e20 0"));
    EXPECT_EQ(last.tangents[0].inMode, 2);
    EXPECT_EQ(last.tangents[0].outMode, 2);
    EXPECT_EQ(last.tangents[1].inMode, 0xFF);
    EXPECT_EQ(last.tangents[2].inMode, 0xFF); // clamped to 2^31 - 1
    // Tangent words keep 16 bits: 65537 is 0x10001, so 1 remains.
    EXPECT_TRUE(Parse("herfl 5 65537 7"));
    EXPECT_EQ(last.tangents[0].tangentWord, 5);
    EXPECT_EQ(last.tangents[1].tangentWord, 1);
    EXPECT_FALSE(Parse("herfl 5"));
}

TEST_F(GaitKeywordsTest, TangentCountsFollowTheKeyMode)
{
    mKeys.rotation.resize(1);
    mKeys.scalar.resize(1);
    mGait.keyMode = ProceduralAnim::kGaitKeyModeRotation;
    // Six values suit a position key; a rotation key has four components and needs eight.
    EXPECT_FALSE(Parse("tanfl 1 1 1 1 1 1"));
    EXPECT_TRUE(Parse("tanfl 1 1 1 1 1 1 2 2"));
    EXPECT_EQ(mKeys.rotation[0].tangents[3].outMode, 2);
    EXPECT_TRUE(Parse("herfl 1 2 3 4"));
    EXPECT_EQ(mKeys.rotation[0].tangents[3].tangentWord, 4);
    mGait.keyMode = ProceduralAnim::kGaitKeyModeScalar;
    EXPECT_TRUE(Parse("tanfl 3 1"));
    EXPECT_EQ(mKeys.scalar[0].tangents[0].inMode, 3);
    EXPECT_TRUE(Parse("herfl 9"));
    EXPECT_EQ(mKeys.scalar[0].tangents[0].tangentWord, 9);
    // Another mode does nothing.
    mGait.keyMode = 7;
    // The argument count is not checked either in such a mode, so one value is accepted.
    EXPECT_TRUE(Parse("tanfl 1"));
}

TEST_F(GaitKeywordsTest, TangentsBeforeAnyKeyDoNothing)
{
    // The line is still accepted, so a script may give tangents before its first key.
    EXPECT_TRUE(Parse("tanfl 1 1 1 1 1 1"));
    EXPECT_TRUE(Parse("herfl 1 1 1"));
    EXPECT_TRUE(mKeys.position.empty());
    mGait.keys = nullptr;
    EXPECT_TRUE(Parse("tanfl 1 1 1 1 1 1"));
    // Without a current description nothing is written.
    mCurrent = nullptr;
    EXPECT_TRUE(Parse("stepheight 4"));
    EXPECT_EQ(mGait.stepheight, 0.0f);
}

} // namespace
