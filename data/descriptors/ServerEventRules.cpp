// The send test of the event message fields and the rules of the server event.

#include "data/descriptors/ServerEventRules.h"

#include "data/descriptors/tables/ServerEvents.h"

namespace OV {

// The test is on raw bytes of all elements, so a float of -0.0 counts as non-zero because its sign
// bit is set. A null value is reported as nothing to send.
bool FieldHasNonZeroBytes(const void*, const FieldDescriptor& field, const void* value)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    if (!bytes)
        return false;
    for (uint32_t i = 0, n = field.mCount * field.mElementSize; i < n; ++i)
        if (bytes[i] != 0)
            return true;
    return false;
}

bool ShouldSendServerEvent(const ServerEvent& event)
{
    return !event.mAsset.IsNull() || event.mSimplePlexaEffectID != 0 || event.mClientEventID != 0 ||
           (event.mBRemove && event.mObjectFxIndex != 0);
}

bool IsServerEventIgnored(const ServerEvent& event, uint32_t localPlayerIndex)
{
    // The range test must come first: shifting by the width of the flags or more is undefined.
    // Flags of 0x05 ignore players 0 and 2.
    return localPlayerIndex < 8 && (event.mClientIgnoreFlags >> localPlayerIndex) & 1u;
}

int32_t EffectSlotOfIndex(uint8_t objectFxIndex)
{
    // Slots are named from 1, so 1 gives slot 0, 16 gives slot 15, and both 0 and 17 give -1.
    return objectFxIndex >= 1 && objectFxIndex <= kEffectSlotCount ? int32_t(objectFxIndex) - 1 : -1;
}

eServerEventAction ClassifyServerEvent(const ServerEvent& event, uint32_t localPlayerIndex)
{
    if (IsServerEventIgnored(event, localPlayerIndex))
        return eServerEventAction::kIgnore;
    // Tested before bRemove, so an event carrying both is handled as a client event and stops no
    // effect.
    if (event.mClientEventID != 0)
        return eServerEventAction::kClientEvent;
    if (event.mBRemove)
        return EffectSlotOfIndex(event.mObjectFxIndex) >= 0 ? eServerEventAction::kStopEffect
                                                           : eServerEventAction::kNothing;
    return eServerEventAction::kPlay;
}

bool ShouldAttachEffect(const ServerEvent& event, const cEffectEventData& effect)
{
    // The force flag decides before the hardpoint is looked at, so such an effect attaches even
    // with no hardpoint.
    if (event.mBForceAttach)
        return true;
    const cHardpointInfo* hardpoint = effect.mObjectHardpoint.Get();
    return hardpoint && hardpoint->mType != 0 && hardpoint->mAttached;
}

} // namespace OV
