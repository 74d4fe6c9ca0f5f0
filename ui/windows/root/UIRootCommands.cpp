/*
 * Carries out the root's console commands: one flips the capture-UI option through the
 * configuration manager and prints the outcome, the other parses a boolean into a flag owned
 * elsewhere.
 */
#include "ui/windows/root/UIRootCommands.h"

#include "ui/windows/root/MainWin.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/linescript/CommandArgs.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

namespace UIRootCommands {

const char* ToggleCaptureUI()
{
    ConfigManager* config = GetConfigManager();
    if (!config)
        return nullptr;
    // Any value but zero counts as on, so a stored 2 is written back as 0.
    const bool wasOn = config->GetOption(kOptionCaptureUI) != 0;
    // Setting the option applies it at once.
    config->SetOption(kOptionCaptureUI, wasOn ? 0 : 1);
    return wasOn ? "capture UI is off\n" : "capture UI is on (captures at game resolution)\n";
}

void cToggleCaptureUI::ParseLine(LineScript::Line&)
{
    if (const char* text = ToggleCaptureUI())
        LineScript::PrintToConsoleOutput(mpParser, "%s", text);
}

const char* cToggleCaptureUI::GetDescription(int32_t)
{
    return "toggles UI for image capture";
}

void cBoolCommand::ParseLine(LineScript::Line& line)
{
    LineScript::CommandArgs args;
    args.Define(mpDescription, {"<bool>", mpFlag, mpHelp});
    // Parse writes through mpFlag, so the flag must outlive the command and is read only
    // afterwards. With a null root the command does no more than set it.
    args.Parse(line, mpParser);
    if (mpRoot)
        mpRoot->SetLocalizedTextMarked(*mpFlag);
}

const char* cBoolCommand::GetDescription(int32_t)
{
    return mpDescription;
}

} // namespace UIRootCommands
