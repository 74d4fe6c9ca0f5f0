// Packing the texture charts into one atlas: every box is padded by the margin and turned so it
// is at least as tall as wide; shelves about the atlas width are filled tallest chart first; each
// pair of shelves is nested, the lower one reversed and the upper one hanging from the pair's
// top as low as the two shelves' charts allow; the layout is scaled uniformly into [0, 1]^2.

#include "Core/AxlKernel/memory/InlineVector.h"
#include "skinner/SkinMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Skinner {

namespace {

struct ChartShelf
{
    tInlineVector<cSkinChart*, 16> mCharts;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mOffset = 0.0f;

    void Add(cSkinChart* chart)
    {
        mCharts.push_back(chart);
        mWidth += chart->mUMax - chart->mUMin;
        mHeight = std::max(mHeight, chart->mVMax - chart->mVMin);
    }
};

inline float BoxWidth(const cSkinChart* c)
{
    return c->mUMax - c->mUMin;
}
inline float BoxHeight(const cSkinChart* c)
{
    return c->mVMax - c->mVMin;
}

// The lowest the upper shelf B can hang over the reversed lower shelf A (H, at most 0).
float NestShelves(ChartShelf& a, const ChartShelf& b)
{
    std::reverse(a.mCharts.begin(), a.mCharts.end());
    const float g = a.mHeight + b.mHeight;
    float h = -g;
    size_t ia = 0, ib = 0;
    float usedA = 0.0f, usedB = 0.0f;
    while (ia < a.mCharts.size() && ib < b.mCharts.size())
    {
        const cSkinChart* k = a.mCharts[ia];
        const cSkinChart* j = b.mCharts[ib];
        h = std::max(h, BoxHeight(k) + BoxHeight(j) - g);
        const float leftK = BoxWidth(k) - usedA, leftJ = BoxWidth(j) - usedB;
        if (leftJ > leftK)
        {
            usedB += leftK;
            ++ia;
            usedA = 0.0f;
        }
        else if (leftK > leftJ)
        {
            usedA += leftJ;
            ++ib;
            usedB = 0.0f;
        }
        else
        {
            ++ia;
            ++ib;
            usedA = usedB = 0.0f;
        }
    }
    return h;
}

} // namespace

void cSkinMesh::PackCharts(float margin)
{
    if (mCharts.empty())
        return;
    double area = 0.0;
    for (cSkinChart* c : mCharts)
    {
        c->mUMin -= margin;
        c->mUMax += margin;
        c->mVMin -= margin;
        c->mVMax += margin;
        area += double(BoxWidth(c)) * double(BoxHeight(c));
        if (BoxHeight(c) < BoxWidth(c))
        {
            c->mFlags ^= cSkinChart::kFlagQuarterTurn;
            std::swap(c->mUMin, c->mVMin);
            std::swap(c->mUMax, c->mVMax);
        }
    }
    const float w = float(std::sqrt(area));
    std::vector<cSkinChart*> work(mCharts.begin(), mCharts.end());
    // A box of no number (a part of no finite size) sorts last, so the order stays strict.
    auto sortHeight = [](const cSkinChart* c) {
        const float h = BoxHeight(c);
        return std::isnan(h) ? -std::numeric_limits<float>::infinity() : h;
    };
    std::sort(work.begin(), work.end(),
              [&](const cSkinChart* a, const cSkinChart* b) { return sortHeight(a) > sortHeight(b); });

    const float limit = 1.1f * w;
    std::vector<ChartShelf> shelves(1);
    for (size_t i = 0; i < work.size(); ++i)
    {
        cSkinChart* c = work[i];
        if (!c)
            continue;
        for (;;)
        {
            ChartShelf& shelf = shelves.back();
            // An empty shelf takes any chart, so a layout of no area cannot open shelves forever.
            if (BoxWidth(c) + shelf.mWidth < limit || shelf.mCharts.size() == 0)
            {
                shelf.Add(c);
                break;
            }
            for (size_t j = i + 1; j < work.size(); ++j)
            {
                if (work[j] && BoxWidth(work[j]) + shelf.mWidth < limit)
                {
                    shelf.Add(work[j]);
                    work[j] = nullptr;
                }
            }
            shelves.emplace_back();
        }
    }

    float atlasWidth = 0.0f, atlasHeight = 0.0f;
    std::vector<float> pairHeight(shelves.size() / 2);
    for (size_t k = 0; 2 * k + 1 < shelves.size(); ++k)
    {
        ChartShelf& a = shelves[2 * k];
        ChartShelf& b = shelves[2 * k + 1];
        const float h = NestShelves(a, b);
        b.mOffset = h;
        pairHeight[k] = std::max(a.mHeight, a.mHeight + b.mHeight + h);
        atlasWidth = std::max(atlasWidth, std::max(a.mWidth, b.mWidth));
        atlasHeight += pairHeight[k];
    }
    if (shelves.size() % 2 == 1)
    {
        atlasWidth = std::max(atlasWidth, shelves.back().mWidth);
        atlasHeight += shelves.back().mHeight;
    }
    const float side = std::max(atlasHeight, atlasWidth);
    const float scale = side > 0.0f ? 1.0f / side : 1.0f;

    std::vector<int32_t> uvIndices;
    float y = 0.0f, pairStart = 0.0f;
    for (size_t s = 0; s < shelves.size(); ++s)
    {
        const ChartShelf& shelf = shelves[s];
        float x = 0.0f;
        for (cSkinChart* c : shelf.mCharts)
        {
            const float dx = x - c->mUMin;
            float dy = y - c->mVMin;
            if (s % 2 == 1)
                dy = (shelf.mHeight - BoxHeight(c)) + shelf.mOffset + dy;
            uvIndices.clear();
            for (int32_t t : c->mTriangles)
            {
                for (int32_t k = 3 * t; k < 3 * t + 3; ++k)
                {
                    const int32_t uv = mCornerUv[size_t(k)];
                    if (uv >= 0 && size_t(uv) < mUvs.size())
                        uvIndices.push_back(uv);
                }
            }
            std::sort(uvIndices.begin(), uvIndices.end());
            uvIndices.erase(std::unique(uvIndices.begin(), uvIndices.end()), uvIndices.end());
            const bool turned = (c->mFlags & cSkinChart::kFlagQuarterTurn) != 0;
            auto move = [&](float& u, float& v) {
                if (turned)
                {
                    const float ou = u;
                    u = c->mUMin + c->mUMax - v;
                    v = ou;
                }
                u = (u + dx) * scale;
                v = (v + dy) * scale;
            };
            for (int32_t i : uvIndices)
                move(mUvs[size_t(i)].x, mUvs[size_t(i)].y);
            for (SkinChartExtraUv& extra : c->mExtraUvs)
                move(extra.mU, extra.mV);
            c->mFlags &= ~int32_t(cSkinChart::kFlagQuarterTurn);
            x += BoxWidth(c);
            c->mUMin = (c->mUMin + dx) * scale;
            c->mUMax = (c->mUMax + dx) * scale;
            c->mVMin = (c->mVMin + dy) * scale;
            c->mVMax = (c->mVMax + dy) * scale;
        }
        if (s % 2 == 0)
        {
            pairStart = y;
            y += shelf.mHeight;
            if (s + 1 == shelves.size())
                pairStart = y;
        }
        else
        {
            y = pairStart + pairHeight[s / 2];
        }
    }
}

} // namespace Skinner
