/*
 * Passes text-input listeners on to the mode manager's list; a null manager or listener makes
 * either call do nothing.
 */
#include "ui/flash/host/ModeTextInputListeners.h"

#include "app/script/modes/AppModeManager.h"

void cModeTextInputListeners::AddTextInputListener(IFlashCharInput* listener)
{
    if (mpModes && listener)
        mpModes->AddListEntry(listener);
}

void cModeTextInputListeners::RemoveTextInputListener(IFlashCharInput* listener)
{
    if (mpModes && listener)
        mpModes->RemoveListEntry(listener);
}
