/*
 * Finds where a segment first touches a sphere, triangle, capsule or box. The sphere and the thin
 * triangle are solved directly; the others advance the start of a Walk from one region around the
 * shape to the next, testing in each the feature that belongs to it. Capsules and boxes are
 * handled in their local frame and Report maps the contact back, while triangle vertices are
 * fetched in the caller's space already. Walk keeps the parameter reached, so a fraction of the
 * shortened segment can be turned back into one of the full segment.
 */
#include "platform/src/collision/PrimitiveLineTests.h"

#include "platform/src/collision/LineIntersection.h"
#include "platform/src/collision/Volume.h"

#include <cmath>
#include <limits>

namespace tz::collision {

namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();

// A walk along the segment: running start, the end, and the line parameter reached.
struct Walk
{
    Vec4 s;
    Vec4 e;
    float t = 0;

    Vec4 Delta() const { return e - s; }
    // Moves the start by the fraction tau of the remaining segment.
    void Advance(float tau)
    {
        s = s + Delta() * tau;
        // The rest of the segment spans 1 - t of the whole, so two steps of 0.5 bring t to 0.75,
        // not to 1.
        t = t + tau * (1.0f - t);
    }
};

// tau counts from the walk's current start, not from the segment's. A null frame means that
// position and normal are in the caller's space already.
int Report(LineIntersection* result, Volume* volume, const Matrix4* frame, const Walk& w, float tau,
           const Vec4& position, const Vec4& normal, const Vec4& params)
{
    result->primitive = volume;
    result->position = frame ? TransformPoint(*frame, position) : position;
    result->normal = frame ? TransformDirection(*frame, normal) : normal;
    result->params = params;
    result->t = w.t + tau * (1.0f - w.t);
    return 1;
}

Matrix4 FrameOf(const Volume* v, const Matrix4* transform)
{
    return transform ? Concatenate(v->transform, *transform) : v->transform;
}

// --- fat triangle ---

struct TriangleWalk
{
    Vec4 c[3]; // K, N, M
    Vec4 n;    // unit normal (e1 x e2 direction)
    float r;
};

// The vertex pair of an edge code.
void EdgeEnds(int code, int* p0, int* p1)
{
    *p0 = code == kRegionNM ? 1 : 0;
    *p1 = code == kRegionKN ? 1 : 2;
}

// Edge code between two vertices.
int EdgeCode(int a, int b)
{
    // Sorting the pair makes the argument order irrelevant: (2, 0) and (0, 2) both give kRegionKM.
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    return lo == 0 ? (hi == 1 ? kRegionKN : kRegionKM) : kRegionNM;
}

int FatTriangle(const TriangleWalk& tri, Walk w, Volume* volume, LineIntersection* result)
{
    const Vec4& K = tri.c[0];
    const Vec4 e1 = tri.c[1] - K, e2 = tri.c[2] - K;
    const float r = tri.r;
    Vec4 d = w.Delta();
    const Vec4 pvec = Cross(d, e2);
    float det = Dot3(pvec, e1);
    float sigma = 1.0f;
    // det is positive when the segment runs against the normal. For the other direction sigma
    // mirrors the signs, so both sides of the fat triangle can be hit through the same code.
    if (det < 0) {
        sigma = -1.0f;
        det = -det;
    }
    // 2. Early rejections.
    if (sigma * Dot3(tri.n, w.s - K) < -r)
        return 0;
    // pvec and qvec are perpendicular to d, so U and V stay constant along the segment: they are
    // det times the barycentric coordinates of the point where its line meets the plane.
    const Vec4 qvec = Cross(e1, d);
    const float U = sigma * Dot3(pvec, w.s - K);
    const float V = sigma * Dot3(qvec, w.s - K);
    const Vec4 ap = Abs(pvec), aq = Abs(qvec);
    // Moving a point by r changes U by at most r times the length of pvec. The sum of absolute
    // components is no smaller than that length, so this test errs towards keeping a segment that
    // might touch the rounded border.
    const float tolU = r * (ap.x + ap.y + ap.z), tolV = r * (aq.x + aq.y + aq.z);
    if (U < -tolU || U > det + tolU || V < -tolV || V > det + tolV || U + V > det + tolU + tolV)
        return 0;
    // 3. The offset face.
    if (det > kTinyPositive) {
        // Shifting the start by r towards the plane stands in for shifting the face outwards. With
        // r = 1, a start 5 above the face and a drop of 8, the height left is 4 and tau is 4 / 8 =
        // 0.5.
        const Vec4 sOff = w.s - tri.n * (sigma * r);
        const float T = sigma * Dot3(Cross(e1, e2), sOff - K);
        if (T > det)
            return 0;
        if (T >= 0) {
            const float Uo = sigma * Dot3(pvec, sOff - K);
            const float Vo = sigma * Dot3(qvec, sOff - K);
            const float tau = T / det;
            if (Uo >= 0 && Vo >= 0 && Uo + Vo <= det) {
                const float u = Uo / det, v = Vo / det;
                return Report(result, volume, nullptr, w, tau, w.s + d * tau, tri.n * sigma, V4(u, v, 0, u));
            }
            // No part of the fat triangle lies above the offset plane, so the stretch before it
            // can be skipped.
            w.Advance(tau);
            d = w.Delta();
        }
    }
    // 4. The closest feature of the current start.
    float bs, bt;
    int region;
    const Vec4 closest = ClosestPointOnTriangle(w.s, tri.c[0], tri.c[1], tri.c[2], &bs, &bt, &region);
    const float dist2 = LengthSq3(w.s - closest);
    // The walk's start is already inside the rounding: the contact is at the t reached so far, and
    // params.z holds the squared radius minus the squared distance.
    if (dist2 < r * r)
        return Report(result, volume, nullptr, w, 0, w.s, Normalize3(w.s - closest), V4(bs, bt, r * r - dist2, bs));
    if (region == kRegionInterior)
        return 0; // over the face and not nearer than r: the segment runs parallel to it
    // 5. Feature steps.
    for (int step = 0; step < 5; ++step) {
        d = w.Delta();
        if (region <= kRegionM) {
            // Codes 0 to 2 double as indices into tri.c, so the enum values and the order K, N, M
            // must stay in step.
            const int vi = region;
            const Vec4& P = tri.c[vi];
            Ratio sphere{};
            const int rs = RaySphere(&sphere, w.s, d, P, r);
            if (rs == -1)
                return 0;
            bool haveEdge = false;
            Ratio edge{};
            int edgeCode = 0;
            for (int o = 0; o < 3; ++o) {
                if (o == vi)
                    continue;
                const Vec4 E = tri.c[o] - P;
                const float de = Dot3(E, d);
                // The edge's region begins at the plane through P perpendicular to E. The segment
                // crosses it at num / de, and num > 0 means that the crossing is still ahead.
                const float num = Dot3(P - w.s, E);
                if (de > kTinyPositive && num > 0) {
                    const Ratio cand{num, de};
                    // Comparing by cross-multiplication needs positive denominators, which the
                    // test on de guarantees.
                    if (!haveEdge || CompareRatios(cand, edge)) {
                        edge = cand;
                        edgeCode = EdgeCode(vi, o);
                        haveEdge = true;
                    }
                }
            }
            if (!haveEdge && rs != 1)
                return 0;
            if (rs == 1 && (!haveEdge || CompareRatios(sphere, edge))) {
                const float tau = sphere.num / sphere.den;
                const Vec4 pos = w.s + d * tau;
                // In (u, v) the vertex K is (0, 0), N is (1, 0) and M is (0, 1).
                const float isN = vi == 1 ? 1.0f : 0.0f, isM = vi == 2 ? 1.0f : 0.0f;
                return Report(result, volume, nullptr, w, tau, pos, (pos - P) * (1.0f / r), V4(isN, isM, 0, isN));
            }
            const float tau = edge.num / edge.den;
            if (tau > 1)
                return 0;
            w.Advance(tau);
            region = edgeCode;
        } else {
            int i0, i1;
            EdgeEnds(region, &i0, &i1);
            const Vec4 &p0 = tri.c[i0], &p1 = tri.c[i1];
            const Vec4 E = p1 - p0;
            const float L = LengthSq3(E);
            Ratio cyl{};
            // This cylinder has no ends, so its hit counts only if it comes before the plane
            // through the end of the edge that the segment is heading for.
            const int rc = RayCylinder(&cyl, w.s, d, p0, E, L, r, 0, 0);
            if (rc == -1)
                return 0;
            const float de = Dot3(E, d);
            bool havePlane = false;
            Ratio plane{};
            int next = 0;
            if (de > kTinyPositive && Dot3(p1 - w.s, E) > 0) {
                plane = {Dot3(p1 - w.s, E), de};
                next = i1;
                havePlane = true;
            } else if (de < -kTinyPositive && Dot3(p0 - w.s, E) < 0) {
                // Numerator and denominator both change sign here to keep the denominator positive
                // for CompareRatios.
                plane = {Dot3(w.s - p0, E), -de};
                next = i0;
                havePlane = true;
            }
            if (!havePlane && rc != 1)
                return 0;
            if (rc == 1 && (!havePlane || CompareRatios(cyl, plane))) {
                const float tau = cyl.num / cyl.den;
                const Vec4 pos = w.s + d * tau;
                // lambda runs from 0 at p0 to 1 at p1 and is then turned into (u, v). On NM, a
                // quarter of the way from N, 0.25 gives (0.75, 0.25).
                const float lambda = L > 0 ? Dot3(pos - p0, E) / L : 0.0f;
                const Vec4 onLine = p0 + E * lambda;
                Vec4 params = region == kRegionKN   ? V4(lambda, 0, 0, lambda)
                              : region == kRegionKM ? V4(0, lambda, 0, 0)
                                                    : V4(1 - lambda, lambda, 0, 1 - lambda);
                return Report(result, volume, nullptr, w, tau, pos, (pos - onLine) * (1.0f / r), params);
            }
            const float tau = plane.num / plane.den;
            if (tau > 1)
                return 0;
            w.Advance(tau);
            region = next;
        }
    }
    return 0;
}

} // namespace

