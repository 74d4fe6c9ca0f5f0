/*
 * Turns per-bone interpolator output into matrices, for render-state blocks or for a skinning
 * palette. Evaluate reads a record's kind word, refreshes a stale interpolator and hands over to
 * the blocks or palette routine. Both walk the bones in order, multiply the local matrix by the
 * current parent and let the flags choose the next parent, so a parent must come before its
 * children. The Unfix, Refix and Fixup callbacks swap links for arena references and back; links
 * must be restored before Evaluate can follow them.
 */
#include "platform/src/animation/SkeletonEvaluator.h"

#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/ParentStack.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include "compat/d3d9/d3d9types.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace tz::anim {

using tz::collision::V4;
using tz::collision::Vec4;

namespace {

using ParentStack = tParentStack<Matrix4, kParentStackSize>;

Matrix4 RootOrIdentity(const Matrix4* root)
{
    if (root)
        return *root;
    Matrix4 m = Matrix4::Identity();
    return m;
}

} // namespace

// b points at seven floats: the quaternion in 0 to 3, the translation in 4 to 6. The quaternion is
// not normalised here, so it must arrive with unit length. Example: (0, 0, 0.7071, 0.7071) gives a
// first row of (0, 1, 0), a quarter turn that takes x to y.
Matrix4 BoneLocalMatrix(const float* b)
{
    float q[4], t[3];
    std::memcpy(q, b, 16);
    std::memcpy(t, b + 4, 12);
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix4 m;
    m.r[0] = V4(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0);
    m.r[1] = V4(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0);
    m.r[2] = V4(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0);
    m.r[3] = V4(t[0], t[1], t[2], 1);
    return m;
}

// Bone i is placed under the parent left by the bone before it, then its flag picks the parent for
// the next. Flags 0, 2, 1, 3 put bone 0 under the root, bone 1 under bone 0, bone 2 under bone 1
// and bone 3 under bone 0 again. On failure the matrices up to the failing bone are already
// written.
bool EvaluateBoneMatrices(const uint8_t* outputs, uint32_t stride, uint32_t n, const uint32_t* flags,
                          const Matrix4* root, Matrix4* world)
{
    ParentStack stack;
    Matrix4 parent = RootOrIdentity(root);
    for (uint32_t i = 0; i < n; ++i) {
        world[i] = tz::collision::Multiply(BoneLocalMatrix(reinterpret_cast<const float*>(outputs + size_t(i) * stride)),
                                           parent);
        if (!stack.Step(flags[i], world[i], &parent))
            return false;
    }
    return true;
}

// Walks like EvaluateBoneMatrices, but from an identity root and holding one matrix at a time, so
// kMaxBlockBones does not limit it. The parent stack gets the world matrix without the offset,
// since children must not inherit offsets[i].
bool EvaluatePalette(const uint8_t* outputs, uint32_t stride, uint32_t n, const uint32_t* flags,
                     const Matrix4* offsets, float* palette)
{
    ParentStack stack;
    Matrix4 parent = RootOrIdentity(nullptr);
    for (uint32_t i = 0; i < n; ++i) {
        const Matrix4 world = tz::collision::Multiply(
            BoneLocalMatrix(reinterpret_cast<const float*>(outputs + size_t(i) * stride)), parent);
        const Matrix4 m = tz::collision::Multiply(offsets[i], world);
        float* e = palette + 12 * size_t(i);
        // Transposes and drops the fourth column: output row c gathers component c of the four
        // matrix rows. The translation is row 3, so its y part m.r[3][1] lands in e[7].
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                e[4 * c + r] = m.r[r][c];
        if (!stack.Step(flags[i], world, &parent))
            return false;
    }
    return true;
}

void StoreBoneMatrix(tz::graphics::RenderStateBlock* block, const Matrix4& world)
{
    D3DMATRIX m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m.m[row][column] = world.r[row][column];
    if (block->sections & tz::graphics::kSecMatrixPointer) {
        // The evaluation's matrices are working storage: the block must not point at them.
        auto* outside = const_cast<D3DMATRIX*>(block->GetMatrix());
        if (outside) {
            m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
            m.m[3][3] = 1.0f;
            *outside = m;
        }
        block->SetMatrix(outside, kWorldMatrixKind);
        return;
    }
    // m is a local, so this path depends on the block copying the matrix during the call.
    block->SetMatrix(&m, kWorldMatrixKind);
}

