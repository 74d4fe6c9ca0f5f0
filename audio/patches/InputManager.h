#pragma once
// The event registry: maps 32-bit event ids to the chains of objects waiting for them and
// delivers posted floats, symbols and bangs through the callback pool, so a delivery happens
// at the next System update, never inside the poster's call. Receivers of one event id share a
// kind (float, symbol or bang); a receiver of another kind is refused. The newest receiver is
// the head of its chain and hears a delivery first.
//
// The System owns one registry for global events; each instance owns one for its own events.

#include "audio/patches/PdTypes.h"
#include "audio/patches/PooledHashMap.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace ZoPd {

struct t_outlet;

enum : int32_t
{
    kEventFloat = 0,
    kEventSymbol = 1,
    kEventBang = 2,
};

// What an event object carries for the registry.
struct EventReceiver
{
    uint32_t eventId;
    const char* name; // the event's name, passed to the register listener
    int32_t kind;
    EventReceiver* next;
    t_outlet* outlet; // deliveries leave through it
};

class InputManager;

struct EventReceiverList
{
    int32_t kind;
    EventReceiver* head;
    InputManager* registry;
    uint32_t eventId;
};

// Told when an event id gets its first receiver and loses its last.
class IEventRegisterListener
{
public:
    virtual ~IEventRegisterListener() = default;
    virtual void ReceiverListCreated(int32_t kind, uint32_t eventId, const char* name) = 0;
    virtual void ReceiverListRemoved(int32_t kind, uint32_t eventId, const char* name) = 0;
};

// Told of every post, at once.
class IEventListener
{
public:
    virtual ~IEventListener() = default;
    virtual void SymbolPosted(uint32_t eventId, const char* text) = 0;
    virtual void FloatPosted(uint32_t eventId, float value) = 0;
    virtual void BangPosted(uint32_t eventId) = 0;
};

class InputManager
{
public:
    InputManager() = default;
    virtual ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Sets the map up with a pool of capacity nodes (0: every node allocated on its own).
    bool Init(uint32_t capacity, Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflow);
    // Drops every list and its queued deliveries.
    void Release();

    virtual void SetRegisterListener(IEventRegisterListener* listener) { mpRegisterListener = listener; }
    virtual void SetEventListener(IEventListener* listener) { mpEventListener = listener; }
    // Posts queue a delivery to the receivers of eventId; false when it has none (or, for a
    // symbol, when its receivers are of another kind).
    virtual bool PostSymbol(uint32_t eventId, const char* text);
    virtual bool PostFloat(uint32_t eventId, float value);
    virtual bool PostBang(uint32_t eventId);
    virtual bool RegisterEventReceiver(EventReceiver* receiver);
    virtual bool UnregisterEventReceiver(EventReceiver* receiver);

    uint32_t GetListCount() const { return mMap.GetSize(); }
    uint32_t GetListPeak() const { return mMap.GetPeak(); }
    // Whether receiver is in the chain of its event id.
    bool IsRegistered(const EventReceiver* receiver) const;

private:
    EventReceiverList* FindList(uint32_t eventId) const;
    void EraseList(PooledHashMap::Entry* entry);

    IEventRegisterListener* mpRegisterListener = nullptr;
    IEventListener* mpEventListener = nullptr;
    PooledHashMap mMap;
};

// The queue functions: a delivery of the payload to the list's receivers at the next run of the
// callback pool; false when the list is of another kind or no callback can be had.
bool QueueFloatDelivery(EventReceiverList* list, float value);
bool QueueSymbolDelivery(EventReceiverList* list, t_symbol s);
bool QueueBangDelivery(EventReceiverList* list);

} // namespace ZoPd
