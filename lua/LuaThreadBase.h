#pragma once
// cLuaThreadBase: what the Lua system and every script thread share. Each Lua state the layer
// makes is mapped to its base in a side table (the main state to the system, a coroutine to
// its thread record); the entry is erased before the state is let go. The calls from the game
// into scripts run on a base: on the system in the main state, on a thread in its coroutine,
// even while that coroutine is suspended.
//
// Value records carry arguments and results: a kind and a value. Kinds: 0 any (pushed as nil;
// read by the Lua type found: nil, boolean, number or handle; other types leave it), 1 nil, 2 float, 3 signed integer, 4 unsigned integer,
// 5 boolean, 6 handle or pointer (light userdata), 7 text; 8 and above are skipped.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

struct lua_State;
class cLuaSystem;
class cLuaThread;

struct cLuaValue
{
    enum : uint32_t
    {
        kAny = 0,
        kNil = 1,
        kFloat = 2,
        kInt = 3,
        kUInt = 4,
        kBool = 5,
        kPointer = 6,
        kText = 7,
    };
    uint32_t mKind = kAny;
    union
    {
        float mFloat;
        int32_t mInt;
        uint32_t mUInt;
        uint8_t mBool;
        void* mPointer;
        const char* mText;
    };
    cLuaValue() : mPointer(nullptr) {}
};

// A light userdata holding a 32-bit handle, and back.
inline void* HandleToLua(uint32_t handle) { return reinterpret_cast<void*>(uintptr_t(handle)); }
inline uint32_t HandleFromLua(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

// A Lua number as a 32-bit integer: NaN is 0, values beyond the 64-bit range are clamped, the
// rest truncated toward zero, and the low 32 bits kept.
int32_t LuaNumberToInt32(double value);
int32_t LuaToInt32(lua_State* L, int index);
// Pushes one argument record (nothing for kinds 8 and above); true when a value was pushed.
bool PushLuaValue(lua_State* L, const cLuaValue& value);
// Reads the value at index into a result record by the record's kind.
void ReadLuaValue(lua_State* L, int index, cLuaValue& value);

struct ResourceKeyBucketHash
{
    size_t operator()(const Zo::ResourceKey& key) const { return size_t(key.mInstance ^ key.mGroup); }
};

class cLuaThreadBase
{
public:
    // Fixed-message Lua error of every function that needs a thread record or a base.
    static constexpr const char* kNoBaseError = "No cLuaThreadBase associated with this Lua context!\n";

    cLuaThreadBase() = default;
    virtual ~cLuaThreadBase() = default;
    cLuaThreadBase(const cLuaThreadBase&) = delete;
    cLuaThreadBase& operator=(const cLuaThreadBase&) = delete;

    // The thread record behind this base; null for the system.
    virtual cLuaThread* AsThread() { return nullptr; }
    // The system whose main state this base runs in.
    virtual cLuaSystem* GetSystem() = 0;

    uint32_t GetHandle() const { return mHandle; }
    lua_State* GetState() const { return mState; }
    // The top of the context stack, 0 when it is empty.
    uint32_t GetContext() const { return mContextStack.empty() ? 0 : mContextStack.back(); }
    void PushContext(uint32_t value) { mContextStack.push_back(value); }
    void PopContext()
    {
        if (!mContextStack.empty())
            mContextStack.pop_back();
    }

    // Calls namespace[function] (or namespace[number]) with the arguments and reads the results
    // into the result records; false, with the records untouched, when the namespace is not a
    // table, the value is not a function or the call failed. The context stays pushed for the
    // length of the call.
    bool CallFunction(const char* nameSpace, const char* function, uint32_t context, const cLuaValue* arguments,
                      uint32_t argumentCount, cLuaValue* results, uint32_t resultCount);
    bool CallFunctionByNumber(const char* nameSpace, int32_t number, uint32_t context, const cLuaValue* arguments,
                              uint32_t argumentCount, cLuaValue* results, uint32_t resultCount);
    // The function a dotted path names from the globals ("a.b.c" is globals.a.b.c).
    bool CallFunctionByPath(const char* path, uint32_t context, const cLuaValue* arguments, uint32_t argumentCount,
                            cLuaValue* results, uint32_t resultCount);
    // The function a registry reference holds.
    bool CallFunctionByRef(int32_t reference, uint32_t context, const cLuaValue* arguments,
                           uint32_t argumentCount, cLuaValue* results, uint32_t resultCount);
    // Calls the function at the bottom of source's stack with every value above it; moves at
    // most resultCount results (every result when it is negative) back and returns how many (0
    // on failure or without room).
    int32_t CallFunctionFromState(lua_State* source, int32_t resultCount);
    // Whether namespace[name] (or namespace[number]) is a function; the stack is restored.
    bool HasFunction(const char* nameSpace, const char* name);
    bool HasFunction(const char* nameSpace, int32_t number);

    // Scripts a require already ran (consulted, never filled by this layer).
    std::unordered_set<Zo::ResourceKey, ResourceKeyBucketHash> mRequiredScripts;
    // While positive, registrations may replace an existing definition.
    int32_t mRedefinitionCounter = 0;

protected:
    // Pushes the value to call (the function) and returns true; on false the stack is as
    // before. Runs the lookups inside a protected call so that a failing metamethod stays a
    // failed call.
    bool CallPushed(int32_t top, const cLuaValue* arguments, uint32_t argumentCount, cLuaValue* results,
                    uint32_t resultCount);

    uint32_t mHandle = 0;
    lua_State* mState = nullptr;
    std::vector<uint32_t> mContextStack;
};

// The base stored for a state, or null (a state the layer did not make, or one torn down).
cLuaThreadBase* GetLuaThreadBase(lua_State* L);
void SetLuaThreadBase(lua_State* L, cLuaThreadBase* base);
void ForgetLuaThreadBase(lua_State* L);

// Registry references of script functions: of the function at index (false when it is not
// one), of the function a dotted path names, and the release (0 does nothing; sets it to 0).
bool GetLuaFunctionRef(int index, lua_State* L, int32_t& reference);
bool GetLuaFunctionRefByPath(const char* path, lua_State* L, int32_t& reference);
void ReleaseLuaFunctionRef(int32_t& reference, lua_State* L);
