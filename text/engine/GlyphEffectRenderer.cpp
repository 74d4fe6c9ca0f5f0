/*
 * Interprets a glyph effect program. Run resets the per-run state and walks the words; the first
 * stamp or draw renders the glyph through the scaler, sizes both canvases and fixes the glyph
 * origin in them. Later opcodes reshape the 8-bit coverage and blend it into the colour canvas,
 * while the bounds grow in canvas pixels until Run turns them into distances from the origin.
 * INT_MAX in mOriginX means that no canvas is prepared in this run, and 127 in the first kernel
 * entry means that the kernel must be built before the next stamp.
 */
#include "text/engine/GlyphEffectRenderer.h"

#include "text/engine/GlyphScaler.h"
#include "text/fonts/FontDescription.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace ZoText {

namespace {

// Each curve has a point at every 16th coverage value, 0 to 256; the 17th lets values from 240 to
// 255 interpolate towards a next point.
constexpr uint8_t kToneCurves[3][17] = {
    {0, 3, 6, 12, 24, 44, 72, 100, 128, 158, 184, 214, 230, 242, 248, 252, 255},
    {0, 20, 40, 62, 80, 102, 120, 144, 162, 180, 200, 218, 230, 242, 248, 252, 255},
    {0, 3, 6, 12, 24, 38, 56, 76, 94, 112, 136, 154, 176, 194, 216, 235, 255},
};

// Whole part of x / 255 without a division, for x up to 255 * 255: 510 gives (511 + 1) >> 8 = 2,
// and 509 gives (510 + 1) >> 8 = 1.
uint32_t Div255(uint32_t x) { return (x + 1 + ((x + 1) >> 8)) >> 8; }

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Words of arguments each opcode takes.
int32_t ArgumentCount(uint32_t opcode)
{
    // Run and ApplyToFontMetrics both step by this count plus one, so a wrong count would make
    // them read arguments as opcodes.
    switch (opcode) {
    case 1: case 4: case 5: case 6: case 15: return 2;
    case 2: case 3: case 7: case 9: case 10: case 18: return 1;
    case 8: return 4;
    case 16: return 3;
    default: return 0;
    }
}

// Truncation of a real to an integer that never leaves the integer's range.
int32_t Truncate(double v)
{
    // The negated test also catches NaN, which becomes 0; converting NaN or an out-of-range real
    // to int32_t directly is undefined.
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT_MIN;
    if (v >= 2147483647.0)
        return INT_MAX;
    return int32_t(v);
}

} // namespace

// Shifts pick the bytes, so the result does not depend on the machine's byte order. The sum wraps
// modulo 2^32, and null words or a count of zero or less give 0.
uint32_t GlyphEffect_HashProgram(const uint32_t* words, int32_t count)
{
    uint32_t h = 0;
    for (int32_t i = 0; words && i < count; ++i)
        for (int b = 0; b < 4; ++b)
            h = uint32_t((words[i] >> (8 * b)) & 0xFF) + h * 65599u;
    return h;
}

GlyphEffectRenderer::GlyphEffectRenderer(Zo::ICoreAllocator* allocator)
    : mAllocator(allocator), mCoverage(allocator, 0, 0), mColour(allocator, 0, 0), mIntegral(allocator, 0, 0)
{
    // Marks the kernel as not built. The images above start at 0 by 0, which allocates nothing.
    mKernel[0].dx = 127;
}

void GlyphEffectRenderer::ReleaseImages()
{
    mCoverage.Release();
    mColour.Release();
    mIntegral.Release();
}

void GlyphEffectRenderer::AppendProgram(const uint32_t* words, int32_t count)
{
    for (int32_t i = 0; words && i < count; ++i)
        Append(words[i]);
}

void GlyphEffectRenderer::Append(uint32_t word)
{
    // An instruction can be cut in half here: with 38 words present, SetKernel stores only its
    // opcode and shape, and Run stops when it reaches them.
    if (mProgramLength < kEffectProgramWords) // the program's room ends at 40 words
        mProgram[mProgramLength++] = word;
}

