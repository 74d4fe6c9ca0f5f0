/*
 * Picks a selector's capability by precedence: a scope other than 0 or 1 gives 0, then a listed
 * relation wins over the scope's own choice.
 */
#include "animation/runtime/clips/AnimFormat.h"

uint32_t SelectorCapability(const BlockSelector& selector)
{
    const uint32_t scope = selector.selectorFlags & 0x100003u;
    if (scope != 0 && scope != 1)
        return 0;
    const uint32_t relation = selector.selectorFlags & 0x801C00u;
    if (relation == 0x1800u || relation == 0x1C00u || relation == 0x800400u)
        return selector.relationCapabilityId;
    return scope == 0 ? selector.capabilityId : kCapabilityRoot;
}
