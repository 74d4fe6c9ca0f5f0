/*
 * Checks reading and writing numbers, arrays, strings and text lines on a stream in a chosen byte
 * order. Two helper streams serve the tests: one keeps its bytes in memory, so they can be
 * compared and read back, and the other counts write calls and can be told to fail. The byte tests
 * compare against spelled-out contents, so the stored format is fixed and not merely the round
 * trip. Position matters throughout, because reads continue where the previous one stopped.
 */
#include "Core/AxlKernel/io/EndianStream.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zo::IO;

namespace {

// A growable memory stream with its bytes readable as a string.
class cBytes
{
public:
    // Takes one reference here and gives it back in the destructor. The stream is made resizable
    // so that writing past the initial contents extends it, which the tests starting from an empty
    // stream depend on.
    explicit cBytes(const std::string& contents = {})
        : mStream(new MemoryStream(const_cast<char*>(contents.data()), uint32_t(contents.size()), false))
    {
        mStream->AddRef();
        mStream->SetOption(MemoryStream::kOptionResizable, 1.0f);
    }
    ~cBytes() { mStream->Release(); }
    std::string Contents() const
    {
        // Built with an explicit size because the contents may hold zero bytes.
        return std::string(static_cast<const char*>(mStream->GetData()), mStream->GetSize());
    }
    IStream* operator->() const { return mStream; }
    operator IStream*() const { return mStream; }

private:
    MemoryStream* mStream;
};

// Counts writes, to see how the array writers split their output.
class cCountingStream final : public IStream
{
public:
    // Fixed answers: the tests create these streams as local variables, so no count may decide
    // their lifetime.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    uint32_t GetType() override { return 0; }
    int32_t GetAccessFlags() override { return kAccessFlagWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return uint32_t(mBytes.size()); }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return int32_t(mBytes.size()); }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return kSizeTypeError; }
    bool Flush() override { return true; }
    // A refused write is counted too but stores nothing. With mFailAfter at 1, the first write
    // succeeds, the second returns false and mWrites is 2. A negative limit never fails.
    bool Write(const void* data, uint32_t size) override
    {
        ++mWrites;
        if (mFailAfter >= 0 && mWrites > mFailAfter)
            return false;
        mBytes.append(static_cast<const char*>(data), size);
        return true;
    }
    std::string mBytes;
    int mWrites = 0;
    int mFailAfter = -1;
};

} // namespace

