/*
 * Implements the script functions for abilities, modifiers and conditions. Most take their subject
 * from the context, the ability instance whose handle is on top of the calling base's context
 * stack, or from a handle passed as an argument; they then read or change that instance, its owner
 * or the owner's ability container. A missing object usually gives zero, false or no effect
 * instead of a Lua error. Changes to stacks, start time or the hold on the agent are also sent out
 * as a modifier update. AddAIScriptNamespaces registers the three entry tables.
 */
#include "lua/bindings/AIScriptBindings.h"
#include "lua/bindings/DefinitionRegistration.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityEvents.h"
#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/behavior/BuiltInBehaviorTrees.h"
#include "ai/behavior/Modifiers.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/level/AssetProperty.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/Targeting.h"
#include "lua/LuaBindings.h"
#include "lua/LuaObjectArguments.h"
#include "lua/LuaScriptValue.h"
#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Size of the handle array in PushModifierTable, and so the longest list a script gets.
constexpr int32_t kModifierMatchLimit = 32;
// The global under which a new modifier's thread finds the table passed to RequestModifier.
constexpr const char* kRequestParamsGlobal = "RequestModifierParams";

// ---- arguments and results ----

int PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int PushInt(lua_State* L, int32_t value)
{
    lua_pushinteger(L, value);
    return 1;
}

int PushNumber(lua_State* L, double value)
{
    lua_pushnumber(L, value);
    return 1;
}

uint64_t NowMs()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // Gives 0 when no simulator is current.
    return simulator ? simulator->GetTimeMs64() : 0;
}

cLuaThreadBase* Base(lua_State* L)
{
    return GetLuaThreadBase(L);
}

cLuaSystem* System(lua_State* L)
{
    cLuaThreadBase* base = Base(L);
    // Null for a coroutine that a script made itself, since such a state has no base.
    return base ? base->GetSystem() : nullptr;
}

// The calling thread's context instance; null without one.
cAbilityInstanceData* Context(lua_State* L)
{
    cLuaThreadBase* base = Base(L);
    // With an empty context stack the handle looked up is 0. The instance is found again by handle
    // on every call, so no pointer is held between script calls.
    return base ? cAbilityInstanceData::Find(base->GetContext()) : nullptr;
}

cAbilityInstanceData* InstanceArgument(lua_State* L, int index)
{
    return cAbilityInstanceData::Find(GetHandleFromArgument(L, index));
}

// The instance named by the argument when one is given, else the context.
cAbilityInstanceData* ArgumentOrContext(lua_State* L, int index)
{
    // The argument count decides, not the value: an explicit nil still counts as an argument, and
    // a handle that names nothing gives null and does not fall back to the context.
    return lua_gettop(L) >= index ? InstanceArgument(L, index) : Context(L);
}

cAbilityDataContainer* ContainerArgument(lua_State* L, int index)
{
    cGameObject* object = GetObjectFromArgument(L, index);
    return object ? cAbilityDataContainer::Of(*object) : nullptr;
}

// An event's data word; null for a missing event or an index outside 0..count-1.
uint32_t* EventWord(lua_State* L)
{
    cAbilityEvent* event = FindAbilityEvent(GetHandleFromArgument(L, 1));
    // Indexes start at 0 and are checked as signed first, so a negative one is refused before the
    // unsigned comparison.
    const int32_t index = LuaToInt32(L, 2);
    if (!event || !event->mValues || index < 0 || uint32_t(index) >= event->mValueCount)
        return nullptr;
    return &event->mValues[index];
}

void SendUpdated(const cAbilityInstanceData& instance)
{
    // The 64-bit start time travels as two words, low half first: 0x100000005 is sent as 5 and 1.
    nSimMessages::SendModifierUpdated(instance.mOwner, instance.mHandle, uint32_t(instance.mStartTime),
                                      uint32_t(instance.mStartTime >> 32), uint32_t(instance.mStackCount),
                                      instance.mHoldsAI != 0);
}

int32_t MaxStackCount(const cAbilityInstanceData& instance)
{
    // Ranks count from 1 and the array from 0. The instance must have an ability; both callers
    // test that first.
    return instance.mAbility->mMaxStackCount[Gameplay::ClampAbilityRank(instance.mRank) - 1];
}

// ---- shared entries ----

int GetAbilityID(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    return PushHandle(L, context && context->mAbility ? context->mAbility->mId : 0);
}

int GetAbilityInstanceID(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    return PushHandle(L, context ? context->mHandle : 0);
}

int GetAgentID(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    return PushHandle(L, context ? context->mOwner : 0);
}

int GetTargetID(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    return PushHandle(L, context ? context->mOther : 0);
}

// The registrar is a template argument because a namespace entry holds just a name and a plain
// function pointer, with no place for extra data.
template <void (*Register)(const OV::IDefinitionScriptSystem&, const char*, const OV::cScriptValue&)>
int RegisterDefinition(lua_State* L)
{
    return RegisterDefinitionFromLua(L, Register);
}

int MarkForDelete(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    // The first argument only gates the call: its object must exist and have an ability container.
    // The instance that ends is the one named by the second argument.
    if (object && cAbilityDataContainer::Of(*object))
        Gameplay::EndAbilityInstance(GetHandleFromArgument(L, 2));
    return 0;
}

int IsAbilityRunning(lua_State* L)
{
    // An instance counts as running for as long as its handle resolves.
    return PushBool(L, InstanceArgument(L, 1) != nullptr);
}

int GetRank(lua_State* L)
{
    const cAbilityInstanceData* instance = ArgumentOrContext(L, 1);
    return PushInt(L, instance ? instance->mRank : 0);
}

uint32_t DescriptorsArgument(lua_State* L)
{
    // A second argument replaces the descriptors of the context's ability, so a script can test
    // any mask it holds. Without either, the descriptors are 0.
    if (lua_gettop(L) >= 2)
        return uint32_t(LuaToInt32(L, 2));
    const cAbilityInstanceData* context = Context(L);
    return context && context->mAbility ? context->mAbility->mDescriptors : 0;
}

