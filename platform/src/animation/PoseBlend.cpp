/*
 * Blends blocks of quaternions and floats, either two blocks of one layout or two poses whose
 * channel counts differ. Values are reached by index through small helpers that copy bytes, so
 * blocks need no particular alignment. InterpolateRotation picks the shorter arc itself, whereas
 * BlendPoses takes the signs as they come and leaves that choice to flips. No weight is clamped,
 * so t outside 0 to 1 extrapolates.
 */
#include "platform/src/animation/PoseBlend.h"

#include "platform/src/collision/VectorMath.h"

#include <cmath>
#include <cstring>

namespace tz::anim {

namespace {

float Dot4(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

void LoadQ(float q[4], const void* block, uint32_t i) { std::memcpy(q, static_cast<const uint8_t*>(block) + 16 * i, 16); }
void StoreQ(void* block, uint32_t i, const float q[4]) { std::memcpy(static_cast<uint8_t*>(block) + 16 * i, q, 16); }
// Scalars begin after the rotations, so the count passed must be that of the block's own layout:
// with 2 rotations, scalar 1 is at byte 36.
float LoadS(const void* block, uint32_t rotations, uint32_t i)
{
    float v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + 16 * rotations + 4 * i, 4);
    return v;
}
void StoreS(void* block, uint32_t rotations, uint32_t i, float v)
{
    std::memcpy(static_cast<uint8_t*>(block) + 16 * rotations + 4 * i, &v, 4);
}

} // namespace

void InterpolateRotation(float out[4], const float aIn[4], const float b[4], float t)
{
    // The copies let out share storage with an input and let a change sign without touching the
    // caller's value.
    float a[4] = {aIn[0], aIn[1], aIn[2], aIn[3]};
    const float bb[4] = {b[0], b[1], b[2], b[3]};
    float d = Dot4(a, bb);
    // q and -q are the same rotation, so negating a swaps the long arc for the shorter one and
    // leaves d at zero or more.
    if (d < 0) {
        for (float& c : a)
            c = -c;
        d = -d;
    }
    float r[4];
    // The limit is the cosine of 5 degrees. Close to 1, sin theta nears zero and a dot product
    // rounded past 1 has no acos; the linear path avoids both.
    if (d > 0.9961947f) {
        if (Dot4(a, bb) > 0)
            for (int i = 0; i < 4; ++i)
                r[i] = a[i] + (bb[i] - a[i]) * t;
        else
            for (int i = 0; i < 4; ++i)
                r[i] = a[i] - (a[i] + bb[i]) * t;
        const float l = Dot4(r, r);
        // A zero-length sum gives a zero quaternion instead of a division by zero.
        const float s = l > 0 ? tz::collision::RsqrtEstimate(l) : 0.0f;
        for (int i = 0; i < 4; ++i)
            out[i] = r[i] * s;
        return;
    }
    // theta lies between 5 and 90 degrees here, so st is at least about 0.087. At 90 degrees and t
    // 0.5 both weights are about 0.707.
    const float theta = std::acos(d);
    const float st = std::sin(theta);
    const float wb = std::sin(t * theta) / st;
    const float wa = std::sin((1.0f - t) * theta) / st;
    for (int i = 0; i < 4; ++i)
        out[i] = wb * bb[i] + wa * a[i];
}

void InterpolateValues(void* out, const void* a, const void* b, uint32_t layout, float t)
{
    const uint32_t rotations = LayoutRotations(layout), scalars = LayoutScalars(layout);
    for (uint32_t i = 0; i < rotations; ++i) {
        float qa[4], qb[4], r[4];
        LoadQ(qa, a, i);
        LoadQ(qb, b, i);
        InterpolateRotation(r, qa, qb, t);
        StoreQ(out, i, r);
    }
    for (uint32_t i = 0; i < scalars; ++i) {
        const float x = LoadS(a, rotations, i), y = LoadS(b, rotations, i);
        StoreS(out, rotations, i, x + t * (y - x));
    }
}

void BlendPoses(void* out, uint32_t outLayout, const void* a, uint32_t aLayout, const void* b, uint32_t bLayout,
                float t, const uint32_t* flips)
{
    const uint32_t ro = LayoutRotations(outLayout), ra = LayoutRotations(aLayout), rb = LayoutRotations(bLayout);
    const uint32_t so = LayoutScalars(outLayout), sa = LayoutScalars(aLayout), sb = LayoutScalars(bLayout);
    const uint32_t sn = so < sa ? (so < sb ? so : sb) : (sa < sb ? sa : sb);
    const uint32_t n = ro < ra ? (ro < rb ? ro : rb) : (ra < rb ? ra : rb);
    for (uint32_t i = 0; i < n; ++i) {
        float qa[4], q[4];
        LoadQ(qa, a, i);
        LoadQ(q, b, i);
        if (flips && flips[i])
            for (float& c : q)
                c = -c;
        const float d = Dot4(qa, q);
        float wa, wb;
        if (d <= -0.999f) {
            // (Nearly) opposite: the arc of about half a turn is taken along the unit
            // direction p of q perpendicular to qa (any perpendicular one when q is
            // exactly -qa), with the angle from atan2 rather than acos, and kept unit.
            float p[4], len = 0;
            for (int c = 0; c < 4; ++c) {
                // Taking qa's share out of q leaves a vector at right angles to qa, of length sin
                // theta for unit inputs, so len and d together give the angle.
                p[c] = q[c] - d * qa[c];
                len += p[c] * p[c];
            }
            len = std::sqrt(len);
            const float theta = std::atan2(len, d);
            if (len < 1e-6f) {
                // (-y, x, -w, z) has a zero dot product with (x, y, z, w) and the same length,
                // hence len = 1. theta must be taken before that, or an angle near 180 degrees
                // would come out near 135.
                const float perpendicular[4] = {-qa[1], qa[0], -qa[3], qa[2]};
                std::memcpy(p, perpendicular, sizeof p);
                len = 1;
            }
            const float ca = std::cos(t * theta), sa = std::sin(t * theta);
            float r[4], norm = 0;
            for (int c = 0; c < 4; ++c) {
                r[c] = ca * qa[c] + sa * p[c] / len;
                norm += r[c] * r[c];
            }
            norm = std::sqrt(norm);
            for (float& c : r)
                c /= norm;
            StoreQ(out, i, r);
            continue;
        }
        // Below 0.999 sin theta stays above about 0.044, so the divisions hold. From there up the
        // weights are linear and the result is not renormalised; at d 0.999 and t 0.5 its length
        // is about 0.99975.
        if (d < 0.999f) {
            const float theta = std::acos(d < -1.0f ? -1.0f : d);
            const float st = std::sin(theta);
            wa = std::sin((1.0f - t) * theta) / st;
            wb = std::sin(t * theta) / st;
        } else {
            wa = 1.0f - t;
            wb = t;
        }
        float r[4];
        for (int c = 0; c < 4; ++c)
            r[c] = wa * qa[c] + wb * q[c];
        StoreQ(out, i, r);
    }
    // Rotations only the longer input has, as far as out has room for them.
    if (ra != rb) {
        const void* longer = ra > rb ? a : b;
        // With 3 rotations in a, 5 in b and room for 4, n is 3 and end is 4, so b's rotation 3 is
        // copied. Copies ignore t and flips, and slots past end keep what they held.
        const uint32_t end = (ra > rb ? ra : rb) < ro ? (ra > rb ? ra : rb) : ro;
        for (uint32_t i = n; i < end; ++i) {
            float q[4];
            LoadQ(q, longer, i);
            StoreQ(out, i, q);
        }
    }
    for (uint32_t i = 0; i < sn; ++i) {
        // Each block is indexed with its own rotation count, since scalar i lies at different
        // bytes in a, b and out when those counts differ.
        const float x = LoadS(a, ra, i), y = LoadS(b, rb, i);
        StoreS(out, ro, i, x + t * (y - x));
    }
    if (sa != sb) {
        const bool aLonger = sa > sb;
        const uint32_t end = (aLonger ? sa : sb) < so ? (aLonger ? sa : sb) : so;
        for (uint32_t i = sn; i < end; ++i)
            StoreS(out, ro, i, aLonger ? LoadS(a, ra, i) : LoadS(b, rb, i));
    }
}

} // namespace tz::anim

