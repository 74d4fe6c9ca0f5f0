/*
 * Covers how ImageReader and ImageWriter choose a codec and look after their stream. The order is
 * the same for both: attach a stream that allows the direction, open it, read or write, then close
 * or destroy. The codec can come from the file name, the content or an explicit id, and the tests
 * separate these by using streams without a name and a file whose name and content disagree.
 * Streams are reference-counted, so a test that makes one takes a reference first and releases it
 * when done.
 */
#include "PixorTestSupport.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageReader.h"
#include "graphics/core/pixor/ImageWriter.h"
#include "graphics/core/pixor/PixorStream.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace PixorTest;

namespace {

// A file stream on path, opened with access; the caller releases it.
Zo::IO::FileStream* OpenFile(const std::string& path, int32_t access)
{
    auto* stream = new Zo::IO::FileStream(path.c_str());
    stream->AddRef();
    // Write access creates the file or empties an old one; without it the file must already exist.
    stream->Open(access, access & Zo::IO::kAccessFlagWrite ? Zo::IO::kDispositionCreateAlways
                                                           : Zo::IO::kDispositionOpenExisting);
    return stream;
}

// A one-pixel GIF made by our writer.
std::vector<uint8_t> TinyGIF()
{
    Pixor::ImageInfo info = BlankInfo(1, 1, 8);
    // Two palette entries make index 1 a legal pixel value.
    info.mPaletteCount = 2;
    const uint8_t pixel = 1;
    return Encode(Pixor::kPixorCodecGIF, {{&info, &pixel, 1}});
}

} // namespace