int CheckDescriptorsAllMatch(lua_State* L)
{
    const uint32_t mask = uint32_t(LuaToInt32(L, 1));
    return PushBool(L, Gameplay::HasAllFlags(DescriptorsArgument(L), mask));
}

int CheckDescriptorsAnyMatch(lua_State* L)
{
    const uint32_t mask = uint32_t(LuaToInt32(L, 1));
    return PushBool(L, Gameplay::HasAnyFlag(DescriptorsArgument(L), mask));
}

int CheckForModifierDescriptor(lua_State* L)
{
    const cAbilityDataContainer* container = ContainerArgument(L, 1);
    return PushBool(L, container && container->HasModifierWithDescriptor(uint32_t(LuaToInt32(L, 2))));
}

int CheckForModifierDebuffDescriptor(lua_State* L)
{
    const cAbilityDataContainer* container = ContainerArgument(L, 1);
    return PushBool(L, container && container->HasModifierWithDebuffDescriptor(uint32_t(LuaToInt32(L, 2))));
}

// ---- properties of the agent brain's references ----

struct cBrainReference
{
    // Together these address one gambit entry: a definition, a node in it, and an entry in that
    // node's phase. The index -1 means none. The definition is borrowed from a reader in the
    // calling function, so a reference must not outlive that reader.
    const OV::AIDefinition* mDefinition = nullptr;
    int32_t mNode = -1;
    int32_t mEntry = -1;
};

const OV::cAINode* ReferencedNode(const cBrainReference& reference)
{
    const OV::AIDefinition* definition = reference.mDefinition;
    const OV::cAINode* nodes = definition ? definition->mAinode.Get() : nullptr;
    // A null result makes both property getters push the integer 0.
    if (!nodes || reference.mNode < 0 || uint32_t(reference.mNode) >= definition->mAinodeCount)
        return nullptr;
    return &nodes[reference.mNode];
}

OV::cAsset* SlotAsset(const OV::AssetSlot& slot)
{
    return slot ? OV::AssetCatalog::AssetAt(slot.Offset()) : nullptr;
}

const OV::cAssetProperty* FindInList(const OV::cAssetPropertyList& list, uint32_t key)
{
    uint32_t count = 0;
    // Either search gives null both for an absent list and for an absent key, which is what lets
    // callers move on to the next source.
    const OV::cAssetProperty* properties = OV::AssetPropertiesOf(list, &count);
    return properties ? OV::FindAssetPropertyByKey(properties, count, key) : nullptr;
}

const OV::cAssetProperty* FindInVector(const uint8_t (&slot)[16], uint32_t key)
{
    uint32_t count = 0;
    const OV::cAssetProperty* properties = OV::PropertiesOf(slot, &count);
    return properties ? OV::FindAssetPropertyByKey(properties, count, key) : nullptr;
}

// Pushes the property by its type word; the integer 0 for none or another type.
int PushProperty(lua_State* L, const OV::cAssetProperty* property)
{
    if (!property)
        return PushInt(L, 0);
    // The value is copied out by bytes and read according to the property's own type word, so one
    // stored word can be a handle, a float or an integer.
    const OV::cStoredVariant value = OV::GetStoredValue(*property);
    uint32_t word = 0;
    std::memcpy(&word, value.mValue, sizeof word);
    switch (property->mType) {
    case OV::kPropertyTypeUInt32:
    case OV::kPropertyTypeGuid:
        return PushHandle(L, word);
    case OV::kPropertyTypeFloat: {
        float f = 0.0f;
        std::memcpy(&f, value.mValue, sizeof f);
        return PushNumber(L, f);
    }
    case OV::kPropertyTypeBool:
        return PushBool(L, value.mValue[0] != 0);
    case OV::kPropertyTypeChar: {
        // Text is read from the property itself, not from the word copied above. A stored type of
        // 0 means there is no text to read.
        const std::string text = value.mType != 0 ? std::string(OV::ReadFixedText(property->mValue)) : std::string();
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    }
    case OV::kPropertyTypeInt:
        return PushInt(L, int32_t(word));
    default:
        return PushInt(L, 0);
    }
}

// Ability form: the gambit entry's ability properties, then the named ability's own.
int PushAbilityProperty(lua_State* L, const cBrainReference& reference, uint32_t key)
{
    const OV::cAINode* node = ReferencedNode(reference);
    OV::tAssetReader<OV::Phase> phase(node ? SlotAsset(node->mpPhaseData) : nullptr);
    const OV::cGambitDefinition* gambits = phase.Get() ? phase.Get()->mGambit.Get() : nullptr;
    // There is no fallback here: the ability's key is stored in the gambit entry, so without a
    // valid entry there is nothing to look up.
    if (!gambits || reference.mEntry < 0 || uint32_t(reference.mEntry) >= phase.Get()->mGambitCount)
        return PushInt(L, 0);
    const OV::cGambitDefinition& gambit = gambits[reference.mEntry];
    // The entry's own properties win. If an entry sets a key that the ability also defines, the
    // entry's value is pushed and the ability's is not consulted.
    const OV::cAssetProperty* property = FindInList(gambit.mAbilityProps, key);
    if (!property)
        if (const OV::ability* ability = OV::TarnGlobalData::FindAbility(gambit.mAbilityKey.mInstance))
            property = FindInVector(ability->mProperties, key);
    return PushProperty(L, property);
}

