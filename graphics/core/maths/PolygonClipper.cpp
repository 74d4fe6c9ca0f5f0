/*
 * Passes vertices one at a time through a y stage and an x stage, with no polygon stored in
 * between. Each stage keeps just the vertex it saw last and works on the edge from that one to the
 * new one, so vertices must arrive in polygon order. ClipPolygon drives the y stage, and
 * ClipCrossing makes the vertices on the clip edges.
 */
#include "graphics/core/maths/PolygonClipper.h"

#include <cmath>

namespace {

struct cClipper
{
    const ClipRect& mRect;
    ClipVertex* mpOut;
    uint32_t mCapacity;
    uint32_t mCount = 0;
    ClipVertex mPrevious[2];

    // Counts even when nothing is stored, which is how the returned count can exceed the capacity.
    void Emit(const ClipVertex& v)
    {
        if (mCount < mCapacity)
            mpOut[mCount] = v;
        ++mCount;
    }

    static float Axis(const ClipVertex& v, int axis) { return axis == 0 ? v.mX : v.mY; }

    // Stage of one axis; axis 1 (y) feeds axis 0 (x), which feeds the output.
    void Stage(int axis, const ClipVertex& q)
    {
        const float lo = axis == 0 ? mRect.mX0 : mRect.mY0;
        const float hi = axis == 0 ? mRect.mX1 : mRect.mY1;
        const ClipVertex p = mPrevious[axis];
        const float pa = Axis(p, axis);
        const float qa = Axis(q, axis);
        // cross is called only with p and q on different sides of k, or p on it, so the divisor is
        // not zero and t lies in 0 to 1. From 4 to -4 with k = 0, t is 4 / 8 = 0.5.
        auto cross = [&](float k) { Next(axis, ClipCrossing(p, q, (pa - k) / (pa - qa))); };
        if (qa < lo)
        {
            if (pa > hi)
                cross(hi);
            else if (pa >= lo)
                cross(lo);
        }
        else if (qa > hi)
        {
            if (pa < lo)
                cross(lo);
            else if (pa <= hi)
                cross(hi);
        }
        else
        {
            if (pa < lo)
                cross(lo);
            else if (pa > hi)
                cross(hi);
            // The crossing goes out before q, keeping the output in the order of travel along the
            // edge.
            Next(axis, q);
        }
        mPrevious[axis] = q;
    }

    void Next(int axis, const ClipVertex& v)
    {
        if (axis == 1)
            Stage(0, v);
        else
            Emit(v);
    }
};

} // namespace

ClipVertex ClipCrossing(const ClipVertex& p, const ClipVertex& q, float t)
{
    ClipVertex r;
    r.mX = p.mX + (q.mX - p.mX) * t;
    r.mY = p.mY + (q.mY - p.mY) * t;
    r.mU = p.mU + (q.mU - p.mU) * t;
    r.mV = p.mV + (q.mV - p.mV) * t;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int32_t a = int32_t((p.mColor >> shift) & 0xFFu);
        const int32_t b = int32_t((q.mColor >> shift) & 0xFFu);
        // Truncation is towards zero, so a falling channel rounds up: 10 to 5 at t = 0.5 gives 10
        // - 2 = 8. With t in 0 to 1 the result stays between a and b.
        const int32_t c = a + int32_t(std::trunc(float(b - a) * t));
        colour |= (uint32_t(c) & 0xFFu) << shift;
    }
    r.mColor = colour;
    return r;
}

// out must not overlap vertices, because output is written while later input is still to be read.
uint32_t ClipPolygon(const ClipRect& rect, const ClipVertex* vertices, uint32_t count, ClipVertex* out,
                     uint32_t capacity)
{
    if (!vertices || count == 0)
        return 0;
    // A null out is treated as capacity 0, so the call then only counts.
    cClipper clipper{rect, out, out ? capacity : 0, 0, {vertices[count - 1], vertices[count - 1]}};
    for (uint32_t i = 0; i < count; ++i)
        clipper.Stage(1, vertices[i]);
    const float lastY = vertices[count - 1].mY;
    if (lastY < rect.mY0 || lastY > rect.mY1)
        clipper.Stage(1, vertices[0]);
    return clipper.mCount;
}
