/*
 * Holds the maths that particle effects share: storing settings records, drawing random points,
 * quick trigonometry, orienting matrices and billboards, and moving points along paths, walks and
 * waves. Each writer emits fields in the order its reader takes them, so the two must change
 * together. The random helpers draw from one program-wide state, so adding, removing or reordering
 * draws changes the results that follow for a given seed. Paths are built in the local space of a
 * transform, and the followers map them back through one. Walk and path progress lives in state
 * objects owned by the caller.
 */
#include "effects/core/EffectMaths.h"

#include "app/kernel/assets/RandomHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Plexa
{

// ---- records

void ReadPathKey(cStreamReader& in, PathKey& key)
{
    in.Raw(key.mPosition.data(), 3);
    in.Raw(key.mVelocity.data(), 3);
    key.mTime = in.Float();
}

void WritePathKey(cStreamWriter& out, const PathKey& key)
{
    out.Raw(key.mPosition.data(), 3);
    out.Raw(key.mVelocity.data(), 3);
    out.Float(key.mTime);
}

void ReadPathKeys(cStreamReader& in, std::vector<PathKey>& keys)
{
    // 28 matches the seven four-byte floats that ReadPathKey takes per key, so it must change with
    // the record. Keys already in the vector are dropped.
    keys.assign(in.Count(28), PathKey{});
    for (PathKey& key : keys)
        ReadPathKey(in, key);
}

void WritePathKeys(cStreamWriter& out, const std::vector<PathKey>& keys)
{
    out.U32(uint32_t(keys.size()));
    for (const PathKey& key : keys)
        WritePathKey(out, key);
}

void ReadWalkSettings(cStreamReader& in, WalkSettings& walk)
{
    in.Raw(walk.mTurnDelay, 2);
    in.Raw(walk.mStrength, 2);
    walk.mTurnVariation = in.Float();
    walk.mMinTurn = in.Float();
    walk.mClimbMix = in.Float();
    // The list has a variable length, so the mode byte after it can only be reached once the whole
    // list has been read.
    in.Floats(walk.mTurnList);
    walk.mListMode = in.U8();
}

void WriteWalkSettings(cStreamWriter& out, const WalkSettings& walk)
{
    out.Raw(walk.mTurnDelay, 2);
    out.Raw(walk.mStrength, 2);
    out.Float(walk.mTurnVariation);
    out.Float(walk.mMinTurn);
    out.Float(walk.mClimbMix);
    out.Floats(walk.mTurnList);
    out.U8(walk.mListMode);
}

void ReadAttractorSettings(cStreamReader& in, AttractorSettings& attractor)
{
    in.Floats(attractor.mPullCurve);
    attractor.mRange = in.Float();
    attractor.mKillRadius = in.Float();
}

void WriteAttractorSettings(cStreamWriter& out, const AttractorSettings& attractor)
{
    out.Floats(attractor.mPullCurve);
    out.Float(attractor.mRange);
    out.Float(attractor.mKillRadius);
}

void ReadWaveSettings(cStreamReader& in, WaveSettings& wave)
{
    wave.mSpeed = in.Float();
    in.Raw(wave.mWave.data(), 3);
    in.Raw(wave.mAmplitude.data(), 3);
}

void WriteWaveSettings(cStreamWriter& out, const WaveSettings& wave)
{
    out.Float(wave.mSpeed);
    out.Raw(wave.mWave.data(), 3);
    out.Raw(wave.mAmplitude.data(), 3);
}

void ReadWaveList(cStreamReader& in, std::vector<WaveSettings>& waves)
{
    // Seven floats per wave again: one speed, three wave components and three amplitudes.
    waves.assign(in.Count(28), WaveSettings{});
    for (WaveSettings& wave : waves)
        ReadWaveSettings(in, wave);
}

void WriteWaveList(cStreamWriter& out, const std::vector<WaveSettings>& waves)
{
    out.U32(uint32_t(waves.size()));
    for (const WaveSettings& wave : waves)
        WriteWaveSettings(out, wave);
}

// ---- random values

void SeedRandom(uint32_t seed)
{
    ProgramRandomState() = seed;
}

float RandomUnit()
{
    return ProgramRandomFloat();
}

float RandomBetween(float minimum, float maximum)
{
    return BetweenAtUnit(minimum, maximum, RandomUnit());
}

// Uniform value within b either side of a, worked in double and clamped so that rounding cannot
// leave the interval. With a = 5, b = 2 and a draw of 0.25, lo is 3, hi is 7 and the result is 4.
// b must not be negative, since std::clamp needs lo no greater than hi.
float RandomAround(float a, float b)
{
    const double lo = double(a) - double(b), hi = double(a) + double(b);
    const double v = lo + double(RandomUnit()) * (hi - lo);
    return float(std::clamp(v, lo, hi));
}

float SignedVariation(float x)
{
    return RandomAround(0.0f, x);
}

// Draws points in the box until one falls inside the ellipsoid that touches its faces, so the
// number of random draws varies from call to call.
void RandomPointInInscribedEllipsoid(float out[3], const float boxMin[3], const float boxMax[3])
{
    float c[3], k[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = (boxMin[i] + boxMax[i]) * 0.5f;
        const float h = boxMax[i] - c[i];
        // k is the inverse square of the half-width. A flat axis gets 0 instead of a division by
        // zero, and so adds nothing to the sum. For an axis from 0 to 4, k is 0.25, and p = 4
        // gives 4 x 0.25 = 1, still accepted.
        k[i] = h != 0.0f ? 1.0f / (h * h) : 0.0f;
    }
    RandomBox box;
    for (int i = 0; i < 3; ++i) {
        box.mMinimum[i] = boxMin[i];
        box.mMaximum[i] = boxMax[i];
    }
    for (;;) {
        float p[3];
        RandomPointInBox(p, box);
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
            sum += (p[i] - c[i]) * (p[i] - c[i]) * k[i];
        if (sum <= 1.0f) {
            std::copy(p, p + 3, out);
            return;
        }
    }
}

// Rejects points of the -1..1 cube until one lies in the unit ball, then stretches the ball to the
// box axis by axis.
void RandomPointInBoxBall(float out[3], const float boxMin[3], const float boxMax[3])
{
    float v[3];
    do {
        for (float& x : v)
            x = 2.0f * RandomUnit() - 1.0f;
    } while (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 1.0f);
    // Maps -1 to the minimum, 0 to the centre and 1 to the maximum. For a box from 2 to 6, v = 0.5
    // gives (4 x 0.5 + 8) x 0.5 = 5.
    for (int i = 0; i < 3; ++i)
        out[i] = ((boxMax[i] - boxMin[i]) * v[i] + (boxMin[i] + boxMax[i])) * 0.5f;
}

// Picks a point in a solid ring around the z axis by rejection, thins it by tube, then maps it to
// the box. A tube of 1 leaves the sampled shape as it is, and 0 collapses it to the circle of
// radius 1.
void RandomPointInRing(float out[3], const float boxMin[3], const float boxMax[3], float tube)
{
    float a, b, c, d;
    for (;;) {
        a = 2.0f * RandomUnit() - 1.0f;
        b = 2.0f * RandomUnit() - 1.0f;
        c = 2.0f * RandomUnit() - 1.0f;
        const float g = a * a + b * b;
        // d divides below, so points almost on the axis are drawn again.
        if (g < 1e-8f)
            continue;
        d = std::sqrt(g);
        // The same as (d - 0.5)^2 + c^2 <= 0.25: a ring whose tube has radius 0.5 and is centred
        // 0.5 from the axis.
        if (d >= g + c * c)
            break;
    }
    // Scaling a and b by l turns the radius d into (1 - tube) + tube x d. With tube = 0.2, radii
    // run from 0.8 to 1, and d = 0.5 lands at 0.9.
    const float l = (1.0f - tube) / d + tube;
    const float v[3] = {a * l, b * l, c * tube};
    for (int i = 0; i < 3; ++i)
        out[i] = ((boxMax[i] - boxMin[i]) * v[i] + (boxMin[i] + boxMax[i])) * 0.5f;
}

// ---- trigonometry

namespace
{

// Sine and cosine at sixteen even steps of a full turn; entry 4, a quarter turn, holds 1 and 0.
// FastSin relies on this count for its mask and its step of pi / 8.
struct SineTable
{
    float mPairs[16][2];
    SineTable()
    {
        for (int i = 0; i < 16; ++i) {
            const double angle = i * 6.283185307179586 / 16.0;
            mPairs[i][0] = float(std::sin(angle));
            mPairs[i][1] = float(std::cos(angle));
        }
    }
};

const SineTable& Table()
{
    static const SineTable table;
    return table;
}

} // namespace

// Takes the nearest table angle and corrects for the remainder r with sin r = r and cos r = 1 -
// r^2 / 2. For x = 1, the nearest entry is 3, r is about -0.178 and the result is about 0.8411,
// against a true 0.8415.
float FastSin(float x)
{
    // Rounding by the float adder: 1.5 x 2^23 leaves the integer in the low mantissa bits.
    const float shifted = x * (16.0f / kTwoPi) + 12582912.0f;
    // The mask wraps the step number to one turn, for negative angles too: step -1 gives entry 15.
    // This holds only while the step number fits the mantissa bits below the added constant, so x
    // must stay moderate.
    const uint32_t i = std::bit_cast<uint32_t>(shifted) & 15u;
    const float k = shifted - 12582912.0f;
    // Uses the unwrapped step k, not i, so that r stays within about pi / 16 however many turns x
    // holds.
    const float r = x - k * (kPi / 8.0f);
    const float s = Table().mPairs[i][0], c = Table().mPairs[i][1];
    return s + r * (c - r * s * 0.5f);
}

float FastCos(float x)
{
    return FastSin(x + kPi * 0.5f);
}

// Approximates the angle as an offset from the diagonal of the quadrant, then mirrors it by the
// signs of x and y. For y = 1, x = 0, q is 1, p is 0.7854 and the angle is pi / 2.
float FastAtan2(float y, float x)
{
    // The small addition keeps the divisor above zero when both inputs are zero; that case gives
    // pi / 2.
    const float ay = std::fabs(y) + 1e-10f, ax = std::fabs(x);
    const float q = (ay - ax) / (ay + ax);
    const float p = (0.9817f - 0.1963f * q * q) * q;
    const float angle = x >= 0.0f ? kPi / 4.0f + p : 3.0f * kPi / 4.0f - p;
    return y < 0.0f ? -angle : angle;
}

// Heading is the angle about z from the x axis, and pitch the rise above the xy plane. v need not
// have unit length.
void DirectionToAngles(const float v[3], float& heading, float& pitch)
{
    // The limit is on absolute size, so any vector with a horizontal part shorter than 0.001
    // counts as vertical. A zero vector gives heading 0 and pitch pi / 2.
    if (v[0] * v[0] + v[1] * v[1] < 1e-6f) {
        heading = 0.0f;
        pitch = v[2] < 0.0f ? -kPi * 0.5f : kPi * 0.5f;
        return;
    }
    heading = FastAtan2(v[1], v[0]);
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Rounding can push the ratio just past 1, where asin would return NaN.
    pitch = std::asin(std::clamp(v[2] / length, -1.0f, 1.0f));
}

// Clamps without branches: (d + |d|) / 2 is d when positive and 0 otherwise. For v = 7 in 0..5,
// low is 7, e is -2 and the result is 5. If lo exceeds hi, the result is hi.
float Clamp(float v, float lo, float hi)
{
    const float d = v - lo;
    const float low = lo + (d + std::fabs(d)) * 0.5f;
    const float e = hi - low;
    return hi - (e + std::fabs(e)) * 0.5f;
}

// Eases between the limits with zero slope at both ends. In 0..10, v = 2.5 gives f = 0.25 and a
// result of 1.5625. Equal limits return early, as the range divides.
float SmoothClamp(float v, float lo, float hi)
{
    if (hi == lo)
        return lo;
    const float f = (Clamp(v, lo, hi) - lo) / (hi - lo);
    return lo + f * f * (3.0f - 2.0f * f) * (hi - lo);
}

// ---- transforms

void PreRotateBy(Transform& t, const Matrix3& m)
{
    // With the flag clear the stored matrix is not read, and m becomes the whole rotation.
    // Otherwise m is the left factor of the product, hence the copy.
    if (t.mFlags & Transform::kFlagRotation) {
        Matrix3 r = m;
        r *= t.mRotation;
        t.mRotation = r;
    } else {
        t.mRotation = m;
        t.mFlags |= Transform::kFlagRotation;
    }
    ++t.mChangeCount;
}

// Shifts the position so that scale and rotation act about p instead of the origin. With p = (1,
// 0, 0), scale 2 and no rotation, q is (2, 0, 0) and the position moves by -1 in x; from a zero
// position, p then maps to itself. Scale and rotation must be set before this call, since the
// shift is worked out from them.
void FixPoint(Transform& t, const float p[3])
{
    float q[3] = {p[0] * t.mScale, p[1] * t.mScale, p[2] * t.mScale};
    // Input and output are the same array, so RowVectorTimes has to allow that. mRotation is used
    // whatever the flags say.
    RowVectorTimes(q, q, t.mRotation);
    for (int i = 0; i < 3; ++i)
        t.mPosition[i] += p[i] - q[i];
    t.mFlags |= Transform::kFlagPosition;
    ++t.mChangeCount;
}

void PlacedPosition(const Transform& local, const Transform& parent, float out[3])
{
    Transform t;
    t.Copy(parent);
    t.ConcatChild(local);
    for (int i = 0; i < 3; ++i)
        out[i] = t.mPosition[i];
}

// Undoes scale and rotation but not position, so a caller with a point must subtract the position
// first, as BuildPath does. The transpose is the inverse only while the matrix is a pure rotation.
void InverseTransformVector(const Transform& t, float v[3])
{
    if (t.mScale != 1.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= t.mScale;
    if (t.mFlags & Transform::kFlagRotation) {
        Matrix3 transposed;
        Matrix3::Transpose(transposed, t.mRotation);
        RowVectorTimes(v, v, transposed);
    }
}

// Treats p as a row vector with the translation in elements 12 to 14, then divides by w. A w of 0
// is replaced by 1. The full result sits in r before out is written, so out may be p itself.
void ProjectPoint(const Matrix4& m, const float p[3], float out[3])
{
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    const float w = r[3] != 0.0f ? r[3] : 1.0f;
    for (int c = 0; c < 3; ++c)
        out[c] = r[c] / w;
}

// Builds a rotation whose third row is d, which must have unit length. d = (0, 0, 1) gives the
// identity.
void AlignZ(Matrix3& out, const float d[3])
{
    float* r0 = out.Row(0);
    float* r1 = out.Row(1);
    float* r2 = out.Row(2);
    r2[0] = d[0], r2[1] = d[1], r2[2] = d[2];
    // Putting the larger of x and y under the root keeps the divisor above zero for any nonzero d.
    if (std::fabs(d[0]) > std::fabs(d[1])) {
        const float k = 1.0f / std::sqrt(d[0] * d[0] + d[2] * d[2]);
        r0[0] = d[2] * k, r0[1] = 0.0f, r0[2] = -d[0] * k;
        Cross(r1, r2, r0);
    } else {
        const float k = 1.0f / std::sqrt(d[1] * d[1] + d[2] * d[2]);
        r1[0] = 0.0f, r1[1] = d[2] * k, r1[2] = -d[1] * k;
        Cross(r0, r1, r2);
    }
}

// Makes d the first row, with the second kept horizontal. d must have unit length; (1, 0, 0) gives
// the identity.
void AlignX(Matrix3& out, const float d[3])
{
    float* r0 = out.Row(0);
    float* r1 = out.Row(1);
    float* r2 = out.Row(2);
    r0[0] = d[0], r0[1] = d[1], r0[2] = d[2];
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    // A d along z has no single horizontal perpendicular, so fixed rows are used instead of
    // dividing by zero.
    if (l > 0.0f) {
        r1[0] = -d[1] / l, r1[1] = d[0] / l, r1[2] = 0.0f;
        Cross(r2, r0, r1);
    } else {
        r1[0] = 1.0f, r1[1] = 0.0f, r1[2] = 0.0f;
        r2[0] = 0.0f, r2[1] = 1.0f, r2[2] = 0.0f;
    }
}

// Makes d the second row and keeps the first horizontal, with fixed rows again when d lies along
// z.
void AlignY(Matrix3& out, const float d[3])
{
    float* r0 = out.Row(0);
    float* r1 = out.Row(1);
    float* r2 = out.Row(2);
    r1[0] = d[0], r1[1] = d[1], r1[2] = d[2];
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    if (l > 0.0f) {
        r0[0] = d[1] / l, r0[1] = -d[0] / l, r0[2] = 0.0f;
        Cross(r2, r0, r1);
    } else {
        r0[0] = 0.0f, r0[1] = 1.0f, r0[2] = 0.0f;
        r2[0] = 1.0f, r2[1] = 0.0f, r2[2] = 0.0f;
    }
}

void BillboardAxes(uint32_t mode, const Transform& a, const Transform& b, const float direction[3],
                   const BillboardView& view, float u[3], float v[3])
{
    const float z[3] = {0.0f, 0.0f, 1.0f};
    auto through = [&](float w[3]) {
        TransformVector(a, w);
        TransformVector(b, w);
    };
    // Modes 1 and 5 build the axes from the direction, 6 and 7 turn about a set axis u towards the
    // camera, and any other value copies the camera rows.
    switch (mode) {
    case 1:
    case 5: {
        // Mode 1 transforms the direction and then builds axes against the untransformed z; mode 5
        // builds them first and transforms the finished axes. The two differ when a transform
        // tilts z.
        float d[3] = {direction[0], direction[1], direction[2]};
        if (mode == 1)
            through(d);
        Cross(v, d, z);
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // v is horizontal and u is the direction flattened into the xy plane: (1, 0, 0) gives v =
        // (0, -1, 0) and u = (1, 0, 0). A nearly vertical direction has no such part and takes
        // fixed axes.
        if (length > 0.0001f) {
            for (int i = 0; i < 3; ++i)
                v[i] /= length;
            Cross(u, z, v);
        } else {
            v[0] = 1.0f, v[1] = 0.0f, v[2] = 0.0f;
            u[0] = 0.0f, u[1] = 1.0f, u[2] = 0.0f;
        }
        if (mode == 5) {
            through(u);
            through(v);
        }
        return;
    }
    case 6:
    case 7: {
        if (mode == 6) {
            std::copy(z, z + 3, u);
            through(u);
        } else {
            std::copy(view.mFixedDirection.begin(), view.mFixedDirection.end(), u);
        }
        Cross(v, view.mCameraRows[1].data(), u);
        // The added 0.1 avoids dividing by zero when u lines up with the camera row. It also
        // shortens v: a product of length 1 comes out as 1 / 1.1, about 0.91, and v shrinks to
        // nothing as the two align.
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + 0.1f;
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
        return;
    }
    default:
        std::copy(view.mCameraRows[0].begin(), view.mCameraRows[0].end(), v);
        std::copy(view.mCameraRows[2].begin(), view.mCameraRows[2].end(), u);
        return;
    }
}

// ---- curves and paths

float LargestKey(const std::vector<float>& curve)
{
    // Starting from the first key rather than 0 keeps the answer right for a curve of negative
    // values.
    float largest = curve.empty() ? 0.0f : curve[0];
    for (float key : curve)
        largest = std::max(largest, key);
    return largest;
}

namespace
{

float Length(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The Hermite step from (p0, v0) to (p1, v1) over span at u.
void Hermite(const float p0[3], const float v0[3], const float p1[3], const float v1[3], float span, float u,
             float position[3], float velocity[3])
{
    const float u2 = u * u, u3 = u2 * u;
    const float k = 3.0f * u2 - 2.0f * u3;
    // Velocities are per unit of time while u runs from 0 to 1, so they are multiplied by span
    // here, and the slope d is divided by it. Callers must rule out a span near zero. From 0 to 10
    // at rest over span 2, u = 0.5 gives position 5 and velocity 7.5.
    const float h0 = (u3 - 2.0f * u2 + u) * span, h1 = (u3 - u2) * span;
    const float d = (6.0f * u2 - 6.0f * u) / span;
    const float g0 = 3.0f * u2 - 4.0f * u + 1.0f, g1 = 3.0f * u2 - 2.0f * u;
    for (int i = 0; i < 3; ++i) {
        position[i] = (1.0f - k) * p0[i] + k * p1[i] + h0 * v0[i] + h1 * v1[i];
        velocity[i] = d * p0[i] - d * p1[i] + g0 * v0[i] + g1 * v1[i];
    }
}

// The first key at or after the time (the step four keys at a time on long paths).
uint32_t FindSegment(const std::vector<PathKey>& keys, float time)
{
    const uint32_t n = uint32_t(keys.size());
    uint32_t i = 0;
    // Times are expected to rise, so if the fourth key is too early the three before it are as
    // well. With keys at 0, 1, 2, 3, 4 and time 3.5, one jump reaches index 4.
    if (n >= 4)
        while (i + 4 <= n && keys[i + 3].mTime < time && keys[i + 3].mTime != 0.0f)
            i += 4;
    // A zero time after the first key stops the search, because FollowPath reads it as the end of
    // life. Running past the last key returns the key count.
    while (i < n && keys[i].mTime < time && !(keys[i].mTime == 0.0f && i > 0))
        ++i;
    return i;
}

} // namespace

// Turns points into timed keys in the local space of t, with times taken from the distance between
// the given points. Under an identity transform, points at x = 0, 3 and 6 with speed 2 get times
// 0, 1.5 and 3. A count of 0 leaves keys empty.
void BuildPath(std::vector<PathKey>& keys, const Float3* points, uint32_t count, float speed, const Transform& t)
{
    keys.assign(count, PathKey{});
    float time = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        // Each tangent joins the neighbours on both sides; at the ends the index is held, so it
        // joins the end point and its one neighbour.
        const Float3& next = points[std::min(i + 1, count - 1)];
        const Float3& previous = points[i > 0 ? i - 1 : 0];
        float tangent[3] = {next[0] - previous[0], next[1] - previous[1], next[2] - previous[2]};
        float local[3] = {points[i][0] - t.mPosition[0], points[i][1] - t.mPosition[1], points[i][2] - t.mPosition[2]};
        InverseTransformVector(t, local);
        InverseTransformVector(t, tangent);
        const float length = Length(tangent);
        PathKey& key = keys[i];
        for (int c = 0; c < 3; ++c) {
            key.mPosition[c] = local[c];
            key.mVelocity[c] = length > 1e-6f ? tangent[c] * speed / length : 0.0f;
        }
        if (i > 0) {
            const float step[3] = {points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1],
                                   points[i][2] - points[i - 1][2]};
            // A zero speed leaves all times at 0 instead of dividing by it.
            time += speed != 0.0f ? Length(step) / speed : 0.0f;
        }
        key.mTime = time;
    }
}

// Advances the clock and recomputes position and velocity from the keys alone, so earlier changes
// to the state's position are overwritten. Returns false once the life is over or the time has
// passed the last key.
bool FollowPath(PathState& state, float dt, const std::vector<PathKey>& keys, const float startPoint[3],
                const float startVelocity[3], const Transform& t)
{
    state.mTime += dt;
    if (state.mTime >= state.mLife)
        return false;
    const uint32_t i = FindSegment(keys, state.mTime);
    if (i >= keys.size())
        return false;
    // A key with time 0 is reached at the end of the state's life.
    const float end = keys[i].mTime == 0.0f ? state.mLife : keys[i].mTime;
    // Before the first key the curve starts from startPoint at time 0. That point and its velocity
    // must be in key space, since the result is transformed below.
    const float* p0 = i > 0 ? keys[i - 1].mPosition.data() : startPoint;
    const float* v0 = i > 0 ? keys[i - 1].mVelocity.data() : startVelocity;
    const float start = i > 0 ? keys[i - 1].mTime : 0.0f;
    const float span = end - start;
    // Too short a span to divide by: the state keeps its old position and stays alive.
    if (span <= 1e-6f)
        return true;
    const float u = (state.mTime - start) / span;
    Hermite(p0, v0, keys[i].mPosition.data(), keys[i].mVelocity.data(), span, u, state.mPosition.data(),
            state.mVelocity.data());
    TransformPoint(t, state.mPosition.data());
    TransformVector(t, state.mVelocity.data());
    return true;
}

// Steers from the present position towards the next key, so outside pushes are blended in rather
// than lost. The clock is not advanced here: mTime is taken as the time at the end of this step.
void SeekPath(PathState& state, float dt, const std::vector<PathKey>& keys, float maximumSpeed, const Transform& t)
{
    uint32_t i = 0;
    while (i < keys.size() && !(keys[i].mTime > state.mTime))
        ++i;
    if (i >= keys.size()) {
        // With no later key to aim for, it coasts in a straight line.
        for (int c = 0; c < 3; ++c)
            state.mPosition[c] += state.mVelocity[c] * dt;
        return;
    }
    float target[3] = {keys[i].mPosition[0], keys[i].mPosition[1], keys[i].mPosition[2]};
    float targetVelocity[3] = {keys[i].mVelocity[0], keys[i].mVelocity[1], keys[i].mVelocity[2]};
    TransformPoint(t, target);
    TransformVector(t, targetVelocity);
    // The time left is counted from the start of the step, hence + dt. With a key at 2, mTime 1.1
    // and dt 0.1, a is 1 and the step covers a tenth of it.
    float a = (keys[i].mTime != 0.0f ? keys[i].mTime : state.mLife) - state.mTime + dt;
    if (maximumSpeed != 0.0f) {
        const float away[3] = {target[0] - state.mPosition[0], target[1] - state.mPosition[1],
                               target[2] - state.mPosition[2]};
        const float distance = Length(away);
        // The target is too far for the speed limit, so the clock goes back to the previous key to
        // gain time. With keys at 1 and 2, mTime 1.5 and dt 0.1, a grows from 0.6 to 1.1. A limit
        // of 0 turns this off.
        if (distance > a * maximumSpeed) {
            const float previous = i > 0 ? keys[i - 1].mTime : 0.0f;
            a += state.mTime - previous;
            state.mTime = previous;
        }
    }
    if (a <= 1e-6f)
        return;
    // Hermite writes into the state while still reading its start values, so it needs copies.
    const float p0[3] = {state.mPosition[0], state.mPosition[1], state.mPosition[2]};
    const float v0[3] = {state.mVelocity[0], state.mVelocity[1], state.mVelocity[2]};
    Hermite(p0, v0, target, targetVelocity, a, dt / a, state.mPosition.data(), state.mVelocity.data());
}

// Applies only when the first key sits at time 0. Position and velocity are copied in key space,
// with no transform applied. The last key's time becomes the life if positive, so a single key at
// 0 leaves the life alone.
bool StartOnPath(PathState& state, const PathKey* keys, uint32_t count)
{
    if (count < 1 || keys[0].mTime != 0.0f)
        return false;
    state.mPosition = keys[0].mPosition;
    state.mVelocity = keys[0].mVelocity;
    if (keys[count - 1].mTime > 0.0f)
        state.mLife = keys[count - 1].mTime;
    return true;
}

// Waves apply one after another, and each phase is taken from the point as already moved, so their
// order matters.
void ApplyWaveOffsets(const std::vector<WaveSettings>& waves, float time, const float origin[3], float p[3])
{
    for (const WaveSettings& w : waves) {
        const float phase = w.mWave[0] * (p[0] - origin[0]) + w.mWave[1] * (p[1] - origin[1]) +
                            w.mWave[2] * (p[2] - origin[2]) + w.mSpeed * time;
        const float sn = std::sin(phase);
        for (int i = 0; i < 3; ++i)
            p[i] += w.mAmplitude[i] * sn;
    }
}

// ---- random walk and attractor

namespace
{

// 2 pi v, plus 2 pi minTurn in the direction of v's sign.
float Turn(float variation, float minTurn)
{
    // The tiny addition lets both signs occur when variation is 0; otherwise the minimum turn
    // would always go the positive way. Both inputs are in turns: v = 0.1 with a minimum of 0.05
    // gives 0.15 turns.
    const float v = SignedVariation(variation + 0.00001f);
    return kTwoPi * v + (v < 0.0f ? -kTwoPi * minTurn : kTwoPi * minTurn);
}

void StrideAndClimb(WalkState& state, const WalkSettings& settings)
{
    const float s = RandomBetween(settings.mStrength[0], settings.mStrength[1]);
    const float w = settings.mClimbMix;
    if (w < 0.5f) {
        state.mStride = s;
        state.mClimb = 2.0f * w * s;
    } else {
        state.mStride = 2.0f * (1.0f - w) * s;
        state.mClimb = s;
    }
}

} // namespace

// Must run before WalkStep. The state keeps a pointer into the settings' turn list, so that vector
// must outlive the walk and not be resized during it. With randomStart the walk keeps the given
// direction until its next step; without it, the first turn is taken at once.
void WalkStart(WalkState& state, const WalkSettings& settings, const float direction[3], bool randomStart)
{
    state = WalkState{};
    if (!settings.mTurnList.empty()) {
        state.mList = settings.mTurnList.data();
        state.mListLength = uint32_t(settings.mTurnList.size());
    }
    DirectionToAngles(direction, state.mHeading, state.mPitch);
    if (randomStart) {
        state.mTimer = RandomBetween(settings.mTurnDelay[0], settings.mTurnDelay[1]);
        StrideAndClimb(state, settings);
    } else {
        WalkStep(state, settings);
    }
}

void WalkStep(WalkState& state, const WalkSettings& settings)
{
    state.mTimer += RandomBetween(settings.mTurnDelay[0], settings.mTurnDelay[1]);
    StrideAndClimb(state, settings);
    const float w = settings.mClimbMix;
    // An angle whose movement is zero at this mix is not turned, which also saves its random draw.
    if (w < 1.0f)
        state.mHeading += Turn(settings.mTurnVariation, settings.mMinTurn);
    if (w > 0.0f)
        state.mPitch += Turn(settings.mTurnVariation, settings.mMinTurn);
    // Listed turns, in fractions of a full turn, come on top of the random one. The heading is
    // brought back by one turn at most, and only in this branch.
    if (state.mList && state.mListIndex < state.mListLength) {
        state.mHeading += kTwoPi * state.mList[state.mListIndex];
        if (state.mHeading > kTwoPi)
            state.mHeading -= kTwoPi;
        else if (state.mHeading < -kTwoPi)
            state.mHeading += kTwoPi;
        ++state.mListIndex;
        if (state.mListIndex >= state.mListLength) {
            // Mode 0 starts the list again and mode 1 repeats its last entry. Any other mode
            // leaves the index at the length, so the list adds nothing more.
            if (settings.mListMode == 0)
                state.mListIndex = 0;
            else if (settings.mListMode == 1)
                state.mListIndex = state.mListLength - 1;
        }
    }
}

// Adds the current stride and climb to the point. Without climb the pitch is ignored and the full
// stride goes into x and y; without stride only z moves.
void WalkOffset(const WalkState& state, float point[3])
{
    if (state.mClimb == 0.0f) {
        if (state.mStride == 0.0f)
            return;
        point[0] += FastCos(state.mHeading) * state.mStride;
        point[1] += FastSin(state.mHeading) * state.mStride;
    } else if (state.mStride != 0.0f) {
        const float cp = FastCos(state.mPitch);
        point[0] += FastCos(state.mHeading) * cp * state.mStride;
        point[1] += FastSin(state.mHeading) * cp * state.mStride;
        point[2] += FastSin(state.mPitch) * state.mClimb;
    } else {
        point[2] += FastSin(state.mPitch) * state.mClimb;
    }
}

// Adds a pull towards the point to the velocity. False means the distance is below the kill
// radius, and the velocity is then untouched.
bool AttractorPull(const AttractorSettings& settings, const float toPoint[3], float scale, float velocity[3])
{
    const float d = Length(toPoint);
    // At zero distance there is no direction to pull in, and the division below would fail.
    if (d == 0.0f)
        return true;
    if (d < settings.mKillRadius)
        return false;
    const float range = settings.mRange != 0.0f ? settings.mRange : 1.0f;
    // The curve is sampled by the share of the range covered: distance 4 in range 10 reads it at
    // 0.4. Anything beyond the range reads the end at 1.
    const float pull = SampleCurve(settings.mPullCurve, std::min(d / range, 1.0f)) * scale;
    for (int i = 0; i < 3; ++i)
        velocity[i] += toPoint[i] / d * pull;
    return true;
}

// ---- physics modes

PhysicsModeFunction* PhysicsModes()
{
    // Slots start as null until registered. As a static inside the function, the table is ready
    // even for calls made while other static objects are being built.
    static PhysicsModeFunction modes[kPhysicsModeCount] = {};
    return modes;
}

bool RegisterParticlePhysicsMode(uint32_t index, PhysicsModeFunction function)
{
    // Only two slots are open to registration: index 0 fills mode 3 and index 1 fills mode 4.
    // Registering again replaces the earlier function.
    if (index > 1)
        return false;
    PhysicsModes()[3 + index] = function;
    return true;
}

} // namespace Plexa
