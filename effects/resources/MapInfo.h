#pragma once
// The run-time maps made from map descriptions: image maps (1-bit, 8-bit, one channel of a
// 32-bit image, 32-bit colour or vector images, 1-bit and 8-bit cubes), the procedural test
// pattern and combinations of up to three maps or constants.
//
// An image map that cannot sample its image safely (no image, a rectangle of zero width or
// height, a wrapping map one cell wide or high, fewer bytes than its cells need) samples a
// built-in image of zero bytes, two cells by two. Cells outside the image are clamped to its
// edge.

#include "effects/IMapInfo.h"
#include "effects/resources/MapDescription.h"

#include <cstdint>

namespace Plexa
{

class cImageMapInfo final : public IMapInfo
{
public:
    enum class eKind
    {
        kBits,
        kBytes,  // 8-bit images and channels of 32-bit images
        kColour, // 32-bit colour (type 3, channel 4)
        kVector, // 32-bit vectors (types 4, 5)
        kCube1,
        kCube8,
    };

    cImageMapInfo(const MapDescription& description, eKind kind, IMapSource* source);
    ~cImageMapInfo() override;

    void BeginUse() override;
    void GetBounds(float out[6]) const override;
    bool Contains(float x, float y) const override;
    bool GetFlag() const override { return mFlag; }
    float SampleValue(const float point[3]) const override;
    void SampleDirection(const float point[3], float out[3]) const override;
    void SampleVector(const float point[3], float out[3]) const override;
    void SampleColor(const float point[3], float out[4]) const override;

    // The cell of (x, y) and the fractions towards the next; what the samplers read.
    void CellOf(float x, float y, int32_t& col, int32_t& row, float& fracX, float& fracY) const;
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    float GetScaleX() const { return mScaleX; }
    float GetScaleY() const { return mScaleY; }
    bool UsesZeroImage() const { return mPixels == ZeroImage(); }
    // The source found the map's image.
    bool HasImage() const { return mFound; }

    static const uint8_t* ZeroImage();

private:
    // The byte (or bit) height of a cell, clamped into the image.
    float Height(int32_t col, int32_t row) const;
    const uint8_t* Pixel(int32_t col, int32_t row) const;
    float Bilinear(int32_t col, int32_t row, float fracX, float fracY, int byteIndex) const;
    void Normal(const float point[3], float out[3]) const;
    // The cube texel's value (0 to 255, or 0 and 1).
    float CubeTexel(const float direction[3]) const;
    void UseZeroImage();
    bool IsCube() const { return mKind == eKind::kCube1 || mKind == eKind::kCube8; }

    eKind mKind;
    float mBounds[4];
    bool mFlag;
    bool mWrap;
    uint32_t mWidth = 2;
    uint32_t mHeight = 2;
    float mScaleX = 0.0f;
    float mScaleY = 0.0f;
    int32_t mHandle = -1;
    bool mFound = false;
    IMapSource* mSource;
    const uint8_t* mPixels = nullptr;
    uint32_t mStride = 0;
    uint32_t mPixelShift = 0;
    uint32_t mChannelOffset = 0;
};

class cTestPatternMap final : public IMapInfo
{
public:
    void GetBounds(float out[6]) const override;
    bool Contains(float x, float y) const override;
    bool GetFlag() const override { return false; }
    float SampleValue(const float point[3]) const override;
    void SampleDirection(const float point[3], float out[3]) const override;
    void SampleVector(const float point[3], float out[3]) const override;
    void SampleColor(const float point[3], float out[4]) const override;
};

class cCombinationMap final : public IMapInfo
{
public:
    cCombinationMap(const MapDescription& description, IMapSource* source);
    ~cCombinationMap() override;

    // A combination already making itself ready is not taken as an input: a map that reaches
    // itself through its inputs ignores that input.
    void BeginUse() override;
    void EndUse() override;
    uint32_t GetExtraMemory() const override;
    void GetBounds(float out[6]) const override;
    bool Contains(float x, float y) const override;
    bool GetFlag() const override;
    float SampleValue(const float point[3]) const override;
    void SampleDirection(const float point[3], float out[3]) const override;
    void SampleVector(const float point[3], float out[3]) const override;
    void SampleColor(const float point[3], float out[4]) const override;

    IMapInfo* GetInput(int i) const { return mInputs[i]; }

private:
    void ReleaseInputs();
    // The four-float samples of the inputs (held maps by kind, else the constants).
    void Inputs(const float point[3], int kind, float out[3][4]) const;

    float mBounds[4];
    uint8_t mOperation;
    uint64_t mInputIds[3];
    bool mHasConstant[3] = {false, false, false};
    float mConstants[3][4] = {};
    IMapInfo* mInputs[3] = {nullptr, nullptr, nullptr};
    IMapSource* mSource;
    int32_t mUseCount = 0;
    bool mBeginning = false;
    mutable bool mSampling = false;
};

} // namespace Plexa
