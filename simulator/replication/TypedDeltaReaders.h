#pragma once
// The readers the game message handlers call: each looks its record type up by name on every
// call (false without reading when the registry does not know it) and reads one delta body
// from offset in the message payload into the target record.

#include "data/descriptors/TypeDescriptor.h"

#include <cstddef>
#include <cstdint>

struct cAgentBlackboard;
class cAttributeData;
class cLocomotionData;

namespace OV {

class IReplicatedAssets;
struct CombatEvent;
struct cAIDirector;
struct cCombatantData;
struct cInteractableData;
struct GravityForce;
struct ServerEvent;
struct cLootData;

// The payload of a received message.
struct cDeltaPayload
{
    const uint8_t* mData;
    size_t mSize;
};

// The type named typeName read at offset; false for an unknown type, an offset past the
// payload or a malformed body.
bool ReadNamedTypeDelta(const char* typeName, const cDeltaPayload& message, void* record, size_t offset,
                        FieldOnReceiveFn callerHook, IReplicatedAssets* assets);

bool ReadLocomotionDataDelta(const cDeltaPayload& message, cLocomotionData& record, size_t offset,
                             FieldOnReceiveFn callerHook = nullptr);
bool ReadAttributeDataDelta(const cDeltaPayload& message, cAttributeData& record, size_t offset,
                            FieldOnReceiveFn callerHook = nullptr);
bool ReadAgentBlackboardDelta(const cDeltaPayload& message, cAgentBlackboard& record, size_t offset,
                              FieldOnReceiveFn callerHook = nullptr);
bool ReadLootDataDelta(const cDeltaPayload& message, cLootData& record, size_t offset, IReplicatedAssets* assets,
                       FieldOnReceiveFn callerHook = nullptr);
bool ReadGravityForceDelta(const cDeltaPayload& message, GravityForce& record, size_t offset,
                           IReplicatedAssets* assets, FieldOnReceiveFn callerHook = nullptr);
bool ReadServerEventDelta(const cDeltaPayload& message, ServerEvent& record, size_t offset,
                          IReplicatedAssets* assets, FieldOnReceiveFn callerHook = nullptr);
bool ReadCombatEventDelta(const cDeltaPayload& message, CombatEvent& record, size_t offset,
                          IReplicatedAssets* assets, FieldOnReceiveFn callerHook = nullptr);

bool ReadAIDirectorDelta(const cDeltaPayload& message, cAIDirector& record, size_t offset,
                         FieldOnReceiveFn callerHook = nullptr);
bool ReadCombatantDataDelta(const cDeltaPayload& message, cCombatantData& record, size_t offset,
                            IReplicatedAssets* assets, FieldOnReceiveFn callerHook = nullptr);
bool ReadInteractableDataDelta(const cDeltaPayload& message, cInteractableData& record, size_t offset,
                               IReplicatedAssets* assets, FieldOnReceiveFn callerHook = nullptr);

} // namespace OV
