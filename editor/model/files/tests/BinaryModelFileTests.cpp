/*
 * Exercises the section codec on its own, then the binary model reader and writer built on it,
 * using in-memory streams. Codec cases compare coded bytes with written-out expectations and
 * decode them again; the model tests read golden files of versions 4, 6 and 7 and check that
 * writing gives back the version 7 bytes. A model stream is a 16-byte preamble, a coded header
 * section and then the blocks, and several tests rebuild that layout by hand. The last test
 * regenerates the golden files with a Python script, so a format change has to reach the script,
 * the stored files and the C++ code together.
 */
#include "ModelFileTestSupport.h"

#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelSectionCodec.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

using namespace ModelRecordField;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Repeat(uint8_t value, size_t count)
{
    return Bytes(count, value);
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Holds one reference to a fresh record for the length of a test; the destructor gives it back,
// also when a failed ASSERT returns early.
struct ModelData
{
    ModelData() : mData(new cEditorModelData()) { mData->AddRef(); }
    ~ModelData() { mData->Release(); }
    cEditorModelData* operator->() const { return mData; }
    cEditorModelData* mData;
};

// Coded sections worked out by hand from the code's rules (chunk length, then code bytes).
TEST(ModelSectionCodec, CodesTheTableOfSections)
{
    struct Case
    {
        const char* name;
        Bytes input;
        Bytes coded;
    };
    // Each chunk opens with a little-endian 16-bit count of code bytes. 0xFE followed by n repeats
    // the last literal n times, and 0xFE 0x00 is the literal 0xFE itself. The last literal starts
    // as 0, so leading zeros need no literal. Runs hold at most 255: 601 bytes of 0x41 become one
    // literal and runs of 255, 255 and 90 (0x5A).
    const Case cases[] = {
        {"128 zero bytes: one run of the initial literal", Repeat(0, 128), {0x02, 0x00, 0xFE, 0x80}},
        {"0xFE three times: literals, two repeats are no run",
         {0xFE, 0xFE, 0xFE},
         {0x06, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00}},
        {"0x41 and 600 more", Repeat(0x41, 601), {0x07, 0x00, 0x41, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0x5A}},
        {"two repeats stay literals", {0x00, 0x00, 0x07}, {0x03, 0x00, 0x00, 0x00, 0x07}},
        {"a run after a literal", {0x05, 0x05, 0x05, 0x05}, {0x03, 0x00, 0x05, 0xFE, 0x03}},
        {"a run of 300 zeros splits at 255", Repeat(0, 300), {0x04, 0x00, 0xFE, 0xFF, 0xFE, 0x2D}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
    {
        ByteStream out;
        ASSERT_TRUE(EncodeSection(&out, c.input.data(), uint32_t(c.input.size()))) << c.name;
        EXPECT_EQ(out.mBytes, c.coded) << c.name;
        ByteStream in(c.coded);
        // The 0xCC fill makes a byte the decoder fails to write show up, which a zero fill would
        // hide in the all-zero cases.
        Bytes decoded(c.input.size(), 0xCC);
        ASSERT_TRUE(DecodeSection(&in, decoded.data(), uint32_t(decoded.size()))) << c.name;
        EXPECT_EQ(decoded, c.input) << c.name;
    }
}

TEST(ModelSectionCodec, SplitsChunksBeforeTheyOverflow)
{
    // A chunk is written once fewer than 2 bytes are free: 2047 literals, then the rest.
    Bytes input(2049);
    // Values run from 1 to 200 and no two neighbours are equal, so there is neither a run nor an
    // escape and each input byte costs exactly one code byte.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = uint8_t(1 + i % 200);
    ByteStream out;
    ASSERT_TRUE(EncodeSection(&out, input.data(), uint32_t(input.size())));
    // Two length bytes and 2047 literals, then two length bytes and the last 2 literals. The
    // second length therefore sits at offset 2049, and 0xFF 0x07 is 2047.
    ASSERT_EQ(out.mBytes.size(), 2u + 2047u + 2u + 2u);
    EXPECT_EQ(out.mBytes[0], 0xFF);
    EXPECT_EQ(out.mBytes[1], 0x07);
    EXPECT_EQ(out.mBytes[2049], 0x02);
    EXPECT_EQ(out.mBytes[2050], 0x00);
    Bytes decoded(input.size());
    ByteStream in(out.mBytes);
    ASSERT_TRUE(DecodeSection(&in, decoded.data(), uint32_t(decoded.size())));
    EXPECT_EQ(decoded, input);
}

TEST(ModelSectionCodec, RefusesBadChunks)
{
    struct Case
    {
        const char* name;
        Bytes coded;
        uint32_t expect;
    };
    // The expected size is chosen so that the named defect decides. The 2049-byte chunk would
    // satisfy its one expected byte at once, so its length must be refused first. In the 0xFE case
    // the next chunk's 0x03 would complete 1 + 3 bytes if a run count could cross the chunk
    // border.
    const Case cases[] = {
        {"chunk length 0", {0x00, 0x00}, 1},
        {"chunk length 2049", Join({{0x01, 0x08}, Repeat(0x41, 2049)}), 1},
        {"0xFE ends a chunk", {0x02, 0x00, 0x41, 0xFE, 0x01, 0x00, 0x03}, 4},
        {"a run past the expected bytes", {0x02, 0x00, 0xFE, 0x05}, 4},
        {"a short chunk", {0x05, 0x00, 0x41}, 3},
        {"no chunk at all", {}, 1},
    };
    for (const Case& c : cases)
    {
        ByteStream in(c.coded);
        Bytes decoded(c.expect);
        EXPECT_FALSE(DecodeSection(&in, decoded.data(), c.expect)) << c.name;
    }
    // A section of zero bytes succeeds without needing a chunk or an output buffer.
    ByteStream empty;
    EXPECT_TRUE(DecodeSection(&empty, nullptr, 0));
}

TEST(ModelSectionCodec, IgnoresCodeLeftInTheLastChunk)
{
    // The first section needs 2 of its chunk's 4 bytes. 0x43 and 0x44 must be consumed and
    // dropped, or the next section would take them for a chunk length.
    ByteStream in({0x04, 0x00, 0x41, 0x42, 0x43, 0x44, 0x01, 0x00, 0x45});
    uint8_t first[2], second[1];
    ASSERT_TRUE(DecodeSection(&in, first, 2));
    ASSERT_TRUE(DecodeSection(&in, second, 1));
    EXPECT_EQ(first[0], 0x41);
    EXPECT_EQ(first[1], 0x42);
    EXPECT_EQ(second[0], 0x45);
}

// Lays out the four 32-bit preamble fields, least significant byte first, independently of the
// writer under test.
Bytes Preamble(uint32_t magic, uint32_t version, uint32_t count, uint32_t second)
{
    Bytes out;
    for (uint32_t v : {magic, version, count, second})
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

TEST(BinaryModelFile, RefusesBadPreambles)
{
    struct Case
    {
        const char* name;
        Bytes preamble;
    };
    const Case cases[] = {
        {"version 2", Preamble(kBinaryModelMagic, 2, 0, 0)},
        {"version 8", Preamble(kBinaryModelMagic, 8, 0, 0)},
        {"1025 blocks", Preamble(kBinaryModelMagic, 7, 1025, 0)},
        {"second count 129", Preamble(kBinaryModelMagic, 7, 0, 129)},
        {"bad magic", Preamble(0x48657ED4, 7, 0, 0)},
        {"short", Bytes{0xD3, 0x7E, 0x65, 0x48, 7, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ModelData data;
        // The appended section decodes to 128 zero bytes, a well-formed header, so the header
        // cannot be what causes the refusal. The short case still totals only 11 bytes, less than
        // a preamble.
        ByteStream in(Join({c.preamble, {0x02, 0x00, 0xFE, 0x80}}));
        EXPECT_FALSE(ReadBinaryModel(&in, data.mData)) << c.name;
    }
    // The limits themselves are accepted: 128 second count, an empty model.
    ModelData data;
    ByteStream in(Join({Preamble(kBinaryModelMagic, 7, 0, 128), {0x02, 0x00, 0xFE, 0x80}}));
    EXPECT_TRUE(ReadBinaryModel(&in, data.mData));
}

// Checks the two blocks shared by the golden models. The attribute id words are parameters because
// they depend on the file version; field offsets count bytes, so +4 is the next 32-bit value. A
// failed ASSERT here leaves only this helper, and the calling test goes on.
void ExpectSampleBlocks(const cEditorModelData& data, uint32_t highWord, uint32_t lowWord)
{
    ASSERT_EQ(data.mBlocks.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const ModelBlockRecord& block = data.mBlocks[i];
        EXPECT_EQ(block.GetU32(kBlockGroupId), 0x40606000u);
        EXPECT_EQ(block.GetU32(kBlockInstanceId), 0x1000u + i);
        EXPECT_EQ(block.GetI32(kParentIndex), i == 0 ? -1 : 0);
        EXPECT_EQ(block.GetF32(kScale), 1.5f);
        EXPECT_EQ(block.GetF32(kPosition + 4), 0.25f * float(i));
        EXPECT_EQ(block.GetU8(kSnapped), 1);
        EXPECT_EQ(block.GetU32(kHandleCount), 2u);
        EXPECT_EQ(block.GetF32(kHandleWeights + 4), 0.75f);
        EXPECT_EQ(block.GetU32(kHandleChannels + 4), 9u);
        EXPECT_EQ(block.GetU32(kAttributeId), lowWord);
        EXPECT_EQ(block.GetU32(kAttributeId + 4), highWord);
    }
}

TEST(BinaryModelFile, ReadsEveryVersionOfTheGoldenModel)
{
    {
        ModelData data;
        ByteStream in(ReadTestFile("model_v7.bin"));
        ASSERT_TRUE(ReadBinaryModel(&in, data.mData));
        EXPECT_EQ(data->mHeader.GetU32(kModelType), 0x9EA3031Au);
        EXPECT_EQ(data->mHeader.GetU32(kMatEffectType), 0xABCD0001u);
        EXPECT_EQ(data->mHeader.GetF32(kMatEffectParams + 28), 8.0f);
        ExpectSampleBlocks(*data.mData, 0x01234567, 0x89ABCDEF);
    }
    {
        // Version 6 yields just the low word of the attribute id; the high word must read as 0.
        ModelData data;
        ByteStream in(ReadTestFile("model_v6.bin"));
        ASSERT_TRUE(ReadBinaryModel(&in, data.mData));
        EXPECT_EQ(data->mHeader.GetU32(kMatEffectType), 0xABCD0001u);
        ExpectSampleBlocks(*data.mData, 0, 0x89ABCDEF);
    }
    {
        // Version 4 yields neither attribute id word nor the material effect fields, and all of
        // them must come out as zero.
        ModelData data;
        ByteStream in(ReadTestFile("model_v4.bin"));
        ASSERT_TRUE(ReadBinaryModel(&in, data.mData));
        EXPECT_EQ(data->mHeader.GetU32(kModelType), 0x9EA3031Au);
        EXPECT_EQ(data->mHeader.GetF32(kSkinColor), 0.5f);
        EXPECT_EQ(data->mHeader.GetU32(kMatEffectType), 0u);
        EXPECT_EQ(data->mHeader.GetF32(kMatEffectParams), 0.0f);
        ExpectSampleBlocks(*data.mData, 0, 0);
    }
}

TEST(BinaryModelFile, WritesTheGoldenFileByteForByte)
{
    ModelData data;
    const Bytes golden = ReadTestFile("model_v7.bin");
    ByteStream in(golden);
    ASSERT_TRUE(ReadBinaryModel(&in, data.mData));
    ByteStream out;
    ASSERT_TRUE(WriteBinaryModel(&out, data.mData));
    EXPECT_EQ(out.mBytes, golden);
}

TEST(BinaryModelFile, EmptyModelWritesPreambleAndHeaderOnly)
{
    ModelData data;
    ByteStream out;
    ASSERT_TRUE(WriteBinaryModel(&out, data.mData));
    EXPECT_EQ(out.mBytes, Join({Preamble(kBinaryModelMagic, 7, 0, 0), {0x02, 0x00, 0xFE, 0x80}}));
    ModelData back;
    // Blocks already in the record must be gone after reading a model with a count of 0.
    back->mBlocks.resize(3);
    ByteStream in(out.mBytes);
    ASSERT_TRUE(ReadBinaryModel(&in, back.mData));
    EXPECT_TRUE(back->mBlocks.empty());
}

TEST(BinaryModelFile, RecordRoundTripsByteForByte)
{
    ModelData data;
    data->mBlocks.resize(3);
    // Every fifth byte is 0xFE, shifted by the block index, which puts escapes throughout each
    // block. The header pattern reaches 0xFE too, at i = 66 (2046 modulo 256). These are not
    // meaningful field values, so reader and writer must pass record bytes through unchecked and
    // unchanged.
    for (size_t b = 0; b < 3; ++b)
        for (size_t i = 0; i < ModelBlockRecord::kBytes; ++i)
            data->mBlocks[b].mBytes[i] = uint8_t((i * 7 + b) % 5 == 0 ? 0xFE : i % 3);
    for (size_t i = 0; i < ModelHeaderRecord::kBytes; ++i)
        data->mHeader.mBytes[i] = uint8_t(i * 31);
    ByteStream out;
    ASSERT_TRUE(WriteBinaryModel(&out, data.mData));
    ModelData back;
    ByteStream in(out.mBytes);
    ASSERT_TRUE(ReadBinaryModel(&in, back.mData));
    EXPECT_EQ(back->mHeader, data->mHeader);
    EXPECT_EQ(back->mBlocks, data->mBlocks);
}

TEST(BinaryModelFile, FailedWritesAndMissingRecordsFail)
{
    ModelData data;
    data->mBlocks.resize(2);
    // The preamble takes 16 bytes and an all-zero header section 4 more, so the limits fall before
    // anything, inside the preamble, before the header and before the blocks. Each stage has to
    // report its failed write.
    for (size_t limit : {size_t(0), size_t(8), size_t(16), size_t(20)})
    {
        ByteStream out;
        out.mWriteLimit = limit;
        EXPECT_FALSE(WriteBinaryModel(&out, data.mData)) << limit;
    }
    ByteStream out;
    EXPECT_FALSE(WriteBinaryModel(&out, nullptr));
    ByteStream in(ReadTestFile("model_v7.bin"));
    EXPECT_FALSE(ReadBinaryModel(&in, nullptr));
}

} // namespace

namespace {

// The golden files are the output of the Python model kept beside them.
TEST(BinaryModelFile, GoldenFilesAreThePythonModelsOutput)
{
    // Without an interpreter the test is skipped rather than failed, since the stored golden files
    // still serve the other tests.
    if (std::system("command -v python3 >/dev/null") != 0)
        GTEST_SKIP() << "python3 missing";
    // The script's files, removed with their folder however the test ends.
    const Zo::Test::ScratchDirectory folder;
    ASSERT_FALSE(folder.Path().empty());
    // The script runs with the scratch folder as its working directory, so its output lands there
    // and is compared with the stored files instead of replacing them.
    const std::string command =
        "cd " + folder.Path() + " && python3 " + TestDataPath("make_model_files.py") + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"model_v7.bin", "model_v6.bin", "model_v4.bin", "skin_v9.bin", "skin_v10.bin", "skin_v13.bin"})
    {
        // A file the script did not produce reads as empty and fails the comparison under its
        // name.
        std::ifstream in(folder / name, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, ReadTestFile(name)) << name;
    }
}

} // namespace
