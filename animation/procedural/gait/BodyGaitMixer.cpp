/*
 * Holds a body's gait rows and feeds them to a GaitMixer. Gait sets go to the mixer as soon as
 * SetGaitSet is called, while weights and blend counters wait in the rows until HandOver, which
 * runs before each evaluation and each time Mixer() is fetched. Reset has to come first, since
 * without rows SetGaitSet refuses every index.
 */
#include "animation/procedural/gait/BodyGaitMixer.h"

#include "animation/procedural/gait/GaitLibrary.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ProceduralAnim::Gait {

void cBodyGaitMixer::Reset(int32_t rows, int32_t variants)
{
    rows = std::clamp(rows, 0, GaitMixer::kRows);
    mVariants = std::clamp(variants, 0, GaitMixer::kVariants);
    mRows.assign(size_t(rows), GaitRow());
    mUsedRows = 0;
    mMixer.Reset(GaitMixer::kRows, GaitMixer::kVariants);
    mMixer.SetRowCount(rows);
}

// Looks up the step length of the row's first variant at speed 0. A row that is out of range or
// has no first variant gives 0.
float cBodyGaitMixer::StandingStepLength(int32_t row) const
{
    if (row < 0 || size_t(row) >= mRows.size() || !mRows[size_t(row)].variants[0])
        return 0;
    float length = 0;
    bool exact = false;
    StepLengthKeys::Evaluate(mRows[size_t(row)].variants[0]->stepLengthKeys, 0.0f, length, exact);
    return length;
}

GaitRow* cBodyGaitMixer::Row(int32_t row)
{
    return row >= 0 && size_t(row) < mRows.size() ? &mRows[size_t(row)] : nullptr;
}

const GaitSet* cBodyGaitMixer::GetGaitSet(const char* name, uint32_t rowKey, int32_t variant)
{
    (void)rowKey;
    (void)variant;
    return name ? mLibrary.GetGaitSet(name) : nullptr;
}

const GaitSet* cBodyGaitMixer::RegisterGaitSet(uint32_t hash, const char* name, const GaitSet& source)
{
    (void)name;
    // The library receives its own copy, so the source stays with the caller and later changes to
    // it don't reach the registered set.
    auto copy = std::make_unique<GaitSet>();
    copy->CopyFrom(source);
    return mLibrary.RegisterGaitSet(hash, std::move(copy));
}

bool cBodyGaitMixer::SetGaitSet(int32_t row, int32_t variant, const GaitSet* set)
{
    if (!Row(row) || variant < 0 || variant >= mVariants)
        return false;
    mRows[size_t(row)].variants[variant] = set;
    return mMixer.SetGaitSet(row, variant, set);
}

void cBodyGaitMixer::HandOver()
{
    int32_t countdown = 0;
    for (size_t r = 0; r < mRows.size(); ++r)
    {
        GaitRow& row = mRows[r];
        const int32_t i = int32_t(r);
        // Keeps the count between 1 and the variants in use: with mVariants 2, a loadedCount of 0
        // becomes 1 and one of 5 becomes 2.
        mMixer.SetVariantCount(i, std::clamp(row.loadedCount, 1, std::max(mVariants, 1)));
        for (int32_t v = 0; v < mVariants; ++v)
        {
            *mMixer.Weight(i, v) = row.weights[v];
            *mMixer.PreviousWeight(i, v) = row.previousWeights[v];
        }
        // A restarted blend (the body sets 5) restarts the mixer's shared countdown.
        countdown = std::max(countdown, row.blendCounter);
        // Cleared so that a restart is passed on once; otherwise each hand-over would set the
        // countdown back and the blend would not finish. Rows asking for 5 and 3 give a shared
        // countdown of 5.
        row.blendCounter = 0;
    }
    if (countdown > 0)
        mMixer.WeightChangeCounter() = countdown;
}

void cBodyGaitMixer::EvaluateForVelocity(const float velocity[2], float turnRate)
{
    (void)turnRate;
    HandOver();
    mMixer.EvaluateForVelocity(velocity, 0);
    // Length of the planar velocity, capped at 100: (3, 4) gives 5.
    mSpeed = std::min(std::hypot(velocity[0], velocity[1]), 100.0f);
}

GaitMixer& cBodyGaitMixer::Mixer()
{
    HandOver();
    return mMixer;
}

} // namespace ProceduralAnim::Gait