namespace {

int EvaluateBlocks(SkeletonToBlocks* r, Interpolator* p)
{
    const uint32_t n = p->Count();
    const PointerRecord* flagRecord = r->flags.Get();
    const uint32_t* flags = flagRecord ? static_cast<const uint32_t*>(flagRecord->target.Get()) : nullptr;
    const BoneTarget* targets = r->targets.Get();
    // Exactly 256 bones still fit the working array. A null target list is accepted when the count
    // is zero.
    if (n > kMaxBlockBones || !flags || (r->targetCount && !targets))
        return 0;
    Matrix4 root;
    const Matrix4* rootMatrix = nullptr;
    if (const tz::graphics::RenderStateBlock* block = r->root.Get()) {
        if (const D3DMATRIX* m = block->GetMatrix()) {
            for (int row = 0; row < 4; ++row)
                root.r[row] = V4(m->m[row][0], m->m[row][1], m->m[row][2], m->m[row][3]);
            rootMatrix = &root;
        }
    }
    // One array per thread, so evaluations on different threads do not overwrite each other, and
    // the large array stays off the stack.
    static thread_local Matrix4 world[kMaxBlockBones];
    if (!EvaluateBoneMatrices(p->OutputBlocks(), p->Stride(), n, flags, rootMatrix, world))
        return 0;
    for (uint32_t t = 0; t < r->targetCount; ++t) {
        const BoneTarget& target = targets[t];
        // Failing here leaves the blocks of earlier targets already updated. A target with a null
        // block is skipped, but its bone must still be in range.
        if (target.bone >= n)
            return 0;
        if (tz::graphics::RenderStateBlock* block = target.block.Get())
            StoreBoneMatrix(block, world[target.bone]);
    }
    return 1;
}

int EvaluatePaletteRecord(SkeletonToPalette* r, Interpolator* p)
{
    auto target = [](const tSelfOffset<PointerRecord>& slot) -> void* {
        const PointerRecord* record = slot.Get();
        return record ? record->target.Get() : nullptr;
    };
    auto* palette = static_cast<float*>(target(r->output));
    const auto* flags = static_cast<const uint32_t*>(target(r->flags));
    const auto* offsets = static_cast<const Matrix4*>(target(r->offsets));
    if (!palette || !flags || !offsets)
        return 0;
    return EvaluatePalette(p->OutputBlocks(), p->Stride(), p->Count(), flags, offsets, palette) ? 1 : 0;
}

} // namespace

int Evaluate(void* record)
{
    if (!record)
        return 0;
    uint32_t kind;
    // Both record types start with the interpolator link and keep the kind at byte 4, so these two
    // can be read before the type is known.
    std::memcpy(&kind, static_cast<uint8_t*>(record) + 4, 4);
    auto* link = static_cast<tSelfOffset<Interpolator>*>(record);
    Interpolator* p = link->Get();
    if (!p)
        return 0;
    if (!p->IsValid())
        p->Update();
    if (kind == kEvaluateBlocks)
        return EvaluateBlocks(static_cast<SkeletonToBlocks*>(record), p);
    if (kind == kEvaluatePalette)
        return EvaluatePaletteRecord(static_cast<SkeletonToPalette*>(record), p);
    return 0;
}

// --- relocation ---

namespace {

// On failure the slot is still overwritten and c->failed is set, so the caller learns of it from
// that flag.
template <class T>
void ToReference(tSelfOffset<T>& slot, tz::core::ArenaContext* c)
{
    uint32_t reference = tz::core::kNoReference;
    if (!c->arena || !c->arena->MakeReference(slot.Get(), &reference))
        c->failed = true;
    slot.SetWord(reference);
}

// Reads the slot's word as a reference and replaces it with a link. Without an arena it returns
// false and leaves the word alone.
template <class T>
bool FromReference(tSelfOffset<T>& slot, tz::core::ArenaContext* c)
{
    if (!c || !c->arena)
        return false;
    const uint32_t word = slot.Word();
    return slot.Set(word == tz::core::kNoReference ? nullptr : static_cast<T*>(c->arena->Resolve(word)));
}

} // namespace

