/*
 * Finds the smallest usable part measure and scales it into a clamped whole number.
 */
#include "editor/mode/ZCorpScore.h"

#include <algorithm>
#include <cmath>

int32_t ComputeZCorpScore(const std::vector<cZCorpPartMeasure>& parts, float largestExtent, float scale)
{
    float least = 100.0f;
    const float s = 2.0f / largestExtent;
    // With extent 4 and scale 2, s is 0.5 and t is 0.25: a limb of thickness 2 measures 0.5 and
    // scores 50.
    const float t = s / scale;
    const bool sizeUsable = std::isfinite(s) && largestExtent != 0.0f;
    for (const cZCorpPartMeasure& part : parts)
    {
        // With no usable size, least stays 100, so the score is 10000 before the clamp and 255
        // after it.
        if (!sizeUsable)
            break;
        float e = 0.0f;
        switch (part.mKind)
        {
        case cZCorpPartMeasure::kLimb:
        case cZCorpPartMeasure::kSpine:
            e = part.mValue * t;
            break;
        case cZCorpPartMeasure::kOther:
            if (part.mWeight == 0.0f)
                continue;
            e = part.mValue / part.mWeight * s;
            break;
        }
        if (!std::isfinite(e))
            continue;
        least = std::min(least, e);
    }
    const float score = least * 100.0f;
    // Measures from 2.55 up all give 255, negative ones give 0, and the fraction is dropped.
    return int32_t(std::clamp(score, 0.0f, 255.0f));
}
