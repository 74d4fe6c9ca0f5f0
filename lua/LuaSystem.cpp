/*
 * Builds and tears down a Lua 5.1 state on a capped heap, and loads and runs script resources in
 * it. Init makes the state, opens the chosen libraries under protection and sizes the thread pool
 * through InitShared, which another system can also call to borrow a master's state. A script
 * passes from RunScriptByKey through LoadScriptByKey and LoadScriptStream to lua_load, and a load
 * or run error ends in ReportLuaError, which pops the message. Script runs are bracketed by Push
 * and Pop on one program-wide stack of states, which the crash section reads.
 */
#include "lua/LuaSystem.h"

#include "lua/LuaBindings.h"
#include "lua/LuaPatterns.h"
#include "lua/LuaThread.h"
#include "lua/ThreadDataBindings.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/trace/DebugOutput.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The ten groups whose Lua scripts a simulator runs at start, in order.
constexpr uint32_t kStartGroups[] = {0x3681D755u, 0xDA09176Bu, 0xFC0FF8F5u, 0xD2FCB262u, 0x7153BBB1u,
                                     0xD79FA88Cu, 0xC130A42Au, 0xB2A79C5Cu, 0xEE84D09Au, 0x24F78AA1u};

// Lua 5.1's lua_load picks its binary loader by this first byte alone, so testing one byte is
// enough to keep a chunk on the source path.
constexpr char kBytecodeSignature = '\033';
constexpr const char* kBytecodeRefused = "binary chunks are not loaded: scripts load from source";

// Once a panic function returns, Lua 5.1 ends the program with exit, so errors have to be caught
// by protected calls before they get here.
int NoPanic(lua_State*)
{
    return 0;
}

int NoPrint(lua_State*)
{
    return 0;
}

int LuaRequire(lua_State* L)
{
    cLuaThreadBase* base = GetLuaThreadBase(L);
    const int top = lua_gettop(L);
    if (top == 0 || !base)
    {
        lua_pushstring(L, cLuaThreadBase::kNoBaseError);
        return lua_error(L);
    }
    // The name is the last argument passed; a value that is neither text nor a number, or a name
    // that makes no key, gives false to the script instead of an error.
    const char* name = lua_tostring(L, top);
    Zo::ResourceKey key{};
    if (!name || !ResourceKeyFromNarrowString(key, name, 0, 0))
    {
        lua_pushboolean(L, 0);
        return 1;
    }
    // A key already in mRequiredScripts skips the run and still answers true.
    bool result = true;
    if (!base->mRequiredScripts.count(key))
        result = RunScriptByKey(key, base->GetState());
    lua_pushboolean(L, result ? 1 : 0);
    return 1;
}

struct cLibrary
{
    // A library opens when its mask shares a bit with the requested one. With 0x24, table (0x20)
    // and string (0x04) open, math (0x08) does not, and base opens because its mask has all bits
    // set.
    uint32_t mMask;
    const char* mName;
    lua_CFunction mOpen;
};

// Package (0x40), io (0x02) and os (0x80) are left out on purpose.
const cLibrary kLibraries[] = {
    {0xFFFFFFFFu, "", &luaopen_base}, {0x20u, LUA_TABLIBNAME, &luaopen_table},
    {0x04u, LUA_STRLIBNAME, &luaopen_string}, {0x08u, LUA_MATHLIBNAME, &luaopen_math},
    {0x10u, LUA_DBLIBNAME, &luaopen_debug},
};

// Reader of a memory chunk for lua_load.
struct cMemoryChunk
{
    const char* mText;
    // Doubles as the "not yet delivered" mark: ReadMemoryChunk zeroes it after handing the text
    // over, so the second call ends the chunk.
    size_t mSize;
};

const char* ReadMemoryChunk(lua_State*, void* data, size_t* size)
{
    auto* chunk = static_cast<cMemoryChunk*>(data);
    if (chunk->mSize == 0)
        return nullptr;
    *size = chunk->mSize;
    chunk->mSize = 0;
    return chunk->mText;
}

// The stream reader, with a first piece already read to check the signature.
struct cCheckedStream
{
    cScriptStreamReader* mReader;
    // Points into the reader's own buffer, so it must be handed to Lua before the next Read
    // overwrites it; null once delivered, or when the stream gave nothing.
    const char* mFirst;
    size_t mFirstSize;
};

