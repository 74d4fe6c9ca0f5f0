/*
 * Creates and frees the receivers of a patch with their inlets, outlets and connections, carries
 * messages along those connections, and keeps the stack of current canvases. A message sent to an
 * outlet goes through Deliver to each connected target, which is either the object itself or an
 * inlet whose class methods translate the message or store its value. Nested deliveries share a
 * depth count and a budget, so that feedback loops end. Deliveries also count as walks: while one
 * is open, removed connections and deleted objects are marked and queued, and the outermost
 * ReleaseFrees frees them. The inlet constructors return null until SetupInlets has made the inlet
 * classes, and each hold or entered delivery must be paired with its release.
 */
#include "audio/patches/PdObject.h"

#include "audio/patches/Binbuf.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SymbolTable.h"

namespace ZoPd {

namespace {

constexpr const char* kOutletTag = "ZoPd/t_outlet";
constexpr const char* kConnectTag = "ZoPd/t_outconnect";
constexpr const char* kStackTag = "ZoPd/t_gstack";

// One entry of the current-canvas stack. The head of the list is the current canvas, and it is the
// one bound to "#X".
struct t_gstack
{
    t_receiver* receiver;
    t_symbol loadingAbstraction;
    t_gstack* next; // older record
};

// The three inlet classes are told apart by these pointers; they share one name, so the name
// cannot serve as a test.
t_class* gInletClass = nullptr;
t_class* gFloatInletClass = nullptr;
t_class* gSymbolInletClass = nullptr;
// Deliveries now nested inside one another; 0 means that the next one is outermost and refills the
// budget.
int32_t gOutletDepth = 0;
t_gstack* gStack = nullptr;

bool IsInlet(const t_receiver* r)
{
    // The cls test matters before SetupInlets, when the class pointers are null and a receiver
    // without a class would otherwise match them.
    return r->cls && (r->cls == gInletClass || r->cls == gFloatInletClass || r->cls == gSymbolInletClass);
}

t_inlet* AppendInlet(t_class* cls, t_object* owner, t_receiver* destination, t_symbol fromSelector)
{
    if (!cls)
        return nullptr;
    auto* inlet = static_cast<t_inlet*>(NewReceiver(cls));
    if (!inlet)
        return nullptr;
    inlet->owner = owner;
    inlet->destination = destination;
    inlet->fromSelector = fromSelector;
    inlet->label = gSymEmpty;
    // A new inlet goes to the end because its position in the list is its number: inserting it
    // earlier would renumber the inlets behind it.
    t_inlet** link = &owner->inlets;
    while (*link)
        link = &(*link)->next;
    *link = inlet;
    return inlet;
}

t_outlet* OutletAt(t_object* object, int index)
{
    t_outlet* o = object->outlets;
    // With two outlets, index 1 stops at the second and index 2 runs off the end to null. A
    // negative index skips the loop and is turned into null by the final test.
    for (; o && index > 0; --index)
        o = o->next;
    return index == 0 ? o : nullptr;
}

// The receiver a connection to inlet index of sink goes to; null when there is none.
t_receiver* InletTarget(t_object* sink, int index)
{
    if (index < 0)
        return nullptr;
    // The first inlet of such a class is the object itself and has no t_inlet record, so the list
    // starts at number 1. Index 2 becomes 1 and picks the second record; without a first inlet,
    // index 2 picks the third.
    if (sink->cls->hasFirstInlet)
    {
        if (index == 0)
            return sink;
        --index;
    }
    t_inlet* i = sink->inlets;
    for (; i && index > 0; --index)
        i = i->next;
    return i;
}

// ---- inlet class methods -----------------------------------------------------------------

t_inlet* AsInlet(t_receiver* r) { return static_cast<t_inlet*>(r); }

void InletBang(t_receiver* r)
{
    // An inlet made for bang renames the message to toSelector, and one with an empty fromSelector
    // passes it on unchanged. With another fromSelector the bang is dropped. The float and symbol
    // methods follow the same pattern.
    t_inlet* x = AsInlet(r);
    if (SameSymbol(x->fromSelector, gSymBang))
        SendFormattedMessage(x->destination, x->to.toSelector, "");
    else if (SameSymbol(x->fromSelector, gSymEmpty))
        SendBang(x->destination);
}

void InletFloat(t_receiver* r, float value)
{
    t_inlet* x = AsInlet(r);
    if (SameSymbol(x->fromSelector, gSymFloat))
        SendFormattedMessage(x->destination, x->to.toSelector, "f", double(value));
    else if (SameSymbol(x->fromSelector, gSymEmpty))
        SendFloat(x->destination, value);
}

void InletSymbol(t_receiver* r, t_symbol s)
{
    t_inlet* x = AsInlet(r);
    if (SameSymbol(x->fromSelector, gSymSymbol))
        SendFormattedMessage(x->destination, x->to.toSelector, "s", s);
    else if (SameSymbol(x->fromSelector, gSymEmpty))
        SendSymbol(x->destination, s);
}

void InletList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    t_inlet* x = AsInlet(r);
    const t_symbol from = x->fromSelector;
    // Inlets made for float or symbol also take lists and forward all the atoms under toSelector,
    // so the destination's method signature decides whether they fit. An inlet made for float with
    // the list 3 4 sends toSelector 3 4, not just the 3.
    if (SameSymbol(from, gSymList) || SameSymbol(from, gSymFloat) || SameSymbol(from, gSymSymbol))
        SendTypedMessage(x->destination, x->to.toSelector, argc, argv);
    else if (SameSymbol(from, gSymEmpty))
        SendList(x->destination, argc, argv);
}

void InletAnything(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    t_inlet* x = AsInlet(r);
    // A matching selector is replaced by toSelector, while an empty fromSelector lets the original
    // selector through with its atoms.
    if (SameSymbol(x->fromSelector, selector))
        SendTypedMessage(x->destination, x->to.toSelector, argc, argv);
    else if (SameSymbol(x->fromSelector, gSymEmpty))
        SendTypedMessage(x->destination, selector, argc, argv);
}

// Stores straight into the owner's variable and calls none of its methods, so the owner sees the
// new value when it next reads it. The slot must stay valid as long as the inlet can receive.
void FloatInletFloat(t_receiver* r, float value) { *AsInlet(r)->to.floatSlot = value; }
void SymbolInletSymbol(t_receiver* r, t_symbol s) { *AsInlet(r)->to.symbolSlot = s; }

// Deliveries left to the outermost delivery under way (see kMaxDeliveriesPerMessage).
int64_t gDeliveriesLeft = 0;
int64_t gDeliveryBudget = kMaxDeliveriesPerMessage;

// Counts a delivery of the cost against the budget of the outermost one; false when it is
// spent.
bool TakeDelivery(int32_t depth, int64_t cost = 1)
{
    // Depth 0 refills the budget, and Deliver asks once for each target, so every connection of
    // the outermost outlet starts with a full budget. Deeper deliveries draw on what is left.
    if (depth == 0)
        gDeliveriesLeft = gDeliveryBudget;
    // The test comes before the subtraction, so a costly message still passes when anything is
    // left: with 1 left and a cost of 5 it is sent, the balance drops to -4, and the next nested
    // one is refused.
    const bool left = gDeliveriesLeft > 0;
    gDeliveriesLeft -= cost;
    return left;
}

// What delivering a message of argc atoms costs (see kAtomsPerDelivery).
int64_t AtomsCost(int argc) { return 1 + (argc > 0 ? argc / kAtomsPerDelivery : 0); }

// Walks under way (see HoldFrees), what they deleted, oldest object first, and the spans in
// which deletions free at once.
int32_t gHolds = 0;
// Counts open spans rather than holding a flag, so that BeginFreeAtOnce and EndFreeAtOnce can
// nest.
int32_t gFreeAtOnce = 0;
t_outconnect* gHeldConnections = nullptr;

// An open free-at-once span overrides the walks: deletions inside it free immediately even though
// gHolds is above 0.
bool FreesHeld() { return gHolds > 0 && gFreeAtOnce == 0; }

// A queue of what waits for the walks to end, linked through each item's Next member.
template <class T, T* T::*Next>
struct tHeldQueue
{
    // Both ends are null when the queue is empty. The link lives in the item, so queueing
    // allocates nothing and cannot fail, but an item can be in the queue only once at a time.
    T* mHead = nullptr;
    T* mTail = nullptr;

