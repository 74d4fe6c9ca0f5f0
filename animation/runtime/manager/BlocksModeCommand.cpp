/*
 * Flips two display properties in the manager's tuning list whenever the console command runs,
 * ignoring the rest of the line.
 */
#include "animation/runtime/manager/BlocksModeCommand.h"

#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"

void cBlocksModeCommand::ParseLine(LineScript::Line& line)
{
    (void)line;
    Toggle();
}

const char* cBlocksModeCommand::GetDescription(int32_t mode)
{
    (void)mode;
    return "Toggle creature blocks mode.";
}

void cBlocksModeCommand::Toggle()
{
    cPropertyList* properties = mManager ? mManager->GetProperties() : nullptr;
    if (!properties)
        return;
    // The current state is read from the list on each call, not kept in the command, so a value
    // written elsewhere decides the next flip.
    int32_t mode = 0;
    cPropertyList::GetInt32(properties, CreatureWorldProperty::kBoxMode, mode);
    const bool on = mode != 1;
    properties->SetProperty(CreatureWorldProperty::kBoxMode, ZoVariant(int32_t(on ? 1 : 0)));
    properties->SetProperty(CreatureWorldProperty::kBlockDisplayMode, ZoVariant(int32_t(on ? -1 : 0)));
}
