#pragma once
// The renderer interface the kit draws through: capabilities, texture and render-target
// creation (from any of the kit's threads), frame and display brackets, matrices, colour
// transforms, blend push and pop, 3D perspective and view, vertex and index data, triangle
// lists, line strips, bitmap (glyph) lists, masks, statistics, device binding and release.
// The slot numbers of the kit's contract are given beside each call; slots without a body
// here do nothing in a renderer that does not override them.

#include "compat/flashkit/FlashValue.h"
#include "compat/flashkit/KitImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

// A 2D affine matrix: x' = m[0][0] x + m[0][1] y + m[0][2], y' = m[1][0] x + m[1][1] y + m[1][2].
struct cRenderMatrix
{
    float m[2][3] = {{1, 0, 0}, {0, 1, 0}};
};

struct cRenderRect
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The kit's vertex formats. XY16i: two 16-bit positions (4 bytes); XY16iC32: and an ARGB
// colour (8 bytes); XY16iCF32: and an ARGB factor (12 bytes); XY32fUV32fC32: float position,
// float texture coordinate and colour (20 bytes, the bitmap lists' form).
enum class eVertexFormat : uint32_t
{
    kNone = 0,
    kXY16i = 1,
    kXY16iC32 = 2,
    kXY16iCF32 = 3,
};
enum class eIndexFormat : uint32_t
{
    kNone = 0,
    k16 = 1,
};

struct cVertexXY16i
{
    int16_t x, y;
};
struct cVertexXY16iC32
{
    int16_t x, y;
    uint32_t colour;
};
struct cVertexXY16iCF32
{
    int16_t x, y;
    uint32_t colour;
    uint32_t factors;
};
static_assert(sizeof(cVertexXY16i) == 4 && sizeof(cVertexXY16iC32) == 8 && sizeof(cVertexXY16iCF32) == 12);

// A texture fill: the texture and the matrix from shape coordinates to texture coordinates.
struct cFillTexture
{
    cKitTexture* texture = nullptr;
    cRenderMatrix textureMatrix;
    bool wrap = false;
    bool smooth = true;
};

// Gouraud fills: colour only, colour with factors, one texture, two textures (a blend of the
// second toward the first by the factors' blue channel).
enum class eGouraudFill : uint32_t
{
    kColour = 0,
    kFactors = 1,
    kTexture = 2,
    kTwoTextures = 3,
};

// One quad of a bitmap list: where it goes and the part of the texture it shows.
struct cBitmapDesc
{
    cRenderRect coords;
    cRenderRect textureCoords;
    uint32_t colour = 0xFFFFFFFF; // ARGB
};

// The kit's blend modes.
enum eBlendMode : int32_t
{
    kBlendNone = 0,
    kBlendNormal = 1,
    kBlendLayer = 2,
    kBlendMultiply = 3,
    kBlendScreen = 4,
    kBlendLighten = 5,
    kBlendDarken = 6,
    kBlendDifference = 7,
    kBlendAdd = 8,
    kBlendSubtract = 9,
    kBlendInvert = 10,
    kBlendAlpha = 11,
    kBlendErase = 12,
    kBlendOverlay = 13,
    kBlendHardLight = 14,
};

// Mask submission: a new mask, a nested level added, a nested level removed.
enum class eMaskMode : uint32_t
{
    kNew = 0,
    kIncrement = 1,
    kDecrement = 2,
};

struct cRenderCaps
{
    uint32_t capBits = 0;       // see kCap*
    uint32_t vertexFormats = 0; // bit n: eVertexFormat n
    uint32_t maxTextureSize = 0;
    static constexpr uint32_t kCapStencil = 0x1, kCapMultiply = 0x2, kCapNonPow2 = 0x4, kCapBatching = 0x8;
};

// The view a display draws into: the target's size and whether it has a depth-stencil surface.
struct cDisplayTarget
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasDepthStencil = true;
};

struct cRenderStats
{
    uint32_t triangles = 0;
    uint32_t lines = 0;
    uint32_t primitives = 0; // draw calls made
    uint32_t masks = 0;
};

