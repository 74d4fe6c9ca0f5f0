#pragma once
// The load meter of the mixing thread: one per System. Its marks carry no time, so the
// busy figure is always 0 and the published load stays 0.0.

#include <cstdint>

namespace tz::audio::core {

class System;

class LoadMeter
{
public:
    explicit LoadMeter(System* system) : mpSystem(system) {}
    void Begin() { mBeginMark = 1; }
    void End();
    // Percent.
    float GetLoad() const { return mLoad; }

private:
    System* mpSystem;
    double mNextEvaluation = 0.0;
    float mLoad = 0.0f;
    uint32_t mBeginMark = 0;
    uint32_t mEndMark = 0;
    uint32_t mAccumulated = 0;
    uint32_t mLargest = 0;
    uint32_t mWraps = 0;
    uint32_t mBase = 0;
    bool mEvaluated = false;
};

} // namespace tz::audio::core