const char* ReadCheckedStream(lua_State* L, void* data, size_t* size)
{
    auto* checked = static_cast<cCheckedStream*>(data);
    if (checked->mFirst)
    {
        const char* first = checked->mFirst;
        *size = checked->mFirstSize;
        checked->mFirst = nullptr;
        return first;
    }
    return cScriptStreamReader::Read(L, checked->mReader, size);
}

// Opens the libraries of the mask and takes the unsafe globals away (run by lua_cpcall).
int SetUpState(lua_State* L)
{
    // lua_cpcall passes its pointer as a light userdata at index 1, so the mask is read before the
    // stack is cleared.
    const uint32_t mask = *static_cast<const uint32_t*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (mask != 0)
    {
        for (const cLibrary& library : kLibraries)
        {
            if ((library.mMask & mask) == 0)
                continue;
            lua_pushcfunction(L, library.mOpen);
            lua_pushstring(L, library.mName);
            lua_call(L, 1, 0);
        }
    }
    lua_settop(L, 0);
    // "newproxy" goes too: a script's userdata with a failing finaliser would raise errors from
    // collections outside any protected call.
    for (const char* name :
         {"debug", "loadstring", "dofile", "loadfile", "loadlib", "package", "module", "load", "newproxy"})
    {
        lua_pushstring(L, name);
        lua_pushnil(L);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    // Without the string library this pushes nil, and both the removal of dump and the bounded
    // patterns are skipped.
    lua_getglobal(L, LUA_STRLIBNAME);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, "dump");
        lua_pushnil(L);
        lua_rawset(L, -3);
        // Patterns whose nesting and work are bounded, so a script cannot overflow the stack or
        // backtrack for minutes.
        LuaPatterns::Install(L);
    }
    lua_settop(L, 0);
    // These two come after the libraries because luaopen_base sets a print of its own, which would
    // otherwise replace this one.
    lua_pushcfunction(L, &NoPrint);
    lua_setglobal(L, "print");
    lua_pushcfunction(L, &LuaRequire);
    lua_setglobal(L, "require");
    return 0;
}

int CollectProtected(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// A function-local static, created on first use and shared by every system in the program.
std::vector<lua_State*>& ActiveStates()
{
    static std::vector<lua_State*> states;
    return states;
}

} // namespace

// ---- active states ----

void cActiveLuaStates::Push(lua_State* L)
{
    ActiveStates().push_back(L);
}

void cActiveLuaStates::Pop()
{
    if (!ActiveStates().empty())
        ActiveStates().pop_back();
}

const std::vector<lua_State*>& cActiveLuaStates::Get()
{
    return ActiveStates();
}

// ---- the system ----

cLuaSystem::cLuaSystem() = default;

cLuaSystem::~cLuaSystem()
{
    Shutdown();
}

// Lua's allocator callback: nsize 0 frees, a null ptr allocates, anything else resizes. It also
// keeps mBytesInUse, which the limit is checked against.
void* cLuaSystem::Alloc(void* ud, void* ptr, size_t osize, size_t nsize)
{
    auto* system = static_cast<cLuaSystem*>(ud);
    GeneralAllocator* heap = system->mHeap ? system->mHeap : Zo::GetGlobalAllocator();
    const size_t old = ptr ? osize : 0;
    if (nsize == 0)
    {
        if (ptr)
        {
            heap->Free(ptr);
            // Clamped so that the unsigned count stops at zero instead of wrapping.
            system->mBytesInUse -= std::min(old, system->mBytesInUse);
        }
        return nullptr;
    }
    // Only growth is tested, since Lua relies on shrinking a block to succeed. With a limit of
    // 1048576 and 1048000 in use, growing a block from 100 to 800 bytes would make 1048700, so
    // null is returned and the count stays as it was.
    if (system->mByteLimit != 0 && nsize > old && system->mBytesInUse - old + nsize > system->mByteLimit)
        return nullptr;
    void* result = ptr ? heap->Realloc(ptr, nsize, 0) : heap->Malloc(nsize, 0);
    if (result)
        system->mBytesInUse = system->mBytesInUse - old + nsize;
    return result;
}

