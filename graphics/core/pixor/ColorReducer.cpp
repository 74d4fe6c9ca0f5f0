/*
 * Reduces a 32-bit image to at most 256 colours and maps its pixels to them. Pixels are summed
 * into a 3D colour histogram, which is made cumulative so that the sums of a box cost eight
 * lookups; then the box with the largest variance is cut in two until there are enough boxes or
 * none is worth cutting. Box averages become the palette, and an inverse table gives the box
 * number of a 6-bit colour for remapping. The order is create, add, build; building changes the
 * tables in place and destroys the reducer.
 */
#include "graphics/core/pixor/ColorReducer.h"

#include "graphics/core/pixor/PixorTypes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Pixor {

namespace {

// 64 levels per axis plus a border at index 0. No pixel is counted there, so the border stays zero
// and a box with lower bound 0 subtracts nothing.
constexpr int32_t kGrid = 65;
constexpr int32_t kCells = kGrid * kGrid * kGrid; // 274,625

constexpr int32_t Cell(int32_t r, int32_t g, int32_t b) { return r * kGrid * kGrid + g * kGrid + b; }

struct Box
{
    int32_t r0, r1, g0, g1, b0, b1; // lower bounds exclusive, upper inclusive
    int32_t volume;
};

enum Moment
{
    kCount,
    kRed,
    kGreen,
    kBlue,
    kMoments
};

} // namespace

struct ColorReducer
{
    uint32_t mType = 0x57554352; // 'WUCR'
    int32_t mWord = 4;
    int32_t mZero = 0;
    // Sums are kept in 64 bits so that large images cannot overflow them.
    int64_t* mMoments = nullptr; // kMoments tables of kCells
    float* mSquares = nullptr;   // kCells
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mPitch = 0;

    int64_t* Table(int32_t moment) { return mMoments + size_t(moment) * kCells; }
};

