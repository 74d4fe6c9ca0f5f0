/*
 * Checks the text codec that turns a resource key into a "resman:" name and back, then the sample
 * object that a factory makes and a stream fills. The codec tests run both directions against the
 * same literal text, so encoder and decoder cannot drift together unnoticed. The sample tests
 * cover two ways in: a memory stream whose block is shared, and another stream whose bytes must be
 * read out completely. Refused input has to leave a key as it was, while a failed read has to
 * leave a sample empty.
 */
#include "audio/game/layer/ResmanName.h"
#include "audio/game/layer/SampleResource.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/SharedPointer.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Audio;

namespace
{

// A stream that claims a size and delivers only some of it.
class ShortStream final : public Zo::tPlainCounted<Zo::IO::IStream>
{
public:
    ShortStream(uint32_t size, uint32_t delivered) : mSize(size), mDelivered(delivered) {}
    uint32_t GetType() override { return 0x12345678; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagRead; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return mSize; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t, int32_t) override { return false; }
    // Repeats the claimed size, so a reader learns of the shortage only from what Read returns.
    uint32_t GetAvailable() override { return mSize; }
    uint32_t Read(void* data, uint32_t size) override
    {
        // The delivered amount is not used up: a stream of (6, 5) gives 5 bytes on each call that
        // asks for 6.
        const uint32_t n = std::min(size, mDelivered);
        std::memset(data, 0x35, n);
        return n;
    }
    bool Flush() override { return true; }
    bool Write(const void*, uint32_t) override { return false; }

private:
    uint32_t mSize;
    uint32_t mDelivered;
};

} // namespace

TEST(ResmanName, EncodesLowNibbleFirstAndDecodesBack)
{
    // instance 1 -> 01 00 00 00; type 0x01EEF63A -> 3A F6 EE 01; group 0 -> 00 00 00 00.
    const Zo::ResourceKey key{0x00000001, 0x01EEF63A, 0};
    // Each byte gives two letters counted from 'A', low half first: 0x3A becomes 'K' (10) then 'D'
    // (3). Twelve key bytes therefore always make 24 letters.
    EXPECT_EQ(EncodeResmanName(key), "resman:BAAAAAAAKDGPOOBAAAAAAAAA");
    // Filled with 7s so that a decoder that reports success but skips a field is caught.
    Zo::ResourceKey back{7, 7, 7};
    ASSERT_TRUE(DecodeResmanName("resman:BAAAAAAAKDGPOOBAAAAAAAAA", back));
    EXPECT_EQ(back, key);
    ASSERT_TRUE(DecodeResmanName("RESMAN:PPPPPPPPAAAAAAAABAAAAAAA", back)) << "prefix in any case";
    EXPECT_EQ(back, (Zo::ResourceKey{0xFFFFFFFF, 0, 1}));
}

TEST(ResmanName, PairsDecodeWithAndWithoutPrefix)
{
    for (const char* text : {"resman:BA", "BA"})
    {
        uint8_t byte = 0;
        EXPECT_EQ(DecodeResmanBytes(text, &byte, 1), 1) << text;
        EXPECT_EQ(byte, 0x01) << text;
    }
    uint8_t two[2] = {};
    // "AP" is the telling pair: low half 0, high half 15 gives 0xF0, while swapped halves would
    // give 0x0F.
    EXPECT_EQ(DecodeResmanBytes("PPAP", two, 2), 2);
    EXPECT_EQ(two[0], 0xFF);
    EXPECT_EQ(two[1], 0xF0);
    EXPECT_EQ(DecodeResmanBytes("BAB", two, 2), -1) << "odd count";
    EXPECT_EQ(DecodeResmanBytes("BABABA", two, 2), -1) << "more pairs than room";
}

