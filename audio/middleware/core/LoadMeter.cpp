/*
 * Closes a Begin/End bracket: adds its busy figure to a running sum and turns the sum into a load
 * once mNextEvaluation is reached.
 */
#include "audio/middleware/core/LoadMeter.h"

#include "audio/middleware/core/System.h"

#include <cmath>

namespace tz::audio::core {

void LoadMeter::End()
{
    if (mEndMark > 1)
        ++mWraps;
    mEndMark = 1;
    const uint32_t busy = (1u - mBeginMark) >> 6;
    mAccumulated += busy;
    if (busy > mLargest)
        mLargest = busy;
    const double now = mpSystem->GetTime();
    if (mNextEvaluation > now + 10.0)
        mNextEvaluation = now;
    if (now < mNextEvaluation)
        return;
    const double span = (double(mWraps) * 67108864.0 - double(mBase)) * 0.01;
    // With mWraps and mBase at 0 the span is 0, and 0/0 is NaN, which isfinite keeps out of mLoad.
    const double load = double(mAccumulated) / span;
    if (mEvaluated && std::isfinite(load) && load >= 0.0)
        mLoad = float(load);
    mEvaluated = true;
    mAccumulated = 0;
    mLargest = 0;
    mWraps = 0;
    mBase = 0;
    mNextEvaluation = now + 1.0;
}

} // namespace tz::audio::core
