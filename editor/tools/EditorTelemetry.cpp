/*
 * Creates telemetry records and fills their extra words. RecordTelemetryValue starts from
 * BeginTelemetryEvent and then changes what that wrote.
 */
#include "editor/tools/EditorTelemetry.h"

cTelemetryRecorder::cRecord* BeginTelemetryEvent(uint32_t kind, uint32_t sessionWord, uint32_t modelType)
{
    cTelemetryRecorder* recorder = TelemetryRecorderSlot();
    if (!recorder)
        return nullptr;
    cTelemetryRecorder::cRecord* record = recorder->AddRecord(kEditorTelemetryCategory, kind);
    if (!record)
        return nullptr;
    // The extra words are sized first, because the writes below index into them. The value slot is
    // not written here.
    cTelemetryRecorder::SetExtraCount(*record, kEditorTelemetrySlotCount);
    record->mExtra[kEditorTelemetrySlotState] = kEditorTelemetryStateEvent;
    record->mExtra[kEditorTelemetrySlotSession] = sessionWord;
    record->mExtra[kEditorTelemetrySlotModelType] = modelType;
    return record;
}

void RecordTelemetryValue(uint32_t value, uint32_t sessionWord, uint32_t modelType)
{
    cTelemetryRecorder::cRecord* record = BeginTelemetryEvent(0, sessionWord, modelType);
    if (!record)
        return;
    // Replaces the event state set by BeginTelemetryEvent, so the record ends with 3, not 2.
    record->mExtra[kEditorTelemetrySlotState] = kEditorTelemetryStateValue;
    record->mExtra[kEditorTelemetrySlotValue] = value;
}
