/*
 * Runs script functions on behalf of native code and converts values in both directions. A call by
 * name, number or path goes through PushLookUp, which fetches the function inside a protected
 * call, and then CallPushed, which pushes the arguments, runs it and reads the results. These
 * calls record the stack height first and restore it on success and failure alike, and they keep
 * the caller's context pushed meanwhile. One side table maps each registered Lua state to its
 * base, and script functions can also be held as registry references.
 */
#include "lua/LuaThreadBase.h"

#include "lua/LuaSystem.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

std::unordered_map<lua_State*, cLuaThreadBase*>& BaseTable()
{
    // An entry must go before its state is freed: Lua may reuse the address for a new coroutine,
    // which would then resolve to the old record.
    static std::unordered_map<lua_State*, cLuaThreadBase*> table;
    return table;
}

// Looks a value up for a call, inside a protected call. Arguments: mode (1 namespace and
// name or number, 2 dotted path, 3 globals name), then the texts or number. One result: the
// value found, or nil.
int LookUp(lua_State* L)
{
    const int mode = int(lua_tointeger(L, 1));
    if (mode == 2)
    {
        const char* path = lua_tostring(L, 2);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        const char* part = path;
        while (true)
        {
            const char* dot = std::strchr(part, '.');
            const size_t length = dot ? size_t(dot - part) : std::strlen(part);
            // Covers an empty path and paths such as "a..b" or "a.", where a part has no
            // characters.
            if (length == 0)
            {
                lua_pushnil(L);
                return 1;
            }
            lua_pushlstring(L, part, length);
            lua_gettable(L, -2);
            // Drops the table just searched, so the walk holds one value however long the path is.
            // For "a.b" the top is the globals, then a, then b.
            lua_remove(L, -2);
            if (!lua_istable(L, -1))
                return 1; // a function ends the walk; anything else is not called
            if (!dot)
            {
                lua_pop(L, 1);
                lua_pushnil(L); // all tables: nothing to call
                return 1;
            }
            part = dot + 1;
        }
    }
    if (mode == 3)
    {
        lua_getglobal(L, lua_tostring(L, 2));
        return 1;
    }
    lua_getglobal(L, lua_tostring(L, 2));
    if (!lua_istable(L, -1))
    {
        lua_pushnil(L);
        return 1;
    }
    // The key is a name or an integer as PushLookUp pushed it. lua_gettable honours __index, so
    // script code can run here and raise an error.
    lua_pushvalue(L, 3);
    lua_gettable(L, -2);
    return 1;
}

// Pushes the looked-up value; false (stack as before) when the lookup raised an error.
bool PushLookUp(lua_State* L, int mode, const char* text, const char* name, const int32_t* number)
{
    // Room for the C function and its three arguments, with some to spare.
    if (!lua_checkstack(L, 6))
        return false;
    lua_pushcfunction(L, &LookUp);
    lua_pushinteger(L, mode);
    lua_pushstring(L, text);
    if (number)
        lua_pushinteger(L, *number);
    else if (name)
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    // Push and Pop bracket the protected call. lua_pcall returns even when the lookup raises, so
    // the two stay paired.
    cActiveLuaStates::Push(L);
    const int status = lua_pcall(L, 3, 1, 0);
    cActiveLuaStates::Pop();
    if (status != 0)
    {
        // A failed lua_pcall leaves one error message; popping it puts the stack back as it was.
        lua_pop(L, 1);
        return false;
    }
    return true;
}

} // namespace

int32_t LuaNumberToInt32(double value)
{
    // NaN has to be caught first: it fails both comparisons below, and converting it to an integer
    // is undefined.
    if (std::isnan(value))
        return 0;
    // As a double this bound is 2^63, the first value that no longer fits in 64 bits. The clamped
    // value keeps its low 32 bits, so huge numbers give -1 and, below, hugely negative ones give
    // 0.
    if (value >= 9223372036854775807.0)
        return int32_t(uint32_t(uint64_t(INT64_MAX)));
    if (value <= -9223372036854775808.0)
        return int32_t(uint32_t(uint64_t(INT64_MIN)));
    // Going through 64 bits lets unsigned values wrap instead of being undefined: 4294967295
    // becomes -1, and 4294967301 becomes 5.
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}

int32_t LuaToInt32(lua_State* L, int index)
{
    // lua_tonumber gives 0 for a value that is neither a number nor a numeric string, so such
    // arguments read as 0.
    return LuaNumberToInt32(lua_tonumber(L, index));
}

bool PushLuaValue(lua_State* L, const cLuaValue& value)
{
    switch (value.mKind)
    {
    case cLuaValue::kAny:
    case cLuaValue::kNil:
        lua_pushnil(L);
        return true;
    case cLuaValue::kFloat:
        lua_pushnumber(L, value.mFloat);
        return true;
    case cLuaValue::kInt:
        lua_pushinteger(L, value.mInt);
        return true;
    case cLuaValue::kUInt:
        lua_pushinteger(L, lua_Integer(value.mUInt));
        return true;
    case cLuaValue::kBool:
        lua_pushboolean(L, value.mBool != 0);
        return true;
    case cLuaValue::kPointer:
        lua_pushlightuserdata(L, value.mPointer);
        return true;
    case cLuaValue::kText:
        lua_pushstring(L, value.mText);
        return true;
    default:
        return false;
    }
}

