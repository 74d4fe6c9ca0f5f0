/*
 * Plays animations through the interpolators held in arena records and turns their poses into a
 * skinning palette or into bone matrices for render-state blocks. Both players reach the
 * interpolator through their record on demand, so a record without one reads as time 0, duration 0
 * and no bones. Moving time and producing a pose are separate steps: the pose is brought up to
 * date when it is evaluated. PlaceSkeletonBlocks takes plain pose entries instead of an
 * interpolator, so other pose sources can share it.
 */
#include "graphics/mesh/instance/ArenaAnimationPlayer.h"

#include "graphics/world/PoseMaths.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"

#include <cstring>
#include <vector>

namespace {

// A template because both record types carry an interpolator link under the same member name; a
// null record and an empty link both give null.
template <class Record>
tz::anim::Interpolator* InterpolatorOf(Record* record)
{
    return record ? record->interpolator.Get() : nullptr;
}

template <class Record>
float DurationOf(Record* record)
{
    tz::anim::Interpolator* p = InterpolatorOf(record);
    const tz::anim::Animation* animation = p ? p->GetAnimation() : nullptr;
    return animation ? animation->duration : 0.0f;
}

} // namespace

bool cSkeletonPalettePlayer::IsReady() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p && p->GetAnimation();
}

float cSkeletonPalettePlayer::GetDuration() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    const tz::anim::Animation* animation = p ? p->GetAnimation() : nullptr;
    return animation ? animation->duration : 0.0f;
}

float cSkeletonPalettePlayer::GetTime() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p ? p->Time() : 0.0f;
}

// Ignored until the interpolator is bound to an animation, as is Advance.
void cSkeletonPalettePlayer::SetTime(float time)
{
    if (tz::anim::Interpolator* p = InterpolatorOf(mRecord); p && p->GetAnimation())
        p->SetTime(time);
}

void cSkeletonPalettePlayer::Advance(float dt)
{
    if (tz::anim::Interpolator* p = InterpolatorOf(mRecord); p && p->GetAnimation())
        p->Advance(dt);
}

uint32_t cSkeletonPalettePlayer::GetBoneCount() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p ? p->Count() : 0;
}

bool cSkeletonPalettePlayer::Evaluate(float* palette)
{
    if (mEvaluation) {
        tz::anim::Interpolator* p = InterpolatorOf(mRecord);
        // The skeleton may have more bones than the interpolator has channels but not fewer, so
        // that each channel has its hierarchy word.
        if (!p || !palette || !mBind || !mSkeleton.hierarchy || mSkeleton.count < p->Count())
            return false;
        if (!p->IsValid())
            p->Update();
        // A view of the interpolator's own output, not a copy: it is taken after the update above
        // and serves this one call.
        PoseBuffer pose{p->Layout(), p->Stride(), p->Count(), p->OutputBlocks()};
        SkinPaletteSource source;
        source.pose = &pose;
        source.skeleton = &mSkeleton;
        source.bind = mBind;
        return mEvaluation(palette, source) != 0;
    }
    // The record's own route runs only when its evaluate kind is the palette one, since the output
    // is read below as floats.
    if (!mRecord || mRecord->evaluate != tz::anim::kEvaluatePalette || !tz::anim::Evaluate(mRecord))
        return false;
    const tz::anim::PointerRecord* output = mRecord->output.Get();
    const auto* source = output ? static_cast<const float*>(output->target.Get()) : nullptr;
    if (!source)
        return false;
    // The caller's buffer must hold GetBoneCount() entries of kEntryFloats floats.
    std::memcpy(palette, source, size_t(GetBoneCount()) * cModelAnimationState::kEntryFloats * sizeof(float));
    return true;
}

SkinEvaluation cSkeletonPalettePlayer::SwapEvaluation(SkinEvaluation evaluation)
{
    const SkinEvaluation previous = mEvaluation;
    mEvaluation = evaluation;
    return previous;
}

const void* cSkeletonPalettePlayer::GetSource() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p ? p->GetAnimation() : nullptr;
}

bool cSkeletonBlocksPlayer::IsReady() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p && p->GetAnimation();
}

float cSkeletonBlocksPlayer::GetDuration() const
{
    return DurationOf(mRecord);
}

float cSkeletonBlocksPlayer::GetTime() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p ? p->Time() : 0.0f;
}

void cSkeletonBlocksPlayer::SetTime(float time)
{
    if (tz::anim::Interpolator* p = InterpolatorOf(mRecord); p && p->GetAnimation())
        p->SetTime(time);
}

void cSkeletonBlocksPlayer::Advance(float dt)
{
    if (tz::anim::Interpolator* p = InterpolatorOf(mRecord); p && p->GetAnimation())
        p->Advance(dt);
}

uint32_t cSkeletonBlocksPlayer::GetBoneCount() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p ? p->Count() : 0;
}

const void* cSkeletonBlocksPlayer::GetSource() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p ? p->GetAnimation() : nullptr;
}

bool cSkeletonBlocksPlayer::EvaluateAttachment(const float* root)
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    if (!p || !p->GetAnimation() || mRecord->evaluate != tz::anim::kEvaluateBlocks)
        return false;
    if (!p->IsValid())
        p->Update();
    return PlaceSkeletonBlocks(mRecord, p->OutputBlocks(), p->Stride(), p->Count(), root);
}

bool PlaceSkeletonBlocks(const tz::anim::SkeletonToBlocks* record, const uint8_t* entries, uint32_t stride,
                         uint32_t n, const float* root)
{
    // The bone limit is tested before the matrices are allocated or evaluated.
    if (!record || !entries || n > tz::anim::kMaxBlockBones)
        return false;
    const tz::anim::PointerRecord* flagRecord = record->flags.Get();
    const auto* flags = flagRecord ? static_cast<const uint32_t*>(flagRecord->target.Get()) : nullptr;
    const tz::anim::BoneTarget* targets = record->targets.Get();
    // A record that lists no targets may lack the target array; the flags are needed in either
    // case.
    if (!flags || (record->targetCount && !targets))
        return false;
    tz::anim::Matrix4 rootMatrix;
    // Row r starts at root[4 * r], so the last row is root[12] to root[15].
    if (root)
        for (int r = 0; r < 4; ++r)
            rootMatrix.r[r] = {root[4 * r], root[4 * r + 1], root[4 * r + 2], root[4 * r + 3]};
    // All bones are evaluated before the first store, because targets may name bones in any order
    // or share one.
    std::vector<tz::anim::Matrix4> world(n);
    if (!tz::anim::EvaluateBoneMatrices(entries, stride, n, flags, root ? &rootMatrix : nullptr, world.data()))
        return false;
    for (uint32_t t = 0; t < record->targetCount; ++t) {
        // A target past the bones ends the loop at once; blocks of earlier targets have been
        // written by then.
        if (targets[t].bone >= n)
            return false;
        // A target with an empty block link is skipped and does not count as a failure.
        if (tz::graphics::RenderStateBlock* block = targets[t].block.Get())
            tz::anim::StoreBoneMatrix(block, world[targets[t].bone]);
    }
    return true;
}