bool cLuaSystem::Init(uint32_t threadCount, uint32_t libraryMask, uint32_t arenaBytes)
{
    if (mState)
        return false;
    mMaster = nullptr;
    if (arenaBytes >= kMinimumArena)
    {
        GeneralAllocator* global = Zo::GetGlobalAllocator();
        mArena = global ? global->Malloc(arenaBytes, 0) : nullptr;
        mArenaBytes = mArena ? arenaBytes : 0;
        mHeap = GeneralAllocator::CreateCustomHeap(nullptr, 0, mArena, mArenaBytes, false, false, kHeapName);
        // An arena of 65536 bytes gives 262144, which the minimum raises to 1048576; one of 524288
        // gives 2097152. The cast comes before the product so that a 64-bit build does not
        // multiply in 32 bits.
        mByteLimit = std::max(size_t(arenaBytes) * kGrowthFactor, size_t(kMinimumLimit));
    }
    // The heap and the limit must be set by now, because lua_newstate calls Alloc straight away
    // with this system as its user data.
    mState = lua_newstate(&cLuaSystem::Alloc, this);
    if (!mState)
    {
        Shutdown();
        return false;
    }
    lua_atpanic(mState, &NoPanic);
    // Everything that allocates runs protected: a failure leaves no state rather than ending
    // the program through the panic function.
    uint32_t mask = libraryMask;
    cActiveLuaStates::Push(mState);
    const int status = lua_cpcall(mState, &SetUpState, &mask);
    cActiveLuaStates::Pop();
    if (status != 0)
    {
        ReportLuaError(status, mState);
        Shutdown();
        return false;
    }
    lua_settop(mState, 0);
    SetLuaThreadBase(mState, this);
    // Passing itself as master skips the sharing branch, so only the pool and the record slots are
    // built.
    return InitShared(threadCount, libraryMask, *this);
}

// For a borrowed state the master must already be initialised and must stay up until this system
// has shut down, since releasing threads still uses that state.
bool cLuaSystem::InitShared(uint32_t threadCount, uint32_t, cLuaSystem& master)
{
    if (&master != this)
    {
        if (mState || !master.mState)
            return false;
        mMaster = &master;
        mState = master.mState;
    }
    const uint32_t count = std::min(std::max(threadCount, 1u), cObjectPoolT::kMaxCapacity);
    // The pool only hands out handles; the records themselves live in mThreads, which gets one
    // slot per pool entry so that a handle's low 16 bits can index it.
    if (!mPool.Init(sizeof(uint32_t), count, kPoolTag))
        return false;
    mThreads.clear();
    mThreads.resize(count);
    return true;
}

// The order matters: threads drop their registry references while the state exists, the state
// closes while its heap can still take blocks back, and the arena goes after the heap built in it.
// Each step tests its pointer, so a repeated call, as from the destructor, finds nothing left to
// do.
void cLuaSystem::Shutdown()
{
    for (size_t slot = 0; slot < mThreads.size(); ++slot)
    {
        if (cLuaThread* thread = mThreads[slot].get())
        {
            thread->ReleaseCoroutine();
            mThreads[slot].reset();
        }
    }
    mThreads.clear();
    mPool.Release();
    // A set mMaster marks a borrowed state, which only its owner may close.
    if (mState && !mMaster)
    {
        ForgetLuaThreadBase(mState);
        lua_gc(mState, LUA_GCCOLLECT, 0);
        lua_close(mState);
    }
    mState = nullptr;
    mMaster = nullptr;
    mContextStack.clear();
    mRequiredScripts.clear();
    mWaiting.clear();
    mReady.clear();
    if (mHeap)
        GeneralAllocator::DestroyCustomHeap(mHeap);
    mHeap = nullptr;
    if (mArena)
        Zo::GetGlobalAllocator()->Free(mArena);
    mArena = nullptr;
    mArenaBytes = 0;
    mBytesInUse = 0;
    mByteLimit = 0;
}

int32_t cLuaSystem::GetMemoryInUse() const
{
    return mState ? lua_gc(mState, LUA_GCCOUNT, 0) : 0;
}