void ReadLuaValue(lua_State* L, int index, cLuaValue& value)
{
    switch (value.mKind)
    {
    case cLuaValue::kAny:
        switch (lua_type(L, index))
        {
        case LUA_TNIL:
        case LUA_TNONE:
            value.mKind = cLuaValue::kNil;
            break;
        case LUA_TBOOLEAN:
            value.mKind = cLuaValue::kBool;
            value.mBool = lua_toboolean(L, index) ? 1 : 0;
            break;
        case LUA_TNUMBER:
            value.mKind = cLuaValue::kFloat;
            // Narrowed to float, so whole numbers above 2^24 may be rounded: 16777217 reads as
            // 16777216. Ask for kInt when the exact value matters.
            value.mFloat = float(lua_tonumber(L, index));
            break;
        case LUA_TLIGHTUSERDATA: // a handle
            value.mKind = cLuaValue::kPointer;
            value.mPointer = lua_touserdata(L, index);
            break;
        default:
            break;
        }
        break;
    case cLuaValue::kFloat:
        value.mFloat = float(lua_tonumber(L, index));
        break;
    case cLuaValue::kInt:
        value.mInt = LuaToInt32(L, index);
        break;
    case cLuaValue::kUInt:
        value.mUInt = uint32_t(LuaToInt32(L, index));
        break;
    case cLuaValue::kBool:
        // Lua truth applies: nil and false give 0, while the number 0 gives 1.
        value.mBool = lua_toboolean(L, index) ? 1 : 0;
        break;
    case cLuaValue::kPointer:
        value.mPointer = lua_touserdata(L, index);
        break;
    case cLuaValue::kText:
        // The text is not copied; the pointer is to memory Lua owns. It is null for a value that
        // is neither a string nor a number.
        value.mText = lua_tolstring(L, index, nullptr);
        break;
    default:
        break;
    }
}

cLuaThreadBase* GetLuaThreadBase(lua_State* L)
{
    auto& table = BaseTable();
    auto found = table.find(L);
    return found == table.end() ? nullptr : found->second;
}

void SetLuaThreadBase(lua_State* L, cLuaThreadBase* base)
{
    if (!L)
        return;
    // A null base erases the entry, so the table never stores null and a null lookup means the
    // state is not registered.
    if (base)
        BaseTable()[L] = base;
    else
        BaseTable().erase(L);
}

void ForgetLuaThreadBase(lua_State* L)
{
    BaseTable().erase(L);
}

// Expects the function on top of the stack, and in top the height from before it was pushed, so
// that the final lua_settop removes the function, arguments and results together.
bool cLuaThreadBase::CallPushed(int32_t top, const cLuaValue* arguments, uint32_t argumentCount,
                                cLuaValue* results, uint32_t resultCount)
{
    lua_State* L = mState;
    bool ok = false;
    if (lua_isfunction(L, -1) && lua_checkstack(L, int(argumentCount) + 2))
    {
        int pushed = 0;
        // Counts what was really pushed. With three records of which the second has kind 9, the
        // function gets two arguments and the third record arrives as its second.
        for (uint32_t i = 0; i < argumentCount; ++i)
            pushed += PushLuaValue(L, arguments[i]) ? 1 : 0;
        if (PCallWithTraceback(pushed, L, int(resultCount)))
        {
            for (uint32_t i = 0; i < resultCount; ++i)
                ReadLuaValue(L, int(i) - int(resultCount), results[i]);
            ok = true;
        }
    }
    lua_settop(L, top);
    return ok;
}

bool cLuaThreadBase::CallFunction(const char* nameSpace, const char* function, uint32_t context,
                                  const cLuaValue* arguments, uint32_t argumentCount, cLuaValue* results,
                                  uint32_t resultCount)
{
    if (!mState || !nameSpace || !function)
        return false;
    // Pushed before the lookup, so a metamethod that runs there sees the same context as the
    // function. The early return comes before it, which keeps PushContext and PopContext paired.
    PushContext(context);
    const int top = lua_gettop(mState);
    bool ok = PushLookUp(mState, 1, nameSpace, function, nullptr) &&
              CallPushed(top, arguments, argumentCount, results, resultCount);
    lua_settop(mState, top);
    PopContext();
    return ok;
}

bool cLuaThreadBase::CallFunctionByNumber(const char* nameSpace, int32_t number, uint32_t context,
                                          const cLuaValue* arguments, uint32_t argumentCount, cLuaValue* results,
                                          uint32_t resultCount)
{
    if (!mState || !nameSpace)
        return false;
    PushContext(context);
    const int top = lua_gettop(mState);
    bool ok = PushLookUp(mState, 1, nameSpace, nullptr, &number) &&
              CallPushed(top, arguments, argumentCount, results, resultCount);
    lua_settop(mState, top);
    PopContext();
    return ok;
}