void GlyphEffectRenderer::SetColour(uint32_t colour) { Append(3), Append(colour); }
void GlyphEffectRenderer::SetOffset(int32_t x, int32_t y) { Append(4), Append(uint32_t(x)), Append(uint32_t(y)); }
void GlyphEffectRenderer::SetMargins(int32_t left, int32_t right)
{
    Append(5), Append(uint32_t(left)), Append(uint32_t(right));
}
void GlyphEffectRenderer::SetKernel(int32_t shape, int32_t size, float strength, float scale)
{
    // Reals travel as their bits, and Run turns them back with BitsFloat, so no precision is lost
    // on the way.
    Append(8), Append(uint32_t(shape)), Append(uint32_t(size)), Append(FloatBits(strength)), Append(FloatBits(scale));
}
void GlyphEffectRenderer::Stamp() { Append(11); }
void GlyphEffectRenderer::Draw() { Append(13); }
void GlyphEffectRenderer::Clear() { Append(14); }
void GlyphEffectRenderer::Blur(float radius, float strength, int32_t passes)
{
    Append(16), Append(FloatBits(radius)), Append(FloatBits(strength)), Append(uint32_t(passes));
}
void GlyphEffectRenderer::Colourise() { Append(17); }

void GlyphEffectRenderer::ResetProgram()
{
    mState = State();
    mProgramLength = 0;
    mProgramCounter = 0;
}

// Fills mKernel with one entry per cell of an n by n square, row by row, and then the end mark.
// The limit of 13 gives at most 169 entries, which leaves the array's last place for the mark.
void GlyphEffectRenderer::BuildKernel()
{
    const int32_t size = mState.kernelSize;
    const int32_t n = size < 0 ? 0 : size > 13 ? 13 : size;
    const int32_t shape = mState.kernelShape;
    const double strength = mState.kernelStrength;
    double factor = mState.kernelScale;
    const bool flat = size < 5 || shape == 1;
    // In a flat kernel of a shape other than 0, strength scales the whole square. For shape 0 it
    // sets only the corners of size 3, and in the round kernel it is part of the falloff.
    if (flat && shape != 0)
        factor = strength * mState.kernelScale;
    int32_t count = 0;
    // Odd sizes are centred, even ones reach one cell further left and up: size 3 covers -1 to 1,
    // size 4 covers -2 to 1.
    const int32_t first = -(n / 2);
    // This holds the squared radius, to be compared with dx * dx + dy * dy without a square root.
    const double radius = double(n / 2) * double(n / 2);
    for (int32_t dy = first; dy < first + n; ++dy)
        for (int32_t dx = first; dx < first + n; ++dx) {
            double weight;
            if (flat) {
                weight = 255;
                const bool corner = (dx == first || dx == first + n - 1) && (dy == first || dy == first + n - 1);
                // With the default strength 0.5 the four corners weigh trunc(127.5) = 127 and the
                // other five cells 255, which rounds the outline.
                if (shape == 0 && size == 3 && corner)
                    weight = std::trunc(strength * 255.0);
                else if (shape == 0 && size == 4 && corner)
                    weight = 0;
            } else {
                // Weight falls with the squared distance: for size 5 and strength 1 the squared
                // radius is 4, so the cell at (1, 0) gets 0.75 * 255, cut to 191, and the one at
                // (2, 0) gets 0.
                const double d = radius > 0 ? 1.0 - double(dx * dx + dy * dy) / radius : 0.0;
                weight = std::trunc((d > 0 ? d : 0.0) * strength * 255.0);
            }
            if (factor != 1.0)
                weight = std::trunc(weight * factor);
            weight = !(weight > 0) ? 0 : weight > 255 ? 255 : weight; // NaN weighs nothing
            mKernel[count++] = {int8_t(dx), int8_t(dy), uint8_t(weight)};
        }
    mKernel[count].dx = 127;
}

