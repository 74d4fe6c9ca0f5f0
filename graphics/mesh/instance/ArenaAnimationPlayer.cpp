#include "graphics/mesh/instance/ArenaAnimationPlayer.h"

#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"

#include <cstring>

namespace {

tz::anim::Interpolator* InterpolatorOf(tz::anim::SkeletonToPalette* record)
{
    return record ? record->interpolator.Get() : nullptr;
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
    if (!mRecord || mRecord->evaluate != tz::anim::kEvaluatePalette || !tz::anim::Evaluate(mRecord))
        return false;
    const tz::anim::PointerRecord* output = mRecord->output.Get();
    const auto* source = output ? static_cast<const float*>(output->target.Get()) : nullptr;
    if (!source)
        return false;
    std::memcpy(palette, source, size_t(GetBoneCount()) * cModelAnimationState::kEntryFloats * sizeof(float));
    return true;
}

const void* cSkeletonPalettePlayer::GetSource() const
{
    tz::anim::Interpolator* p = InterpolatorOf(mRecord);
    return p ? p->GetAnimation() : nullptr;
}
