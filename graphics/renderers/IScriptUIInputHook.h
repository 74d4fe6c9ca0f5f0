#pragma once
// The script UI layer's input entry: it answers whether it handled an input event.

#include "app/shell/GameAppMode.h"

class IScriptUIInputHook : public IInputConsumer
{
protected:
    ~IScriptUIInputHook() = default;
};
