#pragma once
// The simulation's global definition data, shared by every simulator of the process: the
// tables of ability (and modifier), AI-condition, objective and affix definitions that the
// game's scripts register by name (the id is the lower-case FNV-1 hash of the name), the three
// preload lists, and the default field fingerprints of the replicated record types.

#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/globaldata/IDefinitionScriptSystem.h"

#include <cstdint>
#include <vector>

namespace OV {

class cScriptValue;

inline constexpr uint32_t kNoneDefinitionId = 0x2CA33BDBu; // "none"

class TarnGlobalData
{
public:
    // The start-up sequence, once, after the type descriptors are finalised and before the
    // master simulator exists: the packages of the levels folder (the App folder's fallback
    // files only with loadServerPackages), the definition scripts in a temporary script
    // system from the factory, then the default fingerprints of the replicated types.
    static void Init(bool loadServerPackages, const DefinitionScriptSystemFactory& scripts);
    // What Init runs as its second step: the numbering of the built-in behaviour trees (the AI
    // library installs it; nothing runs without one).
    static void SetBehaviorTreeNumbering(void (*numbering)());

    static ability* FindAbility(uint32_t id);
    static cAICondition* FindCondition(uint32_t id);
    static objective* FindObjective(uint32_t id);
    static affix* FindAffix(uint32_t id);
    // The full name a condition was registered under; null when unknown.
    static const char* FindConditionName(uint32_t id);

    // The definition of id, inserting a new one with its type's defaults when absent.
    static ability* GetOrCreateAbility(uint32_t id);
    static cAICondition* GetOrCreateCondition(uint32_t id);
    static objective* GetOrCreateObjective(uint32_t id);
    static affix* GetOrCreateAffix(uint32_t id);

    // Whether the definition lives in the table's own storage (false: on the heap).
    static bool IsAbilityInline(const ability* definition);
    static size_t AbilityCount();

    // Runs the definition scripts in a temporary script system made by the factory (one
    // thread, no heap of its own), then binds the ability script hooks through it.
    static void RunDefinitionScripts(const DefinitionScriptSystemFactory& factory);
    // For every ability in table order: the nine script-hook flags from the global table
    // named by its namespace (cleared when the table does not exist).
    static void BindAbilityScriptHooks(const IDefinitionScriptSystem& system);

    // The preload lists: (definition id, value) entries in insertion order per id.
    enum ePreloadList
    {
        kPreloadAssets,
        kPreloadModifiers,
        kPreloadAnimations,
    };
    static void AddPreload(ePreloadList list, uint32_t definitionId, uint32_t value);
    static std::vector<uint32_t> GetPreloads(ePreloadList list, uint32_t definitionId);

    // Evaluates the condition of id for the agent: an unregistered id, and a condition kind
    // without a handler, pass; kind 0 asks the condition's script function.
    static bool EvaluateCondition(uint32_t id, uint32_t agentHandle, cConditionResult& result,
                                  IConditionScripts& scripts);

    // Computes the default field fingerprints of the replicated record types.
    static void BuildDefaultFingerprints();
    // The fingerprints of a type, one word per field; empty for a type not built.
    static const std::vector<uint32_t>& DefaultFingerprints(uint32_t typeId);
    // One word per field of the type's defaults: the value for fields of 1, 2 or 4 bytes,
    // otherwise the FNV-1 hash of the default bytes; empty for an unknown type.
    static std::vector<uint32_t> ComputeDefaultFingerprints(uint32_t typeId);

    // Drops every definition and preload entry (their texts and property vectors included).
    static void Clear();
};

// The registration entry points of the definition scripts, (name, table): the definition is
// filled when its name is new or the script system allows redefinition; no answer.
void RegisterAbility(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table);
void RegisterModifier(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table);
void RegisterCondition(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table);
void RegisterObjective(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table);
void RegisterAffix(const IDefinitionScriptSystem& system, const char* name, const cScriptValue& table);
// Preload entries under the id of the definition name.
void PreloadAsset(const char* definitionName, uint32_t value);
void PreloadModifier(const char* definitionName, uint32_t value);
void PreloadAnimation(const char* definitionName, uint32_t value);

} // namespace OV
