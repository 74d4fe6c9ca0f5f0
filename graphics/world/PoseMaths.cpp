/*
 * Converts between quaternions and matrices, sizes, fills and interpolates pose entries, and
 * places objects at bones. Key interpolation is installed in a platform table and called from
 * there with two raw or compressed keys. Placement turns the entries into local matrices,
 * multiplies each with its parent's world matrix in depth-first order, and lets a parent stack
 * choose the next parent. Matrices use row vectors, so a child's matrix stands on the left of its
 * parent's.
 */
#include "graphics/world/PoseMaths.h"

#include "graphics/core/maths/Matrix.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/ParentStack.h"
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/animation/ValueCodec.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kSqrt2 = 1.41421354f;

// r = sqrt(a) for a >= 0 (0 for 0).
float Root(float a) { return a > 0 ? std::sqrt(a) : 0.0f; }

} // namespace

uint32_t PoseEntryStride(uint32_t layout)
{
    const uint32_t quats = tz::anim::LayoutRotations(layout);
    // One quaternion and three floats take (4 + 3) * 4 + 4 = 32 bytes, which stays 32; with six
    // floats it is 44, rounded up to 48.
    const uint32_t bytes = (tz::anim::LayoutExtra(layout) + 4 * quats + tz::anim::LayoutScalars(layout)) * 4 + 4;
    const uint32_t align = quats ? 16 : 4;
    return (bytes + align - 1) / align * align;
}

void QuaternionToRotationRows(float rows[12], const float q[4])
{
    // Scaling by the square root of 2 puts the factor 2 of the rotation formula into each product,
    // so 0.5 - yy + 0.5 - zz is 1 - 2y² - 2z². A quarter turn about z, (0, 0, 0.7071, 0.7071),
    // gives zz = wz = 1, hence row 0 = (0, 1, 0) and row 1 = (-1, 0, 0).
    const float x = q[0] * kSqrt2, y = q[1] * kSqrt2, z = q[2] * kSqrt2, w = q[3] * kSqrt2;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    const float r[12] = {(0.5f - yy) + (0.5f - zz), xy + wz, xz - wy, 0,
                         xy - wz, (0.5f - xx) + (0.5f - zz), yz + wx, 0,
                         xz + wy, yz - wx, (0.5f - xx) + (0.5f - yy), 0};
    std::memcpy(rows, r, sizeof r);
}

float* Matrix3ToQuaternionSimd(float out[4], const Matrix4& m, const float threshold[4])
{
    auto at = [&](int r, int c) { return m[4 * r + c]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    float x, y, z, w;
    // For a rotation, 1 + trace is 4w², so r is 2w and s is 1 / (4w), which turns the differences
    // of mirrored elements into x, y and z. The identity has trace 3: r = 2, w = 1, the rest 0.
    // The other branches do the same from the largest diagonal element, which keeps the divisor
    // away from zero. A half turn about x has the diagonal (1, -1, -1): with threshold 0 it takes
    // the x branch, where r = 2 and x = 1.
    if (trace > threshold[0]) {
        const float r = Root(1 + trace), s = r > 0 ? 0.5f / r : 0.0f;
        w = r / 2;
        x = (at(1, 2) - at(2, 1)) * s;
        y = (at(2, 0) - at(0, 2)) * s;
        z = (at(0, 1) - at(1, 0)) * s;
    } else if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2)) {
        const float r = Root(1 + at(0, 0) - at(1, 1) - at(2, 2)), s = r > 0 ? 0.5f / r : 0.0f;
        x = r / 2;
        y = (at(0, 1) + at(1, 0)) * s;
        z = (at(0, 2) + at(2, 0)) * s;
        w = (at(1, 2) - at(2, 1)) * s;
    } else if (at(1, 1) > at(2, 2)) {
        const float r = Root(1 + at(1, 1) - at(0, 0) - at(2, 2)), s = r > 0 ? 0.5f / r : 0.0f;
        y = r / 2;
        x = (at(0, 1) + at(1, 0)) * s;
        z = (at(1, 2) + at(2, 1)) * s;
        w = (at(2, 0) - at(0, 2)) * s;
    } else {
        const float r = Root(1 + at(2, 2) - at(0, 0) - at(1, 1)), s = r > 0 ? 0.5f / r : 0.0f;
        z = r / 2;
        x = (at(0, 2) + at(2, 0)) * s;
        y = (at(1, 2) + at(2, 1)) * s;
        w = (at(0, 1) - at(1, 0)) * s;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
    return out;
}

uint8_t* FillIdentityPoseEntries(uint8_t* entries, uint32_t layout, uint32_t count, uint32_t stride)
{
    const uint32_t quats = tz::anim::LayoutRotations(layout), floats = tz::anim::LayoutScalars(layout);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* e = entries + static_cast<size_t>(i) * stride;
        for (uint32_t k = 0; k < quats; ++k) {
            const float q[4] = {0, 0, 0, 1};
            std::memcpy(e + 16 * k, q, 16);
        }
        for (uint32_t k = 0; k < floats; ++k) {
            // Floats 0 to 2 are the translation and 3 to 5 the scale; a layout with three floats
            // ends before the scale.
            const float v = k >= 3 && k <= 5 ? 1.0f : 0.0f;
            std::memcpy(e + 16 * quats + 4 * k, &v, 4);
        }
    }
    return entries + static_cast<size_t>(count) * stride;
}

