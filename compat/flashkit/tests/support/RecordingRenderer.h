/*
 * Implements IRenderer by remembering state and copying it out at each draw, so a test can inspect
 * what the kit asked for without a graphics device. The setters for matrix, colour transform,
 * world, fill and buffers overwrite the current state; DrawIndexedTriList and DrawBitmaps turn
 * that state into a cDraw. Order therefore matters: a draw sees whatever was set last before it.
 * Calls with no bearing on the records do nothing or return a fixed answer.
 */
#pragma once
// A renderer that keeps the draws it is asked for: each triangle list with its fill, matrix,
// colour transform, vertices and the world matrix of a clip placed in 3D; glyph lists; mask
// brackets; textures made. It writes its perspective and view into the kit's matrices (unless
// it is told it has no camera).

#include "compat/flashkit/KitRenderer.h"

#include <string>
#include <vector>

namespace FlashKit::Testing {

class cRecordingRenderer final : public IRenderer
{
public:
    // A snapshot that owns its vertices, indices and glyph bitmaps, so it stays valid after the
    // kit reuses its buffers.
    struct cDraw
    {
        // Triangle draws can also carry "gouraud", or "none" when no fill was set before them.
        std::string fill; // "colour", "bitmap", "glyphs"
        // Holds the last colour set, even when the fill is a bitmap, so read it together with
        // fill.
        uint32_t colour = 0;
        cFillTexture texture;
        cRenderMatrix matrix;
        cColorTransform cx;
        std::vector<cVertexXY16i> vertices;
        std::vector<uint16_t> indices;
        std::vector<cBitmapDesc> bitmaps;
        std::vector<float> world; // empty in 2D
    };
    std::vector<cDraw> mDraws;
    std::vector<std::string> mMasks; // "new", "increment", "decrement", "end", "disable"
    std::vector<std::pair<uint32_t, uint32_t>> mTextures; // sizes initialised
    // Runs parallel to mTextures: entry i holds the bytes of the texture whose size is entry i
    // there, with any padding that the pitch adds to a row.
    std::vector<std::vector<uint8_t>> mTexturePixels;
    // Textures created by CreateEmptyTexture less those given to ReleaseTexture; zero at the end
    // means that the kit returned each one.
    int32_t mLive = 0;
    // What SetPerspective3D and SetView3D write back; nothing when it has no camera.
    bool mHasCamera = true;
    float mPerspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    cKitTexture* CreateTexture(void*, uint32_t, uint32_t) override { return nullptr; }
    void ReleaseResources() override {}
    void Bind(uint32_t, uint32_t) override {}
    bool GetRenderCaps(cRenderCaps& caps) override
    {
        caps = {};
        return true;
    }
    cKitTexture* CreateEmptyTexture() override
    {
        ++mLive;
        return new cKitTexture(nullptr, 0, 0);
    }
    cKitTexture* CreateRenderTarget(uint32_t, uint32_t) override { return nullptr; }
    bool InitTexture(cKitTexture*, uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t pitch,
                     bool) override
    {
        mTextures.emplace_back(width, height);
        // Copies pitch times height bytes, so pixels must point to at least that many: a pitch of
        // 64 and a height of 16 read 1024.
        mTexturePixels.emplace_back(pixels, pixels + size_t(pitch) * height);
        return true;
    }
    void ReleaseTexture(cKitTexture* texture) override
    {
        // Counted before the reference is given up, since the texture may be gone after Release.
        --mLive;
        texture->Release();
    }
    bool IsBound() const override { return true; }
    void BeginDisplay(uint32_t, const cDisplayTarget&, const cRenderRect&) override {}
    void EndDisplay() override {}
    void SetMatrix(const cRenderMatrix& matrix) override { mMatrix = matrix; }
    void SetUserMatrix(const cRenderMatrix&) override {}
    void SetColorTransform(const cColorTransform& cx) override { mCx = cx; }
    void PushBlendMode(int32_t) override {}
    void PopBlendMode() override {}
    void SetWorld3D(const float* matrix) override
    {
        // A null matrix means the clip is back in 2D, which the draws show as an empty world.
        if (matrix)
            mWorld.assign(matrix, matrix + 16);
        else
            mWorld.clear();
    }
    int32_t GetBlendMode() const override { return 0; }
    void SetPerspective3D(float* matrix) override
    {
        // Without a camera the loop does not run and the caller's matrix keeps its contents.
        for (int i = 0; i < 16 && mHasCamera; ++i)
            matrix[i] = mPerspective[i];
    }
    void SetView3D(float* matrix) override
    {
        for (int i = 0; i < 16 && mHasCamera; ++i)
            matrix[i] = mView[i];
    }
    void SetVertexData(const void* vertices, uint32_t count, eVertexFormat) override
    {
        // Only the pointer is kept; the vertices are copied at the draw, so they must stay alive
        // until then. The format is not looked at: the data is read as cVertexXY16i.
        mVertices = static_cast<const cVertexXY16i*>(vertices);
        mVertexCount = count;
    }
    void SetIndexData(const void* indices, uint32_t count, eIndexFormat) override
    {
        // Kept as a pointer like the vertices and read as 16-bit indices whatever the format says.
        mIndices = static_cast<const uint16_t*>(indices);
        mIndexCount = count;
    }
    void LineStyleDisable() override {}
    void DrawIndexedTriList(int32_t, uint32_t, uint32_t, uint32_t startIndex, uint32_t triangles) override
    {
        cDraw& draw = mDraws.emplace_back();
        draw.fill = mFill;
        draw.colour = mColour;
        draw.texture = mTexture;
        draw.matrix = mMatrix;
        draw.cx = mCx;
        // The whole vertex buffer is copied, so the indices below remain valid against it without
        // rebasing.
        draw.vertices.assign(mVertices, mVertices + mVertexCount);
        // Three indices per triangle: startIndex 6 with 2 triangles copies indices 6 to 11.
        draw.indices.assign(mIndices + startIndex, mIndices + startIndex + triangles * 3);
        draw.world = mWorld;
    }
    void DrawLineStrip(int32_t, uint32_t) override {}
    void LineStyleColor(uint32_t) override {}
    void FillStyleDisable() override {}
    void FillStyleColor(uint32_t colour) override
    {
        mFill = "colour";
        mColour = colour;
    }
    void FillStyleBitmap(const cFillTexture& fill) override
    {
        mFill = "bitmap";
        mTexture = fill;
    }
    void FillStyleGouraud(eGouraudFill, const cFillTexture*, const cFillTexture*) override { mFill = "gouraud"; }
    void DrawBitmaps(const cBitmapDesc* bitmaps, uint32_t start, uint32_t count, cKitTexture*,
                     const cRenderMatrix& matrix) override
    {
        cDraw& draw = mDraws.emplace_back();
        draw.fill = "glyphs";
        // Glyphs use the matrix passed with the call, not the one from SetMatrix, while colour
        // transform and world come from the current state.
        draw.matrix = matrix;
        draw.cx = mCx;
        // start 3 with count 2 copies bitmaps 3 and 4.
        draw.bitmaps.assign(bitmaps + start, bitmaps + start + count);
        draw.world = mWorld;
    }
    void BeginSubmitMask(eMaskMode mode) override
    {
        mMasks.push_back(mode == eMaskMode::kNew ? "new" : mode == eMaskMode::kIncrement ? "increment" : "decrement");
    }
    void EndSubmitMask() override { mMasks.push_back("end"); }
    void DisableMask() override { mMasks.push_back("disable"); }
    void GetRenderStats(cRenderStats& stats, bool) override { stats = {}; }
    void ResetStats() override {}
    void CheckTextureSize(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) override
    {
        // Accepts each size as it is, so the sizes recorded by InitTexture are not rounded here.
        outWidth = width;
        outHeight = height;
    }
    void SetDrawSwitches(const uint8_t*) override {}
    void GetDrawSwitches(uint8_t switches[7]) const override
    {
        // Reports all seven switches as on, whatever SetDrawSwitches was given.
        for (int i = 0; i < 7; ++i)
            switches[i] = 1;
    }
    bool SetDependentVideoMode(void*, const void*, uint32_t, void*) override { return true; }
    void ResetVideoMode() override {}
    void* GetDevice() const override { return nullptr; }
    uint32_t GetTextureCount() const override { return 0; }
    uint32_t GetRenderTargetCount() const override { return 0; }
    const char* GetName() const override { return "recording"; }

private:
    std::string mFill = "none";
    uint32_t mColour = 0;
    cFillTexture mTexture;
    cRenderMatrix mMatrix;
    cColorTransform mCx;
    std::vector<float> mWorld;
    // Borrowed from the caller between SetVertexData and the draw, never freed here.
    const cVertexXY16i* mVertices = nullptr;
    uint32_t mVertexCount = 0;
    const uint16_t* mIndices = nullptr;
    uint32_t mIndexCount = 0;
};

} // namespace FlashKit::Testing
