#pragma once
// Pose maths of animated models. A pose holds one entry per bone, relative to the bone's
// parent: its quaternions (x, y, z, w) first, then its plain floats (translation, then a
// per-axis scale in the scaled layout), then one 32-bit word; entries are stride bytes
// apart. Matrices are the program's Matrix4 (row vectors, translation in row 3).
//
// Bones are stored depth-first; the low two bits of a bone's hierarchy word tell what
// becomes the parent of the next bone (see tz::anim::tParentStack).

#include <cstdint>

struct Matrix4;

namespace tz::anim {
struct ValueCodec;
}

// A pose as the pose maths reads it: layout (byte 0 quaternions, byte 1 plain floats,
// byte 2 extra floats), entry stride in bytes, bone count, entries.
struct PoseBuffer
{
    uint32_t layout = 0;
    uint32_t stride = 0;
    uint32_t count = 0;
    uint8_t* entries = nullptr;

    float* Entry(uint32_t i) const { return reinterpret_cast<float*>(entries + static_cast<uintptr_t>(i) * stride); }
};

// The entry stride of a layout: (4 quaternion floats each, the plain and extra floats)
// times 4 bytes plus the final word, rounded up to 16 with a quaternion, else to 4.
uint32_t PoseEntryStride(uint32_t layout);

// Rows 0-2 of the rotation of q (not normalised first) into rows (3 rows of 4 floats;
// the fourth float of each row is set to 0).
void QuaternionToRotationRows(float rows[12], const float q[4]);


// The quaternion of the upper 3x3 of m (written to out and returned). threshold[0] is the
// trace above which the trace branch is taken.
float* Matrix3ToQuaternionSimd(float out[4], const Matrix4& m, const float threshold[4]);

// count identity entries stride bytes apart: quaternions (0, 0, 0, 1), plain floats 0, 1
// for floats 3 to 5 (the scale); the final word is left alone. Returns the byte after the
// last entry written.
uint8_t* FillIdentityPoseEntries(uint8_t* entries, uint32_t layout, uint32_t count, uint32_t stride);

// The rotation-and-translation key interpolator of the key-type table, entry 1. keys hold
// the earlier and the later key; a key's time is the float timeOffset bytes from it. The
// channel record holds the layout in the low 16 bits of word 2 (a quaternion: keys have a
// rotation; plain floats: keys have a translation) and, from word 3, the (offset, scale)
// pairs of x, y and z applied to decoded compressed translations. A codec other than the
// raw one (id 0) decodes compressed keys. out receives the rotation, then three
// translation floats (the fourth float of that slot keeps its value).
void InterpolateRotTransKeys(void* out, const void* const keys[2], int32_t timeOffset, float time,
                             const tz::anim::ValueCodec* codec, const uint32_t* channelRecord);

// Installs InterpolateRotTransKeys as entry 1 of the platform's key-type table (graphics
// start-up). False when the table has no entry 1.
bool RegisterRotTransInterpolator();

// An object placed at a bone: SetMatrix receives the bone's world matrix.
class IBoneAttached
{
public:
    virtual void SetBoneMatrix(const Matrix4& world) = 0;

protected:
    ~IBoneAttached() = default;
};

struct BoneAttachment
{
    IBoneAttached* object = nullptr; // a slot without object is skipped
    uint32_t bone = 0;
};

// What PlaceBoneAttachments reads: the attachment table (sorted by bone, attachmentCount
// slots) and the pose's hierarchy words.
struct BoneAttachmentHolder
{
    const BoneAttachment* attachments = nullptr;
    uint32_t attachmentCount = 0;
    const uint32_t* hierarchy = nullptr;
};

inline constexpr uint32_t kMaxAttachmentBones = 255;
inline constexpr uint32_t kAttachmentStackDepth = 63;

// Computes the world matrices of the pose's bones under root, up to the last bone that
// holds an attachment, and hands each attached object its bone's matrix. False (nothing
// placed past the fault) for a pose of more than 255 bones or a hierarchy that pops an
// empty stack or pushes deeper than 63.
bool PlaceBoneAttachments(const BoneAttachmentHolder& holder, const PoseBuffer& pose, const Matrix4& root);

// The affine product of row-vector matrices: rows 0-2 of a times the upper 3x3 rows of
// b; row 3 = a's row 3 times b's upper rows plus b's row 3. out may be a or b.
void AffineMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
