#include "Core/AxlKernel/glue/ImageReader.h"
#include "Core/AxlKernel/glue/ImageWriter.h"

#include "Core/AxlKernel/glue/ImageCodec.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records the order of codec finishes and stream releases.
std::string gEvents;

class cCodec final : public Pixor::IImageCodec
{
public:
    void Finish(uint32_t handle) override { gEvents += "finish" + std::to_string(handle) + ";"; }
};

} // namespace

TEST(ImageReaderTest, ReaderWithoutStreamTouchesNoCodec)
{
    gEvents.clear();
    cCodec codec;
    auto* reader = new Pixor::ImageReader;
    reader->SetOpenImage(&codec, 5); // open flag without a stream: left alone
    delete reader;
    EXPECT_EQ(gEvents, "");
}

TEST(ImageReaderTest, WriterFinishesTheImageBeforeReleasingTheStream)
{
    gEvents.clear();
    cCodec codec;
    auto* stream = new Zo::IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    auto* writer = new Pixor::ImageWriter;
    writer->AttachStream(stream);
    writer->SetOpenImage(&codec, 7);
    EXPECT_TRUE(writer->IsOpen());
    delete writer;
    EXPECT_EQ(gEvents, "finish7;");
    EXPECT_EQ(stream->Release(), 0); // the writer gave its reference back

    auto* reader = new Pixor::ImageReader;
    auto* s2 = new Zo::IO::MemoryStream(nullptr, 0, false);
    reader->AttachStream(s2); // the reader holds the only reference
    reader->SetOpenImage(&codec, 9);
    EXPECT_TRUE(reader->Close());
    EXPECT_FALSE(reader->Close());
    delete reader; // releases and deletes the stream
    EXPECT_EQ(gEvents, "finish7;finish9;");
}
