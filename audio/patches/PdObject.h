#pragma once
// Patchable objects: the t_object header, inlets, outlets, connections, depth-first outlet
// delivery, list spreading and the current-canvas stack.
//
// Inlet 0 of an object is the object itself when its class has a first inlet; its t_inlet
// records follow as inlets 1, 2, ... (for a class without a first inlet the first record is
// inlet 0). An outlet serves its connections in the order they were made, each target
// finishing everything it sends on before the next; deliveries nested 999 deep are dropped,
// which also ends feedback loops, and so are those past the budget of one outermost delivery
// (feedback that fans out). The name "#X" is always bound to the top of the
// current-canvas stack alone.

#include "audio/patches/PdTypes.h"

#include <cstdint>

namespace ZoPd {

struct t_binbuf;
struct t_inlet;
struct t_outlet;
struct t_outconnect;

// The header of every patchable object.
struct t_object : t_receiver
{
    t_object* next;     // next object of its canvas
    t_binbuf* text;     // creation text, or null
    t_outlet* outlets;
    t_inlet* inlets;    // the inlets after the object's own first inlet
    int16_t x, y;       // position in the canvas, in pixels
    uint16_t width;     // requested width in characters, 0 = automatic
    uint8_t kind;       // 0 comment, 1 object box, 2 message box, 3 atom box
    uint8_t deleted;    // out of its canvas, waiting for the walks under way to end
    t_symbol symbol;    // the empty symbol at creation
    t_object* heldNext; // the next object waiting to be freed
};

struct t_inlet : t_receiver
{
    t_inlet* next;
    t_object* owner;
    t_receiver* destination;
    t_symbol fromSelector; // the empty symbol passes every message unchanged
    union
    {
        t_symbol toSelector;   // main inlet class
        float* floatSlot;      // float inlet class
        t_symbol* symbolSlot;  // symbol inlet class
    } to;
    t_symbol label;
};

struct t_outlet
{
    t_object* owner;
    t_outlet* next;
    t_outconnect* connections;
    t_symbol type; // "float", "symbol", "bang", "list", "anything" or empty
    t_symbol label;
};

struct t_outconnect
{
    t_outconnect* next;
    t_receiver* target;     // the sink object for its first inlet, otherwise one of its t_inlet
                            // records; null once the connection is removed
    t_outconnect* heldNext; // the next removed connection waiting to be freed
};

inline constexpr int32_t kMaxOutletDepth = 999;
// Feedback that fans out (two connections back into a loop) doubles at every level, which the
// depth guard alone does not bound: one outermost delivery and everything nested in it may make
// at most this many deliveries; the rest are dropped.
inline constexpr int64_t kMaxDeliveriesPerMessage = 1'000'000;
// A list or message counts one delivery more for each this many atoms it carries: a loop that
// lengthens a list at every pass (a "list append" fed its own output) copies ever more atoms
// in each delivery, which a count of deliveries alone does not bound.
inline constexpr int32_t kAtomsPerDelivery = 8;
// The budget of one outermost delivery, kMaxDeliveriesPerMessage until set (at least 1): a host
// that runs patches it does not trust (a fuzz run) can bound their work further.
void SetDeliveryBudget(int64_t deliveries);
int64_t GetDeliveryBudget();

// class->size zero-filled bytes tagged with the class name, holding the class pointer; a
// patchable object starts without inlets and outlets. Null when allocation fails.
t_receiver* NewReceiver(t_class* cls);
// Free method, then (patchable) every outlet, inlet and the text, then the record.
void FreeReceiver(t_receiver* r);
// The receiver as a patchable object (its class is patchable and big enough), else null.
t_object* AsPatchable(t_receiver* r);

t_inlet* NewInlet(t_object* owner, t_receiver* destination, t_symbol fromSelector, t_symbol toSelector);
t_inlet* NewFloatInlet(t_object* owner, float* floatSlot);
t_inlet* NewSymbolInlet(t_object* owner, t_symbol* symbolSlot);
void FreeInlet(t_inlet* inlet);
void SetInletLabel(t_inlet* inlet, t_symbol label);
t_outlet* NewOutlet(t_object* owner, t_symbol type);
// Unlinks and frees the outlet (its connections must be removed first).
void FreeOutlet(t_outlet* outlet);
void SetOutletLabel(t_outlet* outlet, t_symbol label);
void MoveInletFirst(t_object* object, t_inlet* inlet);
void MoveOutletFirst(t_object* object, t_outlet* outlet);
int CountOutlets(const t_object* object);
int CountInlets(const t_object* object);

// A new connection at the end of the outlet's list; null when either index does not exist.
t_outconnect* Connect(t_object* source, int outletIndex, t_object* sink, int inletIndex);
// Removes the first such connection; nothing when there is none.
void Disconnect(t_object* source, int outletIndex, t_object* sink, int inletIndex);

// Walking an outlet's connections: the first connection (null when none or no such outlet).
t_outconnect* StartTraverseOutlet(t_object* object, int outletIndex, t_outlet** outlet);
// The connection after c, and c's sink object, its t_inlet (null for inlet 0) and inlet number.
t_outconnect* NextTraverseOutlet(t_outconnect* c, t_object** sink, t_inlet** inlet, int* inletNumber);

void OutletBang(t_outlet* outlet);
void OutletFloat(t_outlet* outlet, float value);
void OutletSymbol(t_outlet* outlet, t_symbol s);
void OutletList(t_outlet* outlet, int argc, t_atom* argv);
void OutletAnything(t_outlet* outlet, t_symbol selector, int argc, t_atom* argv);
// The nesting counter of outlet deliveries: 0 when none runs.
int32_t GetOutletDepth();
// True inside an outermost delivery that has spent its budget: every later delivery within it
// is dropped.
bool DeliveriesSpent();
// The same guard for a delivery that does not leave through an outlet (an atom box sending to
// its send name): false, counting nothing, when 999 deliveries are nested already; otherwise
// counts one, which LeaveDelivery gives back.
bool EnterDelivery();
void LeaveDelivery();

// Deleting what a walk is on. An outlet's delivery, a canvas sending to each of its objects and
// a message box reading its text walk links that the messages they send may delete (a message
// box sending "clear" to its own canvas). Between HoldFrees and its ReleaseFrees, a connection
// or object deleted leaves its list at once but keeps its memory and its own next link: the
// connection loses its target, the object is marked deleted (RetireObject), and walks and
// lookups by name skip both. The outermost ReleaseFrees frees them, objects in the order they were
// deleted, then what was handed to ReleaseWhenWalksEnd.
void HoldFrees();
void ReleaseFrees();
// Frees a connection already taken off its outlet: now, or when the walks end.
void FreeConnection(t_outconnect* c);
// Frees an object already taken out of its canvas: now, or when the walks end.
void FreeDeletedObject(t_object* object);
// Between these, deletions free at once even inside a walk (a canvas freed directly, not through
// its parent, takes its contents along before it goes). Walks are counted on as before.
void BeginFreeAtOnce();
void EndFreeAtOnce();
// Whether a walk is under way, and whether deletions are held now (one is under way and no span
// of freeing at once is open).
bool AreWalksUnderWay();
bool AreFreesHeld();
// Whether r is an object marked deleted or an inlet of one: deliveries pass over it.
bool IsDeletedReceiver(const t_receiver* r);

// Something a walk may stand in that its owner lets go of (a patch instance the host destroys):
// release frees it, at once when no walk is under way, otherwise when the outermost walk ends,
// after the objects held, in the order they were handed over.
struct t_heldrelease
{
    t_heldrelease* next;
    void (*release)(t_heldrelease* record);
};
void ReleaseWhenWalksEnd(t_heldrelease* record);

// Atoms 2, 3, ... to the object's inlets in order while both last, then atom 1 to the object.
void DistributeList(t_object* object, t_symbol selector, int argc, t_atom* argv);

// The current-canvas stack.
void PushCurrent(t_receiver* r);
void PopCurrent(t_receiver* r);
// Names the abstraction the top record is loading; true when an older record loads the same
// name (a patch opened inside itself). False with an empty stack.
bool SetLoadingAbstraction(t_symbol name);
// The top of the stack, or null.
t_receiver* GetCurrentCanvas();
// Takes every record of r off the stack (a canvas freed while it is being built); "#X" follows
// the new top.
void ForgetCurrent(t_receiver* r);
// The record depth places below the top (0: the top), or null.
t_receiver* GetStackedCanvas(int depth);
// The record nearest the top for which test(record, context) holds, or null: one walk.
t_receiver* FindStackedCanvas(bool (*test)(t_receiver* record, void* context), void* context);

// The inlet classes (all named "inlet"); false when one cannot be made.
bool SetupInlets();
t_class* GetInletClass();
t_class* GetFloatInletClass();
t_class* GetSymbolInletClass();

} // namespace ZoPd