TEST(ResmanName, RefusesAnythingTheEncoderNeverWrites)
{
    const std::string good = "resman:BAAAAAAAKDGPOOBAAAAAAAAA";
    // The length must be exactly 24 letters, 'P' (15) is the last valid letter, and lower case is
    // refused here although the prefix may have any case.
    const std::string cases[] = {
        good.substr(0, good.size() - 1), // 23 letters
        good + "A",                      // 25 letters
        good.substr(0, good.size() - 1) + "Q",
        good.substr(0, good.size() - 1) + "a",
        "resman:",
        "",
        good + std::string(200, 'A'), // far longer than the key
    };
    for (const std::string& name : cases)
    {
        Zo::ResourceKey key{7, 7, 7};
        EXPECT_FALSE(DecodeResmanName(name.c_str(), key)) << name;
        // The 7s must survive, so a caller can keep its old key when decoding fails.
        EXPECT_EQ(key, (Zo::ResourceKey{7, 7, 7})) << name;
    }
    Zo::ResourceKey key;
    EXPECT_FALSE(DecodeResmanName(nullptr, key));
}

TEST(SampleKind, LowFourBitsOfTheFirstByteOrMinusOneWhenEmpty)
{
    const uint8_t kind5[] = {0x35, 0xFF};
    const uint8_t kind0[] = {0xF0};
    EXPECT_EQ(SampleKindOf(kind5, 2), 5);
    EXPECT_EQ(SampleKindOf(kind0, 1), 0);
    // Size and pointer are tested separately: a valid pointer with no bytes and a null pointer
    // with a claimed size both give -1.
    EXPECT_EQ(SampleKindOf(kind5, 0), -1);
    EXPECT_EQ(SampleKindOf(nullptr, 4), -1);
}

TEST(SampleResource, MemoryRecordIsSharedWithoutCopy)
{
    Zo::IO::SharedPointer* block = Zo::IO::SharedPointer::Create(4, nullptr, nullptr, nullptr);
    std::memcpy(block->GetPointer(), "\x35\x01\x02\x03", 4);
    auto* stream = new Zo::IO::MemoryStream(block, 4);
    stream->AddRef();
    SampleDataFactory factory;
    // The sample comes with a reference the test must release, unlike the stream, which gets its
    // AddRef here.
    SampleResource* sample = factory.Create(kSampleDataType);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->Read(stream));
    EXPECT_EQ(sample->Data(), block->GetPointer()) << "no copy";
    EXPECT_EQ(sample->Size(), 4u);
    EXPECT_EQ(sample->Storage(), block);
    stream->Release(); // the sample keeps the block alive
    // The test holds no reference to the block itself, so the remaining one is the sample's and
    // the block must not be used after the sample is released.
    EXPECT_EQ(block->GetRefCount(), 1);
    EXPECT_EQ(SampleKindOf(sample->Data(), sample->Size()), 5);
    sample->Release();
}

TEST(SampleResource, OtherStreamsAreReadWholeAndAShortReadFails)
{
    SampleDataFactory factory;
    auto* full = new ShortStream(6, 6);
    full->AddRef();
    SampleResource* sample = factory.Create(kSeekTableType);
    ASSERT_TRUE(sample->Read(full));
    ASSERT_EQ(sample->Size(), 6u);
    EXPECT_EQ(sample->Data()[5], 0x35);
    EXPECT_NE(sample->Storage(), nullptr);

    auto* cut = new ShortStream(6, 5);
    cut->AddRef();
    // The same sample is read again on purpose: the six good bytes from before must go too, so a
    // failed read never leaves old data behind.
    EXPECT_FALSE(sample->Read(cut));
    EXPECT_EQ(sample->Data(), nullptr);
    EXPECT_EQ(sample->Size(), 0u);
    EXPECT_EQ(sample->Storage(), nullptr);
    full->Release();
    cut->Release();
    sample->Release();
}

TEST(SampleDataFactory, MakesSamplesAndSeekTablesOnly)
{
    SampleDataFactory factory;
    EXPECT_EQ(factory.GetFactoryId(), 0x02806446u);
    uint32_t types[4] = {};
    // The array has room for four, so the result is the number of types written and not the
    // capacity.
    ASSERT_EQ(factory.GetTypeIds(types, 4), 2u);
    EXPECT_EQ(types[0], kSampleDataType);
    EXPECT_EQ(types[1], kSeekTableType);
    EXPECT_EQ(factory.Create(kStreamType), nullptr);
    EXPECT_EQ(factory.Create(kPropertyListType), nullptr);
}
