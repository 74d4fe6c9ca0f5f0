#pragma once
// cPaintEffectCommand: the "paintEffect" console command of the game's editor mode. Alone it
// prints the edited model's paint effect (by its entry in the paint-effects table) and its two
// parameter vectors; with a name it selects the effect of that name (case ignored) and sets the
// two vectors (zero where not given). The mode makes one on every Enter and the cheat manager's
// reference keeps it; Exit removes it by name.

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandArgs.h"

#include <string>

class cAppModeEditorBase;

class cPaintEffectCommand final : public LineScript::Command
{
public:
    static constexpr const char* kName = "paintEffect";

    explicit cPaintEffectCommand(cAppModeEditorBase& mode);

    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;

private:
    void ResetArguments();
    void PrintCurrent();

    LineScript::CommandArgs mArgs;
    cAppModeEditorBase& mMode;
    std::string mEffectName;
    float mParams[4] = {};
    float mParams2[4] = {};
};