TEST(ImageReaderTest, MemoryStreamHasNoExtensionSoOnlyDetectionFindsTheCodec)
{
    const std::vector<uint8_t> gif = TinyGIF();
    ASSERT_FALSE(gif.empty());
    {
        Bytes data(gif);
        Pixor::ImageReader reader;
        ASSERT_TRUE(reader.AttachStream(data.stream));
        int32_t count = -1;
        // A failed Open leaves the stream attached, so the next call can try another way on the
        // same reader.
        EXPECT_FALSE(reader.Open(Pixor::kPixorFormatByExtension, &count));
        EXPECT_TRUE(reader.Open(Pixor::kPixorFormatByExtensionOrDetect, &count));
        EXPECT_EQ(count, 1);
        EXPECT_EQ(reader.GetCodec()->mFormatId, Pixor::kPixorCodecGIF);
        EXPECT_FALSE(reader.Close()); // always false
        EXPECT_FALSE(reader.IsOpen());
    }
    Bytes unknown({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', 0, 0, 0, 0, 0, 0, 0, 0});
    Pixor::ImageReader reader;
    ASSERT_TRUE(reader.AttachStream(unknown.stream));
    int32_t count = -1;
    EXPECT_FALSE(reader.Open(Pixor::kPixorFormatDetect, &count));
}

TEST(ImageReaderTest, FileExtensionsChooseTheCodec)
{
    Scratch scratch;
    const std::vector<uint8_t> gif = TinyGIF();
    const struct
    {
        const char* name;
        const char* extension; // what GetStreamFileExtension gives, null for none
    } cases[] = {
        {"A.GIF", "GIF"},         {"a.b.png", "png"}, {"x.abcdefghij", "abcdefg"}, // cut to 7
        {"noextension", nullptr}, {"dir.d", "d"},
    };
    for (const auto& c : cases)
    {
        WriteFile(scratch.File(c.name), gif);
        Zo::IO::FileStream* stream = OpenFile(scratch.File(c.name), Zo::IO::kAccessFlagRead);
        // The '?' shows that a failed lookup still writes an empty string. Eight bytes hold seven
        // characters and the terminator, hence abcdefg from abcdefghij.
        char extension[8] = {'?'};
        EXPECT_EQ(Pixor::GetStreamFileExtension(stream, extension, sizeof(extension)), c.extension != nullptr)
            << c.name;
        EXPECT_STREQ(extension, c.extension ? c.extension : "") << c.name;
        stream->Release();
    }
    // A dot in a folder name is no extension.
    ASSERT_EQ(PixorTest::Run("mkdir -p '" + scratch.File("folder.png") + "'"), 0);
    WriteFile(scratch.File("folder.png/plain"), gif);
    Zo::IO::FileStream* inFolder = OpenFile(scratch.File("folder.png/plain"), Zo::IO::kAccessFlagRead);
    char extension[8];
    EXPECT_FALSE(Pixor::GetStreamFileExtension(inFolder, extension, sizeof(extension)));
    inFolder->Release();

    // The upper-case name picks GIF by its extension; PNG bytes behind ".gif" still go to GIF.
    WriteFile(scratch.File("B.GIF"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    for (const char* name : {"A.GIF", "B.GIF"})
    {
        Zo::IO::FileStream* stream = OpenFile(scratch.File(name), Zo::IO::kAccessFlagRead);
        Pixor::ImageReader reader;
        ASSERT_TRUE(reader.AttachStream(stream));
        int32_t count = -1;
        // Opening by extension succeeds on the name alone here: B.GIF holds no more than the eight
        // bytes of a PNG signature.
        EXPECT_TRUE(reader.Open(Pixor::kPixorFormatByExtension, &count)) << name;
        ASSERT_NE(reader.GetCodec(), nullptr);
        EXPECT_EQ(reader.GetCodec()->mFormatId, Pixor::kPixorCodecGIF);
        // The test lets go while the reader is still attached, so the reader has to hold a
        // reference of its own.
        stream->Release();
    }
}

TEST(ImageReaderTest, ExtensionWithOrWithoutDotSelectsTheSameCodec)
{
    for (const char16_t* extension : {u".png", u"png", u"PNG"})
    {
        Bytes data({});
        Pixor::ImageReader reader;
        ASSERT_TRUE(reader.AttachStream(data.stream));
        int32_t count = 0;
        // The result is ignored because the empty stream makes the open fail; the codec is chosen
        // before the header is read and stays set.
        reader.OpenByExtension(extension, &count); // the PNG header is missing: no handle
        ASSERT_NE(reader.GetCodec(), nullptr);
        EXPECT_EQ(reader.GetCodec()->mFormatId, Pixor::kPixorCodecPNG);

        Pixor::ImageWriter writer;
        ASSERT_TRUE(writer.AttachStream(data.stream));
        EXPECT_TRUE(writer.OpenByExtension(extension, 1));
        EXPECT_EQ(writer.GetCodec()->mFormatId, Pixor::kPixorCodecPNG);
    }
    Bytes data({});
    Pixor::ImageWriter writer;
    ASSERT_TRUE(writer.AttachStream(data.stream));
    // Writing needs a codec named in advance, so an extension without one and detection both fail.
    EXPECT_FALSE(writer.OpenByExtension(u".bmp", 1));
    EXPECT_FALSE(writer.Open(Pixor::kPixorFormatDetect, 1)); // no codec chosen yet
}

TEST(ImageReaderTest, StreamsMustAllowTheDirection)
{
    Scratch scratch;
    Zo::IO::FileStream* writeOnly = OpenFile(scratch.File("out.gif"), Zo::IO::kAccessFlagWrite);
    Bytes readable({});
    Pixor::ImageReader reader;
    ASSERT_TRUE(reader.AttachStream(readable.stream));
    // The reader lets go of its old stream even when it refuses the new one, so a caller must
    // attach again before Open.
    EXPECT_FALSE(reader.AttachStream(writeOnly));
    EXPECT_EQ(reader.GetStream(), nullptr); // the earlier stream is gone too
    int32_t count = 0;
    EXPECT_FALSE(reader.Open(Pixor::kPixorFormatDetect, &count));

    Pixor::ImageWriter writer;
    EXPECT_TRUE(writer.AttachStream(writeOnly));
    writeOnly->Release();
}

TEST(ImageReaderTest, WriterCloseGivesTheCodecResultAndTheDestructorFinishesTheFile)
{
    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    // The stream starts empty and has to grow as the file is written.
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    Pixor::RegisterBuiltInCodecs();
    auto* writer = new Pixor::ImageWriter;
    EXPECT_FALSE(writer->Close()); // not open
    ASSERT_TRUE(writer->AttachStream(stream));
    ASSERT_TRUE(writer->Open(Pixor::kPixorCodecGIF, 1));
    Pixor::ImageInfo info = BlankInfo(2, 1, 8);
    info.mPaletteCount = 2;
    const uint8_t pixels[2] = {0, 1};
    ASSERT_TRUE(writer->WriteImage(&info, pixels, 2));
    delete writer; // finishes the file, then gives the stream back
    const auto* data = static_cast<const uint8_t*>(stream->GetData());
    ASSERT_GT(stream->GetSize(), 6u);
    EXPECT_EQ(data[stream->GetSize() - 1], ';');
    // A count of 0 after this release proves that the writer gave back its own reference.
    EXPECT_EQ(stream->Release(), 0);

    // Close answers what the codec's Close answers: the trailer written, or not.
    const std::vector<uint8_t> gif = Encode(Pixor::kPixorCodecGIF, {{&info, pixels, 2}});
    ASSERT_FALSE(gif.empty());
    // The full encoding gives the exact size, so one byte less still takes the whole image and
    // fails at the last byte, when Close writes it.
    Bytes full(std::vector<uint8_t>(gif.size() - 1)); // no room for the trailer
    Pixor::ImageWriter small;
    ASSERT_TRUE(small.AttachStream(full.stream));
    ASSERT_TRUE(small.Open(Pixor::kPixorCodecGIF, 1));
    ASSERT_TRUE(small.WriteImage(&info, pixels, 2));
    EXPECT_FALSE(small.Close());
}

TEST(ImageReaderTest, DescriptionsOfTheFourCodecs)
{
    Pixor::RegisterBuiltInCodecs();
    const struct
    {
        uint32_t codec;
        uint32_t type;
        uint32_t fileType;
        const char* extensions[4];
        const char* version;
        const char* longName;
    } cases[] = {
        {7, 0x2E474946, 0x47494666, {".gif"}, "1.20", "Compuserve GIF"},
        {4, 0x00504E47, 0x00504E47, {".png"}, "1.10", "Portable Network Graphics"},
        {2, 0x4A504547, 0x4A504547, {".jpg", ".jpeg", ".jfif"}, "1.12", "JPeg"},
        {6, 0x2E544741, 0x54504943, {".tga", ".vda", ".icb", ".vst"}, "1.38", "Targa"},
    };
    for (const auto& c : cases)
    {
        const Pixor::CodecDescriptor* codec = Pixor::FindCodec(Pixor::GetReaderRegistry(), c.codec);
        ASSERT_NE(codec, nullptr);
        // The description belongs to the caller, who frees it with Pixor::Free.
        Pixor::CodecDescription* about = codec->mAbout();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->mCodecType, c.type);
        EXPECT_EQ(about->mSize, 256);
        EXPECT_EQ(about->mVersion, 345);
        EXPECT_EQ(about->mFileType, c.fileType);
        // The description has eight extension slots and the table four, so i < 4 guards the index;
        // the unused slots must hold empty strings, not null.
        for (int i = 0; i < 8; ++i)
            EXPECT_STREQ(about->mExtensions[i], i < 4 && c.extensions[i] ? c.extensions[i] : "") << c.codec;
        EXPECT_STREQ(about->mCodecVersion, c.version);
        EXPECT_STREQ(about->mLongName, c.longName);
        EXPECT_EQ(about->mGIFFlag, c.codec == 7 ? 1 : 0);
        Pixor::Free(about);
        for (const char* extension : c.extensions)
        {
            // Slots without an initialiser are null, as in the GIF row, which fills one of four.
            if (!extension)
                continue;
            // The writer lookup is given the extension without its dot, so + 1 steps over it:
            // .jpeg becomes jpeg. Comparing pointers shows that extension and id lead to the same
            // descriptor.
            EXPECT_EQ(Pixor::FindWriterCodecByExtension(extension + 1),
                      Pixor::FindCodec(Pixor::GetWriterRegistry(), c.codec));
        }
    }
}
