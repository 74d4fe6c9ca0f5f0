#pragma once
// The editor's telemetry events: records of category 5 whose value is the event kind. Each
// record carries four extra words: its state (2 for an event, 3 for a recorded value), the
// session word the mode read at its initialisation, the edited model's type id and the value.

#include "web/telemetry/TelemetryRecorder.h"

#include <cstdint>

inline constexpr uint32_t kEditorTelemetryCategory = 5;
inline constexpr uint32_t kEditorTelemetryStateEvent = 2;
inline constexpr uint32_t kEditorTelemetryStateValue = 3;

// Where the record's extra words go.
enum eEditorTelemetrySlot : uint32_t
{
    kEditorTelemetrySlotState = 0,
    kEditorTelemetrySlotSession = 1,
    kEditorTelemetrySlotModelType = 2,
    kEditorTelemetrySlotValue = 3,
    kEditorTelemetrySlotCount = 4,
};

// A new event record (state 2, session word and model type filled), or null when there is no
// recorder or it gives no record.
cTelemetryRecorder::cRecord* BeginTelemetryEvent(uint32_t kind, uint32_t sessionWord, uint32_t modelType);
// An event of kind 0 with state 3 that carries the value; nothing without a recorder.
void RecordTelemetryValue(uint32_t value, uint32_t sessionWord, uint32_t modelType);