// Makes the scaler hold the glyph at the smoothing the state asks for. Stamps and draws in a row
// share one render; a new one is made only when opcode 7 has changed the level in between.
bool GlyphEffectRenderer::RenderGlyph()
{
    const int32_t wanted = mState.smooth ? 2 : 1;
    if (mRenderedLevel == wanted)
        return true;
    int error = 0;
    GlyphScaler_Purge(mGlyphSource, 1, &error);
    if (!error)
        GlyphScaler_RenderGlyph(mGlyphSource, mGlyphIndex, 0, 0, wanted == 2 ? 3 : 0, kRenderDefault, &error);
    if (error) {
        mRenderError = error;
        // The scaler's context is gone with the failure: nothing of it may be read again.
        mFailed = true;
        mGlyphSource = nullptr;
        return false;
    }
    mRenderedLevel = wanted;
    // Only the first render of a run prepares the canvas. A second one at another level must keep
    // the origin and what is already composed.
    if (mOriginX == INT_MAX)
        PrepareCanvas();
    return true;
}

// Sizes both canvases to the glyph plus the border on every side and places the origin so that the
// unshifted glyph lies centred.
void GlyphEffectRenderer::PrepareCanvas()
{
    const int32_t w = mGlyphSource->width, h = mGlyphSource->height;
    const int32_t cw = w + 2 * mBorder, ch = h + 2 * mBorder;
    mCoverage.Resize(cw, ch);
    mCoverage.Clear();
    mColour.Resize(cw, ch);
    mColour.Clear();
    mCoverageEmpty = mColourEmpty = 1;
    mMinX = mMinY = INT_MAX;
    // The shift drops the 6 fraction bits of left. With width 10, border 12 and left at 2 pixels,
    // the canvas is 34 wide and the origin is 17 - 5 - 2 = 10; a stamp then starts at 10 + 2 = 12,
    // exactly the border.
    mOriginX = mCoverage.mWidth / 2 - w / 2 - (mGlyphSource->left >> 6);
    mOriginY = mCoverage.mHeight / 2 + (mGlyphSource->top >> 6) - h / 2;
}