int RaySphere(Ratio* out, const Vec4& s, const Vec4& d, const Vec4& c, float r)
{
    const Vec4 w = c - s;
    const float r2 = r * r;
    // A start strictly inside is a contact at fraction 0 even if the segment leads away, so this
    // must come before the test that returns -1.
    if (r2 > LengthSq3(w)) {
        *out = {0, 1};
        return 1;
    }
    const float f = Dot3(d, w);
    if (f <= 0)
        return -1;
    const float D = Dot3(d, d);
    const float X = LengthSq3(Cross(d, w));
    // The entry is at (f - sqrt(disc)) / D. For d = (10, 0, 0), a centre 5 ahead and r = 1: f =
    // 50, D = 100, X = 0 and disc = 100, hence 40 / 100 = 0.4.
    const float disc = r2 * D - X;
    if (disc < 0)
        return 0;
    const float fd = f - D;
    // Detects an entry beyond the segment's end without taking the root; an entry at exactly 1
    // still passes.
    if (fd > 0 && disc < fd * fd)
        return 0;
    *out = {f - SqrtEstimate(disc), D};
    return 1;
}

int RayCylinder(Ratio* out, const Vec4& s, const Vec4& d, const Vec4& p, const Vec4& a, float L, float r,
                int exitFlag, int ignoreInside)
{
    const Vec4 w = p - s;
    const Vec4 g = Cross(w, a);
    // l and R are the squared distance from the line and the squared radius, both multiplied by L,
    // so the axis need not have unit length.
    const float l = LengthSq3(g);
    const float R = r * r * L;
    // Asking for the exit from a start inside needs ignoreInside set, otherwise the answer is
    // fraction 0 from here.
    if (R > l && ignoreInside == 0) {
        *out = {0, 1};
        return 1;
    }
    const Vec4 o = Cross(d, a);
    const float P = Dot3(o, g);
    // A segment parallel to the axis has P = 0 and ends here, so an entry that goes on has a
    // nonzero A to divide by.
    if (exitFlag == 0 && P <= 0)
        return -1;
    const float A = LengthSq3(o);
    const float B = P * P - l * A + R * A;
    if (B < 0)
        return 0;
    const float e = P - A;
    if (exitFlag) {
        if (!(e < 0 && B < e * e))
            return 0;
        *out = {P + SqrtEstimate(B), A};
    } else {
        // Unlike RaySphere, this refuses an entry at exactly 1.
        if (e >= 0 && B <= e * e)
            return 0;
        *out = {P - SqrtEstimate(B), A};
    }
    return 1;
}