bool cLuaThreadBase::CallFunctionByPath(const char* path, uint32_t context, const cLuaValue* arguments,
                                        uint32_t argumentCount, cLuaValue* results, uint32_t resultCount)
{
    if (!mState || !path)
        return false;
    PushContext(context);
    const int top = lua_gettop(mState);
    bool ok = PushLookUp(mState, 2, path, nullptr, nullptr) &&
              CallPushed(top, arguments, argumentCount, results, resultCount);
    lua_settop(mState, top);
    PopContext();
    return ok;
}

bool cLuaThreadBase::CallFunctionByRef(int32_t reference, uint32_t context, const cLuaValue* arguments,
                                       uint32_t argumentCount, cLuaValue* results, uint32_t resultCount)
{
    // Reference 0 means that no function is held.
    if (!mState || reference == 0 || !lua_checkstack(mState, 1))
        return false;
    PushContext(context);
    const int top = lua_gettop(mState);
    // A raw read runs no metamethod, so this needs no protected lookup. A reference to something
    // else is turned down by CallPushed.
    lua_rawgeti(mState, LUA_REGISTRYINDEX, reference);
    bool ok = CallPushed(top, arguments, argumentCount, results, resultCount);
    lua_settop(mState, top);
    PopContext();
    return ok;
}

int32_t cLuaThreadBase::CallFunctionFromState(lua_State* source, int32_t resultCount)
{
    // lua_xmove needs two different states, so a call from this base's own state is refused.
    if (!mState || !source || source == mState)
        return 0;
    // Values move only between states of one Lua universe (a coroutine a script made is known
    // by nobody, so it is refused too).
    cLuaThreadBase* from = GetLuaThreadBase(source);
    if (!from || !from->GetSystem() || !GetSystem() || from->GetSystem()->GetState() != GetSystem()->GetState())
        return 0;
    // The whole source stack moves, which leaves it empty even if the call fails. With f, 1, 2 on
    // it, moved is 3 and the call gets two arguments. No context is pushed: the function sees the
    // one already on top for this base.
    const int moved = lua_gettop(source);
    if (moved < 1 || !lua_checkstack(mState, moved + 2))
        return 0;
    const int top = lua_gettop(mState);
    lua_xmove(source, mState, moved);
    int32_t n = 0;
    if (PCallWithTraceback(moved - 1, mState, resultCount < 0 ? LUA_MULTRET : resultCount))
    {
        const int available = lua_gettop(mState) - top;
        n = resultCount >= 0 && resultCount < available ? resultCount : available;
        // Without room on the source the results are dropped and 0 is returned, so the count
        // matches what was moved.
        if (n > 0 && lua_checkstack(source, n))
            lua_xmove(mState, source, n);
        else if (n > 0)
            n = 0;
    }
    lua_settop(mState, top);
    return n;
}

bool cLuaThreadBase::HasFunction(const char* nameSpace, const char* name)
{
    if (!mState || !nameSpace || !name)
        return false;
    const int top = lua_gettop(mState);
    const bool ok = PushLookUp(mState, 1, nameSpace, name, nullptr) && lua_isfunction(mState, -1);
    lua_settop(mState, top);
    return ok;
}

bool cLuaThreadBase::HasFunction(const char* nameSpace, int32_t number)
{
    if (!mState || !nameSpace)
        return false;
    const int top = lua_gettop(mState);
    const bool ok = PushLookUp(mState, 1, nameSpace, nullptr, &number) && lua_isfunction(mState, -1);
    lua_settop(mState, top);
    return ok;
}

bool GetLuaFunctionRef(int index, lua_State* L, int32_t& reference)
{
    if (!L || !lua_isfunction(L, index) || !lua_checkstack(L, 1))
        return false;
    // luaL_ref pops the value it stores, so a copy is pushed and the caller's stack stays as it
    // was. The registry entry keeps the function from being collected until it is released.
    lua_pushvalue(L, index);
    reference = luaL_ref(L, LUA_REGISTRYINDEX);
    return reference > 0;
}

bool GetLuaFunctionRefByPath(const char* path, lua_State* L, int32_t& reference)
{
    if (!L || !path)
        return false;
    const int top = lua_gettop(L);
    bool ok = false;
    // On a failed lookup or a value that is not a function, the caller's reference is left
    // untouched.
    if (PushLookUp(L, 2, path, nullptr, nullptr) && lua_isfunction(L, -1))
    {
        reference = luaL_ref(L, LUA_REGISTRYINDEX);
        ok = reference > 0;
    }
    lua_settop(L, top);
    return ok;
}

void ReleaseLuaFunctionRef(int32_t& reference, lua_State* L)
{
    if (reference == 0 || !L)
        return;
    luaL_unref(L, LUA_REGISTRYINDEX, reference);
    // Cleared so that a second release does nothing; Lua may already have given the freed number
    // to another value.
    reference = 0;
}
