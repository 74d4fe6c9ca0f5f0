// The distribute's script side through the recording description parser: the definition block
// and its lines, the particle selection with its probabilities, and the inline and named uses
// inside an effect.
#include "skinner/paint/SkinPaintDistribute.h"

#include "skinner/paint/SkinPaintParticle.h"
#include "skinner/paint/tests/PaintScriptFakes.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Skinner;
using namespace Skinner::Testing;

namespace LineScript {
Parser* CreateParser();
}

namespace {

// The effect block is prepared but not pushed, so lines are parsed at the top level, where the
// command opens a definition. The test of effect lines pushes the block itself.
class DistributeScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mParser = LineScript::CreateParser();
        mParser->AddRef();
        mParser->RegisterCommands();
        mEffectBlock = new LineScript::CommandBlock();
        mEffectBlock->AddRef();
        mEffectBlock->SetParser(mParser, &mDescriptions);
        // One call sets up both meanings of the command: the definition on the parser and the
        // inline or named use on the effect block.
        DistributeComponentType().registerCommands(*mEffectBlock, *mParser);
        // Particles a, b and c are the particle descriptions 0, 1 and 2.
        for (const char* name : {"a", "b", "c"}) {
            auto* particle = new SkinPaintParticleDescription();
            particle->AddRef();
            mDescriptions.RegisterNamedDescription(name, kParticleComponentType, particle);
            // Drops only the reference taken above, once the description has been registered.
            particle->Release();
        }
    }
    void TearDown() override
    {
        mParser->EndParse(true);
        mEffectBlock->Release();
        mParser->Release();
    }
    // The lines inside a block named d; the registered description, or null.
    SkinPaintDistributeDescription* Block(const std::vector<const char*>& lines)
    {
        // The name is fixed, so a test that calls this twice has to Forget("d") in between.
        mParser->ParseLine("ovSkinPaintDistribute d");
        for (const char* line : lines)
            mParser->ParseLine(line);
        // Closes the definition itself. A particleSelect among the lines is a nested block and
        // needs an "end" of its own in the list.
        mParser->ParseLine("end");
        return mDescriptions.Named("d");
    }
    // The error text of the block's lines ("no error" when none).
    std::string Error(const std::vector<const char*>& lines)
    {
        std::string text = "no error";
        try {
            mParser->ParseLine("ovSkinPaintDistribute d");
            for (const char* line : lines)
                mParser->ParseLine(line);
        } catch (const Zo::LineScript::cError& error) {
            text = error.GetMessage();
        }
        // A line that threw leaves its blocks open. Abandoning them here lets the next case start
        // again at the top level, and since nothing was registered the name d stays free.
        mParser->EndParse(true);
        return text;
    }
    // Drops a registered name so that the next block may take it.
    void Forget(const char* name)
    {
        auto it = mDescriptions.mNamed.find(name);
        if (it == mDescriptions.mNamed.end())
            return;
        // The map's entry is the last way to reach the pointer, so it is released before the
        // erase.
        it->second->Release();
        mDescriptions.mNamed.erase(it);
    }
    tFakeDescriptionParser<SkinPaintDistributeDescription> mDescriptions;
    LineScript::Parser* mParser = nullptr;
    LineScript::CommandBlock* mEffectBlock = nullptr;
};

// A helper returning void, as the ASSERT macros need. A failed ASSERT leaves only this function,
// not the test that called it. The size check comes before the loop because the loop indexes both
// vectors by the expected size.
void ExpectSelection(const SkinPaintDistributeDescription* d, const std::vector<std::pair<int32_t, float>>& expected)
{
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->mSelection.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d->mSelection[i].first, expected[i].first) << i;
        EXPECT_NEAR(d->mSelection[i].second, expected[i].second, 1e-6) << i;
    }
}

} // namespace

