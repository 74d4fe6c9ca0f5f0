#include "editor/mode/game/EditorScreenHooks.h"

#include "simulator/assets/Asset.h"

sEditorScreenHooks& EditorScreenHooks()
{
    static sEditorScreenHooks hooks;
    return hooks;
}

uint32_t EditedCreatureId()
{
    const OV::cAsset* asset = EditorScreenHooks().mEditedCreatureAsset ? EditorScreenHooks().mEditedCreatureAsset() : nullptr;
    return asset ? asset->mId : 0;
}