    void Push(T* item)
    {
        item->*Next = nullptr;
        if (mTail)
            mTail->*Next = item;
        else
            mHead = item;
        mTail = item;
    }
    T* Pop()
    {
        T* item = mHead;
        // Taking the last item must clear the tail too, or the next Push would link onto an item
        // that has already left.
        if (item && !(mHead = item->*Next))
            mTail = nullptr;
        return item;
    }
};

tHeldQueue<t_object, &t_object::heldNext> gHeldObjects;
tHeldQueue<t_heldrelease, &t_heldrelease::next> gHeldReleases;

// Delivery with the nesting guard. A connection removed on the way keeps its next link and
// loses its target: the walk passes over it.
template <class Send>
void Deliver(t_outlet* outlet, Send&& send, int64_t cost = 1)
{
    // The depth is raised even when the limit then blocks the sending, so the decrement below
    // matches on every path.
    const int32_t depth = gOutletDepth++;
    // Handlers may disconnect or delete while this loop runs. The hold keeps the connection
    // records readable, so that c->next still works after send returns.
    HoldFrees();
    if (depth < kMaxOutletDepth)
        for (t_outconnect* c = outlet->connections; c; c = c->next)
        {
            // Covers both kinds of removal during the walk: a disconnected record has a null
            // target, and a deleted object is marked but not yet freed.
            if (!c->target || IsDeletedReceiver(c->target))
                continue;
            if (!TakeDelivery(depth, cost))
                break;
            send(c->target);
        }
    // The depth drops before the frees are released. When the last hold ends, free methods that
    // send messages therefore start at depth 0 with a fresh budget.
    --gOutletDepth;
    ReleaseFrees();
}

} // namespace

