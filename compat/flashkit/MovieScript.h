#pragma once
// A movie's script: Lua 5.1 in a state of the movie's own with the base functions (without
// files, loading of code or the environment of other functions), table, math and the string
// functions that cannot run long in C (format, sub, len, upper, lower, byte, char); no io, os,
// debug or package. Each call from the movie or the game runs under an instruction budget and
// the state as a whole under a memory budget; a call that spends either, or fails, ends with
// one line in the problem text and the state goes on for the next call.
//
// What the script reaches of its movie is a table "movie" of functions the host gives.

#include "compat/flashkit/KitLog.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace FlashKit {

class cMovieScript
{
public:
    static constexpr int32_t kDefaultInstructions = 200000;
    static constexpr size_t kDefaultMemory = 1 << 20;

    // A host function of the "movie" table: the call's arguments in (a table as an object of
    // its string-keyed fields, or an array), its results out; an error text makes the call
    // fail. A table argument gets the members the host leaves in its object.
    using cHostFunction =
        std::function<bool(std::vector<cLoggedValue>& arguments, std::vector<cLoggedValue>& results, std::string& error)>;

    explicit cMovieScript(int32_t instructions = kDefaultInstructions, size_t memory = kDefaultMemory);
    ~cMovieScript();
    cMovieScript(const cMovieScript&) = delete;
    cMovieScript& operator=(const cMovieScript&) = delete;

    // Adds movie.<name> (before Load).
    void AddFunction(const std::string& name, cHostFunction function);
    // Runs the movie's source once; false (with the line) when it does not compile or fails.
    bool Load(const std::string& source, const std::string& chunkName);
    // Whether the script defines a global function of the name.
    bool HasFunction(const std::string& name) const;
    // Calls the global function; false and one line when it is missing, fails or spends a
    // budget. The first result, when asked, comes back.
    bool Call(const std::string& name, const std::vector<cLoggedValue>& arguments, cLoggedValue* result = nullptr);

    // The last problem, one line ("SetPercent: the instruction budget is spent"); the count of
    // calls stopped by a budget.
    const std::string& Problem() const { return mProblem; }
    uint32_t BudgetStops() const { return mBudgetStops; }
    size_t BytesInUse() const { return mBytes; }

private:
    static void* Alloc(void* user, void* pointer, size_t oldSize, size_t newSize);
    static void Hook(lua_State* L, lua_Debug* debug);
    static int HostCall(lua_State* L);
    bool Run(int arguments, int results, const std::string& what);

    lua_State* mpState = nullptr;
    int32_t mInstructions;
    size_t mMemoryLimit;
    size_t mBytes = 0;
    bool mOverMemory = false;
    std::vector<std::pair<std::string, cHostFunction>> mFunctions;
    std::string mProblem;
    uint32_t mBudgetStops = 0;
    // A host call's values.
    std::vector<cLoggedValue> mArguments, mResults;
    std::string mError;
};

} // namespace FlashKit
