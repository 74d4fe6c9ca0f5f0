#pragma once
// The effects system's numeric helpers: random values and points from the one shared
// generator (the program-wide state of Zo::StdC::RandomFloat, so a reseeded effect repeats its
// draws), a 16-entry sine table and a fast arc tangent, clamps, small transform operations,
// the alignment bases of the placement options, curve sampling, paths of Hermite keys, the
// random walk and the attractor pull, with the stored form of their records.
//
// Angles are radians unless a name says turns; a turn is 2 pi radians. Nothing here allocates
// except BuildPath.

#include "effects/EffectStream.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Plexa
{

inline constexpr float kTwoPi = 6.2831853f;
inline constexpr float kPi = 3.14159265f;

// ---- records (stored big-endian, raw groups little-endian)

struct PathKey
{
    Float3 mPosition{};
    Float3 mVelocity{};
    float mTime = 0.0f;
};

struct WalkSettings
{
    float mTurnDelay[2] = {5.0f, 5.0f}; // seconds, min and max
    float mStrength[2] = {0.0f, 0.0f};
    float mTurnVariation = 0.25f; // turns
    float mMinTurn = 0.0f;        // turns
    float mClimbMix = 0.0f;       // 0: flat, 1: vertical
    std::vector<float> mTurnList; // turns
    uint8_t mListMode = 2;        // 0 loop, 1 hold the last, other: the list is not used
};

struct AttractorSettings
{
    std::vector<float> mPullCurve;
    float mRange = 1.0f;
    float mKillRadius = 0.0f;
};

struct WaveSettings
{
    float mSpeed = 0.0f;
    Float3 mWave{};
    Float3 mAmplitude{};
};

// Not stored; all zero when reset.
struct WalkState
{
    float mTimer = 0.0f;
    float mClimb = 0.0f;
    float mStride = 0.0f;
    float mHeading = 0.0f;
    float mPitch = 0.0f;
    uint32_t mListIndex = 0;
    uint32_t mListLength = 0;
    const float* mList = nullptr;
};

// A particle's place on a path.
struct PathState
{
    float mTime = 0.0f;
    float mLife = 0.0f;
    Float3 mPosition{};
    Float3 mVelocity{};
};

void ReadPathKey(cStreamReader& in, PathKey& key);
void WritePathKey(cStreamWriter& out, const PathKey& key);
void ReadPathKeys(cStreamReader& in, std::vector<PathKey>& keys);
void WritePathKeys(cStreamWriter& out, const std::vector<PathKey>& keys);
void ReadWalkSettings(cStreamReader& in, WalkSettings& walk);
void WriteWalkSettings(cStreamWriter& out, const WalkSettings& walk);
void ReadAttractorSettings(cStreamReader& in, AttractorSettings& attractor);
void WriteAttractorSettings(cStreamWriter& out, const AttractorSettings& attractor);
void ReadWaveSettings(cStreamReader& in, WaveSettings& wave);
void WriteWaveSettings(cStreamWriter& out, const WaveSettings& wave);
void ReadWaveList(cStreamReader& in, std::vector<WaveSettings>& waves);
void WriteWaveList(cStreamWriter& out, const std::vector<WaveSettings>& waves);

// ---- random values (the shared generator)

// Reseeds the shared generator (0: seeded from the time-stamp counter at the next draw).
void SeedRandom(uint32_t seed);
// A value in [0, 1).
float RandomUnit();
// a - b + r (2 b), computed in double precision and kept in [a - b, a + b].
float RandomAround(float a, float b);
// A value in [-x, x].
float SignedVariation(float x);
// A value in [minimum, maximum].
float RandomBetween(float minimum, float maximum);
// What RandomBetween makes of the unit value r: minimum + r (maximum - minimum) in double
// precision, kept between the two. Loops drawing many values step their own copy of the
// shared word with Zo::StdC::RandomFloat and pass each draw here.
inline float BetweenAtUnit(float minimum, float maximum, float r)
{
    const double lo = minimum, hi = maximum;
    const double v = lo + double(r) * (hi - lo);
    return float(std::clamp(v, std::min(lo, hi), std::max(lo, hi)));
}
void RandomPointInInscribedEllipsoid(float out[3], const float boxMin[3], const float boxMax[3]);
void RandomPointInBoxBall(float out[3], const float boxMin[3], const float boxMax[3]);
void RandomPointInRing(float out[3], const float boxMin[3], const float boxMax[3], float tube);

// ---- trigonometry and clamps

float FastSin(float x);
float FastCos(float x);
// Within about 0.01 of atan2.
float FastAtan2(float y, float x);
void DirectionToAngles(const float v[3], float& heading, float& pitch);
float Clamp(float v, float lo, float hi);
float SmoothClamp(float v, float lo, float hi);

// ---- vectors

// out = a x b; out may be a or b.
inline void Cross(float out[3], const float* a, const float* b)
{
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}
// v scaled to unit length, with 1e-8 added under the root so a zero vector stays zero.
inline void NormaliseSoft(float v[3])
{
    const float k = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 1e-8f);
    for (int i = 0; i < 3; ++i)
        v[i] *= k;
}

// ---- transforms (row vectors: p rotation, then scale, then offset)

