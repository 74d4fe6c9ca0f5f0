#include "editor/mode/EditorModeCommands.h"

#include "editor/mode/AppModeEditorBase.h"
#include "editor/tools/PartBudget.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/modes/AppModeManager.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cstring>
#include <limits>
#include <strings.h>

namespace {

constexpr const char* kEditorSyntax =
    "editor cheat syntax:\n"
    "  editor load <filename>        -- load model\n"
    "  editor save [<instance>]      -- save model with specific instance ID, or current name if none given\n"
    "  editor rename <name>          -- rename model (use quotes if name contains spaces)\n"
    "  editor zcorp                  -- print zcorp score for current model\n"
    "  editor validate [<keyFilter>] -- print the validation information for the given "
    "buildings/vehicles/creatures/etc.\n"
    "  editor dumpPalettes           -- dump palette manifest list in UserData\\Debug\n"
    "  editor dumpGeomInfo           -- dump geometry complexity scores in UserData\\Debug\n"
    "  editor skinPaintValues        -- displays skinpaint values to cheat console.  Formatted for copy & paste "
    "to propfile.\n";

// The console's reading of a bool argument, also without a parser.
bool ReadBool(LineScript::Parser* parser, const char* text)
{
    if (parser)
        return parser->ParseBool(text);
    return strcasecmp(text, "on") == 0 || strcasecmp(text, "true") == 0 || std::strcmp(text, "1") == 0;
}

} // namespace

void cEditorModeCommand::ParseLine(LineScript::Line& line)
{
    switch (mKind)
    {
    case EditorCommandKind::kAddDNA:
        line.GetArgumentsRange(nullptr, 0, std::numeric_limits<int32_t>::max());
        if (mMode.IsActive())
            if (cPartBudget* budget = mMode.GetBudget())
                budget->Add(0, kDnaPerUse);
        return;
    case EditorCommandKind::kToggleBackground:
        line.GetArgumentsRange(nullptr, 0, std::numeric_limits<int32_t>::max());
        mMode.ToggleBackground();
        return;
    case EditorCommandKind::kFreedom:
        Freedom(line);
        return;
    case EditorCommandKind::kEditor:
    case EditorCommandKind::kColladaExport:
        // Their bodies come with saving and export.
        line.GetArgumentsRange(nullptr, 0, std::numeric_limits<int32_t>::max());
        return;
    }
}

void cEditorModeCommand::Freedom(LineScript::Line& line)
{
    int32_t count = 0;
    const char* const* arguments = line.GetArgumentsRange(&count, 0, 1);
    AppModeManager* manager = mMode.GetModeManager();
    IAppMode* self = &mMode;
    if (!manager || manager->GetCurrentMode() != self || mMode.IsGameEdit())
    {
        LineScript::PrintToConsoleOutput(mpParser,
                                         "The freedom cheat can only be run from within the non-game editors.\n");
        return;
    }
    cDirectPropertyList& app = AppPropertyList();
    const bool off = count == 0 ? !app.GetBool(cAppModeEditorBase::kAppLimitsOff) : ReadBool(mpParser, arguments[0]);
    app.SetBool(cAppModeEditorBase::kAppLimitsOff, off);
    LineScript::PrintToConsoleOutput(mpParser, off ? "Editor limits are disabled. Freedom!\n"
                                                   : "Editor limits are enabled. Creations will be seedvaulted\n");
}

const char* cEditorModeCommand::GetDescription(int32_t mode)
{
    switch (mKind)
    {
    case EditorCommandKind::kEditor:
        return mode == 0 ? "editor controls\n" : kEditorSyntax;
    case EditorCommandKind::kAddDNA:
        return "increases your DNA points\n";
    case EditorCommandKind::kFreedom:
        return mode == 0 ? "[on | off], toggles, disables (on) or re-enables (off) editor complexity limits. "
                           "Creations that break the limits will not be seedvaulted!"
                         : nullptr;
    case EditorCommandKind::kToggleBackground:
        return "toggle the background on/off in the editors (use with Ctrl-H for taking screen shots)\n";
    case EditorCommandKind::kColladaExport:
        return "Export the current creature as a collada file (.dae)\n";
    }
    return nullptr;
}