TEST_F(DistributeScriptTest, ABlockStartsFromItsDefaultsAndRegistersAsType35)
{
    // -cover is a switch on the spacing line, and "particle b" resolves to index 1. What the block
    // does not mention keeps its default: not ordered, every region bit set and no effect name.
    const SkinPaintDistributeDescription* d = Block({"particle b", "spacing 0.05 -cover", "limit 7"});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(mDescriptions.mRegisteredTypes.back(), kDistributeComponentType);
    EXPECT_EQ(d->mParticleIndex, 1);
    EXPECT_FLOAT_EQ(d->mSpacing, 0.05f);
    EXPECT_EQ(d->mCover, 1);
    EXPECT_EQ(d->mOrdered, 0);
    EXPECT_EQ(d->mLimit, 7);
    EXPECT_EQ(d->mRegionFlags, ~0u);
    EXPECT_TRUE(d->mEffectName.empty());

    // A third argument starts from an earlier distribute.
    mParser->ParseLine("ovSkinPaintDistribute e x d");
    // The particle and the limit are carried over from d, but a spacing line sets both of its
    // switches anew: d had cover on, and leaving out -cover here turns it off.
    mParser->ParseLine("spacing 0.5 -ordered");
    mParser->ParseLine("end");
    const SkinPaintDistributeDescription* e = mDescriptions.Named("e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mParticleIndex, 1);
    EXPECT_EQ(e->mLimit, 7);
    EXPECT_FLOAT_EQ(e->mSpacing, 0.5f);
    EXPECT_EQ(e->mCover, 0);
    EXPECT_EQ(e->mOrdered, 1);
}

TEST_F(DistributeScriptTest, SelectionsCloseToCumulativeProbabilities)
{
    struct Case
    {
        std::vector<const char*> lines;
        std::vector<std::pair<int32_t, float>> expected;
        uint8_t all;
    };
    // Entries without -prob share what is left: after a's 0.5, b and c get 0.25 each, which
    // accumulates to 0.5, 0.75 and 1. The empty line is skipped. A sum slightly above 1, such as
    // 1.00005, is accepted and stored as it is. With -all nothing is accumulated: each entry keeps
    // its own probability, and a missing one counts as 1.
    const Case cases[] = {
        {{"particleSelect", "a -prob 0.5", "b", "", "c", "end"}, {{0, 0.5f}, {1, 0.75f}, {2, 1.0f}}, 0},
        {{"particleSelect", "a -prob 0.6", "b -prob 0.4", "end"}, {{0, 0.6f}, {1, 1.0f}}, 0},
        {{"particleSelect", "a -prob 0.5", "b -prob 0.50005", "end"}, {{0, 0.5f}, {1, 1.00005f}}, 0},
        {{"particleSelect -all", "a", "b -prob 0.25", "end"}, {{0, 1.0f}, {1, 0.25f}}, 1},
    };
    for (const Case& c : cases) {
        // Does nothing on the first round; later rounds need the name freed because Block reuses
        // it.
        Forget("d");
        const SkinPaintDistributeDescription* d = Block(c.lines);
        SCOPED_TRACE(c.lines[1]);
        ExpectSelection(d, c.expected);
        EXPECT_EQ(d->mSelectAll, c.all);
    }
}

TEST_F(DistributeScriptTest, BadLinesRaiseTheirErrors)
{
    struct Case
    {
        std::vector<const char*> lines;
        const char* text;
    };
    // 0.7 + 0.4 = 1.1 is beyond the small excess that selections tolerate. The cases without a
    // closing "end" rely on their last line throwing. Range errors quote both the allowed interval
    // and the value given.
    const Case cases[] = {
        {{"particleSelect", "a -prob 0.7", "b -prob 0.4", "end"}, "total selection probability is greater than 1.0\n"},
        {{"particleSelect", "end"}, "no particles specified\n"},
        {{"particleSelect", "zz"}, "unknown particle type 'zz'\n"},
        {{"particle zz"}, "unknown particle type 'zz'\n"},
        {{"region -back 3"}, "argument out of range: expecting [0..2], got 3"},
        {{"region -bodyRange 0.2 1.5"}, "argument out of range: expecting [0..1], got 1.5"},
    };
    for (const Case& c : cases) {
        const std::string text = Error(c.lines);
        // The position is 0 only when the message begins with the expected text, so anything after
        // it is left open.
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    }
}

TEST_F(DistributeScriptTest, RegionRebuildsTheFlagsAndAngles)
{
    // Step 1 of -back is stored as the cosine 0, a right angle. The range was not given, so it
    // stays at the full 0..1.
    const SkinPaintDistributeDescription* d = Block({"region -back 1"});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mRegionFlags, 0x8u);
    EXPECT_NEAR(d->mBackCos, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(d->mBodyRangeMin, 0.0f);
    EXPECT_FLOAT_EQ(d->mBodyRangeMax, 1.0f);

    Forget("d");
    // Three regions combine to 0x31, and step 2 of -belly gives the cosine 1. The inverse and
    // centre switches go into fields of their own and do not show in the flags.
    d = Block({"region -torso -belly 2 -joints -inverse -centerOnly -bodyRange 0.25 0.5"});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mRegionFlags, 0x31u);
    EXPECT_NEAR(d->mBellyCos, 1.0f, 1e-6);
    EXPECT_EQ(d->mInverse, 1);
    EXPECT_EQ(d->mCenterOnly, 1);
    EXPECT_FLOAT_EQ(d->mBodyRangeMin, 0.25f);
    EXPECT_FLOAT_EQ(d->mBodyRangeMax, 0.5f);

    Forget("d");
    // Each region line starts from no flags instead of adding to the line before, so the bare
    // second line wipes out -limbs and -parts. That differs from a block with no region line,
    // which keeps all bits set.
    d = Block({"region -limbs -parts", "region"});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mRegionFlags, 0u);
}

