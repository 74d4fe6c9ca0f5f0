/*
 * Turns a message payload, a byte offset and a type name into one decoded record: each typed
 * reader passes its fixed type name, target record and hook to ReadNamedTypeDelta, which finds the
 * descriptor and runs ReadRecordDelta from that offset. The name must agree with the record beside
 * it, because the record travels on as void* and the descriptor decides where values are stored.
 * The read position stays inside, so a caller that must continue after the body needs its own
 * cDeltaReadContext.
 */
#include "simulator/replication/TypedDeltaReaders.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/replication/DeltaReader.h"

namespace OV {

bool ReadNamedTypeDelta(const char* typeName, const cDeltaPayload& message, void* record, size_t offset,
                        FieldOnReceiveFn callerHook, IReplicatedAssets* assets)
{
    // The hash ignores case, but a misspelt name still compiles and shows only as a false result
    // at run time.
    const TypeDescriptor* type = FindTypeDescriptor(Zo::StdC::FNV1HashString8NoCase(typeName));
    // An offset equal to the size passes: with a 4-byte payload, 4 goes on to an empty body and 5
    // is refused here.
    if (!type || !message.mData || offset > message.mSize)
        return false;
    cDeltaReadContext context{message.mData, message.mSize, offset};
    // False does not mean an untouched record: fields decoded before the failure stay written.
    return ReadRecordDelta(record, context, *type, callerHook, assets);
}

// Locomotion, attribute, blackboard and AI director records are read without an asset catalog; the
// other readers take one from the caller.
bool ReadLocomotionDataDelta(const cDeltaPayload& message, cLocomotionData& record, size_t offset,
                             FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("cLocomotionData", message, &record, offset, callerHook, nullptr);
}

bool ReadAttributeDataDelta(const cDeltaPayload& message, cAttributeData& record, size_t offset,
                            FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("cAttributeData", message, &record, offset, callerHook, nullptr);
}

bool ReadAgentBlackboardDelta(const cDeltaPayload& message, cAgentBlackboard& record, size_t offset,
                              FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("cAgentBlackboard", message, &record, offset, callerHook, nullptr);
}

bool ReadLootDataDelta(const cDeltaPayload& message, cLootData& record, size_t offset, IReplicatedAssets* assets,
                       FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("cLootData", message, &record, offset, callerHook, assets);
}

bool ReadGravityForceDelta(const cDeltaPayload& message, GravityForce& record, size_t offset,
                           IReplicatedAssets* assets, FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("GravityForce", message, &record, offset, callerHook, assets);
}

bool ReadServerEventDelta(const cDeltaPayload& message, ServerEvent& record, size_t offset,
                          IReplicatedAssets* assets, FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("ServerEvent", message, &record, offset, callerHook, assets);
}

bool ReadCombatEventDelta(const cDeltaPayload& message, CombatEvent& record, size_t offset,
                          IReplicatedAssets* assets, FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("CombatEvent", message, &record, offset, callerHook, assets);
}

bool ReadAIDirectorDelta(const cDeltaPayload& message, cAIDirector& record, size_t offset, FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("cAIDirector", message, &record, offset, callerHook, nullptr);
}

bool ReadCombatantDataDelta(const cDeltaPayload& message, cCombatantData& record, size_t offset,
                            IReplicatedAssets* assets, FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("cCombatantData", message, &record, offset, callerHook, assets);
}

bool ReadInteractableDataDelta(const cDeltaPayload& message, cInteractableData& record, size_t offset,
                               IReplicatedAssets* assets, FieldOnReceiveFn callerHook)
{
    return ReadNamedTypeDelta("cInteractableData", message, &record, offset, callerHook, assets);
}

} // namespace OV
