#pragma once
// What the image reader and writer share: an attached stream and the image open on it.
// Destroying one with a stream attached finishes an open image and releases the stream.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

class IImageCodec;

class cImageStreamBase
{
public:
    virtual ~cImageStreamBase();
    cImageStreamBase(const cImageStreamBase&) = delete;
    cImageStreamBase& operator=(const cImageStreamBase&) = delete;

    // Holds one reference on the stream (null detaches); releases the previous one.
    void AttachStream(Zo::IO::IStream* stream);
    Zo::IO::IStream* GetStream() const { return mStream; }
    // Records an image opened by codec under handle.
    void SetOpenImage(IImageCodec* codec, uint32_t handle);
    bool IsOpen() const { return mOpen; }
    // Finishes an open image through its codec and forgets it; false when none is open.
    bool Close();

protected:
    cImageStreamBase() = default;

private:
    Zo::IO::IStream* mStream = nullptr;
    IImageCodec* mCodec = nullptr;
    uint32_t mHandle = 0;
    bool mOpen = false;
};

} // namespace Pixor
