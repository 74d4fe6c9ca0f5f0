/*
 * Turns one speed into a filled slot for each used row that has a set. Evaluate finds the keys
 * around the speed, forms the parameters in mResultParams and copies them to the slot under the
 * lock mask; the root trajectory goes through mResultRootPath. Both scratch records are shared by
 * the rows and live on between calls. The lock and hold flags left in a slot steer the next
 * evaluation, so the order of calls matters. Sets are borrowed, and the brackets in a slot point
 * into their key lists.
 */
#include "animation/procedural/gait/GaitMixer.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim::Gait {

namespace {

bool EveryPathComplete(const GaitParams& params)
{
    // all_of is true for an empty list, so a record without paths has to be turned down first.
    if (params.paths.empty())
        return false;
    return std::all_of(params.paths.begin(), params.paths.end(), [](const GaitPath& p) { return p.IsComplete(); });
}

bool HasRootKeys(const RootPath& root)
{
    return !root.path.posKeys.empty() && !root.path.rotKeys.empty();
}

} // namespace

void GaitMixerSlot::Reset()
{
    steplength = 0.8f;
    stepLengthExact = 1;
    params = GaitParams();
    groupFactor = 0;
    // With null brackets Evaluate reads the key lists directly until a new bracket is found.
    groupLow = groupHigh = nullptr;
    rootFactor = 0;
    rootLow = rootHigh = nullptr;
}

void GaitMixer::Reset(int32_t rows, int32_t variants)
{
    rows = std::clamp(rows, 0, kRows);
    variants = std::clamp(variants, 0, kVariants);
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t v = 0; v < variants; ++v)
        {
            mGaitSets[r][v] = nullptr;
            mWeights[r][v] = mPreviousWeights[r][v] = 0.0f;
            mSlots[r][v].Reset();
        }
        mVariantCount[r] = 0;
    }
    mWeightChangeCounter = 0;
}

void GaitMixer::Evaluate(float speed, int32_t variant, bool keepStepLength, uint32_t lockFlags, bool holdRoot)
{
    if (!InTable(0, variant))
        return;
    // Step length is evaluated for row 0 only; the slots of the other rows keep theirs.
    if (!keepStepLength && mGaitSets[0][variant])
    {
        bool exact = true;
        GaitMixerSlot& slot = mSlots[0][variant];
        StepLengthKeys::Evaluate(mGaitSets[0][variant]->stepLengthKeys, speed, slot.steplength, exact);
        slot.stepLengthExact = exact ? 1 : 0;
    }
    const int32_t rows = std::clamp(mRowCount, 0, kRows);
    for (int32_t r = 0; r < rows; ++r)
    {
        const GaitSet* set = mGaitSets[r][variant];
        if (!set)
            continue;
        GaitMixerSlot& slot = mSlots[r][variant];

        // These are the flags of the previous evaluation: the first call that locks the paths
        // still moves the bracket to its speed, and later calls keep it until one call after the
        // lock is dropped. A kept bracket needs its set alive and its key list unchanged.
        if (!(slot.params.lockFlags & kGaitLockPaths))
        {
            const KeyBracket<GaitParams> bracket = GaitGroupKeys::FindBracket(set->gaitGroupKeys, speed);
            slot.groupLow = bracket.low;
            slot.groupHigh = bracket.high;
            slot.groupFactor = bracket.factor;
        }
        if (slot.groupLow && slot.groupHigh && EveryPathComplete(*slot.groupLow) && EveryPathComplete(*slot.groupHigh))
        {
            mResultParams.Blend(*slot.groupLow, slot.groupFactor, *slot.groupHigh);
            // The factor is also 0 outside the keys, so a clamped speed counts as exact on this
            // branch.
            mResultParams.exact = slot.groupFactor == 0.0f || slot.groupFactor == 1.0f;
        }
        else
            GaitGroupKeys::Evaluate(set->gaitGroupKeys, speed, mResultParams);
        if (lockFlags != 0)
            slot.params.CopyUnlocked(mResultParams, lockFlags);
        else
            slot.params = mResultParams;
        // CopyUnlocked has just brought over the source's flags, so this call's mask must be
        // stored after it for the next call to test.
        slot.params.lockFlags = lockFlags;

        if (!slot.rootPath.hold)
        {
            const KeyBracket<RootPath> bracket = RootMovementKeys::FindBracket(set->rootMovementKeys, speed);
            slot.rootLow = bracket.low;
            slot.rootHigh = bracket.high;
            slot.rootFactor = bracket.factor;
        }
        // With keys on both sides only the exact flag is set here; rootLow, rootHigh and
        // rootFactor carry what is needed to blend the trajectory.
        if (slot.rootLow && slot.rootHigh && HasRootKeys(*slot.rootLow) && HasRootKeys(*slot.rootHigh))
            mResultRootPath.exact = slot.rootFactor == 0.0f || slot.rootFactor == 1.0f;
        else
            RootMovementKeys::Evaluate(set->rootMovementKeys, speed, mResultRootPath);
        slot.rootPath.defined = mResultRootPath.defined;
        slot.rootPath.hold = mResultRootPath.hold;
        if (!holdRoot)
            slot.rootPath.path = mResultRootPath.path;
        slot.rootPath.exact = mResultRootPath.exact;
        // Replaces the hold value copied from the key, so the caller's choice alone decides
        // whether the next call keeps the root bracket.
        slot.rootPath.hold = holdRoot ? 1 : 0;
    }
}

void GaitMixer::EvaluateForVelocity(const float velocity[2], int32_t variant)
{
    float planar[2] = {velocity[0], velocity[1]};
    const float speed = ClampLength100(planar);
    Evaluate(speed, variant, false, 0, false);
}

bool GaitMixer::SetGaitSet(int32_t row, int32_t variant, const GaitSet* set)
{
    if (!InTable(row, variant))
        return false;
    mGaitSets[row][variant] = set;
    return true;
}

bool GaitMixer::SetRowCount(int32_t rows)
{
    if (rows < 0 || rows > kRows)
        return false;
    mRowCount = rows;
    return true;
}

bool GaitMixer::SetVariantCount(int32_t row, int32_t count)
{
    // The count may equal kVariants, which is one past the last valid variant index.
    if (!InTable(row, 0) || count < 0 || count > kVariants)
        return false;
    mVariantCount[row] = count;
    return true;
}

const GaitSet* GaitMixer::GetGaitSet(int32_t row, int32_t variant) const
{
    return InTable(row, variant) ? mGaitSets[row][variant] : nullptr;
}

GaitMixerSlot* GaitMixer::Slot(int32_t row, int32_t variant)
{
    return InTable(row, variant) ? &mSlots[row][variant] : nullptr;
}

const GaitMixerSlot* GaitMixer::Slot(int32_t row, int32_t variant) const
{
    return InTable(row, variant) ? &mSlots[row][variant] : nullptr;
}

float* GaitMixer::Weight(int32_t row, int32_t variant)
{
    return InTable(row, variant) ? &mWeights[row][variant] : nullptr;
}

float* GaitMixer::PreviousWeight(int32_t row, int32_t variant)
{
    return InTable(row, variant) ? &mPreviousWeights[row][variant] : nullptr;
}

} // namespace ProceduralAnim::Gait
