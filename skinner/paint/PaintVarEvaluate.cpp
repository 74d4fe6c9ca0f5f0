/*
 * Runs a paint program for one vertex: a list of operations that set, add to, multiply or divide
 * an array of paint variables in place. An operation takes a constant, a source value mapped
 * through a range, or a curve over age with random variation. The vertex is first gathered into a
 * Point holding its place in the mesh bounds, its region word and its joint, which the source and
 * curve code read. Operations run in order and can read variables written earlier, so their order
 * matters, as does the order of random draws. The shorter overload takes its inputs from the paint
 * system and its skin mesh.
 */
#include "skinner/paint/PaintVarEvaluate.h"

#include "Core/AxlKernel/time/Random.h"
#include "skinner/SkinMesh.h"
#include "skinner/paint/PaintRegions.h"
#include "skinner/paint/PaintStampMesh.h"
#include "skinner/paint/PaintSystem.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace Skinner {

// Treats the generator's 32 bits as signed and scales them by 2^-32 around 0.5: the lowest value
// gives 0, zero gives 0.5. The highest rounds to 1.0 as a float, so 1 is a possible result.
float PaintRandom(uint32_t& state)
{
    const int32_t bits = int32_t(Zo::StdC::NextLCGValue(state));
    return float(double(bits) * (1.0 / 4294967296.0) + 0.5);
}

// Splits x so that the two parts add up to x and the fraction is not negative. For -0.25, modf of
// -1.25 gives -0.25 and -1, which becomes 0.75 and -1.
SplitFloat SplitFloor(float x)
{
    double whole = 0.0;
    if (x >= 0.0f) {
        const double fraction = std::modf(double(x), &whole);
        return {float(fraction), float(whole)};
    }
    const double fraction = std::modf(double(x) - 1.0, &whole);
    return {float(fraction + 1.0), float(whole)};
}

