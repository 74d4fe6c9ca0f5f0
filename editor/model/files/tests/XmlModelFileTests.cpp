/*
 * Exercises the XML model reader and writer with documents put together from strings and with
 * records filled by hand. Small helpers pass both through an in-memory stream, and the tests
 * compare whole records, so a field lost on either side shows. Other tests feed the parser piece
 * by piece: a context is created, begun on a record, fed until the last piece, validated and
 * destroyed. Offsets such as kOrientation count bytes, so neighbouring floats are 4 apart and
 * matrix rows 12.
 */
#include "ModelFileTestSupport.h"

#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelFileResource.h"
#include "editor/model/files/ModelFloatText.h"
#include "editor/model/files/XmlModelFile.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

using namespace ModelRecordField;

namespace {

// Holds one reference to a model record for a scope. Pass mData on, since a copy of the holder
// would release the record once too often.
struct ModelData
{
    ModelData() : mData(new cEditorModelData()) { mData->AddRef(); }
    ~ModelData() { mData->Release(); }
    cEditorModelData* operator->() const { return mData; }
    cEditorModelData* mData;
};

constexpr uint32_t kCreature = 0x2B978C46;

// The piece argument caps how many bytes one stream read returns, which forces the reader to loop;
// by default a read is not cut short.
bool Read(const std::string& document, cEditorModelData* data, size_t piece = SIZE_MAX)
{
    ByteStream in(std::vector<uint8_t>(document.begin(), document.end()));
    in.mReadPiece = piece;
    return ReadXmlModel(&in, data, kCreature);
}

// A refused write is reported as a test failure, but the function still returns whatever reached
// the stream.
std::string Write(cEditorModelData* data)
{
    ByteStream out;
    EXPECT_TRUE(WriteXmlModel(&out, data, kCreature));
    return std::string(out.mBytes.begin(), out.mBytes.end());
}

const char* const kRows = "<orientation><row0>1,0,0</row0><row1>0,1,0</row1><row2>0,0,1</row2></orientation>";

// A block with an id, a scale and orientation rows, and extra elements inside it.
std::string Block(int instance, const std::string& extra = "", const std::string& transform = "")
{
    // Instance ids start at 0x1000, so Block(1) gets 0x00001001. The finished text has 41
    // characters and fits the buffer.
    char id[64];
    std::snprintf(id, sizeof id, "<blockid>0x40606000, 0x%08x</blockid>", 0x1000 + instance);
    // A transform that is given replaces both the scale and the rows, which lets a case leave out
    // one of them.
    const std::string body = transform.empty() ? std::string("<scale>1</scale>") + kRows : transform;
    return std::string("<blockref>") + id + "<transform>" + body + "</transform>" + extra + "</blockref>";
}

std::string Document(const std::string& blocks, const std::string& blocksTag = "<blocks>",
                     const std::string& properties = "<modeltype>0x9ea3031a</modeltype>")
{
    // The closing blocks tag is fixed, so blocksTag must open that element, but it may add a count
    // or stray content. The format version of 99 differs from the 21 that the writer emits.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><orvelmodel><formatversion>99</formatversion><properties>" +
           properties + "</properties>" + blocksTag + blocks + "</blocks></orvelmodel>";
}

std::string Times(int count, const std::string& text)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string Blocks(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += Block(i, "");
    return out;
}

TEST(XmlModelFile, ReadsAValidDocumentWithoutCheckingItsFormatVersion)
{
    ModelData data;
    // Links are stored from the child's side: block 1 lists 0 as its child, so block 0 gets parent
    // 1, and block 1 stays a root with -1.
    ASSERT_TRUE(Read(Document(Block(0) + Block(1, "<childlist count=\"1\"><childid>0</childid></childlist>")), data.mData));
    ASSERT_EQ(data->mBlocks.size(), 2u);
    EXPECT_EQ(data->mHeader.GetU32(kModelType), 0x9EA3031Au);
    EXPECT_EQ(data->mBlocks[0].GetI32(kParentIndex), 1);
    EXPECT_EQ(data->mBlocks[1].GetI32(kParentIndex), -1);
    // The document sets neither value. 3 is the default limb type, and offset 16 is the middle of
    // the identity matrix (row 1, column 1).
    EXPECT_EQ(data->mBlocks[0].GetU32(kLimbType), 3u);
    EXPECT_EQ(data->mBlocks[0].GetF32(kUserOrientation + 16), 1.0f);
}

TEST(XmlModelFile, RefusesTheTableOfHostileDocuments)
{
    const std::string eightWeights = Times(8, "<weight>0.5</weight>");
    const std::string paint = "<paint><paintregion>0x1</paintregion><paintid>0x2</paintid></paint>";
    struct Case
    {
        const char* name;
        std::string document;
    };
    // A flaw is placed in an otherwise ordinary document where possible. The count of 257 comes
    // with a single block, so the claimed number is enough for refusal. In the case of mutual
    // parents, block 2 remains a root, so looking for some root would not find the loop. The scale
    // 0.0000152 lies just under 2^-16, which is about 0.00001526.
    const Case cases[] = {
        {"257 blockref elements", Document(Blocks(257))},
        {"a blocks count of 257", Document(Blocks(1), "<blocks count=\"257\">")},
        {"a child that already has a parent",
         Document(Block(0, "<childlist><childid>1</childid></childlist>") + Block(1) +
                  Block(2, "<childlist><childid>1</childid></childlist>"))},
        {"a ninth weight", Document(Block(0, "<handles>" + eightWeights + "<weight>1</weight></handles>"))},
        {"a ninth paint", Document(Block(0, "<paintlist>" + Times(9, paint) + "</paintlist>"))},
        {"a block without scale", Document(Block(0, "", kRows))},
        {"a block without orientation rows", Document(Block(0, "", "<scale>1</scale>"))},
        {"a scale below 2^-16", Document(Block(0, "", std::string("<scale>0.0000152</scale>") + kRows))},
        {"a one-sided symmetric link", Document(Block(0, "<symmetric>1</symmetric>") + Block(1))},
        {"a symmetric link to itself", Document(Block(0, "<symmetric>0</symmetric>"))},
        {"a symmetric link past the list", Document(Block(0, "<symmetric>5</symmetric>"))},
        {"two blocks that are each other's parent",
         Document(Block(0, "<childlist><childid>1</childid></childlist>") +
                  Block(1, "<childlist><childid>0</childid></childlist>") + Block(2))},
        {"no blocks", Document("")},
        {"a block without a block id", Document("<blockref><transform><scale>1</scale>" + std::string(kRows) +
                                                "</transform></blockref>")},
        {"a header field inside a block", Document(Block(0, "<zcorpscore>5</zcorpscore>"))},
        {"a block field outside a block", Document(Block(0), "<blocks><scale>1</scale>")},
        {"a block id that is no number", Document("<blockref><blockid>x</blockid></blockref>")},
        {"an id over 32 bits", Document(Block(0, "<symmetric>0x100000000</symmetric>"))},
        {"a capitalised blockref start tag", Document("<BlockRef><blockid>0x1, 0x2</blockid></BlockRef>")},
        {"broken markup", Document(Block(0)) + "<"},
        {"not XML at all", "\x01\x02garbage"},
    };
    // A new record for each case keeps blocks read from one document out of the next.
    for (const Case& c : cases)
    {
        ModelData data;
        EXPECT_FALSE(Read(c.document, data.mData)) << c.name;
    }
    // The limits themselves read.
    ModelData most;
    EXPECT_TRUE(Read(Document(Blocks(256), "<blocks count=\"256\">"), most.mData));
    ModelData eight;
    EXPECT_TRUE(Read(Document(Block(0, "<handles>" + eightWeights + "</handles><paintlist>" + Times(8, paint) +
                                           "</paintlist>")),
                     eight.mData));
    EXPECT_EQ(eight->mBlocks[0].GetU32(kHandleCount), 8u);
    EXPECT_EQ(eight->mBlocks[0].GetU32(kPaintCount), 8u);
    ModelData twins;
    // The pair names each other, unlike the one-sided link refused above.
    EXPECT_TRUE(Read(Document(Block(0, "<symmetric>1</symmetric>") + Block(1, "<symmetric>0</symmetric>")), twins.mData));
}

TEST(XmlModelFile, MapsLegacyIdsAndReadsTextsAsWritten)
{
    ModelData data;
    // Flag texts are compared with case: "True" reads as 0 and "true" as 1. The attribute id is
    // 2^64 - 1, the largest that 64 bits hold.
    const std::string extra = "<snapped>True</snapped><isasymmetric>true</isasymmetric>"
                              "<attributeid>18446744073709551615</attributeid>"
                              "<handles><weight channel=\"0x5\">0.5</weight><Weight channel=\"0x7\">0.25</Weight></handles>";
    const std::string document =
        Document("<blockref><blockid>0xE67CFF28, 0x5E49CE2C</blockid><transform><scale>1</scale>" + std::string(kRows) +
                     "</transform>" + extra + "</blockref>",
                 "<blocks>", "<MODELTYPE>0x7d433fad</MODELTYPE><matEffectParams1>1,2,3</matEffectParams1>");
    // Element names are looser than flag texts: the capitalised MODELTYPE is still taken.
    ASSERT_TRUE(Read(document, data.mData));
    const ModelBlockRecord& block = data->mBlocks[0];
    // Both halves of the old block id are replaced: 0xE67CFF28 becomes 0x40606000 and 0x5E49CE2C
    // becomes 0xD05C53A3.
    EXPECT_EQ(block.GetU32(kBlockGroupId), 0x40606000u);
    EXPECT_EQ(block.GetU32(kBlockInstanceId), 0xD05C53A3u);
    EXPECT_EQ(block.GetU8(kSnapped), 0);
    EXPECT_EQ(block.GetU8(kAsymmetric), 1);
    EXPECT_EQ(block.GetU64(kAttributeId), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(data->mHeader.GetU32(kModelType), 0x7D433FADu);
    EXPECT_EQ(data->mHeader.GetF32(kMatEffectParams + 8), 3.0f);
    // Three numbers were given for a group of four, so the fourth stays 0.
    EXPECT_EQ(data->mHeader.GetF32(kMatEffectParams + 12), 0.0f);
    // The capitalised weight start tag sets no channel; its end tag still adds the handle.
    ASSERT_EQ(block.GetU32(kHandleCount), 2u);
    EXPECT_EQ(block.GetU32(kHandleChannels), 5u);
    EXPECT_NE(block.GetU32(kHandleChannels + 4), 7u);
    EXPECT_EQ(block.GetF32(kHandleWeights + 4), 0.25f);
}

TEST(ModelFloatText, WritesTheTableOfFloats)
{
    struct Case
    {
        float value;
        const char16_t* text;
    };
    // Plain form has up to six decimals without trailing zeros, and the sign of zero is dropped.
    // 123456.7890625 is exact as a float and lies midway between two six-decimal texts; the even
    // last digit, 2, is expected. 1234567 and 2.5e-5 switch to an exponent, written without
    // padding zeros.
    const Case cases[] = {
        {1.5f, u"1.5"},
        {-0.0f, u"0"},
        {0.0f, u"0"},
        {1.0f / 3.0f, u"0.333333"},
        {2.0f / 3.0f, u"0.666667"},
        {-3.25f, u"-3.25"},
        {0.1f, u"0.1"},
        {100000.0f, u"100000"},
        {123456.7890625f, u"123456.789062"},
        {1234567.0f, u"1.234567e+6"},
        {1e10f, u"1e+10"},
        {2.5e-5f, u"2.5e-5"},
        {0.0625f, u"0.0625"},
        {std::nanf(""), u"nan"},
        {-std::nanf(""), u"-nan"},
        {-INFINITY, u"-inf"},
    };
    for (const Case& c : cases)
    {
        char16_t buffer[kModelFloatTextCapacity];
        EXPECT_EQ(std::u16string(FormatModelFloat(c.value, buffer)), c.text) << ConvertToString8(c.text);
    }
}

// A record with every kind of field set, written by hand.
void FillSample(cEditorModelData* data)
{
    data->mHeader.SetU32(kModelType, 0x9EA3031A);
    data->mHeader.SetU32(kZCorpScore, 12);
    data->mHeader.SetU32(kSkinEffect, 0xAB);
    // The third seed exceeds 2147483647, the largest signed 32-bit value, so treating it as signed
    // anywhere would spoil it.
    data->mHeader.SetU32(kSkinEffectSeed + 8, 4000000000u);
    data->mHeader.SetF32(kSkinColor + 4, 0.5f);
    data->mHeader.SetU32(kMatEffectType, 0x10);
    // Byte 28 is the eighth float, the last of the second group of four, so it comes out as the -2
    // in matEffectParams2.
    data->mHeader.SetF32(kMatEffectParams + 28, -2.0f);
    data->mBlocks.resize(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        ModelBlockRecord& block = data->mBlocks[size_t(i)];
        // The defaults go in first, and the lines below replace some of them.
        InitNewBlockRecord(block);
        block.SetU32(kBlockGroupId, 0x40606000);
        block.SetU32(kBlockInstanceId, 0xA0 + uint32_t(i));
        block.SetI32(kParentIndex, i == 0 ? -1 : 0);
        block.SetF32(kScale, 1.25f);
        // A step of 16 is one row of 12 bytes plus one float, so offsets 0, 16 and 32 set the
        // diagonal to 1.
        for (uint32_t row = 0; row < 3; ++row)
            block.SetF32(kOrientation + 16 * row, 1.0f);
        // 0.1 has no exact binary form, yet its six-decimal text must read back as the same float
        // for the records to compare equal.
        block.SetF32(kPosition, 0.1f * float(i));
    }
    // The top bit is set, so the decimal text 9223372036854775813 needs an unsigned 64-bit reader.
    data->mBlocks[0].SetU64(kAttributeId, 0x8000000000000005ull);
    data->mBlocks[0].SetU32(kPaintCount, 1);
    data->mBlocks[0].SetU32(kPaintRegions, 0xC0);
    data->mBlocks[0].SetU32(kPaintIds, 0xD0);
    data->mBlocks[0].SetF32(kPaintColor1 + 8, 0.75f);
    // Set on both blocks, since a link that is not returned is refused.
    data->mBlocks[1].SetI32(kSymmetricIndex, 2);
    data->mBlocks[2].SetI32(kSymmetricIndex, 1);
    data->mBlocks[1].SetU32(kHandleCount, 2);
    data->mBlocks[1].SetF32(kHandleWeights, 0.5f);
    // Large enough to be written with an exponent, so the reader has to accept that form too.
    data->mBlocks[1].SetF32(kHandleWeights + 4, 1234567.0f);
    data->mBlocks[1].SetU32(kHandleChannels + 4, 0xBEEF);
    data->mBlocks[2].SetU32(kLimbType, 1);
    data->mBlocks[2].SetF32(kMuscleScale, 2.0f);
    data->mBlocks[2].SetF32(kBaseMuscleScale, 0.25f);
    // One element off the identity is enough for the user orientation to be written out.
    data->mBlocks[2].SetF32(kUserOrientation + 4, 0.5f);
    data->mBlocks[2].SetU8(kAsymmetric, 1);
}

TEST(XmlModelFile, WriteReadWriteGivesTheSameBytesAndTheSameRecord)
{
    ModelData data;
    FillSample(data.mData);
    const std::string first = Write(data.mData);
    ModelData back;
    ASSERT_TRUE(Read(first, back.mData)) << first;
    // Whole records are compared, including the fields that the sample leaves at their defaults.
    EXPECT_EQ(back->mHeader, data->mHeader);
    EXPECT_EQ(back->mBlocks, data->mBlocks);
    EXPECT_EQ(Write(back.mData), first);
    // An identity user orientation writes nothing and reads back as the identity.
    EXPECT_EQ(first.find("<userorientation>"), first.rfind("<userorientation>"));
    EXPECT_EQ(back->mBlocks[0].GetF32(kUserOrientation + 32), 1.0f);
    // Streamed in small pieces it reads the same.
    ModelData pieces;
    // Pieces of five bytes cut through tags and numbers, so the parser must carry its state from
    // one read to the next.
    ASSERT_TRUE(Read(first, pieces.mData, 5));
    EXPECT_EQ(pieces->mBlocks, data->mBlocks);
}

// The writer keeps to the reader's range: what it writes reads back as the same record, and
// what the reader would refuse (a scale of -897 among them) is not written at all.
TEST(XmlModelFile, TheWriterRefusesWhatTheReaderRefusesAndRandomRecordsRoundTrip)
{
    struct Case
    {
        float mScale;
        bool mWritten;
    };
    // The limit is inclusive: 2^-16 is written and 2^-17 is not. NaN needs care because it fails
    // every ordered comparison, so a test for "too small" alone would let it through.
    const Case cases[] = {{-897.0f, false}, {0.0f, false}, {std::ldexp(1.0f, -17), false}, {std::nanf(""), false},
                          {std::ldexp(1.0f, -16), true}, {1.0f, true},  {897.0f, true}};
    for (const Case& c : cases)
    {
        ModelData data;
        FillSample(data.mData);
        data->mBlocks[1].SetF32(kScale, c.mScale);
        ByteStream out;
        EXPECT_EQ(WriteXmlModel(&out, data.mData, kCreature), c.mWritten) << c.mScale;
        // A refused record must leave the stream empty, so the range has to be checked before the
        // first byte goes out.
        EXPECT_EQ(out.mBytes.empty(), !c.mWritten) << c.mScale;
    }

    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> any(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> longRow(1.0f, 2.0f);  // squared length 1 or more
    std::uniform_real_distribution<float> shortRow(0.0f, 0.9f); // squared length 0.81 or less
    std::bernoulli_distribution rarely(0.1);
    int written = 0;
    for (int round = 0; round < 300; ++round)
    {
        ModelData data;
        FillSample(data.mData);
        bool readable = true;
        for (ModelBlockRecord& block : data->mBlocks)
        {
            // Adding the absolute value to the lowest accepted scale keeps the ordinary draws
            // within the range.
            float scale = std::ldexp(1.0f, -16) + std::fabs(any(random));
            if (rarely(random))
            {
                // About one in ten of the bad scales is negative; the others are 2^-18, a quarter
                // of the smallest accepted value.
                scale = rarely(random) ? -std::fabs(any(random)) : std::ldexp(1.0f, -18);
                readable = false;
            }
            block.SetF32(kScale, scale);
            for (uint32_t i = 0; i < 3; ++i)
                block.SetF32(kPosition + 4 * i, any(random));
            for (uint32_t row = 0; row < 3; ++row)
            {
                // One short row makes the whole record unwritable. Short rows have a squared
                // length up to 0.81 and the others at least about 1; the gap between them keeps
                // rounding from turning one sort into the other.
                const bool tooShort = rarely(random);
                readable = readable && !tooShort;
                float v[3] = {unit(random), unit(random), unit(random)};
                float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                // Avoids dividing by a length near zero. The other two components are tiny here,
                // so a first component of 1 makes the length practically 1.
                if (length < 1e-3f)
                {
                    v[0] = 1.0f;
                    length = 1.0f;
                }
                const float wanted = tooShort ? shortRow(random) : longRow(random);
                // The random direction is scaled to the wanted length: dividing by length makes a
                // unit vector first.
                for (uint32_t col = 0; col < 3; ++col)
                    block.SetF32(kOrientation + 12 * row + 4 * col, v[col] / length * wanted);
            }
        }
        ByteStream out;
        const bool wrote = WriteXmlModel(&out, data.mData, kCreature);
        // The writer must agree with the flag in both directions: a readable record that is
        // refused fails just as a bad one that is written.
        ASSERT_EQ(wrote, readable) << "round " << round;
        if (!wrote)
            continue;
        ++written;
        ModelData back;
        ASSERT_TRUE(Read(std::string(out.mBytes.begin(), out.mBytes.end()), back.mData)) << "round " << round;
        EXPECT_EQ(back->mHeader, data->mHeader) << "round " << round;
        ASSERT_EQ(back->mBlocks.size(), data->mBlocks.size());
        // Floats are written with six decimals: each reads back within half of the last decimal
        // (or half a float step, for large values); every other byte is the same.
        for (size_t b = 0; b < data->mBlocks.size(); ++b)
        {
            // A working copy: each rounded float is checked for closeness and then overwritten
            // with the value read back. The final comparison can then demand equality of the whole
            // record.
            ModelBlockRecord expected = data->mBlocks[b];
            std::vector<uint32_t> floats = {kScale};
            for (uint32_t i = 0; i < 3; ++i)
                floats.push_back(kPosition + 4 * i);
            for (uint32_t i = 0; i < 9; ++i)
                floats.push_back(kOrientation + 4 * i);
            for (uint32_t offset : floats)
            {
                const float was = expected.GetF32(offset);
                const float now = back->mBlocks[b].GetF32(offset);
                // The first term is half of the sixth decimal and the second covers the float
                // step. For a value of 1000 they allow 0.0000005 + 0.00012.
                EXPECT_NEAR(now, was, 5.0e-7f + std::fabs(was) * 1.2e-7f) << "round " << round << " at " << offset;
                expected.SetF32(offset, now);
            }
            EXPECT_EQ(back->mBlocks[b], expected) << "round " << round << " block " << b;
        }
    }
    // A round has twelve draws at one in ten, a scale and three rows for each of three blocks.
    // About 0.9^12, or 28 percent, pass them all, which makes some 85 of the 300 rounds.
    EXPECT_GT(written, 30); // both sides of the range were tried
    EXPECT_LT(written, 300);
}

// Collects the standard output of a shell command. A nonzero exit status adds a line, so a tool
// that fails without a word still differs from the expected output.
std::string RunCapture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        if (pclose(pipe) != 0)
            out += "\n(exit status not 0)";
    }
    return out;
}

// The text in a file of a scratch folder of its own, removed with the folder.
class WrittenFile
{
public:
    explicit WrittenFile(const std::string& text) : mPath(mFolder / "model.xml")
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // another process opens it.
        std::ofstream(mPath, std::ios::binary) << text;
    }
    // Declared before mPath because members are initialised in this order and the path is built
    // from the folder.
    Zo::Test::ScratchDirectory mFolder;
    std::string mPath;
};

