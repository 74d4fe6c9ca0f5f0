#pragma once
// cBodyGaitMixer: a creature body's gait mixer. The body picks gait sets by name (from the
// gait library, with copies registered under suffixed names) and sets each row's variants and
// weights; the mixer hands them to the gait mixer and evaluates it at the body's planar motion.
// The body's locomotion driver applies the evaluated rows to its leg groups.

#include "animation/procedural/BodyProcedures.h"
#include "animation/procedural/gait/GaitMixer.h"

#include <vector>

namespace ProceduralAnim::Gait {

class GaitLibrary;

class cBodyGaitMixer final : public IGaitMixer
{
public:
    explicit cBodyGaitMixer(GaitLibrary& library) : mLibrary(library) {}

    void Reset(int32_t rows, int32_t variants) override;
    int32_t CreatedRows() const override { return int32_t(mRows.size()); }
    int32_t& UsedRows() override { return mUsedRows; }
    GaitRow* Row(int32_t row) override;
    const GaitSet* GetGaitSet(const char* name, uint32_t rowKey, int32_t variant) override;
    const GaitSet* RegisterGaitSet(uint32_t hash, const char* name, const GaitSet& source) override;
    bool SetGaitSet(int32_t row, int32_t variant, const GaitSet* set) override;
    void EvaluateForVelocity(const float velocity[2], float turnRate) override;
    float Speed() const override { return mSpeed; }
    float StandingStepLength(int32_t row) const override;
    // The rows step with the locomotion driver's leg groups, which keep their own phases.
    void AdvanceRowPhase(int32_t row, float totalWeight) override
    {
        (void)row;
        (void)totalWeight;
    }

    // The mixer with the rows' variants, weights and blend countdown handed over.
    GaitMixer& Mixer();

private:
    void HandOver();

    GaitLibrary& mLibrary;
    GaitMixer mMixer;
    std::vector<GaitRow> mRows;
    int32_t mVariants = 0;
    int32_t mUsedRows = 0;
    float mSpeed = 0;
};

} // namespace ProceduralAnim::Gait
