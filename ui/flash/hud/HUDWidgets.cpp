/*
 * Gives the letterbox, which is not among the HUD's listed widgets, its own creation at a fixed
 * depth and matching teardown.
 */
#include "ui/flash/hud/HUDWidgets.h"

#include <new>

cLetterbox* cLetterbox::Create(cFlashUI* ui)
{
    if (!ui)
        return nullptr;
    auto* letterbox = new (std::nothrow) cLetterbox(*ui);
    if (letterbox)
        letterbox->Load(kDepth);
    return letterbox;
}

void cLetterbox::Destroy(cLetterbox* letterbox)
{
    if (!letterbox)
        return;
    letterbox->Unload();
    delete letterbox;
}
