#pragma once
// One slot of a creature's animation player: the playing instance, the candidate animations it
// was filled with, its envelope (blend in, play, blend out) and what the game set on it.

#include <cstdint>
#include <memory>

class cAnimInstance;
class cAnimation;
class cCreatureAnimPlayer;
namespace ProceduralAnim {
class IAnimBlock;
}

// A candidate animation of a slot; instanceId 0 is an empty candidate.
struct AnimChoice
{
    uint32_t instanceId = 0;
    float duration = -1.0f; // seconds; negative: the animation's own
    float durationScale = 1.0f;
};

constexpr int32_t kAnimSlotCount = 16;
constexpr int32_t kAnimSlotChoices = 8;

// Play modes.
constexpr int32_t kSlotQueued = 0;
constexpr int32_t kSlotImmediate = 1;
constexpr int32_t kSlotLayered = 2;

// Envelope states.
constexpr int32_t kSlotIdle = 0;
constexpr int32_t kSlotBlendingIn = 1;
constexpr int32_t kSlotPlaying = 2;
constexpr int32_t kSlotBlendingOut = 3;

// Called when an unlinked slot starts: (user word 1, user word 2, player, handle).
using AnimSlotStartCallback = void (*)(uintptr_t, uintptr_t, cCreatureAnimPlayer*, uint32_t);
// Called at the end of each loop to fill new choices: (user word, player, choices, count,
// fallback animation out).
using AnimSlotChooser = void (*)(uintptr_t, cCreatureAnimPlayer*, AnimChoice*, int32_t, cAnimation**);

struct AnimSlot
{
    cAnimInstance* mAnimInstance = nullptr; // held
    std::shared_ptr<ProceduralAnim::IAnimBlock> mBlock;
    AnimChoice mChoices[kAnimSlotChoices];
    uint32_t mChoiceIndex = 0;
    uint32_t mLinkedHandle = 0;
    float mStartTime = 0;
    float mBlendInTime = 0.2f;
    float mBlendOutTime = 0.2f;
    uint8_t mTriggered = 0;
    int32_t mPlayMode = kSlotImmediate;
    uint8_t mIsMain = 0;
    float mWeight = 1;
    float mSpeedBlendWeight = 1;
    float mLayerParam = 1;
    float mAppliedWeight = 0;
    float mAppliedBlockWeight = 0;
    uint8_t mAnimApplied = 0;
    uint8_t mBlockApplied = 0;
    float mLoopCount = 1;
    double mPlayTime = 0;
    int32_t mLoopsDone = 0;
    uint32_t mSerial = 0;
    float mPhase = 0;
    uint32_t mStartFlags = 0;
    int32_t mState = kSlotIdle;
    float mStateTimer = 0;
    float mStartDelay = 0;
    float mDuration = -1;
    float mDurationScale = 1;
    uint8_t mLoop = 0;
    uint32_t mRequestId = 0;
    AnimSlotStartCallback mOnStart = nullptr;
    uintptr_t mOnStartData[2] = {0, 0};
    AnimSlotChooser mChooser = nullptr;
    uintptr_t mChooserData = 0;

    // Has an instance, or its current candidate names an animation.
    bool Occupied() const
    {
        return mAnimInstance || (mChoiceIndex < uint32_t(kAnimSlotChoices) && mChoices[mChoiceIndex].instanceId != 0);
    }
    bool Started() const { return mState != kSlotIdle; }
};
