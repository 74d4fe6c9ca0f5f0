#pragma once
// The simulation clock of one simulator, and the program-wide millisecond wall time it reads.
//
// The wall time moves only when AdvanceWallTime is called (once per frame by the frame loop):
// it adds the performance-counter time since the previous call, at most 333 ms per step, so a
// stall never shows up as one huge frame. The simulation clock turns each wall-time step into
// a whole-millisecond frame time, scaled by its time scale, carrying the fraction to the next
// step; a frozen clock reports frame time 0 and keeps its time. It also maps server times to
// local simulation times once the server has sent time samples.

#include <cstdint>

namespace Gameplay {

// Largest step of the wall time and of the clock's frame time, in ms.
inline constexpr uint64_t kMaxFrameStepMs = 333;

// The program-wide wall time (the global clock) in ms.
uint64_t GetWallTimeMs();
inline uint64_t GetGlobalTimeMs64() { return GetWallTimeMs(); }
// Start-up: frame count 0, the timer started, the global time = the timer's reading in ms.
void InitGlobalClock();
// Shutdown: the timer stops; later steps add nothing until InitGlobalClock runs again.
void StopGlobalClock();
// The number of global clock steps since InitGlobalClock (or ResetWallTime).
uint64_t GetGlobalFrameCount();
// Adds the time since the previous call (the first call only takes its starting reading),
// at most kMaxFrameStepMs, and counts one frame. Reads the counter through the clock seam.
void AdvanceWallTime();
// Back to 0 with no starting reading (tests).
void ResetWallTime();
// The last step of the wall time in seconds (0 before the second reading).
float GetGlobalTimeSeconds();
// The program's fixed frame step in ms (0: none, the default): while set, every AdvanceWallTime
// adds exactly it, whatever the counter read, so the simulation runs the same frames on a fast
// and a slow machine. The one place the step is kept: the framework's clocks, the renderer's
// time and the render clock read it here. It outlives ResetWallTime and InitGlobalClock; at most
// kMaxFrameStepMs.
void SetFixedWallStep(uint32_t ms);
uint32_t GetFixedWallStep();

class cSimClock
{
public:
    // Frame 0, time 0, scale 1, last wall time = the wall time now, not frozen, no mapping.
    cSimClock();

    // One frame step; see the header comment.
    void Update();
    // Stores a server time sample unless frozen.
    void SetServerTime(uint64_t serverTimeMs);
    // Starts the server-time mapping on the first sample, then follows new samples with a
    // smoothed rate; nothing while frozen or before the first sample. A sample whose server
    // time did not advance past the previous one leaves the mapping as it was.
    void Sync();
    // A server time in local simulation ms: 0 stays 0; a pending first sample starts the
    // mapping; before the mapping starts the time is taken as it is; a result below 0 gives 0.
    uint64_t ServerToLocal(uint64_t serverTimeMs);

    uint64_t GetTimeMs() const { return mTimeMs; }
    uint32_t GetFrameMs() const { return mFrameMs; }
    // The scaled frame time in seconds.
    float GetTimeSeconds() const { return mScaledFrameMs * 0.001f; }
    float GetScaledFrameMs() const { return mScaledFrameMs; }
    bool IsPaused() const { return mFrozen; }
    void SetPaused(bool frozen) { mFrozen = frozen; }
    float GetTimeScale() const { return mTimeScale; }
    // Negative scales are taken as 0 (time never runs backwards).
    void SetTimeScale(float scale) { mTimeScale = scale > 0.0f ? scale : 0.0f; }
    uint64_t GetFrameCount() const { return mFrameCount; }
    uint64_t GetLastWallTimeMs() const { return mLastWallMs; }
    float GetFraction() const { return mFraction; }
    bool IsSyncStarted() const { return mSyncStarted; }
    double GetServerRate() const { return mRate; }

private:
    void StartSync();

    uint64_t mFrameCount = 0;
    uint64_t mTimeMs = 0;
    uint32_t mFrameMs = 0;
    float mScaledFrameMs = 0.0f;
    float mTimeScale = 1.0f;
    float mFraction = 0.0f;
    uint64_t mLastWallMs = 0;
    bool mFrozen = false;
    bool mSyncStarted = false;
    bool mSamplePending = false;
    uint64_t mLatestServerMs = 0;
    uint64_t mPrevServerMs = 0;
    uint64_t mPrevLocalMs = 0;
    double mRate = 1.0;
};

} // namespace Gameplay