// Condition form: the gambit entry's (or the node condition's) condition properties, then the
// named condition's own.
int PushConditionProperty(lua_State* L, const cBrainReference& reference, uint32_t key)
{
    const OV::cAINode* node = ReferencedNode(reference);
    if (!node)
        return PushInt(L, 0);
    // Will point into the phase or condition asset, so both readers below have to stay in scope
    // until the property is pushed.
    const OV::cAssetPropertyList* list = nullptr;
    uint32_t conditionId = 0;
    OV::tAssetReader<OV::Phase> phase(SlotAsset(node->mpPhaseData));
    OV::tAssetReader<OV::Condition> condition(SlotAsset(node->mpConditionData));
    const OV::cGambitDefinition* gambits = phase.Get() ? phase.Get()->mGambit.Get() : nullptr;
    // A valid gambit entry takes precedence over the node's own condition, and the list and id are
    // taken from the same source. With neither, the list stays null and the id 0.
    if (gambits && reference.mEntry >= 0 && uint32_t(reference.mEntry) < phase.Get()->mGambitCount) {
        list = &gambits[reference.mEntry].mConditionProps;
        conditionId = gambits[reference.mEntry].mConditionKey.mInstance;
    } else if (condition.Get()) {
        list = &condition.Get()->mConditionProps;
        conditionId = condition.Get()->mConditionKey.mInstance;
    }
    const OV::cAssetProperty* property = list ? FindInList(*list, key) : nullptr;
    if (!property)
        if (const OV::cAICondition* record = OV::TarnGlobalData::FindCondition(conditionId))
            property = FindInVector(record->mProperties, key);
    return PushProperty(L, property);
}

uint32_t PropertyKey(lua_State* L, int index)
{
    const char* name = lua_tostring(L, index);
    // The hash ignores case, so "Range" and "range" give the same key.
    return name ? Zo::StdC::FNV1HashString8NoCase(name) : 0;
}

int GetAbilityProperty(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    // The type test is strict: a number is refused even though lua_tostring would convert it.
    // Failure pushes the integer 0, which a script cannot tell from a stored 0.
    if (!context || lua_type(L, 1) != LUA_TSTRING)
        return PushInt(L, 0);
    // Uses the request kept in the instance, whose three words are the definition's asset slot,
    // the node and the gambit entry. The result therefore does not depend on where the agent's
    // brain is now.
    OV::tAssetReader<OV::AIDefinition> definition(OV::AssetCatalog::AssetAt(context->mBrainRequest[0]));
    cBrainReference reference{definition.Get(), int32_t(context->mBrainRequest[1]), int32_t(context->mBrainRequest[2])};
    return PushAbilityProperty(L, reference, PropertyKey(L, 1));
}

int GetConditionProperty(lua_State* L)
{
    const cGameObject* agent = GetObjectFromArgument(L, 1);
    const cAgentBrain* brain = agent ? cAgentBrain::Of(*agent) : nullptr;
    if (!brain || lua_type(L, 2) != LUA_TSTRING)
        return PushInt(L, 0);
    // Unlike GetAbilityProperty, this reads the brain's current node and entry, so the same call
    // can give another value once the brain moves on.
    OV::tAssetReader<OV::AIDefinition> definition(brain->mDefinitionRef);
    cBrainReference reference{definition.Get(), brain->mCurrentNode, brain->mSecondNode};
    return PushConditionProperty(L, reference, PropertyKey(L, 2));
}

int CallFunctionInContext(lua_State* L)
{
    if (lua_gettop(L) < 2 || !lua_isfunction(L, 2))
        return 0;
    const cAbilityInstanceData* instance = InstanceArgument(L, 1);
    cLuaSystem* lua = System(L);
    // The function runs in the instance's own coroutine, so it sees that thread's context and
    // globals and not the caller's.
    cLuaThread* thread = instance && lua && instance->mThread ? lua->FindThread(instance->mThread) : nullptr;
    if (!thread)
        return 0;
    // CallFunctionFromState expects the function at the bottom of the stack. A call with
    // (instance, f, 1, 2) becomes f, 1, 2.
    lua_remove(L, 1);
    // -1 asks for every result, and the returned count tells Lua how many values were moved back.
    // It is 0 if the call failed or the instance's thread is the caller itself.
    return thread->CallFunctionFromState(L, -1);
}

int PreloadAsset(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    const char* type = lua_tostring(L, 2);
    OV::cAsset* asset = name ? OV::AssetCatalog::BindAssetName(name) : nullptr;
    const uint32_t slot = OV::AssetCatalog::SlotOf(asset);
    // A missing type is replaced by a literal, so the preload call does not receive null. The same
    // is done for modifiers and animations.
    OV::PreloadAsset(type ? type : "", slot);
    return PushHandle(L, slot);
}

int PreloadModifier(lua_State* L)
{
    const uint32_t id = GetHandleFromArgument(L, 1);
    const char* type = lua_tostring(L, 2);
    OV::PreloadModifier(type ? type : "", id);
    return PushHandle(L, id);
}

int PreloadAnimation(lua_State* L)
{
    uint32_t id = 0;
    // Light userdata is taken as a ready id; anything else is read as a name and hashed without
    // regard to case. Both forms return the id, so a script can keep it and skip the hashing next
    // time.
    if (lua_islightuserdata(L, 1)) {
        id = HandleFromLua(lua_touserdata(L, 1));
    } else {
        const char* text = lua_tostring(L, 1);
        id = Zo::StdC::FNV1HashString8NoCase(text ? text : "");
    }
    const char* type = lua_tostring(L, 2);
    OV::PreloadAnimation(type ? type : "", id);
    return PushHandle(L, id);
}

// ---- nAbility ----

int GetAbilityNamespace(lua_State* L)
{
    const cAbilityInstanceData* instance = lua_gettop(L) >= 1 ? InstanceArgument(L, 1) : nullptr;
    if (!instance || !instance->mAbility)
        return 0;
    // One byte longer than the stored field, which leaves room for the terminator when the name
    // fills the field completely.
    char text[sizeof instance->mAbility->mNamespace + 1];
    OV::TerminatedFixedText(instance->mAbility->mNamespace, text);
    lua_pushstring(L, text);
    return 1;
}

