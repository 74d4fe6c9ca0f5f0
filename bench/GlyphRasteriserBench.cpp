// The scan converter beside FreeType's rasteriser: every glyph of DejaVu Sans at 16 pixels,
// unhinted, one-bit and grey, our converter against FT_Outline_Get_Bitmap on the same outlines
// (collected once, outside the timing). And the fixed-point multiply and divide over a million
// pairs beside plain 64-bit multiplies and divides.
#include "text/engine/FixedPoint.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/OutlineScanConverter.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ZoText;

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One glyph in the form the scan converter takes. Coordinates are in 1/64 pixel, starts and ends
// hold the first and last point index of each contour, both inclusive, and the box is in whole
// pixels.
struct Outline
{
    std::vector<int32_t> x, y;
    std::vector<uint8_t> on;
    std::vector<int16_t> starts, ends;
    int32_t width = 0, height = 0, left = 0, bottom = 0; // pixel box
};

// Loads the font once for all glyph benchmarks. If it can't be opened, outlines stays empty and
// the loops have no glyphs to draw. The library stays open because FreeType's side of the
// comparison renders with it.
struct Faces
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<Outline> outlines;

    Faces()
    {
        SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        FT_Init_FreeType(&library);
        if (FT_New_Face(library, kFace, 0, &face) != 0)
            return;
        // A width of 0 means the same as the height, so this is 16 pixels both ways.
        FT_Set_Pixel_Sizes(face, 0, 16);
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
                continue;
            const FT_Outline& o = face->glyph->outline;
            // Glyphs without points, such as the space, have nothing to draw and are left out for
            // both rasterisers.
            if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || o.n_points == 0)
                continue;
            Outline out;
            for (int i = 0; i < o.n_points; ++i) {
                out.x.push_back(int32_t(o.points[i].x));
                out.y.push_back(int32_t(o.points[i].y));
                out.on.push_back(FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON);
            }
            for (int c = 0; c < o.n_contours; ++c) {
                // FreeType stores only the last point of each contour, so a contour starts one
                // after the previous end: ends 3 and 7 give starts 0 and 4.
                out.starts.push_back(int16_t(c == 0 ? 0 : o.contours[c - 1] + 1));
                out.ends.push_back(int16_t(o.contours[c]));
            }
            FT_BBox box;
            // The control box also encloses off-curve points. It can be larger than the drawn
            // shape but never smaller.
            FT_Outline_Get_CBox(&o, &box);
            // The shift rounds down, for negative values too, and adding 63 first rounds up. With
            // xMin = -10 and xMax = 600, left is -1, the right edge is 10 and the width is 10 + 1
            // + 1 = 12, the last 1 being a spare column.
            out.left = int32_t(box.xMin >> 6);
            out.bottom = int32_t(box.yMin >> 6);
            out.width = int32_t(((box.xMax + 63) >> 6) - out.left) + 1;
            out.height = int32_t(((box.yMax + 63) >> 6) - out.bottom) + 1;
            outlines.push_back(std::move(out));
        }
    }
    ~Faces()
    {
        // The face belongs to the library, so it has to go first.
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

// Built on the first call, which both glyph benchmarks make before their timed loop, so loading
// the font is never measured.
Faces& Shared()
{
    static Faces faces;
    return faces;
}

// Mode 0 draws one-bit glyphs and mode 1 grey ones. Creating, rendering and deleting a converter
// are all timed for each glyph.
void Ours(benchmark::State& state, uint8_t mode)
{
    // This comes before FontMemory_Create because building the shared faces also installs the
    // memory hooks.
    Faces& f = Shared();
    int error = 0;
    FontMemory* mem = FontMemory_Create(&error, 501);
    std::vector<int32_t> x, y;
    for (auto _ : state) {
        // x and y live outside the loops, so their storage is reused from glyph to glyph. Only the
        // coordinates are copied; flags and contour ranges are passed straight from the shared
        // outline.
        for (const Outline& o : f.outlines) {
            x = o.x; // the converter may move contour starts by a unit
            y = o.y;
            ScanConverter* sc = ScanConverter::Create(mem, int32_t(o.ends.size()), o.starts.data(), o.ends.data(), x.data(),
                                                      y.data(), o.on.data(), mode, 2, mode == 0, mode == 0, false, false, 0,
                                                      false);
            ScanConverter::Render(sc, false, nullptr, nullptr, false, nullptr, 0);
            // The bitmap is read before the converter that holds it is deleted.
            benchmark::DoNotOptimize(sc->bitmap);
            ScanConverter::Delete(sc);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.outlines.size()));
    FontMemory_Destroy(mem);
}

void Theirs(benchmark::State& state, bool grey)
{
    Faces& f = Shared();
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        for (const Outline& o : f.outlines) {
            points.resize(o.x.size());
            tags.resize(o.x.size());
            for (size_t i = 0; i < o.x.size(); ++i) {
                // Moves the glyph so that the lower left corner of its box is the bitmap's origin:
                // with left = -1, an x of -10 becomes 54.
                points[i] = {o.x[i] - o.left * 64, o.y[i] - o.bottom * 64};
                tags[i] = char(o.on[i] ? FT_CURVE_TAG_ON : FT_CURVE_TAG_CONIC);
            }
            contours.assign(o.ends.begin(), o.ends.end());
            FT_Outline outline{};
            outline.n_points = short(points.size());
            outline.n_contours = short(contours.size());
            outline.points = points.data();
            outline.tags = tags.data();
            outline.contours = contours.data();
            FT_Bitmap bitmap{};
            bitmap.width = unsigned(o.width);
            bitmap.rows = unsigned(o.height);
            // Grey takes a byte per pixel, one-bit packs eight into a byte: a width of 12 needs 12
            // bytes or 2.
            bitmap.pitch = grey ? o.width : (o.width + 7) / 8;
            bitmap.pixel_mode = grey ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
            bitmap.num_grays = grey ? 256 : 2;
            // FreeType draws into the bitmap it is given without clearing it, so the last glyph
            // has to be wiped first.
            buffer.assign(size_t(bitmap.pitch * o.height), 0);
            bitmap.buffer = buffer.data();
            FT_Outline_Get_Bitmap(f.library, &outline, &bitmap);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.outlines.size()));
}