Vec4 ClosestPointOnTriangle(const Vec4& p, const Vec4& K, const Vec4& N, const Vec4& M, float* s, float* t,
                            int* region)
{
    const Vec4 e0 = N - K, e1 = M - K;
    const float a = Dot3(e1, e1), b = Dot3(e0, e0), o = Dot3(e1, e0);
    const float det = a * b - o * o;
    const float u = Dot3(K - p, e0), w = Dot3(K - p, e1);
    // These are s and t multiplied by det, so the inside test needs no division. A degenerate
    // triangle fails on det and is handled by its edges.
    const float sp = o * w - a * u, tp = o * u - b * w;
    if (det >= kTinyPositive && sp >= 0 && tp >= 0 && sp + tp <= det) {
        *s = sp / det;
        *t = tp / det;
        *region = kRegionInterior;
        return K + e0 * *s + e1 * *t;
    }
    // Outside (or degenerate): the nearest point of the three edges.
    auto clamp01 = [](float x) { return x < 0 ? 0.0f : x > 1 ? 1.0f : x; };
    auto along = [&](const Vec4& from, const Vec4& e) {
        const float l = Dot3(e, e);
        return l > 0 ? clamp01(Dot3(p - from, e) / l) : 0.0f;
    };
    const float l0 = along(K, e0), l1 = along(K, e1);
    const Vec4 f = M - N;
    const float l2 = along(N, f);
    const Vec4 c0 = K + e0 * l0, c1 = K + e1 * l1, c2 = N + f * l2;
    const float d0 = LengthSq3(p - c0), d1 = LengthSq3(p - c1), d2 = LengthSq3(p - c2);
    // A parameter clamped to either end is reported as that vertex. Two edges that tie at a shared
    // vertex therefore give the same region whichever is chosen.
    auto code = [](float l, int at0, int at1, int edge) { return l <= 0 ? at0 : l >= 1 ? at1 : edge; };
    // Example: p = (2, -1, 0) with K = (0, 0, 0), N = (4, 0, 0), M = (0, 4, 0) gives squared
    // distances 1, 5 and 4.5, so KN wins with s = 0.5, t = 0 and the point (2, 0, 0).
    if (d0 <= d1 && d0 <= d2) {
        *s = l0;
        *t = 0;
        *region = code(l0, kRegionK, kRegionN, kRegionKN);
        return c0;
    }
    if (d1 <= d2) {
        *s = 0;
        *t = l1;
        *region = code(l1, kRegionK, kRegionM, kRegionKM);
        return c1;
    }
    *s = 1 - l2;
    *t = l2;
    *region = code(l2, kRegionN, kRegionM, kRegionNM);
    return c2;
}