namespace {

void DestroyReducer(ColorReducer* reducer)
{
    if (!reducer)
        return;
    Free(reducer->mMoments);
    Free(reducer->mSquares);
    reducer->~ColorReducer();
    Free(reducer);
}

// The sum of a table over a box, by inclusion-exclusion over its eight corners.
template <typename T>
double Volume(const Box& c, const T* m)
{
    return double(m[Cell(c.r1, c.g1, c.b1)]) - double(m[Cell(c.r1, c.g1, c.b0)]) - double(m[Cell(c.r1, c.g0, c.b1)]) +
           double(m[Cell(c.r1, c.g0, c.b0)]) - double(m[Cell(c.r0, c.g1, c.b1)]) + double(m[Cell(c.r0, c.g1, c.b0)]) +
           double(m[Cell(c.r0, c.g0, c.b1)]) - double(m[Cell(c.r0, c.g0, c.b0)]);
}

struct Sums
{
    double mCount, mRed, mGreen, mBlue;
};

Sums BoxSums(ColorReducer& q, const Box& c)
{
    return {Volume(c, q.Table(kCount)), Volume(c, q.Table(kRed)), Volume(c, q.Table(kGreen)),
            Volume(c, q.Table(kBlue))};
}

// The sum of squared distances from the box's mean, not divided by the count, so crowded boxes
// weigh more. Blue values 10 and 20 give 500 - 30 x 30 / 2 = 50.
double Variance(ColorReducer& q, const Box& c)
{
    const Sums s = BoxSums(q, c);
    if (s.mCount <= 0)
        return 0.0;
    return Volume(c, q.mSquares) - (s.mRed * s.mRed + s.mGreen * s.mGreen + s.mBlue * s.mBlue) / s.mCount;
}

int32_t& Lower(Box& c, int32_t axis) { return axis == 0 ? c.r0 : axis == 1 ? c.g0 : c.b0; }
int32_t& Upper(Box& c, int32_t axis) { return axis == 0 ? c.r1 : axis == 1 ? c.g1 : c.b1; }

// The best cut position of a box on one axis and its score; position -1 when none.
void Maximize(ColorReducer& q, const Box& box, int32_t axis, const Sums& whole, double& best, int32_t& position)
{
    best = 0.0;
    position = -1;
    Box lower = box;
    const int32_t first = Lower(lower, axis) + 1;
    const int32_t last = Upper(lower, axis);
    for (int32_t p = first; p < last; ++p)
    {
        Upper(lower, axis) = p;
        const Sums low = BoxSums(q, lower);
        const double highCount = whole.mCount - low.mCount;
        // A cut with an empty half separates nothing and would divide by zero below.
        if (low.mCount == 0 || highCount == 0)
            continue;
        const double hr = whole.mRed - low.mRed, hg = whole.mGreen - low.mGreen, hb = whole.mBlue - low.mBlue;
        // The box's sum of squares is the same for every cut, so the combined variance is smallest
        // where this score peaks. Blue values 10, 10 and 20, cut before the 20, score 400 / 2 +
        // 400 / 1 = 600.
        const double score = (low.mRed * low.mRed + low.mGreen * low.mGreen + low.mBlue * low.mBlue) / low.mCount +
                              (hr * hr + hg * hg + hb * hb) / highCount;
        if (score > best)
        {
            best = score;
            position = p;
        }
    }
}

int32_t BoxVolume(const Box& c) { return (c.r1 - c.r0) * (c.g1 - c.g0) * (c.b1 - c.b0); }

// Box a keeps the lower part and b receives the upper one. On failure neither is touched, so the
// caller can use b's slot again.
bool Cut(ColorReducer& q, Box& a, Box& b)
{
    const Sums whole = BoxSums(q, a);
    double best[3];
    int32_t position[3];
    for (int32_t axis = 0; axis < 3; ++axis)
        Maximize(q, a, axis, whole, best[axis], position[axis]);
    int32_t axis;
    // Testing the position on axis 0 is enough: if red is best without a cut, all three scores are
    // 0, while green or blue wins only with a score above 0, which comes with a position.
    if (best[0] >= best[1] && best[0] >= best[2])
    {
        axis = 0;
        if (position[0] < 0)
            return false;
    }
    else if (best[1] >= best[0] && best[1] >= best[2])
        axis = 1;
    else
        axis = 2;
    b.r1 = a.r1;
    b.g1 = a.g1;
    b.b1 = a.b1;
    b.r0 = a.r0;
    b.g0 = a.g0;
    b.b0 = a.b0;
    Upper(a, axis) = position[axis];
    Lower(b, axis) = position[axis];
    a.volume = BoxVolume(a);
    b.volume = BoxVolume(b);
    return true;
}

// Turns the tables into cumulative moments.
void Accumulate(ColorReducer& q)
{
    int64_t* tables[kMoments] = {q.Table(kCount), q.Table(kRed), q.Table(kGreen), q.Table(kBlue)};
    for (int32_t r = 1; r < kGrid; ++r)
    {
        int64_t area[kMoments][kGrid] = {};
        double areaSquares[kGrid] = {};
        for (int32_t g = 1; g < kGrid; ++g)
        {
            int64_t line[kMoments] = {};
            double lineSquares = 0.0;
            for (int32_t b = 1; b < kGrid; ++b)
            {
                // line sums along blue, area adds up the green rows, and the cell one red step
                // lower brings in all earlier planes. That cell must already be cumulative, so r
                // has to rise.
                const int32_t i = Cell(r, g, b);
                for (int32_t m = 0; m < kMoments; ++m)
                {
                    line[m] += tables[m][i];
                    area[m][b] += line[m];
                    tables[m][i] = tables[m][i - kGrid * kGrid] + area[m][b];
                }
                lineSquares += double(q.mSquares[i]);
                areaSquares[b] += lineSquares;
                q.mSquares[i] = float(double(q.mSquares[i - kGrid * kGrid]) + areaSquares[b]);
            }
        }
    }
}

} // namespace

ColorReducer* CreateColorReducer()
{
    void* memory = Alloc(sizeof(ColorReducer));
    if (!memory)
        return nullptr;
    auto* reducer = new (memory) ColorReducer();
    reducer->mMoments = static_cast<int64_t*>(Alloc(sizeof(int64_t) * kMoments * kCells));
    reducer->mSquares = static_cast<float*>(Alloc(sizeof(float) * kCells));
    if (!reducer->mMoments || !reducer->mSquares)
    {
        DestroyReducer(reducer);
        return nullptr;
    }
    std::memset(reducer->mMoments, 0, sizeof(int64_t) * kMoments * kCells);
    std::memset(reducer->mSquares, 0, sizeof(float) * kCells);
    return reducer;
}

