#pragma once
// cLuaSystem: one Lua 5.1 state for one simulator with what the game keeps beside it: a
// private heap ("Trundle/Lua"), the pool of script-thread records and the scheduler's two
// handle sets.
//
// Init (threads, library mask, arena bytes): an arena of at least 1024 bytes becomes a private
// heap whose first block is the arena; the heap may grow to four times the arena (at least to
// 1 MiB), beyond that Lua reports out of memory (status 4). Smaller arenas allocate from the
// global allocator.
// Library mask bits: any bit opens base; 0x20 table, 0x04 string, 0x08 math, 0x10 debug.
// Package (0x40), io (0x02) and os (0x80) are never opened. Afterwards "debug", "loadstring",
// "dofile", "loadfile", "loadlib", "package", "module", "load" and "newproxy" are nil, string.dump is
// removed, "print" does nothing and "require" runs a script by resource name; the pattern
// functions of the string table are the bounded ones of LuaPatterns.h.
//
// Scripts load from source only: a chunk that begins with the bytecode signature (ESC "Lua")
// is refused with a syntax error.

#include "lua/ILuaSystem.h"
#include "lua/LuaThread.h"
#include "lua/LuaThreadBase.h"

#include "app/kernel/ObjectPool.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class GeneralAllocator;
namespace Zo::IO {
class IStream;
}

class cLuaSystem final : public cLuaThreadBase, public ILuaSystem
{
public:
    static constexpr uint32_t kLuaTypeId = 0x3681D755u;
    static constexpr uint32_t kMinimumArena = 1024;
    static constexpr uint32_t kGrowthFactor = 4;
    // The least the heap may grow to: a state with its libraries needs some 20 KiB, so a
    // small arena still gives a working state.
    static constexpr uint32_t kMinimumLimit = 1u << 20;
    static constexpr const char* kHeapName = "Trundle/Lua";
    static constexpr const char* kPoolTag = "Trundle/cObjectPoolT/cLuaThread";

    cLuaSystem();
    ~cLuaSystem() override;

    cLuaSystem* GetSystem() override { return this; }

    // False when the state cannot be made.
    bool Init(uint32_t threadCount, uint32_t libraryMask, uint32_t arenaBytes);
    // Shares the master's state and heap; builds an own thread pool.
    bool InitShared(uint32_t threadCount, uint32_t libraryMask, cLuaSystem& master);
    void Shutdown();
    // Kilobytes in use by the state.
    int32_t GetMemoryInUse() const;
    bool RunScript(const Zo::ResourceKey& key);
    // Runs every Lua script of the ten start-up groups, in order, then a full collection.
    void RunSimulatorScripts();
    // The simulator's namespace tables, in their fixed order.
    void RegisterSimulatorTables();
    // A simulator's start of scripting: the namespace tables, then the scripts.
    void RegisterSimulatorBindings();
    void CollectGarbage();

    GeneralAllocator* GetHeap() const { return mHeap; }
    cLuaSystem* GetMaster() const { return mMaster; }
    // Bytes Lua holds now.
    size_t GetBytesInUse() const { return mBytesInUse; }

    // ---- threads and the scheduler ----
    // A new record in state 1, or null when the pool is full.
    cLuaThread* CreateThread(bool ownGlobals);
    cLuaThread* FindThread(uint32_t handle) override;
    void DestroyThread(uint32_t handle);
    void ScheduleThread(uint32_t handle);
    // The handle of the first live thread in slot order, 0 for none.
    uint32_t GetFirstThread() const;
    // The scheduler, once per simulator tick.
    void Update();
    uint32_t GetResumeCounter() const { return mResumeCounter; }
    bool IsWaiting(uint32_t handle) const { return mWaiting.count(handle) != 0; }
    bool IsScheduling() const { return mScheduling; }

    // ---- ILuaSystem ----
    // Kind 0: a thread on the shared globals; any other kind: with globals of its own.
    cLuaThread* CreateThread(int32_t kind) override;
    bool CallNumberFunction(const char* table, const char* function, const int64_t* arguments, int32_t count,
                            double& result) override;
    bool CallTextNumberFunction(const char* table, const char* function, const char* const* texts, int32_t textCount,
                                const int64_t* integers, int32_t integerCount, double& result) override;

private:
    friend class cLuaThread;
    static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize);
    void ReleaseThreadRecord(uint32_t handle);

    GeneralAllocator* mHeap = nullptr;
    void* mArena = nullptr;
    size_t mArenaBytes = 0;
    size_t mBytesInUse = 0;
    size_t mByteLimit = 0; // 0: no limit
    bool mScheduling = false;
    cObjectPoolT mPool;
    std::vector<std::unique_ptr<cLuaThread>> mThreads; // by pool slot
    std::unordered_set<uint32_t> mWaiting;
    std::unordered_set<uint32_t> mReady;
    uint32_t mResumeCounter = 0;
    cLuaSystem* mMaster = nullptr;
};

// ---- script loading and running ----

// A reader of a record stream for lua_load, in pieces of at most kPieceSize bytes.
struct cScriptStreamReader
{
    static constexpr uint32_t kPieceSize = 512;
    Zo::IO::IStream* mStream = nullptr;
    uint32_t mSize = 0;
    uint32_t mPosition = 0;
    char mBuffer[kPieceSize];
    // The next piece (size in *size) or null when nothing is left.
    static const char* Read(lua_State* L, void* data, size_t* size);
};

// Loads a source chunk from memory under a chunk name; refuses bytecode. The Lua status.
int LoadScriptSource(lua_State* L, const char* text, size_t size, const char* chunkName);
// Loads a source chunk from the rest of a stream, in pieces of 512 bytes; refuses bytecode.
int LoadScriptStream(lua_State* L, Zo::IO::IStream* stream, const char* chunkName);
// The chunk name of a key: "%d-%d-%d" of type, group and instance (signed).
void ScriptChunkName(const Zo::ResourceKey& key, char (&out)[40]);
bool LoadScriptByKey(const Zo::ResourceKey& key, lua_State* L);
bool RunScriptByKey(const Zo::ResourceKey& key, lua_State* L);
// Calls the function below the nargs arguments on top of L with "_TRACEBACK" as the handler;
// reports an error; true on success.
bool PCallWithTraceback(int nargs, lua_State* L, int nresults);
// Writes "Lua: <message>" to the debugger output while alerts are on; pops the message.
void ReportLuaError(int status, lua_State* L);
// The title of an error status ("Lua Runtime Error" ...), or null for 0.
const char* LuaErrorTitle(int status);

// The program-wide stack of states executing Lua code (innermost last).
class cActiveLuaStates
{
public:
    static void Push(lua_State* L);
    static void Pop();
    static const std::vector<lua_State*>& Get();
};

// The crash report's section: "Current Lua callstack", then the innermost running state's
// frames ("%s(%d) : %s") or "All Lua threads yielded". Each line goes to write.
using CrashLineWriter = void (*)(const char* line, void* context);
void WriteLuaCallstackSection(CrashLineWriter write, void* context);