class IRenderer : public IKitRenderer
{
public:
    // Slot 0.
    virtual bool GetRenderCaps(cRenderCaps& caps) = 0;
    // Slots 1-5: textures and render targets; any thread.
    virtual cKitTexture* CreateEmptyTexture() = 0;
    virtual cKitTexture* CreateTextureYUV() { return nullptr; }
    virtual cKitTexture* CreateRenderTarget(uint32_t width, uint32_t height) = 0;
    // ARGB pixels (pitch bytes a row) or A8 (one byte a pixel) when alphaOnly; false when the
    // texture cannot be made.
    virtual bool InitTexture(cKitTexture* texture, uint32_t width, uint32_t height, const uint8_t* pixels,
                             uint32_t pitch, bool alphaOnly) = 0;
    virtual void ReleaseTexture(cKitTexture* texture) = 0;
    // Slots 6-8.
    virtual void SetDisplayRenderTarget(cKitTexture* target) { (void)target; }
    virtual void PushRenderTarget(const cRenderRect& frame, cKitTexture* target) { (void)frame, (void)target; }
    virtual void PopRenderTarget() {}
    // Slots 9-11.
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual bool IsBound() const = 0;
    // Slots 12-13: background colour ARGB.
    virtual void BeginDisplay(uint32_t background, const cDisplayTarget& target, const cRenderRect& viewRect) = 0;
    virtual void EndDisplay() = 0;
    // Slots 14-16.
    virtual void SetMatrix(const cRenderMatrix& matrix) = 0;
    virtual void SetUserMatrix(const cRenderMatrix& matrix) = 0;
    // Colours are ARGB; the transform's channels are 0..1.
    virtual void SetColorTransform(const cColorTransform& cx) = 0;
    // Slots 17-20.
    virtual void PushBlendMode(int32_t mode) = 0;
    virtual void PopBlendMode() = 0;
    // The world matrix of a clip placed in 3D (row vectors, 16 floats); null: back to 2D.
    virtual void SetWorld3D(const float* matrix) = 0;
    virtual int32_t GetBlendMode() const = 0;
    // Slots 21-22: the kit's matrices (16 floats), which the renderer may write back: it writes
    // its camera's perspective and view, and leaves them as they were when it has no camera.
    virtual void SetPerspective3D(float* matrix) = 0;
    virtual void SetView3D(float* matrix) = 0;
    // Slots 23-25: data stay the caller's until replaced or released.
    virtual void SetVertexData(const void* vertices, uint32_t count, eVertexFormat format) = 0;
    virtual void SetIndexData(const void* indices, uint32_t count, eIndexFormat format) = 0;
    virtual void ReleaseCachedData() {}
    // Slot 26.
    virtual void LineStyleDisable() = 0;
    // Slot 27: triangleCount triangles from startIndex of the index data.
    virtual void DrawIndexedTriList(int32_t baseVertex, uint32_t minVertex, uint32_t vertexCount,
                                    uint32_t startIndex, uint32_t triangleCount) = 0;
    // Slot 28: lineCount segments from baseVertex of the vertex data.
    virtual void DrawLineStrip(int32_t baseVertex, uint32_t lineCount) = 0;
    // Slots 29-34.
    virtual void LineStyleColor(uint32_t colour) = 0;
    virtual void FillStyleDisable() = 0;
    virtual void FillStyleColor(uint32_t colour) = 0;
    virtual void FillStyleBitmap(const cFillTexture& fill) = 0;
    virtual void FillStyleGouraud(eGouraudFill kind, const cFillTexture* first, const cFillTexture* second) = 0;
    virtual void SetLineWidth(float width) { (void)width; }
    // Slot 35: bitmaps [start, start + count) with the texture (an A8 glyph texture or a colour one).
    virtual void DrawBitmaps(const cBitmapDesc* bitmaps, uint32_t start, uint32_t count, cKitTexture* texture,
                             const cRenderMatrix& matrix) = 0;
    // Slots 36-38.
    virtual void BeginSubmitMask(eMaskMode mode) = 0;
    virtual void EndSubmitMask() = 0;
    virtual void DisableMask() = 0;
    // Slots 39-40.
    virtual void GetRenderStats(cRenderStats& stats, bool reset) = 0;
    virtual void ResetStats() = 0;
    // Slot 41: the size a texture of that size is made with under the device's size rule.
    virtual void CheckTextureSize(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) = 0;
    // Slots 42-43: the seven draw switches.
    virtual void SetDrawSwitches(const uint8_t switches[7]) = 0;
    virtual void GetDrawSwitches(uint8_t switches[7]) const = 0;
    // Slots 44-46: CreateTexture of a device texture, ReleaseResources and Bind (IKitRenderer).
    // Slot 47: binds to the device (an IDirect3DDevice9, its presentation parameters, flags,
    // window); false on failure.
    virtual bool SetDependentVideoMode(void* device, const void* presentParameters, uint32_t flags,
                                       void* window) = 0;
    // Slot 48: gives back every device resource.
    virtual void ResetVideoMode() = 0;
    // Slots 49-53.
    virtual void* GetDevice() const = 0;
    virtual uint32_t GetTextureCount() const = 0;
    virtual uint32_t GetRenderTargetCount() const = 0;
    virtual void SetTextureSmoothing(bool smooth) { (void)smooth; }
    virtual const char* GetName() const = 0;

protected:
    ~IRenderer() = default;
};

// The kit's render configuration: the renderer the views draw through and its render flags.
class cRenderConfig
{
public:
    // The flag the App's render-configuration switch sets.
    static constexpr uint32_t kFlagSwitch = 16;

