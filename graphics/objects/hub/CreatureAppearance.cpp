/*
 * Makes a controller's appearance record on first need and gives it up again; a null pointer marks
 * that none is held, so either call can be repeated.
 */
#include "graphics/objects/hub/CreatureAppearance.h"

#include "client/creatures/CreatureController.h"

cCreatureAppearance* EnsureAttachmentListener(cCreatureController& controller)
{
    if (!controller.mAppearance)
    {
        controller.mAppearance = new cCreatureAppearance();
        controller.mAppearance->AddRef();
    }
    return controller.mAppearance;
}

void ReleaseAttachmentListener(cCreatureController& controller)
{
    if (controller.mAppearance)
        controller.mAppearance->Release();
    controller.mAppearance = nullptr;
}
