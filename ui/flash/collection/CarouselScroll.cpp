/*
 * Index arithmetic for a row that scrolls one creature at a time. Request chooses a target index
 * and a mode; the caller then alternates BeginStep, which moves the first index by one, with
 * EndStep, which compares it with the target, until EndStep returns false. No game object is
 * touched here.
 */
#include "ui/flash/collection/CarouselScroll.h"

#include <algorithm>

namespace Collection {

int32_t cCarouselScroll::LastFirstIndex(int32_t pointCount, int32_t creatureCount)
{
    // With 7 points and 10 creatures this is 10 - 7 + 2 = 5: entries 5 to 9 fill the five
    // pedestals.
    return std::max(creatureCount - pointCount + 2, 0);
}

bool cCarouselScroll::IsAtEnd(int32_t pointCount, int32_t creatureCount) const
{
    return mFirstIndex >= LastFirstIndex(pointCount, creatureCount);
}

bool cCarouselScroll::Request(int32_t code, int32_t pointCount, int32_t creatureCount, bool busy)
{
    if (mMode != kScrollNone || busy)
        return false;
    switch (code) {
    case kScrollStepBack:
        if (mFirstIndex < 1)
            return false;
        mTargetIndex = mFirstIndex - 1;
        break;
    case kScrollStepForward:
        if (IsAtEnd(pointCount, creatureCount))
            return false;
        mTargetIndex = mFirstIndex + 1;
        break;
    case kScrollPageBack:
        if (mFirstIndex < 1)
            return false;
        // A page is pointCount - 2 entries; from index 3 with 7 points, 3 + 2 - 7 is clamped to 0.
        mTargetIndex = std::max(mFirstIndex + 2 - pointCount, 0);
        break;
    case kScrollPageForward:
        if (IsAtEnd(pointCount, creatureCount))
            return false;
        mTargetIndex = std::min(LastFirstIndex(pointCount, creatureCount), mFirstIndex + pointCount - 2);
        break;
    default: return false;
    }
    mMode = code;
    return true;
}

int32_t cCarouselScroll::BeginStep(int32_t pointCount)
{
    // From index 0 with 7 points, entry 5 enters and the index becomes 1.
    if (IsForward())
        return mFirstIndex++ + pointCount - 2;
    return --mFirstIndex;
}

bool cCarouselScroll::EndStep()
{
    if (mTargetIndex == mFirstIndex) {
        mMode = kScrollNone;
        return false;
    }
    return true;
}

void cCarouselScroll::Reset()
{
    mMode = kScrollNone;
    mFirstIndex = 0;
    mTargetIndex = 0;
}

} // namespace Collection
