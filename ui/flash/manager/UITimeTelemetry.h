#pragma once
// How long players stay on each front-end screen: whenever a screen becomes current, the stop
// event closes whatever was current and a start event names the new screen.

#include <cstdint>

inline constexpr const char* kUITimeStartEvent = "TARN_local_UI_TIME_START";
inline constexpr const char* kUITimeStopEvent = "TARN_local_UI_TIME_STOP";

// The telemetry name of a screen id (the game UI's screen ids), null when the screen is not
// measured.
const char* UITimeScreenName(int32_t screenId);
// Records the stop event, then the start event with the screen's name when it has one.
void RecordUITime(int32_t screenId);