TEST(XmlModelFile, XmllintAcceptsAndPythonReadsTheWrittenFile)
{
    if (RunCapture("command -v xmllint python3 >/dev/null && echo ok").find("ok") != 0)
        GTEST_SKIP() << "xmllint or python3 missing";
    ModelData data;
    FillSample(data.mData);
    WrittenFile file(Write(data.mData));
    // Errors are sent to the captured output, so an empty result means there was no complaint and
    // the exit status was 0.
    EXPECT_EQ(RunCapture("xmllint --noout " + file.mPath + " 2>&1"), "");
    // The script is looked up in the folder above the test data.
    const std::string fields = RunCapture("python3 " + TestDataPath("../read_model_xml.py") + " " + file.mPath);
    // These are the values from FillSample as another XML parser sees them. Ids appear as eight
    // hexadecimal digits, while the seeds and the attribute id are decimal.
    for (const char* line : {
             "root=orvelmodel\n", "formatversion=21\n", "properties/modeltype=0x9ea3031a\n",
             "properties/skineffect1=0x000000ab\n", "properties/skineffectseed3=4000000000\n",
             "properties/skincolor1=0,0.5,0\n", "properties/matEffectType=0x00000010\n",
             "properties/matEffectParams2=0,0,0,-2\n", "properties/zcorpscore=12\n", "blocks/count=3\n",
             "block0/blockid=0x40606000, 0x000000a0\n", "block0/attributeid=9223372036854775813\n",
             "block0/scale=1.25\n", "block0/row1=0,1,0\n", "block0/snapped=false\n",
             "block0/paintregion=0x000000c0\n", "block0/paintid=0x000000d0\n", "block0/color1=0,0,0.75\n",
             "block0/childid=2\n", "block1/position=0.1,0,0\n", "block1/symmetric=2\n",
             "block1/weight=0.5\n", "block1/weight[channel=0x0000beef]=1.234567e+6\n",
             "block2/limbtype=1\n", "block2/musclescale=2\n", "block2/basemusclescale=0.25\n",
             "block2/userorientation_row0=1,0.5,0\n", "block2/isasymmetric=true\n"})
        EXPECT_NE(fields.find(line), std::string::npos) << line << "in\n" << fields;
    // Children from the highest index down.
    EXPECT_LT(fields.find("block0/childid=2"), fields.find("block0/childid=1"));
    // Block 0 keeps the default limb type and user orientation, and both are left out of the file.
    // Block 2 changes them, and its lines are expected above.
    EXPECT_EQ(fields.find("block0/limbtype"), std::string::npos);
    EXPECT_EQ(fields.find("block0/userorientation_row0"), std::string::npos);
}