// Adds the glyph to the coverage, once at full weight for a draw or once per kernel entry for a
// stamp, and widens the bounds to match. The state's offset moves both.
void GlyphEffectRenderer::StampGlyph(bool draw)
{
    if (!RenderGlyph())
        return;
    const GlyphScaler* s = mGlyphSource;
    // Far outside the canvas (offsets from the program) nothing lands; positions stay in range.
    const auto place = [](int64_t v) { return int32_t(v < -(1 << 20) ? -(1 << 20) : v > (1 << 20) ? (1 << 20) : v); };
    const int32_t x0 = place(int64_t(s->left >> 6) + mOriginX + mState.offsetX);
    const int32_t y0 = place(int64_t(mOriginY) + mState.offsetY - (s->top >> 6));
    // A glyph without pixels, such as a space, leaves the coverage alone and gives the bounds an
    // empty box at the origin, unless something has set them already.
    if (!s->image || s->width <= 0 || s->height <= 0) {
        if (mMinX == INT_MAX) {
            mMinX = mMaxX = mOriginX;
            mMinY = mMaxY = mOriginY;
        }
        return;
    }
    if (!draw && mKernel[0].dx == 127)
        BuildKernel();
    // A draw uses the same loop with a kernel of one unshifted entry, so the built kernel stays as
    // it is for later stamps.
    const EffectKernelEntry single[2] = {{0, 0, 255}, {127, 0, 0}};
    const EffectKernelEntry* kernel = draw ? single : mKernel;
    const bool mono = s->bitsPerPixel == 1;
    // Blending v over zero at weight 255 gives v, so the first draw into empty coverage can store
    // its values directly.
    const bool copyRows = draw && mCoverageEmpty;
    const int32_t cw = mCoverage.mWidth, ch = mCoverage.mHeight;
    for (const EffectKernelEntry* e = kernel; e->dx != 127; ++e) {
        if (!draw && e->weight < mState.minWeight)
            continue;
        const int32_t px = x0 + e->dx, py = y0 + e->dy;
        // A copy that starts left of or above the canvas is dropped whole, while one that runs
        // over the right or bottom edge is clipped below. The border must therefore cover the
        // kernel's reach plus any negative offset.
        if (!mCoverage.mPixels || px < 0 || py < 0 || px >= cw || py >= ch)
            continue;
        const int32_t w = s->width < cw - px ? s->width : cw - px;
        const int32_t h = s->height < ch - py ? s->height : ch - py;
        for (int32_t j = 0; j < h; ++j) {
            const uint8_t* row = s->image + size_t(j) * size_t(s->rowBytes);
            uint8_t* dst = mCoverage.mPixels + size_t(py + j) * mCoverage.mPitch + size_t(px);
            for (int32_t i = 0; i < w; ++i) {
                uint32_t v;
                // One-bit rows hold their leftmost pixel in the top bit: pixel 10 is bit 5 of byte
                // 1. At 7 bits the values run to 126 and are stretched to 255, so 63 becomes 127.
                if (mono)
                    v = (row[i >> 3] >> (7 - (i & 7))) & 1 ? 255u : 0u;
                else if (s->bitsPerPixel == 7)
                    v = row[i] >= 126 ? 255u : uint32_t(row[i]) * 255u / 126u;
                else
                    v = row[i];
                if (copyRows) {
                    dst[i] = uint8_t(v);
                    continue;
                }
                const uint32_t c = v == 255 ? e->weight : Div255(v * e->weight);
                // Multiplies what is left uncovered, so overlapping copies build up without
                // passing 255: 128 over 128 leaves 127 * 127 / 255 = 63 uncovered and gives 192.
                dst[i] = uint8_t(255 - Div255((255 - dst[i]) * (255 - c)));
            }
        }
    }
    int32_t growLeft = 0, growRight = 0;
    if (!draw) {
        const int32_t size = mState.kernelSize < -(1 << 20) ? -(1 << 20) : mState.kernelSize > (1 << 20) ? (1 << 20) : mState.kernelSize;
        // A stamp widens the bounds by the kernel size split over both sides: size 3 adds 1 at the
        // left and top, 2 at the right and bottom.
        growLeft = size / 2;
        growRight = size - size / 2;
    }
    const auto low = [](int32_t& v, int32_t x) { v = x < v ? x : v; };
    const auto high = [](int32_t& v, int32_t x) { v = x > v ? x : v; };
    // Run starts the maxima at 0, which would win over a glyph placed at negative positions, so
    // the first box starts them from INT_MIN.
    if (mMinX == INT_MAX) {
        mMinX = mMinY = INT_MAX;
        mMaxX = mMaxY = INT_MIN;
    }
    low(mMinX, x0 - growLeft);
    low(mMinY, y0 - growLeft);
    high(mMaxX, x0 + s->width + growRight);
    high(mMaxY, y0 + s->height + growRight);
    mCoverageEmpty = 0;
}

void GlyphEffectRenderer::ToneCurve(int32_t curve)
{
    if (mState.target != 1 || !mCoverage.mPixels)
        return;
    const uint8_t* points = kToneCurves[curve == 1 ? 0 : curve == 2 ? 1 : 2];
    for (int32_t j = 0; j < mCoverage.mHeight; ++j)
        for (int32_t i = 0; i < mCoverage.mWidth; ++i) {
            uint8_t& v = mCoverage.mPixels[size_t(j) * mCoverage.mPitch + size_t(i)];
            if (v == 0)
                continue;
            // Coverage 40 is point 2 plus 8 sixteenths of the way to point 3: on the first curve 6
            // + 8 * (12 - 6) / 16 = 9.
            const int32_t k = v / 16, r = v % 16;
            const double value = points[k] + r * double(points[k + 1] - points[k]) / 16.0;
            v = uint8_t(std::nearbyint(value));
        }
}

