/*
 * Offers scripts small lookups that turn a name or id into a value: hashes, parsed ids,
 * application properties and asset ids. The functions keep no state of their own, and bad or
 * missing input gives a default instead of a Lua error raised here.
 */
#include "lua/bindings/UtilBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaThreadBase.h"

#include "app/kernel/DirectPropertyList.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberText.h"

extern "C" {
#include <lua.h>
}

namespace {

// The type is tested exactly because lua_tostring would also convert a number; OVID(12) therefore
// gives 0, not the hash of "12".
int Ovid(lua_State* L)
{
    const char* text = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    return PushHandle(L, text ? Zo::StdC::FNV1HashString8NoCase(text) : 0u);
}

// Unsigned hexadecimal (white space, an optional "0x", then digits up to the first other
// character); beyond 32 bits the value stays at 0xffffffff.
uint32_t ParseHex(const char* text)
{
    const uint64_t value = Zo::StdC::StrtoU64(text, nullptr, 16);
    // Parsing in 64 bits makes the overflow visible: "1FFFFFFFF" gives 0xFFFFFFFF, while "0x10"
    // gives 16.
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(value);
}

int ToGuid(lua_State* L)
{
    const char* text = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    return PushHandle(L, text ? ParseHex(text) : 0u);
}

int GetBoolProperty(lua_State* L)
{
    bool value = false;
    // The default is stored again on failure, so nothing a failed read may have left in value
    // reaches Lua.
    if (!cPropertyList::GetBool(&AppPropertyList(), GetHandleFromArgument(L, 1), value))
        value = false;
    lua_pushboolean(L, value);
    return 1;
}

int GetIntProperty(lua_State* L)
{
    int32_t value = 0;
    if (!cPropertyList::GetInt32(&AppPropertyList(), GetHandleFromArgument(L, 1), value))
        value = 0;
    lua_pushinteger(L, value);
    return 1;
}

int GetStringProperty(lua_State* L)
{
    const char* text = nullptr;
    // A null text is treated like a missing property, because lua_pushstring would push nil for
    // it.
    if (!cPropertyList::GetCString(&AppPropertyList(), GetHandleFromArgument(L, 1), text) || !text)
        text = "";
    lua_pushstring(L, text);
    return 1;
}

int GetDataDirectory(lua_State* L)
{
    lua_pushstring(L, "");
    return 1;
}

int GetAsset(lua_State* L)
{
    const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    // The catalog is asked only while it runs; before that a name gives 0.
    const OV::cAsset* asset = name && OV::AssetCatalog::IsRunning() ? OV::AssetCatalog::BindAssetName(name) : nullptr;
    return PushHandle(L, asset ? asset->mId : 0u);
}

const cLuaNamespaceEntry kEntries[] = {
    {"OVID", &Ovid},
    {"ToGUID", &ToGuid},
    {"GetBoolProperty", &GetBoolProperty},
    {"GetIntProperty", &GetIntProperty},
    {"GetStringProperty", &GetStringProperty},
    {"GetDataDirectory", &GetDataDirectory},
    {"GetAsset", &GetAsset},
};

} // namespace

void AddUtilNamespace()
{
    AddSimulatorNamespace("nUtil", kEntries, uint32_t(sizeof kEntries / sizeof kEntries[0]));
}
