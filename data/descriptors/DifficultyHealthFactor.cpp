/*
 * Picks the health factor for a difficulty from the tuning record's list.
 */
#include "data/descriptors/DifficultyHealthFactor.h"

#include "data/descriptors/tables/DifficultyTuning.h"

#include <algorithm>

namespace OV {

float GetDifficultyHealthFactor(const DifficultyTuning& tuning, int32_t difficulty)
{
    const uint32_t count = tuning.mHealthPercentIncreaseCount;
    const float* elements = tuning.mHealthPercentIncrease.Get();
    if (count == 0 || !elements)
        return 1.0f;
    // With 3 elements, difficulty 2 reads element 1 and difficulty 9 element 2; 0 wraps to
    // 0xFFFFFFFF and is also held at 2.
    const uint32_t index = std::min(count - 1, uint32_t(difficulty) - 1u);
    return elements[index];
}

} // namespace OV
