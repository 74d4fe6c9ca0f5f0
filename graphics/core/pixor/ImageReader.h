#pragma once
// The image reader: chooses a reading codec for an attached stream (by codec id, by the
// stream's file extension, or by asking every codec to score the stream's first bytes) and
// hands out information blocks and decoded pixels of the images in the file.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

struct CodecDescriptor;
struct ImageInfo;

class ImageReader
{
public:
    ImageReader() = default;
    // Closes an open image and releases the stream.
    virtual ~ImageReader();
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    // Closes an open image, releases the previous stream and takes a reference on stream
    // when it is readable. Whether the stream was taken.
    virtual bool AttachStream(Zo::IO::IStream* stream);
    // Opens with the reading codec that lists extension (one leading "." skipped). False
    // when open, without a stream, or when no codec has the extension.
    virtual bool OpenByExtension(const char16_t* extension, int32_t* imageCount);
    // format: a codec id or kPixorFormatDetect / ByExtension / ByExtensionOrDetect. Stores
    // the file's image count; true when the codec made a handle.
    virtual bool Open(uint32_t format, int32_t* imageCount);
    // A new information block for image index (release with FreeInfo); null without a codec
    // or when the codec has none.
    virtual ImageInfo* ReadInfo(int32_t index);
    // Decodes the image info describes into pixels (rows of pitch bytes); false unless open.
    virtual bool ReadImage(const ImageInfo* info, void* pixels, int32_t pitch);
    virtual void FreeInfo(ImageInfo* info);
    // Closes an open image; always false.
    virtual bool Close();

    Zo::IO::IStream* GetStream() const { return mStream; }
    const CodecDescriptor* GetCodec() const { return mCodec; }
    bool IsOpen() const { return mOpen; }

private:
    bool OpenWith(const CodecDescriptor* codec, int32_t* imageCount);

    Zo::IO::IStream* mStream = nullptr;
    const CodecDescriptor* mCodec = nullptr;
    void* mHandle = nullptr;
    bool mOpen = false;
};

} // namespace Pixor
