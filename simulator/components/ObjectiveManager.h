#pragma once
// The objective manager of a server-mode simulator: sends objective events to the objective
// and affix instances whose definitions handle their kind, answers whether every required
// objective is complete, and keeps the level's affix point ids.

#include <cstdint>
#include <unordered_set>

class cComponentDataStorage;

namespace OV {

struct cObjectiveEvent;

// A typed script argument or result: 2 an integer, 3 and 4 a number, 5 a boolean, 6 a light
// userdata (such as a handle), 7 a text; the value's 32 bits.
struct cScriptArgument
{
    uint32_t mKind;
    uint32_t mValue;
};

// The kinds the game rules post themselves: a modifier was applied (data: target, source,
// descriptors, debuff descriptors) and a heal was done (data 1 target, 2 the healer, 3 the
// amount as float bits).
inline constexpr uint32_t kObjectiveEventModifierApplied = 16;
inline constexpr uint32_t kObjectiveEventHealDone = 64;

inline constexpr uint32_t kScriptArgInteger = 2;
inline constexpr uint32_t kScriptArgNumber = 3;
inline constexpr uint32_t kScriptArgLightUserData = 6;

// The script threads of the instances (the Lua scripting layer implements it).
class IObjectiveScripts
{
public:
    virtual ~IObjectiveScripts() = default;
    virtual bool ThreadExists(uint32_t thread) = 0;
    // Calls, in the thread, the function under the integer key of the global table named by
    // tableName with instance current; false when there is no such function (nothing called).
    virtual bool CallTableFunction(uint32_t thread, const char* tableName, int32_t key, void* instance,
                                   const cScriptArgument* arguments, uint32_t argumentCount,
                                   cScriptArgument* results, uint32_t resultCount) = 0;
};

// Raises an event of the kind with the parameters on the current simulator's objective
// manager; nothing where objectives do not run (client mode, no simulator).
void PostObjectiveEvent(uint32_t kind, const uint32_t* parameters, uint32_t count);

class ObjectiveManager
{
public:
    static constexpr int32_t kEventFunctionKey = 2;
    static constexpr int32_t kStateFunctionKey = 3;
    static constexpr uint32_t kCompleteState = 4;

    ObjectiveManager(cComponentDataStorage& storage, IObjectiveScripts& scripts) : mStorage(storage), mScripts(scripts) {}

    // Hands the event to every objective, then every affix instance that handles its kind; 1.
    int32_t SendEvent(const cObjectiveEvent& event);
    // False for a stale handle, else SendEvent.
    bool SendEventByHandle(uint32_t handle);
    // Creates an event of the kind with the parameters (as many as fit), sends and frees it;
    // false, nothing sent, when no event could be created.
    bool RaiseEvent(uint32_t kind, const uint32_t* parameters, uint32_t count);

    bool AreRequiredObjectivesComplete();

    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    void AddAffixPoint(uint32_t id) { mAffixPoints.insert(id); }
    // Valid inserts the point (nothing when present), invalid removes it (nothing when absent).
    void SetAffixPointValidity(uint32_t id, bool valid)
    {
        if (valid)
            mAffixPoints.insert(id);
        else
            mAffixPoints.erase(id);
    }
    bool HasAffixPoint(uint32_t id) const { return mAffixPoints.count(id) != 0; }

private:
    cComponentDataStorage& mStorage;
    IObjectiveScripts& mScripts;
    uint8_t mEnabled = 0; // 0: no objectives to check
    std::unordered_set<uint32_t> mAffixPoints;
};

} // namespace OV
