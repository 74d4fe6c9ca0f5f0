/*
 * Implements four surface kinds over a counted base whose default answers are neutral, and binds
 * surfaces to components. BuildSurfaceBindings gives each surface it finds a place in the data and
 * aux blocks; Setup writes the per-component data there and InitAux the per-particle value, and
 * the queries read them back from raw bytes. The objects themselves hold nothing but their
 * reference count, so one surface can serve many components. Setup has to run before a query that
 * reads its data.
 */
#include "effects/world/Surfaces.h"

#include "effects/core/EffectMaths.h"
#include "effects/core/EffectParams.h"
#include "effects/world/EffectsManager.h"
#include "effects/core/VisualEffect.h"

#include "app/kernel/assets/RandomHelpers.h"

#include "graphics/core/maths/Vector.h"

#include "Core/AxlKernel/time/RandomLCG.h"

#include <cmath>
#include <cstring>

namespace Plexa
{

namespace
{

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Orientation(const float normal[3], float* out)
{
    if (!out)
        return;
    Matrix3 frame;
    AlignZ(frame, normal);
    Matrix3ToQuaternion(out, frame, 0.0f);
}

// The rotation from a to b, from the half-way vector.
void RotationBetween(const float* a, const float* b, float out[4])
{
    // Both vectors need a length above zero, which SlideOn checks before it calls.
    const float la = std::sqrt(Dot(a, a)), lb = std::sqrt(Dot(b, b));
    float ua[3], h[3];
    for (int i = 0; i < 3; ++i) {
        ua[i] = a[i] / la;
        h[i] = ua[i] + b[i] / lb;
    }
    const float lh = std::sqrt(Dot(h, h));
    // Opposite directions cancel out and leave no half-way vector to normalise, so the result is
    // the identity.
    if (lh < 1e-6f) {
        out[0] = out[1] = out[2] = 0.0f, out[3] = 1.0f;
        return;
    }
    for (float& c : h)
        c /= lh;
    // A quaternion holds the sine and cosine of half the angle, which is the angle from ua to h.
    // From x to y, h is (0.707, 0.707, 0) and the result (0, 0, 0.707, 0.707), a quarter turn
    // about z.
    Cross(out, ua, h);
    out[3] = Dot(ua, h);
}

bool IsIdentity(const Transform& t)
{
    return t.mScale == 1.0f && !(t.mFlags & (Transform::kFlagRotation | Transform::kFlagPosition));
}

// A frame's point back into the parent's space: the inverse of InverseTransformPoint.
void FromFrame(const Transform& frame, float p[3])
{
    // Rotation comes first, then scale, then offset: with scale 2, offset (1, 0, 0) and no
    // rotation, (3, 0, 0) becomes (7, 0, 0).
    if (frame.mFlags & Transform::kFlagRotation) {
        const float q[3] = {p[0], p[1], p[2]};
        for (int i = 0; i < 3; ++i)
            p[i] = q[0] * frame.mRotation.m[i] + q[1] * frame.mRotation.m[3 + i] + q[2] * frame.mRotation.m[6 + i];
    }
    for (int i = 0; i < 3; ++i)
        p[i] = p[i] * frame.mScale + frame.mPosition[i];
}

// Scale and position are left out, so a unit normal keeps its length.
void NormalFromFrame(const Transform& frame, float n[3])
{
    if (frame.mFlags & Transform::kFlagRotation) {
        const float q[3] = {n[0], n[1], n[2]};
        for (int i = 0; i < 3; ++i)
            n[i] = q[0] * frame.mRotation.m[i] + q[1] * frame.mRotation.m[3 + i] + q[2] * frame.mRotation.m[6 + i];
    }
}

// Slide for the sphere kinds, once the closest point and its normal are known.
void SlideOn(const float normal[3], float* dir, float* outRotation)
{
    const float length = std::sqrt(Dot(dir, dir));
    if (length < 1e-6f)
        return;
    float t1[3], t2[3];
    // The two cross products leave the part of dir that lies in the tangent plane, which is then
    // stretched back to the old length: dir (3, 0, -4) on normal (0, 0, 1) gives t2 = (3, 0, 0)
    // and turned = (5, 0, 0).
    Cross(t1, dir, normal);
    Cross(t2, normal, t1);
    const float l2 = std::sqrt(Dot(t2, t2));
    // Here dir runs straight along the normal, so there is no tangent direction to take; dir stays
    // unchanged and outRotation unwritten.
    if (l2 <= 1e-6f)
        return;
    float turned[3];
    for (int i = 0; i < 3; ++i)
        turned[i] = t2[i] * length / l2;
    if (outRotation)
        RotationBetween(dir, turned, outRotation);
    std::memcpy(dir, turned, sizeof(turned));
}

class cSurfaceBase : public ISurface
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        if (--mRefs > 0)
            return mRefs;
        // The count is set to 1 before the delete, so that an AddRef and Release pair during
        // destruction ends at 1 and does not delete a second time.
        mRefs = 1;
        delete this;
        return 0;
    }
    float Distance(const float*, void*, void*) override { return 0.0f; }
    bool ClosestPoint(const float*, float*, float*, float*, void*, void*) override { return false; }
    bool Slide(const float*, float*, float*, float*, void*, void*) override { return false; }
    bool Collide(float, const float*, float*, float*, void*, void*) override { return false; }
    int32_t DataSize() const override { return 0; }
    void Setup(const SurfaceReference*, const Transform*, const Transform*, void*) override {}
    int32_t AuxSize() const override { return 0; }
    void InitAux(const SurfaceReference*, void*, cVisualEffect*) override {}

private:
    int32_t mRefs = 0;
};

