#pragma once
// VideoRenderer_Texture: the movie's video output. Each decoded frame is uploaded into the
// texture "Movie" (planar YUV 4:2:0 converted to 32-bit pixels, or 32-bit pixels copied) and,
// when a material is set, drawn as a screen-space quad placed by the player's offsets and
// scales. A picture whose rows are stored bottom-up is drawn flipped. Without a material (the
// filter "nothing") the texture is still updated every frame and nothing is drawn.

#include "sharing/movie/MovieRenderer.h"
#include "sharing/movie/MovieScreen.h"

#include <cstdint>

namespace Movie {

class VideoRenderer_Texture final : public IMovieVideoOutput
{
public:
    static constexpr uint32_t kGeneric2DMaterial = 0x4FCC7432;

    explicit VideoRenderer_Texture(IMovieScreen* screen) : mpScreen(screen) {}

    // Makes (or fetches) the texture at width x height; the material becomes "Generic2D".
    bool Open(Zo::ICoreAllocator* allocator, uint32_t width, uint32_t height) override;
    int32_t Latency() override { return 0; }
    void SetReleaseCallback(RenderableReleasedFn callback, void* user) override
    {
        mRelease = callback;
        mpReleaseUser = user;
    }
    void SetOffsetX(float value) override { mOffsetX = value; }
    void SetOffsetY(float value) override { mOffsetY = value; }
    void SetThirdValue(float value) override { mThirdValue = value; }
    void SetScaleX(float value) override { mScaleX = value; }
    void SetScaleY(float value) override { mScaleY = value; }
    void DrawFrame(VideoRenderable* renderable) override;

    // Null: the frames only update the texture.
    void SetMaterial(cMovieMaterial* material) { mpMaterial = material; }
    cMovieMaterial* Material() const { return mpMaterial; }
    uint32_t FrameWidth() const { return mFrameWidth; }
    uint32_t FrameHeight() const { return mFrameHeight; }

private:
    // Uploads the picture; true when its rows are to be shown in reverse order.
    bool Upload(const VideoRenderable& renderable);

    IMovieScreen* mpScreen;
    cMovieMaterial* mpMaterial = nullptr;
    RenderableReleasedFn mRelease = nullptr;
    void* mpReleaseUser = nullptr;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    float mThirdValue = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    uint32_t mFrameWidth = 0;
    uint32_t mFrameHeight = 0;
    uint32_t mTextureWidth = 0;
    uint32_t mTextureHeight = 0;
};

} // namespace Movie
