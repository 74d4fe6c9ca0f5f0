// A canvas's list of objects (add, delete, clear), the inlets and outlets of a subpatch's box
// and their order by the x of the subpatch's "inlet" and "outlet" objects, the canvas's own box
// behaviour, and the editor-side objects that remain as bookkeeping ("openpanel", "savepanel",
// "serial", "gfxstub", "cputime").
#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SubpatchObjects.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/text/Sprintf.h"

#include <cstring>
#include <ctime>

namespace ZoPd {

namespace {

// Deletion is the central path: DeleteFromCanvas drops the object's box text, runs its class's
// delete callback, unlinks the object and then frees or retires it. For a subpatch that callback
// is CanvasDelete, which calls DeleteFromCanvas again for the contents, so the two recurse down
// the tree and share a flag on the top canvas. Sorting the box's inlets and outlets reads the
// object list but changes only the box. Dialog stubs live apart from any canvas, on two global
// lists, and SetupCanvasLists must have made their class before NewGfxStub can succeed.
constexpr const char* kSortTag = "ZoPd/t_object_array";
constexpr const char* kRtextTag = "ZoPd/t_rtext";

// Follows owner links to the canvas that has none. The argument must not be null; a toplevel
// canvas returns itself.
t_canvas* TopOf(t_canvas* c)
{
    while (c->owner)
        c = c->owner;
    return c;
}

// Sorting: the box's inlets (outlets) of the objects of cls move to the front one by one, the
// object with the greatest x first (the first in list order among equal x).
template <class MoveFirst>
void SortBy(t_canvas* canvas, t_class* cls, MoveFirst&& moveFirst)
{
    // A null class means the set-up has not run yet; there is nothing to order then.
    if (!canvas || !cls)
        return;
    int count = 0;
    for (t_object* y = canvas->objects; y; y = y->next)
        if (y->cls == cls)
            ++count;
    if (count < 2)
        return;
    // If the array can't be had, the existing order stays as it is.
    auto** objects = static_cast<t_object**>(PdAlloc(size_t(count) * sizeof(t_object*), kSortTag));
    if (!objects)
        return;
    int n = 0;
    for (t_object* y = canvas->objects; y; y = y->next)
        if (y->cls == cls)
            objects[n++] = y;
    // Since every move goes to the front, taking the greatest x first leaves the smallest in
    // front: x of 30, 10, 20 moves 30, then 20, then 10, and ends as 10, 20, 30. Two objects at
    // equal x end in reverse list order. There are as many rounds as entries and each round
    // empties one slot, so best is always found.
    for (int round = 0; round < count; ++round)
    {
        int best = -1;
        for (int i = 0; i < count; ++i)
            if (objects[i] && (best < 0 || objects[i]->x > objects[best]->x))
                best = i;
        moveFirst(objects[best]);
        objects[best] = nullptr;
    }
    PdFree(objects, size_t(count) * sizeof(t_object*));
}

// The canvas seen as a box in its parent: its connections go, then every object inside it.
void CanvasDelete(t_receiver* r, t_canvas* parent)
{
    // The box's own connections belong to the parent, so they are removed there. The loop rereads
    // the head after each call, and it ends because DeleteFromCanvas unlinks the object even when
    // its memory has to stay for a while.
    auto* x = static_cast<t_canvas*>(r);
    DeleteLinesFor(parent, x);
    while (x->objects)
        DeleteFromCanvas(x, x->objects);
}

// The one callback set is deleteObject, the fifth. Code that calls through this table must test
// the entry for null first, as DeleteFromCanvas does.
const t_widgetbehaviour kCanvasBehaviour = {nullptr, nullptr, nullptr, nullptr, CanvasDelete, nullptr, nullptr};

// ---- "openpanel" and "savepanel" -------------------------------------------------------------

struct tPanel : t_object
{
    t_symbol name;
    t_outlet* out;
};

t_class* gOpenPanelClass = nullptr;
t_class* gSavePanelClass = nullptr;

// The name is "d" and the object's address in hex, so no two living panels share one. Binding it
// lets a symbol sent to that name arrive at PanelSymbol, which passes it to the outlet.
tPanel* NewPanel(t_class* cls)
{
    auto* x = static_cast<tPanel*>(NewReceiver(cls));
    if (!x)
        return nullptr;
    char name[40];
    Zo::StdC::Snprintf(name, sizeof name, "d%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(x)));
    x->name = InternSymbol(name);
    BindReceiver(x, x->name);
    x->out = NewOutlet(x, gSymSymbol);
    return x;
}

tPanel* NewOpenPanel(float) { return NewPanel(gOpenPanelClass); }
tPanel* NewSavePanel(float) { return NewPanel(gSavePanelClass); }
void PanelBang(t_receiver* r) { GuiCommand("pdtk_openpanel {%s} {}\n", static_cast<tPanel*>(r)->name.text); }
void PanelSymbol(t_receiver* r, t_symbol s) { OutletSymbol(static_cast<tPanel*>(r)->out, s); }
// The binding has to go with the panel, or the name would still lead to freed memory.
void FreePanel(t_receiver* r) { UnbindReceiver(r, static_cast<tPanel*>(r)->name); }

// ---- "cputime" -------------------------------------------------------------------------------

struct tCputime : t_object
{
    int64_t kernel; // 100-nanosecond units
    int64_t user;
    int32_t warned;
    t_outlet* out;
};

t_class* gCputimeClass = nullptr;

// The process's processor time in 100-nanosecond units (user and system are not told apart).
bool ProcessTimes(int64_t* kernel, int64_t* user)
{
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return false;
    *kernel = 0;
    *user = int64_t(t.tv_sec) * 10'000'000 + t.tv_nsec / 100;
    return true;
}

// Serves both as the bang method and as the last step of creation, so a reading taken before any
// bang counts from when the object was made.
void CputimeReset(t_receiver* r)
{
    auto* x = static_cast<tCputime*>(r);
    if (!ProcessTimes(&x->kernel, &x->user))
    {
        x->warned = 1;
        x->kernel = x->user = 0;
    }
}

void CputimeOutput(tCputime* x)
{
    int64_t kernel = 0, user = 0;
    const bool ok = ProcessTimes(&kernel, &user);
    // A unit is 100 nanoseconds, so the factor 0.0001 gives milliseconds: 15,000,000 units become
    // 1500. The subtraction is done in integers and the scaling in double, leaving one rounding to
    // float at the end.
    OutletFloat(x->out, ok ? float(double(kernel - x->kernel + user - x->user) * 0.0001) : 0.0f);
}

tCputime* NewCputime()
{
    auto* x = static_cast<tCputime*>(NewReceiver(gCputimeClass));
    if (!x)
        return nullptr;
    x->out = NewOutlet(x, gSymFloat);
    // A bang at this second inlet arrives as "bang2", which outputs the time; a plain bang to the
    // object resets it instead.
    NewInlet(x, x, gSymBang, InternSymbol("bang2"));
    CputimeReset(x);
    return x;
}

// ---- "serial" --------------------------------------------------------------------------------

// No port is ever opened: both commands go to the editor sink.
struct tSerial : t_object
{
    int32_t port;
    int32_t opened;
};

t_class* gSerialClass = nullptr;

tSerial* NewSerial(float port)
{
    auto* x = static_cast<tSerial*>(NewReceiver(gSerialClass));
    // Port 0 is replaced by 1; other values, negative ones included, are kept.
    if (x)
        x->port = FloatToInt(port) == 0 ? 1 : FloatToInt(port);
    return x;
}

void SerialFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tSerial*>(r);
    // The open command precedes the first value and is not repeated for this object.
    if (!x->opened)
    {
        GuiCommand("com%d_open\n", x->port);
        x->opened = 1;
    }
    // Only the low byte is sent, as three octal digits after a backslash: 300 becomes 44, written
    // \054.
    GuiCommand("com%d_send \"\\%3.3o\"\n", x->port, unsigned(FloatToInt(f)) & 0xFF);
}

// ---- "gfxstub" -------------------------------------------------------------------------------

constexpr size_t kMaxStubCommand = 3950;

t_class* gGfxStubClass = nullptr;

} // namespace

// A detached stub has no owner and is off the first list, but it stays bound and on the second
// until it signs off or ReleaseGfxStubs runs.
struct tGfxStub : t_receiver
{
    t_receiver* owner;
    const void* key;
    t_symbol name;
    tGfxStub* next;    // the stub list: stubs still attached to their owner
    tGfxStub* nextAll; // every stub, for the release at shutdown
};

namespace {

tGfxStub* gStubs = nullptr;
tGfxStub* gAllStubs = nullptr;

// Does no harm when the stub is already off the list, which FreeStub relies on for detached stubs.
// It clears next, so a caller walking the list must save that link beforehand.
void TakeOffList(tGfxStub* x)
{
    for (tGfxStub** link = &gStubs; *link; link = &(*link)->next)
        if (*link == x)
        {
            *link = x->next;
            break;
        }
    x->next = nullptr;
}

// Both lists and the name binding let go of the stub before its memory does. The name is read from
// the stub, so unbinding can't come after the free.
void FreeStub(tGfxStub* x)
{
    TakeOffList(x);
    for (tGfxStub** link = &gAllStubs; *link; link = &(*link)->nextAll)
        if (*link == x)
        {
            *link = x->nextAll;
            break;
        }
    UnbindReceiver(x, x->name);
    FreeReceiver(x);
}

void GfxStubSignoff(tGfxStub* x) { FreeStub(x); }
// The stub that got the message is detached too, but not freed, so it can still take a later
// "signoff".
void GfxStubCancel(tGfxStub* x) { DetachGfxStubs(x->key); }

void GfxStubAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    auto* x = static_cast<tGfxStub*>(r);
    if (x->owner)
        SendTypedMessage(x->owner, s, argc, argv);
}

} // namespace