void ScanConvertOneBit(benchmark::State& state) { Ours(state, 0); }
BENCHMARK(ScanConvertOneBit);
void FreeTypeOneBit(benchmark::State& state) { Theirs(state, false); }
BENCHMARK(FreeTypeOneBit);
void ScanConvertGrey(benchmark::State& state) { Ours(state, 1); }
BENCHMARK(ScanConvertGrey);
void FreeTypeGrey(benchmark::State& state) { Theirs(state, true); }
BENCHMARK(FreeTypeGrey);

constexpr int kPairs = 1000000;

// Repeatable pseudo-random 16.16 numbers; the unsigned seed wraps by design. Seed 1 first becomes
// 1015568748, whose upper 24 bits are 3967065, and taking off 2^23 gives -4421543, about -67.47.
std::vector<int32_t> Operands(uint32_t seed)
{
    std::vector<int32_t> v(kPairs);
    for (int32_t& value : v) {
        seed = seed * 1664525u + 1013904223u;
        value = int32_t(seed >> 8) - (1 << 23); // up to 128.0 either way
        // No operand is zero, so the divide benchmarks can use any of them as a divisor.
        if (value == 0)
            value = 1;
    }
    return v;
}

void FixedMultiply(benchmark::State& state)
{
    // Made before the timing starts. The plain version uses the same two seeds and so multiplies
    // the same pairs.
    const std::vector<int32_t> a = Operands(1), b = Operands(2);
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < kPairs; ++i)
            sum += FixedMul(a[size_t(i)], b[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}
BENCHMARK(FixedMultiply);

void PlainMultiply(benchmark::State& state)
{
    const std::vector<int32_t> a = Operands(1), b = Operands(2);
    for (auto _ : state) {
        int32_t sum = 0;
        // The product needs 64 bits, since two operands near 2^23 give about 2^46. Dividing by
        // 65536 restores the scale: 1.5 * 2.0 is 98304 * 131072 / 65536 = 196608, or 3.0.
        for (int i = 0; i < kPairs; ++i)
            sum += int32_t((int64_t(a[size_t(i)]) * b[size_t(i)]) / 65536);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}
BENCHMARK(PlainMultiply);

void FixedDivide(benchmark::State& state)
{
    const std::vector<int32_t> a = Operands(3), b = Operands(4);
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < kPairs; ++i)
            sum += FixedDiv(a[size_t(i)], b[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}
BENCHMARK(FixedDivide);

void PlainDivide(benchmark::State& state)
{
    const std::vector<int32_t> a = Operands(3), b = Operands(4);
    for (auto _ : state) {
        int32_t sum = 0;
        // The dividend is scaled up first to keep the fraction: 1.5 / 0.5 is 98304 * 65536 / 32768
        // = 196608, or 3.0.
        for (int i = 0; i < kPairs; ++i)
            sum += int32_t((int64_t(a[size_t(i)]) * 65536) / b[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}
BENCHMARK(PlainDivide);

} // namespace

BENCHMARK_MAIN();