// Box blur over a summed-area table, so a pixel costs four lookups whatever the radius. It needs
// target 1 and coverage that is not empty; otherwise the spread stays unchanged too.
void GlyphEffectRenderer::BlurCoverage(float radius, float strength, int32_t passes)
{
    if (mState.target != 1 || mCoverageEmpty || !mCoverage.mPixels)
        return;
    const int32_t w = mCoverage.mWidth, h = mCoverage.mHeight;
    double rounded = std::nearbyint(double(radius));
    // NaN and negative radii become 0, a box of one pixel, which still applies the strength.
    rounded = rounded < 0 || rounded != rounded ? 0 : rounded > 4096 ? 4096 : rounded;
    const int32_t r = int32_t(rounded);
    // Strength 1 makes a plain average: radius 1 divides the sum of 3 by 3 pixels by 9.
    const double weight = double(strength) / (double(2 * r + 1) * double(2 * r + 1));
    for (int32_t pass = 0; pass < passes && pass < 16; ++pass) { // at most 16 passes of the canvas
        if (!mIntegral.Resize(w, h))
            return;
        uint32_t* S = mIntegral.mPixels;
        for (int32_t j = 0; j < h; ++j) {
            uint32_t rowSum = 0;
            for (int32_t i = 0; i < w; ++i) {
                rowSum += mCoverage.mPixels[size_t(j) * mCoverage.mPitch + size_t(i)];
                // Each entry is the sum of all coverage above and to the left of it, itself
                // included: this row's running sum plus the entry one row up.
                S[size_t(j) * size_t(w) + size_t(i)] = rowSum + (j > 0 ? S[size_t(j - 1) * size_t(w) + size_t(i)] : 0);
            }
        }
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) {
                // The box sum is the bottom right corner minus the strips to the left and above,
                // plus the part subtracted twice. GetPixel clamps corners outside the canvas, so a
                // box at the edge holds fewer pixels while the divisor stays the same.
                const int64_t box = int64_t(mIntegral.GetPixel(i + r, j + r)) - mIntegral.GetPixel(i - r - 1, j + r) -
                                    mIntegral.GetPixel(i + r, j - r - 1) + mIntegral.GetPixel(i - r - 1, j - r - 1);
                const double v = std::nearbyint(weight * double(box));
                // Writing in place is possible because the sums were all taken before this loop;
                // the next pass builds them anew from the blurred result.
                mCoverage.mPixels[size_t(j) * mCoverage.mPitch + size_t(i)] =
                    uint8_t(v >= 255 ? 255 : v <= 0 || v != v ? 0 : v);
            }
    }
    if (passes > 0) {
        // The blur's reach is kept for the bounds, which Run widens at the end: 2 passes of radius
        // 3 at strength 1 add 3 pixels.
        const int64_t spread = int64_t(mSpread) + Truncate(double(passes) * double(radius) * double(strength) * 0.5);
        mSpread = int32_t(spread < -65536 ? -65536 : spread > 65536 ? 65536 : spread);
    }
}

// Lays the current colour over the colour canvas, with coverage times the colour's alpha as
// opacity. The coverage is not changed, so a program can go on to reshape it or clear it for
// another layer.
void GlyphEffectRenderer::ColouriseCoverage()
{
    const uint32_t a = mState.colour >> 24, rgb = mState.colour & 0xFFFFFFu;
    const int32_t w = mCoverage.mWidth < mColour.mWidth ? mCoverage.mWidth : mColour.mWidth;
    const int32_t h = mCoverage.mHeight < mColour.mHeight ? mCoverage.mHeight : mColour.mHeight;
    if (mCoverage.mPixels && mColour.mPixels)
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) {
                const uint32_t q = mCoverage.mPixels[size_t(j) * mCoverage.mPitch + size_t(i)];
                const uint32_t f = a == 255 ? q : Div255(q * a);
                uint32_t& dst = mColour.mPixels[size_t(j) * (mColour.mPitch / 4) + size_t(i)];
                if (f == 255) {
                    dst = 0xFF000000u | rgb;
                } else if (f != 0) {
                    const uint32_t src = f << 24 | rgb;
                    // An untouched pixel takes the colour at full value with f as its alpha;
                    // mixing it with the zero pixel would darken it.
                    if (dst == 0) {
                        dst = src;
                    } else {
                        uint32_t out = (f + Div255((dst >> 24) * (255 - f))) << 24;
                        for (int shift = 0; shift < 24; shift += 8) {
                            const uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
                            // At f = 128, a channel of 200 over 100 gives 100 + 49 = 149.
                            const uint32_t c = Div255(sc * f) + Div255(dc * (255 - f));
                            out |= (c > 255 ? 255 : c) << shift;
                        }
                        dst = out;
                    }
                }
            }
    mColourEmpty = mCoverageEmpty;
}

