#pragma once
// The part batches of a texture bake: after the splatter render the parts are prepared a
// batch at a time, one batch per posted step message, so that a model with many parts spreads
// its preparation over several frames. The batch size comes from the bake settings (property
// 0x067B804D, 16 when absent or not a 32-bit integer); a size below 1 counts as 1, so every
// step advances.

#include <cstdint>
#include <functional>

class cPropertyList;

namespace BakeBatches {

inline constexpr uint32_t kPropBatchSize = 0x067B804Du;
inline constexpr int32_t kDefaultBatchSize = 16;

int32_t GetBatchSize(const cPropertyList* settings);

// The batch window: the start of the next batch and the parts a batch takes.
struct PartBatchWindow
{
    uint32_t mStart = 0;
    int32_t mSize = kDefaultBatchSize;

    // Starts over at part 0 with the settings' batch size.
    void Reset(const cPropertyList* settings);
    // Runs prepare for the parts of the next batch (at most the batch size, in order from the
    // start) and moves the start past them; true while parts remain for another step.
    bool Step(uint32_t partCount, const std::function<void(uint32_t part)>& prepare);
};

} // namespace BakeBatches