int GetTargetPosition(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    // Three numbers are pushed even without a context, so a script can assign x, y and z from one
    // call.
    for (int i = 0; i < 3; ++i)
        lua_pushnumber(L, context ? context->mPoint[i] : 0.0f);
    return 3;
}

int BindAgent(lua_State* L)
{
    cAbilityInstanceData* context = Context(L);
    // Acts only when the flag changes, so repeated calls send one update. ReleaseAgent mirrors
    // this.
    if (context && !context->mHoldsAI) {
        context->mHoldsAI = 1;
        SendUpdated(*context);
    }
    return 0;
}

int ReleaseAgent(lua_State* L)
{
    cAbilityInstanceData* context = Context(L);
    if (context && context->mHoldsAI) {
        context->mHoldsAI = 0;
        SendUpdated(*context);
    }
    return 0;
}

int CreateAbilityEventBinding(lua_State* L)
{
    cAbilityEvent* event = CreateAbilityEvent(uint32_t(LuaToInt32(L, 1)));
    return PushHandle(L, event ? event->mHandle : 0);
}

int SendAbilityEventBinding(lua_State* L)
{
    cAbilityEvent* event = FindAbilityEvent(GetHandleFromArgument(L, 1));
    cGameObject* object = GetObjectFromArgument(L, 2);
    // Nothing is sent unless the receiver exists and has an ability container; the event is then
    // left as it was.
    if (event && object && cAbilityDataContainer::Of(*object))
        SendAbilityEvent(event, object->mHandle);
    return 0;
}

int DestroyAbilityEvent(lua_State* L)
{
    ReleaseAbilityEvent(GetHandleFromArgument(L, 1));
    return 0;
}

int SetAbilityEventIntData(lua_State* L)
{
    // Event words carry no type. Integers, floats and handles share them, so the receiver must
    // read a word with the getter that matches the setter.
    if (uint32_t* word = EventWord(L))
        *word = uint32_t(LuaToInt32(L, 3));
    return 0;
}

int GetAbilityEventIntData(lua_State* L)
{
    const uint32_t* word = EventWord(L);
    return PushInt(L, word ? int32_t(*word) : 0);
}

int SetAbilityEventFloatData(lua_State* L)
{
    if (uint32_t* word = EventWord(L)) {
        const float value = float(lua_tonumber(L, 3));
        // Keeps the float's bits instead of converting it to an integer.
        std::memcpy(word, &value, sizeof value);
    }
    return 0;
}

int GetAbilityEventFloatData(lua_State* L)
{
    float value = 0.0f;
    if (const uint32_t* word = EventWord(L))
        std::memcpy(&value, word, sizeof value);
    return PushNumber(L, value);
}

int SetAbilityEventGUIDData(lua_State* L)
{
    if (uint32_t* word = EventWord(L))
        *word = GetHandleFromArgument(L, 3);
    return 0;
}

int GetAbilityEventGUIDData(lua_State* L)
{
    const uint32_t* word = EventWord(L);
    return PushHandle(L, word ? *word : 0);
}

int GetAbilityEventType(lua_State* L)
{
    const cAbilityEvent* event = FindAbilityEvent(GetHandleFromArgument(L, 1));
    return PushInt(L, event ? int32_t(event->mType) : 0);
}

int RequestAbility(lua_State* L)
{
    const int n = lua_gettop(L);
    // Missing coordinates read as 0, because lua_tonumber gives 0 for an absent argument. A call
    // with three arguments therefore requests the point (0, 0, 0) at rank 1 and slot 0.
    const float point[3] = {float(lua_tonumber(L, 4)), float(lua_tonumber(L, 5)), float(lua_tonumber(L, 6))};
    const int32_t rank = n >= 7 ? LuaToInt32(L, 7) : 1;
    // Cut to 8 bits: 256 becomes 0 and -1 becomes 255.
    const uint8_t slot = n >= 8 ? uint8_t(LuaToInt32(L, 8)) : 0;
    Gameplay::RequestAbility(GetHandleFromArgument(L, 1), GetHandleFromArgument(L, 2), GetHandleFromArgument(L, 3),
                             point, rank, slot);
    return 0;
}

int IsControlledByAbility(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const cBehaviorTreeData* data = object ? cBehaviorTreeData::Of(*object) : nullptr;
    // Both tests are needed: some behaviour must be running, and its current action must be the
    // one that uses an ability.
    return PushBool(L, data && data->mRunState.mRunningId != kBehaviorNone &&
                           data->mRunState.mRunningActionId == kUseAbilityActionId);
}

int IsAbilityInRange(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    const cGameObject* owner = context ? cGameSimulator::FindCurrentObject(context->mOwner) : nullptr;
    // Required by the call below; its value is not passed to the script.
    bool targetInRange = false;
    return PushBool(L, owner && context->mAbility &&
                           Gameplay::IsAbilityInRange(*context->mAbility, *owner, context->mOther, context->mPoint,
                                                      context->mRank, targetInRange));
}

int IsAbilityAbleToHit(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    const cGameObject* owner = context ? cGameSimulator::FindCurrentObject(context->mOwner) : nullptr;
    // A missing owner or ability ends the check with false. A missing target does not: null is
    // passed on together with the instance's point.
    if (!owner || !context->mAbility)
        return PushBool(L, false);
    const cGameObject* target = cGameSimulator::FindCurrentObject(context->mOther);
    return PushBool(L, Gameplay::IsAbleToHit(*context->mAbility, *owner, target, context->mPoint, context->mRank));
}

int GetAgentAttributeSnapshot(lua_State* L)
{
    const cAbilityInstanceData* instance = ArgumentOrContext(L, 1);
    // Gives 0 for a modifier instance; GetInitiatorAttributeSnapshot is the counterpart for those.
    return PushHandle(L, instance && instance->mKind == kInstanceAbility ? instance->mSnapshot : 0);
}