TEST(EndianStreamTest, SingleValuesBothOrders)
{
    // No byte here is zero, so the plain literal keeps its full length. Literals with zero bytes
    // need an explicit size.
    cBytes s("\x12\x34\x56\x78\x12\x34\x56\x78");
    uint32_t value = 0;
    EXPECT_TRUE(ReadUint32(s, value, kEndianBig));
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_TRUE(ReadUint32(s, value, kEndianLittle));
    EXPECT_EQ(value, 0x78563412u);
    EXPECT_FALSE(ReadUint32(s, value, kEndianBig)); // at the end
    // A failed read leaves the caller's variable alone; it still has the value from the read
    // before.
    EXPECT_EQ(value, 0x78563412u);

    cBytes out;
    EXPECT_TRUE(WriteUint16(out, 0x0102, kEndianBig));
    EXPECT_TRUE(WriteInt16(out, -2, kEndianLittle));
    EXPECT_TRUE(WriteInt32(out, 0x01020304, kEndianLittle));
    EXPECT_TRUE(WriteUint64(out, 0x0102030405060708ull, kEndianBig));
    EXPECT_TRUE(WriteInt64(out, -1, kEndianLittle));
    EXPECT_TRUE(WriteFloat(out, 1.0f, kEndianBig));
    EXPECT_TRUE(WriteDouble(out, -2.0, kEndianLittle));
    EXPECT_TRUE(WriteBool8(out, true));
    EXPECT_TRUE(WriteUint8(out, 0xAB));
    // The values take 2 + 2 + 4 + 8 + 8 + 4 + 8 + 1 + 1 = 38 bytes. The float 1.0 is 0x3F800000
    // with its high byte first; the double -2.0 is stored low byte first, so its 0xC0 comes last.
    EXPECT_EQ(out.Contents(), std::string("\x01\x02\xFE\xFF\x04\x03\x02\x01"
                                          "\x01\x02\x03\x04\x05\x06\x07\x08"
                                          "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                                          "\x3F\x80\x00\x00"
                                          "\x00\x00\x00\x00\x00\x00\x00\xC0"
                                          "\x01\xAB",
                                          38));

    ASSERT_TRUE(out->SetPosition(0));
    uint16_t u16;
    uint64_t u64;
    bool flag;
    uint8_t byte;
    EXPECT_TRUE(ReadUint16(out, u16, kEndianBig));
    EXPECT_EQ(u16, 0x0102);
    EXPECT_TRUE(ReadUint16(out, u16, kEndianLittle));
    EXPECT_EQ(int16_t(u16), -2);
    // Skips the 32-bit integer at offset 4 to reach the 64-bit value. Offset 36 further down is
    // the bool, just before the final byte.
    EXPECT_TRUE(out->SetPosition(8));
    EXPECT_TRUE(ReadUint64(out, u64, kEndianBig));
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_TRUE(out->SetPosition(36));
    EXPECT_TRUE(ReadBool8(out, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ReadUint8(out, byte));
    EXPECT_EQ(byte, 0xAB);

    cBytes seven("\x07");
    EXPECT_TRUE(ReadBool8(seven, flag));
    EXPECT_TRUE(flag); // any non-zero byte
}

TEST(EndianStreamTest, Arrays)
{
    const uint16_t source[3] = {0x0102, 0x0304, 0x0506};
    cCountingStream big;
    EXPECT_TRUE(WriteUint16Array(&big, source, 3, kEndianBig));
    EXPECT_EQ(big.mWrites, 3); // one write per element
    EXPECT_EQ(big.mBytes, std::string("\x01\x02\x03\x04\x05\x06", 6));
    EXPECT_EQ(source[0], 0x0102); // the caller's array is untouched

    cCountingStream little;
    EXPECT_TRUE(WriteUint16Array(&little, source, 3, kEndianLittle));
    // Data already in the machine's order goes out in one piece, while swapped data is written
    // element by element. The counts in this test are those of a little-endian machine.
    EXPECT_EQ(little.mWrites, 1);
    // Zero elements succeed without a write, even with a null array.
    EXPECT_TRUE(WriteUint32Array(&little, nullptr, 0, kEndianLittle));
    EXPECT_EQ(little.mWrites, 1);

    cCountingStream failing;
    failing.mFailAfter = 1;
    const uint32_t words[3] = {1, 2, 3};
    EXPECT_FALSE(WriteUint32Array(&failing, words, 3, kEndianBig));
    EXPECT_EQ(failing.mWrites, 2); // the first failure ends the loop

    cBytes s;
    const float floats[2] = {1.5f, -0.25f};
    // The second value has just its top bit set, so a wrong swap of the two 32-bit halves would
    // show.
    const uint64_t longs[2] = {1, 0x8000000000000000ull};
    const int16_t shorts[2] = {-1, 2};
    EXPECT_TRUE(WriteFloatArray(s, floats, 2, kEndianBig));
    EXPECT_TRUE(WriteUint64Array(s, longs, 2, kEndianBig));
    EXPECT_TRUE(WriteInt16Array(s, shorts, 2, kEndianBig));
    ASSERT_TRUE(s->SetPosition(0));
    float f[2];
    uint64_t l[2];
    int16_t sh[2];
    EXPECT_TRUE(ReadFloatArray(s, f, 2, kEndianBig));
    EXPECT_TRUE(ReadUint64Array(s, l, 2, kEndianBig));
    EXPECT_TRUE(ReadInt16Array(s, sh, 2, kEndianBig));
    EXPECT_EQ(f[1], -0.25f);
    EXPECT_EQ(l[1], 0x8000000000000000ull);
    EXPECT_EQ(sh[0], -1);

    // A short read converts nothing.
    cBytes shortStream(std::string("\x00\x01\x00", 3));
    uint16_t halves[2] = {0, 0};
    // Four bytes are wanted and three exist. The first two, 00 01, stay in the array unswapped and
    // read as 0x0100 on a little-endian machine; converted, they would be 0x0001.
    EXPECT_FALSE(ReadUint16Array(shortStream, halves, 2, kEndianBig));
    EXPECT_EQ(halves[0], 0x0100); // as it lay in the stream
    uint32_t w[1];
    cBytes ws(std::string("\x00\x00\x00\x05", 4));
    EXPECT_TRUE(ReadUint32Array(ws, w, 1, kEndianBig));
    EXPECT_EQ(w[0], 5u);
}

// A string is stored as a 4-byte length in the given order, followed by its characters with no
// terminator.
TEST(EndianStreamTest, Strings)
{
    cBytes s;
    EXPECT_TRUE(WriteString(s, "0123456789", -1, kEndianBig));
    EXPECT_TRUE(WriteString(s, "", -1, kEndianLittle));
    EXPECT_TRUE(WriteString(s, "abcdef", 2, kEndianLittle));
    // The sizes are 4 + 10, 4 + 0 and 4 + 2, in all 24 bytes. A length of -1 measures the text,
    // while 2 takes just "ab". The literal is split after \x0a because the digits that follow
    // would otherwise be read as part of the hex escape.
    EXPECT_EQ(s.Contents(), std::string("\0\0\0\x0a" "0123456789" "\0\0\0\0" "\x02\0\0\0ab", 24));
    ASSERT_TRUE(s->SetPosition(0));

    EXPECT_EQ(ReadString(s, nullptr, 0, kEndianBig), 10); // a peek
    EXPECT_EQ(s->GetPosition(), 0);
    char out[4] = {'x', 'x', 'x', 'x'};
    // The result is the stored length, not the number of characters kept. Capacity 4 holds three
    // characters and the terminator, so a result of 4 or more tells the caller that the text was
    // cut.
    EXPECT_EQ(ReadString(s, out, 4, kEndianBig), 10);
    EXPECT_STREQ(out, "012");
    EXPECT_EQ(s->GetPosition(), 14); // past the whole string
    EXPECT_EQ(ReadString(s, out, 4, kEndianLittle), 0);
    EXPECT_STREQ(out, "");
    char none[1] = {'q'};
    // Unlike a null destination, a real one with capacity 0 still consumes the string, so the
    // position moves on to 24.
    EXPECT_EQ(ReadString(s, none, 0, kEndianLittle), 2); // capacity 0 stores nothing
    EXPECT_EQ(none[0], 'q');
    EXPECT_EQ(s->GetPosition(), 24);
    EXPECT_EQ(ReadString(s, out, 4, kEndianLittle), -1);

    // A length beyond the stream: the bytes that exist, then the end.
    cBytes cut(std::string("\0\0\0\x50" "abc", 7));
    char big[16];
    // The result repeats the stored 0x50, or 80, although three characters follow. It cannot serve
    // as the count of characters received.
    EXPECT_EQ(ReadString(cut, big, 16, kEndianBig), 0x50);
    EXPECT_STREQ(big, "abc");
}

TEST(EndianStreamTest, Lines)
{
    struct Case { std::string text; int64_t length; std::string line; std::string rest; };
    // CR, LF and CR LF each end one line, but LF followed by CR does not pair up, so the CR stays
    // for the next read. An empty line gives 0, and a stream already at its end gives -2, which
    // keeps the two apart.
    const Case cases[] = {
        {"ab\rcd", 2, "ab", "cd"},
        {"ab\r\ncd", 2, "ab", "cd"},
        {"ab\ncd", 2, "ab", "cd"},
        {"ab\n\rcd", 2, "ab", "\rcd"},
        {"xyz", 3, "xyz", ""},
        {"\n", 0, "", ""},
        {"", -2, "", ""},
        {"abcdefgh\n!", 8, "abc", "!"}, // longer than the destination: counted whole
    };
    for (const Case& c : cases) {
        cBytes s(c.text);
        char line[4] = {'?', '?', '?', '?'};
        EXPECT_EQ(ReadLine(s, line, 4), c.length) << c.text;
        if (c.length >= 0) {
            EXPECT_EQ(std::string(line), c.line) << c.text;
        }
        // Reads whatever is left to show that exactly the line and its ending were consumed, also
        // when the line did not fit the destination.
        std::string rest(s->GetAvailable(), '\0');
        s->Read(rest.data(), uint32_t(rest.size()));
        EXPECT_EQ(rest, c.rest) << c.text;
    }
    cBytes peek("hello\nworld");
    // A null destination measures the line and puts the position back, so the next read finds the
    // same line.
    EXPECT_EQ(ReadLine(peek, nullptr, 0), 5);
    EXPECT_EQ(peek->GetPosition(), 0);
    char nothing[1] = {'q'};
    EXPECT_EQ(ReadLine(peek, nothing, 0), 5);
    EXPECT_EQ(nothing[0], 'q');
}

TEST(EndianStreamTest, WriteLineEnds)
{
    struct Case { const char* text; int32_t length; int32_t code; std::string expected; };
    // With kLineEndIfMissing, an LF is added unless the text already ends in LF or CR; empty text
    // gets one as well. The explicit codes add their ending regardless, so "abc\n" ends up with
    // two. Codes 0 and 7 add nothing.
    const Case cases[] = {
        {"abc\n", -1, kLineEndIfMissing, "abc\n"},
        {"abc\r", -1, kLineEndIfMissing, "abc\r"},
        {"abc", -1, kLineEndIfMissing, "abc\n"},
        {"", -1, kLineEndIfMissing, "\n"},
        {"abc\n", -1, kLineEndLF, "abc\n\n"},
        {"abcdef", 3, kLineEndCRLF, "abc\r\n"},
        {"abc", -1, 0, "abc"},
        {"abc", -1, 7, "abc"},
    };
    for (const Case& c : cases) {
        cBytes s;
        EXPECT_TRUE(WriteLine(s, c.text, c.length, c.code));
        EXPECT_EQ(s.Contents(), c.expected) << c.text << " " << c.code;
    }
    cCountingStream failing;
    failing.mFailAfter = 0;
    EXPECT_FALSE(WriteLine(&failing, "abc", -1, kLineEndLF));
    // The text itself is refused, and the line end must not be attempted after it.
    EXPECT_EQ(failing.mWrites, 1);
}