// Several images may be added before the build; their sums combine. Alpha is not looked at, so
// transparent pixels influence the palette too.
bool AddColorReducerImage(ColorReducer* reducer, const ImageInfo* info, const void* pixels, int32_t pitch)
{
    if (!reducer || !info || !pixels || info->mBitsPerPixel != 32 || info->mWidth < 0 || info->mHeight < 0 ||
        (info->mHeight > 0 && pitch < info->mWidth * 4))
        return false;
    reducer->mWidth = info->mWidth;
    reducer->mHeight = info->mHeight;
    reducer->mPitch = pitch;
    int64_t* count = reducer->Table(kCount);
    int64_t* red = reducer->Table(kRed);
    int64_t* green = reducer->Table(kGreen);
    int64_t* blue = reducer->Table(kBlue);
    for (int32_t y = 0; y < info->mHeight; ++y)
    {
        const uint8_t* p = static_cast<const uint8_t*>(pixels) + int64_t(y) * pitch;
        for (int32_t x = 0; x < info->mWidth; ++x, p += 4)
        {
            // Dropping two bits gives 0..63, and the + 1 steps over the border: red 50, green 100,
            // blue 200 go to cell (13, 26, 51). The sums below keep the full 8-bit values.
            const int32_t i = Cell((p[2] >> 2) + 1, (p[1] >> 2) + 1, (p[0] >> 2) + 1);
            ++count[i];
            red[i] += p[2];
            green[i] += p[1];
            blue[i] += p[0];
            reducer->mSquares[i] += float(p[2] * p[2] + p[1] * p[1] + p[0] * p[0]);
        }
    }
    return true;
}

// Takes ownership of the reducer and destroys it on every path, failures included. The caller
// releases the palette and the inverse table with Free. If only the table's allocation fails, the
// palette is still returned with *inverseTable null, so callers need to check both.
PaletteEntry* BuildColorReducerPalette(ColorReducer* reducer, int32_t colourCount, InverseColorTable** inverseTable,
                                       int32_t* coloursFound)
{
    if (inverseTable)
        *inverseTable = nullptr;
    if (coloursFound)
        *coloursFound = 0;
    if (!reducer || colourCount < 1 || colourCount > 256)
    {
        DestroyReducer(reducer);
        return nullptr;
    }
    // One zeroed entry more than asked for: with 255 colours, index 255 exists but belongs to no
    // box.
    auto* palette = static_cast<PaletteEntry*>(Alloc(sizeof(PaletteEntry) * size_t(colourCount + 1)));
    if (!palette)
    {
        DestroyReducer(reducer);
        return nullptr;
    }
    std::memset(palette, 0, sizeof(PaletteEntry) * size_t(colourCount + 1));
    ColorReducer& q = *reducer;
    Accumulate(q);

    Box boxes[256] = {};
    double variance[256] = {};
    boxes[0] = {0, 64, 0, 64, 0, 64, 64 * 64 * 64};
    int32_t found = colourCount;
    int32_t next = 0;
    for (int32_t i = 1; i < colourCount; ++i)
    {
        if (Cut(q, boxes[next], boxes[i]))
        {
            variance[next] = boxes[next].volume > 1 ? Variance(q, boxes[next]) : 0.0;
            variance[i] = boxes[i].volume > 1 ? Variance(q, boxes[i]) : 0.0;
        }
        else
        {
            // The box cannot be cut: variance 0 keeps it from being picked while another box can
            // be split, and stepping i back gives the unused slot to the next cut.
            variance[next] = 0.0;
            --i;
        }
        next = 0;
        double largest = variance[0];
        for (int32_t k = 1; k <= i; ++k)
            if (variance[k] > largest)
            {
                largest = variance[k];
                next = k;
            }
        // Nothing is left to split, and boxes 0 to i are in use. A one-colour image ends here on
        // the first pass with found = 1.
        if (largest <= 0.0)
        {
            found = i + 1;
            break;
        }
    }

    InverseColorTable* table = nullptr;
    if (inverseTable)
    {
        table = static_cast<InverseColorTable*>(Alloc(sizeof(InverseColorTable)));
        if (table)
        {
            std::memset(table, 0, sizeof(InverseColorTable));
            table->mType = 0x494E5657; // 'INVW'
            table->mSize = sizeof(InverseColorTable);
            table->mBits[0] = table->mBits[1] = table->mBits[2] = 6;
        }
    }
    for (int32_t k = 0; k < found; ++k)
    {
        const Box& c = boxes[k];
        // Cells r0 + 1 to r1 of the histogram are the 6-bit values r0 to r1 - 1 in the table, so
        // bounds 0 and 20 fill 0 to 19. k is at most 255 and fits a byte.
        if (table)
            for (int32_t r = c.r0; r < c.r1; ++r)
                for (int32_t g = c.g0; g < c.g1; ++g)
                    std::memset(table->mIndex + r * 4096 + g * 64 + c.b0, k, size_t(c.b1 - c.b0));
        const Sums s = BoxSums(q, c);
        if (s.mCount > 0)
        {
            const int64_t n = int64_t(s.mCount);
            palette[k] = {uint8_t(int64_t(s.mBlue) / n), uint8_t(int64_t(s.mGreen) / n), uint8_t(int64_t(s.mRed) / n),
                          255};
        }
    }
    if (inverseTable)
        *inverseTable = table;
    if (coloursFound)
        *coloursFound = found;
    DestroyReducer(reducer);
    return palette;
}

