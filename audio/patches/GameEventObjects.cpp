/*
 * Connects patch boxes to event registries and lets a patch mark its instance busy. Each creation
 * name maps to a NewInput instantiation that fixes the kind and the registry, yet they all make
 * boxes of the one input class. NewInput fills the EventReceiver embedded in the box and registers
 * it, after which the registry sends through the box's outlet without calling code here. FreeInput
 * must unregister the box, because the registry's chain points into its memory.
 */
#include "audio/patches/GameEventObjects.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/InputManager.h"
#include "audio/patches/Instance.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/System.h"

namespace ZoPd {

namespace {

t_class* gInputClass = nullptr;
t_class* gThisInstanceClass = nullptr;

struct tInput : t_object
{
    EventReceiver receiver; // event id = the name's hash, outlet, kind, chain link
    t_symbol name;
    uint8_t paused;
    // Null until registration has succeeded, which tells FreeInput whether there is anything to
    // undo.
    InputManager* registry;
};

// The registry of a new box: the System's for the global names, otherwise that of the instance
// whose canvas is being built (none outside an instance: the box is not made).
InputManager* RegistryFor(bool global)
{
    if (global)
    {
        System* system = GetSingleton();
        return system ? &system->GetEvents() : nullptr;
    }
    Instance* instance = GetCurrentInstance();
    return instance ? &instance->events : nullptr;
}

// The kind and scope are template arguments so that every creation name can share the same
// signature, one symbol. After "floatparam speed", "fparam speed" joins the same list, while
// "event speed" in that instance returns null because the kinds differ; "gevent speed" goes to
// another registry and does not clash with them.
template <int32_t Kind, bool Global>
tInput* NewInput(t_symbol name)
{
    InputManager* registry = RegistryFor(Global);
    if (!registry)
        return nullptr;
    auto* x = static_cast<tInput*>(NewReceiver(gInputClass));
    if (!x)
        return nullptr;
    const t_symbol type = Kind == kEventFloat ? gSymFloat : Kind == kEventSymbol ? gSymSymbol : gSymBang;
    x->receiver.outlet = NewOutlet(x, type);
    // Id, name and kind must be in place before registering: the registry files the receiver by
    // the id and compares the kind.
    x->receiver.eventId = name.hash;
    x->receiver.name = name.text;
    x->receiver.kind = Kind;
    x->name = name;
    x->paused = 0;
    if (!x->receiver.outlet || !registry->RegisterEventReceiver(&x->receiver))
    {
        FreeReceiver(x); // its free method finds it unregistered
        return nullptr;
    }
    x->registry = registry;
    return x;
}

// Runs for boxes that never got registered too, hence the test.
void FreeInput(t_receiver* r)
{
    auto* x = static_cast<tInput*>(r);
    if (x->registry)
        x->registry->UnregisterEventReceiver(&x->receiver);
    x->registry = nullptr;
}

void InputPause(tInput* x, float f) { x->paused = f != 0.0f; }

struct tThisInstance : t_object
{
    Instance* instance;
};

tThisInstance* NewThisInstance()
{
    Instance* instance = GetCurrentInstance();
    // Refusing the box here lets ThisInstanceBusy use the instance without a null test.
    if (!instance)
        return nullptr;
    auto* x = static_cast<tThisInstance*>(NewReceiver(gThisInstanceClass));
    if (x)
        x->instance = instance;
    return x;
}

// Any nonzero number counts as busy: 0.5 sets 1, 0 sets 0.
void ThisInstanceBusy(tThisInstance* x, float f) { SetInstanceBusy(x->instance, f != 0.0f ? 1 : 0); }

} // namespace

bool SetupGameEventObjects()
{
    const std::initializer_list<int32_t> name = {kAtomSymbol};
    // No constructor is given here; the creators below supply them.
    gInputClass = NewClass(InternSymbol("input"), nullptr, FreeInput, sizeof(tInput), kClassNoFirstInlet);
    gThisInstanceClass = NewClass(InternSymbol("thisinstance"), Method<&NewThisInstance>(), nullptr,
                                  sizeof(tThisInstance), 0);
    if (!gInputClass || !gThisInstanceClass)
        return false;
    struct Creator
    {
        const char* name;
        t_method method;
    };
    // Long and short names share one function, so the boxes they make are alike.
    const Creator creators[] = {
        {"event", Method<&NewInput<kEventBang, false>>()},
        {"floatparam", Method<&NewInput<kEventFloat, false>>()},
        {"fparam", Method<&NewInput<kEventFloat, false>>()},
        {"symbolparam", Method<&NewInput<kEventSymbol, false>>()},
        {"sparam", Method<&NewInput<kEventSymbol, false>>()},
        {"globalevent", Method<&NewInput<kEventBang, true>>()},
        {"gevent", Method<&NewInput<kEventBang, true>>()},
        {"globalfloatparam", Method<&NewInput<kEventFloat, true>>()},
        {"gfparam", Method<&NewInput<kEventFloat, true>>()},
        {"globalsymbolparam", Method<&NewInput<kEventSymbol, true>>()},
        {"gsparam", Method<&NewInput<kEventSymbol, true>>()},
    };
    bool ok = true;
    // The call comes before "&& ok", so one failing name does not keep the others from being
    // added.
    for (const Creator& c : creators)
        ok = AddCreator(c.method, InternSymbol(c.name), name) && ok;
    ok = AddMethod(gInputClass, Method<&InputPause>(), InternSymbol("pause"), {kAtomFloat}) && ok;
    ok = AddMethod(gThisInstanceClass, Method<&ThisInstanceBusy>(), InternSymbol("busy"), {kAtomFloat}) && ok;
    return ok;
}

} // namespace ZoPd
