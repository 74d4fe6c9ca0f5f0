// Paint-variable programs: built by script lines in a paint block, written and read back in
// their stored form (expected bytes from a Python struct writer), bad stored programs refused.
#include "skinner/paint/PaintVarProgram.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"
#include "effects/EffectStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Skinner;

namespace LineScript {
// Declared here by hand, so its signature has to match the definition that the test links with.
Parser* CreateParser();
}

namespace {

// "paint" opens a block with the paint-variable commands writing into mProgram.
class cPaintTestBlock final : public LineScript::CommandBlock
{
public:
    // The program is held by reference: a test may assign a new program to it between lines, but
    // it must outlive the block.
    explicit cPaintTestBlock(PaintVarProgram& program) : mProgram(program) {}
    // The commands are registered on this block and share mState, through which they find the
    // program and the current modifier's source.
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        AddPaintVarCommands(*this, mState);
    }
    void ParseLine(LineScript::Line&) override
    {
        mState.mProgram = &mProgram;
        mState.mSource = kNoPaintSource;
        // Pushing the block makes the parser look up the following lines among this block's
        // commands, so the state has to be filled in before they arrive.
        mpParser->PushBlock(this);
    }
    // Once the block is closed the commands no longer have a program to write to.
    void EndBlock(bool) override { mState.mProgram = nullptr; }

    PaintVarProgram& mProgram;
    PaintVarScriptState mState;
};

class PaintVarProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mParser = LineScript::CreateParser();
        mParser->AddRef();
        mParser->RegisterCommands();
        mParser->AddCommand("paint", new cPaintTestBlock(mProgram));
        // Opens the block at once, so the lines a test passes are read as paint-variable commands.
        mParser->ParseLine("paint");
    }
    void TearDown() override
    {
        // Ends the parse while the program the open block refers to still exists, then gives up
        // the fixture's reference.
        mParser->EndParse(true);
        mParser->Release();
    }
    // A line the parser rejects throws, which fails the test unless it is caught; ErrorOf is there
    // for lines expected to fail.
    void Lines(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
            mParser->ParseLine(line);
    }
    std::string ErrorOf(const char* line)
    {
        try {
            mParser->ParseLine(line);
        } catch (const Zo::LineScript::cError& error) {
            // The parser adds the line after the handler's text.
            const std::string text = error.GetMessage();
            // Without a line break, find returns npos and substr keeps the whole text.
            return text.substr(0, text.find('\n'));
        }
        // An accepted line yields an empty string, so a test that expects an error text fails on
        // it.
        return "";
    }

    PaintVarProgram mProgram;
    LineScript::Parser* mParser = nullptr;
};

// Fields not set here keep the defaults of PaintVarOp, so comparing against the result also checks
// that a line left its range and mode alone.
PaintVarOp Op(uint8_t variable, uint8_t source, uint8_t combine, float valueLow, float valueHigh = 1.0f)
{
    PaintVarOp op;
    op.mVariable = variable;
    op.mSource = source;
    op.mCombine = combine;
    op.mValueLow = valueLow;
    op.mValueHigh = valueHigh;
    return op;
}

// A constant needs no source entry: the operation carries the number in its low value and marks
// its source as absent.
TEST_F(PaintVarProgramTest, AConstantLineAddsOneSetOperation)
{
    Lines({"size 0.5"});
    EXPECT_TRUE(mProgram.mSources.empty());
    ASSERT_EQ(mProgram.mOps.size(), 1u);
    EXPECT_EQ(mProgram.mOps[0], Op(kVarSize, kNoPaintSource, kCombineSet, 0.5f));
}

TEST_F(PaintVarProgramTest, ConstantFormsTakeTheirValueAndCombine)
{
    struct Case
    {
        const char* line;
        PaintVarOp op;
    };
    // A name with no number sets 0. With an option, the number follows the option and becomes the
    // operand.
    for (const Case& c : {Case{"size", Op(kVarSize, kNoPaintSource, kCombineSet, 0.0f)},
                          Case{"alpha -mult 2", Op(kVarAlpha, kNoPaintSource, kCombineMultiply, 2.0f)},
                          Case{"rotate -div 4", Op(kVarRotation, kNoPaintSource, kCombineDivide, 4.0f)},
                          Case{"userVar4 -add 7", Op(kVarUser4, kNoPaintSource, kCombineAdd, 7.0f)}}) {
        mProgram = PaintVarProgram{};
        Lines({c.line});
        ASSERT_EQ(mProgram.mOps.size(), 1u) << c.line;
        EXPECT_EQ(mProgram.mOps[0], c.op) << c.line;
    }
}