int SphereLineQuery(Volume* v, const Vec4& start, const Vec4& end, const Matrix4* transform, LineIntersection* result)
{
    const Vec4 centre = transform ? TransformPoint(*transform, v->transform.r[3]) : v->transform.r[3];
    const Vec4 d = end - start;
    Ratio f{};
    if (RaySphere(&f, start, d, centre, v->radius) < 1)
        return 0;
    const float t = f.num / f.den;
    const Vec4 position = start + d * t;
    Vec4 normal = position - centre;
    // After a real entry the offset from the centre has length r and only needs scaling; a start
    // inside lies at some other distance and has to be normalised.
    normal = f.num > 0 && v->radius > 0 ? normal * (1.0f / v->radius) : Normalize3(normal);
    result->primitive = v;
    result->position = position;
    result->normal = normal;
    result->params = Vec4{};
    result->t = t;
    return 1;
}

int TriangleLineQuery(Volume* v, const Vec4& start, const Vec4& end, const Matrix4* transform,
                      LineIntersection* result)
{
    TriangleWalk tri;
    TriangleVolume::GetVertices(v, &tri.c[0], &tri.c[1], &tri.c[2], transform);
    // Set before any test, so primitive is written even when the answer is 0.
    result->primitive = v;
    // Radius 0 takes the one-sided thin test, whereas a rounded triangle can be hit from both
    // sides.
    if (v->radius == 0.0f) {
        if (!RayTriangle(result, start, end - start, tri.c[0], tri.c[1], tri.c[2]))
            return 0;
        TriangleVolume::GetNormal(v, &result->normal, transform);
        return 1;
    }
    TriangleVolume::GetNormal(v, &tri.n, transform);
    tri.r = v->radius;
    Walk w{start, end, 0};
    return FatTriangle(tri, w, v, result);
}

