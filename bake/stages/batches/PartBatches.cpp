/*
 * Hands out part numbers in consecutive batches and keeps the start of the next batch between
 * calls.
 */
#include "bake/stages/batches/PartBatches.h"

#include "editor/parts/bake/BakeMaths.h"

#include <algorithm>

namespace BakeBatches {

int32_t GetBatchSize(const cPropertyList* settings)
{
    return std::max(1, GetInt32OrDefault(settings, kPropBatchSize, kDefaultBatchSize));
}

void PartBatchWindow::Reset(const cPropertyList* settings)
{
    mStart = 0;
    mSize = GetBatchSize(settings);
}

bool PartBatchWindow::Step(uint32_t partCount, const std::function<void(uint32_t part)>& prepare)
{
    const uint32_t size = uint32_t(std::max(1, mSize));
    // Clamping to what remains before adding keeps the sum from wrapping: 20 parts at size 16 end
    // at 16, then at 20.
    const uint32_t end = mStart >= partCount ? partCount : mStart + std::min(size, partCount - mStart);
    for (uint32_t part = mStart; part < end; ++part)
        prepare(part);
    mStart = end;
    return mStart < partCount;
}

} // namespace BakeBatches
