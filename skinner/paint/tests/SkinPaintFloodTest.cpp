// The flood: its paint over a mesh, its stored form (expected bytes from a Python struct
// writer), its script block through a recording description parser, the colour conversions
// (checked against Python's colorsys) and the running component.
#include "skinner/paint/SkinPaintFlood.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/time/Random.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"
#include "effects/EffectStream.h"
#include "effects/IDescriptionParser.h"
#include "graphics/mesh/InputState.h"
#include "skinner/paint/PaintStampMesh.h"
#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintScriptFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Skinner;
using namespace Skinner::Testing;

namespace LineScript {
Parser* CreateParser();
}

namespace {

using cFakeDescriptionParser = tFakeDescriptionParser<SkinPaintFloodDescription>;

// Definitions are parsed at the top level here, because the effect block is set up but not pushed.
// Only the test that uses a flood inside an effect pushes it.
class FloodScriptTest : public ::testing::Test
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
        FloodComponentType().registerCommands(*mEffectBlock, *mParser);
    }
    void TearDown() override
    {
        // Any block a test left open is abandoned first, while the parser and the effect block
        // still hold their references.
        mParser->EndParse(true);
        mEffectBlock->Release();
        mParser->Release();
    }
    // Errors pass straight through, so EXPECT_THROW can wrap a call, and the lines after the one
    // that threw are not parsed.
    void Lines(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
            mParser->ParseLine(line);
    }
    cFakeDescriptionParser mDescriptions;
    LineScript::Parser* mParser = nullptr;
    LineScript::CommandBlock* mEffectBlock = nullptr;
};

TEST_F(FloodScriptTest, ABlockRegistersItsFloodByName)
{
    // Blend names are stored as numbers: multiply 4, screen 5 and default 1. A variable line such
    // as "size 0.5" has no field of its own; it is appended to the program as an operation with
    // 0.5 as its low value.
    Lines({"OVSkinPaintFlood spots", "hairFaceCamera false", "diffuseBlend multiply", "specularBlend screen",
           "bumpBlend default", "size 0.5", "end"});
    SkinPaintFloodDescription* flood = mDescriptions.Named("spots");
    ASSERT_NE(flood, nullptr);
    EXPECT_EQ(mDescriptions.mRegisteredTypes, std::vector<uint32_t>{kFloodComponentType});
    EXPECT_EQ(flood->mHairFaceCamera, 0);
    EXPECT_EQ(flood->mDiffuseBlend, 4);
    EXPECT_EQ(flood->mSpecularBlend, 5);
    EXPECT_EQ(flood->mBumpBlend, 1);
    ASSERT_EQ(flood->mProgram.mOps.size(), 1u);
    EXPECT_EQ(flood->mProgram.mOps[0].mValueLow, 0.5f);
}

TEST_F(FloodScriptTest, DiffuseColorTakesIndicesIdentityOrAnRgbColour)
{
    // The index tells the forms apart: color2 gives the zero-based 1, identity gives -2 and an RGB
    // colour gives -1. An index form also resets the colour to HSV (0, 0, 1). RGB input is clamped
    // before conversion, so 2,0.5,0 counts as 1,0.5,0 with hue 30.
    struct Case
    {
        const char* line;
        int32_t index;
        float h, s, v;
    };
    // colorsys.rgb_to_hsv(1, 0.5, 0) = (30/360, 1, 1); (0.2, 0.4, 0.6) = (210/360, 2/3, 0.6).
    for (const Case& c : {Case{"diffuseColor Color2", 1, 0, 0, 1}, Case{"diffuseColor identity", -2, 0, 0, 1},
                          Case{"diffuseColor color4", -1, 10, 0.5f, 0.25f}, Case{"diffuseColor 2,0.5,0", -1, 30, 1, 1},
                          Case{"diffuseColor 0.2,0.4,0.6", -1, 210, 2 / 3.0f, 0.6f}}) {
        // The first diffuseColor line sets a colour that is not the default, so a line that leaves
        // the colour alone can be told from one that resets it. 0.25,0.1875,0.125 is hue 30, since
        // the middle channel lies halfway between the other two.
        Lines({"OVSkinPaintFlood f", "diffuseColor 0.25,0.1875,0.125", c.line, "end"});
        // The colour before the case line: HSV (30, 0.5, 0.25) -- overwritten below for color4.
        SkinPaintFloodDescription* flood = mDescriptions.Named("f");
        ASSERT_NE(flood, nullptr);
        const float before[3] = {30, 0.5f, 0.25f};
        // color4 is not a known name: no error is raised and the earlier colour stays. The HSV
        // numbers in its table row are not compared.
        const bool unchanged = std::string(c.line) == "diffuseColor color4";
        EXPECT_EQ(flood->mColorIndex, c.index) << c.line;
        EXPECT_NEAR(flood->mColor[0], unchanged ? before[0] : c.h, 1e-4) << c.line;
        EXPECT_NEAR(flood->mColor[1], unchanged ? before[1] : c.s, 1e-6) << c.line;
        EXPECT_NEAR(flood->mColor[2], unchanged ? before[2] : c.v, 1e-6) << c.line;
        // Frees the name f for the next round. The local pointer is still good after the erase and
        // is then used for the release.
        mDescriptions.mNamed.erase("f");
        flood->Release();
    }
}

