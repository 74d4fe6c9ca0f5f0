/*
 * Packs charts into the unit square and writes the result straight into the meshes' texture set 1.
 * SetMeshes has to run before AddChart, which checks a chart's mesh index against the arrays
 * gathered there. Pack scales and sorts the charts, then Rasterise leaves column profiles in a
 * chart that the two placement functions compare with the shared skyline mHeights. Scaling changes
 * coordinates, hull and box together, so they stay in step across attempts; the atlas offset is
 * added once at the end.
 */
#include "graphics/mesh/SkylinePacker.h"

#include "graphics/mesh/MeshYield.h"

#include "app/kernel/render/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t G = SkylinePacker::kGrid;

// A grid coordinate as a cell number; NaN and far-off values are held inside a range that
// can only fail placement.
int32_t Cell(float value)
{
    if (!(value == value))
        return 0;
    // Casting a float beyond the range of int32_t is undefined; 2^20 is far above the grid's 128
    // and leaves room for the sums made with cells later.
    return int32_t(std::clamp(value, -float(1 << 20), float(1 << 20)));
}

uint32_t KeyBits(float key)
{
    uint32_t bits;
    std::memcpy(&bits, &key, 4);
    return bits;
}

} // namespace

void SkylinePacker::SetMeshes(const std::vector<cMeshData*>& meshes)
{
    mTexCoords.clear();
    for (cMeshData* mesh : meshes) {
        RefCountedArray array;
        if (mesh) {
            const RefCountedArray& found = mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2);
            if (found.mData && found.mItemSize >= 8)
                array = found;
        }
        // A mesh without a usable set still gets an empty entry, so that a chart's mMesh can index
        // this vector directly.
        mTexCoords.push_back(array);
    }
}

void SkylinePacker::AddChart(AtlasChart* chart)
{
    if (!chart || chart->mMesh < 0 || size_t(chart->mMesh) >= mTexCoords.size() ||
        !mTexCoords[size_t(chart->mMesh)].mData)
        return;
    mCharts.push_back(chart);
    mTotalWeight += chart->mWeight;
}

float* SkylinePacker::TexCoord(const AtlasChart& chart, int32_t vertex)
{
    RefCountedArray& array = mTexCoords[size_t(chart.mMesh)];
    if (vertex < 0 || uint32_t(vertex) >= array.mCount)
        return nullptr;
    return reinterpret_cast<float*>(array.At(size_t(vertex)));
}

// x is a factor for areas, so lengths take its root: 0.25 halves width and height and quarters the
// sort key.
void SkylinePacker::ScaleChart(AtlasChart& chart, float x)
{
    if (chart.mFixed)
        return;
    const float s = std::sqrt(x);
    for (int32_t v = chart.mVertexStart; v < chart.mVertexEnd; ++v)
        if (float* uv = TexCoord(chart, v)) {
            uv[0] *= s;
            uv[1] *= s;
        }
    for (ChartPoint& p : chart.mHull) {
        p[0] *= s;
        p[1] *= s;
    }
    chart.mWidth *= s;
    chart.mHeight *= s;
    chart.mSortKey *= x;
}

