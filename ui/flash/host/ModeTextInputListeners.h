#pragma once
// The host's text-input listener list in the running program: the mode manager's, to whose
// listeners the window's characters go.

#include "ui/flash/host/FlashUI.h"

class AppModeManager;

class cModeTextInputListeners final : public IFlashTextInputListeners
{
public:
    explicit cModeTextInputListeners(AppModeManager* modes) : mpModes(modes) {}
    void AddTextInputListener(IFlashCharInput* listener) override;
    void RemoveTextInputListener(IFlashCharInput* listener) override;

private:
    AppModeManager* mpModes;
};
