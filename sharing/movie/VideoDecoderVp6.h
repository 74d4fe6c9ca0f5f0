#pragma once
// VideoDecoder_Vp6: turns the video chunks of a movie stream into decoded pictures in
// VideoRenderables through the VP6 decoder. Chunks are consumed in place and released at once;
// only the visible planes are copied, once, into the renderable.
//
// A chunk of only its header repeats the previous picture. A frame that fails to decode keeps
// the renderable's previous contents and does not advance the frame counter. A picture of
// another size than the one opened (a key frame may announce any size), or one that does not
// fit the renderable's buffers, is not copied: the frame repeats the previous picture.

#include "sharing/movie/MovieChunkStream.h"
#include "sharing/movie/VideoRenderable.h"

#include <cstdint>

struct VP6Decoder;

namespace Zo {
class ICoreAllocator;
}

namespace Movie {

class VideoDecoder_Vp6
{
public:
    // Layout 0: the visible picture as separate planes; 1: whole planes with borders.
    explicit VideoDecoder_Vp6(uint32_t outputLayout = 0) : mOutputLayout(outputLayout) {}
    virtual ~VideoDecoder_Vp6();
    VideoDecoder_Vp6(const VideoDecoder_Vp6&) = delete;
    VideoDecoder_Vp6& operator=(const VideoDecoder_Vp6&) = delete;

    // Installs the allocator in the decoder library and creates a decoder for the size.
    virtual bool Open(Zo::ICoreAllocator* allocator, uint32_t width, uint32_t height);
    virtual void Close();
    virtual uint32_t OutputLayout() const { return mOutputLayout; }
    virtual void SetStream(IMovieChunkStream* stream) { mpStream = stream; }
    // Decodes the next video chunk into the renderable (frameNumber is the decode thread's
    // count; the renderable is numbered by the adapter's own counter).
    virtual void DecodeFrame(uint32_t frameNumber, VideoRenderable* renderable);
    virtual IMovieChunkStream* GetStream() const { return mpStream; }

    uint32_t FrameCounter() const { return mFrameCounter; }

private:
    void MarkRepeat(VideoRenderable* renderable);
    bool CopyPicture(VideoRenderable* renderable);

    Zo::ICoreAllocator* mpAllocator = nullptr;
    IMovieChunkStream* mpStream = nullptr;
    uint32_t mFrameCounter = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    VP6Decoder* mpDecoder = nullptr;
    uint32_t mOutputLayout = 0;
};

} // namespace Movie
