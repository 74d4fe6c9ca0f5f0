/*
 * Checks the zlib and gzip stream classes against each other, against the system's gzip program
 * and against damaged input. Test text goes through Compress into a memory stream and back through
 * Inflate, which marks a failed read in its result and passes on the outcome of Close separately.
 * The two are kept apart because a wrong gzip trailer shows up only in Close, after all the data
 * has been delivered. Two of the tests run gzip through the shell and so need it on the machine.
 */
#include "app/resources/stream/StreamCompressionZLib.h"
#include "app/resources/stream/StreamDecompressionZLib.h"
#include "app/resources/tests/ScratchFolder.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Zo::IO::MemoryStream;

// The caller owns the returned reference and has to release it. The stream is rewound, so prepared
// content is read from its start.
MemoryStream* NewMemory(const std::string& content = {})
{
    auto* stream = new MemoryStream();
    stream->AddRef();
    stream->SetOption(MemoryStream::kOptionResizable, 1.0f);
    if (!content.empty())
        stream->Write(content.data(), uint32_t(content.size()));
    stream->SetPosition(0);
    return stream;
}

std::string Contents(MemoryStream* stream)
{
    // The length is passed explicitly because compressed data may contain zero bytes.
    return std::string(static_cast<const char*>(stream->GetData()), stream->GetSize());
}

std::string Compress(const std::string& data, int32_t format, uint32_t bufferSize = 8192)
{
    MemoryStream* out = NewMemory();
    StreamCompressionZLib compress;
    // This object lives on the stack, so it holds a reference that is not given back; balanced
    // AddRef and Release calls elsewhere then cannot bring its count to zero.
    compress.AddRef();
    EXPECT_TRUE(compress.SetFormat(format));
    EXPECT_TRUE(compress.SetBufferSize(bufferSize));
    EXPECT_TRUE(compress.Open(out, 6));
    EXPECT_TRUE(compress.Write(data.data(), uint32_t(data.size())));
    EXPECT_TRUE(compress.Close());
    // The output is complete only after Close, which finishes the compressed data and, for gzip,
    // adds the trailer.
    std::string result = Contents(out);
    out->Release();
    return result;
}

// Inflates everything; `closed` receives Close's result. -1 from Read ends with "<error>".
std::string Inflate(const std::string& packed, int32_t format, bool* closed = nullptr, uint32_t bufferSize = 8192)
{
    MemoryStream* in = NewMemory(packed);
    StreamDecompressionZLib inflate;
    inflate.AddRef();
    inflate.SetFormat(format);
    inflate.SetBufferSize(bufferSize);
    std::string result;
    // On this path `closed` is left untouched, since there is nothing to close.
    if (!inflate.Open(in)) {
        in->Release();
        return "<open failed>";
    }
    char chunk[1000];
    for (;;) {
        const uint32_t got = inflate.Read(chunk, sizeof(chunk));
        // The error value has to be caught before the append, where it would count as a huge
        // length.
        if (got == Zo::IO::kSizeTypeError) {
            result += "<error>";
            break;
        }
        if (got == 0)
            break;
        result.append(chunk, got);
    }
    // Close also runs after a failed read, so callers can look at both results.
    const bool ok = inflate.Close();
    if (closed != nullptr)
        *closed = ok;
    in->Release();
    return result;
}

// Builds repeatable text whose line numbers jump about (0, 919, 838 and so on) and cuts it to the
// exact size, possibly in the middle of a line. Size 0 gives an empty string.
std::string Text(size_t size)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + " of the compressed stream test\n";
    text.resize(size);
    return text;
}

} // namespace

