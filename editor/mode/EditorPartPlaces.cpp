/*
 * Formats a part's block, position, orientation rows and scale into one text, which both loggers
 * share so that a model listing and a single-part line read alike.
 */
#include "editor/mode/EditorPartPlaces.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppLog.h"

#include <cstdio>

#include <string>

namespace {

// "<block> at (x, y, z), turned (rows), size s".
std::string Place(const cEditorRigblock& part)
{
    const float* p = part.mPosition;
    const float* m = part.mOrientation.m;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "%08x at (%.3f, %.3f, %.3f), turned (%.3f, %.3f, %.3f; %.3f, %.3f, %.3f; %.3f, %.3f, %.3f), size %.3f",
                  part.mBlockInstanceId, p[0], p[1], p[2], m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
                  part.mScale);
    return text;
}

} // namespace

void LogPartPlaces(const char* what, const cEditorModel& model)
{
    // Numbers the logged parts, not the list slots: with a null between two parts the lines still
    // read 0 and 1.
    int32_t index = 0;
    for (const cEditorRigblock* part : model.GetRigblocks())
        if (part)
            AppLog("editor: %s part %d: %s", what, index++, Place(*part).c_str());
}

void LogPartPlace(const char* what, const cEditorRigblock& part)
{
    const cEditorRigblock* parent = part.GetParent();
    // A part without a parent logs block 00000000.
    AppLog("editor: part %s %s, on part %08x", what, Place(part).c_str(), parent ? parent->mBlockInstanceId : 0u);
}
