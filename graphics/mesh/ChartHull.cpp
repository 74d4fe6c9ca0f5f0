// Outline helpers of the chart projection: angular sort, convex hull, extreme points and the
// rotating-calipers search for the smallest enclosing rectangle.

#include "graphics/mesh/ChartBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace {

float Cross(const ChartPoint& o, const ChartPoint& a, const ChartPoint& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

} // namespace

void SortByAngle(std::vector<ChartPoint>& points)
{
    if (points.size() < 2)
        return;
    size_t pivot = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i][0] < points[pivot][0])
            pivot = i;
    std::swap(points[0], points[pivot]);
    const ChartPoint p = points[0];
    // Every other point lies at or right of the pivot, so its angle is in [-90, 90] degrees:
    // ordering by angle is the counter-clockwise order. Points on the pivot come first.
    auto key = [&p](const ChartPoint& a) {
        const float dx = a[0] - p[0], dy = a[1] - p[1];
        return dx == 0 && dy == 0 ? -10.0f : std::atan2(dy, dx);
    };
    std::sort(points.begin() + 1, points.end(),
              [&key](const ChartPoint& a, const ChartPoint& b) { return key(a) < key(b); });
}

void ConvexHull(std::vector<ChartPoint>& points)
{
    const size_t n = points.size();
    std::vector<ChartPoint> stack;
    stack.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        stack.push_back(points[i]);
        const ChartPoint& next = points[(i + 1) % n];
        while (stack.size() >= 2 && Cross(stack[stack.size() - 2], stack.back(), next) < 0)
            stack.pop_back();
    }
    points = std::move(stack);
}

std::array<int32_t, 4> ExtremePoints(const std::vector<ChartPoint>& points)
{
    std::array<int32_t, 4> out{0, 0, 0, 0};
    if (points.size() < 2)
        return out;
    for (size_t i = 1; i < points.size(); ++i) {
        const int32_t k = int32_t(i);
        if (points[i][0] < points[size_t(out[0])][0])
            out[0] = k;
        if (points[i][1] < points[size_t(out[1])][1])
            out[1] = k;
        if (points[i][0] > points[size_t(out[2])][0])
            out[2] = k;
        if (points[i][1] > points[size_t(out[3])][1])
            out[3] = k;
    }
    return out;
}

ChartPoint MinAreaRectangle(const std::vector<ChartPoint>& hull, const std::array<int32_t, 4>& extremes)
{
    ChartPoint result{1, 0};
    const size_t n = hull.size();
    if (n < 2)
        return result;
    // Calipers in their order: smallest x, largest x, smallest y, largest y.
    size_t at[4] = {size_t(extremes[0]) % n, size_t(extremes[2]) % n, size_t(extremes[1]) % n,
                    size_t(extremes[3]) % n};
    const float h = std::max(hull[at[1]][0] - hull[at[0]][0], hull[at[3]][1] - hull[at[2]][1]);
    const float shortest = 0.0001f * h;
    // All boundary points on one spot (or no edge long enough to follow): no turn at all.
    bool anyEdge = false;
    for (size_t i = 0; i < n && !anyEdge; ++i) {
        const ChartPoint& a = hull[i];
        const ChartPoint& b = hull[(i + 1) % n];
        anyEdge = std::hypot(b[0] - a[0], b[1] - a[1]) > shortest;
    }
    if (!anyEdge)
        return result;

    ChartPoint d1{1, 0}, d2{0, 1};
    float best = FLT_MAX;
    // Each caliper passes every hull point at most once per quarter turn; the bound only
    // guards against rounding keeping d1.x positive.
    for (size_t step = 0; step < 8 * n + 16; ++step) {
        const ChartPoint dir[4] = {{-d2[0], -d2[1]}, {d2[0], d2[1]}, {d1[0], d1[1]}, {-d1[0], -d1[1]}};
        ChartPoint edge[4];
        bool moved = false;
        for (int c = 0; c < 4; ++c) {
            const ChartPoint& a = hull[at[c]];
            const ChartPoint& b = hull[(at[c] + 1) % n];
            const float ex = b[0] - a[0], ey = b[1] - a[1];
            const float length = std::sqrt(ex * ex + ey * ey);
            if (!(length > shortest)) {
                at[c] = (at[c] + 1) % n;
                moved = true;
                break;
            }
            edge[c] = {ex / length, ey / length};
        }
        if (moved)
            continue;
        int chosen = 0;
        float most = -FLT_MAX;
        for (int c = 0; c < 4; ++c) {
            const float d = edge[c][0] * dir[c][0] + edge[c][1] * dir[c][1];
            if (d >= most) {
                most = d;
                chosen = c;
            }
        }
        const ChartPoint& e = edge[chosen];
        switch (chosen) {
        case 0: d1 = {-e[1], e[0]}; break;
        case 1: d1 = {e[1], -e[0]}; break;
        case 2: d1 = e; break;
        default: d1 = {-e[0], -e[1]}; break;
        }
        d2 = {-d1[1], d1[0]};
        const float v = (hull[at[1]][0] - hull[at[0]][0]) * d1[0] + (hull[at[1]][1] - hull[at[0]][1]) * d1[1];
        const float w = (hull[at[3]][0] - hull[at[2]][0]) * d2[0] + (hull[at[3]][1] - hull[at[2]][1]) * d2[1];
        if (v * w < best) {
            best = v * w;
            result = w <= v ? d2 : d1;
        }
        at[chosen] = (at[chosen] + 1) % n;
        if (!(d1[0] > 0))
            break;
    }
    return result;
}