TEST(XmlModelFile, FedInPiecesOfSevenUnitsReadsAsTheWhole)
{
    ModelData data;
    FillSample(data.mData);
    // Text beyond ASCII (a letter with an accent and a character outside the 16-bit plane, as
    // a surrogate pair) must reach the parser as UTF-8.
    std::string document = Write(data.mData);
    // The comment sits between the declaration and the root element, where XML permits one, so it
    // tests the text conversion without changing the record.
    document.insert(document.find("<orvelmodel>"), "<!-- caf\xC3\xA9 \xF0\x9F\x98\x80 -->");
    const std::u16string text = ConvertToString16(document.c_str());
    ASSERT_GT(text.size(), 100u);
    cXmlModelReadContext* context = CreateXmlModelReadContext();
    ModelData back;
    BeginXmlModelRead(context, back.mData);
    EXPECT_EQ(GetXmlModelReadError(context), 0);
    bool ok = true;
    // Steps of seven UTF-16 units may fall inside a tag or between the halves of a surrogate pair.
    // The last argument becomes true with the piece that reaches the end, and the loop stops at
    // the first failure.
    for (size_t at = 0; ok && at < text.size(); at += 7)
    {
        const size_t length = std::min<size_t>(7, text.size() - at);
        ok = FeedXmlModelRead(context, text.data() + at, int32_t(length), at + length == text.size());
    }
    EXPECT_TRUE(ok) << GetXmlModelReadError(context);
    // Comes after the final piece, because links between blocks can be judged only once all of
    // them are known.
    EXPECT_TRUE(ValidateXmlModel(context));
    EXPECT_EQ(back->mBlocks, data->mBlocks);
    EXPECT_EQ(back->mHeader, data->mHeader);
    // A bad piece reports Expat's error.
    BeginXmlModelRead(context, back.mData);
    EXPECT_FALSE(FeedXmlModelRead(context, u"<a></b>", 7, true));
    EXPECT_NE(GetXmlModelReadError(context), 0);
    DestroyXmlModelReadContext(context);
    // A null context answers -1, which sets it apart from 0, the answer when there is no error.
    EXPECT_EQ(GetXmlModelReadError(nullptr), -1);
}

