/*
 * Keeps one registry per handler kind and lets handlers be registered by name and fetched by
 * index. Each registry is built on first use, so registrars in other source files can run in any
 * order during static initialisation.
 */
#include "simulator/components/NamedHandlers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/level/NamedHandlerLookup.h"

namespace OV {

cTriggerHandlerRegistry& TriggerHandlers()
{
    static cTriggerHandlerRegistry* registry = [] {
        // The look-up calls back into this function, so it must not run until the initialisation
        // has finished.
        SetTriggerHandlerLookup([](uint32_t hash) { return TriggerHandlers().Find(hash); });
        // Never deleted, so handlers stay reachable while other static objects are destroyed at
        // exit.
        return new cTriggerHandlerRegistry();
    }();
    return *registry;
}

cInteractionHandlerRegistry& InteractionHandlers()
{
    static cInteractionHandlerRegistry* registry = [] {
        SetInteractionHandlerLookup([](uint32_t hash) { return InteractionHandlers().Find(hash); });
        return new cInteractionHandlerRegistry();
    }();
    return *registry;
}

uint32_t RegisterTriggerHandler(const char* name, TriggerHandlerFn handler)
{
    return TriggerHandlers().Register(Zo::StdC::FNV1HashString8NoCase(name), handler);
}

uint32_t RegisterInteractionHandler(const char* name, InteractionHandlerFn handler)
{
    return InteractionHandlers().Register(Zo::StdC::FNV1HashString8NoCase(name), handler);
}

TriggerHandlerFn TriggerHandler(uint32_t index)
{
    return TriggerHandlers().Handler(index);
}

InteractionHandlerFn InteractionHandler(uint32_t index)
{
    return InteractionHandlers().Handler(index);
}

} // namespace OV
