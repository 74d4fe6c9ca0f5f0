/*
 * Turns map descriptions into objects that answer a point with a value, direction, vector or
 * colour. CreateMapInfo picks the class and kind. An image map finds its image when built but
 * takes the pixels, size and scale in its first BeginUse; until then it samples zero bytes. Flat
 * kinds turn the point into a cell with CellOf and read through Height or Pixel, while cubes go to
 * CubeTexel. A combination looks up its inputs in BeginUse, holds them until the last EndUse and
 * merges their samples by component; two flags stop one that reaches itself from recursing.
 */
#include "effects/resources/MapInfo.h"

#include "effects/core/EffectMaths.h"

#include <algorithm>
#include <cmath>

namespace Plexa
{

namespace
{

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// floor(v) as a cell index; NaN gives 0 and huge values stop far outside every image.
int32_t CellIndex(float v)
{
    if (!(v == v))
        return 0;
    // The limit of 2^30 keeps the conversion to int32_t defined and leaves room for the + 1 steps
    // in Bilinear and Normal.
    return int32_t(std::floor(std::clamp(v, -1073741824.0f, 1073741824.0f)));
}

// Chosen by the described type, not by eKind, so a channel map of a 32-bit image asks for the same
// kind as colour and vector maps.
int32_t ImageKindOf(uint32_t type)
{
    switch (type) {
    case MapDescription::kImage1: return 9;
    case MapDescription::kImage8: return 10;
    case MapDescription::kCube1: return 12;
    case MapDescription::kCube8: return 13;
    default: return 11;
    }
}

} // namespace

// The 128 bytes cover each layout UseZeroImage sets up: two by two 32-bit pixels take 16, an 8-bit
// cube two cells wide takes 12 rows of 2. UsesZeroImage compares with this address.
const uint8_t* cImageMapInfo::ZeroImage()
{
    static const uint8_t zeros[128] = {};
    return zeros;
}

cImageMapInfo::cImageMapInfo(const MapDescription& description, eKind kind, IMapSource* source)
    : mKind(kind), mFlag((description.mFlags & MapDescription::kFlagMap) != 0),
      mWrap((description.mFlags & MapDescription::kFlagWrap) != 0), mSource(source)
{
    std::copy(description.mBounds, description.mBounds + 4, mBounds);
    // A channel map steps over four-byte pixels but reads one byte of each: with channel 2,
    // BeginUse moves the start by two bytes, so byte 0 of a pixel is then its red.
    if (kind == eKind::kBytes && description.mMapType == MapDescription::kImage32) {
        mPixelShift = 2;
        mChannelOffset = description.mChannel;
    } else if (kind == eKind::kColour || kind == eKind::kVector) {
        mPixelShift = 2;
    }
    // The bounds and pixel shift must be set by now, because UseZeroImage derives its scale and
    // stride from them.
    mFound = source && source->FindImage(ImageKindOf(description.mMapType), description.mImageId, mHandle);
    if (!mFound)
        UseZeroImage();
}

cImageMapInfo::~cImageMapInfo()
{
    // An image that was found but proved unusable still has its handle released here. The source
    // is not owned and must outlive the map.
    if (mFound && mSource)
        mSource->ReleaseImage(mHandle);
}

void cImageMapInfo::UseZeroImage()
{
    mWidth = mHeight = 2;
    const float rangeX = mBounds[2] - mBounds[0], rangeY = mBounds[3] - mBounds[1];
    // This is (2 - 1) / range for two cells. A zero range, or one whose inverse overflows, gives
    // scale 0, which puts finite points in cell 0.
    mScaleX = rangeX != 0.0f && std::isfinite(1.0f / rangeX) ? 1.0f / rangeX : 0.0f;
    mScaleY = rangeY != 0.0f && std::isfinite(1.0f / rangeY) ? 1.0f / rangeY : 0.0f;
    mStride = (mKind == eKind::kBits || mKind == eKind::kCube1) ? 1u : (2u << mPixelShift);
    mChannelOffset = 0;
    mPixels = ZeroImage();
}

void cImageMapInfo::BeginUse()
{
    // The first result is final: later calls keep the same pixel pointer, and a failed fetch stays
    // on the zero image.
    if (mPixels)
        return;
    MapImage image;
    if (!mSource || !mSource->GetImage(mHandle, image) || !image.mPixels) {
        UseZeroImage();
        return;
    }
    const uint64_t w = image.mWidth, h = image.mHeight;
    const float rangeX = mBounds[2] - mBounds[0], rangeY = mBounds[3] - mBounds[1];
    uint64_t stride = 0, rows = h;
    // Finds the bytes per row and the rows needed. A 1-bit image 10 wide needs 2 bytes a row; a
    // source stride of 4 replaces that, while a stride of 1 becomes 0 and fails the test below.
    // Cubes stack six square faces, so a width of 8 needs 48 rows.
    switch (mKind) {
    case eKind::kBits: stride = (w + 7) / 8; break;
    case eKind::kBytes: stride = w << mPixelShift; break;
    case eKind::kColour:
    case eKind::kVector: stride = w * 4; break;
    case eKind::kCube1: stride = (w + 7) / 8, rows = 6 * w; break;
    case eKind::kCube8: stride = w, rows = 6 * w; break;
    }
    // 1-bit rows may be padded; a row shorter than its bits is not usable.
    if ((mKind == eKind::kBits || mKind == eKind::kCube1) && image.mStride != 0)
        stride = image.mStride >= stride ? image.mStride : 0;
    bool usable = w > 0 && h > 0 && stride > 0 && stride * rows <= image.mSize && stride <= 0x7FFFFFFF &&
                  rows <= 0x7FFFFFFF;
    // Cubes are looked up by direction and never use the rectangle, so only flat maps need a
    // non-zero range. Wrapping repeats every size - 1 cells, which would be 0 for a single cell.
    if (IsCube())
        usable = usable && h >= rows;
    else
        usable = usable && rangeX != 0.0f && rangeY != 0.0f && std::isfinite(rangeX) && std::isfinite(rangeY) &&
                 (!mWrap || (w > 1 && h > 1));
    if (!usable) {
        UseZeroImage();
        return;
    }
    mWidth = uint32_t(w);
    mHeight = uint32_t(h);
    mStride = uint32_t(stride);
    // The offset is at most 3 and the size check covered whole pixels, so the last pixel's channel
    // byte is still inside the image.
    mPixels = image.mPixels + mChannelOffset;
    // The rectangle spans size - 1 steps: with 5 columns over a range of 2 the scale is 2, so minX
    // falls on column 0 and maxX on column 4.
    mScaleX = float(w - 1) / rangeX;
    mScaleY = float(h - 1) / rangeY;
}

// Reorders the stored minX, minY, maxX, maxY to minX, maxX, minY, maxY and a flat z range: {-1,
// -2, 3, 4} gives {-1, 3, -2, 4, 0, 0}.
void cImageMapInfo::GetBounds(float out[6]) const
{
    out[0] = mBounds[0], out[1] = mBounds[2], out[2] = mBounds[1], out[3] = mBounds[3];
    out[4] = out[5] = 0.0f;
}

// The upper edges are excluded, so maps that share an edge do not both claim it. A wrapping map
// accepts every point.
bool cImageMapInfo::Contains(float x, float y) const
{
    return mWrap || (mBounds[0] <= x && x < mBounds[2] && mBounds[1] <= y && y < mBounds[3]);
}

void cImageMapInfo::CellOf(float x, float y, int32_t& col, int32_t& row, float& fracX, float& fracY) const
{
    const float fx = (x - mBounds[0]) * mScaleX, fy = (y - mBounds[1]) * mScaleY;
    col = CellIndex(fx);
    row = CellIndex(fy);
    fracX = std::isfinite(fx) ? fx - float(col) : 0.0f;
    fracY = std::isfinite(fy) ? fy - float(row) : 0.0f;
    // Where CellIndex limited a huge coordinate, the difference can exceed 1; the clamp keeps
    // Bilinear between its two cells.
    fracX = std::clamp(fracX, 0.0f, 1.0f);
    fracY = std::clamp(fracY, 0.0f, 1.0f);
    // The last column is reached only as the right neighbour of the one before it. With 5 columns
    // the period is 4, so column -1 becomes 3; adding wx makes the negative remainder positive.
    if (mWrap && mWidth > 1 && mHeight > 1) {
        const int32_t wx = int32_t(mWidth - 1), wy = int32_t(mHeight - 1);
        col = ((col % wx) + wx) % wx;
        row = ((row % wy) + wy) % wy;
    }
}

// The clamp makes any cell index valid, including the + 1 neighbours. Before BeginUse the size is
// 2 by 2 and the stride 0, which stays inside the zero image.
const uint8_t* cImageMapInfo::Pixel(int32_t col, int32_t row) const
{
    const uint8_t* pixels = mPixels ? mPixels : ZeroImage();
    col = std::clamp(col, 0, int32_t(mWidth) - 1);
    row = std::clamp(row, 0, int32_t(mHeight) - 1);
    return pixels + size_t(row) * mStride + (size_t(col) << mPixelShift);
}

float cImageMapInfo::Height(int32_t col, int32_t row) const
{
    if (mKind == eKind::kBits) {
        const uint8_t* pixels = mPixels ? mPixels : ZeroImage();
        col = std::clamp(col, 0, int32_t(mWidth) - 1);
        row = std::clamp(row, 0, int32_t(mHeight) - 1);
        // The lowest bit is the leftmost column: column 10 is bit 2 of byte 1.
        return float(pixels[size_t(row) * mStride + size_t(col) / 8] >> (col & 7) & 1u);
    }
    return float(*Pixel(col, row));
}

// A negative byteIndex reads heights, which also works for 1-bit images; otherwise it picks a byte
// of a 32-bit pixel. Corners of 0 on the left and 100 on the right with fracX 0.25 give 25.
float cImageMapInfo::Bilinear(int32_t col, int32_t row, float fracX, float fracY, int byteIndex) const
{
    auto at = [&](int32_t c, int32_t r) {
        return byteIndex < 0 ? Height(c, r) : float(Pixel(c, r)[byteIndex]);
    };
    const float top = Lerp(at(col, row), at(col + 1, row), fracX);
    const float bottom = Lerp(at(col, row + 1), at(col + 1, row + 1), fracX);
    return Lerp(top, bottom, fracY);
}

// Takes the difference between the neighbours on both sides at each of the cell's four corners and
// blends these, so the normal changes smoothly across cells.
void cImageMapInfo::Normal(const float point[3], float out[3]) const
{
    int32_t col, row;
    float fracX, fracY;
    CellOf(point[0], point[1], col, row, fracX, fracY);
    const int32_t lastCol = int32_t(mWidth) - 1, lastRow = int32_t(mHeight) - 1;
    auto dX = [&](int32_t c, int32_t r) {
        return Height(std::min(c + 1, lastCol), r) - Height(std::max(c - 1, 0), r);
    };
    auto dY = [&](int32_t c, int32_t r) {
        return Height(c, std::min(r + 1, lastRow)) - Height(c, std::max(r - 1, 0));
    };
    const float gx = Lerp(Lerp(dX(col, row), dX(col + 1, row), fracX), Lerp(dX(col, row + 1), dX(col + 1, row + 1), fracX),
                          fracY);
    const float gy = Lerp(Lerp(dY(col, row), dY(col, row + 1), fracY), Lerp(dY(col + 1, row), dY(col + 1, row + 1), fracY),
                          fracX);
    // The differences span two cells, hence 0.5, and the scale turns them into slope per map unit.
    // Bytes rising 10 per column at scale 2 give gx 20 and x -20, against a z of 255, the full
    // height range.
    out[0] = -0.5f * mScaleX * gx;
    out[1] = -0.5f * mScaleY * gy;
    out[2] = mKind == eKind::kBits ? 1.0f : 255.0f;
    NormaliseSoft(out);
}

// The largest component picks the face, ties going to z and then y, and the other two divided by
// it give a position from -1 to 1. For (2, 1, 0) that is face 4 with a 0 and b -0.5; with n = 8 it
// reads column 4, row 32 + 2.
float cImageMapInfo::CubeTexel(const float direction[3]) const
{
    const float x = direction[0], y = direction[1], z = direction[2];
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int32_t face = 0;
    float a = 0.0f, b = 0.0f; // the zero direction: face 0's centre
    if (!(ax > 0.0f || ay > 0.0f || az > 0.0f)) {
        face = 0;
    } else if (az >= ax && az >= ay) {
        face = z >= 0.0f ? 0 : 2;
        a = -x / z, b = y / az;
    } else if (ay >= ax) {
        face = y >= 0.0f ? 3 : 1;
        a = x / ay, b = z / y;
    } else if (x >= 0.0f) {
        face = 4;
        a = -z / ax, b = -y / x;
    } else {
        face = 5;
        a = z / ax, b = y / x;
    }
    const float u = (a + 1.0f) * 0.5f, v = (b + 1.0f) * 0.5f;
    const int32_t n = int32_t(mWidth);
    // A position of exactly 1 would give cell n, so it is held to the face's last cell; without
    // this the row could run into the next face.
    const int32_t column = std::clamp(CellIndex(float(n) * u), 0, n - 1);
    const int32_t row = n * face + std::clamp(CellIndex(float(n) * v), 0, n - 1);
    const uint8_t* pixels = mPixels ? mPixels : ZeroImage();
    if (mKind == eKind::kCube1)
        return float(pixels[size_t(row) * mStride + size_t(column) / 8] >> (column & 7) & 1u);
    return float(pixels[size_t(row) * mStride + size_t(column)]);
}

// The 1-bit kinds stay two-valued: the blend is cut at 0.5, and exactly 0.5 gives 0. Colour and
// vector maps answer with their alpha, byte 3.
float cImageMapInfo::SampleValue(const float point[3]) const
{
    if (mKind == eKind::kCube1)
        return CubeTexel(point) > 0.5f ? 1.0f : 0.0f;
    if (mKind == eKind::kCube8)
        return CubeTexel(point) / 255.0f;
    int32_t col, row;
    float fracX, fracY;
    CellOf(point[0], point[1], col, row, fracX, fracY);
    switch (mKind) {
    case eKind::kBits: return Bilinear(col, row, fracX, fracY, -1) > 0.5f ? 1.0f : 0.0f;
    case eKind::kBytes: return Bilinear(col, row, fracX, fracY, -1) / 255.0f;
    default: return Bilinear(col, row, fracX, fracY, 3) / 255.0f;
    }
}

void cImageMapInfo::SampleDirection(const float point[3], float out[3]) const
{
    if (IsCube()) {
        for (int i = 0; i < 3; ++i)
            out[i] = point[i];
        NormaliseSoft(out);
        return;
    }
    if (mKind == eKind::kBits || mKind == eKind::kBytes) {
        Normal(point, out);
        return;
    }
    int32_t col, row;
    float fracX, fracY;
    CellOf(point[0], point[1], col, row, fracX, fracY);
    // Red, green and blue become x, y and z, with 0 to 255 spread over -1 to 1. The result is not
    // normalised here, and the zero image gives (-1, -1, -1).
    for (int i = 0; i < 3; ++i)
        out[i] = Bilinear(col, row, fracX, fracY, 2 - i) / 255.0f * 2.0f - 1.0f;
}

// Height maps keep only the sideways part of their normal, so flat ground gives zero. Vector maps
// take the direction from the colour and the length from alpha; other kinds return SampleDirection
// unchanged.
void cImageMapInfo::SampleVector(const float point[3], float out[3]) const
{
    SampleDirection(point, out);
    if (mKind == eKind::kBits || mKind == eKind::kBytes) {
        out[2] = 0.0f;
    } else if (mKind == eKind::kVector) {
        const float alpha = SampleValue(point);
        NormaliseSoft(out);
        for (int i = 0; i < 3; ++i)
            out[i] *= alpha;
    }
}

void cImageMapInfo::SampleColor(const float point[3], float out[4]) const
{
    if (mKind != eKind::kColour && mKind != eKind::kVector) {
        out[0] = out[1] = out[2] = out[3] = SampleValue(point);
        return;
    }
    int32_t col, row;
    float fracX, fracY;
    CellOf(point[0], point[1], col, row, fracX, fracY);
    // On a vector map byte 254 is already 1, so 255 gives about 1.004 and the clamp below brings
    // the colour back to 1.
    const float scale = mKind == eKind::kColour ? 1.0f / 255.0f : 1.0f / 254.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = Bilinear(col, row, fracX, fracY, 2 - i) * scale;
    out[3] = Bilinear(col, row, fracX, fracY, 3) * scale;
    if (mKind == eKind::kVector)
        for (int i = 0; i < 3; ++i)
            out[i] = std::clamp(out[i], 0.0f, 1.0f);
}

void cTestPatternMap::GetBounds(float out[6]) const
{
    out[0] = -4.0f, out[1] = 4.0f, out[2] = -4.0f, out[3] = 4.0f;
    out[4] = out[5] = 0.0f;
}

bool cTestPatternMap::Contains(float x, float y) const
{
    return 0.0f <= x && x < 8.0f && 0.0f <= y && y < 8.0f;
}

// Ranges from 0 to 0.8, repeating every 2 units in x and every 4 in y.
float cTestPatternMap::SampleValue(const float p[3]) const
{
    return 0.3f * (std::sin(kPi * p[0]) + 1.0f) + 0.1f * (std::sin(kPi * p[1] / 2.0f) + 1.0f);
}

// Holds the negated derivatives of SampleValue with z 1, so a change to the waves there must be
// repeated here: 0.1 * sin(kPi * y / 2) gives the factor 0.05 * kPi.
void cTestPatternMap::SampleDirection(const float p[3], float out[3]) const
{
    out[0] = -0.3f * kPi * std::cos(kPi * p[0]);
    out[1] = -0.05f * kPi * std::cos(kPi * p[1] / 2.0f);
    out[2] = 1.0f;
    NormaliseSoft(out);
}

// Points away from the origin with length 1 / |p|: (2, 0, 0) gives (0.5, 0, 0). The origin itself
// gives zero instead of a division by zero.
void cTestPatternMap::SampleVector(const float p[3], float out[3]) const
{
    const float d = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    for (int i = 0; i < 3; ++i)
        out[i] = d > 0.0f ? p[i] / d : 0.0f;
}

void cTestPatternMap::SampleColor(const float p[3], float out[4]) const
{
    const float v = SampleValue(p);
    const float w = 0.3f * (std::cos(kPi * p[0]) + 1.0f) + 0.1f * (std::cos(kPi * p[1] / 2.0f) + 1.0f);
    out[0] = v, out[1] = w, out[2] = 1.0f, out[3] = v * w;
}

cCombinationMap::cCombinationMap(const MapDescription& description, IMapSource* source)
    : mOperation(description.mOperation), mSource(source)
{
    std::copy(description.mBounds, description.mBounds + 4, mBounds);
    for (int i = 0; i < 3; ++i) {
        mInputIds[i] = kNoResource;
        // An input flagged both as map and constant counts as a map; one with neither flag samples
        // as zero. Only ids are kept, so the maps need not exist until BeginUse.
        if (description.mFlags & (MapDescription::kFlagInputMap0 << i)) {
            mInputIds[i] = description.mInputIds[i];
        } else if (description.mFlags & (MapDescription::kFlagInputConstant0 << i)) {
            mHasConstant[i] = true;
            std::copy(description.mInputConstants[i], description.mInputConstants[i] + 4, mConstants[i]);
        }
    }
}

cCombinationMap::~cCombinationMap()
{
    ReleaseInputs();
}

void cCombinationMap::ReleaseInputs()
{
    for (IMapInfo*& input : mInputs)
        if (input) {
            input->Release();
            input = nullptr;
        }
}

void cCombinationMap::BeginUse()
{
    if (mBeginning)
        return;
    mBeginning = true;
    // Inputs are looked up only on the first use; nested uses keep them and just pass BeginUse on,
    // which EndUse mirrors.
    if (mUseCount == 0) {
        for (int i = 0; i < 3; ++i) {
            IMapInfo* found = (mInputIds[i] != kNoResource && mSource) ? mSource->FindMap(mInputIds[i]) : nullptr;
            // Breaks loops: if A uses B and B uses A, beginning A makes B drop its input A, as A
            // is still marked as beginning.
            auto* combination = dynamic_cast<cCombinationMap*>(found);
            if (found == this || (combination && combination->mBeginning))
                found = nullptr;
            if (found)
                found->AddRef();
            if (mInputs[i])
                mInputs[i]->Release();
            mInputs[i] = found;
        }
    }
    ++mUseCount;
    for (IMapInfo* input : mInputs)
        if (input)
            input->BeginUse();
    mBeginning = false;
}

void cCombinationMap::EndUse()
{
    if (mUseCount <= 0)
        return;
    // The inputs must hear EndUse before ReleaseInputs drops the references that keep them alive.
    for (IMapInfo* input : mInputs)
        if (input)
            input->EndUse();
    if (--mUseCount == 0)
        ReleaseInputs();
}

uint32_t cCombinationMap::GetExtraMemory() const
{
    uint32_t sum = 0;
    for (IMapInfo* input : mInputs)
        if (input)
            sum += input->GetExtraMemory();
    return sum;
}

void cCombinationMap::GetBounds(float out[6]) const
{
    out[0] = mBounds[0], out[1] = mBounds[2], out[2] = mBounds[1], out[3] = mBounds[3];
    out[4] = out[5] = 0.0f;
}

// A point must lie in the own rectangle and in each held input; constants set no limit.
bool cCombinationMap::Contains(float x, float y) const
{
    for (IMapInfo* input : mInputs)
        if (input && !input->Contains(x, y))
            return false;
    return mBounds[0] <= x && x < mBounds[2] && mBounds[1] <= y && y < mBounds[3];
}

// True only if at least one input map is held and all held ones have the flag, so it is false
// while not in use.
bool cCombinationMap::GetFlag() const
{
    bool any = false;
    for (IMapInfo* input : mInputs)
        if (input) {
            if (!input->GetFlag())
                return false;
            any = true;
        }
    return any;
}

// kind: 1 value, 3 direction, 4 vector (three floats), 5 colour.
void cCombinationMap::Inputs(const float point[3], int kind, float out[3][4]) const
{
    for (int i = 0; i < 3; ++i) {
        float* v = out[i];
        v[0] = v[1] = v[2] = v[3] = 0.0f;
        // A map input that was not found has no constant to fall back on and stays zero.
        if (mInputs[i]) {
            switch (kind) {
            case 1: v[0] = mInputs[i]->SampleValue(point); break;
            case 3: mInputs[i]->SampleDirection(point, v); break;
            case 4: mInputs[i]->SampleVector(point, v); break;
            default: mInputs[i]->SampleColor(point, v); break;
            }
        } else if (mHasConstant[i]) {
            std::copy(mConstants[i], mConstants[i] + 4, v);
        }
    }
}

namespace
{

// The operation over n components; false for an unknown one (the result is zero).
bool Combine(uint8_t operation, const float in[3][4], int n, float* out)
{
    for (int k = 0; k < n; ++k) {
        const float a = in[0][k], b = in[1][k], c = in[2][k];
        switch (operation) {
        case MapDescription::kSet: out[k] = a; break;
        case MapDescription::kAdd: out[k] = a + b; break;
        case MapDescription::kMultiply: out[k] = a * b; break;
        case MapDescription::kSubtract: out[k] = a - b; break;
        case MapDescription::kMin: out[k] = std::min(a, b); break;
        case MapDescription::kMax: out[k] = std::max(a, b); break;
        case MapDescription::kMultiplyAdd: out[k] = a * b + c; break;
        default:
            for (int j = 0; j < n; ++j)
                out[j] = 0.0f;
            return false;
        }
    }
    return true;
}

// Samples a combination at most once at a time: one that reaches itself answers zero.
struct SamplingGuard
{
    // mEntered must read the flag before the body sets it. A nested guard finds it set, so its
    // destructor leaves it for the outer one to clear.
    explicit SamplingGuard(bool& flag) : mFlag(flag), mEntered(!flag) { mFlag = true; }
    ~SamplingGuard()
    {
        if (mEntered)
            mFlag = false;
    }
    bool& mFlag;
    bool mEntered;
};

} // namespace

float cCombinationMap::SampleValue(const float point[3]) const
{
    SamplingGuard guard(mSampling);
    if (!guard.mEntered)
        return 0.0f;
    float in[3][4], out = 0.0f;
    Inputs(point, 1, in);
    Combine(mOperation, in, 1, &out);
    return out;
}

void cCombinationMap::SampleDirection(const float point[3], float out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    SamplingGuard guard(mSampling);
    if (!guard.mEntered)
        return;
    float in[3][4];
    Inputs(point, 3, in);
    // A factor that is not a map scales the slope, not the whole normal: (0.6, 0, 0.8) times 0.5
    // gives (0.3, 0, 0.8), half as steep. Multiplying z as well would cancel out in the
    // normalisation.
    if (mOperation == MapDescription::kMultiply || mOperation == MapDescription::kMultiplyAdd)
        for (int i = 0; i < 2; ++i)
            if (!mInputs[i]) {
                const float k = mHasConstant[i] ? mConstants[i][0] : 0.0f;
                in[i][0] = in[i][1] = k;
                in[i][2] = 1.0f;
            }
    if (!Combine(mOperation, in, 3, out))
        return;
    if (mOperation != MapDescription::kSet && mOperation != MapDescription::kMin && mOperation != MapDescription::kMax)
        NormaliseSoft(out);
}

void cCombinationMap::SampleVector(const float point[3], float out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    SamplingGuard guard(mSampling);
    if (!guard.mEntered)
        return;
    float in[3][4];
    Inputs(point, 4, in);
    Combine(mOperation, in, 3, out);
}

void cCombinationMap::SampleColor(const float point[3], float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    SamplingGuard guard(mSampling);
    if (!guard.mEntered)
        return;
    float in[3][4];
    Inputs(point, 5, in);
    Combine(mOperation, in, 4, out);
}

IMapInfo* CreateMapInfo(const MapDescription& description, IMapSource* source)
{
    IMapInfo* info = nullptr;
    using eKind = cImageMapInfo::eKind;
    switch (description.mMapType) {
    case MapDescription::kTestPattern: info = new cTestPatternMap(); break;
    case MapDescription::kImage1: info = new cImageMapInfo(description, eKind::kBits, source); break;
    case MapDescription::kImage8: info = new cImageMapInfo(description, eKind::kBytes, source); break;
    case MapDescription::kImage32:
        // A channel below 4 samples one byte per pixel as an 8-bit map; 4 and above give the full
        // colour.
        info = new cImageMapInfo(description, description.mChannel < MapDescription::kChannelAll ? eKind::kBytes : eKind::kColour,
                                 source);
        break;
    case MapDescription::kVector:
    case MapDescription::kVector2: info = new cImageMapInfo(description, eKind::kVector, source); break;
    case MapDescription::kCombination: info = new cCombinationMap(description, source); break;
    case MapDescription::kCube1: info = new cImageMapInfo(description, eKind::kCube1, source); break;
    case MapDescription::kCube8: info = new cImageMapInfo(description, eKind::kCube8, source); break;
    default: return nullptr;
    }
    info->AddRef();
    return info;
}

} // namespace Plexa