TEST(XmlModelFile, WithoutAModelDataRecordNothingIsReadOrWritten)
{
    ByteStream out;
    EXPECT_FALSE(WriteXmlModel(&out, nullptr, kCreature));
    ByteStream in(std::vector<uint8_t>{'<', 'a', '/', '>'});
    EXPECT_FALSE(ReadXmlModel(&in, nullptr, kCreature));
    ModelData data;
    FillSample(data.mData);
    ByteStream limited;
    // The limit is far shorter than the document, so the failure comes from the stream and must
    // reach the caller.
    limited.mWriteLimit = 100;
    EXPECT_FALSE(WriteXmlModel(&limited, data.mData, kCreature));
    ByteStream failing(std::vector<uint8_t>(600, ' '));
    // The stream now answers with an error value instead of a byte count, which the reader must
    // not take for a length.
    failing.mFailReads = true;
    EXPECT_FALSE(ReadXmlModel(&failing, data.mData, kCreature));
}

} // namespace

namespace {

TEST(XmlModelFile, AFullTreeOfTheMostBlocksRoundTrips)
{
    ModelData data;
    data->mBlocks.resize(256);
    for (uint32_t i = 0; i < 256; ++i)
    {
        ModelBlockRecord& block = data->mBlocks[i];
        InitNewBlockRecord(block);
        block.SetU32(kBlockGroupId, 0x40606000 + (i % 7) * 0x1000);
        block.SetU32(kBlockInstanceId, 0x7B1C0000 + i);
        // Parents follow the layout of a binary heap: blocks 1 and 2 hang under 0, and block 255
        // under 127. This gives many levels without a loop.
        block.SetI32(kParentIndex, i == 0 ? -1 : int32_t((i - 1) / 2));
        block.SetF32(kScale, 1.0f + float(i % 5) * 0.125f); // exact in six decimals
        // Multiples of 1/16 need at most four decimals, so the positions survive the text exactly;
        // the largest is 15.9375.
        block.SetF32(kPosition, float(i) * 0.0625f);
        for (uint32_t row = 0; row < 3; ++row)
            block.SetF32(kOrientation + 16 * row, 1.0f);
        block.SetU32(kHandleCount, 2);
        block.SetF32(kHandleWeights, 0.25f);
        block.SetF32(kHandleWeights + 4, 0.75f);
    }
    const std::string text = Write(data.mData);
    ModelData back;
    ASSERT_TRUE(Read(text, back.mData));
    EXPECT_EQ(back->mBlocks, data->mBlocks);
    // Read again into the filled record (a reload), it reads the same.
    back->mHeader.SetU32(kZCorpScore, 99);
    ASSERT_TRUE(Read(text, back.mData));
    EXPECT_EQ(back->mBlocks, data->mBlocks);
    EXPECT_EQ(back->mHeader, data->mHeader);
}

} // namespace
