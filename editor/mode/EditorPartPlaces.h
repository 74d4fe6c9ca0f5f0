#pragma once
// One log line per part of a model: its block, place, turn and size, under a word saying what
// happened to the model ("saved", "loaded"), so that two such lists can be compared line by line.

class cEditorModel;

void LogPartPlaces(const char* what, const cEditorModel& model);
