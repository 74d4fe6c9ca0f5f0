#include "graphics/objects/game_components/VolumeSlicer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// The ring of cut edges: at most the twelve edges of the box.
struct Ring
{
    RingEdge mEdges[12];
    uint32_t mSize = 0;

    void Push(RingEdge edge)
    {
        if (mSize < 12)
            mEdges[mSize++] = edge;
    }
};

double Dot(const float a[3], const float b[3])
{
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

// The edges from corner c to its neighbours not yet passed, in c's cyclic order starting
// after the neighbour from.
void LeavingEdges(uint8_t c, int from, const bool passed[8], Ring& out)
{
    const uint8_t* n = cVolumeSlicer::kNeighbours[c];
    int start = 0;
    for (int i = 0; i < 3; ++i)
        if (n[i] == from)
            start = i + 1;
    for (int k = 0; k < 3; ++k) {
        const uint8_t to = n[(start + k) % 3];
        if (!passed[to])
            out.Push({c, to});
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
    Ring ring;
    LeavingEdges(order[0], -1, passed, ring);
    Ring replacement;
    Ring rebuilt;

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
            for (uint32_t i = 0; i < ring.mSize; ++i)
                if (ring.mEdges[i].mTo == c) {
                    ++ending;
                    if (firstAt < 0)
                        firstAt = int(i);
                }
            if (ending == 0)
                continue;
            // Two ending edges sitting at both ends of the ring are a cyclic pair: the later one
            // leads.
            if (ending == 2 && firstAt == 0 && ring.mEdges[ring.mSize - 1].mTo == c)
                firstAt = int(ring.mSize) - 1;
            replacement.mSize = 0;
            LeavingEdges(c, ring.mEdges[firstAt].mFrom, passed, replacement);
            rebuilt.mSize = 0;
            for (uint32_t r = 0; r < replacement.mSize; ++r)
                rebuilt.Push(replacement.mEdges[r]);
            const uint32_t n = ring.mSize;
            for (uint32_t i = 0; i < n; ++i) {
                const RingEdge& e = ring.mEdges[(uint32_t(firstAt) + i) % n];
                if (e.mTo != c)
                    rebuilt.Push(e);
            }
            ring = rebuilt;
        }
        if (ring.mSize < 3)
            break;
        if (vertices.size() + ring.mSize > kMaxVertices)
            break;
        for (uint32_t r = 0; r < ring.mSize; ++r) {
            const RingEdge& e = ring.mEdges[r];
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
        sizes.push_back(int32_t(ring.mSize));
    }
}

} // namespace GameComponents
