/*
 * Builds an animation blender for one arena record and sends its pose to a palette, to
 * render-state blocks or to a float evaluator. Create works in a fixed order: it sizes the channel
 * memory, finds room near the animations, constructs the blender there and then links a float
 * record to it. The destructor takes these steps back in reverse. The output kind chosen at
 * creation decides which of the evaluation calls give a result.
 */
#include "graphics/mesh/instance/BlenderAnimationPlayer.h"

#include "graphics/mesh/instance/ArenaAnimationPlayer.h"
#include "graphics/world/AnimationBlender.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/SkinPalette.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace {

// Channels keep their animation within this distance (a quarter of what their 32-bit
// slots reach, leaving the rest for the extent of the arena the animations lie in).
constexpr uint64_t kReach = uint64_t(1) << 29;
// The aligned new and each matching delete must be given this same value.
constexpr size_t kChannelAlignment = 16;

// Measures from the anchor to the farther end of the block, subtracting the smaller address from
// the larger because the values are unsigned. With the anchor at 0x10000000, a block of 0x1000
// bytes at 0x20000000 is at most 0x10001000 away, below kReach (0x20000000), and passes.
bool WithinReach(const void* block, size_t bytes, const void* anchor)
{
    const auto a = uint64_t(uintptr_t(anchor));
    const auto first = uint64_t(uintptr_t(block));
    const uint64_t last = first + bytes;
    const uint64_t far = std::max(first > a ? first - a : a - first, last > a ? last - a : a - last);
    return far < kReach;
}

// Anonymous pages near anchor, or null.
void* MapNear(const void* anchor, size_t bytes)
{
    const auto a = uint64_t(uintptr_t(anchor));
    const auto page = uint64_t(sysconf(_SC_PAGESIZE));
    // Distances double from 4 MB to 256 MB, each tried above and then below the anchor, so at most
    // 14 mappings are attempted.
    for (uint64_t step = uint64_t(1) << 22; step < kReach; step <<= 1) {
        for (int side = 0; side < 2; ++side) {
            // Below the anchor the subtraction would wrap past address zero.
            if (side == 1 && a < step + bytes)
                continue;
            // Rounded down to a page boundary, which can move the hint slightly nearer or farther.
            const uint64_t hint = (side == 0 ? a + step : a - step - bytes) & ~(page - 1);
            // Without MAP_FIXED the address is only a hint and the kernel may map elsewhere, so
            // the result is measured and given back when too far.
            void* p = mmap(reinterpret_cast<void*>(uintptr_t(hint)), bytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                continue;
            if (WithinReach(p, bytes, anchor))
                return p;
            munmap(p, bytes);
        }
    }
    return nullptr;
}

} // namespace

cBlenderPlayer* cBlenderPlayer::Create(Output kind, void* record, uint32_t boneCount, uint32_t layout,
                                       uint32_t capacity, const Matrix4* inverseBind, const SkeletonData& skeleton,
                                       const void* nearSource)
{
    const size_t bytes = AnimationBlender::GetChannelMemorySize(boneCount, layout, capacity);
    if (bytes == 0 || !nearSource)
        return nullptr;
    // Held by a unique_ptr so that each early return below runs the destructor, which frees
    // whatever the members record up to that point.
    std::unique_ptr<cBlenderPlayer> player(new cBlenderPlayer);
    player->mKind = kind;
    player->mRecord = record;
    player->mBoneCount = boneCount;
    player->mSkeleton = skeleton;
    player->mBind = inverseBind;
    player->mEvaluation = ComputeSkinPalette;
    player->mChannelBytes = bytes;
    // The general heap when it lies near the animations, else pages mapped beside them.
    void* heap = ::operator new(bytes, std::align_val_t(kChannelAlignment), std::nothrow);
    if (heap && WithinReach(heap, bytes, nearSource)) {
        player->mChannels = heap;
    } else {
        ::operator delete(heap, std::align_val_t(kChannelAlignment));
        // A heap block that was out of reach has been freed by now; for a failed allocation that
        // delete was a no-op on null.
        player->mChannels = MapNear(nearSource, bytes);
        player->mMapped = player->mChannels != nullptr;
    }
    if (!player->mChannels)
        return nullptr;
    // The blender gets the address of the player's own skeleton copy, not of the argument, which
    // callers pass as a temporary. It is given only together with bind matrices and hierarchy
    // words.
    player->mBlender = AnimationBlender::Create(boneCount, layout, capacity, inverseBind,
                                                inverseBind && skeleton.hierarchy ? &player->mSkeleton : nullptr,
                                                player->mChannels);
    if (!player->mBlender)
        return nullptr;
    if (kind == Output::Floats)
        SetFloatEvaluatorSource(static_cast<const FloatEvaluator*>(record), player->mBlender.get());
    return player.release();
}