namespace {

// Shares of a pixel's error for its neighbours. Weight row 0 is the pixel's own row, and mOffset
// is the column of the first weight relative to the pixel: with -1, the weights 3, 5, 1 go to x -
// 1, x and x + 1 one row below.
struct Kernel
{
    int32_t mWidth, mHeight, mOffset, mDivisor;
    int32_t mWeights[3][5];
};

// In each dithering kernel the weights add up to the divisor, as in 7 + 3 + 5 + 1 = 16.
constexpr Kernel kKernels[4] = {
    {0, 0, 0, 1, {}},
    {3, 2, -1, 16, {{0, 0, 7}, {3, 5, 1}}},
    {5, 2, -2, 32, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}}},
    {5, 3, -2, 42, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}},
};

} // namespace

// Dithering writes into pixels, so pass a copy if the image is still needed. info must already
// hold the palette that belongs to inverseTable.
bool RemapToPalette(uint8_t* indices, const ImageInfo* info, int32_t indexPitch, void* pixels, int32_t pixelPitch,
                    int32_t bitsPerPixel, const InverseColorTable* inverseTable, int32_t ditherMode, int32_t width,
                    int32_t height)
{
    if (!indices || !info || !pixels || !inverseTable || bitsPerPixel != 32 || width < 0 || height < 0 ||
        (height > 0 && (indexPitch < width || pixelPitch < width * 4)))
        return false;
    if (ditherMode < 0 || ditherMode > 3)
        ditherMode = kDitherFloydSteinberg;
    const Kernel& kernel = kKernels[ditherMode];
    auto* source = static_cast<uint8_t*>(pixels);
    // The order matters: the weights reach only pixels to the right or below, so a pixel has
    // received all its shares before its colour is looked up.
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = source + int64_t(y) * pixelPitch;
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = row + x * 4;
            const uint8_t index =
                p[3] < 250 ? 255 : inverseTable->mIndex[(p[2] >> 2) * 4096 + (p[1] >> 2) * 64 + (p[0] >> 2)];
            indices[int64_t(y) * indexPitch + x] = index;
            if (ditherMode == kDitherNone)
                continue;
            const PaletteEntry& chosen = info->mPalette[index];
            const int32_t error[3] = {std::min(p[0] - chosen.mBlue, 64), std::min(p[1] - chosen.mGreen, 64),
                                      std::min(p[2] - chosen.mRed, 64)};
            for (int32_t ky = 0; ky < kernel.mHeight; ++ky)
            {
                if (y + ky >= height)
                    break;
                uint8_t* target = source + int64_t(y + ky) * pixelPitch;
                for (int32_t kx = 0; kx < kernel.mWidth; ++kx)
                {
                    const int32_t w = kernel.mWeights[ky][kx];
                    const int32_t column = x + kernel.mOffset + kx;
                    // Shares that fall outside the image are dropped, not moved to other pixels.
                    if (w == 0 || column < 0 || column >= width)
                        continue;
                    uint8_t* t = target + column * 4;
                    for (int32_t c = 0; c < 3; ++c)
                    {
                        // Half the divisor with the error's sign makes the truncating division
                        // round to nearest: 7 x 20 / 16 is 8.75 and gives 148 / 16 = 9, and an
                        // error of -20 gives -9. The clamp keeps the byte from wrapping.
                        const int32_t half = error[c] >= 0 ? kernel.mDivisor / 2 : -(kernel.mDivisor / 2);
                        t[c] = uint8_t(std::clamp(t[c] + (w * error[c] + half) / kernel.mDivisor, 0, 255));
                    }
                }
            }
        }
    }
    return true;
}

} // namespace Pixor