// ---- receivers -------------------------------------------------------------------------------

t_receiver* NewReceiver(t_class* cls)
{
    if (!cls)
        return nullptr;
    // The class decides the record size, which may exceed sizeof(t_receiver). FreeReceiver hands
    // the same size back to PdFree, so a class's size must not change while it has instances.
    auto* r = static_cast<t_receiver*>(PdAlloc(cls->size, cls->name.text));
    if (!r)
        return nullptr;
    r->cls = cls;
    if (t_object* object = AsPatchable(r))
    {
        object->outlets = nullptr;
        object->inlets = nullptr;
        object->symbol = gSymEmpty;
    }
    return r;
}

void FreeReceiver(t_receiver* r)
{
    if (!r)
        return;
    // The class is read first because it is still needed after the free method has run. That
    // method comes before the teardown below, so it can still use the object's inlets, outlets and
    // text.
    t_class* cls = r->cls;
    if (cls->freeMethod)
        cls->freeMethod(r);
    if (t_object* object = AsPatchable(r))
    {
        // These loops end because FreeOutlet and FreeInlet unlink the item from its owner, which
        // moves the list head on. They rely on each item's owner being this object.
        while (object->outlets)
            FreeOutlet(object->outlets);
        while (object->inlets)
            FreeInlet(object->inlets);
        if (object->text)
            FreeBinbuf(object->text);
        object->text = nullptr;
    }
    if (cls->size)
        PdFree(r, cls->size);
}

t_object* AsPatchable(t_receiver* r)
{
    // The makers are patchable by their flags but only one word long: not objects.
    return r && r->cls && r->cls->isPatchable && r->cls->size >= sizeof(t_object) ? static_cast<t_object*>(r)
                                                                                   : nullptr;
}

// ---- inlets and outlets ------------------------------------------------------------------------

t_inlet* NewInlet(t_object* owner, t_receiver* destination, t_symbol fromSelector, t_symbol toSelector)
{
    // NewReceiver sets the class, and the class decides which part of "to" is used: a selector
    // here, a slot pointer in the float and symbol variants below.
    t_inlet* inlet = owner ? AppendInlet(gInletClass, owner, destination, fromSelector) : nullptr;
    if (inlet)
        inlet->to.toSelector = toSelector;
    return inlet;
}

t_inlet* NewFloatInlet(t_object* owner, float* floatSlot)
{
    // The owner is also the destination, though the float method of this class writes to floatSlot
    // and does not send to it.
    t_inlet* inlet = owner ? AppendInlet(gFloatInletClass, owner, owner, gSymFloat) : nullptr;
    if (inlet)
        inlet->to.floatSlot = floatSlot;
    return inlet;
}

