#include "editor/mode/EditorPartPlaces.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppLog.h"

void LogPartPlaces(const char* what, const cEditorModel& model)
{
    int32_t index = 0;
    for (const cEditorRigblock* part : model.GetRigblocks())
    {
        if (!part)
            continue;
        const float* p = part->mPosition;
        const float* m = part->mOrientation.m;
        AppLog("editor: %s part %d: %08x at (%.3f, %.3f, %.3f), turned (%.3f, %.3f, %.3f; %.3f, %.3f, %.3f; %.3f, "
               "%.3f, %.3f), size %.3f",
               what, index++, part->mBlockInstanceId, p[0], p[1], p[2], m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
               m[8], part->mScale);
    }
}