// A one-sided parallelogram: Collide reports only motion against the normal, whose side follows
// the order of the two edges. The other queries keep the base's neutral answers, so a quad acts on
// bounce references but not on stick or slide.
class cQuadSurface final : public cSurfaceBase
{
public:
    int32_t DataSize() const override { return int32_t(sizeof(QuadSurfaceData)); }

    void Setup(const SurfaceReference* reference, const Transform* local, const Transform* parent,
               void* data) override
    {
        QuadSurfaceData quad{};
        float P[3] = {}, E1[3] = {}, E2[3] = {};
        // The first point is the corner and the next two are edges measured from it. A missing
        // edge counts as zero; the normal is then zero too, the move along it is 0, and Collide
        // reports no hit.
        const std::vector<Float3>& points = reference->mPoints;
        for (int i = 0; i < 3; ++i) {
            P[i] = points.size() > 0 ? points[0][size_t(i)] : 0.0f;
            E1[i] = points.size() > 1 ? points[1][size_t(i)] : 0.0f;
            E2[i] = points.size() > 2 ? points[2][size_t(i)] : 0.0f;
        }
        for (int i = 0; i < 3; ++i) {
            quad.mCorners[0][i] = P[i];
            quad.mCorners[1][i] = P[i] + E1[i];
            quad.mCorners[2][i] = P[i] + E1[i] + E2[i];
            quad.mCorners[3][i] = P[i] + E2[i];
        }
        float n[3];
        Cross(n, E1, E2);
        // The small term keeps the division finite when the edges are parallel or missing.
        const float k = 1.0f / std::sqrt(Dot(n, n) + 1e-8f);
        for (float& c : n)
            c *= k;
        if (local) {
            for (float(&corner)[3] : quad.mCorners)
                local->ApplyToPoint(corner);
            if (local->mFlags & Transform::kFlagRotation) {
                const float q[3] = {n[0], n[1], n[2]};
                for (int i = 0; i < 3; ++i)
                    n[i] = q[0] * local->mRotation.m[i] + q[1] * local->mRotation.m[3 + i] +
                           q[2] * local->mRotation.m[6 + i];
            }
        }
        std::memcpy(quad.mNormal, n, sizeof(n));
        // The offset is taken from the moved corner and the turned normal, so it has to come after
        // the local transform.
        quad.mPlane = -Dot(n, quad.mCorners[0]);
        if (parent)
            quad.mParent.Copy(*parent);
        // Collide drops the axis along which the normal is largest, as the quad is least squashed
        // in that view. Normal (0.1, 0.2, 0.9) gives axis 2, so x and y are compared.
        const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        quad.mDominantAxis = (ax > ay && az < ax) ? 0 : (ay >= ax && ay > az) ? 1 : 2;
        std::memcpy(data, &quad, sizeof(quad));
    }

