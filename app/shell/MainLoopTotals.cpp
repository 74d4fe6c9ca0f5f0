/*
 * Adds each frame to one running total; negative work counts as zero.
 */
#include "app/shell/MainLoopTotals.h"

namespace {

cMainLoopTotals gTotals;

} // namespace

cMainLoopTotals GetMainLoopTotals()
{
    return gTotals;
}

void AddMainLoopFrame(double workMs)
{
    ++gTotals.mFrames;
    gTotals.mWorkMs += workMs > 0.0 ? workMs : 0.0;
}
