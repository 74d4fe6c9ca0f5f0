#pragma once
// The two registration tables of the effects system: 64 component types (indexed by component
// type code: 0 a nested effect, 1 particles, ..., 15 animate/attach, the game's own from 34)
// and 32 resource-description types (0 map, 1 material, 16 splitter). The engine's types and
// the game's (graphics, audio) fill their entries once at start-up; afterwards the tables are
// read only. Every field may be empty.
//
// A readDescription hook reads one description of the given format version and returns it
// holding one reference for the caller (null when the bytes are not a whole description); the
// reader's bounds make sure it cannot read past its block. writeDescription is its mirror and
// writes what the reader reads at maxVersion.

#include "effects/Description.h"
#include "effects/EffectStream.h"
#include "effects/ResourceTypes.h"

#include <cstdint>

namespace LineScript
{
class CommandBlock;
class Parser;
} // namespace LineScript

namespace Plexa
{

class IComponent;
class cEffectCollection;
class cEffectsManager;

inline constexpr uint32_t kComponentTypeCount = 64;
inline constexpr uint32_t kResourceDescriptionTypeCount = 32;
inline constexpr uint32_t kMaxBytelessDescriptions = 65536;

using ReadDescriptionFunction = cDescription* (*)(cStreamReader& in, uint32_t version);
using WriteDescriptionFunction = bool (*)(const cDescription& description, cStreamWriter& out);

struct ComponentTypeRegistration
{
    // Sets up the type's static tables; called with true at start-up.
    void (*initType)(bool starting) = nullptr;
    // Adds the type's script commands: inline lines to the effect-definition block, blocks to
    // the parser's top level. The blocks' context is the description parser.
    void (*registerCommands)(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel) = nullptr;
    // The run-time object of one use of the description, with a reference for the caller.
    IComponent* (*createInstance)(cDescription* description) = nullptr;
    // The same, told the collection slot the description comes from (the types whose instances
    // look up further descriptions of their collection); used in place of createInstance when set.
    IComponent* (*createInstanceInCollection)(cDescription* description, int32_t collection) = nullptr;
    ReadDescriptionFunction readDescription = nullptr;
    WriteDescriptionFunction writeDescription = nullptr;
    // Writes the description's resources at the cursor while room is left; returns how many it
    // has (also those beyond the room).
    uint32_t (*listResources)(cEffectCollection& collection, const cDescription* description,
                              ResourceListElement* cursor, uint32_t room) = nullptr;
    uint32_t minVersion = 0;
    uint32_t maxVersion = 0;
    // The fewest bytes one stored description takes; 0 for a type that stores none (its
    // block's count is then held to kMaxBytelessDescriptions).
    uint32_t minStoredSize = 1;
    const char* keyword = nullptr;
    // Called by the effects manager every frame with phase 0 before its worlds update and 1
    // after, with the game and real steps.
    void (*frameHook)(int32_t phase, float gameDt, float realDt) = nullptr;
};

struct ResourceDescriptionTypeRegistration
{
    // Makes the description known to the effects manager, and withdraws it.
    void (*createHook)(cDescription* description, cEffectsManager* manager) = nullptr;
    void (*releaseHook)(cDescription* description, cEffectsManager* manager) = nullptr;
    ReadDescriptionFunction readDescription = nullptr;
    WriteDescriptionFunction writeDescription = nullptr;
    uint32_t minVersion = 0;
    uint32_t maxVersion = 0;
    // As the component types': start-up (true) and shutdown (false), and the frame hook.
    void (*initType)(bool starting) = nullptr;
    void (*frameHook)(int32_t phase, float gameDt, float realDt) = nullptr;
    // Adds the type's block command to the parser's top level (the block's context is the
    // description parser the effect block carries).
    void (*registerCommands)(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel) = nullptr;
    const char* keyword = nullptr;
};

inline ComponentTypeRegistration* ComponentTypes()
{
    static ComponentTypeRegistration table[kComponentTypeCount];
    return table;
}

inline ResourceDescriptionTypeRegistration* ResourceDescriptionTypes()
{
    static ResourceDescriptionTypeRegistration table[kResourceDescriptionTypeCount];
    return table;
}

// The entry of the type code, or null outside the table.
inline ComponentTypeRegistration* FindComponentType(uint32_t type)
{
    return type < kComponentTypeCount ? &ComponentTypes()[type] : nullptr;
}

// The registration's run-time object of a description of collection slot collection (null
// without a factory); one reference for the caller.
inline IComponent* CreateRegisteredInstance(const ComponentTypeRegistration& registration, cDescription* description,
                                           int32_t collection)
{
    if (registration.createInstanceInCollection)
        return registration.createInstanceInCollection(description, collection);
    return registration.createInstance ? registration.createInstance(description) : nullptr;
}

inline ResourceDescriptionTypeRegistration* FindResourceDescriptionType(uint32_t type)
{
    return type < kResourceDescriptionTypeCount ? &ResourceDescriptionTypes()[type] : nullptr;
}

// The component types with a reader or a run-time object.
inline uint32_t CountRegisteredComponentTypes()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < kComponentTypeCount; ++i)
        if (ComponentTypes()[i].readDescription || ComponentTypes()[i].createInstance)
            ++count;
    return count;
}

} // namespace Plexa
