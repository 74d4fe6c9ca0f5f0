// The distribute description's stored form: versions 1 and 2 (expected bytes from Python's
// struct module; the body range is a little-endian float pair) and the refused records.
#include "skinner/paint/SkinPaintDistribute.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "effects/EffectStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Skinner;

namespace {

// b'sparkle\0', '>i' 3, '>f' 0.05, '>i' 10, '>I' 9, '>ff' (0.5, -0.25), '<ff' (0.25, 0.75),
// bytes 1 0 1 0; version 2 adds '>i' 2, '>if' (0, 0.5), '>if' (4, 1.0) and the byte 1.
const char* const kVersion1Hex =
    "737061726b6c6500000000033d4ccccd0000000a000000093f000000be8000000000803e0000403f01000100";
const char* const kVersion2Hex =
    "737061726b6c6500000000033d4ccccd0000000a000000093f000000be8000000000803e0000403f0100010000000002000000003f00"
    "0000000000043f80000001";
// The version 1 record rewritten: the empty selection and the zero byte follow.
const char* const kVersion1RewrittenHex =
    "737061726b6c6500000000033d4ccccd0000000a000000093f000000be8000000000803e0000403f010001000000000000";

// Decodes pairs of hex digits; a digit left over at the end is ignored.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A counting pass without a stream gives the size, then a second pass writes into a buffer of just
// that length. The writer must therefore produce the same number of bytes both times.
std::vector<uint8_t> Write(const SkinPaintDistributeDescription& d)
{
    Plexa::cStreamWriter counter(nullptr);
    WriteDistributeDescription(d, counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    EXPECT_TRUE(WriteDistributeDescription(d, writer));
    return bytes;
}

// The parameter is a copy, so the stream has a mutable buffer that lives until the read is done.
// The result is null for a refused record and otherwise has to be released by the caller.
SkinPaintDistributeDescription* Read(std::vector<uint8_t> bytes, uint32_t version)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader in(stream);
    return static_cast<SkinPaintDistributeDescription*>(ReadDistributeDescription(in, version));
}

} // namespace

TEST(DistributeStoredForm, BothVersionsReadAndTheWriterWritesVersion2)
{
    SkinPaintDistributeDescription* v2 = Read(FromHex(kVersion2Hex), 2);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->mEffectName, "sparkle");
    EXPECT_EQ(v2->mParticleIndex, 3);
    EXPECT_FLOAT_EQ(v2->mSpacing, 0.05f);
    EXPECT_EQ(v2->mLimit, 10);
    EXPECT_EQ(v2->mRegionFlags, 9u);
    EXPECT_FLOAT_EQ(v2->mBellyCos, -0.25f);
    EXPECT_FLOAT_EQ(v2->mBodyRangeMin, 0.25f);
    EXPECT_FLOAT_EQ(v2->mBodyRangeMax, 0.75f);
    EXPECT_EQ(v2->mInverse, 1);
    EXPECT_EQ(v2->mCover, 1);
    ASSERT_EQ(v2->mSelection.size(), 2u);
    EXPECT_EQ(v2->mSelection[1].first, 4);
    EXPECT_FLOAT_EQ(v2->mSelection[1].second, 1.0f);
    EXPECT_EQ(v2->mSelectAll, 1);
    // The writer has no version argument and writes version 2, so a version 2 record must come
    // back byte for byte.
    EXPECT_EQ(Write(*v2), FromHex(kVersion2Hex));
    v2->Release();

    // Version 1 ends after the four switch bytes, 44 in all. The reader leaves the selection at
    // its defaults, and writing adds a zero count of four bytes and one zero byte, which makes 49.
    SkinPaintDistributeDescription* v1 = Read(FromHex(kVersion1Hex), 1);
    ASSERT_NE(v1, nullptr);
    EXPECT_TRUE(v1->mSelection.empty());
    EXPECT_EQ(v1->mSelectAll, 0);
    EXPECT_EQ(Write(*v1), FromHex(kVersion1RewrittenHex)) << "only the empty selection and the zero byte differ";
    v1->Release();
}

TEST(DistributeStoredForm, ShortRecordsOtherVersionsAndBadSelectionCountsAreRefused)
{
    const std::vector<uint8_t> bytes = FromHex(kVersion2Hex);
    EXPECT_EQ(Read(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), 2), nullptr);
    // 3 and 0 lie on either side of the two versions that are read.
    EXPECT_EQ(Read(bytes, 3), nullptr);
    EXPECT_EQ(Read(bytes, 0), nullptr);
    // Version 2 is version 1 with the selection appended, so the count starts where a version 1
    // record ends, at byte 44.
    const size_t countAt = FromHex(kVersion1Hex).size();
    // 64 pairs, past the block; -1.
    for (uint32_t count : {0x40u, 0xFFFFFFFFu}) {
        // Starts from the good record each time, so the count is the only thing wrong with it. 64
        // pairs of 8 bytes need 512, while 17 bytes follow the count.
        std::vector<uint8_t> b = bytes;
        // Writes the count big-endian: the shifts run 24, 16, 8 and 0.
        for (int k = 0; k < 4; ++k)
            b[countAt + size_t(k)] = uint8_t(count >> (24 - 8 * k));
        EXPECT_EQ(Read(b, 2), nullptr) << count;
    }
}