t_inlet* NewSymbolInlet(t_object* owner, t_symbol* symbolSlot)
{
    t_inlet* inlet = owner ? AppendInlet(gSymbolInletClass, owner, owner, gSymSymbol) : nullptr;
    if (inlet)
        inlet->to.symbolSlot = symbolSlot;
    return inlet;
}

void FreeInlet(t_inlet* inlet)
{
    if (!inlet)
        return;
    // Unlinking comes before freeing, so the owner's list does not lead to freed memory. The later
    // inlets move down by one number.
    if (inlet->owner)
    {
        for (t_inlet** link = &inlet->owner->inlets; *link; link = &(*link)->next)
        {
            if (*link == inlet)
            {
                *link = inlet->next;
                break;
            }
        }
    }
    FreeReceiver(inlet);
}

void SetInletLabel(t_inlet* inlet, t_symbol label)
{
    if (inlet)
        inlet->label = label;
}

t_outlet* NewOutlet(t_object* owner, t_symbol type)
{
    if (!owner)
        return nullptr;
    auto* outlet = static_cast<t_outlet*>(PdAlloc(sizeof(t_outlet), kOutletTag));
    if (!outlet)
        return nullptr;
    outlet->owner = owner;
    outlet->type = type;
    outlet->label = gSymEmpty;
    // Appended for the same reason as inlets: Connect and Disconnect address outlets by their
    // position in this list.
    t_outlet** link = &owner->outlets;
    while (*link)
        link = &(*link)->next;
    *link = outlet;
    return outlet;
}

void FreeOutlet(t_outlet* outlet)
{
    if (!outlet)
        return;
    if (outlet->owner)
    {
        for (t_outlet** link = &outlet->owner->outlets; *link; link = &(*link)->next)
        {
            if (*link == outlet)
            {
                *link = outlet->next;
                break;
            }
        }
    }
    // Releases the outlet record alone; the connection records hanging from it are separate
    // allocations.
    PdFree(outlet, sizeof(t_outlet));
}

void SetOutletLabel(t_outlet* outlet, t_symbol label)
{
    if (outlet)
        outlet->label = label;
}

void MoveInletFirst(t_object* object, t_inlet* inlet)
{
    // Nothing changes when the inlet is already first or is not in this object's list. Connections
    // point at the inlet record, not its number, so they stay attached while the numbering
    // changes.
    if (!object || !inlet || object->inlets == inlet)
        return;
    for (t_inlet** link = &object->inlets; *link; link = &(*link)->next)
    {
        if (*link == inlet)
        {
            *link = inlet->next;
            inlet->next = object->inlets;
            object->inlets = inlet;
            return;
        }
    }
}

// Works like MoveInletFirst: the other outlets keep their relative order, and the connections
// travel with the outlet that holds them.
void MoveOutletFirst(t_object* object, t_outlet* outlet)
{
    if (!object || !outlet || object->outlets == outlet)
        return;
    for (t_outlet** link = &object->outlets; *link; link = &(*link)->next)
    {
        if (*link == outlet)
        {
            *link = outlet->next;
            outlet->next = object->outlets;
            object->outlets = outlet;
            return;
        }
    }
}

int CountOutlets(const t_object* object)
{
    int n = 0;
    for (const t_outlet* o = object->outlets; o; o = o->next)
        ++n;
    return n;
}

int CountInlets(const t_object* object)
{
    // Counts the first inlet although it has no record, so the result matches the numbering that
    // Connect uses.
    int n = object->cls->hasFirstInlet ? 1 : 0;
    for (const t_inlet* i = object->inlets; i; i = i->next)
        ++n;
    return n;
}

// ---- connections -----------------------------------------------------------------------------