void SkylinePacker::Rasterise(AtlasChart& chart) const
{
    // A chart wider than the grid cannot be placed; one column past it is enough to say so.
    const float span = float(G) * chart.mWidth;
    // A width of 0.02 spans 2.56 cells and gets 3 columns. The comparison is false for NaN too,
    // which then takes the G + 1 columns that both placement functions refuse.
    const int32_t columns = span < float(G) ? Cell(std::floor(span)) + 1 : G + 1;
    chart.mBottom.assign(size_t(columns), G);
    chart.mTop.assign(size_t(columns), 0);
    chart.mMaxTop = 0;
    const size_t n = chart.mHull.size();
    for (size_t k = 0; k < n; ++k) {
        ChartPoint l = chart.mHull[k], r = chart.mHull[(k + 1) % n];
        if (!(l[0] < r[0]))
            std::swap(l, r);
        const bool rising = l[1] < r[1];
        const int32_t a = std::max(0, Cell(std::floor(float(G) * l[0])));
        const int32_t b = std::min(Cell(std::floor(float(G) * r[0])), columns - 1);
        if (std::fabs(r[0] - l[0]) < 0.0001f) {
            const float high = std::max(l[1], r[1]), low = std::min(l[1], r[1]);
            for (int32_t c = a; c <= b; ++c) {
                chart.mTop[size_t(c)] = std::max(chart.mTop[size_t(c)], Cell(std::ceil(float(G) * high)));
                chart.mBottom[size_t(c)] = std::min(chart.mBottom[size_t(c)], Cell(std::floor(float(G) * low)));
            }
            continue;
        }
        const float m = (r[1] - l[1]) / (r[0] - l[0]);
        const float offset = float(G) * (l[1] - l[0] * m);
        for (int32_t c = a; c <= b; ++c) {
            // In its first and last column the edge ends at its own end point, elsewhere at the
            // column borders. An edge from x = 2.5 to 4.2 cells uses its left point, the heights
            // at 3 and 4, then its right point.
            const float yl = c == a ? float(G) * l[1] : float(c) * m + offset;
            const float yr = c == b ? float(G) * r[1] : float(c + 1) * m + offset;
            const float up = rising ? yr : yl, down = rising ? yl : yr;
            // Rounds outwards: a piece between 3.2 and 4.6 gives bottom 3 and top 5, covering
            // cells 3 and 4.
            chart.mTop[size_t(c)] = std::max(chart.mTop[size_t(c)], Cell(std::ceil(up)));
            chart.mBottom[size_t(c)] = std::min(chart.mBottom[size_t(c)], Cell(std::floor(down)));
        }
    }
    for (size_t c = 0; c < size_t(columns); ++c) {
        chart.mMaxTop = std::max(chart.mMaxTop, chart.mTop[c]);
        // No edge lowered this column; left at G, it would let the chart sink below the skyline
        // here.
        if (chart.mBottom[c] == G)
            chart.mBottom[c] = 0;
    }
}

bool SkylinePacker::PlaceLowest(AtlasChart& chart)
{
    const int32_t columns = int32_t(chart.mTop.size());
    chart.mColumn = 0;
    chart.mRow = G;
    if (columns > G)
        return false;
    int32_t best = G, column = 0;
    for (int32_t x = 0; x + columns <= G; ++x) {
        int32_t rest = 0;
        // Finds the row at which no column of the chart cuts into the skyline. Heights 10 and 4
        // with bottoms 3 and 0 give 7 and 4, so the chart rests at row 7.
        for (int32_t k = 0; k < columns; ++k)
            rest = std::max(rest, mHeights[size_t(x + k)] - chart.mBottom[size_t(k)]);
        if (rest < best) {
            best = rest;
            column = x;
        }
    }
    chart.mColumn = column;
    chart.mRow = best;
    for (int32_t k = 0; k < columns; ++k) {
        const int32_t height = best + chart.mTop[size_t(k)];
        // A failure here leaves the columns before k raised; Pack clears the skyline before the
        // next attempt.
        if (height >= G)
            return false;
        mHeights[size_t(column + k)] = height;
    }
    return true;
}

bool SkylinePacker::PlaceLeastWaste(AtlasChart& chart)
{
    const int32_t columns = int32_t(chart.mTop.size());
    if (columns > G)
        return false;
    int64_t bestWaste = int64_t(columns) * G;
    int32_t found = -1, foundRow = 0;
    for (int32_t x = 0; x + columns <= G; ++x) {
        bool usable = true;
        int32_t highest = 0;
        int64_t sum = 0;
        for (int32_t k = 0; k < columns && usable; ++k) {
            const int32_t s = mHeights[size_t(x + k)] - chart.mBottom[size_t(k)];
            // Tests with the highest top of the whole chart, not this column's, so it can refuse a
            // spot that PlaceLowest would take.
            usable = int64_t(s) + chart.mMaxTop < G;
            highest = std::max(highest, s);
            sum += s;
        }
        if (!usable)
            continue;
        // The cells left empty under the chart: with s of 7 and 4 the row is 7 and the waste 2 * 7
        // - 11 = 3.
        const int64_t waste = int64_t(columns) * highest - sum;
        if (waste < bestWaste) {
            bestWaste = waste;
            found = x;
            foundRow = highest;
        }
    }
    if (found < 0)
        return false;
    chart.mColumn = found;
    chart.mRow = foundRow;
    for (int32_t k = 0; k < columns; ++k)
        mHeights[size_t(found + k)] = foundRow + chart.mTop[size_t(k)];
    return true;
}

