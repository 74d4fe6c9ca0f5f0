/*
 * Publishes native functions as global Lua tables and converts values between Lua and described
 * native records. Binding code queues entry arrays with AddSimulatorNamespace;
 * RegisterSimulatorNamespaces later installs them in a state, following a fixed order of names.
 * Tables are built inside lua_cpcall, so a Lua error there comes back as a failure code. Record
 * access rests on SetRecordFieldFromLua and PushRecordField, which choose a conversion by the
 * field's type id; the generated accessors use both. Names, entry arrays and descriptors are kept
 * by pointer and must outlive their use.
 */
#include "lua/LuaBindings.h"

#include "lua/LuaScriptValue.h"
#include "lua/LuaThreadBase.h"

#include "simulator/globaldata/RecordFiller.h"

#include "data/descriptors/TypeDescriptor.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A field type with no constant here takes no boolean, number, string or table and pushes nothing,
// but a light userdata still writes its bits into it.
constexpr uint32_t kTypeBool = 0x68FE5F59u;
constexpr uint32_t kTypeInt = 0x1F886EB0u;
constexpr uint32_t kTypeUInt32 = 0xE48967A3u;
constexpr uint32_t kTypeUInt8 = 0xCDBE69CAu;
constexpr uint32_t kTypeFloat = 0x4EDCD7A9u;
constexpr uint32_t kTypeUInt64 = 0x5DDA2052u;
constexpr uint32_t kTypeChar = 0xF6C8069Du;
constexpr uint32_t kTypeCharPointer = 0x19E2690Du;
constexpr uint32_t kTypeObjId = 0x1FB04A19u;
constexpr uint32_t kTypeGuid = 0x2E10AAAEu;
constexpr uint32_t kTypePropertyVector = 0xE8A2A5D7u;
constexpr uint32_t kTypeAsset = 0x9C617503u;
// The vector types by the ids our descriptors carry (the FNV-1 ids of their names) and by
// the second set of ids that older data uses for the same three types.
constexpr uint32_t kTypeVector2 = 0x61FBD740u;
constexpr uint32_t kTypeVector3 = 0x61FBD741u;
constexpr uint32_t kTypeVector4 = 0x61FBD746u;
constexpr uint32_t kTypeVector2Alt = 0x9EB342FEu;
constexpr uint32_t kTypeVector3Alt = 0x9EB342FFu;
constexpr uint32_t kTypeVector4Alt = 0x9EB342F8u;

// 2, 3 or 4 for the vector types, else 0.
uint32_t VectorComponents(uint32_t typeId)
{
    switch (typeId)
    {
    case kTypeVector2:
    case kTypeVector2Alt:
        return 2;
    case kTypeVector3:
    case kTypeVector3Alt:
        return 3;
    case kTypeVector4:
    case kTypeVector4Alt:
        return 4;
    default:
        return 0;
    }
}

struct cRegistration
{
    const char* mName;
    const cLuaNamespaceEntry* mEntries;
    uint32_t mCount;
};

// The list is built on first use, so static initialisers in other source files can already add to
// it.
std::vector<cRegistration>& Registrations()
{
    static std::vector<cRegistration> list;
    return list;
}

// Runs under lua_cpcall with the registration as its only argument. An existing global table is
// extended, so several entry arrays can share one name; any other value is replaced by a new
// table.
int RegisterProtected(lua_State* L)
{
    const auto* registration = static_cast<const cRegistration*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getglobal(L, registration->mName);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setglobal pops what it stores, so a copy is pushed to keep the table on the stack
        // for the loop.
        lua_pushvalue(L, -1);
        lua_setglobal(L, registration->mName);
    }
    for (uint32_t i = 0; i < registration->mCount; ++i)
    {
        lua_pushstring(L, registration->mEntries[i].mName);
        lua_pushcfunction(L, registration->mEntries[i].mFunction);
        lua_rawset(L, -3);
    }
    return 0;
}

uint8_t* ElementAddress(const OV::FieldDescriptor& field, void* record, uint32_t element)
{
    return static_cast<uint8_t*>(record) + field.mOffset + size_t(element) * field.mElementSize;
}

