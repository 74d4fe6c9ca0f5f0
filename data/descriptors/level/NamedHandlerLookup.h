#pragma once
// How the post-load hooks of trigger volume and event listener definitions turn handler names
// into handler words. The two registries of named handlers live with the simulator's
// components; they install their look-ups here when they are first used. A look-up maps the
// lower-case FNV-1 hash of a name to the handler's 1-based index in its append-only table, 0
// when the name is not registered. Without an installed look-up every name resolves to 0.

#include <cstdint>

namespace OV {

using HandlerIndexLookupFn = uint32_t (*)(uint32_t nameHash);

void SetTriggerHandlerLookup(HandlerIndexLookupFn lookup);
void SetInteractionHandlerLookup(HandlerIndexLookupFn lookup);

// The handler word of a name hash: 0 for hash 0 or a name no handler is registered under.
uint32_t TriggerHandlerIndex(uint32_t nameHash);
uint32_t InteractionHandlerIndex(uint32_t nameHash);

} // namespace OV