cBlenderPlayer::~cBlenderPlayer()
{
    // The float record is unlinked first so it does not keep a destroyed blender, then the
    // channels are destroyed, and only then is the memory they lie in released.
    if (mBlender) {
        if (mKind == Output::Floats)
            SetFloatEvaluatorSource(static_cast<const FloatEvaluator*>(mRecord), nullptr);
        mBlender->DestroyChannels();
        mBlender.reset();
    }
    if (mMapped)
        munmap(mChannels, mChannelBytes);
    else if (mChannels)
        ::operator delete(mChannels, std::align_val_t(kChannelAlignment));
}

bool cBlenderPlayer::IsReady() const
{
    return mBlender->AnyChannelPlaying();
}

// Channels of 1.5 and 2.0 give 2.0; with no channel in use or none bound the result is 0.
float cBlenderPlayer::GetDuration() const
{
    float longest = 0;
    for (uint32_t c = 0; c < mBlender->ChannelsInUse(); ++c)
        if (const tz::anim::Animation* animation = mBlender->Channel(c)->GetAnimation())
            longest = std::max(longest, animation->duration);
    return longest;
}

float cBlenderPlayer::GetTime() const
{
    return mBlender->ChannelsInUse() ? mBlender->Channel(0)->Time() : 0.0f;
}

void cBlenderPlayer::SetTime(float time)
{
    mBlender->SetChannelsTime(time);
}

void cBlenderPlayer::Advance(float dt)
{
    mBlender->Advance(dt);
}

bool cBlenderPlayer::Evaluate(float* palette)
{
    if (!palette)
        return false;
    // The pose read below is current only after this update.
    mBlender->Update();
    if (mKind == Output::Floats)
        return EvaluateFloatOutputs(palette, static_cast<const FloatEvaluator*>(mRecord)) != 0;
    if (mKind != Output::Palette || !mEvaluation)
        return false;
    SkinPaletteSource source;
    source.pose = &mBlender->Pose();
    source.skeleton = &mSkeleton;
    source.bind = mBind;
    return mEvaluation(palette, source) != 0;
}

const void* cBlenderPlayer::GetSource() const
{
    return mBlender->GetSource();
}

// The source must point to an Animation, as its channel count is read; null drives nothing.
bool cBlenderPlayer::Drives(const void* source) const
{
    return source && static_cast<const tz::anim::Animation*>(source)->channelCount == mBoneCount;
}

// Null is stored like any other value and makes Evaluate return false, so the returned evaluation
// has to be swapped back in to restore the palette.
SkinEvaluation cBlenderPlayer::SwapEvaluation(SkinEvaluation evaluation)
{
    if (mKind != Output::Palette)
        return nullptr;
    const SkinEvaluation previous = mEvaluation;
    mEvaluation = evaluation;
    return previous;
}

bool cBlenderPlayer::EvaluateAttachment(const float* root)
{
    if (mKind == Output::Floats)
        return RunFloatEvaluator(static_cast<const FloatEvaluator*>(mRecord)) != 0;
    if (mKind != Output::Blocks)
        return false;
    mBlender->Update();
    // A reference to the blender's own pose, read straight after the update.
    const PoseBuffer& pose = mBlender->Pose();
    return PlaceSkeletonBlocks(static_cast<const tz::anim::SkeletonToBlocks*>(mRecord), pose.entries, pose.stride,
                               pose.count, root);
}

void cBlenderPlayer::ClearOutput()
{
    if (mKind == Output::Floats)
        ClearFloatOutputs(static_cast<const FloatEvaluator*>(mRecord));
}