tGfxStub* NewGfxStub(t_receiver* owner, const void* key, const char* command)
{
    // Comes before the checks, so older stubs of the key lose their owner even when the new one is
    // refused.
    DetachGfxStubs(key);
    if (!gGfxStubClass || !command || std::strlen(command) > kMaxStubCommand)
        return nullptr;
    auto* x = static_cast<tGfxStub*>(NewReceiver(gGfxStubClass));
    if (!x)
        return nullptr;
    char name[40];
    Zo::StdC::Snprintf(name, sizeof name, ".gfxstub%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(x)));
    x->owner = owner;
    x->key = key;
    x->name = InternSymbol(name);
    BindReceiver(x, x->name);
    x->next = gStubs;
    gStubs = x;
    x->nextAll = gAllStubs;
    gAllStubs = x;
    // The command is itself the format string, and the stub's name fills its first two
    // conversions.
    GuiCommand(command, name, name);
    return x;
}

void DetachGfxStubs(const void* key)
{
    for (tGfxStub* x = gStubs; x;)
    {
        tGfxStub* next = x->next;
        if (x->key == key)
        {
            x->owner = nullptr;
            TakeOffList(x);
        }
        x = next;
    }
}

t_symbol GetGfxStubName(const tGfxStub* stub) { return stub->name; }

void ReleaseGfxStubs()
{
    while (gAllStubs)
        FreeStub(gAllStubs);
}

struct t_rtext
{
    char* text; // not NUL-terminated
    size_t size;
    int32_t selectionStart, selectionEnd;
    int32_t active;
    int32_t width, height;
    t_object* object;
    t_canvas* canvas;
    // Two 64-bit addresses need at most 2 + 16 + 2 + 16 characters and the terminator, 37 bytes in
    // all.
    char tag[50]; // ".x%lx.t%lx": the top canvas and the record
    t_rtext* next;
};

void AddBoxText(t_canvas* canvas, t_object* object)
{
    if (!canvas->editor || !AsPatchable(object))
        return;
    auto* x = static_cast<t_rtext*>(PdAlloc(sizeof(t_rtext), kRtextTag));
    if (!x)
        return;
    // An object without text leaves text and size as PdAlloc returned them, and FreeBoxText later
    // hands both to PdFree; this counts on zeroed memory.
    x->object = object;
    x->canvas = canvas;
    if (object->text && !ToText(object->text, &x->text, &x->size))
        x->text = nullptr;
    Zo::StdC::Snprintf(x->tag, sizeof x->tag, ".x%lx.t%lx",
                       static_cast<unsigned long>(reinterpret_cast<uintptr_t>(TopOf(canvas))),
                       static_cast<unsigned long>(reinterpret_cast<uintptr_t>(x)));
    x->next = canvas->editor->texts;
    canvas->editor->texts = x;
}

namespace {

void FreeBoxText(t_rtext* x)
{
    PdFree(x->text, x->size);
    PdFree(x, sizeof(t_rtext));
}

} // namespace

void RemoveBoxText(t_canvas* canvas, t_object* object)
{
    if (!canvas->editor)
        return;
    for (t_rtext** link = &canvas->editor->texts; *link; link = &(*link)->next)
    {
        if ((*link)->object == object)
        {
            t_rtext* dead = *link;
            *link = dead->next;
            FreeBoxText(dead);
            return;
        }
    }
}

void FreeBoxTexts(t_editor* editor)
{
    while (t_rtext* x = editor->texts)
    {
        editor->texts = x->next;
        FreeBoxText(x);
    }
}

int CountBoxTexts(const t_canvas* canvas)
{
    int n = 0;
    for (const t_rtext* x = canvas->editor ? canvas->editor->texts : nullptr; x; x = x->next)
        ++n;
    return n;
}

// Climbs while the canvas is a graph without a window of its own and has an owner. A graph inside
// a graph inside a windowed subpatch thus yields the subpatch.
t_canvas* DrawingCanvas(t_canvas* canvas)
{
    while (canvas->owner && !(canvas->flags & kCanvasHasWindow) && IsGraph(canvas))
        canvas = canvas->owner;
    return canvas;
}

// Walks to the tail because list order is creation order, which indexes and connection walks
// depend on.
void AddToCanvas(t_canvas* canvas, t_object* object)
{
    object->next = nullptr;
    t_object** link = &canvas->objects;
    while (*link)
        link = &(*link)->next;
    *link = object;
    AddBoxText(canvas, object);
}

void DeleteFromCanvas(t_canvas* canvas, t_object* object)
{
    t_canvas* top = TopOf(canvas);
    // Deleting a subpatch re-enters this function for its contents with the same top canvas. The
    // inner calls find the flag set and put it back set, so it is cleared only when the outermost
    // call ends.
    const uint32_t wasDeleting = top->flags & kCanvasDeleting;
    top->flags |= kCanvasDeleting;
    RemoveBoxText(canvas, object);
    // Runs while the object is still in the list. A class with its own delete callback must remove
    // the connections itself, as CanvasDelete does.
    if (const t_widgetbehaviour* w = object->cls->widgetBehaviour; w && w->deleteObject)
        w->deleteObject(object, canvas);
    else if (AsPatchable(object))
        DeleteLinesFor(canvas, object);
    for (t_object** link = &canvas->objects; *link; link = &(*link)->next)
    {
        if (*link == object)
        {
            *link = object->next;
            break;
        }
    }
    // A walk may stand on the object: it keeps its next link until it is freed, but nothing
    // may reach it meanwhile.
    if (AreFreesHeld())
        RetireObject(object);
    FreeDeletedObject(object);
    // Only the deleting bit is restored; changes made to other flags in the meantime survive.
    top->flags = (top->flags & ~kCanvasDeleting) | wasDeleting;
}

void ClearCanvas(t_canvas* canvas)
{
    while (canvas->objects)
        DeleteFromCanvas(canvas, canvas->objects);
}

t_inlet* AddSubpatchInlet(t_canvas* canvas, t_receiver* receiver, t_symbol selector)
{
    t_inlet* inlet = NewInlet(canvas, receiver, selector, gSymEmpty);
    // While the canvas is loading, the inlets are left unsorted here, so whoever ends the loading
    // has to call the sort.
    if (!(canvas->flags & kCanvasLoading))
        SortSubpatchInlets(canvas);
    return inlet;
}

t_outlet* AddSubpatchOutlet(t_canvas* canvas, t_symbol type)
{
    t_outlet* outlet = NewOutlet(canvas, type);
    if (!(canvas->flags & kCanvasLoading))
        SortSubpatchOutlets(canvas);
    return outlet;
}

void RemoveSubpatchInlet(t_canvas* canvas, t_inlet* inlet)
{
    // The connections reaching the inlet in the parent go first: none may point at a freed inlet.
    if (canvas->owner)
        DeleteLinesForInletOutlet(canvas->owner, canvas, inlet, nullptr);
    FreeInlet(inlet);
}

void RemoveSubpatchOutlet(t_canvas* canvas, t_outlet* outlet)
{
    // Without an owner there is no parent canvas to search, so the outlet's own chain is freed
    // directly, with the head moved on before its connection is freed.
    if (canvas->owner)
        DeleteLinesForInletOutlet(canvas->owner, canvas, nullptr, outlet);
    else
        while (outlet->connections)
        {
            t_outconnect* c = outlet->connections;
            outlet->connections = c->next;
            FreeConnection(c);
        }
    FreeOutlet(outlet);
}

void SortSubpatchInlets(t_canvas* canvas)
{
    // The cast holds because SortBy passes on only objects of the class given here.
    SortBy(canvas, GetSubpatchInletClass(),
           [canvas](t_object* y) { MoveInletFirst(canvas, static_cast<tSubpatchInlet*>(y)->boxInlet); });
}

void SortSubpatchOutlets(t_canvas* canvas)
{
    SortBy(canvas, GetSubpatchOutletClass(),
           [canvas](t_object* y) { MoveOutletFirst(canvas, static_cast<tSubpatchOutlet*>(y)->boxOutlet); });
}

bool SetupCanvasLists(t_class* canvasClass)
{
    SetWidgetBehaviour(canvasClass, &kCanvasBehaviour);
    gOpenPanelClass = NewClass(InternSymbol("openpanel"), Method<&NewOpenPanel>(), FreePanel, sizeof(tPanel), 0,
                               {kArgOptionalFloat});
    gSavePanelClass = NewClass(InternSymbol("savepanel"), Method<&NewSavePanel>(), FreePanel, sizeof(tPanel), 0,
                               {kArgOptionalFloat});
    gCputimeClass = NewClass(InternSymbol("cputime"), Method<&NewCputime>(), nullptr, sizeof(tCputime), 0);
    gSerialClass = NewClass(InternSymbol("serial"), Method<&NewSerial>(), nullptr, sizeof(tSerial), 0,
                            {kArgOptionalFloat});
    // No constructor or free function is given: NewGfxStub fills the stub in, and FreeStub does
    // the unlinking and unbinding.
    gGfxStubClass = NewClass(InternSymbol("gfxstub"), nullptr, nullptr, sizeof(tGfxStub), kClassPlain);
    if (!gOpenPanelClass || !gSavePanelClass || !gCputimeClass || !gSerialClass || !gGfxStubClass)
        return false;
    bool ok = SetBangMethod(gOpenPanelClass, PanelBang) && SetSymbolMethod(gOpenPanelClass, PanelSymbol);
    // With ok placed last, the calls on the left still run after an earlier failure, so one failed
    // method doesn't keep the remaining classes from getting theirs.
    ok = SetBangMethod(gSavePanelClass, PanelBang) && SetSymbolMethod(gSavePanelClass, PanelSymbol) && ok;
    ok = SetBangMethod(gCputimeClass, CputimeReset) && ok;
    ok = AddMethod(gCputimeClass, Method<&CputimeOutput>(), InternSymbol("bang2")) && ok;
    ok = SetFloatMethod(gSerialClass, SerialFloat) && ok;
    ok = SetAnythingMethod(gGfxStubClass, GfxStubAnything) && ok;
    ok = AddMethod(gGfxStubClass, Method<&GfxStubSignoff>(), InternSymbol("signoff")) && ok;
    ok = AddMethod(gGfxStubClass, Method<&GfxStubCancel>(), InternSymbol("cancel")) && ok;
    return ok;
}

} // namespace ZoPd
