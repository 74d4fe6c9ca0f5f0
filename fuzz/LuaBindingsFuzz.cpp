// Fuzz target: script text as data gives it, run as a script thread of a live server-mode match
// (the sample level with its physics, navigation and scripts; a hero for each of two players and
// two grunts, handed to the script as the globals hero1, hero2, grunt1 and grunt2), which then
// ticks a few frames under the run budget of FuzzLuaBudget.h. Every binding meets real objects,
// components and players with any arguments. The match lives across inputs: the objects an input
// made are destroyed after it, and the match is made afresh every kInputsPerMatch inputs.
//
// The match reads the build's data folder (<build>/Data) and the sample scripts of the source
// tree (the CMakeCache.txt of the build names it); QM_BUILD_DATA_DIR and QM_SOURCE_DIR override.
#include "FuzzLuaBudget.h"
#include "lua/IScriptSystem.h"
#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"
#include "gameplay/IObjectManager.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "testing/match/MatchSimulator.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What scripts leave on the match's creatures (modifiers, aggro, their own threads) makes its
// ticks slower input by input; a fresh match costs some 0.2 s.
constexpr uint32_t kInputsPerMatch = 32;
constexpr int kTicksPerInput = 4;
constexpr size_t kGrowthBudget = 1024 * 1024; // the match's own scripts run in the same state

// The build folder: the one above the folder of this program.
fs::path BuildFolder()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path().parent_path();
}

std::string SourceFolder(const fs::path& build)
{
    if (const char* given = std::getenv("QM_SOURCE_DIR"))
        return given;
    std::ifstream cache(build / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    return {};
}

struct cLiveMatch
{
    std::unique_ptr<Match::cMatchSimulator> mMatch;
    uint32_t mCreatures[4] = {};
    std::vector<uint32_t> mBaseline; // the objects of the settled match, sorted
};

std::vector<uint32_t> LiveObjects(Gameplay::IObjectManager& objects)
{
    std::vector<uint32_t> handles;
    int32_t index = objects.FirstIndex();
    while (cGameObject* object = objects.NextObject(index))
        handles.push_back(object->mHandle);
    std::sort(handles.begin(), handles.end());
    return handles;
}

// Destroys what the input's script made, so that every input meets the same few objects and a
// long run stays as fast as its first inputs.
void DestroyNewObjects(cLiveMatch& live)
{
    Gameplay::IObjectManager* objects = live.mMatch->Simulator()->GetOwner();
    if (!objects)
        return;
    for (uint32_t handle : LiveObjects(*objects))
        if (!std::binary_search(live.mBaseline.begin(), live.mBaseline.end(), handle))
            objects->DestroyObject(handle);
}

// A match with its four creatures, settled for a few frames; the program stops when none can be
// made (a target that fuzzes nothing would pass unseen).
std::unique_ptr<cLiveMatch> MakeMatch()
{
    const fs::path build = BuildFolder();
    Match::cMatchOptions options;
    const char* data = std::getenv("QM_BUILD_DATA_DIR");
    options.mDataDir = data ? std::string(data) : (build / "Data").string();
    options.mScriptDir = SourceFolder(build) + "/data/default/Scripts";
    auto live = std::make_unique<cLiveMatch>();
    live->mMatch = std::make_unique<Match::cMatchSimulator>(options);
    Match::cMatchSimulator& match = *live->mMatch;
    if (!match.Error().empty()) {
        std::fprintf(stderr, "lua_bindings: no match (%s; data %s, scripts %s)\n", match.Error().c_str(),
                     options.mDataDir.c_str(), options.mScriptDir.c_str());
        std::abort();
    }
    cGameObject* creatures[4] = {match.Spawn("Hero", 2.0f, 2.0f, 0), match.Spawn("Hero", 4.0f, 2.0f, 1),
                                 match.Spawn("Grunt", 2.0f, 6.0f, 255), match.Spawn("Grunt", 4.0f, 6.0f, 255)};
    for (int i = 0; i < 4; ++i)
        live->mCreatures[i] = creatures[i] ? creatures[i]->mHandle : 0;
    for (uint8_t i = 0; i < 2; ++i)
        if (cSimPlayer* player = match.Simulator()->FindPlayer(i))
            player->mCurrentCreatureId = live->mCreatures[i];
    match.Run(3);
    if (Gameplay::IObjectManager* objects = match.Simulator()->GetOwner())
        live->mBaseline = LiveObjects(*objects);
    return live;
}

cLiveMatch* gLive = nullptr;
uint32_t gInputs = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    if (!gLive || gInputs++ % kInputsPerMatch == kInputsPerMatch - 1) {
        delete gLive; // one match at a time
        gLive = MakeMatch().release();
        // Ended at exit before the statics the match made on its way (the asset catalog's) go,
        // which also removes its scratch copy of the data.
        static const bool ended = std::atexit([] {
            delete gLive;
            gLive = nullptr;
        }) == 0;
        (void)ended;
    }
    cLiveMatch* live = gLive;
    Match::cMatchSimulator& match = *live->mMatch;
    IScriptSystem* scripts = match.Simulator()->GetLuaSystem();
    cLuaSystem* lua = scripts ? scripts->FindLuaSystem() : nullptr;
    lua_State* L = lua ? lua->GetState() : nullptr;
    if (!L)
        std::abort();
    static const char* const kNames[4] = {"hero1", "hero2", "grunt1", "grunt2"};
    for (int i = 0; i < 4; ++i) {
        lua_pushlightuserdata(L, HandleToLua(live->mCreatures[i]));
        lua_setglobal(L, kNames[i]);
    }
    if (LoadScriptSource(L, reinterpret_cast<const char*>(data), size, "fuzz") != 0) {
        lua_settop(L, 0);
        return 0;
    }
    lua_setglobal(L, "nFuzzBody");
    cLuaThread* thread = lua->CreateThread(false);
    if (thread && thread->StartFunction("", "nFuzzBody", 0, nullptr, 0)) {
        const uint32_t handle = thread->GetHandle();
        lua_sethook(thread->GetState(), &fuzz::SpendLuaBudget, LUA_MASKCOUNT, fuzz::kLuaInstructionBudget);
        lua->ScheduleThread(handle);
        {
            const fuzz::cLuaRunBudget budget(L, kGrowthBudget);
            for (int tick = 0; tick < kTicksPerInput; ++tick)
                match.Tick();
        }
        if (lua->FindThread(handle))
            lua->DestroyThread(handle);
    }
    lua_pushnil(L);
    lua_setglobal(L, "nFuzzBody");
    lua_settop(L, 0);
    DestroyNewObjects(*live);
    match.ClearLog();
    lua->CollectGarbage();
    return 0;
}
