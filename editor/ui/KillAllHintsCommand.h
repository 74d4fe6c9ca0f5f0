#pragma once
// The console command "killallhints": switches the hint manager's hints off for the rest of
// the run, turns the callouts option off and tells the callout manager. Arguments are ignored.

#include "app/script/linescript/Command.h"

class HintManager;

class KillAllHintsCommand final : public LineScript::Command
{
public:
    explicit KillAllHintsCommand(HintManager& manager) : mManager(manager) {}
    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;

private:
    HintManager& mManager;
};