template <typename T> void Store(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

template <typename T> T Load(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Takes numbers in the order lua_next yields them. Other values are skipped without using up a
// component: {1, true, 3} fills the first two of three components and leaves the third as it was.
void StoreVector(lua_State* L, int index, uint8_t* at, uint32_t components)
{
    // Pushing the key and value would shift a relative index, so it is made absolute first: with
    // five values on the stack, -1 becomes 5.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    uint32_t stored = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        if (stored < components && lua_type(L, -1) == LUA_TNUMBER)
            Store<float>(at + 4 * stored++, float(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
}

// Getter and setter closures: upvalue 1 the record getter, 2 the field.
int AccessorGet(lua_State* L)
{
    auto getter = reinterpret_cast<LuaRecordGetter>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* field = static_cast<const OV::FieldDescriptor*>(lua_touserdata(L, lua_upvalueindex(2)));
    void* record = getter(L);
    if (!record)
        return 0;
    if (field->mCount < 2 || field->mTypeId == kTypeChar)
    {
        // A vector gives all its components.
        const int pushed = PushRecordField(L, *field, record, 0);
        // A type with no Lua form reads as an empty text, whereas a missing record returns no
        // result at all.
        if (pushed == 0)
            lua_pushstring(L, "");
        return pushed == 0 ? 1 : pushed;
    }
    lua_createtable(L, int(field->mCount), 0);
    for (uint32_t i = 0; i < field->mCount; ++i)
    {
        const int pushed = PushRecordField(L, *field, record, i);
        // Only a single pushed value can become an element, stored from index 1 up; any other
        // count is popped so that the table is on top again.
        if (pushed == 1)
            lua_rawseti(L, -2, int(i) + 1);
        else
            lua_pop(L, pushed);
    }
    return 1;
}

// The new value is the last argument; those before it are left for the getter to find the record
// with.
int AccessorSet(lua_State* L)
{
    auto getter = reinterpret_cast<LuaRecordGetter>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* field = static_cast<const OV::FieldDescriptor*>(lua_touserdata(L, lua_upvalueindex(2)));
    void* record = getter(L);
    const int top = lua_gettop(L);
    if (!record || top == 0)
        return 0;
    if (field->mCount > 1 && field->mTypeId != kTypeChar && lua_istable(L, top))
    {
        uint32_t element = 0;
        lua_pushnil(L);
        while (lua_next(L, top) != 0)
        {
            if (element < field->mCount)
                SetRecordFieldFromLua(*field, L, -1, record, element++);
            lua_pop(L, 1);
        }
        return 0;
    }
    SetRecordFieldFromLua(*field, L, top, record, 0);
    return 0;
}

struct cAccessorRegistration
{
    const OV::TypeDescriptor* mDescriptor;
    LuaRecordGetter mGetter;
};

// For a type "ability" with a field "range", the global nAbility gets SetRange and GetRange.
// Unlike a namespace, the new table replaces any global of that name.
int RegisterAccessorsProtected(lua_State* L)
{
    const auto* registration = static_cast<const cAccessorRegistration*>(lua_touserdata(L, 1));
    const OV::TypeDescriptor& type = *registration->mDescriptor;
    lua_settop(L, 0);
    std::string tableName = std::string("n") + (type.mName ? type.mName : "");
    if (tableName.size() > 1)
        tableName[1] = char(std::toupper(static_cast<unsigned char>(tableName[1])));
    lua_createtable(L, 0, int(type.mFieldCount * 2));
    for (uint32_t i = 0; i < type.mFieldCount; ++i)
    {
        const OV::FieldDescriptor& field = type.mFields[i];
        std::string name = std::string("Set") + (field.mName ? field.mName : "");
        if (name.size() > 3)
            name[3] = char(std::toupper(static_cast<unsigned char>(name[3])));
        lua_pushlightuserdata(L, reinterpret_cast<void*>(registration->mGetter));
        // The closure holds the field's address, not a copy, so the descriptor's field array must
        // live as long as scripts can call the accessor.
        lua_pushlightuserdata(L, const_cast<OV::FieldDescriptor*>(&field));
        lua_pushcclosure(L, &AccessorSet, 2);
        lua_setfield(L, -2, name.c_str());
        name[0] = 'G';
        lua_pushlightuserdata(L, reinterpret_cast<void*>(registration->mGetter));
        lua_pushlightuserdata(L, const_cast<OV::FieldDescriptor*>(&field));
        lua_pushcclosure(L, &AccessorGet, 2);
        lua_setfield(L, -2, name.c_str());
    }
    lua_setglobal(L, tableName.c_str());
    return 0;
}

} // namespace

bool RegisterLuaNamespace(lua_State* L, const char* name, const cLuaNamespaceEntry* entries, uint32_t count)
{
    if (!L || !name)
        return false;
    cRegistration registration{name, entries, count};
    // On failure lua_cpcall leaves one error value on the stack; it is popped before the comma
    // expression yields false.
    return lua_cpcall(L, &RegisterProtected, &registration) == 0 || (lua_pop(L, 1), false);
}

const std::vector<const char*>& SimulatorNamespaceOrder()
{
    static const std::vector<const char*> order = {
        "math",          "nThreadData",  "nTimeManager",   "nThread",      "nBehaviorTree", "nScenarioManager",
        "nAbility",      "nModifier",    "nCondition",     "nPhysics",     "nUtil",         "nBit",
        "nGameObject",   "nAttribute",   "nLocomotion",    "nObjectManager", "nPlayer",     "nEvent",
        "nAgent",        "nDebug",       "nMathUtil",      "nGameDirector", "nGameSimulator", "nLevel",
        "nObjective",    "nAffix",       "nJuggernaut",    "nTuning",      "nClient"};
    return order;
}

// Adding the same name and array again only updates the count, so repeated setup makes no
// duplicates. A different array under the same name is appended.
void AddSimulatorNamespace(const char* name, const cLuaNamespaceEntry* entries, uint32_t count)
{
    for (cRegistration& registration : Registrations())
    {
        if (std::strcmp(registration.mName, name) == 0 && registration.mEntries == entries)
        {
            registration.mCount = count;
            return;
        }
    }
    Registrations().push_back({name, entries, count});
}

// Arrays sharing a name are applied in the order they were added, so a later one wins on an equal
// key. A name absent from the fixed order is not registered here.
void RegisterSimulatorNamespaces(lua_State* L)
{
    for (const char* name : SimulatorNamespaceOrder())
        for (const cRegistration& registration : Registrations())
            if (std::strcmp(registration.mName, name) == 0)
                RegisterLuaNamespace(L, name, registration.mEntries, registration.mCount);
}

int PushHandle(lua_State* L, uint32_t handle)
{
    lua_pushlightuserdata(L, HandleToLua(handle));
    return 1;
}

// The value's actual type is tested, so the string "12" does not count as a number and gives 0.
uint32_t GetHandleFromArgument(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return uint32_t(LuaToInt32(L, index));
    return HandleFromLua(lua_touserdata(L, index));
}

// The list is not cleared first, and a value that is no handle still takes a place in it, as 0.
void ReadHandleList(lua_State* L, int index, std::vector<uint32_t>& list)
{
    if (!lua_istable(L, index) || !lua_checkstack(L, 2))
        return;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        list.push_back(GetHandleFromArgument(L, -1));
        lua_pop(L, 1);
    }
}

// The Lua type and the field type together pick the write. An element at or past a non-zero count
// is refused; a count of 0 skips that check, and the callers here then pass element 0.
void SetRecordFieldFromLua(const OV::FieldDescriptor& field, lua_State* L, int index, void* record, uint32_t element)
{
    if (!record || (element >= field.mCount && field.mCount != 0))
        return;
    uint8_t* at = ElementAddress(field, record, element);
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN:
        if (field.mTypeId == kTypeBool)
            *at = lua_toboolean(L, index) ? 1 : 0;
        break;
    case LUA_TLIGHTUSERDATA:
    {
        // Texts take no handle, and an asset field never takes bits a script made up.
        if (field.mTypeId == kTypeChar || field.mTypeId == kTypeCharPointer || field.mTypeId == kTypeAsset)
            break;
        // The handle's bits, as many as the element holds (little-endian, zero-extended).
        const uint64_t value = HandleFromLua(lua_touserdata(L, index));
        // The handle 0x1234 stored in a one-byte element leaves 0x34; in an eight-byte element the
        // upper four bytes become zero.
        std::memcpy(at, &value, std::min<size_t>(field.mElementSize, sizeof value));
        break;
    }
    // Signed and unsigned 32-bit fields share one store because the bits are the same. A byte
    // keeps the low 8 bits, so 300 becomes 44. A uint64_t field ignores numbers and takes decimal
    // text.
    case LUA_TNUMBER:
        if (field.mTypeId == kTypeInt || field.mTypeId == kTypeUInt32)
            Store<int32_t>(at, LuaToInt32(L, index));
        else if (field.mTypeId == kTypeFloat)
            Store<float>(at, float(lua_tonumber(L, index)));
        else if (field.mTypeId == kTypeUInt8)
            *at = uint8_t(LuaToInt32(L, index));
        break;
    case LUA_TSTRING:
        if (field.mTypeId == kTypeUInt64)
            Store<int64_t>(at, std::strtoll(lua_tostring(L, index), nullptr, 10));
        else if (field.mTypeId == kTypeChar && field.mCount * field.mElementSize > 0)
        {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            // The whole array is one text, so element plays no part. With a capacity of 8, a
            // 10-byte text is cut to 7 bytes plus the zero. The size test above keeps capacity - 1
            // from wrapping.
            const size_t capacity = size_t(field.mCount) * field.mElementSize;
            uint8_t* start = static_cast<uint8_t*>(record) + field.mOffset;
            const size_t copied = std::min(length, capacity - 1);
            std::memcpy(start, text, copied);
            start[copied] = 0;
        }
        break;
    case LUA_TTABLE:
        if (const uint32_t n = VectorComponents(field.mTypeId); n >= 3)
            StoreVector(L, index, at, n);
        else if (field.mTypeId == kTypePropertyVector && element == 0)
            // Sized by the array's length and filled from its elements 1..n only.
            OV::FillPropertyVectorFromScript(record, field, ReadScriptValue(L, index));
        break;
    default:
        break;
    }
}

void ReadLuaTableIntoRecord(lua_State* L, int index, void* record, const OV::TypeDescriptor& descriptor)
{
    // Four slots cover the key and value of this walk and those of the nested array walk.
    if (!record || !lua_istable(L, index) || !lua_checkstack(L, 4))
        return;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        // lua_tostring on a numeric key would change it and break the walk: only real strings.
        if (lua_type(L, -2) == LUA_TSTRING)
        {
            const OV::FieldDescriptor* field =
                descriptor.FindField(Zo::StdC::FNV1HashString8NoCase(lua_tostring(L, -2)));
            if (field)
            {
                if (lua_istable(L, -1) && field->mCount >= 2 && field->mTypeId != kTypeChar)
                {
                    const int inner = lua_gettop(L);
                    uint32_t element = 0;
                    lua_pushnil(L);
                    while (lua_next(L, inner) != 0)
                    {
                        // The element number advances even when the value cannot be stored: {1,
                        // true, 3} read into three ints leaves the second unchanged and puts 3 in
                        // the third.
                        if (element < field->mCount)
                            SetRecordFieldFromLua(*field, L, -1, record, element++);
                        lua_pop(L, 1);
                    }
                }
                else
                {
                    SetRecordFieldFromLua(*field, L, -1, record, 0);
                }
            }
        }
        lua_pop(L, 1);
    }
}