    bool Collide(float radius, const float* oldPos, float* pos, float* outNormal, void* data, void*) override
    {
        QuadSurfaceData quad;
        std::memcpy(&quad, data, sizeof(quad));
        const float* n = quad.mNormal;
        const float move[3] = {pos[0] - oldPos[0], pos[1] - oldPos[1], pos[2] - oldPos[2]};
        const float m = Dot(n, move);
        // Motion along the plane or away from it is no hit; this also keeps m away from zero for
        // the divisions below.
        if (m >= -1e-5f)
            return false;
        // Here o is minus the start's height above the plane, and r the part of the move at which
        // the height equals radius. Height 3, radius 1 and m = -4 give o = -3 and r = 0.5.
        const float o = -(Dot(n, oldPos) + quad.mPlane);
        const float r = (o + radius) / m;
        // A negative r means the start is within radius of the plane or behind it; behind is
        // turned away, in front still counts. Height 0.5, radius 1 and m = -1 give r = -0.5, and
        // pos is set back to height 1.
        if (r > 1.0f || (r < 0.0f && o / m < 0.0f))
            return false;
        // This is the point where the particle touches the plane, one radius from its centre; the
        // inside test needs that point and not the centre.
        float c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = oldPos[i] + r * move[i] - radius * n[i];
        const int a = (quad.mDominantAxis + 1) % 3, b = (quad.mDominantAxis + 2) % 3;
        float u[4], v[4];
        for (int i = 0; i < 4; ++i) {
            u[i] = quad.mCorners[i][a] - c[a];
            v[i] = quad.mCorners[i][b] - c[b];
        }
        // Even-odd test: the edges that a ray from c along axis a crosses are counted, and an odd
        // count means inside. A corner at exactly v = 0 is put on the upper side for both edges
        // that meet there, which keeps the count consistent.
        int crossings = 0;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if ((v[i] < 0.0f) == (v[j] < 0.0f))
                continue;
            if (u[i] >= 0.0f && u[j] >= 0.0f)
                ++crossings;
            else if (std::fabs(v[j] - v[i]) > 1e-6f && u[i] + (u[j] - u[i]) * (0.0f - v[i]) / (v[j] - v[i]) >= 0.0f)
                ++crossings;
        }
        if ((crossings & 1) == 0)
            return false;
        std::memcpy(outNormal, n, 3 * sizeof(float));
        for (int i = 0; i < 3; ++i)
            pos[i] = oldPos[i] + r * move[i];
        return true;
    }
};

class cSphereSurface final : public cSurfaceBase
{
public:
    int32_t DataSize() const override { return int32_t(sizeof(SphereSurfaceData)); }

    void Setup(const SurfaceReference* reference, const Transform* local, const Transform* parent,
               void* data) override
    {
        SphereSurfaceData sphere{};
        // With 0x40 the stored frame is the inverse of local, so InverseTransformPoint in the
        // queries applies local itself. With 0x80 the centre is read in the parent's space. If
        // both apply, 0x40 wins.
        if ((reference->mFlags & 0x40) && local) {
            sphere.mFrame.Copy(*local);
            sphere.mFrame.Invert();
        } else if ((reference->mFlags & 0x80) && parent) {
            sphere.mFrame.Copy(*parent);
        }
        sphere.mRadius = 1.0f;
        if (!reference->mPoints.empty()) {
            for (int i = 0; i < 3; ++i)
                sphere.mCentre[i] = reference->mPoints[0][size_t(i)];
            if (reference->mPoints.size() > 1)
                sphere.mRadius = reference->mPoints[1][0];
        }
        std::memcpy(data, &sphere, sizeof(sphere));
    }

    bool Collide(float radius, const float*, float* pos, float* outNormal, void* data, void*) override
    {
        SphereSurfaceData s;
        std::memcpy(&s, data, sizeof(s));
        float p[3] = {pos[0], pos[1], pos[2]};
        const bool framed = !IsIdentity(s.mFrame);
        if (framed)
            s.mFrame.InverseTransformPoint(p);
        // The end position alone is tested, against a sphere grown by the particle's radius:
        // radius 0.5 and mRadius 2 make R = 2.5, and a particle at distance 1 is moved out to 2.5.
        const float R = radius + s.mRadius;
        // The nudge in z gives a particle exactly at the centre a direction: it is pushed out
        // along +z instead of dividing by zero.
        float v[3] = {p[0] - s.mCentre[0], p[1] - s.mCentre[1], p[2] - s.mCentre[2] + 1e-6f};
        const float L = std::sqrt(Dot(v, v));
        if (!(R > L))
            return false;
        float n[3];
        for (int i = 0; i < 3; ++i) {
            n[i] = v[i] / L;
            p[i] = s.mCentre[i] + v[i] * R / L;
        }
        if (framed) {
            FromFrame(s.mFrame, p);
            NormalFromFrame(s.mFrame, n);
        }
        std::memcpy(pos, p, sizeof(p));
        std::memcpy(outNormal, n, sizeof(n));
        return true;
    }

