#pragma once
// VideoEncoder_Jpeg: one baseline JPEG image (libjpeg) per frame, the video of a motion-JPEG
// movie. Width and height are set before Init, which sizes the encode buffer (width x height x
// 2 + 256 bytes); an image that does not fit grows the buffer. Quality runs from 0 to 10000 and
// reaches libjpeg divided by 100.

#include "sharing/movie/MovieEncoder.h"

#include <cstddef>

namespace Movie {

class VideoEncoderJpeg final : public IVideoEncoder
{
public:
    static constexpr uint32_t kMaxQuality = 10000;
    static constexpr const char* kQualityRange = "VideoEncoder_Jpeg: Quality must be between 0 and 10000.";
    static constexpr const char* kWrongDimensions =
        "VideoEncoder_Jpeg: the supplied VideoFrame object has the wrong dimensions.";
    static constexpr const char* kSetBytesPerSecond =
        "VideoEncoder_Jpeg: Cannot invoke SetBytesPerSecond.  Use SetQuality instead.";
    static constexpr const char* kGetBytesPerSecond =
        "VideoEncoder_Jpeg: Cannot invoke GetBytesPerSecond.  Use GetQuality instead.";
    static constexpr const char* kNoLineBuffer = "VideoEncoder_Jpeg: no line buffer, the frame is dropped.";
    static constexpr const char* kNoEncodeBuffer = "VideoEncoder_Jpeg: no encode buffer, the frame is dropped.";
    static constexpr const char* kCompressFailed = "VideoEncoder_Jpeg: the compressor failed, the frame is dropped.";

    VideoEncoderJpeg() = default;
    ~VideoEncoderJpeg() override;
    VideoEncoderJpeg(const VideoEncoderJpeg&) = delete;
    VideoEncoderJpeg& operator=(const VideoEncoderJpeg&) = delete;

    bool Init(Zo::ICoreAllocator* allocator) override;
    void Shutdown() override;
    void Reset() override { mFrameCounter = 0; }

    void SetWidth(uint32_t width) override { mWidth = width; }
    uint32_t GetWidth() const override { return mWidth; }
    void SetHeight(uint32_t height) override { mHeight = height; }
    uint32_t GetHeight() const override { return mHeight; }
    void SetFrameRate(float fps) override { mFrameRate = fps; }
    float GetFrameRate() const override { return mFrameRate; }
    uint32_t SetQuality(uint32_t quality) override;
    uint32_t GetQuality() const override { return mQuality; }
    // Stored but unused: the size follows the quality.
    uint32_t SetBytesPerSecond(uint32_t bytes);
    uint32_t GetBytesPerSecond();
    uint32_t GetMaxFrameSize() const override { return uint32_t(uint64_t(mWidth) * mHeight * 3 / 2); }
    int32_t EncodeFrame(const VideoFrame& frame) override;

    // The quality libjpeg is given (before it raises 0 to 1).
    int32_t LibraryQuality() const { return int32_t(mQuality / 100); }
    size_t GetEncodeBufferSize() const { return mBufferSize; }
    uint32_t GetEncodedSize() const { return mEncodedSize; }
    uint32_t GetFrameCounter() const { return mFrameCounter; }

    // The destination's append: grows the encode buffer when the bytes would not fit.
    bool Append(const uint8_t* bytes, size_t count);

private:
    Zo::ICoreAllocator* mpAllocator = nullptr;
    uint8_t* mpBuffer = nullptr;
    size_t mBufferSize = 0;
    uint32_t mEncodedSize = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    float mFrameRate = 0.0f;
    uint32_t mBytesPerSecond = 0;
    uint32_t mQuality = 0;
    uint32_t mFrameCounter = 0;
};

} // namespace Movie