// Rotation = m x rotation (m itself without a rotation); flag 0x2 set; change count + 1.
void PreRotateBy(Transform& t, const Matrix3& m);
// Moves the offset so that p is carried to itself; flag 0x4 set; change count + 1.
void FixPoint(Transform& t, const float p[3]);
// out = v m for a row vector v; out may be v.
inline void RowVectorTimes(float out[3], const float v[3], const Matrix3& m)
{
    const float x = v[0], y = v[1], z = v[2];
    for (int c = 0; c < 3; ++c)
        out[c] = x * m[c] + y * m[3 + c] + z * m[6 + c];
}
// Rotation (when flag 0x2), then scale; no offset. Inline: the particle writers turn every
// particle's velocity.
inline void TransformVector(const Transform& t, float v[3])
{
    if (t.mFlags & Transform::kFlagRotation)
        RowVectorTimes(v, v, t.mRotation);
    for (int i = 0; i < 3; ++i)
        v[i] *= t.mScale;
}
// Rotation, scale, then offset (as Transform::ApplyToPoint). Inline: the particle and ribbon
// writers place every particle and section through it.
inline void TransformPoint(const Transform& t, float p[3])
{
    TransformVector(t, p);
    for (int i = 0; i < 3; ++i)
        p[i] += t.mPosition[i];
}
// Divided by the scale, then turned by the transposed rotation.
void InverseTransformVector(const Transform& t, float v[3]);
// The position of parent with local concatenated onto it: where local's origin lands.
void PlacedPosition(const Transform& local, const Transform& parent, float out[3]);
// (p, 1) m divided by its w.
void ProjectPoint(const Matrix4& m, const float p[3], float out[3]);

// Rotation rows with row 2 (AlignZ), row 0 (AlignX) or row 1 (AlignY) along the unit d.
void AlignZ(Matrix3& out, const float d[3]);
void AlignX(Matrix3& out, const float d[3]);
void AlignY(Matrix3& out, const float d[3]);

// The view a billboard faces: the camera's rows and the fixed direction of align mode 7.
struct BillboardView
{
    Float3 mCameraRows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Float3 mFixedDirection{0, 0, 1};
};

// The axes u and v of a particle quad of the align mode: 1 and 5 across the direction (1
// carries it through a and b first, 5 carries the axes), 6 and 7 turned to the camera around
// Z through a and b (6) or the fixed direction (7), any other mode the camera's own rows.
void BillboardAxes(uint32_t mode, const Transform& a, const Transform& b, const float direction[3],
                   const BillboardView& view, float u[3], float v[3]);

// ---- curves and paths

// Linear between evenly spaced keys over [0, 1]; one key is a constant, none gives 0.
// Inline: the per-placement and per-particle passes sample them for every element.
inline float SampleCurve(const float* values, uint32_t count, float t)
{
    if (count == 0)
        return 0.0f;
    if (count == 1)
        return values[0];
    const float x = float(count - 1) * (t >= 0.0f ? std::min(t, 1.0f) : 0.0f); // NaN: 0
    const uint32_t i = std::min(uint32_t(x), count - 1);
    const float f = x - float(i);
    if (f > 0.0f && i + 1 < count)
        return values[i] + (values[i + 1] - values[i]) * f;
    return values[i];
}

inline float SampleCurve(const std::vector<float>& curve, float t)
{
    return SampleCurve(curve.data(), uint32_t(curve.size()), t);
}

inline Float3 SampleColorCurve(const Float3* curve, uint32_t n, float t)
{
    if (n == 0)
        return Float3{};
    if (n == 1)
        return curve[0];
    const float x = float(n - 1) * (t >= 0.0f ? std::min(t, 1.0f) : 0.0f); // NaN: 0
    const uint32_t i = std::min(uint32_t(x), n - 1);
    const float f = x - float(i);
    if (!(f > 0.0f) || i + 1 >= n)
        return curve[i];
    Float3 out;
    for (int c = 0; c < 3; ++c)
        out[c] = curve[i][c] + (curve[i + 1][c] - curve[i][c]) * f;
    return out;
}

inline Float3 SampleColorCurve(const std::vector<Float3>& curve, float t)
{
    return SampleColorCurve(curve.data(), uint32_t(curve.size()), t);
}
// The curve's largest key; none gives 0.
float LargestKey(const std::vector<float>& curve);

// Keys through the points at the speed, in the transform's local space.
void BuildPath(std::vector<PathKey>& keys, const Float3* points, uint32_t count, float speed, const Transform& t);
// Advances the state by dt along the keys (Hermite segments); false once the life is over.
bool FollowPath(PathState& state, float dt, const std::vector<PathKey>& keys, const float startPoint[3],
                const float startVelocity[3], const Transform& t);
// Steers the state towards the next key, not faster than maximumSpeed (0: any speed).
void SeekPath(PathState& state, float dt, const std::vector<PathKey>& keys, float maximumSpeed, const Transform& t);
// False when there are no keys or the first is not at time 0.
bool StartOnPath(PathState& state, const PathKey* keys, uint32_t count);

// Moves p by each wave: amplitude x sin(wave . (p - origin) + speed x time).
void ApplyWaveOffsets(const std::vector<WaveSettings>& waves, float time, const float origin[3], float p[3]);

// ---- random walk and attractor

void WalkStart(WalkState& state, const WalkSettings& settings, const float direction[3], bool randomStart);
void WalkStep(WalkState& state, const WalkSettings& settings);
void WalkOffset(const WalkState& state, float point[3]);
// Pulls the velocity towards the point the vector leads to; false: the particle dies.
bool AttractorPull(const AttractorSettings& settings, const float toPoint[3], float scale, float velocity[3]);

// ---- particle physics modes

// A physics mode: moves one particle of its owner by dt; false kills it.
using PhysicsModeFunction = bool (*)(void* owner, void* particle, float dt);
inline constexpr uint32_t kPhysicsModeCount = 5;
// Slots 0 none, 1 the built-in integrator, 2 path following, 3 and 4 the game's.
PhysicsModeFunction* PhysicsModes();
// index 0 or 1 fills slot 3 or 4 (null clears it); false for another index.
bool RegisterParticlePhysicsMode(uint32_t index, PhysicsModeFunction function);

} // namespace Plexa
