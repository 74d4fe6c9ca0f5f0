#pragma once
// The image reader: pictures are read from an attached stream through a codec. Destroying
// a reader with a stream attached finishes an open image and releases the stream.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

class IImageCodec;

class ImageReader
{
public:
    ImageReader() = default;
    virtual ~ImageReader();
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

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