int32_t SkylinePacker::Pack(uint32_t rule)
{
    float boxes = 0;
    // Dividing by this sum makes the scaled boxes add up to kFill. Two charts of equal weight with
    // box areas 1 and 0.25 give 0.625; both get the factor 0.5 * 0.85 / 0.625 = 0.68, so their
    // areas become 0.68 and 0.17, together 0.85.
    for (const AtlasChart* chart : mCharts)
        boxes += chart->mWeight / mTotalWeight * chart->mWidth * chart->mHeight;
    // Nothing to share out (no weight or no extent) leaves the charts at their size.
    if (mTotalWeight > 0 && boxes > 0 && std::isfinite(boxes))
        for (AtlasChart* chart : mCharts)
            ScaleChart(*chart, chart->mWeight / mTotalWeight * kFill / boxes);

    // Non-negative floats order like their bits, so the charts of smallest area are placed first.
    // Comparing integers also keeps the ordering strict when a key is NaN, which std::sort depends
    // on.
    std::sort(mCharts.begin(), mCharts.end(),
              [](const AtlasChart* a, const AtlasChart* b) { return KeyBits(a->mSortKey) < KeyBits(b->mSortKey); });

    const size_t cells = size_t(G) * size_t(G);
    for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
        std::fill(mHeights.begin(), mHeights.end(), 0);
        bool failed = false;
        for (size_t j = 0; j < mCharts.size() && !failed; ++j) {
            AtlasChart& chart = *mCharts[j];
            if (chart.mFixed || j >= cells)
                continue;
            Rasterise(chart);
            const bool placed = rule ? PlaceLeastWaste(chart) : PlaceLowest(chart);
            if (placed)
                chart.mPlaced = true;
            failed = !placed;
        }
        MeshYield();
        if (!failed)
            break;
        // 0.95 is an area factor, so lengths shrink to about 0.975 of themselves. The profiles no
        // longer match after this and are rasterised again in the next attempt.
        for (AtlasChart* chart : mCharts)
            ScaleChart(*chart, kShrink);
    }

    int32_t unplaced = 0;
    const float h = 1.0f / float(G);
    for (size_t j = 0; j < mCharts.size(); ++j) {
        AtlasChart& chart = *mCharts[j];
        const bool zero = chart.mFixed || j >= cells || !chart.mPlaced;
        if (!chart.mFixed && j < cells && !chart.mPlaced)
            ++unplaced;
        if (zero) {
            for (int32_t v = chart.mVertexStart; v < chart.mVertexEnd; ++v)
                if (float* uv = TexCoord(chart, v))
                    uv[0] = uv[1] = 0;
            continue;
        }
        const float ox = float(chart.mColumn) * h, oy = float(chart.mRow) * h;
        // A chart thinner than a cell is stretched to one cell (one without extent stays).
        const float sv = chart.mHeight > 0 && chart.mHeight < h ? h / chart.mHeight : 1.0f;
        const float su = chart.mWidth > 0 && chart.mWidth < h ? h / chart.mWidth : 1.0f;
        for (int32_t v = chart.mVertexStart; v < chart.mVertexEnd; ++v)
            if (float* uv = TexCoord(chart, v)) {
                const float u = uv[0] * su, w = uv[1] * sv;
                uv[0] = 1.0f - (u + ox);
                uv[1] = -(w + oy);
            }
        for (ChartPoint& p : chart.mHull) {
            p[0] += ox;
            p[1] += oy;
        }
    }
    return unplaced;
}
