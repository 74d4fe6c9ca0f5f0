#pragma once
// The paint run's finishing jobs, drawn after the stamps with whole rectangles:
//   cPartLayerJob    the parts' own layer textures into their chart rectangles (sub-stages
//                    0-5: diffuse with tint, specular, bump, shiny red and blue, effects)
//   cAOApplyJob      the ambient occlusion over the diffuse and specular targets
//   cChartBleedJob   marks the charts in a target's alpha, then bleeds them outwards,
//                    ping-ponging with the scratch target
//   cTintMaskCopyJob the stamps' tint (specular-bump green) into the diffuse alpha
//   cTintMaskJob     the parts' "__tintmask" layers into the diffuse alpha
//   cSpecCombineJob  the specular output into the scratch target
//   cMaskSwapJob     the masks into place
// Parts whose record has flag 0x0001 are skipped everywhere.

#include "skinner/paint/PaintJob.h"

#include <cstdint>

namespace Skinner {

inline constexpr int32_t kPartsPerStep = 10;
inline constexpr uint32_t kPropBumpFactor = 0x1C76D9B5;
inline constexpr uint32_t kPropSpecStrength = 0x0C19DB33;
inline constexpr uint32_t kPropPartTintStrength = 0xDB4C2255;
inline constexpr uint32_t kPropPartAOStrength = 0xD669E3C7;

class cPartLayerJob final : public cPaintJob
{
public:
    using cPaintJob::cPaintJob;
    bool Step() override;
    int32_t GetSubStage() const { return mSubStage; }
    int32_t GetPartIndex() const { return mPart; }

private:
    int32_t mSubStage = 0;
    int32_t mPart = 0;
};

class cTintMaskJob final : public cPaintJob
{
public:
    using cPaintJob::cPaintJob;
    bool Step() override;

private:
    int32_t mPart = 0;
};

class cAOApplyJob final : public cPaintJob
{
public:
    using cPaintJob::cPaintJob;
    bool Step() override;
};

class cChartBleedJob final : public cPaintJob
{
public:
    cChartBleedJob(IPaintContext* context, int32_t target, int32_t passTotal)
        : cPaintJob(context), mTarget(target), mPassTotal(passTotal)
    {
    }
    bool Step() override;
    int32_t GetPassesDone() const { return mPassesDone; }

private:
    void MarkCharts();
    int32_t mTarget;
    int32_t mPassTotal;
    int32_t mPassesDone = 0;
};

class cTintMaskCopyJob final : public cPaintJob
{
public:
    using cPaintJob::cPaintJob;
    bool Step() override;
};

class cSpecCombineJob final : public cPaintJob
{
public:
    cSpecCombineJob(IPaintContext* context, bool withMasks) : cPaintJob(context), mWithMasks(withMasks) {}
    bool Step() override;
    bool WithMasks() const { return mWithMasks; }

private:
    bool mWithMasks;
};

class cMaskSwapJob final : public cPaintJob
{
public:
    using cPaintJob::cPaintJob;
    bool Step() override;
};

} // namespace Skinner