// The targets link itself is not converted: it is an offset from its own slot into the same
// object, so it stays right when the object moves as a whole.
tz::core::ArenaContext* SkeletonTypes::UnfixBlocks(void* object, tz::core::ArenaContext* c)
{
    auto* r = static_cast<SkeletonToBlocks*>(object);
    // The targets follow the record inside the object; their blocks become references.
    if (BoneTarget* t = r->targets.Get())
        for (uint32_t i = 0; i < r->targetCount; ++i)
            ToReference(t[i].block, c);
    ToReference(r->interpolator, c);
    ToReference(r->root, c);
    ToReference(r->flags, c);
    return c;
}

void SkeletonTypes::RefixBlocks(void* object, uint32_t, tz::core::ArenaContext* c)
{
    auto* r = static_cast<SkeletonToBlocks*>(object);
    FromReference(r->interpolator, c);
    FromReference(r->root, c);
    FromReference(r->flags, c);
    if (BoneTarget* t = r->targets.Get())
        for (uint32_t i = 0; i < r->targetCount; ++i)
            FromReference(t[i].block, c);
}

int SkeletonTypes::FixupBlocks(void* object, tz::core::ArenaContext* c)
{
    auto* r = static_cast<SkeletonToBlocks*>(object);
    if (!c || c->currentSize < sizeof(SkeletonToBlocks))
        return 0;
    bool ok = FromReference(r->interpolator, c) && FromReference(r->root, c) && FromReference(r->flags, c);
    // The targets must lie inside the object, after the record.
    const int64_t at = r->targets.Raw() + int64_t(offsetof(SkeletonToBlocks, targets));
    // Raw counts from the slot at byte 8, while at counts from the start of the record. A raw
    // offset of 16 gives 24, right behind the record; two targets of 8 bytes then end at 40, so
    // currentSize must be at least 40.
    if (r->targetCount &&
        (at < int64_t(sizeof(SkeletonToBlocks)) || at % 4 ||
         uint64_t(at) + uint64_t(r->targetCount) * sizeof(BoneTarget) > c->currentSize))
        ok = false;
    if (ok)
        if (BoneTarget* t = r->targets.Get())
            for (uint32_t i = 0; i < r->targetCount && ok; ++i)
                ok = FromReference(t[i].block, c);
    // Set by type, whatever the image held, because Evaluate dispatches on this word.
    r->evaluate = kEvaluateBlocks;
    return ok ? 1 : 0;
}

tz::core::ArenaContext* SkeletonTypes::UnfixPalette(void* object, tz::core::ArenaContext* c)
{
    auto* r = static_cast<SkeletonToPalette*>(object);
    ToReference(r->interpolator, c);
    ToReference(r->output, c);
    ToReference(r->flags, c);
    ToReference(r->offsets, c);
    return c;
}

void SkeletonTypes::RefixPalette(void* object, uint32_t, tz::core::ArenaContext* c)
{
    auto* r = static_cast<SkeletonToPalette*>(object);
    FromReference(r->interpolator, c);
    FromReference(r->output, c);
    FromReference(r->flags, c);
    FromReference(r->offsets, c);
}

int SkeletonTypes::FixupPalette(void* object, tz::core::ArenaContext* c)
{
    auto* r = static_cast<SkeletonToPalette*>(object);
    if (!c || c->currentSize < sizeof(SkeletonToPalette))
        return 0;
    const bool ok = FromReference(r->interpolator, c) && FromReference(r->output, c) &&
                    FromReference(r->flags, c) && FromReference(r->offsets, c);
    r->evaluate = kEvaluatePalette;
    return ok ? 1 : 0;
}

tz::core::ArenaContext* SkeletonTypes::UnfixPointer(void* object, tz::core::ArenaContext* c)
{
    ToReference(static_cast<PointerRecord*>(object)->target, c);
    return c;
}

void SkeletonTypes::RefixPointer(void* object, uint32_t, tz::core::ArenaContext* c)
{
    FromReference(static_cast<PointerRecord*>(object)->target, c);
}

int SkeletonTypes::FixupPointer(void* object, tz::core::ArenaContext* c)
{
    if (!c || c->currentSize < sizeof(PointerRecord))
        return 0;
    return FromReference(static_cast<PointerRecord*>(object)->target, c) ? 1 : 0;
}

} // namespace tz::anim