t_outconnect* Connect(t_object* source, int outletIndex, t_object* sink, int inletIndex)
{
    if (!source || !sink || outletIndex < 0)
        return nullptr;
    // Both indices are resolved before anything is allocated, so a bad index returns null and
    // leaves the outlet as it was.
    t_outlet* outlet = OutletAt(source, outletIndex);
    t_receiver* target = outlet ? InletTarget(sink, inletIndex) : nullptr;
    if (!target)
        return nullptr;
    auto* c = static_cast<t_outconnect*>(PdAlloc(sizeof(t_outconnect), kConnectTag));
    if (!c)
        return nullptr;
    c->target = target;
    // Connections fire in list order, so appending makes delivery follow the order of connecting.
    // Connecting the same pair twice gives two records and two deliveries.
    t_outconnect** link = &outlet->connections;
    while (*link)
        link = &(*link)->next;
    *link = c;
    return c;
}

void Disconnect(t_object* source, int outletIndex, t_object* sink, int inletIndex)
{
    if (!source || !sink || outletIndex < 0)
        return;
    t_outlet* outlet = OutletAt(source, outletIndex);
    t_receiver* target = outlet ? InletTarget(sink, inletIndex) : nullptr;
    if (!target)
        return;
    for (t_outconnect** link = &outlet->connections; *link; link = &(*link)->next)
    {
        // Removes the first match only: of two equal connections, one remains after a call.
        if ((*link)->target == target)
        {
            // The record is unlinked here, but its own next link stays intact for a delivery that
            // may be standing on it.
            t_outconnect* c = *link;
            *link = c->next;
            FreeConnection(c);
            return;
        }
    }
}

t_outconnect* StartTraverseOutlet(t_object* object, int outletIndex, t_outlet** outlet)
{
    // The list is walked by passing each returned connection to NextTraverseOutlet until that
    // gives null. A null start can mean either no such outlet or one without connections; the
    // outlet parameter tells them apart.
    t_outlet* o = object && outletIndex >= 0 ? OutletAt(object, outletIndex) : nullptr;
    if (outlet)
        *outlet = o;
    return o ? o->connections : nullptr;
}

t_outconnect* NextTraverseOutlet(t_outconnect* c, t_object** sink, t_inlet** inlet, int* inletNumber)
{
    t_receiver* target = c->target;
    if (IsInlet(target))
    {
        t_inlet* i = AsInlet(target);
        t_object* owner = i->owner;
        // Reverses InletTarget: the second inlet record is number 2 when the class has a first
        // inlet and number 1 when it has none.
        int number = owner->cls->hasFirstInlet ? 1 : 0;
        for (t_inlet* walk = owner->inlets; walk && walk != i; walk = walk->next)
            ++number;
        *sink = owner;
        *inlet = i;
        *inletNumber = number;
    }
    else
    {
        *sink = static_cast<t_object*>(target);
        *inlet = nullptr;
        *inletNumber = 0;
    }
    // Read before the caller acts on the results, so the caller may remove c and still go on with
    // the returned connection.
    return c->next;
}

// ---- delivery --------------------------------------------------------------------------------

void OutletBang(t_outlet* outlet)
{
    Deliver(outlet, [](t_receiver* r) { SendBang(r); });
}

void OutletFloat(t_outlet* outlet, float value)
{
    Deliver(outlet, [value](t_receiver* r) { SendFloat(r, value); });
}

void OutletSymbol(t_outlet* outlet, t_symbol s)
{
    Deliver(outlet, [s](t_receiver* r) { SendSymbol(r, s); });
}

void OutletList(t_outlet* outlet, int argc, t_atom* argv)
{
    // Long lists cost more of the budget: below kAtomsPerDelivery atoms the cost is 1, and at
    // twice that number it is 3.
    Deliver(outlet, [=](t_receiver* r) { SendList(r, argc, argv); }, AtomsCost(argc));
}

void OutletAnything(t_outlet* outlet, t_symbol selector, int argc, t_atom* argv)
{
    Deliver(outlet, [=](t_receiver* r) { SendTypedMessage(r, selector, argc, argv); }, AtomsCost(argc));
}

int32_t GetOutletDepth() { return gOutletDepth; }
// Values below 1 become 1, so an outermost delivery can still send. A change takes effect at the
// next refill, not in a delivery already under way.
void SetDeliveryBudget(int64_t deliveries) { gDeliveryBudget = deliveries < 1 ? 1 : deliveries; }
int64_t GetDeliveryBudget() { return gDeliveryBudget; }
// Meaningful only inside a delivery: outside, the count is left over from the last one and is
// ignored.
bool DeliveriesSpent() { return gOutletDepth > 0 && gDeliveriesLeft <= 0; }

