/*
 * Connects the client to Lua in two steps: RegisterClientLuaBindings fills the state's tables, and
 * RunClientScripts then runs the client's scripts in that same state. Registration has to come
 * first, or a script that uses these tables while it loads would not find them. Most tables come
 * from the other binding files through their entry functions; the two one-entry tables and the
 * camera component lookup are defined here.
 */
#include "lua/bindings/ClientLuaBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaObjectArguments.h"
#include "lua/LuaSystem.h"
#include "lua/bindings/ClientAudioBindings.h"
#include "lua/bindings/ClientBindings.h"
#include "lua/bindings/ClientCameraBindings.h"
#include "lua/bindings/ClientPlayerBindings.h"
#include "lua/bindings/InputManagerBindings.h"
#include "lua/bindings/PopupTipBindings.h"
#include "lua/bindings/UIManagerBindings.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "graphics/objects/IGameGraphics.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lua.h>
}

#include <iterator>
#include <vector>

namespace {

constexpr int32_t kModelAnimationMode = 1;
constexpr float kModelAnimationSpeed = 1.0f;

// The object is addressed by handle and the animation by the case-insensitive hash of its name. A
// name that Lua cannot give as a string is hashed as an empty string, so the hash function does
// not receive null.
int SetAnimationState(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    const char* name = lua_tolstring(L, 2, nullptr);
    if (object && graphics)
        graphics->PlayAnimationOnModels(object->mHandle, Zo::StdC::FNV1HashString8NoCase(name ? name : ""),
                                        kModelAnimationMode, kModelAnimationSpeed);
    return 0;
}

// Pushes a boolean in every case, false when the client or the object is missing. The stack count
// is there because the lookup has to write it somewhere; scripts do not get it.
int AgentHasModifierMatchingGUID(lua_State* L)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    const cGameObject* object = GetObjectFromArgument(L, 1);
    int32_t stackCount = 0;
    const uint32_t modifier = GetHandleFromArgument(L, 2);
    lua_pushboolean(L, client && object && client->FindAgentModifier(object->mHandle, modifier, stackCount));
    return 1;
}

// Handed to RegisterTypeAccessors as the way from a script's argument 1 to the component; null
// stands for both a missing object and an object without the component.
void* CameraComponentOf(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    return object ? object->mCameraComponent : nullptr;
}

const cLuaNamespaceEntry kGameObjectEntries[] = {{"SetAnimationState", &SetAnimationState}};
const cLuaNamespaceEntry kModifierEntries[] = {{"AgentHasModifierMatchingGUID", &AgentHasModifierMatchingGUID}};

using EntriesOf = const cLuaNamespaceEntry* (*)(uint32_t*);
// The entry function returns the array and writes its length through the pointer, so it has to run
// before the count is passed on.
void Register(lua_State* L, const char* name, EntriesOf entries)
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* list = entries(&count);
    RegisterLuaNamespace(L, name, list, count);
}

} // namespace

void RegisterClientLuaBindings(cLuaSystem& system)
{
    lua_State* L = system.GetState();
    if (!L)
        return;
    Register(L, "nAudio", &ClientAudioEntries);
    Register(L, "nUIManager", &UIManagerEntries);
    Register(L, "nClient", &ClientEntries);
    Register(L, "nInputManager", &InputManagerEntries);
    Register(L, "nCameraManager", &ClientCameraEntries);
    RegisterLuaNamespace(L, "nGameObject", kGameObjectEntries, uint32_t(std::size(kGameObjectEntries)));
    RegisterLuaNamespace(L, "nModifier", kModifierEntries, uint32_t(std::size(kModifierEntries)));
    Register(L, "nPopupTip", &PopupTipEntries);
    Register(L, "nPlayer", &ClientPlayerEntries);
    RegisterTypeAccessors(L, OV::gcCameraComponentType, &CameraComponentOf);
}

void RunClientScripts(cLuaSystem& system)
{
    ResourceManager* manager = GetResourceManager();
    if (!system.GetState() || !manager)
        return;
    std::vector<Zo::ResourceKey> all;
    // The keys are fetched once and scanned again for each group.
    manager->GetUniqueKeys(&all, nullptr, nullptr);
    // The groups form the outer loop so that a whole group runs before the next one starts. With
    // the loops swapped, scripts of different groups would run mixed in key order. Inside a group
    // the order is that of the key list.
    for (uint32_t group : kClientScriptGroups)
        for (const Zo::ResourceKey& key : all)
            if (key.mType == cLuaSystem::kLuaTypeId && key.mGroup == group)
                system.RunScript(key);
}