    explicit cRenderConfig(IKitRenderer* renderer, uint32_t flags = 0) : mpRenderer(renderer), mFlags(flags) {}
    IKitRenderer* GetRenderer() const { return mpRenderer; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    // Sets or clears the flags.
    void SetFlag(uint32_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

private:
    IKitRenderer* mpRenderer;
    uint32_t mFlags;
};

// The kit's stock renderer, headless: it records what it is asked of the device side and
// draws nothing. Texture
// creation fails on request; the draw switches are kept (all on at first).
class cStockRenderer final : public IRenderer
{
public:
    cKitTexture* CreateTexture(void* deviceTexture, uint32_t width, uint32_t height) override
    {
        mCalls.push_back("CreateTexture(" + std::to_string(width) + "x" + std::to_string(height) + ")");
        if (!deviceTexture || mFailTextures > 0)
        {
            if (mFailTextures > 0)
                --mFailTextures;
            return nullptr;
        }
        return new cKitTexture(deviceTexture, width, height);
    }
    void ReleaseResources() override { mCalls.push_back("ReleaseResources"); }
    void Bind(uint32_t width, uint32_t height) override
    {
        mCalls.push_back("Bind(" + std::to_string(width) + "x" + std::to_string(height) + ")");
    }
    bool GetRenderCaps(cRenderCaps& caps) override
    {
        caps = cRenderCaps{};
        return true;
    }
    cKitTexture* CreateEmptyTexture() override { return new cKitTexture(nullptr, 0, 0); }
    cKitTexture* CreateRenderTarget(uint32_t width, uint32_t height) override
    {
        return new cKitTexture(nullptr, width, height);
    }
    bool InitTexture(cKitTexture*, uint32_t, uint32_t, const uint8_t*, uint32_t, bool) override { return true; }
    void ReleaseTexture(cKitTexture* texture) override
    {
        if (texture)
            texture->Release();
    }
    bool IsBound() const override { return true; }
    void BeginDisplay(uint32_t, const cDisplayTarget&, const cRenderRect&) override { ++mDisplays; }
    void EndDisplay() override {}
    void SetMatrix(const cRenderMatrix&) override {}
    void SetUserMatrix(const cRenderMatrix&) override {}
    void SetColorTransform(const cColorTransform&) override {}
    void PushBlendMode(int32_t) override {}
    void PopBlendMode() override {}
    void SetWorld3D(const float*) override {}
    int32_t GetBlendMode() const override { return 0; }
    void SetPerspective3D(float*) override {}
    void SetView3D(float*) override {}
    void SetVertexData(const void*, uint32_t, eVertexFormat) override {}
    void SetIndexData(const void*, uint32_t, eIndexFormat) override {}
    void LineStyleDisable() override {}
    void DrawIndexedTriList(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void DrawLineStrip(int32_t, uint32_t) override {}
    void LineStyleColor(uint32_t) override {}
    void FillStyleDisable() override {}
    void FillStyleColor(uint32_t) override {}
    void FillStyleBitmap(const cFillTexture&) override {}
    void FillStyleGouraud(eGouraudFill, const cFillTexture*, const cFillTexture*) override {}
    void DrawBitmaps(const cBitmapDesc*, uint32_t, uint32_t, cKitTexture*, const cRenderMatrix&) override {}
    void BeginSubmitMask(eMaskMode) override {}
    void EndSubmitMask() override {}
    void DisableMask() override {}
    void GetRenderStats(cRenderStats& stats, bool) override { stats = cRenderStats{}; }
    void ResetStats() override {}
    void CheckTextureSize(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) override
    {
        outWidth = width;
        outHeight = height;
    }
    void SetDrawSwitches(const uint8_t* switches) override
    {
        for (int i = 0; i < 7; ++i)
            mSwitches[i] = switches[i];
    }
    void GetDrawSwitches(uint8_t switches[7]) const override
    {
        for (int i = 0; i < 7; ++i)
            switches[i] = mSwitches[i];
    }
    // Recorded as "SetDisplayRenderTarget(WxH)", or "(none)" for null.
    void SetDisplayRenderTarget(cKitTexture* target) override
    {
        mCalls.push_back(target ? "SetDisplayRenderTarget(" + std::to_string(target->GetWidth()) + "x" +
                                      std::to_string(target->GetHeight()) + ")"
                                : std::string("SetDisplayRenderTarget(none)"));
    }
    bool SetDependentVideoMode(void*, const void*, uint32_t, void*) override { return true; }
    void ResetVideoMode() override {}
    void* GetDevice() const override { return nullptr; }
    uint32_t GetTextureCount() const override { return 0; }
    uint32_t GetRenderTargetCount() const override { return 0; }
    const char* GetName() const override { return "the kit's"; }
    // Displays begun.
    uint32_t Displays() const { return mDisplays; }
    void FailNextTextures(int32_t count) { mFailTextures = count; }
    const std::vector<std::string>& Calls() const { return mCalls; }

private:
    std::vector<std::string> mCalls;
    int32_t mFailTextures = 0;
    uint32_t mDisplays = 0;
    uint8_t mSwitches[7] = {1, 1, 1, 1, 1, 1, 1};
};

} // namespace FlashKit