bool cLuaSystem::RunScript(const Zo::ResourceKey& key)
{
    return mState && RunScriptByKey(key, mState);
}

void cLuaSystem::RunSimulatorScripts()
{
    ResourceManager* manager = GetResourceManager();
    if (!mState || !manager)
        return;
    // Keys are collected once and scanned per group, so the order of kStartGroups decides across
    // groups and the manager's order within one. A script that fails does not stop those after it.
    std::vector<Zo::ResourceKey> all;
    manager->GetUniqueKeys(&all, nullptr, nullptr);
    for (uint32_t group : kStartGroups)
        for (const Zo::ResourceKey& key : all)
            if (key.mType == kLuaTypeId && key.mGroup == group)
                RunScript(key);
    CollectGarbage();
}

void cLuaSystem::RegisterSimulatorTables()
{
    if (!mState)
        return;
    AddThreadDataNamespace();
    RegisterSimulatorNamespaces(mState);
}

void cLuaSystem::RegisterSimulatorBindings()
{
    if (!mState)
        return;
    // The tables come first so that start-up scripts find the namespaces from their first line.
    RegisterSimulatorTables();
    RunSimulatorScripts();
}

void cLuaSystem::CollectGarbage()
{
    // An error raised during the collection comes back as a status with its message on the stack,
    // which is popped unreported.
    if (mState && lua_cpcall(mState, &CollectProtected, nullptr) != 0)
        lua_pop(mState, 1);
}

// ---- loading and running ----

const char* cScriptStreamReader::Read(lua_State*, void* data, size_t* size)
{
    auto* reader = static_cast<cScriptStreamReader*>(data);
    if (!reader->mStream || reader->mPosition >= reader->mSize)
        return nullptr;
    // A stream of 1200 bytes arrives as pieces of 512, 512 and 176.
    const uint32_t want = std::min<uint32_t>(reader->mSize - reader->mPosition, kPieceSize);
    const uint32_t got = reader->mStream->Read(reader->mBuffer, want);
    if (got == 0 || got > want) // nothing more, or the read failed
    {
        // Moving to the end makes later calls return null too, so a failed read is not retried.
        reader->mPosition = reader->mSize;
        return nullptr;
    }
    reader->mPosition += got;
    *size = got;
    return reader->mBuffer;
}

void ScriptChunkName(const Zo::ResourceKey& key, char (&out)[40])
{
    // The longest result is three numbers of 11 characters and two dashes, 35 in all, which fits
    // the 40 with its terminator.
    std::snprintf(out, sizeof out, "%d-%d-%d", int32_t(key.mType), int32_t(key.mGroup), int32_t(key.mInstance));
}

int LoadScriptSource(lua_State* L, const char* text, size_t size, const char* chunkName)
{
    if (size > 0 && text[0] == kBytecodeSignature)
    {
        // The message is left on top just as lua_load leaves its own, so callers handle both
        // failures alike.
        lua_pushstring(L, kBytecodeRefused);
        return LUA_ERRSYNTAX;
    }
    cMemoryChunk chunk{text, size};
    return lua_load(L, &ReadMemoryChunk, &chunk, chunkName);
}

int LoadScriptStream(lua_State* L, Zo::IO::IStream* stream, const char* chunkName)
{
    auto reader = std::make_unique<cScriptStreamReader>();
    reader->mStream = stream;
    const uint32_t size = stream->GetSize();
    // An unknown size counts as 0, which loads as an empty chunk.
    reader->mSize = size == Zo::IO::kSizeTypeError ? 0 : size;
    reader->mPosition = 0;
    size_t firstSize = 0;
    const char* first = cScriptStreamReader::Read(L, reader.get(), &firstSize);
    if (first && firstSize > 0 && first[0] == kBytecodeSignature)
    {
        lua_pushstring(L, kBytecodeRefused);
        return LUA_ERRSYNTAX;
    }
    cCheckedStream checked{reader.get(), first, first ? firstSize : 0};
    return lua_load(L, &ReadCheckedStream, &checked, chunkName);
}

