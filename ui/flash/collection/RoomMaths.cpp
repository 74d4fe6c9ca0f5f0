/*
 * Blends orientations and positions, and brings a picking segment into an object's local space.
 * The functions keep no state and work on plain float arrays supplied by the caller. Quaternions
 * are expected to be of unit length, since neither the inverse rotation nor the dot product
 * corrects for another length.
 */
#include "ui/flash/collection/RoomMaths.h"

#include <cmath>

namespace Collection {

namespace {

// This is the angle between the quaternions, which is half the turn between the orientations, so
// turns of up to about 10 degrees take the linear blend.
constexpr float kLinearBlendCosine = 0.99619472f; // cos(0.0872665)

// v turned by the inverse of the unit quaternion q.
void RotateInverse(const float q[4], const float v[3], float out[3])
{
    // The conjugate's rotation: t = 2 (u x v), out = v + w t + u x t with u = -q.xyz.
    const float ux = -q[0], uy = -q[1], uz = -q[2], w = q[3];
    const float tx = 2.0f * (uy * v[2] - uz * v[1]);
    const float ty = 2.0f * (uz * v[0] - ux * v[2]);
    const float tz = 2.0f * (ux * v[1] - uy * v[0]);
    out[0] = v[0] + w * tx + (uy * tz - uz * ty);
    out[1] = v[1] + w * ty + (uz * tx - ux * tz);
    out[2] = v[2] + w * tz + (ux * ty - uy * tx);
}

} // namespace

void CarouselSlerp(float out[4], const float a[4], const float b[4], float t)
{
    float end[4] = {b[0], b[1], b[2], b[3]};
    float cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // A quaternion and its negative are the same orientation, so flipping the end changes only the
    // path, not where it arrives.
    if (cosine < 0.0f) {
        cosine = -cosine;
        for (float& c : end)
            c = -c;
    }
    // The result is built apart from out, so out may be the same array as a or b.
    float result[4];
    if (cosine > kLinearBlendCosine) {
        float length = 0.0f;
        for (int i = 0; i < 4; ++i) {
            result[i] = a[i] + (end[i] - a[i]) * t;
            length += result[i] * result[i];
        }
        length = std::sqrt(length);
        for (float& c : result)
            c = length > 0.0f ? c / length : c;
    } else {
        // The cosine is at most the threshold here, so the sine is at least about 0.087 and the
        // divisions hold; nearly equal orientations took the other branch.
        const float angle = std::acos(std::fmin(cosine, 1.0f));
        const float sine = std::sin(angle);
        const float wa = std::sin((1.0f - t) * angle) / sine;
        const float wb = std::sin(t * angle) / sine;
        for (int i = 0; i < 4; ++i)
            result[i] = a[i] * wa + end[i] * wb;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = result[i];
}

void Lerp3(float out[3], const float a[3], const float b[3], float t)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

bool SegmentToLocal(const float p0[3], const float p1[3], const float position[3], const float orientation[4],
                    float scale, float local0[3], float local1[3])
{
    // Infinite and NaN scales are refused as well as 0, before either output is written.
    if (scale == 0.0f || !std::isfinite(scale))
        return false;
    const float* ends[2] = {p0, p1};
    float* outs[2] = {local0, local1};
    for (int e = 0; e < 2; ++e) {
        float v[3];
        for (int i = 0; i < 3; ++i) {
            // Subtraction must come first, as the position is in world units; the uniform scale
            // could be undone before or after the turn.
            v[i] = ends[e][i] - position[i];
            if (scale != 1.0f)
                v[i] /= scale;
        }
        RotateInverse(orientation, v, outs[e]);
    }
    return true;
}

// Changes the box in place, so a second call on the same box widens it again.
void WidenHoveredBox(float box[6], bool onDeck)
{
    box[0] -= 4.5f;
    if (!onDeck)
        box[5] += 1.5f;
}

} // namespace Collection
