/*
 * Checks that the stream reader puts numbers together correctly when its source hands over less
 * than it was asked for. A wrapper around a memory stream passes every call through but gives at
 * most one byte a read, so the reader has to keep asking until a number is complete. The same test
 * covers both byte orders and a read past the end.
 */
#include "effects/EffectStream.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Plexa;

namespace
{

// A stream that hands over at most one byte a read, as a slow source does.
class cTrickleStream final : public Zo::tPlainCounted<Zo::IO::IStream>
{
public:
    explicit cTrickleStream(std::vector<uint8_t> bytes)
        : mBytes(std::move(bytes)), mInner(mBytes.data(), uint32_t(mBytes.size()), true, false)
    {
    }

    uint32_t GetType() override { return mInner.GetType(); }
    int32_t GetAccessFlags() override { return mInner.GetAccessFlags(); }
    int32_t GetState() override { return mInner.GetState(); }
    bool Close() override { return mInner.Close(); }
    uint32_t GetSize() override { return mInner.GetSize(); }
    bool SetSize(uint32_t size) override { return mInner.SetSize(size); }
    int32_t GetPosition(int32_t type) override { return mInner.GetPosition(type); }
    bool SetPosition(int32_t offset, int32_t type) override { return mInner.SetPosition(offset, type); }
    uint32_t GetAvailable() override { return mInner.GetAvailable(); }
    // A request for 0 bytes stays 0 and anything larger becomes 1, so a U64 needs eight reads. The
    // return value is what was really read, and callers have to go by it.
    uint32_t Read(void* data, uint32_t size) override { return mInner.Read(data, size < 1 ? size : 1); }
    bool Flush() override { return mInner.Flush(); }
    bool Write(const void* data, uint32_t size) override { return mInner.Write(data, size); }

private:
    // Must be declared before mInner. Members are built in this order, and the inner stream is
    // given the address of this vector's data.
    std::vector<uint8_t> mBytes;
    Zo::IO::MemoryStream mInner;
};

} // namespace

TEST(EffectStream, ReadsNumbersFromAStreamThatHandsOverOneByteAtATime)
{
    cTrickleStream stream({0x12, 0x34,                                     // U16
                           0x89, 0xAB, 0xCD, 0xEF,                         // U32
                           0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // U64
                           0x00, 0x00, 0x80, 0x3F,                         // raw 1.0 (little-endian)
                           0xC0, 0x00, 0x00, 0x00,                         // float -2.0 (big-endian)
                           0x7F});
    cStreamReader reader(stream);
    EXPECT_EQ(reader.U16(), 0x1234u);
    EXPECT_EQ(reader.U32(), 0x89ABCDEFu);
    EXPECT_EQ(reader.U64(), 0x0102030405060708ull);
    float raw = 0.0f;
    // Raw copies the bytes as they lie, with no swap, so 00 00 80 3F is 1.0 on a little-endian
    // machine.
    reader.Raw(&raw, 1);
    EXPECT_EQ(raw, 1.0f);
    EXPECT_EQ(reader.Float(), -2.0f);
    EXPECT_TRUE(reader.Ok());
    // One byte left: a 32-bit number cannot be had, and the reader stays failed.
    EXPECT_EQ(reader.U32(), 0u);
    EXPECT_FALSE(reader.Ok());
    // The failure lasts: even a single byte now comes back as 0, although the stream was given one
    // more byte, 0x7F, than the numbers before it used.
    EXPECT_EQ(reader.U8(), 0u);
}
