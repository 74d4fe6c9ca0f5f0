#pragma once
// The ground and water feedback settings of creatures and the two bounded lists their
// footprints, stomps and splashes go into: one for creatures of draw class 2, one for all
// others. The option bytes are read from the App properties whenever the list changes.

#include "graphics/objects/hub/BoundedEffectList.h"

#include <cstdint>

struct cFootstepState
{
    static constexpr uint32_t kDefaultFootprints = 0xBDCED138;
    static constexpr uint32_t kOddClassFootprints = 0xC4C7DD98;
    static constexpr uint32_t kEvenClassFootprints = 0xED267A08;
    static constexpr uint32_t kFeedback = 0x9A03870F;

    uint32_t mChangeCount = 0xFFFFFFFF;
    uint8_t mDefaultFootprints = 0;
    uint8_t mOddClasses = 0;
    uint8_t mEvenClasses = 0;
    uint8_t mFeedback = 0;
    uint8_t mReady = 1;
    float mMinimumSize = 0.25f;
    float mScale = 1.8f;
    uint32_t mDefaultEffect;
    uint32_t mPuddleEffect;
    BoundedEffectList mLists[2] = {BoundedEffectList(24), BoundedEffectList(60)};

    cFootstepState();
    // Reads the four options when the App property list changed.
    void Refresh();
    // Class 2 always; other even classes with the even option, odd ones with the odd option.
    bool LeavesFootprints(int32_t drawClass) const;
    // Into the first list for class 2, else the second, making room first.
    void AddEffect(int32_t drawClass, Plexa::cVisualEffect* effect);
    void Clear();
};
