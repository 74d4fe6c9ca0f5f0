#pragma once
// The skin-matrix palette: an animation pose (rotation, translation and optional per-axis
// scale of every bone, in parent space) becomes one 3x4 matrix per bone for the vertex
// shader or the CPU skinning. Palette entry i is 12 floats: three rows holding columns 0,
// 1 and 2 of the bone's final matrix S (row k = (S0k, S1k, S2k, S3k)), so each output
// coordinate is the dot product of (x, y, z, 1) with one row.
//
// The process-wide context is filled by the caller just before one evaluation and put
// back into its rest state by ComputeSkinPalette, so no setting leaks into the next
// model's evaluation. It is used by one thread at a time (the rendering thread).

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

class Transform;
struct PoseBuffer;

// Called for a bone with its world matrix and (scaled poses) its three scale floats, or
// null; it may change both, and the changed values go into the palette and to the bone's
// children.
using SkinBoneCallback = void (*)(uint32_t boneId, Matrix4* world, float* scale, uint32_t user);

// Per-bone adjustment of a pose (one record per bone, in bone order).
struct BoneOffsetRecord
{
    float translationOffset[3] = {0, 0, 0};  // added to the pose translation
    float rotationOffset[4] = {0, 0, 0, 1};  // multiplied onto the pose rotation
    float scaleFactors[3] = {1, 1, 1};       // multiplied into the pose scale
    float translationFactors[3] = {1, 1, 1}; // mode 0: multiply the summed translation
    uint8_t mode = 0;                        // 0 offset mode, else matrix mode
    float postTranslation[3] = {0, 0, 0};    // matrix mode: added to the translation row
    Matrix4 offsetMatrix;                    // matrix mode
    float axisFactors[3] = {1, 1, 1};        // matrix mode: multiply the rotation columns
};

// What SetSkinBoneOffsets reads of an offset holder.
struct BoneOffsetHolder
{
    const BoneOffsetRecord* table = nullptr;
    uint32_t value = 0;
};

// The skeleton of an evaluation: one hierarchy word (low two bits, depth-first codes) and
// one id per bone.
struct SkeletonData
{
    const uint32_t* hierarchy = nullptr;
    const uint32_t* ids = nullptr;
    uint32_t count = 0;
};

// The records an evaluation reads: the pose, the skeleton, one inverse bind matrix per
// bone, and the handle of the palette it writes by default.
struct SkinPaletteSource
{
    const PoseBuffer* pose = nullptr;
    const SkeletonData* skeleton = nullptr;
    const Matrix4* bind = nullptr;
    float** output = nullptr;
};

struct alignas(16) SkinPaletteContext
{
    Matrix4 root;
    Matrix4 mesh;
    const BoneOffsetRecord* offsets = nullptr;
    uint32_t offsetsValue = 0;
    SkinBoneCallback callback = nullptr;
    uint32_t callbackUser = 0;
    int32_t callbackBone = 0;
    uint8_t meshValid = 0;
};

// The deepest nesting of pushes a palette kernel follows.
inline constexpr uint32_t kSkinPaletteStackDepth = 62;

// The process-wide context.
SkinPaletteContext& GetSkinPaletteContext();
// Rest state: root and mesh identity, no offsets, the empty callback, filter 0, no mesh.
void InitSkinPaletteContext();
// Root rows 0-2 = the transform's rotation rows times its scale, row 3 = its position.
void SetSkinRootTransform(const Transform& transform);
// The same into the mesh matrix, which then applies to the next evaluation.
void SetSkinMeshTransform(const Transform& transform);
// filter -1 calls back for every bone, another value only for the bone with that id.
void SetSkinBoneCallback(SkinBoneCallback callback, uint32_t user, int32_t filter);
void SetSkinBoneOffsets(const BoneOffsetHolder* holder);

// The evaluation: runs the kernel that fits (offsets present: with offsets; pose stride
// 48: scaled; else plain) into output, or the source's output handle when output is null,
// then puts the context back into its rest state (the mesh matrix keeps its contents).
// 1 on success; 0 for missing records, a skeleton shorter than the pose, or a hierarchy
// that pops an empty stack or nests pushes deeper than 62; the palette is then untouched.
int ComputeSkinPalette(float* output, const SkinPaletteSource& source);

// The kernels (mesh null when the mesh matrix does not apply). Same results as above.
int BuildSkinPalette(const Matrix4* bind, const SkeletonData& skeleton, const PoseBuffer& pose, float* output,
                     const SkinPaletteContext& context, const Matrix4* mesh);
int BuildSkinPaletteScaled(const Matrix4* bind, const SkeletonData& skeleton, const PoseBuffer& pose,
                           float* output, const SkinPaletteContext& context, const Matrix4* mesh);
int BuildSkinPaletteWithOffsets(const Matrix4* bind, const SkeletonData& skeleton, const PoseBuffer& pose,
                                float* output, const SkinPaletteContext& context, const Matrix4* mesh,
                                const BoneOffsetRecord* offsets, uint32_t offsetsValue);