void InterpolateRotTransKeys(void* out, const void* const keys[2], int32_t timeOffset, float time,
                             const tz::anim::ValueCodec* codec, const uint32_t* record)
{
    const auto* a = static_cast<const uint8_t*>(keys[0]);
    const auto* b = static_cast<const uint8_t*>(keys[1]);
    float t0, t1;
    std::memcpy(&t0, a + timeOffset, 4);
    std::memcpy(&t1, b + timeOffset, 4);
    // A pair holding one key (a channel at its last key) has no span: the key holds.
    const float span = t1 - t0;
    // Keys at 1.0 and 3.0 give t = 0.25 at time 1.5. The fraction isn't clamped, so a time outside
    // the pair extrapolates.
    const float t = span > 0 ? (time - t0) / span : 0.0f;
    const uint32_t layout = record[2] & 0xFFFF;
    const bool compressed = codec && codec->id != 0;
    auto* o = static_cast<uint8_t*>(out);
    if (tz::anim::LayoutRotations(layout)) {
        float qa[4], qb[4], q[4];
        if (compressed) {
            codec->DecodeRotation(qa, a);
            codec->DecodeRotation(qb, b);
            // Both pointers move past the rotation to the translation. The key times were read
            // above because timeOffset counts from the start of the key.
            a += codec->rotationSize;
            b += codec->rotationSize;
        } else {
            std::memcpy(qa, a, 16);
            std::memcpy(qb, b, 16);
            a += 16;
            b += 16;
        }
        tz::anim::InterpolateRotation(q, qa, qb, t);
        std::memcpy(o, q, 16);
        o += 16;
    }
    if (tz::anim::LayoutScalars(layout)) {
        float v[3];
        if (compressed) {
            float pairs[6];
            std::memcpy(pairs, record + 3, sizeof pairs);
            for (int k = 0; k < 3; ++k) {
                float x, y;
                codec->DecodeScalar(&x, a + k * codec->scalarSize);
                codec->DecodeScalar(&y, b + k * codec->scalarSize);
                // The decoded values are blended first, then scaled and offset once. Decoded 0 and
                // 1 at t = 0.25 with offset 10 and scale 4 give 4 * 0.25 + 10 = 11.
                v[k] = pairs[2 * k + 1] * (x + t * (y - x)) + pairs[2 * k];
            }
        } else {
            float x[3], y[3];
            std::memcpy(x, a, 12);
            std::memcpy(y, b, 12);
            for (int k = 0; k < 3; ++k)
                v[k] = x[k] + t * (y[k] - x[k]);
        }
        std::memcpy(o, v, 12);
    }
}

bool RegisterRotTransInterpolator()
{
    tz::anim::KeyframeScheme* scheme = tz::anim::FindKeyframeScheme(tz::anim::kRotationTranslationScheme);
    if (!scheme)
        return false;
    scheme->Interpolate = InterpolateRotTransKeys;
    return true;
}

void AffineMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b)
{
    float r[16];
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) {
            // The fourth column of a is not read but taken as (0, 0, 0, 1); that of the result
            // comes from b, so it stays affine when b is.
            float v = a[4 * row] * b[c] + a[4 * row + 1] * b[4 + c] + a[4 * row + 2] * b[8 + c];
            if (row == 3)
                v += b[12 + c];
            r[4 * row + c] = v;
        }
    // The product is built in r first, which is what lets out be a or b.
    std::memcpy(out.m, r, sizeof r);
}

namespace {

// The local matrix [R(q); t] of a rotation-and-translation entry.
void LocalMatrix(Matrix4& out, const float* entry)
{
    float rows[12];
    QuaternionToRotationRows(rows, entry);
    std::memcpy(out.m, rows, sizeof rows);
    // The translation follows the one quaternion at floats 0 to 3. A scale in the entry is not
    // applied here.
    out[12] = entry[4];
    out[13] = entry[5];
    out[14] = entry[6];
    out[15] = 1;
}

} // namespace

bool PlaceBoneAttachments(const BoneAttachmentHolder& holder, const PoseBuffer& pose, const Matrix4& root)
{
    if (pose.count > kMaxAttachmentBones || !holder.hierarchy)
        return false;
    if (!holder.attachments || holder.attachmentCount == 0)
        return true;
    Matrix4 local[kMaxAttachmentBones];
    for (uint32_t i = pose.count; i-- > 0;)
        LocalMatrix(local[i], pose.Entry(i));
    tz::anim::tParentStack<Matrix4, kAttachmentStackDepth> stack;
    Matrix4 parent = root;
    const BoneAttachment* cursor = holder.attachments;
    const BoneAttachment* end = holder.attachments + holder.attachmentCount;
    for (uint32_t i = 0; i < pose.count; ++i) {
        Matrix4 world;
        AffineMultiply(world, local[i], parent);
        // One cursor serves the whole walk because the slots are sorted by bone; several slots may
        // name the same bone. A slot whose bone the pose lacks stops the cursor, and neither it
        // nor the slots after it are placed.
        while (cursor != end && cursor->bone == i) {
            if (cursor->object)
                cursor->object->SetBoneMatrix(world);
            ++cursor;
        }
        // Stopping after the last attachment also means that hierarchy faults further down don't
        // turn the result into false.
        if (cursor == end)
            return true;
        if (!stack.Step(holder.hierarchy[i], world, &parent))
            return false;
    }
    return true;
}