TEST_F(FloodScriptTest, AThirdArgumentStartsFromAnotherFloodAndEffectsUseFloodsByName)
{
    // Only the third argument names the base; the second can be any word, as "from" and "x" show.
    // copy takes over the add blend and the alpha operation and appends its own size operation,
    // which makes two, while base keeps one.
    Lines({"OVSkinPaintFlood base", "diffuseBlend add", "alpha 0.5", "end", "OVSkinPaintFlood copy from base",
           "size 2", "end", "OVSkinPaintFlood fresh x missing", "end"});
    SkinPaintFloodDescription* copy = mDescriptions.Named("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mDiffuseBlend, 2);
    EXPECT_EQ(copy->mProgram.mOps.size(), 2u);
    EXPECT_EQ(mDescriptions.Named("base")->mProgram.mOps.size(), 1u) << "the base is not changed";
    EXPECT_EQ(mDescriptions.Named("fresh")->mDiffuseBlend, 0) << "an unknown base: the defaults";

    mParser->PushBlock(mEffectBlock);
    // The same words at the top level would open a definition; inside the effect block they are
    // recorded as a use of copy.
    Lines({"OVSkinPaintFlood copy"});
    ASSERT_EQ(mDescriptions.mUses.size(), 1u);
    EXPECT_EQ(mDescriptions.mUses[0], std::make_pair(std::string("copy"), kFloodComponentType));
}

TEST_F(FloodScriptTest, BadLinesRaiseTheParsersErrors)
{
    // Opens a block so that the next lines reach the flood's own commands. The three failures are
    // an unknown blend name, a missing value and more arguments than the command takes.
    Lines({"OVSkinPaintFlood f"});
    EXPECT_THROW(Lines({"diffuseBlend sideways"}), Zo::LineScript::cError);
    EXPECT_THROW(Lines({"diffuseColor"}), Zo::LineScript::cError);
    EXPECT_THROW(Lines({"OVSkinPaintFlood a b c d"}), Zo::LineScript::cError);
    // Abandons the block that the errors left open. Registration belongs to a block's own end, so
    // f must not appear.
    mParser->EndParse(true);
    EXPECT_EQ(mDescriptions.Named("f"), nullptr) << "an abandoned block registers nothing";
}

// Stored form ---------------------------------------------------------------------------------

std::vector<uint8_t> WriteFlood(const SkinPaintFloodDescription& flood)
{
    // The writer without a stream only counts; the second writer then fills a buffer of that size.
    // The stream points into the vector, which must not grow in between.
    Plexa::cStreamWriter counter(nullptr);
    WriteFloodDescription(flood, counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    EXPECT_TRUE(WriteFloodDescription(flood, writer));
    return bytes;
}

// Owns a copy of the bytes for as long as the stream reads them. Null means the record was
// refused; otherwise the caller releases the flood.
SkinPaintFloodDescription* ReadFlood(std::vector<uint8_t> bytes, uint32_t version = 1)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader in(stream);
    return static_cast<SkinPaintFloodDescription*>(ReadFloodDescription(in, version));
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// struct.pack: program ('>I' 0 sources, 1 op '>ffffBBBB' (0, 1, 0.5, 1, 0, 255, 0, 0), 0 values),
// '>B' 0, '>fff' (30, 1, 1), '>i' 1, '>BBB' (2, 3, 4).
const char* const kFloodHex =
    "0000000000000001000000003f8000003f0000003f80000000ff0000000000000041f000003f8000003f80000000000001020304";

// The values behind kFloodHex. The three blends differ from one another, so a writer that swapped
// two of them would not match the bytes.
SkinPaintFloodDescription SampleFlood()
{
    SkinPaintFloodDescription f;
    f.mProgram.mOps = {{0, 1, 0.5f, 1, 0, 255, 0, 0}};
    f.mHairFaceCamera = 0;
    f.mColor[0] = 30, f.mColor[1] = 1, f.mColor[2] = 1;
    f.mColorIndex = 1;
    f.mDiffuseBlend = 2, f.mSpecularBlend = 3, f.mBumpBlend = 4;
    return f;
}

TEST(FloodStoredForm, AWrittenFloodIsThePythonWritersBytesAndReadsBack)
{
    SkinPaintFloodDescription sample = SampleFlood();
    sample.AddRef();
    const std::vector<uint8_t> bytes = WriteFlood(sample);
    EXPECT_EQ(bytes, FromHex(kFloodHex));
    SkinPaintFloodDescription* back = ReadFlood(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mProgram, sample.mProgram);
    EXPECT_EQ(back->mColorIndex, 1);
    EXPECT_EQ(back->mBumpBlend, 4);
    // Writing the copy again also covers the fields that are not checked by name above.
    EXPECT_EQ(WriteFlood(*back), bytes);
    back->Release();
}

TEST(FloodStoredForm, ShortRecordsOtherVersionsAndColourIndicesOutOfPlaceAreRefused)
{
    std::vector<uint8_t> bytes = FromHex(kFloodHex);
    // The record is 52 bytes long; 51 must be refused.
    EXPECT_EQ(ReadFlood(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)), nullptr);
    EXPECT_EQ(ReadFlood(bytes, 2), nullptr);
    // 3 and -3 are the first indices beyond the range from -2 (identity) to 2. 0xFD is the low
    // byte of -3, whose three upper bytes are 0xFF.
    for (uint8_t index : {uint8_t(3), uint8_t(0xFD)}) {
        std::vector<uint8_t> spoilt = bytes;
        // Three blend bytes follow the index, which puts its low byte fourth from the end and the
        // upper ones just before it.
        const size_t at = bytes.size() - 4; // the colour index's low byte
        spoilt[at - 3] = spoilt[at - 2] = spoilt[at - 1] = index == 3 ? 0 : 0xFF;
        spoilt[at] = index;
        EXPECT_EQ(ReadFlood(spoilt), nullptr) << int(index);
    }
    // Counted from the end: 3 blend bytes, 4 for the index, 12 for the colour, then the hair byte,
    // 20 in all. The 7 is stored as 1 and not kept as it was.
    bytes[bytes.size() - 20] = 7; // a non-zero hair byte reads as true
    SkinPaintFloodDescription* hair = ReadFlood(bytes);
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->mHairFaceCamera, 1);
    hair->Release();
}

