/*
 * Carries two kinds of script announcements. Notify and NotifyPlayer build a server event record
 * from a Lua table and send it as a message, while the other two entries send an event id with two
 * object handles to the current simulator. The paths share nothing but the entry table, which
 * AddEventNamespace puts on the simulator's registration list.
 */
#include "lua/bindings/EventBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"

#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

constexpr uint32_t kOptionalInteractEvent = 2; // the third interact event id

// The event of the table at argument 1; false when it names nothing to show.
bool ReadEvent(lua_State* L, OV::ServerEvent& event)
{
    // Clears the record first, so fields the table leaves out are zero and the test below does not
    // see old values.
    event = OV::ServerEvent{};
    if (lua_istable(L, 1))
        ReadLuaTableIntoRecord(L, 1, &event, OV::gServerEventType);
    return bool(event.mAsset) || event.mSimplePlexaEffectID != 0 || event.mClientEventID != 0;
}

int Notify(lua_State* L)
{
    OV::ServerEvent event;
    if (ReadEvent(L, event))
        nSimMessages::SendServerEvent(event);
    return 0;
}

int NotifyPlayer(lua_State* L)
{
    OV::ServerEvent event;
    if (!ReadEvent(L, event))
        return 0;
    // The mask keeps the shift within 32 bits even for a negative argument. Player 2 gives 1 << 2
    // = 4, and 4 xor 0xFF = 0xFB: each of the eight bits is set except bit 2.
    const uint32_t player = uint32_t(LuaToInt32(L, 2)) & 31u;
    event.mClientIgnoreFlags = uint8_t((1u << player) ^ 0xFFu);
    nSimMessages::SendServerEvent(event);
    return 0;
}

// Without a current simulator the event is dropped silently.
void Dispatch(uint32_t eventId, const cGameObject& a, const cGameObject& b)
{
    if (cGameSimulator* simulator = cGameSimulator::GetCurrent())
        simulator->DispatchEvent(eventId, a.mHandle, b.mHandle);
}

int NotifyObjects(lua_State* L)
{
    const cGameObject* a = GetObjectFromArgument(L, 2);
    const cGameObject* b = GetObjectFromArgument(L, 3);
    // lua_isstring also accepts a number, which lua_tostring then converts to text; the test
    // ensures that the hash gets a non-null string.
    if (a && b && lua_isstring(L, 1))
        Dispatch(Zo::StdC::FNV1HashString8NoCase(lua_tostring(L, 1)), *a, *b);
    return 0;
}

int NotifyOptionalInteractibleEvent(lua_State* L)
{
    const cGameObject* a = GetObjectFromArgument(L, 1);
    const cGameObject* b = GetObjectFromArgument(L, 2);
    // The id comes from the first object's interactable data, so the order of the arguments
    // matters: swapping them asks the other object for its event.
    const auto* data = a ? static_cast<const OV::cInteractableData*>(a->mInteractableData) : nullptr;
    if (data && b)
        Dispatch(data->mEventIds[kOptionalInteractEvent], *a, *b);
    return 0;
}

const cLuaNamespaceEntry kEntries[] = {
    {"Notify", &Notify},
    {"NotifyPlayer", &NotifyPlayer},
    {"NotifyObjects", &NotifyObjects},
    {"NotifyOptionalInteractibleEvent", &NotifyOptionalInteractibleEvent},
};

} // namespace

const cLuaNamespaceEntry* EventEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddEventNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = EventEntries(&count);
    AddSimulatorNamespace(kEventNamespace, entries, count);
}
