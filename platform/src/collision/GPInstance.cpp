/*
 * Turns a sphere, capsule, triangle or box volume into a GPInstance: position, directions and
 * sizes, plus function pointers chosen for the shape. Through these a caller can ask, without
 * knowing the shape, for its extent along an axis or for the feature that faces a direction: a
 * point, an edge or a face outline. A Create function must run first, as the interval and feature
 * functions read the slots it fills, and some slots change meaning with the shape. A matrix, when
 * given, is applied on top of the volume's own transform.
 */
#include "platform/src/collision/GPInstance.h"

#include "platform/src/collision/Volume.h"

namespace tz::collision {

namespace {

void EmptyOperation() {}

float Level(const Vec4& p, const Vec4& d) { return Dot3(p, d); }

// flip reverses the direction used in the cross product, and with it the side normals. For a point
// feature count is 0 and nothing is written.
void SetSideNormals(FeatureSet* out, int flip, const Vec4& d)
{
    const Vec4 dd = flip ? d : -d;
    for (uint32_t i = 0; i < out->count && i < 4; ++i)
        out->segments[i].sideNormal = Normalize3Eps(Cross(out->segments[i].direction, dd));
}

Segment SegmentOf(const Vec4& start, const Vec4& direction, float length)
{
    Segment s{};
    s.start = start;
    s.direction = direction;
    s.length = length;
    return s;
}

// The segments are left as they were, so count says how many of them are valid.
void Reset(FeatureSet* out)
{
    out->code = 0;
    out->count = 0;
    out->faceNormal = Vec4{};
    out->point = Vec4{};
}

// --- intervals ---

void SphereInterval(const GPInstance* g, const Vec4& axis, float out[2])
{
    // The interval covers the centre alone; the radius is kept separately in the instance and is
    // not added.
    const float p = Dot3(g->position, axis);
    out[0] = out[1] = p;
}

void CapsuleInterval(const GPInstance* g, const Vec4& axis, float out[2])
{
    const float p = Dot3(g->position, axis);
    const float x = Dot3(g->edgeDirections[0], axis);
    // Half the core line's projection: a half height of 2 with a dot product of -0.5 gives e = 1,
    // so the interval is p - 1 to p + 1.
    const float e = g->dimensions[0] * (x < 0 ? -x : x);
    out[0] = p - e;
    out[1] = p + e;
}

void TriangleInterval(const GPInstance* g, const Vec4& axis, float out[2])
{
    // For triangles, faceNormals[1] and [2] hold the second and third corner, not normals.
    const float a = Dot3(g->position, axis), b = Dot3(g->faceNormals[1], axis), c = Dot3(g->faceNormals[2], axis);
    out[0] = a < b ? (a < c ? a : c) : (b < c ? b : c);
    out[1] = a > b ? (a > c ? a : c) : (b > c ? b : c);
}

void BoxInterval(const GPInstance* g, const Vec4& axis, float out[2])
{
    const float p = Dot3(g->position, axis);
    float e = 0;
    for (int i = 0; i < 3; ++i) {
        // Each axis adds the absolute projection of its half extent: half extents of 1 along an
        // axis halfway between x and y give 0.707 + 0.707 + 0 = 1.414.
        const float f = g->dimensions[i] * Dot3(g->faceNormals[i], axis);
        e += f < 0 ? -f : f;
    }
    out[0] = p - e;
    out[1] = p + e;
}

template <GetIntervalFn One>
void Intervals(const GPInstance* g, const Vec4* axes, uint32_t count, Vec4* out)
{
    for (uint32_t i = 0; i < count; ++i) {
        float pair[2];
        One(g, axes[i], pair);
        out[i].x = pair[0];
        out[i].y = pair[1];
    }
}

// --- features ---

void SphereFeatures(const GPInstance* g, int, const Vec4&, FeatureSet* out)
{
    Reset(out);
    out->point = g->position;
}

void CapsuleFeatures(const GPInstance* g, int, const Vec4& d, FeatureSet* out)
{
    Reset(out);
    const Vec4 axis = g->edgeDirections[0] * g->dimensions[0];
    const float x = Dot3(g->edgeDirections[0], d);
    // For unit vectors this means the core line is within about 3 degrees of perpendicular to d,
    // so both ends are almost equally far and the whole line is returned.
    if ((x < 0 ? -x : x) < 0.05f) {
        out->segments[0] = MakeSegment(g->position + axis, g->position - axis);
        out->count = 1;
    } else {
        out->point = x > 0 ? g->position + axis : g->position - axis;
    }
}

void TriangleFeatures(const GPInstance* g, int flip, const Vec4& d, FeatureSet* out)
{
    Reset(out);
    const Vec4 c[3] = {g->position, g->faceNormals[1], g->faceNormals[2]};
    const Vec4* dir = g->edgeDirections;
    const float* len = g->dimensions;
    const Vec4 n = g->faceNormals[0];
    const float s = Dot3(n, d);
    // For unit vectors, 0.95 puts n within about 18 degrees of d or its opposite, so the whole
    // face is the feature. The outline keeps its stored order when flip matches the sign of s;
    // otherwise the corners are walked 0, 2, 1 with negated directions.
    if ((s < 0 ? -s : s) > 0.95f) {
        out->faceNormal = n;
        out->count = 3;
        if (flip == (s < 0 ? 1 : 0)) {
            for (int i = 0; i < 3; ++i)
                out->segments[i] = SegmentOf(c[i], dir[i], len[i]);
            out->code = 8;
        } else {
            out->segments[0] = SegmentOf(c[0], -dir[2], len[2]);
            out->segments[1] = SegmentOf(c[2], -dir[1], len[1]);
            out->segments[2] = SegmentOf(c[1], -dir[0], len[0]);
            out->code = 0;
        }
    } else {
        // Edge i runs c[i] -> c[(i+1)%3]; its opposite corner is c[(i+2)%3].
        static const uint32_t kEdgeCode[3] = {6, 4, 2};
        static const uint32_t kCornerCode[3] = {1, 5, 3}; // by corner
        int edge = -1;
        for (int i = 0; i < 3; ++i) {
            const float x = Dot3(dir[i], d);
            if ((x < 0 ? -x : x) < 0.05f)
                edge = i;
        }
        // If several edges passed, the last one is used. It must also lie further along d than the
        // corner facing it: edge 1 runs from c[1] to c[2], so it competes with c[0], giving code 4
        // or 1.
        if (edge >= 0) {
            const int opposite = (edge + 2) % 3;
            if (Level(c[edge], d) > Level(c[opposite], d)) {
                out->segments[0] = SegmentOf(c[edge], dir[edge], len[edge]);
                out->count = 1;
                out->code = kEdgeCode[edge];
            } else {
                out->point = c[opposite];
                out->code = kCornerCode[opposite];
            }
        } else {
            static const uint32_t kFarCode[3] = {1, 5, 3};
            int best = 0;
            for (int i = 1; i < 3; ++i)
                if (Level(c[i], d) > Level(c[best], d))
                    best = i;
            out->point = c[best];
            out->code = kFarCode[best];
        }
    }
    SetSideNormals(out, flip, d);
}

// The two other axes of axis k in the order the box features use.
void OtherAxes(int k, int* a, int* b)
{
    *a = k == 0 ? 1 : 0;
    *b = k == 2 ? 1 : 2;
}

void BoxFeatures(const GPInstance* g, int flip, const Vec4& d, FeatureSet* out)
{
    Reset(out);
    const Vec4* axis = g->faceNormals;
    const float* h = g->dimensions;
    float f[3];
    int flat = 0;
    for (int i = 0; i < 3; ++i) {
        f[i] = Dot3(axis[i], d);
        // For unit vectors, below 0.2 means the axis is within about 12 degrees of perpendicular
        // to d. Two such axes select a face, one selects an edge, and other counts fall through to
        // a corner.
        flat += (f[i] < 0 ? -f[i] : f[i]) < 0.2f;
    }
    auto isFlat = [&](int i) { return (f[i] < 0 ? -f[i] : f[i]) < 0.2f; };
    static const float kSigns[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    if (flat == 2) {
        int k = 0;
        while (isFlat(k))
            ++k;
        float s = f[k] > 0 ? 1.0f : -1.0f;
        const Vec4 face = g->position + axis[k] * (s * h[k]);
        // For right-handed axes y cross z is x and x cross y is z, but x cross z is minus y, so
        // the sign is turned to keep the winding consistent. face was already placed with the
        // first sign.
        if (k == 1)
            s = -s;
        int a, b;
        OtherAxes(k, &a, &b);
        auto corner = [&](float sa, float sb) { return face + axis[a] * (sa * h[a]) + axis[b] * (sb * h[b]); };
        // Corner sign pairs in walking order.
        static const float kWalkA[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        static const float kWalkB[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        const float(*walk)[2] = flip == (s < 0 ? 1 : 0) ? kWalkA : kWalkB;
        for (int i = 0; i < 4; ++i) {
            const float* p = walk[i];
            const float* q = walk[(i + 1) % 4];
            const Vec4 from = corner(p[0], p[1]);
            Segment seg{};
            seg.start = from;
            // Neighbouring walk entries differ in one sign: going from (1, 1) to (1, -1) runs
            // along -axis[b] for 2 * h[b].
            if (p[0] != q[0]) {
                seg.direction = axis[a] * (q[0] > p[0] ? 1.0f : -1.0f);
                seg.length = 2 * h[a];
            } else {
                seg.direction = axis[b] * (q[1] > p[1] ? 1.0f : -1.0f);
                seg.length = 2 * h[b];
            }
            out->segments[i] = seg;
        }
        out->faceNormal = axis[k] * -s;
        out->count = 4;
    } else if (flat == 1) {
        int k = 0;
        while (!isFlat(k))
            ++k;
        int a, b;
        OtherAxes(k, &a, &b);
        Vec4 best{};
        float bestLevel = 0;
        for (int i = 0; i < 4; ++i) {
            const Vec4 mid = g->position + axis[a] * (kSigns[i][0] * h[a]) + axis[b] * (kSigns[i][1] * h[b]);
            const float level = Level(mid, d);
            if (i == 0 || level > bestLevel) {
                best = mid;
                bestLevel = level;
            }
        }
        out->segments[0] = MakeSegment(best - axis[k] * h[k], best + axis[k] * h[k]);
        out->count = 1;
    } else {
        Vec4 best{};
        float bestLevel = 0;
        for (int i = 0; i < 8; ++i) {
            const float sx = i < 4 ? -1.0f : 1.0f;
            // Index 5, for example, gives the corner +x, +y, -z: sx is 1 and kSigns[1] supplies
            // the other two signs.
            const Vec4 c = g->position + axis[0] * (sx * h[0]) + axis[1] * (kSigns[i % 4][0] * h[1]) +
                           axis[2] * (kSigns[i % 4][1] * h[2]);
            const float level = Level(c, d);
            if (i == 0 || level > bestLevel) {
                best = c;
                bestLevel = level;
            }
        }
        out->point = best;
    }
    SetSideNormals(out, flip, d);
}

// Clears the whole instance, so it must come before the shape's own fields are set. Counts not set
// later stay 0, as for the sphere.
void Begin(Volume* v, GPInstance* out)
{
    *out = GPInstance{};
    out->volume = v;
    out->radius = v->radius;
    out->Empty = EmptyOperation;
}

} // namespace

int CreateSphereGPInstance(Volume* v, GPInstance* out, const Matrix4* m)
{
    Begin(v, out);
    out->position = m ? TransformPoint(*m, v->transform.r[3]) : v->transform.r[3];
    out->GetFeatures = SphereFeatures;
    out->GetInterval = SphereInterval;
    out->GetIntervals = Intervals<SphereInterval>;
    return 1;
}

int CreateCapsuleGPInstance(Volume* v, GPInstance* out, const Matrix4* m)
{
    Begin(v, out);
    out->position = m ? TransformPoint(*m, v->transform.r[3]) : v->transform.r[3];
    out->edgeDirections[0] = m ? TransformDirection(*m, v->transform.r[2]) : v->transform.r[2];
    out->dimensions[0] = v->HalfHeight();
    out->numEdgeDirections = 1;
    out->GetFeatures = CapsuleFeatures;
    out->GetInterval = CapsuleInterval;
    out->GetIntervals = Intervals<CapsuleInterval>;
    return 1;
}

int CreateTriangleGPInstance(Volume* v, GPInstance* out, const Matrix4* m)
{
    Begin(v, out);
    Vec4 a, b, c, n;
    TriangleVolume::GetVertices(v, &a, &b, &c, m);
    TriangleVolume::GetNormal(v, &n, m);
    out->position = a;
    out->faceNormals[0] = n;
    out->faceNormals[1] = c;
    out->faceNormals[2] = b;
    const Vec4 corners[3] = {a, c, b};
    // Edge i must run from corner i to the next in the order a, c, b, which TriangleFeatures
    // rebuilds from position and faceNormals.
    for (int i = 0; i < 3; ++i) {
        const Vec4 e = corners[(i + 1) % 3] - corners[i];
        const float l2 = LengthSq3(e);
        if (l2 > kFloatEpsilon) {
            out->dimensions[i] = SqrtEstimate(l2);
            out->edgeDirections[i] = e * RecipEstimate(out->dimensions[i]);
        } else {
            // A collapsed edge keeps its raw vector and squared length, which avoids dividing by a
            // length near zero.
            out->dimensions[i] = l2;
            out->edgeDirections[i] = e;
        }
    }
    out->numFaceNormals = 1;
    out->numEdgeDirections = 3;
    out->GetFeatures = TriangleFeatures;
    out->GetInterval = TriangleInterval;
    out->GetIntervals = Intervals<TriangleInterval>;
    return 1;
}

int CreateBoxGPInstance(Volume* v, GPInstance* out, const Matrix4* m)
{
    Begin(v, out);
    out->position = m ? TransformPoint(*m, v->transform.r[3]) : v->transform.r[3];
    for (int i = 0; i < 3; ++i) {
        out->faceNormals[i] = m ? TransformDirection(*m, v->transform.r[i]) : v->transform.r[i];
        // A box's edges are parallel to its face normals, so both lists share the same axes.
        out->edgeDirections[i] = out->faceNormals[i];
    }
    const Vec4 h = v->HalfExtents();
    out->dimensions[0] = h.x;
    out->dimensions[1] = h.y;
    out->dimensions[2] = h.z;
    out->numFaceNormals = 3;
    out->numEdgeDirections = 3;
    out->GetFeatures = BoxFeatures;
    out->GetInterval = BoxInterval;
    out->GetIntervals = Intervals<BoxInterval>;
    return 1;
}

} // namespace tz::collision