// Painting ------------------------------------------------------------------------------------

class FloodPaintTest : public ::testing::Test
{
protected:
    // Passes the mesh's bounds and the test's random state to the flood. It does not clear mOut,
    // and mState runs on from one call to the next, so a test that paints twice has to allow for
    // both. The default argument can name kWhite before its declaration because defaults are
    // resolved in the completed class.
    void Paint(const SkinPaintFloodDescription& flood, const cSkinMesh& mesh, const float (&hsv)[3] = kWhite)
    {
        mInputs.mBoundsMin = mesh.mBoundsMin;
        mInputs.mBoundsMax = mesh.mBoundsMax;
        mInputs.mRandomState = &mState;
        FloodPaint(flood, hsv, mesh, mOut, mInputs);
    }
    // HSV, not RGB: no saturation and full value.
    static constexpr float kWhite[3] = {0, 0, 1};
    cPaintStampMesh mOut;
    PaintVarInputs mInputs;
    uint32_t mState = 1;
};

TEST_F(FloodPaintTest, TheDefaultFloodPaintsWhiteWithTheDefaultSpecularAndBump)
{
    SkinPaintFloodDescription flood;
    cSkinMesh mesh;
    MakeGrid(mesh, 2, 1);
    // Paint copies the mesh's bounds into the inputs, so they have to be current before it is
    // called.
    mesh.UpdateBounds();
    Paint(flood, mesh);
    // Two cells of two triangles each give 12 corners, and every corner gets a vertex of its own.
    ASSERT_EQ(mOut.mVertices.size(), 12u);
    ASSERT_EQ(mOut.mBatches.size(), 1u);
    EXPECT_EQ(mOut.mBatches[0].mCount, 12);
    EXPECT_EQ(mOut.mBatches[0].mTintMode, 0);
    for (size_t k = 0; k < 12; ++k) {
        const PaintVertex& v = mOut.mVertices[k];
        EXPECT_EQ(v.mColour0, 0xFFFFFFFFu);
        // The blue of 128 is the default 0.5: 0.5 x 255 = 127.5, which rounds to the even 128.
        EXPECT_EQ(v.mColour1, 0x00FF0080u) << "red 255, green 0, blue 128, alpha 0";
        // Vertices come out in corner order, so vertex k takes the coordinate of corner k.
        const SkinVector2& uv = mesh.mUvs[size_t(mesh.mCornerUv[k])];
        EXPECT_EQ(v.mU, uv.x);
        EXPECT_EQ(v.mV, uv.y);
        EXPECT_EQ(v.mWeight, 1.0f);
    }
}

