/*
 * Resolves a script argument to a game object step by step, asking the object manager only when
 * the handle is nonzero and a current simulator exists.
 */
#include "lua/LuaObjectArguments.h"

#include "lua/LuaBindings.h"

#include "gameplay/IObjectManager.h"
#include "simulator/core/TrundleSystems.h"

cGameObject* GetObjectFromArgument(lua_State* L, int index)
{
    const uint32_t handle = GetHandleFromArgument(L, index);
    cTrundleSystems* systems = handle != 0 ? cTrundleSystems::GetCurrent() : nullptr;
    Gameplay::IObjectManager* objects = systems ? systems->mObjectManager : nullptr;
    return objects ? objects->FindObject(handle) : nullptr;
}