int RetakeAgentSnapshot(lua_State* L)
{
    cAbilityInstanceData* instance = lua_gettop(L) >= 1 ? InstanceArgument(L, 2) : Context(L);
    const cGameObject* owner = instance ? cGameSimulator::FindCurrentObject(instance->mOwner) : nullptr;
    if (!owner)
        return PushHandle(L, 0);
    // The old snapshot is removed first and its handle is always overwritten below, so the
    // instance does not keep a handle to a removed snapshot. If none can be taken, it holds 0.
    Gameplay::RemoveAttributeSnapshot(instance->mSnapshot);
    const cAttributeSnapshot* snapshot =
        Gameplay::TakeAttributeSnapshot(*owner, instance->mAbility ? instance->mAbility->mId : 0);
    instance->mSnapshot = snapshot ? snapshot->mHandle : 0;
    return PushHandle(L, instance->mSnapshot);
}

int PayCooldownAndMana(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    // Abilities with any other cooldown type return here, with neither mana nor cooldown touched.
    if (!context || !context->mAbility || context->mAbility->mCooldownType != 2)
        return 0;
    cGameObject* owner = cGameSimulator::FindCurrentObject(context->mOwner);
    if (!owner || Gameplay::IsNoCostPlayer(owner))
        return 0;
    const OV::ability& ability = *context->mAbility;
    const uint64_t now = NowMs();
    cAbilityDataContainer* container = cAbilityDataContainer::Of(*owner);
    if (container) {
        // Overdrive skips the ability's own cooldown only; the global cooldown and the mana cost
        // below still apply.
        if (!Gameplay::IsOverdriveActive(owner))
            container->StartCooldown(ability, Gameplay::FindAttributeSnapshot(context->mSnapshot), context->mRank,
                                     now > context->mStartTime ? now - context->mStartTime : 0);
        if (ability.mNoGlobalCooldown)
            container->ClearGlobalCooldown();
        else
            container->ExtendGlobalCooldown(context->mStartTime);
    }
    const float mana = Gameplay::GetManaPoints(owner) - Gameplay::GetAbilityManaCost(ability, *owner, context->mRank);
    // Mana stops at 0: with 30 points and a cost of 50, the owner ends at 0 and the ability is not
    // refused.
    Gameplay::SetManaPoints(owner, std::max(0.0f, mana));
    if (container) {
        // Read back after the steps above, so the message carries the cooldown as actually stored.
        // An end at 12000 with now at 10000 sends 2000; without an entry, now stands in for the
        // end and 0 is sent.
        const auto entry = container->mCooldowns.find(ability.mId);
        const uint64_t end = entry != container->mCooldowns.end() ? entry->second : now;
        nSimMessages::SendCooldownUpdate(owner->mHandle, ability.mId, int64_t(end) - int64_t(now), now,
                                         container->mGlobalCooldownEnd, owner->mPlayerIdx);
    }
    return 0;
}

int ResetAbilityCooldown(lua_State* L)
{
    // Needs exactly four arguments: object, ability, snapshot and rank. Any other count does
    // nothing.
    if (lua_gettop(L) != 4)
        return 0;
    if (cAbilityDataContainer* container = ContainerArgument(L, 1))
        container->StartCooldownById(GetHandleFromArgument(L, 2),
                                     Gameplay::FindAttributeSnapshot(GetHandleFromArgument(L, 3)), LuaToInt32(L, 4));
    return 0;
}

int AddCooldownTime(lua_State* L)
{
    if (lua_gettop(L) != 3)
        return 0;
    if (cAbilityDataContainer* container = ContainerArgument(L, 1))
        container->AddCooldownTime(GetHandleFromArgument(L, 2), int64_t(std::llround(lua_tonumber(L, 3) * 1000.0)));
    return 0;
}

int RemoveCooldownTime(lua_State* L)
{
    cAbilityDataContainer* container = ContainerArgument(L, 1);
    if (!container)
        return 0;
    // With a second argument one ability's cooldown is cleared; without it, all of the object's.
    if (lua_gettop(L) >= 2) {
        container->ClearCooldown(GetHandleFromArgument(L, 2));
        return 0;
    }
    // The ids are copied first because ClearCooldown may change the map, and erasing during the
    // walk would invalidate the iterator.
    std::vector<uint32_t> ids;
    for (const auto& entry : container->mCooldowns)
        ids.push_back(entry.first);
    for (uint32_t id : ids)
        container->ClearCooldown(id);
    return 0;
}

int ScaleCooldownTime(lua_State* L)
{
    cAbilityDataContainer* container = ContainerArgument(L, 1);
    if (!container)
        return 0;
    const float scale = float(lua_tonumber(L, 2));
    // The scale comes before the optional ability id here, so the id is the third argument and not
    // the second as in RemoveCooldownTime.
    if (lua_gettop(L) >= 3) {
        container->ScaleCooldown(GetHandleFromArgument(L, 3), scale);
        return 0;
    }
    // Copied for the same reason as in RemoveCooldownTime: the map is not walked while its entries
    // are being changed.
    std::vector<uint32_t> ids;
    for (const auto& entry : container->mCooldowns)
        ids.push_back(entry.first);
    for (uint32_t id : ids)
        container->ScaleCooldown(id, scale);
    return 0;
}

int TargetInRangeAtStart(lua_State* L)
{
    const cAbilityInstanceData* instance = ArgumentOrContext(L, 1);
    return PushBool(L, instance && instance->mCallerOption != 0);
}

int GetAnimationSequenceIndex(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    return PushInt(L, context ? context->mAnimationIndex : 0);
}

