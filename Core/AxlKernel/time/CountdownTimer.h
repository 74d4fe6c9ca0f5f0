#pragma once
// Zo::StdC::CountdownTimer: a stopwatch with a deadline on the performance counter.

#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>

namespace Zo::StdC {

class CountdownTimer : public Stopwatch
{
public:
    explicit CountdownTimer(int32_t units = kUnitsTicks, bool start = false) : Stopwatch(units, start) {}

    // The deadline lies limit units from now; start starts a stopped stopwatch.
    void SetTimeLimit(uint32_t limit, bool start = true);
    // The units left until the deadline, negative once it has passed.
    int64_t GetTimeRemaining() const;
    int64_t GetDeadline() const { return mDeadline; }

private:
    int64_t mDeadline = 0; // a performance-counter reading
};

} // namespace Zo::StdC