// Even a single number becomes a curve here. The two empty sources come first because slots 0 and
// 1 are reserved for comparisons, which pushes the curve to slot 2.
TEST_F(PaintVarProgramTest, VaryTakesTheCurveFormWithItsPlaceholders)
{
    Lines({"varyHue 0.1"});
    ASSERT_EQ(mProgram.mSources.size(), 3u);
    EXPECT_EQ(mProgram.mSources[0], PaintVarSource{});
    EXPECT_EQ(mProgram.mSources[1], PaintVarSource{});
    EXPECT_EQ(mProgram.mSources[2].mKind, kSourceCurve);
    EXPECT_EQ(mProgram.mSources[2].mCount, 1);
    EXPECT_EQ(mProgram.mValues, std::vector<float>{0.1f});
    ASSERT_EQ(mProgram.mOps.size(), 1u);
    PaintVarOp expected = Op(kVarDiffuseHue, 2, kCombineMultiply, 0.0f, 0.0f);
    // A curve operation does not use the default range of 0 to 1; both ends are 0 unless a scale
    // option sets them.
    expected.mRangeLow = expected.mRangeHigh = 0.0f;
    EXPECT_EQ(mProgram.mOps[0], expected);
}

TEST_F(PaintVarProgramTest, ACurveKeepsItsPointsVariationAndOffset)
{
    Lines({"size 1 2 3 -vary 0.2 -offset 0.1", "alpha 1 2 -offset 0.3 0.4 -add -scaleNorm -scalePos"});
    // Two reserved slots plus one curve per line make four sources.
    ASSERT_EQ(mProgram.mSources.size(), 4u);
    const PaintVarSource& s = mProgram.mSources[2];
    EXPECT_EQ(s.mKind, kSourceCurve);
    EXPECT_EQ(s.mCount, 3);
    EXPECT_EQ(s.mFirstValue, 0);
    EXPECT_FLOAT_EQ(s.mVector[0], 0.2f);
    EXPECT_FLOAT_EQ(s.mVector[1], 0.1f);
    // A single offset fills both ends of the offset range, while the alpha line's two numbers give
    // 0.3 and 0.4.
    EXPECT_FLOAT_EQ(s.mVector[2], 0.1f);
    // The curves share one value list: size takes entries 0 to 2, so alpha's two points begin at
    // 3.
    EXPECT_EQ(mProgram.mSources[3].mFirstValue, 3);
    EXPECT_FLOAT_EQ(mProgram.mSources[3].mVector[2], 0.4f);
    EXPECT_EQ(mProgram.mValues, (std::vector<float>{1, 2, 3, 1, 2}));
    ASSERT_EQ(mProgram.mOps.size(), 2u);
    EXPECT_EQ(mProgram.mOps[1].mCombine, kCombineAdd);
    // In a curve operation the range fields serve as switches for the two scale options, 1 when
    // given and 0 otherwise.
    EXPECT_EQ(mProgram.mOps[1].mRangeLow, 1.0f);
    EXPECT_EQ(mProgram.mOps[1].mRangeHigh, 1.0f);
    EXPECT_EQ(mProgram.mOps[1].mSource, 3);
}

TEST_F(PaintVarProgramTest, ModifierVectorsAreScaled)
{
    struct Case
    {
        const char* line;
        uint8_t kind;
        float x, y, z;
    };
    // The expected worldAngle and worldPos vectors equal the input divided by its squared length:
    // 2 / 4 = 0.5, and 1 / 2 = 0.5 for each part of 1,1,0. WorldDist keeps its numbers. Names
    // match in any case, a plain scale lands in y with 1 as its default, and an unknown name gives
    // an unmatched source instead of an error.
    for (const Case& c : {Case{"modifier worldAngle 0,2,0", kSourceWorldAngle, 0, 0.5f, 0},
                          Case{"modifier worldPos 1,1,0", kSourceWorldPos, 0.5f, 0.5f, 0},
                          Case{"modifier worldDist 0.5,2,0", kSourceWorldDist, 0.5f, 2, 0},
                          Case{"modifier AGE -scale 3", kSourceAge, 0, 3, 0},
                          Case{"modifier bumpAlpha", kSourceVariable, 0, 1, 0},
                          Case{"modifier nothing", kSourceUnmatched, 0, 0, 0}}) {
        mProgram = PaintVarProgram{};
        // The modifier has to be closed, as the parser and its block are kept from one case to the
        // next while the program alone is renewed.
        Lines({c.line, "end"});
        ASSERT_EQ(mProgram.mSources.size(), 1u) << c.line;
        const PaintVarSource& s = mProgram.mSources[0];
        EXPECT_EQ(s.mKind, c.kind) << c.line;
        EXPECT_EQ(s.mCount, c.kind == kSourceVariable ? kVarBumpAlpha : kPaintVarCount) << c.line;
        EXPECT_NEAR(s.mVector[0], c.x, 1e-6) << c.line;
        EXPECT_NEAR(s.mVector[1], c.y, 1e-6) << c.line;
        EXPECT_NEAR(s.mVector[2], c.z, 1e-6) << c.line;
    }
}