int PlayAnimationSequence(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    cGameObject* owner = context ? cGameSimulator::FindCurrentObject(context->mOwner) : nullptr;
    if (!owner || !context->mAbility)
        return 0;
    const OV::ability& ability = *context->mAbility;
    const uint32_t state = Gameplay::GetAbilityWarmupData(ability, context->mOwner, context->mOther, context->mPoint,
                                                          context->mRank, context->mAnimationIndex);
    float speed = 1.0f;
    const cAttributeSnapshot* snapshot = Gameplay::FindAttributeSnapshot(context->mSnapshot);
    // Attack speed affects basic attacks only. Other abilities, and instances without a snapshot,
    // play at speed 1.
    if (snapshot && Gameplay::HasAnyFlag(ability.mDescriptors, Gameplay::kAbilityBasicAttack)) {
        // The scale is the share taken off the attack's length: 0.2 leaves 0.8 and plays at 1.25
        // times the speed. A scale of 1 or more would divide by zero or go negative, so the speed
        // becomes 0.
        const float divisor = 1.0f - snapshot->mValues[kAttribute_AttackSpeedScale];
        speed = divisor > 0.0f ? 1.0f / divisor : 0.0f;
    }
    const uint64_t now = NowMs();
    // State and time are kept on the owner as well as sent, and both use the same clock reading.
    owner->mLastAnimationState = state;
    owner->mLastAnimationPlayTimeMs = now;
    nSimMessages::SendSetAnimationState(owner->mHandle, state, uint32_t(now), uint32_t(now >> 32), false, speed,
                                        context->mPlayerSlot);
    return 0;
}

// ---- nModifier ----

struct cRequestParameters
{
    // Lives on RequestModifier's C++ stack and reaches the callback as a plain pointer, so it is
    // valid only while that request runs. The caller's Lua stack must still hold the arguments.
    lua_State* mCaller;
    int mCount; // arguments of the call
};

// Passed to ApplyModifier as a callback to fill in the new instance. Extra arguments arrive either
// as one table, placed in the globals of the instance's thread, or as plain numbers, placed in its
// script slots.
void ApplyRequestParameters(cAbilityInstanceData& instance, void* data)
{
    const auto& request = *static_cast<const cRequestParameters*>(data);
    lua_State* L = request.mCaller;
    // The first five arguments are agent, initiator, ability, snapshot and rank; parameters begin
    // at the sixth.
    if (request.mCount <= 5)
        return;
    if (lua_istable(L, 6)) {
        cLuaSystem* lua = System(L);
        cLuaThread* thread = lua && instance.mThread ? lua->FindThread(instance.mThread) : nullptr;
        // The thread must have globals of its own, or the table would land in globals shared with
        // other scripts. It must also differ from the caller, because lua_xmove works between two
        // states.
        if (!thread || !thread->HasOwnGlobals() || !thread->GetState() || thread->GetState() == L)
            return;
        lua_State* T = thread->GetState();
        if (!lua_checkstack(T, 2))
            return;
        lua_pushvalue(L, request.mCount);
        // Moves a reference and not a copy of the table, so later changes by the caller are
        // visible to the modifier. lua_setfield then pops it from the thread's stack.
        lua_xmove(L, T, 1);
        lua_setfield(T, LUA_GLOBALSINDEX, kRequestParamsGlobal);
        return;
    }
    // Argument 6 goes to slot 0 and argument 8 to slot 2; arguments beyond the last slot are
    // ignored. Values are stored as float bits, the form GetFloatProperty reads.
    for (int i = 6; i <= request.mCount && uint32_t(i - 6) < kInstanceScriptSlots; ++i) {
        const float value = float(lua_tonumber(L, i));
        std::memcpy(&instance.mScriptSlots[i - 6], &value, sizeof value);
    }
}

int RequestModifier(lua_State* L)
{
    const int n = lua_gettop(L);
    const uint32_t agent = GetHandleFromArgument(L, 1);
    const uint32_t initiator = GetHandleFromArgument(L, 2);
    const uint32_t abilityId = GetHandleFromArgument(L, 3);
    const uint32_t snapshot = n >= 4 ? GetHandleFromArgument(L, 4) : 0;
    // An explicit rank comes first, then the rank of the calling instance, so a modifier inherits
    // the rank of the ability that requests it. Rank 1 is left for callers with neither.
    int32_t rank = 1;
    if (n >= 5)
        rank = LuaToInt32(L, 5);
    else if (const cAbilityInstanceData* context = Context(L))
        rank = context->mRank;
    cRequestParameters request{L, n};
    const uint32_t handle =
        Gameplay::ApplyModifier(abilityId, agent, initiator, snapshot, rank, 0, &ApplyRequestParameters, &request);
    return PushHandle(L, handle);
}

int GetFirstModifierByGUID(lua_State* L)
{
    const cAbilityDataContainer* container = ContainerArgument(L, 1);
    std::vector<uint32_t> found;
    if (container)
        container->GetModifierInstancesOf(GetHandleFromArgument(L, 2), found);
    // Several instances of the same modifier may run; the one the container lists first is
    // returned, and 0 stands for none.
    return PushHandle(L, found.empty() ? 0 : found.front());
}

int AgentHasModifierMatchingGUID(lua_State* L)
{
    const cAbilityDataContainer* container = ContainerArgument(L, 1);
    return PushBool(L, container && container->RunsAbility(GetHandleFromArgument(L, 2)));
}

int SetInitiatorID(lua_State* L)
{
    if (cAbilityInstanceData* instance = InstanceArgument(L, 1))
        instance->mOther = GetHandleFromArgument(L, 2);
    return 0;
}

int GetInitiatorID(lua_State* L)
{
    const cAbilityInstanceData* instance = InstanceArgument(L, 1);
    return PushHandle(L, instance ? instance->mOther : 0);
}

int ResetDuration(lua_State* L)
{
    cAbilityInstanceData* instance = ArgumentOrContext(L, 1);
    if (!instance)
        return 0;
    // Moving the start to now gives the instance its full duration again, since the remaining time
    // is computed from the start. The update carries the new start time.
    instance->mStartTime = NowMs();
    SendUpdated(*instance);
    return 0;
}