    bool ClosestPoint(const float* pos, float* outPos, float* outNormal, float* outOrientation, void* data,
                      void*) override
    {
        SphereSurfaceData s;
        std::memcpy(&s, data, sizeof(s));
        float p[3] = {pos[0], pos[1], pos[2]};
        const bool framed = !IsIdentity(s.mFrame);
        if (framed)
            s.mFrame.InverseTransformPoint(p);
        const float v[3] = {p[0] - s.mCentre[0], p[1] - s.mCentre[1], p[2] - s.mCentre[2]};
        const float L = std::sqrt(Dot(v, v));
        // At the centre no direction is nearer than another, so the query fails and writes no
        // output.
        if (L < 1e-6f)
            return false;
        float n[3];
        for (int i = 0; i < 3; ++i) {
            n[i] = v[i] / L;
            p[i] = s.mCentre[i] + s.mRadius * n[i];
        }
        if (framed) {
            FromFrame(s.mFrame, p);
            NormalFromFrame(s.mFrame, n);
        }
        std::memcpy(outPos, p, sizeof(p));
        if (outNormal)
            std::memcpy(outNormal, n, sizeof(n));
        Orientation(n, outOrientation);
        return true;
    }

    // The result has no sign: with mRadius 2 and the centre at the origin, both (3, 0, 0) and (1,
    // 0, 0) are at distance 1. The centre itself gives 0, as ClosestPoint fails there.
    float Distance(const float* pos, void* data, void* aux) override
    {
        float closest[3];
        if (!ClosestPoint(pos, closest, nullptr, nullptr, data, aux))
            return 0.0f;
        const float d[3] = {pos[0] - closest[0], pos[1] - closest[1], pos[2] - closest[2]};
        return std::sqrt(Dot(d, d));
    }

    bool Slide(const float*, float* pos, float* dir, float* outRotation, void* data, void* aux) override
    {
        float normal[3];
        if (!ClosestPoint(pos, pos, normal, nullptr, data, aux))
            return false;
        SlideOn(normal, dir, outRotation);
        return true;
    }
};

class cTwinSphereSurface final : public cSurfaceBase
{
public:
    int32_t DataSize() const override { return int32_t(sizeof(TwinSphereSurfaceData)); }

    void Setup(const SurfaceReference*, const Transform*, const Transform* parent, void* data) override
    {
        TwinSphereSurfaceData twin{};
        if (parent)
            twin.mFrame.Copy(*parent);
        std::memcpy(data, &twin, sizeof(twin));
    }

    bool Collide(float radius, const float*, float* pos, float* outNormal, void* data, void*) override
    {
        TwinSphereSurfaceData t;
        std::memcpy(&t, data, sizeof(t));
        float p[3] = {pos[0], pos[1], pos[2]};
        t.mFrame.InverseTransformPoint(p);
        bool pushed = false;
        float n[3] = {0.0f, 0.0f, 1.0f};
        const float R = 1.0f + radius;
        // The second sphere tests the position that the first may have moved, and its normal
        // replaces the first's. With radius 0, (1.5, 0, 0) is 2.3 from the left centre and 0.7
        // from the right one, and ends at (1.8, 0, 0).
        for (float cx : {-0.8f, 0.8f}) {
            float v[3] = {p[0] - cx, p[1], p[2] + 1e-6f};
            const float L = std::sqrt(Dot(v, v));
            if (R > L) {
                for (int i = 0; i < 3; ++i)
                    n[i] = v[i] / L;
                p[0] = cx + n[0] * R, p[1] = n[1] * R, p[2] = n[2] * R;
                pushed = true;
            }
        }
        if (!pushed)
            return false;
        FromFrame(t.mFrame, p);
        NormalFromFrame(t.mFrame, n);
        std::memcpy(pos, p, sizeof(p));
        std::memcpy(outNormal, n, sizeof(n));
        return true;
    }

    bool ClosestPoint(const float* pos, float* outPos, float* outNormal, float* outOrientation, void*,
                      void*) override
    {
        const float dl[3] = {pos[0] + 0.8f, pos[1], pos[2]};
        const float dr[3] = {pos[0] - 0.8f, pos[1], pos[2]};
        // The nearer centre picks the sphere; a tie, as at x = 0, goes to the left one.
        const float cx = Dot(dl, dl) > Dot(dr, dr) ? 0.8f : -0.8f;
        float v[3] = {pos[0] - cx, pos[1], pos[2] + 1e-6f};
        const float L = std::sqrt(Dot(v, v));
        for (float& c : v)
            c /= L;
        const float p[3] = {cx + v[0], v[1], v[2]};
        std::memcpy(outPos, p, sizeof(p));
        if (outNormal)
            std::memcpy(outNormal, v, sizeof(v));
        Orientation(v, outOrientation);
        return true;
    }