int CapsuleLineQuery(Volume* v, const Vec4& start, const Vec4& end, const Matrix4* transform,
                     LineIntersection* result)
{
    const Matrix4 frame = FrameOf(v, transform);
    Walk w{InverseTransformPoint(frame, start), InverseTransformPoint(frame, end), 0};
    const float h = v->HalfHeight(), r = v->radius;
    // c is the current region: 1 or -1 beyond the core segment's end at z = h or z = -h, 0 beside
    // the barrel.
    int c = w.s.z > h ? 1 : w.s.z < -h ? -1 : 0;
    // Captures by reference, so it gives the region and start in force at the contact, not the
    // initial ones.
    auto params = [&](const Vec4& d) { return V4(float(c), d.z, w.s.z, float(c)); };
    for (int changes = 0; changes <= 3; ++changes) {
        const Vec4 d = w.Delta();
        if (c != 0) {
            const Vec4 centre = V4(0, 0, c * h);
            if (r * r > LengthSq3(centre - w.s))
                return Report(result, v, &frame, w, 0, w.s, Normalize3(w.s - centre), params(d));
            Ratio sphere{};
            const int rs = RaySphere(&sphere, w.s, d, centre, r);
            float plane = kNone;
            if (c * d.z < 0) {
                // Crossing into the barrel's band: h = 2, start z = 5 and d.z = -6 give (2 - 5) /
                // -6 = 0.5.
                const float tau = (c * h - w.s.z) / d.z;
                if (tau <= 1)
                    plane = tau;
            }
            if (rs == 1) {
                const float tau = sphere.num / sphere.den;
                if (tau <= plane) {
                    const Vec4 pos = w.s + d * tau;
                    return Report(result, v, &frame, w, tau, pos, (pos - centre) * (1.0f / r), params(d));
                }
            }
            if (plane == kNone)
                return 0;
            w.Advance(plane);
            // Set directly and not derived again from w.s.z, which rounding may leave slightly on
            // the wrong side of the plane.
            c = 0;
        } else {
            const Vec4 radial = V4(w.s.x, w.s.y, 0);
            if (LengthSq3(radial) < r * r)
                return Report(result, v, &frame, w, 0, w.s, Normalize3(radial), params(d));
            Ratio cyl{};
            // The endless cylinder encloses the whole capsule, caps included, so missing it
            // settles the query.
            if (RayCylinder(&cyl, w.s, d, V4(0, 0, 0), V4(0, 0, 1), 1.0f, r, 0, 0) != 1)
                return 0;
            const float tc = cyl.num / cyl.den;
            const int next = d.z > 0 ? 1 : d.z < 0 ? -1 : 0;
            float plane = kNone;
            if (next != 0) {
                const float tau = (next * h - w.s.z) / d.z;
                if (tau <= 1)
                    plane = tau;
            }
            // Without a cap plane ahead, plane is infinite and this holds, so the Advance below
            // receives a finite fraction.
            if (tc <= plane) {
                const Vec4 pos = w.s + d * tc;
                return Report(result, v, &frame, w, tc, pos, V4(pos.x, pos.y, 0) * (1.0f / r), params(d));
            }
            w.Advance(plane);
            c = next;
        }
    }
    return 0;
}

