#pragma once
// One log line per part of a model: its block, place, turn and size, under a word saying what
// happened to the model ("saved", "loaded"), so that two such lists can be compared line by line.

class cEditorModel;
class cEditorRigblock;

void LogPartPlaces(const char* what, const cEditorModel& model);
// One line for one part a gesture has just changed ("moved", "turned"): its place, turn and size
// as above, and the block of the part it hangs on.
void LogPartPlace(const char* what, const cEditorRigblock& part);