// Returns the number of values pushed: 2 to 4 for a vector, 1 for the other handled types, else 0.
// Callers need it to keep the stack balanced, and must pass a valid record and an element within
// the field.
int PushRecordField(lua_State* L, const OV::FieldDescriptor& field, const void* record, uint32_t element)
{
    const uint8_t* at = static_cast<const uint8_t*>(record) + field.mOffset + size_t(element) * field.mElementSize;
    if (const uint32_t n = VectorComponents(field.mTypeId))
    {
        for (uint32_t i = 0; i < n; ++i)
            lua_pushnumber(L, Load<float>(at + 4 * i));
        return int(n);
    }
    switch (field.mTypeId)
    {
    case kTypeChar:
    {
        const char* text = static_cast<const char*>(record) + field.mOffset;
        // The length stops at the field's size, so a text that fills the field without a closing
        // zero is not read past its end.
        lua_pushlstring(L, text, strnlen(text, size_t(field.mCount) * field.mElementSize));
        return 1;
    }
    case kTypeInt:
    case kTypeUInt32:
        // Unsigned values come out signed: 0xFFFFFFFF reads as -1, and storing -1 sets the same
        // bits again.
        lua_pushinteger(L, Load<int32_t>(at));
        return 1;
    case kTypeUInt8:
        lua_pushinteger(L, *at);
        return 1;
    case kTypeObjId:
    case kTypeGuid:
        lua_pushlightuserdata(L, HandleToLua(Load<uint32_t>(at)));
        return 1;
    case kTypeFloat:
        lua_pushnumber(L, Load<float>(at));
        return 1;
    case kTypeUInt64:
    {
        char text[32];
        // Text keeps digits that a double would round away above 2^53. The bits are printed as
        // signed, so all bits set gives "-1", which the setter parses back to the same value.
        std::snprintf(text, sizeof text, "%" PRId64, Load<int64_t>(at));
        lua_pushstring(L, text);
        return 1;
    }
    case kTypeBool:
        lua_pushboolean(L, *at != 0);
        return 1;
    default:
        return 0;
    }
}

bool RegisterTypeAccessors(lua_State* L, const OV::TypeDescriptor& descriptor, LuaRecordGetter getter)
{
    if (!L || !getter)
        return false;
    cAccessorRegistration registration{&descriptor, getter};
    if (lua_cpcall(L, &RegisterAccessorsProtected, &registration) == 0)
        return true;
    lua_pop(L, 1);
    return false;
}