int IncrementStackCount(lua_State* L)
{
    cAbilityInstanceData* context = Context(L);
    // At the maximum the count stays as it is, no update is sent and the script gets false.
    if (!context || !context->mAbility || context->mStackCount >= MaxStackCount(*context))
        return PushBool(L, false);
    ++context->mStackCount;
    SendUpdated(*context);
    return PushBool(L, true);
}

int SetStackCount(lua_State* L)
{
    cAbilityInstanceData* context = Context(L);
    if (!context || !context->mAbility)
        return 0;
    const int32_t given = LuaToInt32(L, 1);
    const int32_t old = context->mStackCount;
    // Capped at the maximum for the instance's rank: with a maximum of 5, a request for 8 stores
    // 5.
    context->mStackCount = std::min(given, MaxStackCount(*context));
    if (given != old)
        SendUpdated(*context);
    return 0;
}

int GetMyStackCount(lua_State* L)
{
    const cAbilityInstanceData* context = Context(L);
    return PushInt(L, context ? context->mStackCount : 0);
}

int GetStackCount(lua_State* L)
{
    // Exactly one argument selects another instance; any other count uses the context.
    const cAbilityInstanceData* instance = lua_gettop(L) == 1 ? InstanceArgument(L, 1) : Context(L);
    return PushInt(L, instance ? instance->mStackCount : 0);
}

int GetFloatProperty(lua_State* L)
{
    const cAbilityInstanceData* instance = InstanceArgument(L, 1);
    const int32_t index = LuaToInt32(L, 2);
    float value = 0.0f;
    // Slots count from 0. An index out of range or an unknown instance gives 0.0.
    if (instance && index >= 0 && uint32_t(index) < kInstanceScriptSlots)
        std::memcpy(&value, &instance->mScriptSlots[index], sizeof value);
    return PushNumber(L, value);
}