namespace {

constexpr float kDegrees = 57.29578f;
constexpr float kDivideByZero = 3.4028235e38f;

float Clamp01(float x)
{
    // With this argument order a NaN fails the comparison inside max and comes out as 0.
    return std::min(1.0f, std::max(0.0f, x));
}

// What the sources can read about the vertex. mPosition is the raw position, mN the same position
// scaled to the mesh bounds, and mJoint may be null.
struct Point
{
    const float* mPosition;
    const float* mNormal;
    float mN[3];
    float mAge;
    uint32_t mWord;
    const PaintRegionJoint* mJoint;
};

// Sources that need a joint return -1 without one, except the torso position, which returns 0.
// That is an ordinary value to RangeValue, not a skip: a closed range of 0 to 1 rejects it, while
// a mode without a lower test still maps it.
float EvaluateSource(const PaintVarSource& s, const Point& p, const float (&vars)[kPaintVarCount],
                     uint32_t& random)
{
    const PaintRegionJoint* j = p.mJoint;
    switch (s.mKind) {
    case kSourceAge:
        return p.mAge;
    case kSourceRandom:
        return PaintRandom(random);
    case kSourceWorldAngle:
        return FastAcos(Vector3Dot(s.mVector, p.mNormal)) * kDegrees;
    case kSourceWorldPos:
        return Vector3Dot(s.mVector, p.mN);
    case kSourceWorldDist: {
        // Measured in bounds-relative space, where each axis of the box counts as length 1
        // whatever its real size.
        const float d[3] = {s.mVector[0] - p.mN[0], s.mVector[1] - p.mN[1], s.mVector[2] - p.mN[2]};
        return std::sqrt(Vector3Dot(d, d));
    }
    case kSourceBoneAngle: {
        if (!j)
            return -1.0f;
        float axis[3];
        // Turns the source's vector from the joint's axes into the space of the normal by summing
        // the rotation's rows, weighted by its components.
        for (int a = 0; a < 3; ++a)
            axis[a] = s.mVector[0] * j->mRotation[a] + s.mVector[1] * j->mRotation[3 + a] +
                      s.mVector[2] * j->mRotation[6 + a];
        return FastAcos(Vector3Dot(p.mNormal, axis)) * kDegrees;
    }
    case kSourceBonePos:
    case kSourceLimbPos: {
        if (!j || j->mChildren == 255)
            return -1.0f;
        const float d[3] = {j->mPosition[0] - p.mPosition[0], j->mPosition[1] - p.mPosition[1],
                            j->mPosition[2] - p.mPosition[2]};
        // Projects the vertex on the joint's second axis, 0 at the joint and 1 a full length away
        // against that axis. With a projection of 0.1, a length of 0.4 and a joint range of 0.5 to
        // 1, the bone position is 0.25 and the limb position 0.625.
        const float along = Clamp01(Vector3Dot(j->mRotation + 3, d) / j->mLength);
        if (s.mKind == kSourceBonePos)
            return along;
        return j->mRangeStart + along * (j->mRangeEnd - j->mRangeStart);
    }
    case kSourceBoneOffset: {
        if (!j)
            return -1.0f;
        const float d[3] = {p.mPosition[0] - j->mPosition[0], p.mPosition[1] - j->mPosition[1],
                            p.mPosition[2] - j->mPosition[2]};
        const float x = Vector3Dot(j->mRotation, d), z = Vector3Dot(j->mRotation + 6, d);
        // Angle around the joint's second axis, in radians from 0 to pi; the sign of x is lost, so
        // both sides read alike. The small term avoids 0 / 0 for a vertex on the axis.
        return FastAcos(z / std::sqrt(x * x + z * z + 1e-8f));
    }
    case kSourceTorsoPos: {
        if (!j || j->mRoot < 0)
            return 0.0f;
        const PaintRegionJoint* torso = GetPaintRegion(j->mRoot);
        if (!torso)
            return 0.0f;
        // Picks the end of the torso's range that lies farther from the middle: 0.3 to 0.9 sums to
        // 1.2 and gives 0.9, while 0.1 to 0.6 gives 0.1.
        return torso->mRangeStart + torso->mRangeEnd > 1.0f ? torso->mRangeEnd : torso->mRangeStart;
    }
    case kSourceLimbType:
        if (!j)
            return -1.0f;
        switch (j->mLimbClass & 3) {
        case 1:
            return 0.0f;
        case 2:
            return 1.0f;
        case 3:
            return 0.5f;
        default:
            return -1.0f;
        }
    case kSourceRegion:
        // The lowest bit wins when both are set; a word with neither gives 2.
        return (p.mWord & 1) ? 0.0f : (p.mWord & 2) ? 1.0f : 2.0f;
    case kSourcePaintMask:
        return (p.mWord & 4) ? 0.0f : 2.0f;
    case kSourceVariable:
        // For this kind mCount is a variable index, not a point count. The vector holds an offset
        // and a scale: a variable at 4 with offset 2 and scale 0.25 reads 0.5.
        if (s.mCount >= kPaintVarCount)
            return 0.5f;
        return (vars[s.mCount] - s.mVector[0]) * s.mVector[1];
    default:
        return 0.5f;
    }
}

// The value of a ranged source operation; false when the range skips it.
bool RangeValue(const PaintVarOp& op, float e, float& g)
{
    const float lo = op.mRangeLow, hi = op.mRangeHigh;
    uint8_t mode = op.mRangeMode;
    switch (mode) {
    case kRangeClosed:
        if (e < lo || e > hi)
            return false;
        break;
    case kRangeOpen:
        if (e < lo || e >= hi)
            return false;
        break;
    case kRangeClamp:
    case kRangeWrap:
    case kRangeMirror:
        if (e < lo)
            return false;
        break;
    default:
        // The remaining modes have no lower-bound test. Taking 3 off turns them into the clamp,
        // wrap or mirror mode that the mapping below checks for.
        mode = uint8_t(mode - 3);
        break;
    }
    g = op.mValueLow;
    // An empty range or equal end values keep the low value, which also avoids dividing by zero.
    // Otherwise a range of 0 to 90 with values 0.2 to 1 maps 45 to 0.6.
    if (hi - lo != 0.0f && op.mValueHigh - op.mValueLow != 0.0f) {
        float t = (e - lo) / (hi - lo);
        if (mode == kRangeClamp)
            t = Clamp01(t);
        else if (mode == kRangeWrap || mode == kRangeMirror) {
            // Wrap keeps the fraction, so 1.25 becomes 0.25. Mirror runs backwards on odd repeats,
            // so the same 1.25 becomes 0.75.
            const SplitFloat split = SplitFloor(t);
            t = split.mFraction;
            if (mode == kRangeMirror && std::fmod(double(split.mWhole), 2.0) != 0.0)
                t = 1.0f - split.mFraction;
        }
        g = op.mValueLow + t * (op.mValueHigh - op.mValueLow);
    }
    return true;
}

// The curve value; false when the curve's points lie outside the value list.
bool CurveValue(const PaintVarProgram& program, const PaintVarOp& op, const PaintVarSource& s, const Point& p,
                const float (&vars)[kPaintVarCount], uint32_t& random, float& g)
{
    const size_t n = s.mCount, first = s.mFirstValue;
    if (n == 0 || first + n > program.mValues.size())
        return false;
    const float* c = program.mValues.data() + first;
    float a;
    if (p.mAge < 0.0f || n <= 1)
        a = c[0];
    else {
        const float b = float(n - 1) * p.mAge;
        const float truncated = std::trunc(b);
        if (b > truncated && truncated < float(n - 1)) {
            // Blends neighbouring points: 5 points at age 0.3 give b = 1.2, a fifth of the way
            // from c[1] to c[2]. The test above keeps i + 1 inside the list.
            const size_t i = size_t(truncated);
            a = c[i] + (c[i + 1] - c[i]) * (b - truncated);
        } else
            a = c[n - 1];
    }
    // Both numbers are drawn even if the spread is zero, so a curve operation that gets this far
    // uses exactly two from the stream.
    const float r1 = PaintRandom(random), r2 = PaintRandom(random);
    const float x = s.mVector[0], y = s.mVector[1], z = s.mVector[2];
    // A random factor between 1 - x and 1 + x: with x = 0.2 and r1 = 0.75 it is 1.1. The offset e
    // below lies between y and z.
    const float v = r1 * 2.0f * x + (1.0f - x);
    const float e = y + r2 * (z - y);

    // A comparison slot that is only a placeholder counts as factor 1.
    float f = 1.0f, gp = 1.0f;
    // For curves the range fields act as switches: a positive low turns on the normal comparison
    // in source 0, a positive high the position comparison in source 1.
    if (op.mRangeLow > 0.0f && !program.mSources.empty()) {
        const PaintVarSource& cn = program.mSources[0];
        if (cn.mKind == kSourceCompareNormal && size_t(cn.mFirstValue) + 2 <= program.mValues.size()) {
            const float a0 = program.mValues[cn.mFirstValue], a1 = program.mValues[size_t(cn.mFirstValue) + 1];
            const float angle = FastAcos(Vector3Dot(cn.mVector, p.mNormal)) * kDegrees;
            const float divisor = a1 - a0 != 0.0f ? a1 - a0 : 1e-8f;
            // Full strength up to angle a0, fading to nothing at a1: limits of 30 and 60 give 0.5
            // at 45 degrees. Equal limits use the tiny divisor and become a hard step.
            f = Clamp01((a1 - angle) / divisor);
        }
    }
    if (op.mRangeHigh > 0.0f && program.mSources.size() > 1) {
        const PaintVarSource& cp = program.mSources[1];
        if (cp.mKind == kSourceComparePosition && size_t(cp.mFirstValue) + 3 <= program.mValues.size()) {
            const float* scale = program.mValues.data() + cp.mFirstValue;
            float sum = 0.0f;
            for (int i = 0; i < 3; ++i) {
                const float d = (cp.mVector[i] - p.mN[i]) * scale[i];
                sum += d * d;
            }
            // Fades with scaled distance from the comparison point: 0.25 away on one axis at scale
            // 2 leaves 0.5, and a distance of 1 or more leaves 0.
            gp = Clamp01(1.0f - std::sqrt(sum));
        }
    }
    // A "set" would overwrite the variable, so its current value is multiplied in here; for the
    // other modes the caller combines it with g.
    if (op.mCombine == kCombineSet)
        g = (vars[op.mVariable] * v * a + e) * gp * f;
    else
        g = (v * a + e) * gp * f;
    return true;
}

} // namespace