TEST(StreamZLibTest, GzipHeaderTrailerAndTheSystemGzipReadsIt)
{
    const std::string data = Text(100000);
    const std::string packed = Compress(data, StreamCompressionZLib::kFormatGzip, 512);
    const std::string header("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // Ten header bytes and eight trailer bytes are the least a gzip file can have; the check also
    // keeps the offsets below in range.
    ASSERT_GT(packed.size(), 18u);
    EXPECT_EQ(packed.substr(0, 10), header);
    // The size modulo 2^32, little-endian: 100000 = 0x000186A0.
    EXPECT_EQ(packed.substr(packed.size() - 4), std::string("\xA0\x86\x01\x00", 4));

    ScratchFolder folder;
    WriteWholeFile(folder / "data.gz", packed);
    const std::string command = "gzip -dc '" + (folder / "data.gz") + "' > '" + (folder / "data") + "'";
    // The gzip program checks the checksum and size itself, so its exit code covers the whole
    // trailer.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(folder / "data"), data);
}

TEST(StreamZLibTest, RoundTripsInBothFormatsThroughSmallBuffers)
{
    for (int32_t format : {StreamCompressionZLib::kFormatZLib, StreamCompressionZLib::kFormatGzip}) {
        for (size_t size : {size_t(0), size_t(1), size_t(70000)}) {
            SCOPED_TRACE(std::to_string(format) + "/" + std::to_string(size));
            const std::string data = Text(size);
            bool closed = false;
            // Buffers of 64 bytes on both sides force many refills for the large text, while size
            // 0 checks that an empty input still gives a valid stream.
            EXPECT_EQ(Inflate(Compress(data, format, 64), format, &closed, 64), data);
            EXPECT_TRUE(closed);
        }
    }
}

TEST(StreamZLibTest, SystemGzipOutputWithNameAndCommentReadsTheSame)
{
    ScratchFolder folder;
    const std::string data = Text(5000);
    WriteWholeFile(folder / "named.txt", data);
    ASSERT_EQ(std::system(("gzip -k -N '" + (folder / "named.txt") + "'").c_str()), 0);
    std::string named = ReadWholeFile(folder / "named.txt.gz");
    // The edit below depends on a stored name, so the test stops here if there is none.
    ASSERT_EQ(uint8_t(named[3]) & 8, 8); // the name is stored
    // Add a comment: flag 16 and a zero-terminated text after the name.
    named[3] = char(named[3] | 16);
    // The name starts right after the ten fixed header bytes and ends at the first zero. The
    // comment has to follow that zero; its length of 10 is nine characters and its own terminator.
    const size_t nameEnd = named.find('\0', 10);
    named.insert(nameEnd + 1, std::string("a comment\0", 10));
    bool closed = false;
    EXPECT_EQ(Inflate(named, StreamDecompressionZLib::kFormatGzip, &closed), data);
    EXPECT_TRUE(closed);
}

TEST(StreamZLibTest, GzipTrailerSizeAndCrcAreChecked)
{
    const std::string data = Text(3000);
    const std::string packed = Compress(data, StreamCompressionZLib::kFormatGzip);
    struct Case
    {
        const char* name;
        size_t at; // from the end
    } cases[] = {{"crc", 8}, {"size", 4}};
    // The checksum starts 8 bytes from the end and the size 4 bytes from the end. One flipped bit
    // in either leaves the data readable but must make Close fail.
    for (const Case& damage : cases) {
        SCOPED_TRACE(damage.name);
        std::string bad = packed;
        bad[bad.size() - damage.at] ^= 0x01;
        bool closed = true;
        EXPECT_EQ(Inflate(bad, StreamDecompressionZLib::kFormatGzip, &closed), data);
        EXPECT_FALSE(closed);
    }
    bool closed = true;
    // Cutting 3 bytes leaves 5 of the 8 trailer bytes, so the data is still whole and only Close
    // can report the loss.
    EXPECT_EQ(Inflate(packed.substr(0, packed.size() - 3), StreamDecompressionZLib::kFormatGzip, &closed), data);
    EXPECT_FALSE(closed);
}

TEST(StreamZLibTest, TruncatedOrDamagedInputFailsTheRead)
{
    const std::string data = Text(20000);
    const std::string packed = Compress(data, StreamCompressionZLib::kFormatZLib);
    const std::string truncated = Inflate(packed.substr(0, packed.size() / 2), StreamDecompressionZLib::kFormatZLib);
    // Seven is the length of "<error>"; whatever was decoded before the cut may stand in front of
    // it.
    EXPECT_EQ(truncated.substr(truncated.size() - 7), "<error>");
    std::string damaged = packed;
    damaged[0] = 0x79; // not a zlib header
    const std::string result = Inflate(damaged, StreamDecompressionZLib::kFormatZLib);
    EXPECT_EQ(result.substr(result.size() - 7), "<error>");
    // The gzip header is examined in Open, so a flag it does not accept is refused there, whereas
    // the bad zlib header above surfaces only in Read.
    EXPECT_EQ(Inflate("\x1F\x8B\x08\x20" + std::string(20, '\0'), StreamDecompressionZLib::kFormatGzip),
              "<open failed>");
}

TEST(StreamZLibTest, CloseLeavesTheWrappedStreamAfterTheCompressedData)
{
    const std::string packed = Compress(Text(3000), StreamCompressionZLib::kFormatZLib);
    MemoryStream* in = NewMemory(packed + "TAIL");
    StreamDecompressionZLib inflate;
    inflate.AddRef();
    // A second reference, released at the end, keeps the stream available for the position check
    // after Close.
    in->AddRef();
    ASSERT_TRUE(inflate.Open(in));
    char buffer[4000];
    EXPECT_EQ(inflate.Read(buffer, sizeof(buffer)), 3000u);
    EXPECT_EQ(inflate.Read(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(inflate.GetPosition(), 3000);
    EXPECT_TRUE(inflate.Close());
    EXPECT_EQ(inflate.GetState(), -2);
    // Input read ahead into the buffer has to be given back, so that the next reader of the
    // wrapped stream starts exactly at "TAIL".
    EXPECT_EQ(in->GetPosition(), int32_t(packed.size()));
    in->Release();
    in->Release();
}

TEST(StreamZLibTest, SettingsAreRefusedWhereTheyCannotApply)
{
    MemoryStream* out = NewMemory();
    StreamCompressionZLib compress(out);
    compress.AddRef();
    EXPECT_EQ(compress.GetAccessFlags(), Zo::IO::kAccessFlagWrite);
    // The round-trip test sets a buffer of only 64 bytes before Open, so 100 is refused here
    // because the stream is already open, not because of its size.
    EXPECT_FALSE(compress.SetBufferSize(100));
    EXPECT_FALSE(compress.SetLevel(10));
    EXPECT_FALSE(compress.SetFormat(2));
    EXPECT_FALSE(compress.SetPosition(0));
    EXPECT_EQ(compress.GetSize(), 0xFFFFFFFEu);
    EXPECT_TRUE(compress.Write("abc", 3));
    // The position counts the bytes handed in, not the compressed bytes written out.
    EXPECT_EQ(compress.GetPosition(), 3);
    EXPECT_TRUE(compress.Close());
    EXPECT_EQ(compress.GetState(), -2);
    EXPECT_FALSE(compress.Write("abc", 3));
    out->Release();
}

TEST(StreamZLibTest, AFailedWriteOfTheWrappedStreamFailsTheCompression)
{
    ScratchFolder folder;
    auto* file = new Zo::IO::FileStream((folder / "out.z").c_str());
    file->AddRef();
    ASSERT_TRUE(file->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways));
    StreamCompressionZLib compress;
    compress.AddRef();
    compress.SetBufferSize(256);
    ASSERT_TRUE(compress.Open(file));
    // Bytes that do not compress fill the 256-byte buffer many times over.
    std::string noise(300000, '\0');
    uint32_t state = 1;
    // A fixed generator makes the noise the same on each run. The first state is 1103527590, and
    // shifting it right by 16 gives 0x41C6, of which the char keeps 0xC6.
    for (char& c : noise)
        c = char((state = state * 1103515245u + 12345u) >> 16);
    // The failure setting is static and affects file streams in general, so it is reset to -1
    // directly after the write under test.
    Zo::IO::FileStream::SetWriteFailureAfter(2);
    EXPECT_FALSE(compress.Write(noise.data(), uint32_t(noise.size())));
    Zo::IO::FileStream::SetWriteFailureAfter(-1);
    EXPECT_EQ(compress.GetState(), -1);
    // The error is lasting: file writes work again by now, but both Write and Close still have to
    // fail.
    EXPECT_FALSE(compress.Write("x", 1));
    EXPECT_FALSE(compress.Close());
    file->Release();
}
