#pragma once
// Event listeners: objects whose marker or noun carries an event-listener definition listen for
// named events (the lower-case FNV-1 hash of the name) raised with a source and a target
// object. A raise runs, for every listening entry of the event, the entry's native interaction
// handler and then its script function. The record holds only its owner; the definition is
// looked up again whenever it is needed (the marker's wins over the noun's).

#include "simulator/core/ComponentRecords.h"

#include <cstdint>

class cComponentPool;
class cGameObject;
namespace OV {
struct EventListenerDef;
}

class cEventListener : public cComponentRecordHead
{
public:
    static constexpr uint32_t kTypeId = 0xd6e2e023u;

    static bool OnObjectCreated(cGameObject& object, const void* marker);
    static void OnObjectDestroyed(cGameObject& object);
    static const OV::EventListenerDef* GetDefinition(const cGameObject& owner);
    // Runs one entry of the listener's definition with the event's two objects.
    static void Dispatch(cEventListener& listener, uint32_t entry, cGameObject* source, cGameObject* target);
    static cComponentPool* GetPool();
};

// Adds or removes the listener's entries in the current simulator's event table.
void AddEventListener(cEventListener& listener);
void RemoveEventListener(cEventListener& listener);
