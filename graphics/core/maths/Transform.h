#pragma once
// Transform: a uniform scale, a rotation and a position, placing a local point p in the
// parent's space as (scale p) rotation + position. A plain value type.
//
// Flags: 0x1 the scale may differ from 1, 0x2 the rotation may differ from identity, 0x4
// the position may differ from zero, 0x8 set in every stored transform. A clear bit
// promises the identity value of its part; a set bit is only a hint. Every changing
// operation sets its part's bit and adds one (wrapping) to the change counter, which holders
// compare to notice changes; only assignment, construction and Read clear bits.
//
// Stored form (big-endian, 2 to 54 bytes): u16 flags (the in-memory flags | 0x8, with 0x1
// set exactly when the scale is not 1.0); f32 scale when 0x1; nine f32 rotation floats row
// by row when 0x2; three f32 position floats when 0x4. The change counter is not stored.

#include "graphics/core/maths/Matrix.h"

#include <cstddef>
#include <cstdint>

namespace Zo::IO {
class IStream;
}

class Transform
{
public:
    static constexpr uint16_t kFlagScale = 0x1;
    static constexpr uint16_t kFlagRotation = 0x2;
    static constexpr uint16_t kFlagPosition = 0x4;
    static constexpr uint16_t kFlagStored = 0x8;

    uint16_t mFlags = 0;
    uint16_t mChangeCount = 0;
    float mPosition[3] = {0, 0, 0};
    float mScale = 1;
    Matrix3 mRotation;

    // Copies every field, the change counter included. Returns this.
    Transform& Copy(const Transform& other);
    // Takes other's flags and parts and bumps this counter, unless flags, position, scale
    // and (with 0x2 set) rotation all compare equal. other's counter is not copied.
    Transform& Assign(const Transform& other)
    {
        if (!SameParts(other))
            TakeParts(other);
        return *this;
    }

    void SetPosition(const float position[3]);
    void SetScale(float scale);
    void SetRotation(const Matrix3& rotation);
    // Rotation rows and position from m, each row normalised; scale = mean row length.
    // Flags and counter are left to the caller.
    void SetFromMatrix4(const Matrix4& m);
    // Rows 0 to 2 = rotation rows x scale, row 3 = (position, 1). Returns out.
    Matrix4& ToMatrix4(Matrix4& out) const;

    // This becomes child followed by this (child rotation x this rotation).
    void ConcatChild(const Transform& child);
    // This becomes this followed by parent (this rotation x parent rotation).
    void ConcatParent(const Transform& parent);

    // Rotation about a local axis by an angle in radians, applied before the existing one.
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // Applies r after the whole transform, about the parent's origin (position included).
    void RotateBy(const Matrix3& r);
    void PostRotateZ(float angle);
    void PostRotateAxisAngle(const float axis[3], float angle);

    // p from the parent's space into local space, in place.
    void InverseTransformPoint(float p[3]) const;
    // p from local space into the parent's: rotated (when flagged), scaled, moved; in place.
    void ApplyToPoint(float p[3]) const;
    // v rotated back by the rotation (when flagged); the scale is not applied. In place.
    void InverseRotateVector(float v[3]) const;
    // Becomes its inverse: scale 1/s, transposed rotation, position -(position R^T) / s.
    void Invert();
    // Whether it moves, turns and scales nothing, whatever its flags say.
    bool IsIdentity() const
    {
        const float* r = mRotation.m;
        return mScale == 1.0f && mPosition[0] == 0.0f && mPosition[1] == 0.0f && mPosition[2] == 0.0f &&
               r[0] == 1.0f && r[1] == 0.0f && r[2] == 0.0f && r[3] == 0.0f && r[4] == 1.0f && r[5] == 0.0f &&
               r[6] == 0.0f && r[7] == 0.0f && r[8] == 1.0f;
    }
    // out = b with a concatenated onto it: out places a point by a, then by b. Returns out.
    // An a that changes nothing leaves b's values as they stand and adds a's flags (the full
    // product gives the same values for a finite b; only the sign of a zero may differ).
    static Transform& Compose(Transform& out, const Transform& a, const Transform& b)
    {
        if (!a.IsIdentity())
            return ComposeMoving(out, a, b);
        const uint16_t flags = a.mFlags;
        if (&out != &b)
            out = b;
        out.Changed(flags);
        return out;
    }

    // In place over count points (or vectors) of three floats, stride bytes apart.
    static void TransformPoints(const Transform& transform, uint32_t count, void* points, uint32_t stride);
    static void TransformVectors(const Transform& transform, uint32_t count, void* vectors, uint32_t stride);
    static void RotateVectors(const Transform& transform, uint32_t count, void* vectors, uint32_t stride);
    // Replaces an axis-aligned box with the box around its transformed self.
    static void TransformBox(const Transform& transform, float min[3], float max[3]);

    // Writes the stored form; false at the first failing write.
    bool Write(Zo::IO::IStream* stream) const;
    // Resets to the identity, then reads the stored form; false at the first failing read,
    // leaving the fields not read whole at their identity values.
    bool Read(Zo::IO::IStream* stream);

private:
    void Changed(uint16_t flags)
    {
        mFlags = uint16_t(mFlags | flags);
        mChangeCount = uint16_t(mChangeCount + 1);
    }
    // Flags, position, scale and (with 0x2 set) rotation all compare equal.
    bool SameParts(const Transform& other) const
    {
        if (mFlags != other.mFlags || mPosition[0] != other.mPosition[0] || mPosition[1] != other.mPosition[1] ||
            mPosition[2] != other.mPosition[2] || mScale != other.mScale)
            return false;
        if (mFlags & kFlagRotation)
            for (int i = 0; i < 9; ++i)
                if (!(mRotation.m[i] == other.mRotation.m[i]))
                    return false;
        return true;
    }
    // Assign's change: other's flags and parts, the counter moved on.
    void TakeParts(const Transform& other);
    // Compose for an a that is not the identity.
    static Transform& ComposeMoving(Transform& out, const Transform& a, const Transform& b);
};
static_assert(sizeof(Transform) == 56);
static_assert(offsetof(Transform, mChangeCount) == 2);
static_assert(offsetof(Transform, mPosition) == 4);
static_assert(offsetof(Transform, mScale) == 16);
static_assert(offsetof(Transform, mRotation) == 20);