TEST_F(PaintVarProgramTest, LinesInsideAModifierReferToItsSource)
{
    // The random modifier takes source 0 and age takes source 1. The single end clears the current
    // source altogether instead of going back to random, so the alpha line is a plain constant.
    Lines({"size 0.5", "modifier random", "modifier age", "size -mult 2 3 -range 0.2 0.8 -mirror2", "end",
           "alpha 1"});
    ASSERT_EQ(mProgram.mOps.size(), 3u);
    PaintVarOp expected = Op(kVarSize, 1, kCombineMultiply, 2.0f, 3.0f);
    expected.mRangeLow = 0.2f;
    expected.mRangeHigh = 0.8f;
    expected.mRangeMode = kRangeMirror2;
    EXPECT_EQ(mProgram.mOps[1], expected) << "the innermost modifier's source";
    EXPECT_EQ(mProgram.mOps[2].mSource, kNoPaintSource) << "the block's end closes the modifier";
}

TEST_F(PaintVarProgramTest, ComparisonsFillTheReservedSlotsUnlessAModifierCameFirst)
{
    // Slot 0 belongs to the normal comparison and slot 1 to the position comparison. Their numbers
    // go into the shared value list, two for the first, so the second begins at 2.
    Lines({"compareNormal 0,1,0 10 80", "comparePosition 0.5 1,2,3"});
    ASSERT_EQ(mProgram.mSources.size(), 2u);
    EXPECT_EQ(mProgram.mSources[0].mKind, kSourceCompareNormal);
    EXPECT_EQ(mProgram.mSources[0].mCount, 2);
    EXPECT_EQ(mProgram.mSources[0].mVector[1], 1.0f);
    EXPECT_EQ(mProgram.mSources[1].mKind, kSourceComparePosition);
    EXPECT_EQ(mProgram.mSources[1].mFirstValue, 2);
    EXPECT_EQ(mProgram.mValues, (std::vector<float>{10, 80, 1, 2, 3}));

    mProgram = PaintVarProgram{};
    // The modifier has already taken slot 0, so the reserved pair cannot be formed. Both the
    // comparison and the curve line rely on that layout, and both leave the program as it was.
    Lines({"modifier random", "end", "compareNormal 0,1,0 10 80", "varyHue 0.1"});
    EXPECT_EQ(mProgram.mSources.size(), 1u) << "ignored outside the reserved layout";
    EXPECT_TRUE(mProgram.mOps.empty());
}

TEST_F(PaintVarProgramTest, ArgumentErrorsCarryTheParsersTexts)
{
    // The operand may stand before the option or after it, but not in both places: with no number
    // ahead, add needs one, and with a 3 ahead it accepts none.
    EXPECT_EQ(ErrorOf("size -add"), "Expecting at least 1 arguments for option 'add'");
    EXPECT_EQ(ErrorOf("size 3 -add 1"), "Not expecting any arguments for option 'add'");
    EXPECT_EQ(ErrorOf("modifier"), "Expecting at least 1 arguments");
    EXPECT_EQ(ErrorOf("compareNormal 0,1,0 10"), "Expecting at least 3 arguments");
}

// A valid program whose references fit tightly: the comparisons read values 0 to 1 and 2 to 4, the
// curve reads 5 to 7, and there are eight values. The last operation uses 255 to say that it has
// no source.
PaintVarProgram SampleProgram()
{
    PaintVarProgram p;
    p.mSources = {{{0, 0, 1}, 253, 2, 0}, {{0.5f, 0.5f, 0.5f}, 254, 3, 2}, {{0.2f, 0.1f, 0.3f}, 255, 3, 5},
                  {{0, 0.5f, 0}, 2, 19, 0}};
    p.mOps = {{1, 0, 0, 0, 7, 2, 2, 0}, {0, 90, 0.25f, 0.75f, 0, 3, 1, 4}, {0, 1, 0.5f, 1, 6, 255, 0, 0}};
    p.mValues = {10, 80, 1, 2, 4, 1, 2, 3};
    return p;
}