// Runs the stored words from the start with default state; nothing set by an earlier run's opcodes
// carries over, but the program itself stays and can be run for the next glyph.
bool GlyphEffectRenderer::Run(GlyphScaler* glyphSource, uint16_t glyphIndex)
{
    mState = State();
    mProgramCounter = 0;
    mGlyphSource = glyphSource;
    mGlyphIndex = glyphIndex;
    mBorder = 12;
    mOriginX = mOriginY = INT_MAX;
    mMinX = mMinY = mMaxX = mMaxY = 0;
    mSpread = 0;
    mKernel[0].dx = 127;
    mRenderedLevel = 0;
    mFailed = false;
    mRenderError = 0;

    const auto arg = [this](int32_t k) { return mProgram[mProgramCounter + 1 + k]; };
    while (mProgramCounter < mProgramLength && !mFailed) {
        const uint32_t opcode = mProgram[mProgramCounter];
        const int32_t count = ArgumentCount(opcode);
        // An unknown word counts as one word without arguments, and reading resumes at the word
        // after it.
        if (opcode < 1 || opcode > 18) {
            ++mProgramCounter;
            continue;
        }
        // In a program of 40 words, an opcode with two arguments fits at index 37 but is cut off
        // at 38, since 38 + 2 reaches the length.
        if (mProgramCounter + count >= mProgramLength && count > 0)
            break; // arguments cut off by the program's end
        switch (opcode) {
        case 1:
            // Programs come from other subsystems: a border past 256 pixels would make canvases
            // of hundreds of megabytes, so it stops there.
            mBorder = int32_t(arg(0)) < 0 ? 0 : int32_t(arg(0)) > 256 ? 256 : int32_t(arg(0));
            mState.maxSpread = int32_t(arg(1));
            break;
        case 2: mState.minWeight = int32_t(arg(0)); break;
        // A colour without alpha is taken as opaque: 0x00FF0000 becomes 0xFFFF0000. A fully
        // transparent colour can therefore not be set.
        case 3: mState.colour = (arg(0) >> 24) == 0 ? arg(0) | 0xFF000000u : arg(0); break;
        case 4: mState.offsetX = int32_t(arg(0)), mState.offsetY = int32_t(arg(1)); break;
        case 5: mState.marginLeft = int32_t(arg(0)), mState.marginRight = int32_t(arg(1)); break;
        case 6: mState.marginTop = int32_t(arg(0)), mState.marginBottom = int32_t(arg(1)); break;
        case 7: mState.smooth = int32_t(arg(0)); break;
        case 8:
            mState.kernelShape = int32_t(arg(0));
            mState.kernelSize = int32_t(arg(1));
            mState.kernelStrength = BitsFloat(arg(2));
            mState.kernelScale = BitsFloat(arg(3));
            // The new parameters take effect at the next stamp, which finds this mark and rebuilds
            // the kernel.
            mKernel[0].dx = 127;
            break;
        case 9: mState.target = int32_t(arg(0)); break;
        case 10: mState.value10 = int32_t(arg(0)); break;
        case 11: case 12: StampGlyph(false); break;
        case 13: StampGlyph(true); break;
        case 14:
            // Clearing wipes pixels only. Bounds, origin and spread stay, so the result still
            // covers layers that were coloured before.
            if (mState.target == 1) {
                mCoverage.Clear();
                mCoverageEmpty = 1;
            } else {
                mColour.Clear();
                mColourEmpty = 1;
            }
            break;
        case 15: ToneCurve(int32_t(arg(0))); break;
        case 16: BlurCoverage(BitsFloat(arg(0)), BitsFloat(arg(1)), int32_t(arg(2))); break;
        case 17: ColouriseCoverage(); break;
        // Opcode 18 ends up here and is stepped over together with its argument.
        default: break;
        }
        mProgramCounter += 1 + count;
    }

    if (mFailed) {
        mResultWidth = mResultHeight = mResultLeft = mResultTop = mResultAdvance = 0;
        mMinX = mMinY = mMaxX = mMaxY = 0;
        mRenderedLevel = 0;
        return false;
    }
    if (mMinX == INT_MAX) { // nothing drawn
        mMinX = mMaxX = mOriginX == INT_MAX ? 0 : mOriginX;
        mMinY = mMaxY = mOriginY == INT_MAX ? 0 : mOriginY;
    }
    // The blur's reach counts only up to maxSpread, 12 by default: a spread of 20 widens the
    // bounds by 12.
    const int64_t spread = mSpread < mState.maxSpread ? mSpread : mState.maxSpread;
    // The bounds end inside the canvas, whatever the program's spread and offsets.
    const auto clamp = [](int64_t v, int64_t high) { return int32_t(v < 0 ? 0 : v > high ? high : v); };
    mMinX = clamp(int64_t(mMinX) - spread, mCoverage.mWidth);
    mMinY = clamp(int64_t(mMinY) - spread, mCoverage.mHeight);
    mMaxX = clamp(int64_t(mMaxX) + spread, mCoverage.mWidth);
    mMaxY = clamp(int64_t(mMaxY) + spread, mCoverage.mHeight);
    // A negative spread can push the edges past each other; the result then has size 0, never a
    // negative one.
    mMaxX = mMaxX < mMinX ? mMinX : mMaxX;
    mMaxY = mMaxY < mMinY ? mMinY : mMaxY;
    // The advance is 16.16 fixed point: 655360 is 10 pixels.
    const float advance = glyphSource && glyphSource->hasHorizontalMetrics ? float(glyphSource->advanceX) / 65536.0f : 0.0f;
    mResultWidth = float(mMaxX - mMinX);
    mResultHeight = float(mMaxY - mMinY);
    // Canvas rows run downwards, so top is origin minus minimum: with the origin at row 19 and the
    // box from row 12, it is 7 above the baseline.
    mResultLeft = float(mMinX) - float(mOriginX == INT_MAX ? 0 : mOriginX);
    mResultTop = float(mOriginY == INT_MAX ? 0 : mOriginY) - float(mMinY);
    mResultAdvance = advance;
    // Margins apply only to a glyph with both width and advance: with margins 1 and 2, an advance
    // of 10 becomes 13 and the image moves right by 1. A space keeps its plain advance.
    if (mResultWidth != 0 && advance != 0) {
        mResultLeft += float(mState.marginLeft);
        mResultAdvance = float(mState.marginRight) + float(mState.marginLeft) + advance;
    }
    mRenderedLevel = 0;
    return true;
}

