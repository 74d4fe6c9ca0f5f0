/*
 * Feeds light script lines one at a time to a line parser whose commands fill a collection, then
 * checks the LightData found there by name. The fixture ties the line parser, collection, effect
 * parser and command block together, and component type 10 is the key for both registering the
 * commands and looking up the results. The last test needs no script: it writes a LightData to
 * bytes, checks the layout and reads it back.
 */
#include "effects/resources/LightData.h"
#include "effects/resources/LightDescription.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectDescriptionParser.h"

#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Plexa;

namespace
{

// A new fixture is built for each TEST_F, so names, description indices and the component list
// start afresh in each test. That is why a test can rely on its first light having index 0.
class LightDescriptionScript : public ::testing::Test
{
protected:
    // The members are initialised in the order they are declared, so mLineParser and mCollection
    // exist before mParser is built from them. Each comma expression takes a reference first and
    // then yields the object.
    LightDescriptionScript()
        : mLineParser((LineScript::CreateParser())), mCollection(new cEffectCollection),
          mParser((mLineParser->AddRef(), *mLineParser), (mCollection->AddRef(), *mCollection))
    {
        mLineParser->RegisterCommands();
        mEffectBlock = new LineScript::CommandBlock;
        mEffectBlock->AddRef();
        mEffectBlock->SetParser(mLineParser, &mParser);
        RegisterLightDescriptionType();
        // Entry 10 of the component table supplies the light commands, so the type has to be
        // registered before this call.
        ComponentTypes()[10].registerCommands(*mEffectBlock, *mLineParser);
        // The scripts write this name as "glow", and the lookup still has to give 0x42, so
        // resource names match whatever their case.
        mParser.SetResourceName(kResourceTexture, "Glow", 0x42);
    }
    // Gives back one reference for each AddRef in the constructor.
    ~LightDescriptionScript() override
    {
        mEffectBlock->Release();
        mLineParser->Release();
        mCollection->Release();
    }
    // The light the lines define under "test".
    const LightData& Define(std::vector<const char*> lines, const char* name = "test")
    {
        // With the name "plain" and no lines, the parser sees "light plain" and then "end", which
        // leaves a description made of defaults alone.
        std::string open = std::string("light ") + name;
        mLineParser->ParseLine(open.c_str());
        for (const char* line : lines)
            mLineParser->ParseLine(line);
        mLineParser->ParseLine("end");
        // The lookup goes by name, so a name that is already taken gives the light defined first,
        // not the one these lines describe.
        const int32_t index = mParser.FindNamedDescriptionIndex(name, 10);
        EXPECT_GE(index, 0);
        return *static_cast<LightData*>(mCollection->GetDescription(index, 10));
    }

    LineScript::Parser* mLineParser;
    cEffectCollection* mCollection;
    cEffectDescriptionParser mParser;
    LineScript::CommandBlock* mEffectBlock;
};

} // namespace