void EvaluatePaintVars(const PaintVarProgram& program, float (&vars)[kPaintVarCount], float age, const float position[3],
                       const float normal[3], uint32_t vertex, const PaintVarInputs& inputs)
{
    // Without a supplied state the draws start from 0 on each call, so equal inputs give equal
    // results.
    uint32_t scratch = 0;
    uint32_t& random = inputs.mRandomState ? *inputs.mRandomState : scratch;
    Point p{position, normal, {0, 0, 0}, age, 0, nullptr};
    for (int a = 0; a < 3; ++a) {
        const float lo = inputs.mBoundsMin ? inputs.mBoundsMin[a] : 0.0f;
        const float extent = inputs.mBoundsMax ? inputs.mBoundsMax[a] - lo : 0.0f;
        // A flat axis has nothing to normalise by.
        p.mN[a] = extent != 0.0f && std::isfinite(extent) ? (position[a] - lo) / extent : 0.0f;
    }
    if (inputs.mRegionWords && vertex < inputs.mRegionWordCount)
        p.mWord = inputs.mRegionWords[vertex];
    p.mJoint = GetRegionOfWord(p.mWord);

    int32_t kept = -1;
    float e = 0.0f;
    for (const PaintVarOp& op : program.mOps) {
        if (op.mVariable >= kPaintVarCount || op.mCombine > kCombineDivide)
            continue;
        float g = 0.0f;
        if (op.mSource == kNoPaintSource) {
            g = op.mValueLow;
        } else {
            if (op.mSource >= program.mSources.size() || op.mRangeMode > kRangeMirror2)
                continue;
            const PaintVarSource& s = program.mSources[op.mSource];
            // Consecutive operations on one source share a single evaluation, so one random draw
            // can drive several variables. Returning to a source after another one evaluates it
            // again. Curves are worked out anew for each operation.
            if (int32_t(op.mSource) != kept) {
                e = s.mKind == kSourceCurve ? 0.0f : EvaluateSource(s, p, vars, random);
                kept = op.mSource;
            }
            if (s.mKind == kSourceCurve) {
                if (!CurveValue(program, op, s, p, vars, random, g))
                    continue;
            } else if (!RangeValue(op, e, g)) {
                continue;
            }
        }
        float& v = vars[op.mVariable];
        switch (op.mCombine) {
        case kCombineSet:
            v = g;
            break;
        case kCombineAdd:
            v += g;
            break;
        case kCombineMultiply:
            v *= g;
            break;
        // Only divide gets here, since higher modes were skipped at the top of the loop. A zero
        // divisor gives the largest float rather than infinity or NaN.
        default:
            v = g == 0.0f ? kDivideByZero : v / g;
            break;
        }
    }
    // Just the four alphas are limited to 0 to 1; the other variables keep whatever the program
    // produced.
    for (int32_t index : {kVarAlpha, kVarDiffuseAlpha, kVarBumpAlpha, kVarSpecularAlpha})
        vars[index] = Clamp01(vars[index]);
}

void EvaluatePaintVars(const PaintVarProgram& program, float (&vars)[kPaintVarCount], float age, const float position[3],
                       const float normal[3], uint32_t vertex)
{
    PaintSystem* system = GetPaintSystem();
    PaintVarInputs inputs;
    if (system) {
        // Passed by pointer, so the draws made here come from the particle generator's own
        // sequence and affect what it yields next.
        inputs.mRandomState = &system->ParticleGeneratorState();
        if (const cSkinMesh* mesh = system->GetSkinMesh()) {
            inputs.mBoundsMin = mesh->mBoundsMin;
            inputs.mBoundsMax = mesh->mBoundsMax;
            inputs.mRegionWords = mesh->mPositionAttributes.data();
            inputs.mRegionWordCount = mesh->mPositionAttributes.size();
        }
    }
    EvaluatePaintVars(program, vars, age, position, normal, vertex, inputs);
}

} // namespace Skinner
