#pragma once
// The view volume used for culling: six planes (left, right, top, bottom, near, far) taken
// from a view-projection matrix. Each plane keeps the box-corner indices of its inner and
// outer corner, so an axis-aligned box is tested with two dot products and no branches on
// the normal's signs. Results travel down a hierarchy: a plane whose bit is set on input is
// known to contain the object and is not tested again.

#include <cstdint>

struct Matrix4;

class cFrustum
{
public:
    // Bit i (0x01-0x20): inside plane i. 127: outside. 128: inside all. 0x100: crossing.
    static constexpr uint32_t kOutside = 127;
    static constexpr uint32_t kOutsideBit = 0x40;
    static constexpr uint32_t kInside = 128;
    static constexpr uint32_t kCrossing = 0x100;

    // App property: the near plane lies at clip z = 0 rather than z = -w.
    static constexpr uint32_t kPropNearPlaneAtZero = 0x063C3C13;

    enum Plane : uint32_t
    {
        kLeft,
        kRight,
        kTop,
        kBottom,
        kNear,
        kFar
    };

    struct PlaneRecord
    {
        float a, b, c, d; // f(p) = a x + b y + c z + d, (a, b, c) pointing out of the volume
        uint32_t innerX, outerX;
        uint32_t innerY, outerY;
        uint32_t innerZ, outerZ;
    };
    static_assert(sizeof(PlaneRecord) == 40);

    // Planes from the columns of m (row vectors, as the viewer's view-projection), normalised.
    void SetFromMatrix(const Matrix4& m);
    // Stores the plane as given (no normalisation).
    void SetPlane(uint32_t index, float a, float b, float c, float d);
    // Every plane moves out by distance (negative: in).
    void ExpandPlanes(float distance);
    void OffsetPlane(uint32_t index, float distance);

    uint32_t ClassifyBox(const float min[3], const float max[3], uint32_t flags) const;
    uint32_t ClassifySphere(const float centre[3], float radius, uint32_t flags) const;

    const PlaneRecord& GetPlane(uint32_t index) const { return mPlanes[index]; }

private:
    PlaneRecord mPlanes[6] = {};
};