int PushModifierTable(lua_State* L, bool debuff)
{
    const cAbilityDataContainer* container = ContainerArgument(L, 1);
    // Returns no value at all here, so the script gets nil, whereas an object without matches
    // gives an empty table.
    if (!container)
        return 0;
    const uint32_t mask = uint32_t(LuaToInt32(L, 2));
    uint32_t handles[kModifierMatchLimit] = {};
    const int32_t n = debuff ? container->GetModifiersWithDebuffDescriptor(mask, handles, kModifierMatchLimit)
                             : container->GetModifiersWithDescriptor(mask, handles, kModifierMatchLimit);
    // The count only presizes the table; a negative one is raised to 0, because it would not be a
    // valid size.
    lua_createtable(L, std::max(0, n), 0);
    // Also bounded by the array's size, so the loop stays inside it whatever count came back. C++
    // index 0 becomes Lua index 1, which lets scripts use ipairs and the length operator.
    for (int32_t i = 0; i < n && i < kModifierMatchLimit; ++i) {
        lua_pushlightuserdata(L, HandleToLua(handles[i]));
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int GetModifiersMatchingDescriptor(lua_State* L)
{
    return PushModifierTable(L, false);
}

int GetModifiersMatchingDebuffDescriptor(lua_State* L)
{
    return PushModifierTable(L, true);
}

int GetModifierGUID(lua_State* L)
{
    const cAbilityInstanceData* instance = InstanceArgument(L, 1);
    return PushHandle(L, instance && instance->mAbility ? instance->mAbility->mId : 0);
}

int GetDuration(lua_State* L)
{
    const cAbilityInstanceData* instance = ArgumentOrContext(L, 1);
    // Stored in milliseconds, given to scripts in seconds: 2500 becomes 2.5.
    return PushNumber(L, instance ? double(instance->mDurationMs) * 0.001 : 0.0);
}

int GetRemainingDuration(lua_State* L)
{
    const cAbilityInstanceData* instance = ArgumentOrContext(L, 1);
    if (!instance)
        return PushNumber(L, 0.0);
    // 32-bit millisecond arithmetic, read as signed so that a past end gives 0.
    const int32_t left = int32_t(instance->mDurationMs + uint32_t(instance->mStartTime) - uint32_t(NowMs()));
    // With a start of 10000 and a duration of 5000, now at 12000 leaves 3000 and gives 3.0; now at
    // 16000 leaves -1000 and gives 0.
    return PushNumber(L, double(std::max(0, left)) * 0.001);
}

int GetInitiatorAttributeSnapshot(lua_State* L)
{
    const cAbilityInstanceData* instance = ArgumentOrContext(L, 1);
    // Gives 0 for an ability instance, whose snapshot GetAgentAttributeSnapshot returns.
    return PushHandle(L, instance && instance->mKind == kInstanceModifier ? instance->mSnapshot : 0);
}

// Scripts see the text names, which may differ from the C++ ones. Several functions are listed in
// more than one table, so a change to one of them reaches each namespace that names it.
const cLuaNamespaceEntry kAbilityEntries[] = {
    {"GetAbilityID", &GetAbilityID},
    {"GetAbilityInstanceID", &GetAbilityInstanceID},
    {"GetAbilityNamespace", &GetAbilityNamespace},
    {"GetAgentID", &GetAgentID},
    {"GetTargetID", &GetTargetID},
    {"GetTargetPosition", &GetTargetPosition},
    {"RegisterAbility", &RegisterDefinition<&OV::RegisterAbility>},
    {"MarkForDelete", &MarkForDelete},
    {"BindAgent", &BindAgent},
    {"ReleaseAgent", &ReleaseAgent},
    {"CreateAbilityEvent", &CreateAbilityEventBinding},
    {"SendAbilityEvent", &SendAbilityEventBinding},
    {"DestroyAbilityEvent", &DestroyAbilityEvent},
    {"SetAbilityEventIntData", &SetAbilityEventIntData},
    {"GetAbilityEventIntData", &GetAbilityEventIntData},
    {"SetAbilityEventFloatData", &SetAbilityEventFloatData},
    {"GetAbilityEventFloatData", &GetAbilityEventFloatData},
    {"SetAbilityEventGUIDData", &SetAbilityEventGUIDData},
    {"GetAbilityEventGUIDData", &GetAbilityEventGUIDData},
    {"GetAbilityEventType", &GetAbilityEventType},
    {"RequestAbility", &RequestAbility},
    {"IsAbilityRunning", &IsAbilityRunning},
    {"IsControlledByAbility", &IsControlledByAbility},
    {"GetRank", &GetRank},
    {"CheckDescriptors_AllMatch", &CheckDescriptorsAllMatch},
    {"CheckDescriptors_AnyMatch", &CheckDescriptorsAnyMatch},
    {"CheckForModifierDescriptor", &CheckForModifierDescriptor},
    {"CheckForModifierDebuffDescriptor", &CheckForModifierDebuffDescriptor},
    {"IsAbilityInRange", &IsAbilityInRange},
    {"IsAbilityAbleToHit", &IsAbilityAbleToHit},
    {"GetAgentAttributeSnapshot", &GetAgentAttributeSnapshot},
    {"RetakeAgentSnapshot", &RetakeAgentSnapshot},
    {"PayCooldownAndMana", &PayCooldownAndMana},
    {"ResetAbilityCooldown", &ResetAbilityCooldown},
    {"AddCooldownTime", &AddCooldownTime},
    {"RemoveCooldownTime", &RemoveCooldownTime},
    {"ScaleCooldownTime", &ScaleCooldownTime},
    {"GetProperty", &GetAbilityProperty},
    {"TargetInRangeAtStart", &TargetInRangeAtStart},
    {"CallFunctionInContext", &CallFunctionInContext},
    {"PreloadAsset", &PreloadAsset},
    {"PreloadModifier", &PreloadModifier},
    {"PreloadAnimation", &PreloadAnimation},
    {"GetAnimationSequenceIndex", &GetAnimationSequenceIndex},
    {"PlayAnimationSequence", &PlayAnimationSequence},
};

// Modifiers are ability instances too, so many entries reuse the ability functions under other
// names: GetMyInitiatorID is GetTargetID, GetModifierID is GetAbilityID, and RegisterModifier uses
// the same registrar as RegisterAbility.
const cLuaNamespaceEntry kModifierEntries[] = {
    {"GetModifierInstanceID", &GetAbilityInstanceID},
    {"IsModifierRunning", &IsAbilityRunning},
    {"RequestModifier", &RequestModifier},
    {"MarkForDelete", &MarkForDelete},
    {"GetFirstModifierByGUID", &GetFirstModifierByGUID},
    {"AgentHasModifierMatchingGUID", &AgentHasModifierMatchingGUID},
    {"GetMyAgentID", &GetAgentID},
    {"GetMyInitiatorID", &GetTargetID},
    {"SetInitiatorID", &SetInitiatorID},
    {"GetInitiatorID", &GetInitiatorID},
    {"RegisterModifier", &RegisterDefinition<&OV::RegisterAbility>},
    {"GetRank", &GetRank},
    {"GetModifierID", &GetAbilityID},
    {"GetProperty", &GetAbilityProperty},
    {"ResetDuration", &ResetDuration},
    {"IncrementStackCount", &IncrementStackCount},
    {"SetStackCount", &SetStackCount},
    {"GetMyStackCount", &GetMyStackCount},
    {"GetStackCount", &GetStackCount},
    {"GetFloatProperty", &GetFloatProperty},
    {"CheckDescriptors_AllMatch", &CheckDescriptorsAllMatch},
    {"CheckDescriptors_AnyMatch", &CheckDescriptorsAnyMatch},
    {"CheckForModifierDescriptor", &CheckForModifierDescriptor},
    {"CheckForModifierDebuffDescriptor", &CheckForModifierDebuffDescriptor},
    {"GetModifiersMatchingDescriptor", &GetModifiersMatchingDescriptor},
    {"GetModifiersMatchingDebuffDescriptor", &GetModifiersMatchingDebuffDescriptor},
    {"GetModifierGUID", &GetModifierGUID},
    {"GetDuration", &GetDuration},
    {"GetRemainingDuration", &GetRemainingDuration},
    {"GetInitiatorAttributeSnapshot", &GetInitiatorAttributeSnapshot},
    {"CallFunctionInContext", &CallFunctionInContext},
    {"PreloadAsset", &PreloadAsset},
};

// GetProperty takes the agent first and the name second here, while the function of that name in
// the other two tables takes just the name and uses the context.
const cLuaNamespaceEntry kConditionEntries[] = {
    {"RegisterCondition", &RegisterDefinition<&OV::RegisterCondition>},
    {"GetProperty", &GetConditionProperty},
};

// The size is deduced from the array, so the count follows when entries are added or removed. A
// null count is allowed.
template <size_t N>
const cLuaNamespaceEntry* Entries(const cLuaNamespaceEntry (&table)[N], uint32_t* count)
{
    if (count)
        *count = uint32_t(N);
    return table;
}

} // namespace

const cLuaNamespaceEntry* AbilityEntries(uint32_t* count)
{
    return Entries(kAbilityEntries, count);
}

const cLuaNamespaceEntry* ModifierEntries(uint32_t* count)
{
    return Entries(kModifierEntries, count);
}

const cLuaNamespaceEntry* ConditionEntries(uint32_t* count)
{
    return Entries(kConditionEntries, count);
}

void AddAIScriptNamespaces()
{
    // Reused for all three tables, so each namespace has to be added before the next call
    // overwrites it.
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = AbilityEntries(&count);
    AddSimulatorNamespace("nAbility", entries, count);
    entries = ModifierEntries(&count);
    AddSimulatorNamespace("nModifier", entries, count);
    entries = ConditionEntries(&count);
    AddSimulatorNamespace("nCondition", entries, count);
}
