#pragma once
// The gait mixer of a creature: one row per leg group (at most 6, indexed by the group's own
// index) and up to 4 gait variants per row, each backed by a set of the gait library. An
// evaluation fills every used row's slot of one variant with the gait at a speed and keeps the
// bracketing keys and factors for the runtime to blend trajectories with. Row indices of 6 or
// more are refused by every operation.

#include "animation/procedural/gait/GaitSet.h"

#include <cstdint>

namespace ProceduralAnim::Gait {

struct GaitMixerSlot
{
    float steplength = 0.8f;
    uint8_t stepLengthExact = 1;
    GaitParams params;
    RootPath rootPath;
    float groupFactor = 0;
    const GaitParams* groupLow = nullptr;
    const GaitParams* groupHigh = nullptr;
    float rootFactor = 0;
    const RootPath* rootLow = nullptr;
    const RootPath* rootHigh = nullptr;

    // Step length, parameters, factors and brackets back to their starting values; the root
    // trajectory stays.
    void Reset();
};

class GaitMixer
{
public:
    static constexpr int32_t kRows = 6;
    static constexpr int32_t kVariants = 4;

    GaitMixer() = default;

    // Clears the sets, weights and slots of the first rows x variants entries (clamped to the
    // table) and the weight-change counter.
    void Reset(int32_t rows, int32_t variants);
    // Evaluates the variant for every row below the row count.
    void Evaluate(float speed, int32_t variant, bool keepStepLength, uint32_t lockFlags, bool holdRoot);
    // Evaluates at the length of the planar velocity (x, y), clamped to 100.
    void EvaluateForVelocity(const float velocity[2], int32_t variant);

    // False (nothing changed) for a row or variant outside the table.
    bool SetGaitSet(int32_t row, int32_t variant, const GaitSet* set);
    bool SetRowCount(int32_t rows);
    bool SetVariantCount(int32_t row, int32_t count);
    // Null for a row or variant outside the table.
    const GaitSet* GetGaitSet(int32_t row, int32_t variant) const;
    GaitMixerSlot* Slot(int32_t row, int32_t variant);
    const GaitMixerSlot* Slot(int32_t row, int32_t variant) const;
    float* Weight(int32_t row, int32_t variant);
    float* PreviousWeight(int32_t row, int32_t variant);

    int32_t RowCount() const { return mRowCount; }
    int32_t VariantCount(int32_t row) const { return InTable(row, 0) ? mVariantCount[row] : 0; }
    int32_t& WeightChangeCounter() { return mWeightChangeCounter; }

private:
    static bool InTable(int32_t row, int32_t variant)
    {
        return row >= 0 && row < kRows && variant >= 0 && variant < kVariants;
    }

    int32_t mRowCount = 0;
    int32_t mVariantCount[kRows] = {};
    const GaitSet* mGaitSets[kRows][kVariants] = {};
    float mWeights[kRows][kVariants] = {};
    float mPreviousWeights[kRows][kVariants] = {};
    int32_t mWeightChangeCounter = 0;
    GaitMixerSlot mSlots[kRows][kVariants];
    GaitParams mResultParams;
    RootPath mResultRootPath;
};

} // namespace ProceduralAnim::Gait