// Leaves the compiled function on the stack on success and nothing on failure, because
// ReportLuaError pops the message. The record is opened by the key the manager found, while the
// chunk is named after the key asked for.
bool LoadScriptByKey(const Zo::ResourceKey& key, lua_State* L)
{
    ResourceManager* manager = GetResourceManager();
    if (!L || !manager)
        return false;
    Zo::ResourceKey actual{};
    IDatabase* database = manager->FindRecordKey(key, &actual, nullptr);
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(actual, &record, 1, 3, true, nullptr) || !record)
        return false;
    char name[40];
    ScriptChunkName(key, name);
    int status = LUA_ERRFILE;
    if (Zo::IO::IStream* stream = record->GetStream())
        status = LoadScriptStream(L, stream, name);
    else
        lua_pushstring(L, "the script's record has no stream");
    record->Close();
    record->Release();
    ReportLuaError(status, L);
    return status == 0;
}

bool RunScriptByKey(const Zo::ResourceKey& key, lua_State* L)
{
    if (!L || !lua_checkstack(L, 3))
        return false;
    const int top = lua_gettop(L);
    bool ok = false;
    if (LoadScriptByKey(key, L))
    {
        lua_getglobal(L, "_TRACEBACK");
        lua_insert(L, -2);
        cActiveLuaStates::Push(L);
        // The handler was inserted under the chunk, so with no arguments it sits at -2.
        const int status = lua_pcall(L, 0, 0, -2);
        cActiveLuaStates::Pop();
        ReportLuaError(status, L);
        ok = status == 0;
    }
    lua_settop(L, top);
    return ok;
}

// The handler takes the function's slot. With the function at 5 and two arguments, top is 7 and
// handler is 5; the insert moves the function to 6 and the arguments to 7 and 8. After a failure
// the function, arguments, handler and message are all gone.
bool PCallWithTraceback(int nargs, lua_State* L, int nresults)
{
    // Debian's Lua keeps the state opaque, so a suspended coroutine keeps its status during the
    // call; Lua 5.1 runs the call on it all the same.
    const int handler = lua_gettop(L) - nargs;
    lua_getglobal(L, "_TRACEBACK");
    lua_insert(L, handler);
    cActiveLuaStates::Push(L);
    const int status = lua_pcall(L, nargs, nresults, handler);
    cActiveLuaStates::Pop();
    // Removed before reporting, which leaves the error message on top for ReportLuaError to read
    // and pop.
    lua_remove(L, handler);
    ReportLuaError(status, L);
    return status == 0;
}

const char* LuaErrorTitle(int status)
{
    switch (status)
    {
    case LUA_ERRRUN:
        return "Lua Runtime Error";
    case LUA_ERRSYNTAX:
        return "Lua Syntax Error";
    case LUA_ERRMEM:
        return "Lua Allocation Error";
    case LUA_ERRERR:
        return "Lua Unknown Error";
    case LUA_ERRFILE:
        return "Lua File-Related Error";
    default:
        return nullptr;
    }
}

// A status of 0 leaves the stack alone, so callers may pass every status through; with any other
// status the error value must be on top.
void ReportLuaError(int status, lua_State* L)
{
    if (status == 0 || !L)
        return;
    if (Zo::Trace::IsAssertDialogEnabled())
    {
        const char* message = lua_tostring(L, -1);
        std::string text = "Lua: ";
        text += message ? message : "(error object is not a string)";
        if (text.size() > 511)
            text.resize(511);
        Zo::Trace::OutputDebugString(text.c_str());
    }
    // The message goes whether or not it was written.
    lua_pop(L, 1);
}

void WriteLuaCallstackSection(CrashLineWriter write, void* context)
{
    write("Current Lua callstack", context);
    const std::vector<lua_State*>& states = cActiveLuaStates::Get();
    if (states.empty())
    {
        write("All Lua threads yielded", context);
        return;
    }
    lua_State* L = states.back();
    lua_Debug ar;
    // Level 0 is the function running at this moment, so the listing starts with its caller.
    for (int level = 1; lua_getstack(L, level, &ar); ++level)
    {
        if (!lua_getinfo(L, "Sln", &ar))
            continue;
        char line[512];
        std::snprintf(line, sizeof line, "%s(%d) : %s", ar.source ? ar.source : "unknown", ar.currentline,
                      ar.name ? ar.name : "unknown");
        write(line, context);
    }
}
