/*
 * Keeps one list of receivers per event id and passes posted events to them through the callback
 * pool. A post tells the event listener, finds the list and queues an entry holding the payload;
 * Deliver later sends that payload to the receivers registered when it runs. The registry owns the
 * lists but not the receivers, which are chained through their own next field. A list is created
 * with its first receiver and erased with its last, and erasing it also withdraws its queued
 * entries.
 */
#include "audio/patches/InputManager.h"

#include "audio/patches/CallbackPool.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include <vector>

namespace ZoPd {

namespace {

constexpr const char* kTag = "ZoPd/InputManager";

// Sends the entry's payload to every receiver of its list, head first. A receiver may free
// receivers, the list or end the instance while a send runs: each receiver is therefore taken
// from a copy of the chain and reached only while its registry still holds it.
int32_t Deliver(CallbackEntry* entry)
{
    auto* list = static_cast<EventReceiverList*>(entry->owner);
    // Registry, kind and payload are read before the first send, since a receiver may remove the
    // list and its entries while it runs.
    InputManager* registry = list->registry;
    const int32_t kind = list->kind;
    const t_atom payload = entry->payload;
    // The chain's copy: on the stack for the usual few receivers.
    constexpr size_t kOnStack = 16;
    EventReceiver* onStack[kOnStack];
    std::vector<EventReceiver*> onHeap;
    size_t count = 0;
    for (EventReceiver* r = list->head; r; r = r->next, ++count)
    {
        if (count < kOnStack)
            onStack[count] = r;
        else
        {
            // The 17th receiver moves the first 16 to the heap; from then on the vector holds the
            // whole chain in order.
            if (onHeap.empty())
                onHeap.assign(onStack, onStack + kOnStack);
            onHeap.push_back(r);
        }
    }
    // Taken only once the vector is complete, because growing it may move its data.
    EventReceiver* const* receivers = onHeap.empty() ? onStack : onHeap.data();
    for (size_t i = 0; i < count; ++i)
    {
        EventReceiver* r = receivers[i];
        // Checked again before each send, as an earlier send may have unregistered this receiver
        // or nested the outlets deeper. A skipped receiver is not tried again for this event.
        if (!registry->IsRegistered(r) || GetOutletDepth() >= kMaxOutletDepth)
            continue;
        if (kind == kEventFloat)
            OutletFloat(r->outlet, payload.w.f);
        else if (kind == kEventSymbol)
            OutletSymbol(r->outlet, payload.w.s);
        else
            OutletBang(r->outlet);
    }
    return kCallbackDone;
}

// Refuses a missing list or another kind, so Deliver can choose the payload's member by the list's
// kind alone.
bool Queue(EventReceiverList* list, int32_t kind, const t_atom& payload)
{
    if (!list || list->kind != kind)
        return false;
    CallbackEntry* e = AddCallback(list, Deliver);
    if (!e)
        return false;
    // Written after AddCallback returns, so the pool must not run the entry within that call.
    e->payload = payload;
    return true;
}

} // namespace

bool QueueFloatDelivery(EventReceiverList* list, float value) { return Queue(list, kEventFloat, FloatAtom(value)); }
bool QueueSymbolDelivery(EventReceiverList* list, t_symbol s) { return Queue(list, kEventSymbol, SymbolAtom(s)); }
bool QueueBangDelivery(EventReceiverList* list) { return Queue(list, kEventBang, t_atom{}); }

InputManager::~InputManager() { Release(); }

bool InputManager::Init(uint32_t capacity, Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflow)
{
    // Empties a map from an earlier Init, lists included, before it is set up anew.
    Release();
    return mMap.Init(capacity, kTag, allocator, overflow);
}

void InputManager::Release()
{
    // The map stores only pointers, so the lists are freed one by one. EraseList removes the
    // entry, which is why First is asked afresh each time.
    while (PooledHashMap::Entry* e = mMap.First())
        EraseList(e);
    mMap.Release();
}

EventReceiverList* InputManager::FindList(uint32_t eventId) const
{
    PooledHashMap::Entry* e = mMap.Find(eventId);
    return e ? static_cast<EventReceiverList*>(e->value) : nullptr;
}

void InputManager::EraseList(PooledHashMap::Entry* entry)
{
    auto* list = static_cast<EventReceiverList*>(entry->value);
    // Queued entries have the list as their owner and Deliver reads it, so they go before the list
    // is freed. Events posted but not yet delivered are lost with them.
    RemoveCallbacksOf(list);
    mMap.Erase(entry);
    PdFree(list, sizeof(EventReceiverList));
}

bool InputManager::IsRegistered(const EventReceiver* receiver) const
{
    const EventReceiverList* list = FindList(receiver->eventId);
    for (const EventReceiver* r = list ? list->head : nullptr; r; r = r->next)
        if (r == receiver)
            return true;
    return false;
}

// The listener hears of every post, even one that nobody receives. True means the event was
// queued, not that it has been sent.
bool InputManager::PostSymbol(uint32_t eventId, const char* text)
{
    if (mpEventListener)
        mpEventListener->SymbolPosted(eventId, text);
    EventReceiverList* list = FindList(eventId);
    // The tests come first so that text is interned only when a symbol list will take it.
    return list && list->kind == kEventSymbol && QueueSymbolDelivery(list, InternSymbol(text));
}

bool InputManager::PostFloat(uint32_t eventId, float value)
{
    if (mpEventListener)
        mpEventListener->FloatPosted(eventId, value);
    return QueueFloatDelivery(FindList(eventId), value);
}

bool InputManager::PostBang(uint32_t eventId)
{
    if (mpEventListener)
        mpEventListener->BangPosted(eventId);
    return QueueBangDelivery(FindList(eventId));
}

// The receiver must not be in a chain already, since its next link is overwritten. It joins at the
// head, so the latest to register is served first.
bool InputManager::RegisterEventReceiver(EventReceiver* receiver)
{
    if (!receiver)
        return false;
    if (EventReceiverList* list = FindList(receiver->eventId))
    {
        if (list->kind != receiver->kind)
            return false;
        receiver->next = list->head;
        list->head = receiver;
        return true;
    }
    auto* list = static_cast<EventReceiverList*>(PdAlloc(sizeof(EventReceiverList), kTag));
    if (!list)
        return false;
    *list = {receiver->kind, receiver, this, receiver->eventId};
    if (!mMap.InsertUnique(receiver->eventId, list))
    {
        // The map did not take the list, so it is freed here and the receiver stays unregistered.
        PdFree(list, sizeof(EventReceiverList));
        return false;
    }
    receiver->next = nullptr;
    // Told once per list: a second receiver of the same id returns above without a call.
    if (mpRegisterListener)
        mpRegisterListener->ReceiverListCreated(receiver->kind, receiver->eventId, receiver->name);
    return true;
}

bool InputManager::UnregisterEventReceiver(EventReceiver* receiver)
{
    if (!receiver)
        return false;
    PooledHashMap::Entry* entry = mMap.Find(receiver->eventId);
    if (!entry)
        return false;
    auto* list = static_cast<EventReceiverList*>(entry->value);
    bool found = false;
    // Walks the links rather than the receivers, so the head needs no special case: in A, B, C,
    // removing B makes A's next point to C.
    for (EventReceiver** link = &list->head; *link; link = &(*link)->next)
    {
        if (*link == receiver)
        {
            *link = receiver->next;
            receiver->next = nullptr;
            found = true;
            break;
        }
    }
    if (!list->head)
    {
        // Must precede EraseList, which frees the list whose kind and id are passed. The name
        // comes from the receiver because the list keeps none.
        if (mpRegisterListener)
            mpRegisterListener->ReceiverListRemoved(list->kind, list->eventId, receiver->name);
        EraseList(entry);
    }
    // False when the receiver was not in the chain, so a second call for the same receiver does no
    // harm and reports false.
    return found;
}

} // namespace ZoPd