// struct.pack('>I' + 'fffBBH' per source ..., '>I' + 'ffffBBBB' per operation ..., '>I' + floats).
const char* const kSampleHex =
    "0000000400000000000000003f800000fd0200003f0000003f0000003f000000fe0300023e4ccccd3dcccccd3e99999aff030005"
    "000000003f0000000000000002130000000000033f800000000000000000000000000000070202000000000042b400003e800000"
    "3f40000000030104000000003f8000003f0000003f80000006ff0000000000084120000042a000003f8000004000000040800000"
    "3f8000004000000040400000";

std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> bytes;
    // Reads two digits at a time and stops at the terminator; an odd digit left at the end is
    // dropped.
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

std::vector<uint8_t> Write(const PaintVarProgram& program)
{
    // A writer without a stream just counts, so the first pass gives the exact size of the buffer
    // that the second pass fills.
    Plexa::cStreamWriter counter(nullptr);
    WritePaintVarProgram(program, counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    // This also has to hold for the spoilt programs below: the writer stores bad references as
    // they are, and refusing them is left to the reader.
    EXPECT_TRUE(WritePaintVarProgram(program, writer));
    return bytes;
}

bool Read(std::vector<uint8_t> bytes, PaintVarProgram& program)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader in(stream);
    // Success requires that the block was used up completely, so trailing bytes count as a
    // failure.
    return ReadPaintVarProgram(in, program) && in.Left() == 0;
}

TEST(PaintVarStoredForm, AWrittenProgramIsThePythonWritersBytesAndReadsBack)
{
    const std::vector<uint8_t> bytes = Write(SampleProgram());
    EXPECT_EQ(bytes, FromHex(kSampleHex));
    PaintVarProgram back;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back, SampleProgram());
    EXPECT_EQ(Write(back), bytes) << "byte for byte";
}

TEST(PaintVarStoredForm, ProgramsNamingAnythingOutsideTheirTablesAreRefused)
{
    struct Case
    {
        const char* what;
        void (*spoil)(PaintVarProgram&);
    };
    // Each change breaks one reference in an otherwise valid program. Source 4 is one past the
    // last of four; the curve would read values 6 to 8 and the comparison 7 to 9, while the last
    // value is 7.
    const Case cases[] = {
        {"variable 19", [](PaintVarProgram& p) { p.mOps[0].mVariable = 19; }},
        {"source past the sources", [](PaintVarProgram& p) { p.mOps[1].mSource = 4; }},
        {"combine 4", [](PaintVarProgram& p) { p.mOps[0].mCombine = 4; }},
        {"range mode 8", [](PaintVarProgram& p) { p.mOps[1].mRangeMode = 8; }},
        {"curve past the values", [](PaintVarProgram& p) { p.mSources[2].mFirstValue = 6; }},
        {"comparison past the values", [](PaintVarProgram& p) { p.mSources[1].mFirstValue = 7; }},
        {"variable source 19", [](PaintVarProgram& p) { p.mSources[3] = {{0, 1, 0}, 13, 19, 0}; }},
    };
    for (const Case& c : cases) {
        PaintVarProgram spoilt = SampleProgram();
        c.spoil(spoilt);
        PaintVarProgram back;
        EXPECT_FALSE(Read(Write(spoilt), back)) << c.what;
        // A refused program must not leave operations behind that a caller could go on to run.
        EXPECT_TRUE(back.mOps.empty()) << c.what;
    }
}

TEST(PaintVarStoredForm, ARecordRunningPastItsBlockFails)
{
    std::vector<uint8_t> bytes = FromHex(kSampleHex);
    // The cuts fall inside the first count, exactly after the first 16-byte source (4 + 16 = 20),
    // and inside the last value. The second shows that a block ending on a record boundary is
    // still too short for its count.
    for (size_t cut : {size_t(3), size_t(20), bytes.size() - 1}) {
        PaintVarProgram back;
        EXPECT_FALSE(Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)), back)) << cut;
    }
    // The count is stored high byte first, so byte 3 is its lowest. The sources alone would need
    // 255 * 16 = 4080 bytes.
    bytes[3] = 0xFF; // 255 sources in 168 bytes
    PaintVarProgram back;
    EXPECT_FALSE(Read(bytes, back));
}

} // namespace
