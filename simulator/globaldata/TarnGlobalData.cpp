/*
 * Owns the process-wide definition tables, preload lists and default fingerprints, all reached
 * through Tables(). Init fills them: the definition scripts call the Register and Preload
 * functions at the end, which hash a name to an id and fill a node from its script table, and the
 * ability hooks are bound while the script system is still running. Lookups hand out pointers into
 * the nodes, so these must not be used after Clear. Nothing here takes a lock, so filling and
 * clearing must not overlap with other use.
 */
#include "simulator/globaldata/TarnGlobalData.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "gameplay/GameplayTuning.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/globaldata/DefinitionTable.h"
#include "simulator/globaldata/GlobalDataPackages.h"
#include "simulator/globaldata/RecordFiller.h"
#include "simulator/globaldata/ScriptValue.h"

#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace OV {

namespace {

// The preload array is indexed by ePreloadList, so a new list there needs a larger array here. A
// multimap keeps values of equal ids in insertion order, which GetPreloads relies on.
struct cGlobalTables
{
    tDefinitionTable<ability, 256> mAbilities;
    tDefinitionTable<cAICondition, 32> mConditions;
    tDefinitionTable<objective, 64> mObjectives;
    tDefinitionTable<affix, 64> mAffixes;
    std::multimap<uint32_t, uint32_t> mPreloads[3];
    std::unordered_map<uint32_t, std::vector<uint32_t>> mFingerprints;
};

cGlobalTables& Tables()
{
    // Built on first use, so calls made during static initialisation of other sources find it
    // ready.
    static cGlobalTables tables;
    return tables;
}

template <class Table>
auto* FindIn(Table& table, uint32_t id)
{
    auto* node = table.Find(id);
    return node ? &node->mRecord : nullptr;
}

// The node of id; a new one gets its type's descriptor defaults.
template <class Table>
auto& GetOrCreateIn(Table& table, uint32_t id, const TypeDescriptor& type)
{
    bool created = false;
    auto& node = table.GetOrCreate(id, &created);
    // Defaults are written only once. A redefinition fills the existing record again, so fields
    // its new table leaves out keep their earlier values.
    if (created)
        InitRecordDefaults(&node.mRecord, type.mTypeId);
    return node;
}

uint32_t IdOfName(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// Whether a registration of id goes ahead: the name is new, or redefinition is allowed.
template <class Table>
bool MayRegister(Table& table, const IDefinitionScriptSystem& system, const char* name)
{
    // The null test must come first, since the name is hashed next. The hash ignores case, so
    // "Fireball" counts as known once "fireball" is registered.
    return name && (!table.Find(IdOfName(name)) || system.RedefinitionCount() > 0);
}

// The ability node of id; a new one gets the defaults, all eight mana factors 0.1 among them.
tDefinitionTable<ability, 256>::Node& AbilityNode(uint32_t id)
{
    bool created = false;
    auto& node = Tables().mAbilities.GetOrCreate(id, &created);
    if (created)
    {
        InitRecordDefaults(&node.mRecord, gabilityType.mTypeId);
        // Set after the general defaults, which would otherwise overwrite the factors, and before
        // any script table is applied, so a script's own values win.
        for (float& coefficient : node.mRecord.mManaCoefficient)
            coefficient = 0.1f;
    }
    return node;
}

// Abilities and modifiers share one table and so one set of names: a modifier named like a
// registered ability is skipped unless redefinition is allowed. The id and the name text are
// written after the fill, so entries in the script table cannot make them disagree with the
// registered name.
void RegisterAbilityLike(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table)
{
    if (!MayRegister(Tables().mAbilities, system, name))
        return;
    const uint32_t id = IdOfName(name);
    auto& node = AbilityNode(id);
    node.mName = name;
    FillRecordFromScriptTable(table, &node.mRecord, gabilityType);
    node.mRecord.mId = id;
    SetCompactText(node.mRecord.mNameText, name);
}

// Read only when Init runs, so it has to be installed before then.
void (*gBehaviorTreeNumbering)() = nullptr;

} // namespace

void TarnGlobalData::SetBehaviorTreeNumbering(void (*numbering)())
{
    gBehaviorTreeNumbering = numbering;
}

void TarnGlobalData::Init(bool loadServerPackages, const DefinitionScriptSystemFactory& scripts)
{
    if (gBehaviorTreeNumbering)
        gBehaviorTreeNumbering();
    GlobalDataPackages::OpenPackages(loadServerPackages);
    // Does nothing without a factory or when the factory returns null; the tables then get no
    // script definitions, but the remaining steps still run.
    RunDefinitionScripts(scripts);
    Gameplay::LoadGameplayTuning();
    BuildDefaultFingerprints();
}

ability* TarnGlobalData::FindAbility(uint32_t id)
{
    // The "none" id answers null even if a definition exists under it; GetOrCreateAbility makes no
    // such exception.
    return id == kNoneDefinitionId ? nullptr : FindIn(Tables().mAbilities, id);
}
cAICondition* TarnGlobalData::FindCondition(uint32_t id) { return FindIn(Tables().mConditions, id); }
objective* TarnGlobalData::FindObjective(uint32_t id) { return FindIn(Tables().mObjectives, id); }
affix* TarnGlobalData::FindAffix(uint32_t id) { return FindIn(Tables().mAffixes, id); }

// The text belongs to the node, so the pointer lasts only until the condition is registered again
// or the tables are cleared.
const char* TarnGlobalData::FindConditionName(uint32_t id)
{
    auto* node = Tables().mConditions.Find(id);
    return node ? node->mName.c_str() : nullptr;
}

ability* TarnGlobalData::GetOrCreateAbility(uint32_t id) { return &AbilityNode(id).mRecord; }
cAICondition* TarnGlobalData::GetOrCreateCondition(uint32_t id)
{
    return &GetOrCreateIn(Tables().mConditions, id, gcAIConditionType).mRecord;
}
objective* TarnGlobalData::GetOrCreateObjective(uint32_t id)
{
    return &GetOrCreateIn(Tables().mObjectives, id, gobjectiveType).mRecord;
}
affix* TarnGlobalData::GetOrCreateAffix(uint32_t id) { return &GetOrCreateIn(Tables().mAffixes, id, gaffixType).mRecord; }

bool TarnGlobalData::IsAbilityInline(const ability* definition)
{
    // Finds the node by comparing addresses and never reads through the argument, so null or a
    // pointer from elsewhere gives false. The cost grows with the number of abilities.
    for (auto* node : Tables().mAbilities.Nodes())
        if (&node->mRecord == definition)
            return Tables().mAbilities.IsInline(node);
    return false;
}

size_t TarnGlobalData::AbilityCount() { return Tables().mAbilities.Size(); }

void TarnGlobalData::RunDefinitionScripts(const DefinitionScriptSystemFactory& factory)
{
    std::unique_ptr<IDefinitionScriptSystem> system = factory ? factory() : nullptr;
    if (!system)
        return;
    system->Init(0, 60, 0);
    system->RegisterSimulatorBindings();
    // Has to sit between these two calls: the abilities exist only once the scripts have run, and
    // the script tables can be queried only until Shutdown.
    BindAbilityScriptHooks(*system);
    system->Shutdown();
}

void TarnGlobalData::BindAbilityScriptHooks(const IDefinitionScriptSystem& system)
{
    for (auto* node : Tables().mAbilities.Nodes())
    {
        ability& a = node->mRecord;
        char table[81];
        TerminatedFixedText(a.mNamespace, table);
        // Keys 1 to 4 go to four consecutive flags starting at kAbilityHook_Key1; key 3, for
        // example, sets kAbilityHook_Key1 + 2.
        for (int32_t key = 1; key <= 4; ++key)
            a.mHookFlags[kAbilityHook_Key1 + key - 1] = system.HasFunction(table, key) ? 1 : 0;
        // The five named flags must stay consecutive from kAbilityHook_GetWarmupData and in the
        // order of kAbilityHookNames. Each flag is written as 1 or 0, so binding again also clears
        // hooks that have gone.
        for (uint32_t i = 0; i < 5; ++i)
            a.mHookFlags[kAbilityHook_GetWarmupData + i] = system.HasFunction(table, kAbilityHookNames[i]) ? 1 : 0;
    }
}

// Duplicates are kept, and the id need not belong to a registered definition, so a script may
// preload before it registers.
void TarnGlobalData::AddPreload(ePreloadList list, uint32_t definitionId, uint32_t value)
{
    Tables().mPreloads[list].emplace(definitionId, value);
}

std::vector<uint32_t> TarnGlobalData::GetPreloads(ePreloadList list, uint32_t definitionId)
{
    std::vector<uint32_t> values;
    // An unknown id gives an empty range and so an empty vector. Values added as 7, 3, 7 come back
    // as 7, 3, 7.
    const auto [first, last] = Tables().mPreloads[list].equal_range(definitionId);
    for (auto it = first; it != last; ++it)
        values.push_back(it->second);
    return values;
}

bool TarnGlobalData::EvaluateCondition(uint32_t id, uint32_t agentHandle, cConditionResult& result,
                                       IConditionScripts& scripts)
{
    const cAICondition* condition = FindCondition(id);
    // Only script conditions (kind 0) have a handler; anything else passes like an unknown id.
    if (!condition || condition->mConditionType != 0)
        return true;
    char table[81];
    // Reset so that nothing from an earlier evaluation survives. The early return above leaves the
    // caller's result as it was, so a pass there says nothing about position or byte.
    result = cConditionResult{};
    return scripts.CallCondition(TerminatedFixedText(condition->mNamespace, table), agentHandle, result);
}

std::vector<uint32_t> TarnGlobalData::ComputeDefaultFingerprints(uint32_t typeId)
{
    std::vector<uint32_t> words;
    const TypeDescriptor* type = FindTypeDescriptor(typeId);
    if (!type || !type->mSize)
        return words;
    // A zeroed scratch record, so bytes the defaults do not touch, padding included, are the same
    // on each run and the hashes stay repeatable.
    std::vector<uint8_t> record(type->mSize, 0);
    InitRecordDefaults(record.data(), typeId);
    for (uint32_t i = 0; i < type->mFieldCount; ++i)
    {
        const FieldDescriptor& field = type->mFields[i];
        const size_t bytes = size_t(field.mElementSize) * field.mCount;
        const uint8_t* at = record.data() + field.mOffset;
        // The size is that of the whole field, not of one element: four 1-byte elements are stored
        // directly as one word, while two 4-byte elements make 8 bytes and are hashed.
        if (bytes == 1 || bytes == 2 || bytes == 4)
        {
            // Starts at zero because memcpy fills only one or two bytes of it for the smaller
            // fields.
            uint32_t value = 0;
            std::memcpy(&value, at, bytes);
            words.push_back(value);
        }
        else
            words.push_back(Zo::StdC::FNV1Hash(at, bytes));
    }
    // The vector frees only the raw bytes, so whatever the defaults allocated has to be freed
    // here, after the last field has been read.
    FreeRecordContents(record.data(), typeId);
    return words;
}

void TarnGlobalData::BuildDefaultFingerprints()
{
    static const char* const kReplicated[] = {"cLocomotionData", "orveltarnObject", "cGameObjectCreateData",
                                              "cAgentBlackboard", "cAIDirector"};
    for (const char* name : kReplicated)
    {
        const uint32_t typeId = Zo::StdC::FNV1HashString8NoCase(name);
        // A type without a descriptor gets an empty entry, which callers cannot tell from a type
        // that was not built.
        Tables().mFingerprints[typeId] = ComputeDefaultFingerprints(typeId);
    }
}

const std::vector<uint32_t>& TarnGlobalData::DefaultFingerprints(uint32_t typeId)
{
    // One shared empty vector, so that a reference can be returned for a missing type as well.
    static const std::vector<uint32_t> kNone;
    const auto it = Tables().mFingerprints.find(typeId);
    return it == Tables().mFingerprints.end() ? kNone : it->second;
}

void TarnGlobalData::Clear()
{
    cGlobalTables& t = Tables();
    // Name texts and property vectors are released through their own helpers while the nodes still
    // exist; once the tables are cleared, the records that lead to them are gone. A record type
    // that gains such a field needs a matching line here.
    for (auto* node : t.mAbilities.Nodes())
    {
        SetCompactText(node->mRecord.mNameText, {});
        ClearProperties(node->mRecord.mProperties);
    }
    for (auto* node : t.mConditions.Nodes())
        ClearProperties(node->mRecord.mProperties);
    for (auto* node : t.mObjectives.Nodes())
        SetCompactText(node->mRecord.mNameText, {});
    for (auto* node : t.mAffixes.Nodes())
        SetCompactText(node->mRecord.mNameText, {});
    t.mAbilities.Clear();
    t.mConditions.Clear();
    t.mObjectives.Clear();
    t.mAffixes.Clear();
    for (auto& list : t.mPreloads)
        list.clear();
    // DefaultFingerprints answers empty from here until BuildDefaultFingerprints runs again. The
    // opened packages and the installed numbering function are not touched.
    t.mFingerprints.clear();
}

void RegisterAbility(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table)
{
    RegisterAbilityLike(system, name, table);
}

// The result is an ordinary entry of the ability table, so FindAbility returns it and the hook
// binding visits it.
void RegisterModifier(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table)
{
    RegisterAbilityLike(system, name, table);
}

void RegisterCondition(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table)
{
    if (!MayRegister(Tables().mConditions, system, name))
        return;
    const uint32_t id = IdOfName(name);
    auto& node = GetOrCreateIn(Tables().mConditions, id, gcAIConditionType);
    node.mName = name; // the full name; the record's 16-byte field holds at most 15 characters
    FillRecordFromScriptTable(table, &node.mRecord, gcAIConditionType);
    // Written after the fill, as for abilities, so the id always matches the key under which the
    // table holds the record.
    node.mRecord.mId = id;
    SetConditionName(node.mRecord, name);
}

void RegisterObjective(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table)
{
    if (!MayRegister(Tables().mObjectives, system, name))
        return;
    const uint32_t id = IdOfName(name);
    auto& node = GetOrCreateIn(Tables().mObjectives, id, gobjectiveType);
    node.mName = name;
    // A table that is nil or of another kind changes nothing, so the objective is still
    // registered, with its defaults and name.
    FillRecordFromScriptTable(table, &node.mRecord, gobjectiveType);
    node.mRecord.mId = id;
    SetCompactText(node.mRecord.mNameText, name);
}

void RegisterAffix(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table)
{
    if (!MayRegister(Tables().mAffixes, system, name))
        return;
    // Allowed redefinitions reuse the node, so pointers from FindAffix see the new values.
    auto& node = GetOrCreateIn(Tables().mAffixes, IdOfName(name), gaffixType);
    node.mName = name;
    FillRecordFromScriptTable(table, &node.mRecord, gaffixType);
    SetCompactText(node.mRecord.mNameText, name);
}

void PreloadAsset(const char* definitionName, uint32_t value)
{
    // A null name is ignored, since it could not be hashed. The id ignores case, as in
    // registration, so both spellings reach the same list entries.
    if (definitionName)
        TarnGlobalData::AddPreload(TarnGlobalData::kPreloadAssets, IdOfName(definitionName), value);
}

void PreloadModifier(const char* definitionName, uint32_t value)
{
    if (definitionName)
        TarnGlobalData::AddPreload(TarnGlobalData::kPreloadModifiers, IdOfName(definitionName), value);
}

void PreloadAnimation(const char* definitionName, uint32_t value)
{
    if (definitionName)
        TarnGlobalData::AddPreload(TarnGlobalData::kPreloadAnimations, IdOfName(definitionName), value);
}

} // namespace OV
