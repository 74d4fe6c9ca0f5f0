#pragma once
// Generalized primitive instances: a primitive volume flattened into a common space as a
// core (point, segment, triangle or box) plus a radius, with its candidate separating
// axes and three operations: the core's projection interval on one axis or on many, and
// the core's feature farthest along a direction. Intervals never include the radius.

#include "platform/src/collision/VectorMath.h"

#include <cstdint>

namespace tz::collision {

struct FeatureSet;
struct Volume;
struct GPInstance;

using GetFeaturesFn = void (*)(const GPInstance* instance, int flip, const Vec4& d, FeatureSet* out);
using GetIntervalFn = void (*)(const GPInstance* instance, const Vec4& axis, float out[2]);
// Axes are read 16 bytes apart; each pair is written at the start of a 16-byte slot.
using GetIntervalsFn = void (*)(const GPInstance* instance, const Vec4* axes, uint32_t count, Vec4* out);

struct alignas(16) GPInstance
{
    Vec4 position;          // sphere, capsule, box: centre; triangle: first corner
    Vec4 faceNormals[3];    // box: axes; triangle: normal, third corner, second corner
    Vec4 edgeDirections[3]; // box: axes; capsule: axis; triangle: unit edge directions
    float dimensions[3];    // box: half-extents; capsule: half-height; triangle: edge lengths
    float radius;
    Volume* volume;
    uint32_t reserved;
    uint32_t numFaceNormals;
    uint32_t numEdgeDirections;
    GetFeaturesFn GetFeatures;
    GetIntervalFn GetInterval;
    GetIntervalsFn GetIntervals;
    void (*Empty)();
};

// CreateGPInstance of the four primitive types: fill out from the volume (points
// transformed and directions rotated by transform when given); 1.
int CreateSphereGPInstance(Volume* volume, GPInstance* out, const Matrix4* transform);
int CreateCapsuleGPInstance(Volume* volume, GPInstance* out, const Matrix4* transform);
int CreateTriangleGPInstance(Volume* volume, GPInstance* out, const Matrix4* transform);
int CreateBoxGPInstance(Volume* volume, GPInstance* out, const Matrix4* transform);

} // namespace tz::collision