TEST_F(DistributeScriptTest, TheEffectLineMakesAnInlineDistributeOrUsesANamedOne)
{
    // From here on the same command word is handled by the effect block and no longer opens a
    // definition.
    mParser->PushBlock(mEffectBlock);
    mParser->ParseLine("ovSkinPaintDistribute -effect sparkle -spacing 0.1 -limit 4 -ordered");
    ASSERT_EQ(mDescriptions.mInline.size(), 1u);
    EXPECT_EQ(mDescriptions.mInline[0].first, kDistributeComponentType);
    const auto* d = static_cast<const SkinPaintDistributeDescription*>(mDescriptions.mInline[0].second);
    EXPECT_EQ(d->mEffectName, "sparkle");
    // -effect takes the place of a particle, so the particle index stays at -1.
    EXPECT_EQ(d->mParticleIndex, -1);
    EXPECT_FLOAT_EQ(d->mSpacing, 0.1f);
    EXPECT_EQ(d->mLimit, 4);
    EXPECT_EQ(d->mRegionFlags, ~0u);
    EXPECT_EQ(d->mOrdered, 1);
    EXPECT_EQ(d->mCover, 0);
    EXPECT_FLOAT_EQ(d->mBackCos, 0.0f);
    EXPECT_FLOAT_EQ(d->mBellyCos, 0.0f);
    EXPECT_FLOAT_EQ(d->mBodyRangeMin, 0.0f);
    EXPECT_FLOAT_EQ(d->mBodyRangeMax, 1.0f);
    EXPECT_EQ(d->mSelectAll, 0);

    // Only the effect name is given, which brings out the inline defaults: spacing 0.2 and limit
    // -1.
    mParser->ParseLine("ovSkinPaintDistribute -effect plain");
    ASSERT_EQ(mDescriptions.mInline.size(), 2u);
    d = static_cast<const SkinPaintDistributeDescription*>(mDescriptions.mInline[1].second);
    EXPECT_FLOAT_EQ(d->mSpacing, 0.2f);
    EXPECT_EQ(d->mLimit, -1);

    // A bare name is recorded as a use with its component type. dots was never defined here; the
    // recorder only notes the name that was asked for.
    mParser->ParseLine("ovSkinPaintDistribute dots");
    ASSERT_EQ(mDescriptions.mUses.size(), 1u);
    EXPECT_EQ(mDescriptions.mUses[0].first, "dots");
    EXPECT_EQ(mDescriptions.mUses[0].second, kDistributeComponentType);

    std::string text = "no error";
    try {
        // With neither a block name nor -effect there is nothing to distribute, so options alone
        // are an error and the inline list keeps its two entries.
        mParser->ParseLine("ovSkinPaintDistribute -spacing 0.1");
    } catch (const Zo::LineScript::cError& error) {
        text = error.GetMessage();
    }
    EXPECT_EQ(text.rfind("must specify block name or use inline -effect ... syntax", 0), 0u) << text;
    EXPECT_EQ(mDescriptions.mInline.size(), 2u);
}