bool EnterDelivery()
{
    // A refusal leaves the depth and the holds untouched, so LeaveDelivery must be called only
    // after a true result. The depth is tested first, which means a refusal for nesting costs no
    // budget.
    if (gOutletDepth >= kMaxOutletDepth || !TakeDelivery(gOutletDepth))
        return false;
    ++gOutletDepth;
    HoldFrees();
    return true;
}

void LeaveDelivery()
{
    --gOutletDepth;
    ReleaseFrees();
}

// ---- deleting during walks -------------------------------------------------------------------

void HoldFrees() { ++gHolds; }

void ReleaseFrees()
{
    // Only the end of the outermost walk frees anything; inner walks just lower the count.
    if (--gHolds > 0)
        return;
    while (t_outconnect* c = gHeldConnections)
    {
        // The head moves on before the record is freed, because heldNext lies inside it.
        gHeldConnections = c->heldNext;
        PdFree(c, sizeof(t_outconnect));
    }
    // Each is taken off its queue before it is freed: its free method may start (and end) walks.
    while (t_object* object = gHeldObjects.Pop())
        FreeReceiver(object);
    // Release records come last, so their callbacks run after the objects queued before them have
    // been freed.
    while (t_heldrelease* record = gHeldReleases.Pop())
        record->release(record);
}

void FreeConnection(t_outconnect* c)
{
    if (!FreesHeld())
    {
        PdFree(c, sizeof(t_outconnect));
        return;
    }
    // The null target tells Deliver to skip this record. Its next link is left alone and heldNext
    // does the queueing, since a walk may still need next to move on.
    c->target = nullptr;
    c->heldNext = gHeldConnections;
    gHeldConnections = c;
}

void FreeDeletedObject(t_object* object)
{
    if (!FreesHeld())
    {
        FreeReceiver(object);
        return;
    }
    // The mark stops further deliveries to the object and its inlets while its memory stays valid.
    // The queue then frees objects in the order in which they were deleted.
    object->deleted = 1;
    gHeldObjects.Push(object);
}

void BeginFreeAtOnce() { ++gFreeAtOnce; }
void EndFreeAtOnce() { --gFreeAtOnce; }

bool AreWalksUnderWay() { return gHolds > 0; }
bool AreFreesHeld() { return FreesHeld(); }

bool IsDeletedReceiver(const t_receiver* r)
{
    const t_object* object = AsPatchable(const_cast<t_receiver*>(r));
    // An inlet has no mark of its own and counts as deleted with its owner. A connection to the
    // second inlet of a deleted object is therefore skipped as well.
    if (!object && IsInlet(r))
        object = static_cast<const t_inlet*>(r)->owner;
    return object && object->deleted;
}

void ReleaseWhenWalksEnd(t_heldrelease* record)
{
    // Tests the walk count itself, not FreesHeld, so a free-at-once span does not hurry these
    // records. The callback gets the record, which must stay valid until then.
    if (gHolds == 0)
    {
        record->release(record);
        return;
    }
    gHeldReleases.Push(record);
}

void DistributeList(t_object* object, t_symbol, int argc, t_atom* argv)
{
    if (!object || argc <= 0)
        return;
    // Separators and dollars carry no symbol: they arrive as the empty symbol.
    auto send = [](t_receiver* r, const t_atom& a) {
        if (a.type == kAtomFloat)
            SendFloat(r, a.w.f);
        else
            SendSymbol(r, a.type == kAtomSymbol || a.type == kAtomDollarSymbol ? a.w.s : gSymEmpty);
    };
    // Atom 0 is kept for the object and goes out last, so the other inlets already hold their
    // values when it reacts. For the list 5 6 7 and one inlet record, 6 goes to the inlet, then 5
    // to the object, and 7 is dropped. Inlets beyond the list get nothing.
    int i = 1;
    for (t_inlet* inlet = object->inlets; inlet && i < argc; inlet = inlet->next, ++i)
        send(inlet, argv[i]);
    send(object, argv[0]);
}

// ---- the current-canvas stack ----------------------------------------------------------------

