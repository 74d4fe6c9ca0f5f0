#pragma once
// Objects that act over logical time: "delay" ("del"), "metro", "line", "timer" and "pipe".
// Each follows the engine's clocks, never the wall clock, and takes "pause 1" and "pause 0":
// a paused object ignores its other messages, freezes its schedule and measured times, and
// resumes where it stopped.

namespace ZoPd {

// The five classes; false when a class or method could not be added.
bool SetupTimeObjects();

} // namespace ZoPd
