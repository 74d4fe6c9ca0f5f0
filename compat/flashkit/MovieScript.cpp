/*
 * Runs a movie's Lua source in a state of its own and turns values into Lua's form and back as
 * calls cross the border. Load builds the state, takes out unwanted library functions, puts the
 * host's functions into a "movie" table and runs the source once; Call then runs global functions
 * the source left behind. Both go through Run, which arms the instruction hook, while Alloc counts
 * bytes over the state's whole life. Script calls to the host arrive in HostCall, which finds its
 * function by index, so functions must be added before Load.
 */
#include "compat/flashkit/MovieScript.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdlib>
#include <cstring>

namespace FlashKit {

namespace {

constexpr const char* kInstructionsSpent = "the instruction budget is spent";
constexpr const char* kMemorySpent = "the memory budget is spent";
constexpr int32_t kValueDepth = 8;

// Leaves exactly one value on the stack, whatever the kind, so callers can count on the stack's
// height. Tables go down as far as depth allows; a table below that becomes nil, which ends
// recursion. Both string kinds are pushed from mText.
void Push(lua_State* L, const cLoggedValue& value, int32_t depth)
{
    switch (value.mKind)
    {
    case kValueBoolean: lua_pushboolean(L, value.mBool ? 1 : 0); break;
    case kValueNumber: lua_pushnumber(L, value.mNumber); break;
    case kValueString:
    case kValueStringW: lua_pushlstring(L, value.mText.data(), value.mText.size()); break;
    case kValueArray:
    case kValueObject:
        if (depth <= 0)
        {
            lua_pushnil(L);
            break;
        }
        lua_createtable(L, int(value.mElements.size()), int(value.mMemberNames.size()));
        for (size_t i = 0; i < value.mElements.size(); ++i)
        {
            Push(L, value.mElements[i], depth - 1);
            // Lua's arrays start at 1: mElements[0] becomes t[1]. The table sits just below the
            // pushed value, hence -2; for the members below, key and value lie above it, hence -3.
            lua_rawseti(L, -2, int(i + 1));
        }
        for (size_t i = 0; i < value.mMemberNames.size() && i < value.mMemberValues.size(); ++i)
        {
            lua_pushlstring(L, value.mMemberNames[i].data(), value.mMemberNames[i].size());
            Push(L, value.mMemberValues[i], depth - 1);
            lua_rawset(L, -3);
        }
        break;
    default: lua_pushnil(L); break;
    }
}

// Copies a Lua value without changing the stack's height. With the default depth of 2, {a={b={}}}
// gives an object whose a is an object, but whose b is undefined; plain values are still read at
// depth 0. Functions, userdata and threads also come back as undefined.
cLoggedValue Read(lua_State* L, int index, int32_t depth = 2)
{
    switch (lua_type(L, index))
    {
    case LUA_TTABLE:
    {
        // A table is an object of its string-keyed fields (and an array of its 1..n part),
        // read raw: no metamethod runs.
        if (depth <= 0)
            return cLoggedValue::Undefined();
        // The pushes below move the top, so a relative index would soon mean another slot. With
        // five values on the stack, -1 becomes 5 and stays right.
        const int at = index > 0 ? index : lua_gettop(L) + index + 1;
        cLoggedValue object;
        object.mKind = kValueObject;
        const size_t length = lua_objlen(L, at);
        for (size_t i = 1; i <= length && i <= 256; ++i)
        {
            lua_rawgeti(L, at, int(i));
            object.mElements.push_back(Read(L, -1, depth - 1));
            lua_pop(L, 1);
        }
        lua_pushnil(L);
        size_t fields = 0;
        while (lua_next(L, at) != 0)
        {
            // Only true string keys are taken: lua_tolstring would turn a number key into a string
            // in place and confuse lua_next. Past 256 fields the walk goes on but keeps nothing.
            if (fields < 256 && lua_type(L, -2) == LUA_TSTRING)
            {
                size_t size = 0;
                const char* key = lua_tolstring(L, -2, &size);
                object.mMemberNames.emplace_back(key, size);
                object.mMemberValues.push_back(Read(L, -1, depth - 1));
                ++fields;
            }
            lua_pop(L, 1);
        }
        // {10, 20} is an array, {10, 20, x = 1} an object with two elements and one member, and an
        // empty table an object with nothing in it.
        if (!object.mElements.empty() && object.mMemberNames.empty())
            object.mKind = kValueArray;
        return object;
    }
    case LUA_TBOOLEAN: return cLoggedValue::Boolean(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER: return cLoggedValue::Number(lua_tonumber(L, index));
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return cLoggedValue::String(std::string(text, length));
    }
    case LUA_TNIL: return cLoggedValue::Null();
    default: return cLoggedValue::Undefined();
    }
}

int Refuse(lua_State* L)
{
    lua_pushstring(L, "not in a movie script");
    return lua_error(L);
}

} // namespace

cMovieScript::cMovieScript(int32_t instructions, size_t memory) : mInstructions(instructions), mMemoryLimit(memory) {}

cMovieScript::~cMovieScript()
{
    if (mpState)
        lua_close(mpState);
}

// The state's allocator, where the memory budget is kept. Only growth is refused: with a limit of
// 1000, 900 bytes in use and a block going from 100 to 250, the sum is 1050, so Lua gets null and
// raises its memory error. Shrinking and freeing pass, since Lua counts on them to succeed. The
// count changes only after realloc has worked, because a failed realloc leaves the old block as it
// was.
void* cMovieScript::Alloc(void* user, void* pointer, size_t oldSize, size_t newSize)
{
    auto* script = static_cast<cMovieScript*>(user);
    const size_t old = pointer ? oldSize : 0;
    if (newSize == 0)
    {
        std::free(pointer);
        script->mBytes -= std::min(old, script->mBytes);
        return nullptr;
    }
    if (newSize > old && script->mBytes - old + newSize > script->mMemoryLimit)
    {
        script->mOverMemory = true;
        return nullptr;
    }
    void* result = std::realloc(pointer, newSize);
    if (result)
        script->mBytes = script->mBytes - old + newSize;
    return result;
}

// Called by Lua when the count set in Run is used up. The text is raised bare, without the
// position luaL_error would add, because Run compares the whole message to recognise a spent
// budget.
void cMovieScript::Hook(lua_State* L, lua_Debug*)
{
    lua_pushstring(L, kInstructionsSpent);
    lua_error(L);
}

// The C function behind each movie.<name>. The closure carries the script and the function's
// position in mFunctions as upvalues, so one function serves them all. A false from the host
// becomes a Lua error in the script.
int cMovieScript::HostCall(lua_State* L)
{
    auto* script = static_cast<cMovieScript*>(lua_touserdata(L, lua_upvalueindex(1)));
    const size_t index = size_t(lua_tointeger(L, lua_upvalueindex(2)));
    // What the call holds lives in the script, not in this frame: a Lua error leaves it by a
    // long jump.
    script->mArguments.clear();
    script->mResults.clear();
    script->mError.clear();
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i)
        script->mArguments.push_back(Read(L, i));
    const bool ok = index < script->mFunctions.size() &&
                    script->mFunctions[index].second(script->mArguments, script->mResults, script->mError);
    if (!ok)
    {
        if (script->mError.empty())
            script->mError = "a movie function failed";
        lua_pushlstring(L, script->mError.data(), script->mError.size());
        return lua_error(L);
    }
    // Tables handed over come back with what the host set on them.
    for (int i = 1; i <= count && size_t(i - 1) < script->mArguments.size(); ++i)
    {
        const cLoggedValue& after = script->mArguments[size_t(i - 1)];
        if (!lua_istable(L, i) || (after.mKind != kValueObject && after.mKind != kValueArray))
            continue;
        for (size_t m = 0; m < after.mMemberNames.size() && m < after.mMemberValues.size(); ++m)
        {
            lua_pushlstring(L, after.mMemberNames[m].data(), after.mMemberNames[m].size());
            Push(L, after.mMemberValues[m], kValueDepth);
            lua_rawset(L, i);
        }
    }
    for (const cLoggedValue& result : script->mResults)
        Push(L, result, kValueDepth);
    return int(script->mResults.size());
}

