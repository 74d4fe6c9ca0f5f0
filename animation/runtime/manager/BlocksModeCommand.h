#pragma once
// The console command "blocksmode": switches the creature blocks display between boxes for
// every creature (the creatures' own blocks hidden) and the per-creature switches, by writing
// two properties of the runtime's tuning list.

#include "app/script/linescript/Command.h"

class cCreatureAnimManager;

class cBlocksModeCommand final : public LineScript::Command
{
public:
    // The manager is not held: it removes the command before it goes.
    explicit cBlocksModeCommand(cCreatureAnimManager* manager) : mManager(manager) {}

    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;
    // The switch itself: 0xC2DAFABB at 1 turns both properties to 0, else to 1 and -1.
    void Toggle();

private:
    cCreatureAnimManager* mManager;
};
