/*
 * Looks a sub-mode number up in a fixed table, testing its range before indexing.
 */
#include "editor/ui/EditorSubModeName.h"

const char* EditorSubModeName(int32_t subMode)
{
    static const char* const kNames[kEditorSubModeNameCount] = {"build", "paint", "play"};
    return subMode >= 0 && subMode < kEditorSubModeNameCount ? kNames[subMode] : "other";
}