// A function's position here is what its closure remembers. Of two functions with the same name
// the later wins, as Load writes both to the same field in order.
void cMovieScript::AddFunction(const std::string& name, cHostFunction function)
{
    mFunctions.emplace_back(name, std::move(function));
}

// Works once for a state: a source that fails to compile or run leaves the state in place, so a
// second Load is refused. Only when the state itself could not be set up is mpState cleared again.
bool cMovieScript::Load(const std::string& source, const std::string& chunkName)
{
    if (mpState)
    {
        mProblem = "the script was loaded before";
        return false;
    }
    mpState = lua_newstate(&cMovieScript::Alloc, this);
    if (!mpState)
    {
        mProblem = "no Lua state";
        return false;
    }
    lua_State* L = mpState;
    // The libraries open protected: a state out of memory cannot end the program.
    const auto open = [](lua_State* S) -> int {
        const luaL_Reg libraries[] = {{"", luaopen_base}, {LUA_TABLIBNAME, luaopen_table},
                                      {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}};
        for (const luaL_Reg& library : libraries)
        {
            lua_pushcfunction(S, library.func);
            lua_pushstring(S, library.name);
            lua_call(S, 1, 0);
        }
        // The count hook runs between Lua instructions, not inside a C function, so a long search
        // within one library call would not be cut short by the budget.
        for (const char* name : {"dofile", "loadfile", "load", "loadstring", "require", "module", "getfenv", "setfenv",
                                 "collectgarbage", "newproxy", "rawequal", "rawget", "rawset", "gcinfo"})
        {
            lua_pushnil(S);
            lua_setglobal(S, name);
        }
        lua_getglobal(S, "string");
        for (const char* name : {"rep", "find", "match", "gmatch", "gsub", "dump"})
        {
            lua_pushnil(S);
            lua_setfield(S, -2, name);
        }
        lua_pop(S, 1);
        // Strings' methods come from the string table too: the removed ones are gone there.
        auto* script = static_cast<cMovieScript*>(lua_touserdata(S, 1));
        lua_newtable(S);
        for (size_t i = 0; i < script->mFunctions.size(); ++i)
        {
            lua_pushlightuserdata(S, script);
            lua_pushinteger(S, lua_Integer(i));
            lua_pushcclosure(S, &cMovieScript::HostCall, 2);
            lua_setfield(S, -2, script->mFunctions[i].first.c_str());
        }
        lua_setglobal(S, "movie");
        lua_pushcfunction(S, &Refuse);
        lua_setglobal(S, "print");
        return 0;
    };
    if (lua_cpcall(L, open, this) != 0)
    {
        mProblem = "the script's state cannot be made";
        lua_close(L);
        mpState = nullptr;
        return false;
    }
    mOverMemory = false;
    // The "=" makes Lua show the chunk name as it stands in its messages.
    if (luaL_loadbuffer(L, source.data(), source.size(), ("=" + chunkName).c_str()) != 0)
    {
        mProblem = std::string("the script does not compile: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
        return false;
    }
    return Run(0, 0, "the script");
}

bool cMovieScript::HasFunction(const std::string& name) const
{
    if (!mpState)
        return false;
    lua_getglobal(mpState, name.c_str());
    const bool found = lua_isfunction(mpState, -1);
    lua_pop(mpState, 1);
    return found;
}

// Expects the function and its arguments on the stack. On success the results stay there for the
// caller; on failure the message is popped and goes to mProblem. Setting the hook restarts its
// count, and it is taken off again before the outcome is looked at.
bool cMovieScript::Run(int arguments, int results, const std::string& what)
{
    lua_State* L = mpState;
    mOverMemory = false;
    lua_sethook(L, &cMovieScript::Hook, LUA_MASKCOUNT, mInstructions);
    const int status = lua_pcall(L, arguments, results, 0);
    lua_sethook(L, nullptr, 0, 0);
    if (status == 0)
        return true;
    const char* message = lua_tostring(L, -1);
    // The text is copied because the pointer belongs to a Lua string that may be collected once
    // popped. An error value that is neither string nor number gives null here.
    std::string text = message ? message : "an error without a message";
    // A script may catch the memory error with pcall and then fail with a text of its own; the
    // flag set in Alloc still names the budget as the cause.
    if (status == LUA_ERRMEM || mOverMemory)
        text = kMemorySpent;
    if (text == kInstructionsSpent || text == kMemorySpent)
        ++mBudgetStops;
    if (const size_t feed = text.find('\n'); feed != std::string::npos)
        text.resize(feed);
    mProblem = what + ": " + text;
    lua_pop(L, 1);
    // What the failed call made is given back before the next one.
    lua_gc(L, LUA_GCCOLLECT, 0);
    return false;
}

bool cMovieScript::Call(const std::string& name, const std::vector<cLoggedValue>& arguments, cLoggedValue* result)
{
    if (result)
        *result = cLoggedValue::Undefined();
    if (!mpState)
    {
        mProblem = name + ": no script";
        return false;
    }
    lua_State* L = mpState;
    if (!lua_checkstack(L, int(arguments.size()) + 4))
    {
        mProblem = name + ": too many arguments";
        return false;
    }
    lua_getglobal(L, name.c_str());
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        mProblem = name + ": no such function";
        return false;
    }
    lua_pop(L, 1);
    // The arguments are pushed and the function called under the budgets: pushing may run out
    // of memory as well.
    struct cCall
    {
        const std::string* mName;
        const std::vector<cLoggedValue>* mArguments;
    } call{&name, &arguments};
    // Runs inside Run's protected call, where a Lua error leaves by a long jump; so it keeps only
    // raw pointers and makes no object with a destructor. The cCall it reads lives in Call's
    // frame, which outlasts the run.
    const auto trampoline = [](lua_State* S) -> int {
        const auto* c = static_cast<const cCall*>(lua_touserdata(S, 1));
        lua_settop(S, 0);
        luaL_checkstack(S, int(c->mArguments->size()) + 2, "too many arguments");
        lua_getglobal(S, c->mName->c_str());
        for (const cLoggedValue& argument : *c->mArguments)
            Push(S, argument, kValueDepth);
        lua_call(S, int(c->mArguments->size()), 1);
        return 1;
    };
    lua_pushcfunction(L, trampoline);
    lua_pushlightuserdata(L, &call);
    if (!Run(1, 1, name))
        return false;
    if (result)
        *result = Read(L, -1);
    lua_pop(L, 1);
    return true;
}

} // namespace FlashKit
