/*
 * Shows or changes the edited model's paint effect from a console line. The argument definitions
 * are bound to the command's own fields, so a line with arguments is handled by resetting those
 * fields, parsing into them, finding the name in a freshly read table and writing the result to
 * the model. A line without arguments goes the other way, from the model's effect type to a table
 * entry.
 */
#include "editor/mode/game/PaintEffectCommand.h"

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/game/GameEditorCallbacks.h"
#include "editor/mode/game/PaintEffectSource.h"
#include "editor/model/EditorModel.h"

#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <vector>

cPaintEffectCommand::cPaintEffectCommand(cAppModeEditorBase& mode) : mMode(mode)
{
    // The definitions take the addresses of this object's fields, so parsing writes straight into
    // them. The vectors in square brackets are optional.
    mArgs.Define("Set paint effect in editor",
                 {"<paintEffect:string>", &mEffectName, "What effect to use",
                  "[<params:vector4>]", mParams, "parameters for the effect (depends on effect type)",
                  "[<params2:vector4>]", mParams2, "parameters for the effect (depends on effect type)"});
    ResetArguments();
}

void cPaintEffectCommand::ResetArguments()
{
    mEffectName.clear();
    for (int i = 0; i < 4; ++i)
        mParams[i] = mParams2[i] = 0.0f;
}

const char* cPaintEffectCommand::GetDescription(int32_t mode)
{
    return mArgs.GetHelp(kName, mode);
}

void cPaintEffectCommand::PrintCurrent()
{
    // Used without a null test: ParseLine calls this only after checking that a model exists.
    cEditorModel* model = mMode.GetModel();
    const float* v0 = model->GetMatEffectParams(0);
    const float* v1 = model->GetMatEffectParams(1);
    std::vector<cPaintEffectEntry> table;
    ReadPaintEffects(table);
    // An effect index 0 to 8 is found by its creature material, as the material functions read it.
    const cPaintEffectEntry* entry = FindPaintEffectByMaterial(table, PaintEffectMaterialId(model->GetMatEffectType()));
    LineScript::PrintToConsoleOutput(mpParser, "paintEffect %s (%f,%f,%f,%f) (%f,%f,%f,%f)\n",
                                     entry ? entry->mName.c_str() : "unknown", double(v0[0]), double(v0[1]),
                                     double(v0[2]), double(v0[3]), double(v1[0]), double(v1[1]), double(v1[2]),
                                     double(v1[3]));
}

void cPaintEffectCommand::ParseLine(LineScript::Line& line)
{
    cEditorModel* model = mMode.GetModel();
    if (!model)
    {
        LineScript::PrintToConsoleOutput(mpParser, "No model loaded\n");
        return;
    }
    // The count includes the command word itself, so 1 means that no arguments were given.
    if (line.GetArgumentCount() == 1)
    {
        PrintCurrent();
        return;
    }
    // Must precede parsing, or vectors left out of this line would keep the previous line's
    // numbers. After an effect set with (1,2,3,4), naming another effect alone gives it zeros.
    ResetArguments();
    mArgs.Parse(line, mpParser);

    std::vector<cPaintEffectEntry> table;
    ReadPaintEffects(table);
    if (const cPaintEffectEntry* entry = FindPaintEffectByName(table, mEffectName.c_str()))
    {
        // The entry's material id is stored as the effect type; PrintCurrent uses that type to
        // find the entry again.
        model->SetMatEffectType(entry->mMaterialId);
        model->SetMatEffectParams(0, mParams[0], mParams[1], mParams[2], mParams[3]);
        model->SetMatEffectParams(1, mParams2[0], mParams2[1], mParams2[2], mParams2[3]);
        LineScript::PrintToConsoleOutput(mpParser, "Set paint type successfully!\n");
        return;
    }
    // An unknown name leaves the model unchanged. Without a table no name matches, and only this
    // heading is printed.
    LineScript::PrintToConsoleOutput(mpParser, "Unknown paint type! Known paint types:\n");
    for (const cPaintEffectEntry& entry : table)
        LineScript::PrintToConsoleOutput(mpParser, "%s\n", entry.mName.c_str());
}