TEST_F(LightDescriptionScript, DefaultsAndKeywords)
{
    const LightData& plain = Define({}, "plain");
    EXPECT_EQ(plain.mLightType, 1);
    EXPECT_EQ(plain.mLife, 1.0f);
    // The default range is the largest finite float.
    EXPECT_EQ(plain.mRange, 3.4028235e38f);
    EXPECT_EQ(plain.mTexture, kNoResource);
    EXPECT_EQ(plain.mTileV, 1);

    // Options that are left out keep their defaults: "-tile 4" sets only the U count and V stays
    // 1, and "-sustain" without a number gives a repeat of 1.
    const LightData& l = Define({"type spot", "life 2 -sustain", "range 10 -linear 0.5 -quadratic 2",
                                 "spotWidth 0.3 -penumbra 0.1 -falloff 4", "texture glow -tile 4",
                                 "frames -speed 12 -count 8 -start 2 -random 1", "baseColors 1,0,0 0.5"});
    EXPECT_EQ(l.mLightType, 3);
    EXPECT_EQ(l.mLife, 2.0f);
    EXPECT_EQ(l.mRepeat, 1);
    EXPECT_EQ(l.mFlags, LightData::kFlagSustain);
    EXPECT_EQ(l.mRange, 10.0f);
    // The components are the constant, linear and quadratic terms in that order; the constant term
    // was not given and is 0.
    EXPECT_EQ(l.mAttenuation, (Float3{0.0f, 0.5f, 2.0f}));
    EXPECT_FLOAT_EQ(l.mSpotWidth, 0.3f);
    EXPECT_FLOAT_EQ(l.mPenumbra, 0.1f);
    EXPECT_EQ(l.mFalloff, 4.0f);
    EXPECT_EQ(l.mTexture, 0x42u);
    EXPECT_EQ(l.mTileU, 4);
    EXPECT_EQ(l.mTileV, 1);
    EXPECT_EQ(l.mFrameSpeed, 12.0f);
    EXPECT_EQ(l.mFrameCount, 8);
    EXPECT_EQ(l.mStartFrame, 2);
    EXPECT_EQ(l.mRandomFrame, 1);
    // baseColors fills diffuse, specular and base in turn. A single number goes to all three
    // channels, so 0.5 becomes (0.5, 0.5, 0.5), and the third colour, not given, is white.
    EXPECT_EQ(l.mDiffuseColor, (Float3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(l.mSpecularColor, (Float3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(l.mBaseColor, (Float3{1.0f, 1.0f, 1.0f}));
    // The command takes one to three arguments, so none and four both throw.
    EXPECT_THROW(mLineParser->ParseLine("light"), Zo::LineScript::cError);
    EXPECT_THROW(mLineParser->ParseLine("light a b c d"), Zo::LineScript::cError);
}

TEST_F(LightDescriptionScript, EdgeCasesOfColourLifeAndSpotWidth)
{
    // A single colour is stored as the diffuse colour and leaves the list of colours empty.
    const LightData& one = Define({"color 0.5,0.25,1"}, "one");
    EXPECT_EQ(one.mDiffuseColor, (Float3{0.5f, 0.25f, 1.0f}));
    EXPECT_TRUE(one.mColors.empty());
    EXPECT_EQ(one.mFlags, 0u);
    // Two colours go to the list instead, "1" and "0" each spread over three channels. A strength
    // goes to its list even when it is the only one.
    const LightData& curve = Define({"color 1 0", "strength 2"}, "curve");
    EXPECT_EQ(curve.mColors, (std::vector<Float3>{{1, 1, 1}, {0, 0, 0}}));
    EXPECT_EQ(curve.mStrengths, std::vector<float>{2.0f});
    EXPECT_EQ(curve.mFlags, LightData::kFlagAnimated);

    struct Case
    {
        const char* mLine;
        uint16_t mRepeat;
        uint32_t mFlags;
    };
    // Each case runs after "life 1 -loop 7", so a repeat of 7 shows that the line left the count
    // alone, as the bare "life 3" does. "-loop" without a number gives 0, the same as "-loop 0".
    const Case lives[] = {{"life 3 -loop", 0, 0}, {"life 3 -loop 0", 0, 0}, {"life 3 -loop 4", 4, 0},
                          {"life 3 -sustain", 1, 1}, {"life 3 -sustain 3", 3, 1}, {"life 3 -single", 1, 0},
                          {"life 3", 7, 0}};
    int n = 0;
    for (const Case& k : lives) {
        // Each case needs its own name, life0 to life6, because a second definition under a used
        // name would be dropped.
        const std::string name = "life" + std::to_string(n++);
        const LightData& l = Define({"life 1 -loop 7", k.mLine}, name.c_str());
        EXPECT_EQ(l.mRepeat, k.mRepeat) << k.mLine;
        EXPECT_EQ(l.mFlags, k.mFlags) << k.mLine;
    }
    // Several widths go to mSizes and mSpotWidth reads 1; unlike the two colours above, they set
    // no flag.
    const LightData& spot = Define({"spotWidth 0.1 0.2 0.3"}, "spot");
    EXPECT_EQ(spot.mSpotWidth, 1.0f);
    ASSERT_EQ(spot.mSizes.size(), 3u);
    EXPECT_FLOAT_EQ(spot.mSizes[2], 0.3f);
    EXPECT_EQ(spot.mFlags, 0u);
    EXPECT_THROW(mLineParser->ParseLine("type laser"), Zo::LineScript::cError);
}

TEST_F(LightDescriptionScript, ThirdArgumentCopiesABaseAndTheFirstNameWins)
{
    Define({"type point", "range 5"}, "base");
    // The name is the first argument and the base the third; the "x" between them only fills the
    // second place.
    mLineParser->ParseLine("light copy x base");
    mLineParser->ParseLine("end");
    const LightData& copy = *static_cast<LightData*>(mCollection->GetDescription(mParser.FindNamedDescriptionIndex("copy", 10), 10));
    EXPECT_EQ(copy.mLightType, 2);
    EXPECT_EQ(copy.mRange, 5.0f);
    // Here "base" stands in second place, so nothing is copied and the type is the default 1, not
    // 2.
    mLineParser->ParseLine("light nocopy base");
    mLineParser->ParseLine("end");
    const LightData& none = *static_cast<LightData*>(mCollection->GetDescription(mParser.FindNamedDescriptionIndex("nocopy", 10), 10));
    EXPECT_EQ(none.mLightType, 1);
    // "BASE" matches "base" whatever the case, so the count stays the same and description 0 is
    // still the point light, type 2.
    const uint32_t before = mCollection->DescriptionCount(10);
    Define({"type ambient"}, "BASE");
    EXPECT_EQ(mCollection->DescriptionCount(10), before);
    EXPECT_EQ(static_cast<LightData*>(mCollection->GetDescription(0, 10))->mLightType, 2);

    // Inside an effect block the same keyword refers to a light already defined. The command is
    // picked by hand here, so the keyword has to be skipped before the command parses the rest.
    LineScript::Line use("light base -lod 2");
    use.SkipArgument();
    mEffectBlock->FindCommand("light")->ParseLine(use);
    ASSERT_EQ(mParser.mComponents.size(), 1u);
    EXPECT_EQ(mParser.mComponents[0].mType, 10u);
    EXPECT_EQ(mParser.mComponents[0].mDescriptionIndex, 0);
    EXPECT_EQ(mParser.mComponents[0].mLodMin, 2);
}

TEST(LightData, RecordRoundTripKeepsTwoFlagBits)
{
    LightData light;
    // All eight low bits are set so that the read below shows which ones survive: 0xFF comes back
    // as 0x3.
    light.mFlags = 0xFF;
    light.mLightType = 6;
    light.mColors = {{1, 2, 3}};
    light.mStrengths = {0.5f, 1.0f};
    light.mSizes = {2.0f};
    light.mAttenuation = {1, 2, 3};
    light.mTexture = 0x0102030405060708;
    light.mTileU = 3;
    light.mFrameSpeed = 9.0f;
    std::vector<uint8_t> bytes(256);
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    cStreamWriter writer(&out);
    ASSERT_TRUE(WriteLightData(light, writer));
    // 4 + 1 + 4 + 2 + (4 + 12) + (4 + 8) + (4 + 4) + 36 + 4 + 12 + 12 + 8 + 5 + 4
    ASSERT_EQ(writer.Written(), 128u);
    // The fields before it take 4 + 1 + 4 + 2 = 11 bytes, the count takes bytes 11 to 14 and the
    // colour 15 to 26. Counts are big-endian but these floats are little-endian, so both orders
    // are checked.
    EXPECT_EQ(bytes[11], 0x00); // colour count 1 big-endian at 11
    EXPECT_EQ(bytes[14], 0x01);
    EXPECT_EQ(bytes[15], 0x00); // raw 1.0f: 00 00 80 3F
    EXPECT_EQ(bytes[17], 0x80);
    Zo::IO::MemoryStream in(bytes.data(), 128, true, false);
    cStreamReader reader(in);
    cDescription* read = ReadLightData(reader, 4);
    ASSERT_NE(read, nullptr);
    const auto& back = static_cast<const LightData&>(*read);
    EXPECT_EQ(back.mFlags, 0x3u);
    EXPECT_EQ(back.mLightType, 6);
    EXPECT_EQ(back.mColors, light.mColors);
    EXPECT_EQ(back.mStrengths, light.mStrengths);
    EXPECT_EQ(back.mSizes, light.mSizes);
    EXPECT_EQ(back.mAttenuation, light.mAttenuation);
    EXPECT_EQ(back.mTexture, light.mTexture);
    EXPECT_EQ(back.mTileU, 3);
    EXPECT_EQ(back.mFrameSpeed, 9.0f);
    EXPECT_EQ(back.mRange, light.mRange);
    read->Release();
    // One byte short of the 128-byte record: the reader has to return null and not a partly filled
    // light, so there is nothing to release.
    Zo::IO::MemoryStream shortIn(bytes.data(), 127, true, false);
    cStreamReader shortReader(shortIn);
    EXPECT_EQ(ReadLightData(shortReader, 4), nullptr);
}