int BoxLineQuery(Volume* v, const Vec4& start, const Vec4& end, const Matrix4* transform, LineIntersection* result)
{
    const Matrix4 frame = FrameOf(v, transform);
    Walk w{InverseTransformPoint(frame, start), InverseTransformPoint(frame, end), 0};
    const Vec4 h = v->HalfExtents();
    const float r = v->radius;
    // For each axis -1, 0 or 1: below, within or above the core box. The number of nonzero entries
    // selects the interior, face, edge or corner case.
    int reg[3];
    for (int i = 0; i < 3; ++i)
        reg[i] = w.s[i] < -h[i] ? -1 : w.s[i] > h[i] ? 1 : 0;
    auto axis = [](int i, float sign) {
        Vec4 a{};
        a[i] = sign;
        return a;
    };
    auto params = [&]() { return V4(float(reg[0]), float(reg[1]), float(reg[2]), float(reg[0])); };
    // Fraction at which the segment leaves band i in its direction of motion.
    auto leaveBand = [&](int i, const Vec4& d) {
        if (d[i] > 0)
            return (h[i] - w.s[i]) / d[i];
        if (d[i] < 0)
            return (-h[i] - w.s[i]) / d[i];
        return kNone;
    };
    // Fraction at which the segment re-enters the band of outside axis i.
    auto reenter = [&](int i, const Vec4& d) {
        // Opposite signs mean that the segment is heading back towards the band.
        if (reg[i] * d[i] < 0) {
            const float tau = (reg[i] * h[i] - w.s[i]) / d[i];
            return tau <= 1 ? tau : kNone;
        }
        return kNone;
    };
    for (int changes = 0; changes <= 6; ++changes) {
        const Vec4 d = w.Delta();
        const int outside = (reg[0] != 0) + (reg[1] != 0) + (reg[2] != 0);
        // Reached only by the original start, since later steps keep at least one axis outside.
        if (outside == 0) {
            int best = 0;
            float bestValue = -kNone, sign = 1;
            for (int i = 0; i < 3; ++i) {
                // Inside, both values are zero or negative and the largest marks the nearest face.
                // With h = (2, 2, 2) and start (1.5, 0, 0), -0.5 for +x beats the rest, so the
                // normal is +x.
                const float lo = -h[i] - w.s[i], hi = w.s[i] - h[i];
                if (lo > bestValue) {
                    bestValue = lo;
                    best = i;
                    sign = -1;
                }
                if (hi > bestValue) {
                    bestValue = hi;
                    best = i;
                    sign = 1;
                }
            }
            return Report(result, v, &frame, w, 0, w.s, axis(best, sign), params());
        }
        if (outside == 1) {
            int k = 0;
            while (reg[k] == 0)
                ++k;
            const float rk = float(reg[k]);
            // Distance to the face pushed out by r; zero or less means that the start already lies
            // in the rounding layer.
            const float dist = rk * w.s[k] - (h[k] + r);
            if (dist <= 0)
                return Report(result, v, &frame, w, 0, w.s, axis(k, rk), params());
            const float denom = -d[k] * rk;
            // The first test drops parallel and receding segments; the second keeps dist / denom
            // from passing 2^128, where a float overflows.
            if (denom < kTinyPositive || denom < kTinyPositive * dist)
                return 0;
            float best = kNone;
            int winner = -1;
            for (int i = 0; i < 3; ++i) {
                float tau;
                if (i == k) {
                    tau = dist / denom;
                } else {
                    // Leaving a neighbouring band before reaching the face leads into an edge
                    // region. With h = (1, 1, 1), r = 0, start (3, 0, 0) and d = (-4, 4, 0), the
                    // face is at 0.5 but y leaves at 0.25, so the walk goes on from (2, 1, 0).
                    tau = leaveBand(i, d);
                    if (!(tau < 1))
                        continue;
                    if (tau < 0)
                        tau = 0;
                }
                if (tau <= best) {
                    best = tau;
                    winner = i;
                }
            }
            if (winner == k) {
                if (best > 1)
                    return 0;
                return Report(result, v, &frame, w, best, w.s + d * best, axis(k, rk), params());
            }
            if (winner < 0)
                return 0;
            w.Advance(best);
            reg[winner] = d[winner] > 0 ? 1 : -1;
            continue;
        }
        if (outside == 2) {
            int k = 0;
            while (reg[k] != 0)
                ++k;
            Vec4 linePoint{};
            // A point on the edge's line: the outside axes take the corner's coordinates, and the
            // one along k is free, so it is 0.
            for (int i = 0; i < 3; ++i)
                linePoint[i] = i == k ? 0.0f : reg[i] * h[i];
            float cylinder = kNone;
            // A sharp box has no cylinder to hit; its contact comes from the face case after the
            // walk has re-entered a band.
            if (r > 0) {
                Vec4 radial = w.s - linePoint;
                radial[k] = 0;
                radial.w = 0;
                if (LengthSq3(radial) < r * r)
                    return Report(result, v, &frame, w, 0, w.s, Normalize3(radial), params());
                Ratio cyl{};
                const int rc = RayCylinder(&cyl, w.s, d, linePoint, axis(k, 1), 1.0f, r, 0, 0);
                // Receding from the edge's line ends the query, but a plain miss does not, because
                // a neighbouring region may still be entered and hit.
                if (rc == -1)
                    return 0;
                if (rc == 1)
                    cylinder = cyl.num / cyl.den;
            }
            const float sigma = d[k] >= 0 ? 1.0f : -1.0f;
            float den = sigma * d[k];
            if (den < kSmallestNormal)
                den = 1;
            float edgeEnd = (h[k] - sigma * w.s[k]) / den;
            if (edgeEnd > 1)
                edgeEnd = kNone;
            float reentry = kNone;
            int reentryAxis = -1;
            for (int i = 0; i < 3; ++i)
                if (i != k) {
                    const float tau = reenter(i, d);
                    if (tau < reentry) {
                        reentry = tau;
                        reentryAxis = i;
                    }
                }
            // The cylinder's hit is valid only while the walk is still in this region, so it must
            // not come after either crossing.
            if (cylinder != kNone && cylinder <= edgeEnd && cylinder <= reentry) {
                const Vec4 pos = w.s + d * cylinder;
                Vec4 normal = pos - linePoint;
                normal[k] = 0;
                normal.w = 0;
                return Report(result, v, &frame, w, cylinder, pos, normal * (1.0f / r), params());
            }
            if (edgeEnd == kNone && reentry == kNone)
                return 0;
            // Passing the edge's end leads to a corner, re-entering a band to a face. Negative
            // fractions become 0, so a start that is already past the plane does not move
            // backwards.
            if (edgeEnd <= reentry) {
                w.Advance(edgeEnd < 0 ? 0 : edgeEnd);
                reg[k] = int(sigma);
            } else {
                w.Advance(reentry < 0 ? 0 : reentry);
                reg[reentryAxis] = 0;
            }
            continue;
        }
        // A corner.
        Vec4 corner{};
        for (int i = 0; i < 3; ++i)
            corner[i] = reg[i] * h[i];
        float sphere = kNone;
        if (r > 0) {
            if (LengthSq3(w.s - corner) < r * r)
                return Report(result, v, &frame, w, 0, w.s, Normalize3(w.s - corner), params());
            Ratio f{};
            const int rs = RaySphere(&f, w.s, d, corner, r);
            if (rs == -1)
                return 0;
            if (rs == 1)
                sphere = f.num / f.den;
        }
        float reentry = kNone;
        int reentryAxis = -1;
        for (int i = 0; i < 3; ++i) {
            const float tau = reenter(i, d);
            if (tau < reentry) {
                reentry = tau;
                reentryAxis = i;
            }
        }
        // A sphere hit after the re-entry would lie outside the corner's region, where the edge
        // case has to decide instead.
        if (sphere != kNone && sphere < reentry) {
            const Vec4 pos = w.s + d * sphere;
            return Report(result, v, &frame, w, sphere, pos, (pos - corner) * (1.0f / r), params());
        }
        // With no band re-entered, the segment stays in the corner's region to its end, so nothing
        // else can be hit.
        if (reentryAxis < 0)
            return 0;
        w.Advance(reentry < 0 ? 0 : reentry);
        reg[reentryAxis] = 0;
    }
    // Using up the allowed region changes counts as a miss.
    return 0;
}

} // namespace tz::collision
