/*
 * Gives scripts access to the AI side of game objects: combat state, targets, aggro, team, owner,
 * stealth, abilities and behavior. A call resolves its object argument to a live object, then
 * reads or writes the object itself, its agent blackboard, or its ability and behavior data. A
 * missing object or component is not a Lua error: setters do nothing, and getters push a default
 * or return no result at all, depending on the entry. Changes to team and owner are also passed to
 * navigation, which keeps settings that depend on the object.
 */
#include "lua/bindings/GameObjectAIBindings.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/AgentAggro.h"
#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/navigation/IObjectNavigation.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/Targeting.h"
#include "lua/LuaBindings.h"
#include "lua/LuaObjectArguments.h"
#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/globaldata/TarnGlobalData.h"

extern "C" {
#include <lua.h>
}

namespace {

constexpr const char* kUnknownAggroSource = "<unknown>";
constexpr uint32_t kScriptAggroReaction = 1;

// Null for a missing object as well as for an object without a blackboard, so one test in the
// caller covers both.
cAgentBlackboard* Blackboard(lua_State* L, int index)
{
    cGameObject* object = GetObjectFromArgument(L, index);
    return object ? object->mAgentBlackboard : nullptr;
}

// Keeps the low eight bits, the width of a team number here: 257 becomes 1 and -1 becomes 255.
uint8_t TeamArgument(lua_State* L, int index)
{
    return uint8_t(uint32_t(LuaToInt32(L, index)) & 0xFFu);
}

// Call it after the object's fields have changed, because navigation receives just the object and
// has to read the new values from it. Without a simulator or navigation nothing happens.
void UpdateMover(cGameObject& object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (IObjectNavigation* navigation = simulator ? simulator->GetNavigation() : nullptr)
        navigation->UpdateNavMoverSettings(object);
}

int IsInCombat(lua_State* L)
{
    const cAgentBlackboard* blackboard = Blackboard(L, 1);
    // Returns no result instead of false, so a script sees nil for an object that has no
    // blackboard.
    if (!blackboard)
        return 0;
    lua_pushboolean(L, blackboard->mbInCombat);
    return 1;
}

int GetNPCRank(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    OV::tAssetReader<OV::NonPlayerClass> npc(object ? object->mNpcClass : nullptr);
    // An object without a readable non-player class reports rank 1, so this value alone does not
    // prove that the object is an NPC.
    lua_pushinteger(L, npc.Get() ? npc.Get()->mNpcRank : 1);
    return 1;
}

int GetNPCType(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    OV::tAssetReader<OV::NonPlayerClass> npc(object ? object->mNpcClass : nullptr);
    // Here the default is -1, unlike the rank's default of 1.
    lua_pushinteger(L, npc.Get() ? npc.Get()->mNPCType : -1);
    return 1;
}

int GetCreatureType(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    int32_t type = 0;
    if (object) {
        OV::tAssetReader<OV::PlayerClass> player(object->mPlayerClass);
        OV::tAssetReader<OV::NonPlayerClass> npc(object->mNpcClass);
        // The player class takes precedence when both classes can be read. With neither, or
        // without an object, the type stays 0.
        if (player.Get())
            type = player.Get()->mCreatureType;
        else if (npc.Get())
            type = npc.Get()->mCreatureType;
    }
    lua_pushinteger(L, type);
    return 1;
}

int GetTargetID(lua_State* L)
{
    const cAgentBlackboard* blackboard = Blackboard(L, 1);
    // A missing blackboard and an empty target both give handle 0.
    return PushHandle(L, blackboard ? blackboard->mTarget : 0);
}

int SetTargetID(lua_State* L)
{
    if (cAgentBlackboard* blackboard = Blackboard(L, 1))
        blackboard->mTarget = GetHandleFromArgument(L, 2);
    return 0;
}

// Argument 1 is a team number, not an object; the target is argument 2. A target that does not
// resolve is passed on as null, and the targeting rule decides the answer.
int ValidateHostileTarget(lua_State* L)
{
    const cGameObject* target = GetObjectFromArgument(L, 2);
    lua_pushboolean(L, Gameplay::IsValidHostileTarget(TeamArgument(L, 1), target, false));
    return 1;
}

int ValidateFriendlyTarget(lua_State* L)
{
    const cGameObject* target = GetObjectFromArgument(L, 2);
    lua_pushboolean(L, Gameplay::IsValidFriendlyTarget(TeamArgument(L, 1), target, false));
    return 1;
}

// Takes the object that gains the aggro, the object it is aimed at, an amount and an optional
// reason text. The first two must exist, and the first needs a blackboard.
int AddAggroForObject(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    const cGameObject* other = GetObjectFromArgument(L, 2);
    if (!object || !other || !object->mAgentBlackboard)
        return 0;
    // The reason may be left out or may be a value that is not text; both give null here and are
    // replaced by the fixed text below.
    const char* reason = lua_gettop(L) >= 4 ? lua_tostring(L, 4) : nullptr;
    AddAggro(*object->mAgentBlackboard, other->mHandle, float(lua_tonumber(L, 3)), kScriptAggroReaction,
             reason ? reason : kUnknownAggroSource);
    return 0;
}

int GetAggroForObject(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const float aggro = object && object->mAgentBlackboard ? GetAggro(*object->mAgentBlackboard, object->mHandle) : 0.0f;
    lua_pushnumber(L, aggro);
    return 1;
}

int AlertObject(lua_State* L)
{
    if (cAgentBlackboard* blackboard = Blackboard(L, 1))
        AlertAgent(*blackboard, GetHandleFromArgument(L, 2));
    return 0;
}

int OverrideFirstAggro(lua_State* L)
{
    if (cAgentBlackboard* blackboard = Blackboard(L, 1))
        blackboard->mFirstAggroOverride = GetHandleFromArgument(L, 2);
    return 0;
}

// The suffix in the name keeps this binding apart from the IgnoreFirstAggro it calls; scripts
// still see the name without the suffix.
int IgnoreFirstAggroBinding(lua_State* L)
{
    if (cAgentBlackboard* blackboard = Blackboard(L, 1))
        IgnoreFirstAggro(*blackboard);
    return 0;
}

int GetTeam(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    // No result for a missing object, so a script does not mistake it for team 0.
    if (!object)
        return 0;
    lua_pushinteger(L, object->mTeam);
    return 1;
}

int SetTeam(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    // The team is stored before the two refreshes, since both take the object alone and would
    // otherwise work from the old team.
    object->mTeam = TeamArgument(L, 2);
    UpdateMover(*object);
    RefreshObjectTriggerVolume(*object);
    return 0;
}

int GetOwnerID(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    return object ? PushHandle(L, object->mOwnerID) : 0;
}

int SetOwnerID(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    // As with the team, the new owner has to be stored before navigation is updated. The trigger
    // volume is not refreshed here.
    object->mOwnerID = GetHandleFromArgument(L, 2);
    UpdateMover(*object);
    return 0;
}

int SetAggroDelegate(lua_State* L)
{
    if (cAgentBlackboard* blackboard = Blackboard(L, 1))
        blackboard->mAggroDelegate = GetHandleFromArgument(L, 2);
    return 0;
}

int GetAggroDelegate(lua_State* L)
{
    const cAgentBlackboard* blackboard = Blackboard(L, 1);
    return blackboard ? PushHandle(L, blackboard->mAggroDelegate) : 0;
}

int IsStimulusActive(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    cBehaviorTreeData* data = object ? cBehaviorTreeData::Of(*object) : nullptr;
    bool found = false;
    if (data) {
        const uint32_t maskA = uint32_t(LuaToInt32(L, 2));
        // Widens the 32-bit mask to 64 bits with its sign, as converting a signed number would.
        // Mask 1 stays 1, while 0x80000000 becomes 0xFFFFFFFF80000000. Without this step a
        // script's negative number would search with the upper half clear.
        const uint32_t maskB = (maskA & 0x80000000u) ? 0xFFFFFFFFu : 0u;
        found = data->FindStimulus(uint64_t(maskA) | (uint64_t(maskB) << 32)) != nullptr;
    }
    lua_pushboolean(L, found);
    return 1;
}

int IsModifierActive(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const cAbilityDataContainer* container = object ? cAbilityDataContainer::Of(*object) : nullptr;
    lua_pushboolean(L, container && container->RunsAbility(GetHandleFromArgument(L, 2)));
    return 1;
}

// True when the object's current ability instance is a channelled one, has not been asked to end,
// and its script thread still exists and is pending. If a link in that chain is missing, the
// answer is false.
int IsChanneling(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const cAbilityDataContainer* container = object ? cAbilityDataContainer::Of(*object) : nullptr;
    const cAbilityInstanceData* instance =
        container ? cAbilityInstanceData::Find(container->mAIAbilityHolder) : nullptr;
    bool channeling = false;
    if (instance && instance->mAbility && instance->mAbility->mChannelled && !instance->mEndRequested) {
        // The thread is searched for in the system that runs the calling script, reached through
        // the caller's own thread base. An instance without a thread handle skips the search.
        cLuaThreadBase* base = GetLuaThreadBase(L);
        cLuaSystem* lua = base ? base->GetSystem() : nullptr;
        cLuaThread* thread = lua && instance->mThread ? lua->FindThread(instance->mThread) : nullptr;
        channeling = thread && thread->IsPending();
    }
    lua_pushboolean(L, channeling);
    return 1;
}

int GetIsStealthed(lua_State* L)
{
    const cAgentBlackboard* blackboard = Blackboard(L, 1);
    lua_pushboolean(L, blackboard && blackboard->mStealthType != 0);
    return 1;
}

int SetStealthType(lua_State* L)
{
    if (cAgentBlackboard* blackboard = Blackboard(L, 1))
        blackboard->mStealthType = uint8_t(LuaToInt32(L, 2));
    return 0;
}

// Reports the byte SetIsTargetable writes (and the blackboard's targetable test reads), not
// the stealth type.
int GetIsTargetable(lua_State* L)
{
    const cAgentBlackboard* blackboard = Blackboard(L, 1);
    lua_pushboolean(L, blackboard && blackboard->mbTargetable);
    return 1;
}

int SetIsTargetable(lua_State* L)
{
    if (cAgentBlackboard* blackboard = Blackboard(L, 1))
        blackboard->mbTargetable = lua_toboolean(L, 2) != 0;
    return 0;
}

// Walks from the brain's definition through its nodes to the phase of each node, then through the
// phase's gambits to their abilities, and stops at the first match. It looks at what the
// definition lists, not at what the agent is running. An object without a brain or a definition
// gives false.
bool BrainUsesDescriptor(const cGameObject& object, uint32_t mask)
{
    const cAgentBrain* brain = cAgentBrain::Of(object);
    OV::tAssetReader<OV::AIDefinition> reader(brain ? brain->mDefinition : nullptr);
    const OV::AIDefinition* definition = reader.Get();
    const OV::cAINode* nodes = definition ? definition->mAinode.Get() : nullptr;
    if (!nodes)
        return false;
    for (uint32_t i = 0; i < definition->mAinodeCount; ++i) {
        const OV::AssetSlot& slot = nodes[i].mpPhaseData;
        // An empty slot gives a null phase, and the node is then skipped, so one node without a
        // phase does not end the search.
        OV::tAssetReader<OV::Phase> phase(slot ? OV::AssetCatalog::AssetAt(slot.Offset()) : nullptr);
        const OV::cGambitDefinition* gambits = phase.Get() ? phase.Get()->mGambit.Get() : nullptr;
        if (!gambits)
            continue;
        for (uint32_t g = 0; g < phase.Get()->mGambitCount; ++g) {
            const OV::ability* ability = OV::TarnGlobalData::FindAbility(gambits[g].mAbilityKey.mInstance);
            // One shared bit is enough: mask 6 matches descriptors 4, since 6 & 4 = 4. A mask of 0
            // matches nothing. Ability keys that are not in the global data are passed over.
            if (ability && (ability->mDescriptors & mask) != 0)
                return true;
        }
    }
    return false;
}

int HasAbilityWithDescriptor(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    lua_pushboolean(L, object && BrainUsesDescriptor(*object, uint32_t(LuaToInt32(L, 2))));
    return 1;
}

// Marks both objects with the same value but does not record which object belongs to which. If
// either is missing, neither is marked.
int AddDependency(lua_State* L)
{
    cGameObject* a = GetObjectFromArgument(L, 1);
    cGameObject* b = GetObjectFromArgument(L, 2);
    if (a && b) {
        a->mDependency = 1;
        b->mDependency = 1;
    }
    return 0;
}

int MakeElite(lua_State*)
{
    return 0;
}

const cLuaNamespaceEntry kEntries[] = {
    {"IsInCombat", &IsInCombat},
    {"GetNPCRank", &GetNPCRank},
    {"GetNPCType", &GetNPCType},
    {"GetCreatureType", &GetCreatureType},
    {"GetTargetID", &GetTargetID},
    {"SetTargetID", &SetTargetID},
    {"ValidateHostileTarget", &ValidateHostileTarget},
    {"ValidateFriendlyTarget", &ValidateFriendlyTarget},
    {"AddAggroForObject", &AddAggroForObject},
    {"GetAggroForObject", &GetAggroForObject},
    {"AlertObject", &AlertObject},
    {"OverrideFirstAggro", &OverrideFirstAggro},
    {"IgnoreFirstAggro", &IgnoreFirstAggroBinding},
    {"GetTeam", &GetTeam},
    {"SetTeam", &SetTeam},
    {"GetOwnerID", &GetOwnerID},
    {"SetOwnerID", &SetOwnerID},
    {"SetAggroDelegate", &SetAggroDelegate},
    {"GetAggroDelegate", &GetAggroDelegate},
    {"IsStimulusActive", &IsStimulusActive},
    {"IsModifierActive", &IsModifierActive},
    {"IsChanneling", &IsChanneling},
    {"GetIsStealthed", &GetIsStealthed},
    {"SetStealthType", &SetStealthType},
    {"GetIsTargetable", &GetIsTargetable},
    {"SetIsTargetable", &SetIsTargetable},
    {"HasAbilityWithDescriptor", &HasAbilityWithDescriptor},
    {"AddDependency", &AddDependency},
    {"MakeElite", &MakeElite},
};

} // namespace

// The array is static, so the returned pointer stays valid for the life of the program. The count
// is optional, and the length follows the array when entries are added.
const cLuaNamespaceEntry* GameObjectAIEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(sizeof kEntries / sizeof kEntries[0]);
    return kEntries;
}

void AddGameObjectAINamespace()
{
    uint32_t count = 0;
    // Fills the count as well, so it has to come before the registration that uses it.
    const cLuaNamespaceEntry* entries = GameObjectAIEntries(&count);
    AddSimulatorNamespace("nGameObject", entries, count);
}
