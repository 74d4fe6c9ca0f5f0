#pragma once
// Skeleton evaluation: per-bone outputs of an interpolator (a unit quaternion x, y, z, w
// and a translation) become bone matrices through a parent stack driven by per-bone
// flags, either into the world matrices of render-state blocks
// (tz::graphics::RenderStateBlock) or into a 3x4 skinning palette. Both records are stored forms whose links are signed offsets from their slots.
//
// Flags per bone (& 3): 0 the bone becomes the parent; 1 the parent is popped;
// 2 the parent is pushed, then the bone becomes the parent; 3 the parent is kept.

#include "platform/src/animation/SelfOffset.h"
#include "platform/src/collision/VectorMath.h"

#include <cstdint>

namespace tz::core {
struct ArenaContext;
}
namespace tz::graphics {
struct RenderStateBlock;
}

namespace tz::anim {

class Interpolator;
using tz::collision::Matrix4;

inline constexpr uint32_t kSkeletonToBlocksTypeId = 0x7000B;
inline constexpr uint32_t kSkeletonToPaletteTypeId = 0x7000C;
inline constexpr uint32_t kPointerRecordTypeId = 0x70003;
inline constexpr uint32_t kPointerRecord2TypeId = 0x7000F;
inline constexpr uint32_t kEvaluateBlocks = 1;
inline constexpr uint32_t kEvaluatePalette = 2;
// Working storage: the blocks form keeps one matrix per bone; both forms keep a parent stack.
inline constexpr uint32_t kMaxBlockBones = 256;
inline constexpr uint32_t kParentStackSize = 62;

// The local matrix of a bone from its output block: the rotation of the quaternion for
// row vectors with the translation as the fourth row.
Matrix4 BoneLocalMatrix(const float* block);

// World matrices of n bones (outputs stride bytes apart) under root (identity when null).
// False when the flags pop an empty parent stack or push past its end.
bool EvaluateBoneMatrices(const uint8_t* outputs, uint32_t stride, uint32_t n, const uint32_t* flags,
                          const Matrix4* root, Matrix4* world);
// The skinning palette of n bones: entry i (12 floats) holds the x, y and z columns of
// offsets[i] x world_i as three rows. Same failures.
bool EvaluatePalette(const uint8_t* outputs, uint32_t stride, uint32_t n, const uint32_t* flags,
                     const Matrix4* offsets, float* palette);

// The matrix kind the bone matrices are stored with in their render-state blocks.
inline constexpr uint32_t kWorldMatrixKind = 3;

// Stores a bone's world matrix in a render-state block with kind 3: a block holding its
// matrix inline gets a copy; a block that points at an outside matrix keeps the pointer
// and the matrix it points at is overwritten (a block without a matrix only takes the
// kind). The root's matrix is read with GetMatrix.
void StoreBoneMatrix(tz::graphics::RenderStateBlock* block, const Matrix4& world);

// A record whose first word names one target (types 0x70003 and 0x7000F).
struct PointerRecord
{
    tSelfOffset<void> target;
};

struct BoneTarget
{
    tSelfOffset<tz::graphics::RenderStateBlock> block;
    uint32_t bone;
};

// Object type 0x7000B.
struct SkeletonToBlocks
{
    tSelfOffset<Interpolator> interpolator;
    uint32_t evaluate;
    tSelfOffset<BoneTarget> targets; // targetCount entries, sorted by bone
    tSelfOffset<tz::graphics::RenderStateBlock> root; // or null
    tSelfOffset<PointerRecord> flags;
    uint32_t targetCount;
};
static_assert(sizeof(SkeletonToBlocks) == 24);

// Object type 0x7000C.
struct SkeletonToPalette
{
    tSelfOffset<Interpolator> interpolator;
    uint32_t evaluate;
    tSelfOffset<PointerRecord> output;  // names the palette (12 floats per bone)
    tSelfOffset<PointerRecord> flags;   // names the flag words
    tSelfOffset<PointerRecord> offsets; // names one 4x4 matrix per bone
};
static_assert(sizeof(SkeletonToPalette) == 20);

// Updates the record's interpolator when its output is stale, then runs the record's
// evaluation. 0 when the record is broken (unknown kind, missing links, a skeleton larger
// than the working storage or a parent stack misuse), else 1.
int Evaluate(void* record);

// Relocation callbacks: links become arena references in an image and links again on load.
struct SkeletonTypes
{
    static tz::core::ArenaContext* UnfixBlocks(void* object, tz::core::ArenaContext* context);
    static void RefixBlocks(void* object, uint32_t base, tz::core::ArenaContext* context);
    static int FixupBlocks(void* object, tz::core::ArenaContext* context);
    static tz::core::ArenaContext* UnfixPalette(void* object, tz::core::ArenaContext* context);
    static void RefixPalette(void* object, uint32_t base, tz::core::ArenaContext* context);
    static int FixupPalette(void* object, tz::core::ArenaContext* context);
    static tz::core::ArenaContext* UnfixPointer(void* object, tz::core::ArenaContext* context);
    static void RefixPointer(void* object, uint32_t base, tz::core::ArenaContext* context);
    static int FixupPointer(void* object, tz::core::ArenaContext* context);
};

} // namespace tz::anim
