#pragma once
// Deadlines of every wait: an absolute time in milliseconds on the tick clock
// (Zo::Time::GetTickCount), which wraps at 2^32. kThreadTimeInfinite waits for ever and
// kThreadTimeNoWait does not wait. Deadlines are compared with the tick count by signed
// difference, so they stay correct across the wrap for waits shorter than 24.8 days.

#include <cstdint>

namespace Zo::Thread {

using ThreadTime = uint32_t;

inline constexpr ThreadTime kThreadTimeInfinite = 0xFFFFFFFFu;
inline constexpr ThreadTime kThreadTimeNoWait = 0;

// Waits end with these codes.
inline constexpr int kWaitTimeout = -2;
inline constexpr int kWaitFailed = -1;

// The deadline that lies milliseconds from now. kThreadTimeInfinite for ever; a sum that
// happens to land on one of the two special values is moved one millisecond off it.
ThreadTime GetThreadTime(uint32_t milliseconds);

// True when the deadline has come at tick count now (never for kThreadTimeInfinite,
// always for kThreadTimeNoWait).
bool IsThreadTimeReached(ThreadTime deadline, uint32_t now);
bool IsThreadTimeReached(ThreadTime deadline);

// Milliseconds left until the deadline on the tick clock: kThreadTimeInfinite for ever,
// 0 once it has come.
uint32_t GetThreadTimeRemaining(ThreadTime deadline, uint32_t now);
uint32_t GetThreadTimeRemaining(ThreadTime deadline);

} // namespace Zo::Thread