TEST_F(FloodPaintTest, TheHueWrapsIntoOneTurn)
{
    cSkinMesh mesh;
    MakeStrip(mesh, 1);
    // colorsys.hsv_to_rgb(330/360, 1, 1) = (1, 0, 0.5); a hue of 720 is red.
    for (auto [hue, expected] : {std::pair{-30.0f, 0xFFFF0080u}, {720.0f, 0xFFFF0000u}}) {
        SkinPaintFloodDescription flood;
        // White has no saturation and would hide the hue, so a second operation sets the
        // saturation to 1. -30 wraps to 330, and 720 is two full turns, back to 0.
        flood.mProgram.mOps = {{0, 1, hue, 1, kVarDiffuseHue, kNoPaintSource, kCombineSet, 0},
                               {0, 1, 1, 1, kVarDiffuseSat, kNoPaintSource, kCombineSet, 0}};
        // The mesh is shared by both rounds and painting appends, so without this vertex 0 would
        // still be the first round's.
        mOut.Clear();
        Paint(flood, mesh);
        ASSERT_FALSE(mOut.mVertices.empty());
        EXPECT_EQ(mOut.mVertices[0].mColour0, expected) << hue;
    }
}

TEST_F(FloodPaintTest, BatchesHoldAtMost12000Triangles)
{
    cSkinMesh mesh;
    // One triangle more than a batch holds: 12000 x 3 = 36000 vertices go into the first batch and
    // the last 3 into a second.
    MakeStrip(mesh, 12001);
    SkinPaintFloodDescription flood;
    flood.mColorIndex = kColorIndexIdentity;
    flood.mDiffuseBlend = 3;
    mOut.mVertices.resize(5); // another stamp's vertices before the flood's
    Paint(flood, mesh);
    ASSERT_EQ(mOut.mBatches.size(), 2u);
    // Batch starts count from the beginning of the shared vertex list, so the 5 vertices already
    // there shift both: 5 and 5 + 36000 = 36005.
    EXPECT_EQ(mOut.mBatches[0].mFirst, 5);
    EXPECT_EQ(mOut.mBatches[0].mCount, 36000);
    EXPECT_EQ(mOut.mBatches[1].mFirst, 36005);
    EXPECT_EQ(mOut.mBatches[1].mCount, 3);
    // The identity index selects tint mode 1, and the blend modes are repeated on every batch, the
    // last one included.
    EXPECT_EQ(mOut.mBatches[1].mTintMode, 1);
    EXPECT_EQ(mOut.mBatches[1].mDiffuseBlend, 3);
    EXPECT_EQ(mOut.mVertices.size(), 5u + 36003u);
}

