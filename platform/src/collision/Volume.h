#pragma once
// The volume: a fixed 96-byte record that is a sphere, a capsule, a triangle, an oriented
// box or an aggregate (a container of primitives such as the KD-tree mesh). Every kind is
// described by a VolumeType record of operations, found through the volume type table by
// the type id that the volume holds. Volumes are stored forms: the type is held as its id
// and an aggregate as a signed offset from the slot, so a volume and its aggregate can be
// moved together.

#include "platform/src/collision/VectorMath.h"

#include <cstddef>
#include <cstdint>

namespace tz::collision {

struct FeatureSet;
struct GPInstance;
struct LineIntersection;
struct VolumeType;

enum VolumeTypeId : uint32_t
{
    kSphereVolume = 1,
    kCapsuleVolume = 2,
    kTriangleVolume = 3,
    kBoxVolume = 4,
    kAggregateVolume = 5,
    kVolumeTypeCount = 6,
};

inline constexpr uint32_t kVolumeInitialised = 1;
inline constexpr uint32_t kVolumeNormalOutOfDate = 2;

struct alignas(16) Volume
{
    // Rows: placement in the parent space. A triangle keeps its corners in rows 0 to 2
    // and its cached unit normal in row 3.
    Matrix4 transform;
    uint32_t type;        // the VolumeType id
    uint32_t typeData[3]; // capsule: half-height; box: half-extents; triangle: edge flags;
                          // aggregate: signed byte offset from typeData[0] to the aggregate
    float radius;         // sphere/capsule radius, the fatness of boxes and triangles
    uint32_t groupId;
    uint32_t surfaceId;
    uint32_t flags;

    // Type from the table entry for typeId, radius 0, ids 0, flags 1, identity rows.
    void Init(uint32_t typeId);
    // The type record, or null before InitVolumeTypes or for an unknown id.
    const VolumeType* Type() const;

    float HalfHeight() const;
    void SetHalfHeight(float h);
    Vec4 HalfExtents() const;
    void SetHalfExtents(float x, float y, float z);
    uint32_t EdgeFlags() const { return typeData[0]; }
};
static_assert(sizeof(Volume) == 96);
static_assert(offsetof(Volume, type) == 64 && offsetof(Volume, radius) == 80 && offsetof(Volume, flags) == 92);

struct VolumeType
{
    using GetBBoxFn = int (*)(const Volume* volume, const Matrix4* transform, const void* reserved, BBox* out);
    using IsPrimitiveFn = int (*)(const Volume* volume, const void* reserved);
    using GetCoreFeaturesFn = int (*)(const Volume* volume, const void* r0, const void* r1, FeatureSet* out);
    using CreateGPInstanceFn = int (*)(Volume* volume, GPInstance* out, const Matrix4* transform);
    using LineQueryFn = int (*)(Volume* volume, const Vec4& start, const Vec4& end, const Matrix4* transform,
                                LineIntersection* result);
    using ReleaseFn = void (*)(Volume* volume);

    uint32_t id;
    GetBBoxFn GetBBox;
    IsPrimitiveFn IsPrimitive;         // null: absent
    GetCoreFeaturesFn GetCoreFeatures;
    CreateGPInstanceFn CreateGPInstance;
    LineQueryFn LineQuery;             // null: absent
    ReleaseFn Release;
    const char* name;
    uint32_t last;
};

// A segment: start, unit direction, side normal (contact features only), length.
struct alignas(16) Segment
{
    Vec4 start;
    Vec4 direction;
    Vec4 sideNormal;
    float length;
    float pad[3];
};
static_assert(sizeof(Segment) == 64);

struct alignas(16) FeatureSet
{
    uint32_t code;
    Segment segments[4];
    Vec4 faceNormal;
    Vec4 point;
    uint32_t count;
};

// Fills the volume type table (entries 1 to 5); returns 1.
int InitVolumeTypes();
// Entry id of the table, or null (entry 0, ids past the table, or before InitVolumeTypes).
const VolumeType* GetVolumeType(uint32_t id);

// The box of box transformed by matrix (copied when matrix is null).
void TransformBBox(const BBox& box, BBox* out, const Matrix4* matrix);
// A segment from start to end; the direction and length are left 0 for a segment whose
// squared length is not above kFloatEpsilon.
Segment MakeSegment(const Vec4& start, const Vec4& end);

namespace TriangleVolume {
// Initialises memory as a triangle of corners a, b, c (radius 0, edge flags 15, normal
// out of date); null for null memory.
Volume* Create(void* memory, const Vec4& a, const Vec4& b, const Vec4& c);
// The unit normal (refreshed when out of date), rotated by transform when given.
void GetNormal(Volume* volume, Vec4* out, const Matrix4* transform);
void GetVertices(const Volume* volume, Vec4* a, Vec4* b, Vec4* c, const Matrix4* transform);
} // namespace TriangleVolume

namespace AggregateVolume {
// Initialises memory as an aggregate volume over aggregate (whose first 32 bytes are its
// box). Null for null memory or an aggregate too far from the volume for the offset slot.
Volume* Create(void* memory, const void* aggregate);
const void* Get(const Volume* volume);
} // namespace AggregateVolume

} // namespace tz::collision