// Reads the margins from the words without running them, so it needs no glyph. It steps like Run,
// so that an argument equal to 5 or 6 is not taken for an opcode.
void GlyphEffectRenderer::ApplyToFontMetrics(FontMetrics* m) const
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    for (int32_t pc = 0; pc < mProgramLength;) {
        const uint32_t opcode = mProgram[pc];
        const int32_t count = (opcode >= 1 && opcode <= 18) ? ArgumentCount(opcode) : 0;
        if (pc + count >= mProgramLength && count > 0)
            break;
        if (opcode == 5) {
            left = int32_t(mProgram[pc + 1]);
            right = int32_t(mProgram[pc + 2]);
        } else if (opcode == 6) {
            top = int32_t(mProgram[pc + 1]);
            bottom = int32_t(mProgram[pc + 2]);
        }
        pc += 1 + count;
    }
    m->mMaxHorizontalAdvance += float(left + right);
    m->mAscent += float(top);
    m->mDescent -= float(bottom);
    m->mBaseline += float(top);
    // Must follow the changes to baseline and descent: baseline 12 and descent -4 with margins 1
    // and 2 become 13 and -6, so the line height is 19.
    m->mLineHeight = m->mBaseline - m->mDescent;
    m->mXHeight += float(top);
    m->mCapsHeight += float(top);
    m->mUnderlinePosition -= float(bottom);
    m->mOverlinePosition += float(top);
}

} // namespace ZoText
