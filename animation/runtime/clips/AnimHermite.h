#pragma once
// The cubic Hermite blend of one key span shared by animation channels and gait tracks:
// value = y0·h00 + y1·h01 + m0·h10 + m1·h11, with the outgoing tangent of k0 and the incoming
// tangent of k1 chosen by their modes (0 automatic from the neighbours, 1 linear, 2 flat,
// 3 explicit slope times the span length). Spans that cross the loop point are measured from
// 0 or to the period.

#include "animation/runtime/clips/AnimFormat.h"

struct HermiteSpan
{
    float f0 = 0, f1 = 0, fp = 0, fn = 0, period = 0;
    float h00 = 0, h01 = 0, h10 = 0, h11 = 0;

    // Sets the frames and the weights at blend parameter t.
    void Set(float frame0, float frame1, float framePrev, float frameNext, float periodLength, float t)
    {
        f0 = frame0;
        f1 = frame1;
        fp = framePrev;
        fn = frameNext;
        period = periodLength;
        const float t2 = t * t, t3 = t2 * t;
        h00 = 1.0f - 3.0f * t2 + 2.0f * t3;
        h01 = 3.0f * t2 - 2.0f * t3;
        h10 = t - 2.0f * t2 + t3;
        h11 = t3 - t2;
    }

    // An automatic tangent over neighbours that sit on one frame is flat.
    float Scalar(float y0, float y1, float yp, float yn, const AnimTangent& t0, const AnimTangent& t1) const
    {
        const float d0 = f0 <= f1 ? f1 - f0 : f1;
        const float dp = fp <= f0 ? f0 - fp : period - fp;
        const float d1 = f0 <= f1 ? f1 - f0 : period - f0;
        const float dn = f1 <= fn ? fn - f1 : fn;
        float m0 = 0.0f;
        switch (t0.outMode & 3u)
        {
        case 0: m0 = d0 + dp != 0.0f ? (y1 - yp) / (d0 + dp) * d0 : 0.0f; break;
        case 1: m0 = y1 - y0; break;
        case 3: m0 = t0.outSlope * d0; break;
        default: break;
        }
        float m1 = 0.0f;
        switch (t1.inMode & 3u)
        {
        case 0: m1 = dn + d1 != 0.0f ? (yn - y0) / (dn + d1) * d1 : 0.0f; break;
        case 1: m1 = y1 - y0; break;
        case 3: m1 = t1.inSlope * d1; break;
        default: break;
        }
        return y0 * h00 + y1 * h01 + m0 * h10 + m1 * h11;
    }
};
