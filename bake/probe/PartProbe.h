#pragma once
// cPartProbe: one ray from a point in a direction (not normalised) cast against simple shapes
// (spheres, spheres swept along a segment, planes), keeping the nearest hit. The editor's part
// tool probes where a moved part would run into the rest of the creature or leave the room it
// may take.
//
// A ray of zero direction (or one not finite) reaches nothing: every probe leaves it without a
// hit.

#include <cstdint>

class cPartProbe
{
public:
    cPartProbe(const float origin[3], const float direction[3]);

    // The ray parameter of the sphere's near side: false when the ray misses it or it lies
    // behind the origin; t = 0 when the origin is inside.
    bool RaySphere(const float center[3], float radius, float& t) const;
    // Keeps the point when there is no hit yet or it is nearer the origin than the hit.
    void RecordHit(const float point[3]);
    void ProbeSphere(const float center[3], float radius);
    // The spheres at n even steps from a (excluded) to b, radii from radiusA to radiusB, with
    // n the integer part of 10 |b - a|. Returns n.
    int32_t ProbeSweep(const float a[3], float radiusA, const float b[3], float radiusB);
    // The plane through the point; a one-sided plane is skipped when the ray runs nearly along
    // it (|direction . normal| <= 0.45), any plane when the ray is parallel to it.
    void ProbePlane(const float point[3], const float normal[3], bool oneSided);

    bool HasHit() const { return mHasHit; }
    const float* Hit() const { return mHit; }
    float HitDistance() const { return mHitDistance; }
    const float* Origin() const { return mOrigin; }
    const float* Direction() const { return mDirection; }
    // Whether the ray can reach anything (its direction is finite and not zero).
    bool CanHit() const { return mCanHit; }

private:
    float mOrigin[3];
    float mDirection[3];
    bool mHasHit = false;
    float mHit[3] = {0, 0, 0};
    float mHitDistance = 0.0f;
    bool mCanHit = false;
};
