#pragma once
// cCameraCommand: the console command of a camera manager. Alone it prints the current
// controller; a name (positional or "-set") selects a controller by its key text; "-list"
// lists the controllers ("*" marks the current one); "-bg <colour>" and "-renderType <int>"
// go to the mode's viewer (the manager's own viewer when there is no mode manager).

#include "app/script/linescript/Command.h"

class cCameraManager;

class cCameraCommand final : public LineScript::Command
{
public:
    // The manager outlives the command's registration.
    explicit cCameraCommand(cCameraManager* manager) : mpManager(manager) {}

    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;

private:
    cCameraManager* mpManager;
};
