/*
 * Keeps the hook table in one function-local static, built on first use, and reads the edited
 * creature's id through it.
 */
#include "editor/mode/game/EditorScreenHooks.h"

#include "simulator/assets/Asset.h"

sEditorScreenHooks& EditorScreenHooks()
{
    static sEditorScreenHooks hooks;
    return hooks;
}

uint32_t EditedCreatureId()
{
    const sEditorScreenHooks& hooks = EditorScreenHooks();
    const OV::cAsset* asset = hooks.mEditedCreatureAsset ? hooks.mEditedCreatureAsset() : nullptr;
    return asset ? asset->mId : 0;
}
