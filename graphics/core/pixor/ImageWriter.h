#pragma once
// The image writer: chooses a writing codec for an attached stream (by codec id or by the
// stream's file extension) and writes images described by information blocks.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

struct CodecDescriptor;
struct ImageInfo;

class ImageWriter
{
public:
    ImageWriter() = default;
    // Closes an open image (finishing the file) and releases the stream.
    virtual ~ImageWriter();
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    // As the reader's, for a writable stream.
    virtual bool AttachStream(Zo::IO::IStream* stream);
    // Opens with the writing codec that lists extension; argument goes to the codec (1, or
    // a GIF frame count).
    virtual bool OpenByExtension(const char16_t* extension, int32_t argument);
    // format: a codec id, kPixorFormatByExtension(OrDetect), or kPixorFormatDetect to keep
    // the codec already selected. True when the codec opened.
    virtual bool Open(uint32_t format, int32_t argument);
    // Encodes one image; false unless open.
    virtual bool WriteImage(const ImageInfo* info, const void* pixels, int32_t pitch);
    // Finishes the file: the codec's result; false when not open.
    virtual bool Close();

    Zo::IO::IStream* GetStream() const { return mStream; }
    const CodecDescriptor* GetCodec() const { return mCodec; }
    bool IsOpen() const { return mOpen; }

private:
    bool OpenWith(const CodecDescriptor* codec, int32_t argument);

    Zo::IO::IStream* mStream = nullptr;
    const CodecDescriptor* mCodec = nullptr;
    void* mHandle = nullptr;
    bool mOpen = false;
};

} // namespace Pixor
