#include "graphics/objects/game_components/VolumeSlicer.h"

#include <algorithm>
#include <cmath>

namespace GameComponents
{

const uint8_t cVolumeSlicer::kNeighbours[8][3] = {{1, 2, 4}, {0, 5, 3}, {0, 3, 6}, {1, 7, 2},
                                                   {0, 6, 5}, {1, 4, 7}, {2, 7, 4}, {3, 5, 6}};

namespace
{

struct RingEdge
{
    uint8_t mFrom;
    uint8_t mTo;
};

double Dot(const float a[3], const float b[3])
{
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

// The edges from corner c to its neighbours not yet passed, in c's cyclic order starting
// after the neighbour from.
void LeavingEdges(uint8_t c, int from, const bool passed[8], std::vector<RingEdge>& out)
{
    const uint8_t* n = cVolumeSlicer::kNeighbours[c];
    int start = 0;
    for (int i = 0; i < 3; ++i)
        if (n[i] == from)
            start = i + 1;
    for (int k = 0; k < 3; ++k) {
        const uint8_t to = n[(start + k) % 3];
        if (!passed[to])
            out.push_back({c, to});
    }
}

} // namespace

void cVolumeSlicer::Slice(const VolumeCorner corners[8], const float view[3], const float anchor[3], float spacing,
                          std::vector<SliceVertex>& vertices, std::vector<int32_t>& sizes)
{
    vertices.clear();
    sizes.clear();
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return;
    double depth[8];
    for (int c = 0; c < 8; ++c) {
        depth[c] = Dot(corners[c].mPosition, view);
        if (!std::isfinite(depth[c]))
            return;
    }
    const double anchorDepth = Dot(anchor, view);
    if (!std::isfinite(anchorDepth))
        return;
    // Farthest first; ties keep the lower index.
    uint8_t order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::stable_sort(order, order + 8, [&](uint8_t a, uint8_t b) { return depth[a] > depth[b]; });
    const double farthest = depth[order[0]];
    const double nearest = depth[order[7]];
    const double step = double(spacing);
    const double first = std::floor((farthest - anchorDepth) / step);

    bool passed[8] = {};
    passed[order[0]] = true;
    int next = 1;
    std::vector<RingEdge> ring;
    LeavingEdges(order[0], -1, passed, ring);
    std::vector<RingEdge> replacement;
    std::vector<RingEdge> rebuilt;

    for (double k = first;; k -= 1.0) {
        const double plane = anchorDepth + k * step;
        if (plane < nearest)
            break;
        // Pass every corner at or above the plane, one after another in depth order.
        while (next < 8 && depth[order[next]] >= plane) {
            const uint8_t c = order[next++];
            passed[c] = true;
            // The ring edges that end at c, and where the first of them sits.
            int ending = 0, firstAt = -1;
            for (size_t i = 0; i < ring.size(); ++i)
                if (ring[i].mTo == c) {
                    ++ending;
                    if (firstAt < 0)
                        firstAt = int(i);
                }
            if (ending == 0)
                continue;
            // Two ending edges sitting at both ends of the ring are a cyclic pair: the later one
            // leads.
            if (ending == 2 && firstAt == 0 && ring.back().mTo == c)
                firstAt = int(ring.size()) - 1;
            replacement.clear();
            LeavingEdges(c, ring[size_t(firstAt)].mFrom, passed, replacement);
            rebuilt.clear();
            const size_t n = ring.size();
            for (size_t step2 = 0; step2 < n; ++step2) {
                const RingEdge& e = ring[(size_t(firstAt) + step2) % n];
                if (step2 == 0)
                    rebuilt.insert(rebuilt.end(), replacement.begin(), replacement.end());
                if (e.mTo != c)
                    rebuilt.push_back(e);
            }
            ring.swap(rebuilt);
        }
        if (ring.size() < 3)
            break;
        if (vertices.size() + ring.size() > kMaxVertices)
            break;
        for (const RingEdge& e : ring) {
            const double span = depth[e.mFrom] - depth[e.mTo];
            const double t = span != 0.0 ? std::clamp((depth[e.mFrom] - plane) / span, 0.0, 1.0) : 0.0;
            const VolumeCorner& a = corners[e.mFrom];
            const VolumeCorner& b = corners[e.mTo];
            SliceVertex v;
            for (int i = 0; i < 3; ++i) {
                v.mPosition[i] = float(a.mPosition[i] + (double(b.mPosition[i]) - a.mPosition[i]) * t);
                v.mTexture[i] = float(a.mTexture[i] + (double(b.mTexture[i]) - a.mTexture[i]) * t);
            }
            vertices.push_back(v);
        }
        sizes.push_back(int32_t(ring.size()));
    }
}

} // namespace GameComponents