TEST_F(FloodPaintTest, APositionSharedByChartsIsEvaluatedOnce)
{
    cSkinMesh mesh;
    MakeGrid(mesh, 1, 1); // 2 triangles over 4 positions, 6 corners
    // Position 0's second corner takes a coordinate of its own, as at a chart seam.
    mesh.mUvs.push_back({0.9f, 0.9f});
    // Corner 3 opens the second triangle and shares position 0 with corner 0. After this the two
    // differ only in their texture coordinate.
    mesh.mCornerUv[3] = int32_t(mesh.mUvs.size() - 1);
    SkinPaintFloodDescription flood;
    PaintVarSource random;
    // With a random source each evaluation draws a new number, so equal colours at corners 0 and 3
    // show that the position's result was reused.
    random.mKind = kSourceRandom;
    flood.mProgram.mSources = {random};
    flood.mProgram.mOps = {{0, 1, 0, 1, kVarSpecularScale, 0, kCombineSet, 0}};
    Paint(flood, mesh);
    ASSERT_EQ(mOut.mVertices.size(), 6u);
    EXPECT_EQ(mOut.mVertices[3].mColour1, mOut.mVertices[0].mColour1) << "the same evaluation";
    EXPECT_EQ(mOut.mVertices[3].mU, 0.9f) << "with this corner's coordinate";
    // Steps a second generator from the same seed, 1, once for each of the 4 positions. Evaluating
    // per corner would draw 6 times and leave mState elsewhere.
    uint32_t expected = 1;
    for (int i = 0; i < 4; ++i)
        Zo::StdC::NextLCGValue(expected);
    EXPECT_EQ(mState, expected) << "one draw per position";
}

TEST(FloodColours, PackingRoundsTiesToEvenAndConversionsMatchColorsys)
{
    // Arguments come as red, green, blue, alpha, while the packed value has alpha on top. 1.5 and
    // -1 are clamped to 255 and 0, and 127.5 rounds to the even 128.
    EXPECT_EQ(PackColorARGB(1.5f, -1.0f, 0.5f, 1.0f), 0xFFFF0080u);
    // Rounding halves upwards would give 3. Alpha is 0, so the shift leaves only the red byte.
    EXPECT_EQ(PackColorARGB(2.5f / 255.0f, 0, 0, 0) >> 16, 2u) << "2.5 goes to 2";
    struct Case
    {
        float r, g, b, h, s, v;
    };
    // colorsys.rgb_to_hsv, hue x 360.
    for (const Case& c : {Case{1, 0.5f, 0, 30, 1, 1}, Case{0.2f, 0.4f, 0.6f, 210, 2 / 3.0f, 0.6f},
                          Case{0.5f, 0.5f, 0.5f, 0, 0, 0.5f}, Case{0.9f, 0.1f, 0.3f, 345, 0.8888889f, 0.9f},
                          Case{0, 0, 0, 0, 0, 0}}) {
        // Grey and black have no hue of their own and are expected to give 0. For (0.9, 0.1, 0.3)
        // the hue is 60 x (0.1 - 0.3) / 0.8 = -15, which must wrap to 345.
        float hsv[3];
        RgbToHsv(hsv, c.r, c.g, c.b);
        EXPECT_NEAR(hsv[0], c.h, 1e-3) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(hsv[1], c.s, 1e-5);
        EXPECT_NEAR(hsv[2], c.v, 1e-6);
        float rgb[3];
        // Converts the computed HSV back, not the table's, so the two functions are also checked
        // as inverses of each other.
        HueToRgb(rgb, hsv[0], hsv[1], hsv[2]);
        EXPECT_NEAR(rgb[0], c.r, 1e-5);
        EXPECT_NEAR(rgb[1], c.g, 1e-5);
        EXPECT_NEAR(rgb[2], c.b, 1e-5);
    }
}

} // namespace
