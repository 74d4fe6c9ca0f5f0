/*
 * Implements the operations of the collision volumes and the table that picks them by type id. A
 * caller looks up a VolumeType through GetVolumeType, which answers null until InitVolumeTypes has
 * run, and calls its function pointers with the volume and an optional parent matrix. The box
 * functions work in the space of that matrix. The typeData slots and the transform rows mean
 * different things for different types, so a volume must be read according to its type.
 */
#include "platform/src/collision/Volume.h"

#include "platform/src/collision/GPInstance.h"
#include "platform/src/collision/PrimitiveLineTests.h"

#include <cstring>

namespace tz::collision {

namespace {

// The table itself is constant; this flag only decides whether lookups succeed.
bool gTypesReady = false;

BBox BoxAround(const Vec4& c, const Vec4& extent) { return BBox{c - extent, c + extent}; }

int SphereBBox(const Volume* v, const Matrix4* m, const void*, BBox* out)
{
    const Vec4 c = m ? TransformPoint(*m, v->transform.r[3]) : v->transform.r[3];
    const float r = v->radius;
    *out = BoxAround(c, V4(r, r, r, 0));
    return 1;
}

int CapsuleBBox(const Volume* v, const Matrix4* m, const void*, BBox* out)
{
    const Vec4 c = m ? TransformPoint(*m, v->transform.r[3]) : v->transform.r[3];
    const Vec4 a = m ? TransformDirection(*m, v->transform.r[2]) : v->transform.r[2];
    const float r = v->radius;
    // The half-axis reaches |a| times the half-height along each world axis, and the round ends
    // add r. Axis (0,0,1), half-height 2 and r 0.5 give (0.5, 0.5, 2.5). The radius is not scaled
    // by m.
    const Vec4 extent = Abs(a) * v->HalfHeight() + V4(r, r, r, 0);
    *out = BoxAround(c, extent);
    return 1;
}

int TriangleBBox(const Volume* v, const Matrix4* m, const void*, BBox* out)
{
    Vec4 p[3];
    TriangleVolume::GetVertices(v, &p[0], &p[1], &p[2], m);
    const float r = v->radius;
    const Vec4 rr = V4(r, r, r, 0);
    out->min = Min(Min(p[0], p[1]), p[2]) - rr;
    out->max = Max(Max(p[0], p[1]), p[2]) + rr;
    return 1;
}

int BoxBBox(const Volume* v, const Matrix4* m, const void*, BBox* out)
{
    Vec4 a[3];
    for (int i = 0; i < 3; ++i)
        a[i] = m ? TransformDirection(*m, v->transform.r[i]) : v->transform.r[i];
    const Vec4 c = m ? TransformPoint(*m, v->transform.r[3]) : v->transform.r[3];
    const Vec4 h = v->HalfExtents();
    const float r = v->radius;
    // Each world extent sums the absolute projections of the three half-axes, so every corner is
    // enclosed whatever the signs.
    const Vec4 extent = Abs(a[0]) * h.x + Abs(a[1]) * h.y + Abs(a[2]) * h.z + V4(r, r, r, 0);
    *out = BoxAround(c, extent);
    return 1;
}

// The first 32 bytes of the aggregate are read as its local box, which is carried by the volume's
// own transform and then by m. With no aggregate attached the output is a zeroed box and the
// result 0.
int AggregateBBox(const Volume* v, const Matrix4* m, const void*, BBox* out)
{
    const void* aggregate = AggregateVolume::Get(v);
    if (!aggregate) {
        *out = BBox{};
        return 0;
    }
    BBox own;
    std::memcpy(&own, aggregate, sizeof own);
    const Matrix4 matrix = m ? Concatenate(v->transform, *m) : v->transform;
    TransformBBox(own, out, &matrix);
    return 1;
}

int ReturnsOne(const Volume*, const void*) { return 1; }

int PointFeatures(const Volume* v, const void*, const void*, FeatureSet* out)
{
    out->count = 0;
    out->point = v->transform.r[3];
    return 1;
}

int CapsuleFeatures(const Volume* v, const void*, const void*, FeatureSet* out)
{
    const Vec4 c = v->transform.r[3];
    const Vec4 axis = v->transform.r[2] * v->HalfHeight();
    out->segments[0] = MakeSegment(c - axis, c + axis);
    out->count = 1;
    return 1;
}

int TriangleFeatures(const Volume* v, const void*, const void*, FeatureSet* out)
{
    const Vec4* p = v->transform.r;
    out->segments[0] = MakeSegment(p[0], p[1]);
    out->segments[1] = MakeSegment(p[1], p[2]);
    out->segments[2] = MakeSegment(p[2], p[0]);
    out->count = 3;
    return 1;
}

int NoFeatures(const Volume*, const void*, const void*, FeatureSet*) { return 0; }
int NoInstance(Volume*, GPInstance*, const Matrix4*) { return 0; }
void NoRelease(Volume*) {}

const VolumeType kSphereType{kSphereVolume,     SphereBBox,   ReturnsOne, PointFeatures, CreateSphereGPInstance,
                             SphereLineQuery,   NoRelease,    "SphereVolume", 0};
const VolumeType kCapsuleType{kCapsuleVolume,   CapsuleBBox,  ReturnsOne, CapsuleFeatures, CreateCapsuleGPInstance,
                              CapsuleLineQuery, NoRelease,    "CapsuleVolume", 0};
const VolumeType kTriangleType{kTriangleVolume,  TriangleBBox, ReturnsOne, TriangleFeatures, CreateTriangleGPInstance,
                               TriangleLineQuery, NoRelease,   "TriangleVolume", 0};
const VolumeType kBoxType{kBoxVolume,   BoxBBox,   ReturnsOne, PointFeatures, CreateBoxGPInstance,
                          BoxLineQuery, NoRelease, "BoxVolume", 0};
const VolumeType kAggregateType{kAggregateVolume, AggregateBBox, nullptr, NoFeatures, NoInstance,
                                nullptr,          NoRelease,     "AggregateVolume", 0};

// Indexed by type id, so the order must follow VolumeTypeId; entry 0 is null because no type has
// that id.
const VolumeType* const kTable[kVolumeTypeCount] = {nullptr, &kSphereType, &kCapsuleType, &kTriangleType, &kBoxType,
                                                    &kAggregateType};

} // namespace

int InitVolumeTypes()
{
    gTypesReady = true;
    return 1;
}

const VolumeType* GetVolumeType(uint32_t id) { return gTypesReady && id < kVolumeTypeCount ? kTable[id] : nullptr; }

void Volume::Init(uint32_t typeId)
{
    transform = Matrix4::Identity();
    transform.r[3] = V4(0, 0, 0, 0);
    type = typeId;
    typeData[0] = typeData[1] = typeData[2] = 0;
    radius = 0.0f;
    groupId = 0;
    surfaceId = 0;
    flags = kVolumeInitialised;
}

const VolumeType* Volume::Type() const { return GetVolumeType(type); }

float Volume::HalfHeight() const
{
    // The typeData slots are integers that hold float bits; memcpy moves them without a numeric
    // conversion or an aliasing violation.
    float h;
    std::memcpy(&h, &typeData[0], 4);
    return h;
}
void Volume::SetHalfHeight(float h) { std::memcpy(&typeData[0], &h, 4); }
Vec4 Volume::HalfExtents() const
{
    float h[3];
    std::memcpy(h, typeData, 12);
    return V4(h[0], h[1], h[2], 0);
}
void Volume::SetHalfExtents(float x, float y, float z)
{
    const float h[3] = {x, y, z};
    std::memcpy(typeData, h, 12);
}

void TransformBBox(const BBox& box, BBox* out, const Matrix4* m)
{
    if (!m) {
        *out = box;
        return;
    }
    const Vec4 centre = TransformPoint(*m, (box.min + box.max) * 0.5f);
    const Vec4 half = (box.max - box.min) * 0.5f;
    // Half-extents (1,2,3) turned 90 degrees about z become (2,1,3). Centre and extent are both
    // complete before out is written, so out may be the input box.
    const Vec4 h = Abs(m->r[0]) * half.x + Abs(m->r[1]) * half.y + Abs(m->r[2]) * half.z;
    out->min = centre - h;
    out->max = centre + h;
}

Segment MakeSegment(const Vec4& start, const Vec4& end)
{
    Segment s{};
    s.start = start;
    const Vec4 d = end - start;
    const float l2 = LengthSq3(d);
    // Keeps a zero length away from RecipEstimate. The threshold applies to the square, so
    // segments of about 0.000345 or shorter keep length and direction 0. From (0,0,0) to (3,4,0)
    // the length is about 5 and the direction about (0.6, 0.8, 0).
    if (l2 > kFloatEpsilon) {
        s.length = SqrtEstimate(l2);
        s.direction = d * RecipEstimate(s.length);
    }
    return s;
}

namespace TriangleVolume {

Volume* Create(void* memory, const Vec4& a, const Vec4& b, const Vec4& c)
{
    if (!memory)
        return nullptr;
    auto* v = static_cast<Volume*>(memory);
    v->Init(kTriangleVolume);
    v->typeData[0] = 15;
    v->transform.r[0] = a;
    v->transform.r[1] = b;
    v->transform.r[2] = c;
    // Row 3 holds no normal yet. Code that changes a corner later must set this flag again, or
    // GetNormal returns the old normal.
    v->flags |= kVolumeNormalOutOfDate;
    return v;
}

void GetNormal(Volume* v, Vec4* out, const Matrix4* transform)
{
    // The refresh writes to the volume, so threads that share a triangle need the normal settled
    // beforehand. The corner order decides which side the normal faces; a degenerate triangle
    // stores its tiny or zero cross product unnormalised.
    if (v->flags & kVolumeNormalOutOfDate) {
        const Vec4* p = v->transform.r;
        const Vec4 n = Cross(p[1] - p[0], p[2] - p[0]);
        v->transform.r[3] = Normalize3(n);
        v->flags &= ~kVolumeNormalOutOfDate;
    }
    *out = transform ? TransformDirection(*transform, v->transform.r[3]) : v->transform.r[3];
}

void GetVertices(const Volume* v, Vec4* a, Vec4* b, Vec4* c, const Matrix4* transform)
{
    const Vec4* p = v->transform.r;
    *a = transform ? TransformPoint(*transform, p[0]) : p[0];
    *b = transform ? TransformPoint(*transform, p[1]) : p[1];
    *c = transform ? TransformPoint(*transform, p[2]) : p[2];
}

} // namespace TriangleVolume

namespace AggregateVolume {

Volume* Create(void* memory, const void* aggregate)
{
    if (!memory)
        return nullptr;
    auto* v = static_cast<Volume*>(memory);
    v->Init(kAggregateVolume);
    const auto d = static_cast<int64_t>(reinterpret_cast<intptr_t>(aggregate) -
                                        reinterpret_cast<intptr_t>(&v->typeData[0]));
    // An offset of 0 stands for no aggregate, so a real distance of 0 is refused along with one
    // beyond 32 bits. For a volume at 0x1000 the slot is at 0x1044, and an aggregate at 0x1060
    // gives 28. Refusal comes after Init, so the memory has already been overwritten.
    if (aggregate && (d == 0 || d < INT32_MIN || d > INT32_MAX))
        return nullptr;
    const int32_t offset = aggregate ? int32_t(d) : 0;
    std::memcpy(&v->typeData[0], &offset, 4);
    return v;
}

const void* Get(const Volume* v)
{
    int32_t offset;
    std::memcpy(&offset, &v->typeData[0], 4);
    if (offset == 0)
        return nullptr;
    return reinterpret_cast<const uint8_t*>(&v->typeData[0]) + offset;
}

} // namespace AggregateVolume

} // namespace tz::collision
