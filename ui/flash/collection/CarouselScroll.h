#pragma once
// The collection carousel's scrolling: which creature of the filtered list stands at the first
// visible position, the index a request aims for, and the steps that walk there one creature
// at a time.
//
// With n spawn points (the entry and exit points and n - 2 visible pedestals) and c creatures
// in the list, the first index runs from 0 to max(c - n + 2, 0).

#include <cstdint>

namespace Collection {

enum eScrollMode : int32_t
{
    kScrollNone = 0,
    kScrollStepBack = 1,
    kScrollStepForward = 2,
    kScrollPageBack = 3,
    kScrollPageForward = 4,
};

class cCarouselScroll
{
public:
    // The largest first index of n points and c creatures.
    static int32_t LastFirstIndex(int32_t pointCount, int32_t creatureCount);
    bool IsAtEnd(int32_t pointCount, int32_t creatureCount) const;
    bool IsAtStart() const { return mFirstIndex < 1; }
    bool IsForward() const { return mMode == kScrollStepForward || mMode == kScrollPageForward; }

    // Starts the request's first step (codes as eScrollMode); false when it does nothing: a
    // scroll under way, busy (a filter change), an unknown code, or the list's end that way.
    bool Request(int32_t code, int32_t pointCount, int32_t creatureCount, bool busy);
    // Moves the first index by the started step and gives the list index of the creature that
    // enters: at the entry point going back, at the exit point going forward (it may lie
    // outside the list: an empty pedestal).
    int32_t BeginStep(int32_t pointCount);
    // After every object of the step arrived: true when another step of the same direction
    // must start (call BeginStep), false when the target is reached and the mode is back to 0.
    bool EndStep();
    // Back to the start of the list at rest (a new filter).
    void Reset();

    int32_t mMode = kScrollNone;
    int32_t mFirstIndex = 0;
    int32_t mTargetIndex = 0;
};

} // namespace Collection