void PushCurrent(t_receiver* r)
{
    auto* record = static_cast<t_gstack*>(PdAlloc(sizeof(t_gstack), kStackTag));
    if (!record)
        return; // the stack and "#X" stay as they were
    // The old top is unbound first, so that "#X" reaches only the newest canvas of the stack.
    if (gStack)
        UnbindReceiver(gStack->receiver, gSymHashX);
    BindReceiver(r, gSymHashX);
    record->receiver = r;
    record->loadingAbstraction = gSymEmpty;
    record->next = gStack;
    gStack = record;
}

void PopCurrent(t_receiver* r)
{
    if (t_gstack* top = gStack)
    {
        gStack = top->next;
        PdFree(top, sizeof(t_gstack));
    }
    // Unbinds the receiver passed in, not the one in the popped record, so r must be the canvas on
    // top. The canvas below then gets "#X" back.
    UnbindReceiver(r, gSymHashX);
    if (gStack)
        BindReceiver(gStack->receiver, gSymHashX);
}

bool SetLoadingAbstraction(t_symbol name)
{
    if (!gStack)
        return false;
    // The name is stored on the top record even when the result is true. True means that an older
    // record is loading the same name: with A below B, setting A on a third record reports that A
    // contains itself.
    gStack->loadingAbstraction = name;
    for (const t_gstack* older = gStack->next; older; older = older->next)
        if (SameSymbol(older->loadingAbstraction, name))
            return true;
    return false;
}

t_receiver* GetCurrentCanvas() { return gStack ? gStack->receiver : nullptr; }

void ForgetCurrent(t_receiver* r)
{
    // Noted before the loop, since afterwards the stack no longer shows whether r held "#X".
    const bool wasTop = gStack && gStack->receiver == r;
    // A canvas can be on the stack more than once, so the walk goes on after a match. The link
    // advances only past records that stay.
    for (t_gstack** link = &gStack; *link;)
    {
        if ((*link)->receiver == r)
        {
            t_gstack* dead = *link;
            *link = dead->next;
            PdFree(dead, sizeof(t_gstack));
        }
        else
            link = &(*link)->next;
    }
    if (wasTop)
    {
        UnbindReceiver(r, gSymHashX);
        if (gStack)
            BindReceiver(gStack->receiver, gSymHashX);
    }
}

t_receiver* GetStackedCanvas(int depth)
{
    const t_gstack* record = gStack;
    // Depth 0 is the current canvas and 1 the one below it; a depth beyond the stack gives null.
    for (; record && depth > 0; --depth)
        record = record->next;
    return record ? record->receiver : nullptr;
}

t_receiver* FindStackedCanvas(bool (*test)(t_receiver* record, void* context), void* context)
{
    // Searches from the current canvas downwards, so the innermost match wins.
    for (const t_gstack* record = gStack; record; record = record->next)
        if (test(record->receiver, context))
            return record->receiver;
    return nullptr;
}

// ---- the inlet classes -----------------------------------------------------------------------

bool SetupInlets()
{
    const t_symbol name = InternSymbol("inlet");
    gInletClass = NewClass(name, nullptr, nullptr, sizeof(t_inlet), kClassPlain);
    gFloatInletClass = NewClass(name, nullptr, nullptr, sizeof(t_inlet), kClassPlain);
    gSymbolInletClass = NewClass(name, nullptr, nullptr, sizeof(t_inlet), kClassPlain);
    // Handlers are installed only when all three classes exist; on failure the pointers that were
    // made stay set.
    if (!gInletClass || !gFloatInletClass || !gSymbolInletClass)
        return false;
    SetBangMethod(gInletClass, InletBang);
    SetFloatMethod(gInletClass, InletFloat);
    SetSymbolMethod(gInletClass, InletSymbol);
    SetListMethod(gInletClass, InletList);
    SetAnythingMethod(gInletClass, InletAnything);
    SetFloatMethod(gFloatInletClass, FloatInletFloat);
    SetSymbolMethod(gSymbolInletClass, SymbolInletSymbol);
    return true;
}

t_class* GetInletClass() { return gInletClass; }
t_class* GetFloatInletClass() { return gFloatInletClass; }
t_class* GetSymbolInletClass() { return gSymbolInletClass; }

} // namespace ZoPd
