/*
 * Hands the console command to the hint manager, which does the work; the manager must outlive
 * this command.
 */
#include "editor/ui/KillAllHintsCommand.h"

#include "editor/ui/HintManager.h"

void KillAllHintsCommand::ParseLine(LineScript::Line& line)
{
    (void)line;
    mManager.KillAllHints();
}

const char* KillAllHintsCommand::GetDescription(int32_t mode)
{
    (void)mode;
    return "Remove all hints from the game.";
}