    bool Slide(const float*, float* pos, float* dir, float* outRotation, void* data, void* aux) override
    {
        float normal[3];
        ClosestPoint(pos, pos, normal, nullptr, data, aux);
        SlideOn(normal, dir, outRotation);
        return true;
    }
};

// The level lives in the particle's aux value, so particles on one surface can sit at different
// levels. Distance, Slide and Collide keep the base's answers, so slide and bounce references have
// no effect on it.
class cRandomLevelSurface final : public cSurfaceBase
{
public:
    int32_t AuxSize() const override { return int32_t(sizeof(float)); }

    bool ClosestPoint(const float* pos, float* outPos, float* outNormal, float* outOrientation, void*,
                      void* aux) override
    {
        if (!aux)
            return false;
        float h;
        std::memcpy(&h, aux, sizeof(h));
        const float p[3] = {pos[0], pos[1], h};
        std::memcpy(outPos, p, sizeof(p));
        const float n[3] = {0.0f, 0.0f, 1.0f};
        if (outNormal)
            std::memcpy(outNormal, n, sizeof(n));
        Orientation(n, outOrientation);
        return true;
    }

    void InitAux(const SurfaceReference*, void* aux, cVisualEffect* effect) override
    {
        uint32_t& state = ProgramRandomState();
        Zo::StdC::RandomLCG generator(state);
        const uint32_t r = generator.RandomLimit(4);
        // The state is written back so that the program's next draw does not repeat this one.
        state = generator.GetState();
        const float h = float(r);
        if (aux)
            std::memcpy(aux, &h, sizeof(h));
        if (effect) {
            // The two bits of r colour the effect by level: 0 gives (0, 0, 1), 1 gives (1, 0, 1),
            // 2 gives (0, 1, 1) and 3 gives (1, 1, 1).
            const float colour[3] = {float(r & 1u), float(r >> 1), 1.0f};
            effect->SetFloatParam(EffectParams::kFloatParamColor, colour, 3);
        }
    }
};

} // namespace

ISurface* MakeQuadSurface()
{
    // A new object counts 0 references; the AddRef makes the caller an owner, who gives it up with
    // Release.
    ISurface* s = new cQuadSurface();
    s->AddRef();
    return s;
}

ISurface* MakeSphereSurface()
{
    ISurface* s = new cSphereSurface();
    s->AddRef();
    return s;
}

ISurface* MakeTwinSphereSurface()
{
    ISurface* s = new cTwinSphereSurface();
    s->AddRef();
    return s;
}

ISurface* MakeRandomLevelSurface()
{
    ISurface* s = new cRandomLevelSurface();
    s->AddRef();
    return s;
}

void BuildSurfaceBindings(const cEffectsManager& manager, const std::vector<SurfaceReference>& references,
                          std::vector<SurfaceBinding>& bindings, int32_t* dataTotal, int32_t* auxTotal,
                          bool* anyConstraint)
{
    // The flag is reset here but the totals are not, so several reference lists can share one pair
    // of blocks by passing the same totals on.
    if (anyConstraint)
        *anyConstraint = false;
    for (const SurfaceReference& reference : references) {
        ISurface* surface =
            manager.FindSurface(uint32_t(reference.mSurfaceKey), uint32_t(reference.mSurfaceKey >> 32));
        if (!surface)
            continue;
        if (anyConstraint && (reference.mFlags & 0xEu))
            *anyConstraint = true;
        SurfaceBinding binding;
        binding.mSurface.Reset(surface);
        // The binding points into references, so that vector must be neither resized nor destroyed
        // while the bindings live.
        binding.mReference = &reference;
        binding.mDataSize = surface->DataSize();
        binding.mDataOffset = dataTotal ? *dataTotal : 0;
        binding.mAuxSize = surface->AuxSize();
        // The offset is the total before this binding is added. Two random-level surfaces with an
        // aux total of 0 get offsets 0 and 4, and the total ends at 8.
        binding.mAuxOffset = auxTotal ? *auxTotal : 0;
        if (dataTotal)
            *dataTotal += binding.mDataSize;
        if (auxTotal)
            *auxTotal += binding.mAuxSize;
        bindings.push_back(std::move(binding));
    }
}

} // namespace Plexa
