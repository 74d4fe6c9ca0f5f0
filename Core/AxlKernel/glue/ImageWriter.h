#pragma once
// The image writer: pictures are written to an attached stream through a codec. Destroying
// a writer with a stream attached finishes an open image and releases the stream.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

class IImageCodec;

class ImageWriter
{
public:
    ImageWriter() = default;
    virtual ~ImageWriter();
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    // Holds one reference on the stream (null detaches); releases the previous one.
    void AttachStream(Zo::IO::IStream* stream);
    Zo::IO::IStream* GetStream() const { return mStream; }
    // Records an image opened by codec under handle.
    void SetOpenImage(IImageCodec* codec, uint32_t handle);
    bool IsOpen() const { return mOpen; }
    // Finishes an open image through its codec and forgets it; false when none is open.
    bool Close();

private:
    Zo::IO::IStream* mStream = nullptr;
    IImageCodec* mCodec = nullptr;
    uint32_t mHandle = 0;
    bool mOpen = false;
};

} // namespace Pixor
