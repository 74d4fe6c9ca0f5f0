#include "graphics/world/CubeFaceRect.h"

namespace {

// The axis group reached across a u edge and across a v edge, per group (0 z, 1 x, 2 y).
constexpr int32_t kAcrossU[3] = {1, 2, 0};
constexpr int32_t kAcrossV[3] = {2, 0, 1};

// A rectangle can need at most one move per axis direction; more means it is not a strip.
constexpr int32_t kMaxMoves = 4;

bool OnFace(int32_t a, int32_t v) { return (uint32_t(v) & ~uint32_t(a - 1)) == 0; }

// (a - vmax, umin, a - vmin, umax)
void Turn(int32_t a, CubeFaceRect& r)
{
    const CubeFaceRect o = r;
    r.umin = a - o.vmax;
    r.vmin = o.umin;
    r.umax = a - o.vmin;
    r.vmax = o.umax;
}

// (vmin, a - umax, vmax, a - umin)
void TurnBack(int32_t a, CubeFaceRect& r)
{
    const CubeFaceRect o = r;
    r.umin = o.vmin;
    r.vmin = a - o.umax;
    r.umax = o.vmax;
    r.vmax = a - o.umin;
}

int32_t Wrap(int32_t a, CubeFaceRect& r, int32_t depth)
{
    if (r.face < 0 || r.face > 5 || depth >= kMaxMoves)
        return 0;
    const int32_t g = r.face / 2;
    const int32_t s = r.face & 1;
    if (r.umin < 0 || r.umin >= a) {
        const bool below = r.umin < 0;
        const int32_t shift = below ? a : -a;
        r.umin += shift;
        r.umax += shift;
        r.face = 2 * kAcrossU[g] + (below ? 1 - s : s);
        if ((s == 0) == below)
            Turn(a, r);
        else
            TurnBack(a, r);
        return OnFace(a, r.umin) ? 1 : 1 + Wrap(a, r, depth + 1);
    }
    if (r.vmin < 0 || r.vmin >= a) {
        const bool below = r.vmin < 0;
        const int32_t shift = below ? a : -a;
        r.vmin += shift;
        r.vmax += shift;
        r.face = 2 * kAcrossV[g] + (below ? 1 : 0);
        if (s == 0)
            Turn(a, r);
        else
            TurnBack(a, r);
        return 1;
    }
    return 0;
}

} // namespace

int32_t WrapCubeFaceRect(int32_t a, CubeFaceRect& rect) { return Wrap(a, rect, 0); }

int32_t SplitCubeFaceRect(int32_t a, const CubeFaceRect& r, CubeFaceRect out[5])
{
    out[0] = r;
    if (OnFace(a, r.umin) && OnFace(a, r.vmin) && OnFace(a, r.umax) && OnFace(a, r.vmax))
        return 1;
    CubeFaceRect& c = out[0];
    if (c.umin < 0)
        c.umin = 0;
    if (c.vmin < 0)
        c.vmin = 0;
    if (c.umax > a)
        c.umax = a;
    if (c.vmax > a)
        c.vmax = a;
    int32_t n = 1;
    auto strip = [&](int32_t umin, int32_t vmin, int32_t umax, int32_t vmax) {
        out[n] = {r.face, umin, vmin, umax, vmax};
        WrapCubeFaceRect(a, out[n]);
        ++n;
    };
    if (c.umin != r.umin)
        strip(r.umin, c.vmin, 0, c.vmax);
    if (c.umax != r.umax)
        strip(a, c.vmin, r.umax, c.vmax);
    if (c.vmin != r.vmin)
        strip(c.umin, r.vmin, c.umax, 0);
    if (c.vmax != r.vmax)
        strip(c.umin, a, c.umax, r.vmax);
    return n;
}
