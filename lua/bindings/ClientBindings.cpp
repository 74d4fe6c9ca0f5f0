#include "lua/bindings/ClientBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThread.h"

#include "app/shell/states/NeighbourServices.h"
#include "client/IGameClient.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lua.h>
}

#include <cstring>
#include <iterator>

namespace {

IGameClient* Client() { return gNeighbourServices.mGameClient; }

int GetMyPlayerObjectId(lua_State* L)
{
    IGameClient* client = Client();
    const cGameObject* object = client ? client->GetLocalPlayerObject() : nullptr;
    lua_pushlightuserdata(L, HandleToLua(object ? object->mHandle : 0));
    return 1;
}

int GetMyPlayerIndex(lua_State* L)
{
    IGameClient* client = Client();
    lua_pushinteger(L, client ? client->GetLocalTeamIndex() : 0);
    return 1;
}

int GetStackCount(lua_State* L)
{
    IGameClient* client = Client();
    const cGameObject* object = GetObjectFromArgument(L, 1);
    int32_t count = 0;
    if (!client || !object || !client->FindAgentModifier(object->mHandle, GetHandleFromArgument(L, 2), count))
        count = 0;
    lua_pushinteger(L, count);
    return 1;
}

int GetWeaponDamage(lua_State* L)
{
    IGameClient* client = Client();
    float minimum = 0.0f, maximum = 0.0f;
    const cAttributeData* attributes = client ? client->GetDisplayedCreatureAttributes() : nullptr;
    if (!attributes && client)
        if (const cGameObject* object = client->GetLocalPlayerObject())
            attributes = object->mAttributeData;
    if (attributes)
    {
        minimum = attributes->mCachedWeaponMinDamage;
        maximum = attributes->mCachedWeaponMaxDamage;
    }
    else if (const char* name = lua_gettop(L) >= 1 ? lua_tolstring(L, 1, nullptr) : nullptr)
    {
        if (!client || !client->GetCatalogWeaponDamage(Zo::StdC::FNV1HashString8NoCase(name), minimum, maximum))
            minimum = maximum = 0.0f;
    }
    lua_createtable(L, 2, 0);
    lua_pushnumber(L, minimum);
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, maximum);
    lua_rawseti(L, -2, 2);
    return 1;
}

// ---- reticles ----

thread_local IReticleDrawer* tReticleDrawer = nullptr;

IReticleDrawer* Drawer() { return tReticleDrawer; }

float ParameterFloat(cLuaThread& thread, int index)
{
    float value;
    static_assert(sizeof value == sizeof(uint32_t));
    std::memcpy(&value, &thread.GetParameters()[index], sizeof value);
    return value;
}

void SetParameterFloat(cLuaThread& thread, int index, float value)
{
    std::memcpy(&thread.GetParameters()[index], &value, sizeof value);
}

// Parameters: 0 ability id, 1 the stored argument, 2 and 3 the sizes.
enum : int
{
    kParameterAbility = 0,
    kParameterStored = 1,
    kParameterFirst = 2,
    kParameterSecond = 3,
};

bool PointBlankPredicate(cLuaThread& thread)
{
    IGameClient* client = Client();
    IReticleDrawer* drawer = Drawer();
    const cGameObject* object = client && client->GetLocalPlayer() ? client->GetLocalPlayerObject() : nullptr;
    if (!drawer || !object)
        return true;
    drawer->SetColour(0.0f, 0.0f, 1.0f, 0.2f);
    const float centre[3] = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
    const OV::cOVVector3 axis = cGameObject::GetUpVector(object);
    const float up[3] = {axis.x, axis.y, axis.z};
    drawer->DrawCircle(centre, ParameterFloat(thread, kParameterFirst), up);
    return false;
}

int Wait(lua_State* L, cLuaThread::Predicate predicate, uint32_t ability, uint32_t stored, float first, float second)
{
    cLuaThreadBase* base = GetLuaThreadBase(L);
    cLuaThread* thread = base ? base->AsThread() : nullptr;
    if (!thread)
    {
        lua_pushstring(L, cLuaThreadBase::kNoBaseError);
        return lua_error(L);
    }
    thread->GetParameters()[kParameterAbility] = ability;
    thread->GetParameters()[kParameterStored] = stored;
    SetParameterFloat(*thread, kParameterFirst, first);
    SetParameterFloat(*thread, kParameterSecond, second);
    thread->SetPredicate(predicate);
    return lua_yield(L, 0);
}

int DrawReticlePointBlankCircle(lua_State* L)
{
    return Wait(L, &PointBlankPredicate, 0, 0, float(lua_tonumber(L, 3)), 0.0f);
}

const cLuaNamespaceEntry kEntries[] = {
    {"GetMyPlayerObjectId", &GetMyPlayerObjectId},
    {"GetMyPlayerIndex", &GetMyPlayerIndex},
    {"DrawReticle_PointBlankCircle", &DrawReticlePointBlankCircle},
    {"GetStackCount", &GetStackCount},
    {"GetWeaponDamage", &GetWeaponDamage},
};

} // namespace

void SetReticleDrawer(IReticleDrawer* drawer)
{
    tReticleDrawer = drawer;
}

const cLuaNamespaceEntry* ClientEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}
