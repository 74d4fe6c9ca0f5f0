/*
 * Creates, completes, renames and frees canvases, the containers that hold a patch's objects, and
 * registers the messages that drive them. NewCanvas makes a canvas current, so the objects and
 * canvases that follow are built inside it, until "pop" or "restore" completes it and schedules
 * its loadbang through the callback pool. A canvas without an owner is linked in the toplevel
 * list; one completed by "pop" inside an owner goes to the loose list instead. Arguments,
 * directory and "$0" live in an environment that subpatches lack, so lookups climb the owners to
 * the nearest one. SetupCanvas has to run before the rest, as it creates the class and the symbols
 * used throughout.
 */
#include "audio/patches/Canvas.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/CallbackPool.h"
#include "audio/patches/Instance.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/text/Sprintf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ZoPd {

namespace {

constexpr const char* kEnvironmentTag = "ZoPd/t_canvasenvironment";
constexpr const char* kArgsTag = "ZoPd/t_canvas_atoms";
constexpr const char* kEditorTag = "ZoPd/t_editor";
constexpr int32_t kFirstDollarZero = 1000;
constexpr int32_t kDefaultFont = 12;
constexpr size_t kNameText = 1000;

t_class* gCanvasClass = nullptr;
t_canvas* gToplevels = nullptr;
// Subcanvases completed by "pop" instead of "restore": in no object list, so each is listed here
// (through nextToplevel) and freed with its owner.
t_canvas* gLoose = nullptr;
// Arguments waiting for the next canvas that gets an environment. The count doubles as the
// allocation size, so it may change only together with the array.
int gPendingArgc = 0;
t_atom* gPendingArgv = nullptr;
t_symbol gPendingName{};
int32_t gDollarZeroCounter = kFirstDollarZero;
RegisterInstanceFunction gRegisterInstance = nullptr;
t_symbol gSymLoadbang{}, gSymPause{}, gSymPd{};

// The name a canvas is bound under: "drums" gives "pd-drums". Binding and unbinding both come
// through here, so a name too long for the buffer is cut the same way each time and still matches.
t_symbol BindName(t_symbol name)
{
    char text[kNameText];
    Zo::StdC::Snprintf(text, sizeof text, "pd-%s", name.text ? name.text : "");
    return InternSymbol(text);
}

// "Pd" names no "pd-" binding. Names compare without regard to case, like every name here: the
// text a symbol keeps is that of its first interning ("pd" once the "pd" creator exists).
bool IsPdName(t_symbol name) { return SameSymbol(name, gSymPd); }

void ClearPending()
{
    PdFree(gPendingArgv, size_t(gPendingArgc) * sizeof(t_atom));
    gPendingArgv = nullptr;
    gPendingArgc = 0;
}

void SendToEach(t_canvas* canvas, t_symbol selector, int argc, t_atom* argv)
{
    // What the messages delete stays in memory, linked, until the walk ends.
    HoldFrees();
    for (t_object* y = canvas->objects; y; y = y->next)
        if (!y->deleted && FindMethod(y, selector))
            SendTypedMessage(y, selector, argc, argv);
    ReleaseFrees();
}

int32_t DeferredLoadbang(CallbackEntry* entry)
{
    auto* canvas = static_cast<t_canvas*>(entry->owner);
    // A canvas that is still loading is asked again at the next run.
    if (canvas->flags & kCanvasLoading)
        return kCallbackKeep;
    // Cleared before the messages go out, so that a completion they cause can schedule a new
    // loadbang.
    canvas->loadbangEntry = nullptr;
    CanvasLoadbang(canvas);
    return kCallbackDone;
}

// pop, re-sort, clear loading, deferred loadbang.
void CompleteCanvas(t_canvas* x)
{
    PopCurrent(x);
    SortSubpatchInlets(x);
    SortSubpatchOutlets(x);
    x->flags &= ~kCanvasLoading;
    // At most one loadbang is waiting per canvas. It is deferred so that it does not run inside
    // the message that completed the canvas.
    if (!x->loadbangEntry)
        x->loadbangEntry = AddCallback(x, DeferredLoadbang);
}

int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

void SetWindowRect(t_canvas* x, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // The callers add position and size in 64 bits, so a sum that overflows 32 bits is clamped
    // here instead of wrapping.
    const int32_t left = Clamp32(x1), top = Clamp32(y1), right = Clamp32(x2), bottom = Clamp32(y2);
    if (x->screenX1 == left && x->screenY1 == top && x->screenX2 == right && x->screenY2 == bottom)
        return;
    const int64_t oldHeight = int64_t(x->screenY2) - x->screenY1;
    x->screenX1 = left;
    x->screenY1 = top;
    x->screenX2 = right;
    x->screenY2 = bottom;
    const int64_t height = int64_t(bottom) - top;
    // Applies only when y runs upwards (y2 below y1) and the canvas is not drawn as a graph.
    if (!IsGraph(x) && x->y2 < x->y1 && height != 0)
    {
        // The y range is re-anchored at the new bottom edge and the objects follow.
        const int64_t diff = height - oldHeight;
        // With y1 100, y2 0 and a height going from 200 to 300, diff is 100 and y1 grows by 100 *
        // 100 / 300 to about 133.3. An object at y 50 moves to 150 and so keeps its distance from
        // the bottom edge.
        x->y1 -= float(diff) * (x->y2 - x->y1) / float(height);
        for (t_object* y = x->objects; y; y = y->next)
            y->y = int16_t(int64_t(y->y) + diff);
    }
}

// ---- creation and completion -----------------------------------------------------------------

t_canvas* NewCanvas(t_receiver*, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<t_canvas*>(NewReceiver(gCanvasClass));
    if (!x)
        return nullptr;
    t_canvas* owner = CurrentCanvas();
    t_symbol name = gSymEmpty;
    int px = 0, py = 0, width = 450, height = 300, visible = 0;
    int font = owner ? owner->font : kDefaultFont;
    // The argument count selects the form: five are position, size and font, six are position,
    // size, name and visibility and mean a subpatch. With any other count the defaults above
    // stand.
    const bool subpatch = argc == 6;
    if (argc == 5)
    {
        px = AtomGetIntArg(0, argc, argv);
        py = AtomGetIntArg(1, argc, argv);
        width = AtomGetIntArg(2, argc, argv);
        height = AtomGetIntArg(3, argc, argv);
        font = AtomGetIntArg(4, argc, argv);
    }
    else if (subpatch)
    {
        px = AtomGetIntArg(0, argc, argv);
        py = AtomGetIntArg(1, argc, argv);
        width = AtomGetIntArg(2, argc, argv);
        height = AtomGetIntArg(3, argc, argv);
        name = AtomGetSymbolArg(4, argc, argv);
        visible = AtomGetIntArg(5, argc, argv);
    }
    x->kind = 1;
    x->owner = owner;
    // An empty name falls back to the one left by SetCanvasName.
    x->name = name.text && name.text[0] ? name : gPendingName;
    x->font = font;
    if (!owner)
    {
        x->nextToplevel = gToplevels;
        gToplevels = x;
        // The instance is registered once per toplevel canvas; canvases inside share their
        // owner's.
        x->instance = gRegisterInstance ? gRegisterInstance(x) : nullptr;
    }
    else
        x->instance = owner->instance;
    // Only a canvas that is not a subpatch gets its own environment and uses up the pending
    // arguments. A subpatch leaves them for a later canvas.
    if (!subpatch)
    {
        auto* env = static_cast<t_canvasenvironment*>(PdAlloc(sizeof(t_canvasenvironment), kEnvironmentTag));
        if (env)
        {
            // The new canvas is not pushed yet, so this is still the one around it, whose
            // directory is inherited. With none, the name itself serves as the directory.
            t_canvas* current = CurrentCanvas();
            env->directory = current ? GetCanvasDirectory(current) : x->name;
            if (gPendingArgc > 0)
            {
                env->argv = static_cast<t_atom*>(PdAlloc(size_t(gPendingArgc) * sizeof(t_atom), kArgsTag));
                if (env->argv)
                {
                    std::memcpy(env->argv, gPendingArgv, size_t(gPendingArgc) * sizeof(t_atom));
                    env->argc = gPendingArgc;
                }
            }
            // Each environment takes the next number: the first "$0" is 1000, the second 1001.
            env->dollarZero = gDollarZeroCounter++;
        }
        x->environment = env;
        ClearPending();
    }
    px = px < 0 ? 0 : px;
    py = py < 0 ? 0 : py;
    x->x1 = 0.0f;
    x->y1 = 0.0f;
    x->x2 = 1.0f;
    x->y2 = 1.0f;
    SetWindowRect(x, px, py, int64_t(px) + width, int64_t(py) + height);
    if (!IsPdName(x->name))
        BindReceiver(x, BindName(x->name));
    x->flags |= kCanvasLoading;
    x->flags &= ~kCanvasGraphRect;
    bool willBeVisible = visible != 0;
    // Climbs to the nearest enclosing canvas with an environment. If that one has an owner itself,
    // the new canvas sits inside a nested patch and is not to be shown, whatever its visibility
    // argument says.
    for (t_canvas* up = owner; up; up = up->owner)
    {
        if (up->environment)
        {
            if (up->owner)
                willBeVisible = false;
            break;
        }
    }
    if (willBeVisible)
        x->flags |= kCanvasWillBeVisible;
    // Compares the first eight characters only, so "Untitled-2" starts in edit mode as well.
    if (x->name.text && std::strncmp(x->name.text, "Untitled", 8) == 0)
        x->flags |= kCanvasEditMode;
    // From here until CompleteCanvas pops it, new canvases take this one as their owner.
    PushCurrent(x);
    return x;
}

bool IsTop(t_canvas* x) { return GetCurrentCanvas() == x; }

// Walks the links rather than the nodes, so removing the first canvas also updates the list
// variable. Returns false when x is not in the list, which callers use to try the other one.
bool Unlist(t_canvas*& list, t_canvas* x)
{
    for (t_canvas** link = &list; *link; link = &(*link)->nextToplevel)
        if (*link == x)
        {
            *link = x->nextToplevel;
            x->nextToplevel = nullptr;
            return true;
        }
    return false;
}

bool ListedIn(const t_canvas* owner, const t_canvas* x)
{
    for (const t_object* y = owner->objects; y; y = y->next)
        if (y == x)
            return true;
    return false;
}

void PopCanvas(t_canvas* x, float)
{
    if (!IsTop(x)) // only the canvas being built can be completed
        return;
    CompleteCanvas(x);
    // Without an entry in the owner's object list nothing would lead to this canvas when the owner
    // is freed; the loose list provides that path.
    if (x->owner && !ListedIn(x->owner, x))
    {
        x->nextToplevel = gLoose;
        gLoose = x;
    }
}

void RestoreCanvas(t_canvas* x, t_symbol, int argc, t_atom* argv)
{
    if (!IsTop(x))
        return;
    // The fourth argument, when it is a symbol, is the canvas's new name; otherwise it keeps the
    // one it was created with.
    if (argc > 3 && argv[3].type == kAtomSymbol)
    {
        t_symbol name = argv[3].w.s;
        if (name.text && name.text[0] == '$' && name.text[1] >= '0' && name.text[1] <= '9')
        {
            // Expanded against the arguments of the canvas being restored, found upwards.
            t_symbol rest = InternSymbol(name.text + 1);
            t_canvasenvironment* env = GetCanvasEnvironment(x);
            // The "$" is stripped because the expansion expects text that starts with the number.
            // "$1-sub" is passed as "1-sub" and becomes "kick-sub" when the first argument is
            // "kick". A number past the arguments does not fail, since keepUnfilled is set.
            RealizeDollarSymbol(rest, env ? env->argc : 0, env ? env->argv : nullptr, true, &name);
        }
        RenameCanvas(x, name, gSymEmpty);
    }
    CompleteCanvas(x);
    // CompleteCanvas has popped x, so the current canvas is now the one it is to be placed in.
    // With none, x stays a toplevel canvas.
    t_canvas* parent = CurrentCanvas();
    if (!parent || parent == x)
        return;
    if (!x->owner)
    {
        // A toplevel canvas placed into another leaves the toplevel list.
        Unlist(gToplevels, x);
        x->instance = parent->instance;
    }
    // x is about to enter its parent's object list and must not be reachable through the loose
    // list too, or it would have two owners freeing it.
    Unlist(gLoose, x);
    x->owner = parent;
    PlaceObjectBox(x, parent, argc, argv);
}

t_canvas* NewSubpatch(t_symbol name)
{
    // Six atoms select the subpatch form, so the canvas gets no environment and shares that of the
    // patch around it. It is completed at once, because an object made by name has no later "pop"
    // or "restore" to close it.
    t_atom atoms[6] = {FloatAtom(0), FloatAtom(0), FloatAtom(450), FloatAtom(300),
                       SymbolAtom(name.text && name.text[0] ? name : InternSymbol("/SUBPATCH/")), FloatAtom(1)};
    t_canvas* x = NewCanvas(nullptr, gSymEmpty, 6, atoms);
    if (x)
        CompleteCanvas(x);
    return x;
}

void CanvasCoords(t_canvas* x, t_symbol, int argc, t_atom* argv)
{
    x->x1 = AtomGetFloatArg(0, argc, argv);
    x->y1 = AtomGetFloatArg(1, argc, argv);
    x->x2 = AtomGetFloatArg(2, argc, argv);
    x->y2 = AtomGetFloatArg(3, argc, argv);
    x->pixelWidth = AtomGetIntArg(4, argc, argv);
    x->pixelHeight = AtomGetIntArg(5, argc, argv);
    // The margins are optional; when they are missing the earlier values stay.
    if (argc > 7)
    {
        x->xMargin = AtomGetIntArg(7, argc, argv);
        x->yMargin = AtomGetIntArg(8, argc, argv);
    }
    // Graph on parent.
    const int graph = AtomGetIntArg(6, argc, argv);
    // A graph needs an area to be drawn in, so a size of zero or less becomes 200 by 140.
    // Switching the graph off clears only kCanvasIsGraph and leaves kCanvasGraphRect as it is.
    if (graph)
    {
        if (x->pixelWidth <= 0)
            x->pixelWidth = 200;
        if (x->pixelHeight <= 0)
            x->pixelHeight = 140;
        x->flags |= kCanvasGraphRect | kCanvasIsGraph;
    }
    else
        x->flags &= ~kCanvasIsGraph;
}

void RenameCanvasMethod(t_canvas* x, t_symbol, int argc, t_atom* argv)
{
    // Without a usable name the canvas becomes "Pd" and loses its "pd-" binding.
    t_symbol name = gSymPd;
    if (argc > 0 && argv[0].type == kAtomSymbol)
        name = argv[0].w.s;
    else if (argc > 0 && argv[0].type == kAtomDollarSymbol)
    {
        // "$0" is read from the current canvas, so x has to be current during the expansion. The
        // pop must match this push.
        PushCurrent(x);
        t_canvasenvironment* env = GetCanvasEnvironment(x);
        RealizeDollarSymbol(argv[0].w.s, env ? env->argc : 0, env ? env->argv : nullptr, true, &name);
        PopCurrent(x);
    }
    RenameCanvas(x, name, gSymEmpty);
}

void RelocateCanvas(t_canvas* x, t_symbol canvasGeometry, t_symbol topGeometry)
{
    int cw = 0, ch = 0, cx = 0, cy = 0, tw = 0, th = 0, tx = 0, ty = 0;
    // Both geometries must parse completely or nothing changes.
    if (!canvasGeometry.text || !topGeometry.text ||
        std::sscanf(canvasGeometry.text, "%dx%d+%d+%d", &cw, &ch, &cx, &cy) < 4 ||
        std::sscanf(topGeometry.text, "%dx%d+%d+%d", &tw, &th, &tx, &ty) < 4)
        return;
    // The size comes from the first geometry and the position from the second: "450x300+0+0" with
    // "800x600+40+60" gives the rectangle 40, 60, 490, 360. Sizes below 6 are ignored.
    if (cw >= 6 && ch >= 6)
        SetWindowRect(x, tx, ty, int64_t(tx) + cw, int64_t(ty) + ch);
}

t_canvas* ToplevelOf(t_canvas* x)
{
    // Stops at the first canvas with a window of its own, or at the outermost one.
    while (x->owner && !(x->flags & kCanvasHasWindow))
        x = x->owner;
    return x;
}

void TellObjectsVisible(t_canvas* x, int on)
{
    for (t_object* y = x->objects; y; y = y->next)
        if (const t_widgetbehaviour* w = y->cls->widgetBehaviour; w && w->visible)
            w->visible(y, x, on);
}

void MapCanvas(t_canvas* x, float f)
{
    // Whether anything is shown is judged by the canvas that holds the window, while the objects
    // told and the flag changed are those of x. While x is loading, hiding is ignored and showing
    // is always passed on.
    t_canvas* top = ToplevelOf(x);
    if (f == 0.0f)
    {
        if (!(x->flags & kCanvasLoading) && (top->flags & kCanvasMapped))
        {
            x->flags &= ~kCanvasMapped;
            TellObjectsVisible(x, 0);
        }
    }
    else if ((x->flags & kCanvasLoading) || !(top->flags & kCanvasMapped))
    {
        TellObjectsVisible(x, 1);
        x->flags |= kCanvasMapped;
    }
}

void PauseCanvasMethod(t_canvas* x, float f) { PauseCanvas(x, f); }
void CanvasClear(t_canvas* x) { ClearCanvas(x); }
void DoNothingFloat(t_canvas*, float) {}
void DoNothing(t_canvas*) {}
void DoNothingClick(t_canvas*, float, float, float, float, float) {}

// A canvas owned by the canvas context that is in none of its object lists.
bool OpenedInsideAndUnlisted(t_receiver* record, void* context)
{
    const t_canvas* x = static_cast<const t_canvas*>(context);
    t_canvas* c = AsCanvas(record);
    return c && c->owner == x && !ListedIn(x, c);
}

void FreeCanvas(t_receiver* r)
{
    t_canvas* x = static_cast<t_canvas*>(r);
    ForgetCurrent(x); // a canvas freed before it was completed
    // Canvases opened inside this one and not completed yet are in no object list: they go
    // with it, or they would stay open and bound to "#X". Each search is one walk down the
    // stack from its top; a canvas freed takes those opened inside it along.
    while (t_receiver* open = FindStackedCanvas(&OpenedInsideAndUnlisted, x))
        FreeReceiver(open);
    RemoveCallback(x->loadbangEntry);
    x->loadbangEntry = nullptr;
    // Covers every other entry that has x as its owner, since a callback running later would be
    // handed a freed canvas.
    RemoveCallbacksOf(x);
    // The canvas goes now, so its contents go now too, even when freed inside a walk.
    BeginFreeAtOnce();
    // The loop takes the head each time and ends only if deletion really unlinks it. With frees
    // held back, a deleted object would stay linked and the head would not change.
    while (x->objects)
        DeleteFromCanvas(x, x->objects);
    EndFreeAtOnce();
    SetCanvasEditing(x, false);
    // Must mirror the binding made at creation or by RenameCanvas, or the name would lead to freed
    // memory.
    if (!IsPdName(x->name))
        UnbindReceiver(x, BindName(x->name));
    if (t_canvasenvironment* env = x->environment)
    {
        PdFree(env->argv, size_t(env->argc) * sizeof(t_atom));
        PdFree(env, sizeof(t_canvasenvironment));
        x->environment = nullptr;
    }
    // A canvas is in one of the two lists at most, so the second is searched only when the first
    // did not have it.
    if (!Unlist(gToplevels, x))
        Unlist(gLoose, x);
    // The subcanvases of it that "pop" completed.
    for (bool again = true; again;)
    {
        again = false;
        for (t_canvas* loose = gLoose; loose; loose = loose->nextToplevel)
            if (loose->owner == x)
            {
                // Freeing this one can free further loose canvases below it, so the next pointer
                // cannot be relied on and the search starts over from the head.
                FreeReceiver(loose);
                again = true;
                break;
            }
    }
    // An instance outlives a toplevel canvas freed by other hands (ResetCanvases): it must
    // not free it again.
    if (x->instance && x->instance->canvas == x)
        x->instance->canvas = nullptr;
}

int32_t CurrentDollarZero() { return GetDollarZero(); }

} // namespace

void RetireObject(t_object* object)
{
    // The mark makes message walks skip the object while it is still linked. For a canvas it
    // extends to everything inside, the loose subcanvases included, so a walk already under way in
    // there sends nothing more to them.
    object->deleted = 1;
    t_canvas* x = AsCanvas(object);
    if (!x)
        return;
    for (t_object* y = x->objects; y; y = y->next)
        RetireObject(y);
    for (t_canvas* loose = gLoose; loose; loose = loose->nextToplevel)
        if (loose->owner == x && !loose->deleted)
            RetireObject(loose);
}

// ---- queries -------------------------------------------------------------------------------

t_class* GetCanvasClass() { return gCanvasClass; }
// Also tells whether a receiver is a canvas at all: null for null, for another class and before
// SetupCanvas has made the class.
t_canvas* AsCanvas(t_receiver* r) { return r && gCanvasClass && r->cls == gCanvasClass ? static_cast<t_canvas*>(r) : nullptr; }
void SetRegisterInstanceFunction(RegisterInstanceFunction function) { gRegisterInstance = function; }

void SetCanvasArgs(int argc, const t_atom* argv)
{
    ClearPending();
    if (argc <= 0 || !argv)
        return;
    // A copy is kept, so the caller's array need not outlive the call. If it cannot be allocated,
    // the next canvas simply gets no arguments.
    gPendingArgv = static_cast<t_atom*>(PdAlloc(size_t(argc) * sizeof(t_atom), kArgsTag));
    if (!gPendingArgv)
        return;
    std::memcpy(gPendingArgv, argv, size_t(argc) * sizeof(t_atom));
    gPendingArgc = argc;
}

// Unlike the arguments, the name is not used up by a canvas: it stays until it is set again or
// ResetCanvases empties it.
void SetCanvasName(t_symbol name) { gPendingName = name; }

t_canvas* CurrentCanvas() { return AsCanvas(GetCurrentCanvas()); }

Instance* GetCurrentInstance()
{
    t_canvas* c = CurrentCanvas();
    return c ? c->instance : nullptr;
}

t_canvasenvironment* GetCanvasEnvironment(t_canvas* canvas)
{
    // A subpatch has no environment and so shares the arguments, directory and "$0" of the nearest
    // canvas around it that has one.
    for (; canvas; canvas = canvas->owner)
        if (canvas->environment)
            return canvas->environment;
    return nullptr;
}

int32_t GetDollarZero()
{
    t_canvasenvironment* env = GetCanvasEnvironment(CurrentCanvas());
    return env ? env->dollarZero : 0;
}

void GetCanvasArgs(int* argc, t_atom** argv)
{
    // The array handed out belongs to the environment and is not a copy; the caller must not free
    // it or keep it past the canvas's life.
    t_canvasenvironment* env = GetCanvasEnvironment(CurrentCanvas());
    *argc = env ? env->argc : 0;
    *argv = env ? env->argv : nullptr;
}

t_symbol RealizeCanvasDollar(t_canvas* canvas, t_symbol s)
{
    // Text that does not start with "$" and a digit comes back unchanged, as does everything when
    // there is no canvas.
    if (!canvas || !s.text || s.text[0] != '$' || s.text[1] < '0' || s.text[1] > '9')
        return s;
    // Made current so that "$0" gives this canvas's value and not that of whichever canvas is
    // being built.
    PushCurrent(canvas);
    t_canvasenvironment* env = GetCanvasEnvironment(canvas);
    t_symbol result = s;
    RealizeDollarSymbol(InternSymbol(s.text + 1), env ? env->argc : 0, env ? env->argv : nullptr, true, &result);
    PopCurrent(canvas);
    return result;
}

t_symbol GetCanvasDirectory(t_canvas* canvas)
{
    t_canvasenvironment* env = GetCanvasEnvironment(canvas);
    return env ? env->directory : gSymEmpty;
}

t_symbol GetCanvasName(t_canvas* canvas) { return canvas ? canvas->name : gSymEmpty; }

int IndexOfObject(const t_canvas* canvas, const t_object* object)
{
    // An object that is not in the list gives the number of objects, one past the last valid
    // index.
    int n = 0;
    for (const t_object* y = canvas->objects; y && y != object; y = y->next)
        ++n;
    return n;
}

void CanvasLoadbang(t_canvas* canvas) { SendToEach(canvas, gSymLoadbang, 0, nullptr); }

void PauseCanvas(t_canvas* canvas, float f)
{
    t_atom a = FloatAtom(f);
    SendToEach(canvas, gSymPause, 1, &a);
}

namespace {

// The window title and the window list, for an editor this engine never shows.
void UpdateWindowTexts(t_canvas* canvas)
{
    char arguments[kNameText] = "";
    if (t_canvasenvironment* env = GetCanvasEnvironment(canvas); env && env->argc > 0)
        ListToText(env->argc, env->argv, arguments, sizeof arguments);
    const t_symbol directory = GetCanvasDirectory(canvas);
    GuiCommand("wm title .x%lx {%s%c%s - %s}\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(canvas)),
               canvas->name.text, arguments[0] ? ' ' : '\0', arguments, directory.text ? directory.text : "");
    GuiCommand("pdtk_updatewindowlist {");
    for (t_canvas* top = gToplevels; top; top = top->nextToplevel)
        GuiCommand("{%s .x%lx} ", top->name.text, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(top)));
    GuiCommand("}\n");
}

} // namespace

void RenameCanvas(t_canvas* canvas, t_symbol name, t_symbol directory)
{
    // The old binding is derived from the old name, so it has to be undone before the name is
    // overwritten.
    if (!IsPdName(canvas->name))
        UnbindReceiver(canvas, BindName(canvas->name));
    canvas->name = name;
    if (!IsPdName(name))
        BindReceiver(canvas, BindName(name));
    // An empty directory means no change. For a subpatch the change lands in the environment it
    // shares, and so affects the whole patch around it.
    if (directory.text && directory.text[0])
        if (t_canvasenvironment* env = GetCanvasEnvironment(canvas))
            env->directory = directory;
    UpdateWindowTexts(canvas);
}

// ---- connections ---------------------------------------------------------------------------

void StartLineTraverse(t_linetraverser* t, t_canvas* canvas)
{
    *t = t_linetraverser{};
    t->canvas = canvas;
    t->source = nullptr;
}

t_outconnect* NextLine(t_linetraverser* t)
{
    // Goes on until an outlet with a connection is found; outlets without any only advance the
    // search.
    while (!t->next)
    {
        // The next outlet of the source, or the first outlet of the next patchable object.
        if (t->outlet && t->outlet->next)
        {
            t->outlet = t->outlet->next;
            ++t->outletIndex;
        }
        else
        {
            t->source = t->source ? t->source->next : t->canvas->objects;
            // Objects that cannot be patched or have no outlets have no lines to offer. Running
            // out of objects ends the traversal with null.
            while (t->source && (!AsPatchable(t->source) || !t->source->outlets))
                t->source = t->source->next;
            if (!t->source)
                return nullptr;
            t->outlet = t->source->outlets;
            t->outletIndex = 0;
        }
        t->next = t->outlet->connections;
    }
    t_outconnect* c = t->next;
    // The following connection is fetched before this one is returned, so the caller may
    // disconnect the returned line and carry on.
    t->next = NextTraverseOutlet(c, &t->sink, &t->inlet, &t->inletIndex);
    return c;
}

void DeleteLinesFor(t_canvas* canvas, t_object* object)
{
    t_linetraverser t;
    StartLineTraverse(&t, canvas);
    // Disconnecting inside the walk relies on NextLine having already moved past the line it
    // reports.
    while (NextLine(&t))
        if (t.source == object || t.sink == object)
            Disconnect(t.source, t.outletIndex, t.sink, t.inletIndex);
}

void DeleteLinesForInletOutlet(t_canvas* canvas, t_object* object, t_inlet* inlet, t_outlet* outlet)
{
    t_linetraverser t;
    StartLineTraverse(&t, canvas);
    // A null inlet or outlet matches nothing, so a caller can clear the lines of just one side.
    // The inlet is tested explicitly so that a null one is never compared.
    while (NextLine(&t))
        if ((t.source == object && t.outlet == outlet) || (t.sink == object && inlet && t.inlet == inlet))
            Disconnect(t.source, t.outletIndex, t.sink, t.inletIndex);
}

// ---- editing and window state ----------------------------------------------------------------

void SetCanvasEditing(t_canvas* canvas, bool on)
{
    // Asking for the state already in force does nothing, which lets FreeCanvas switch editing off
    // without checking.
    if (on == (canvas->editor != nullptr))
        return;
    if (on)
    {
        auto* editor = static_cast<t_editor*>(PdAlloc(sizeof(t_editor), kEditorTag));
        if (!editor)
            return;
        editor->connectBuffer = NewBinbuf();
        editor->deleteBuffer = NewBinbuf();
        editor->canvas = canvas;
        editor->stubName = gSymEmpty;
        if (canvas->flags & kCanvasHasWindow)
        {
            char stub[40];
            Zo::StdC::Snprintf(stub, sizeof stub, ".x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(canvas)));
            editor->stubName = InternSymbol(stub);
        }
        // Attached before the box texts are made, because AddBoxText is given only the canvas to
        // work from.
        canvas->editor = editor;
        for (t_object* y = canvas->objects; y; y = y->next)
            AddBoxText(canvas, y);
    }
    else
    {
        t_editor* editor = canvas->editor;
        // The box texts and both buffers are reached through the editor, so they go before its own
        // memory does.
        FreeBoxTexts(editor);
        FreeBinbuf(editor->connectBuffer);
        FreeBinbuf(editor->deleteBuffer);
        PdFree(editor, sizeof(t_editor));
        canvas->editor = nullptr;
    }
}

bool IsGraph(const t_canvas* canvas) { return (canvas->flags & kCanvasIsGraph) != 0; }
// An owned subpatch counts as toplevel too unless it is drawn as a graph; having an owner plays no
// part here.
bool IsToplevel(const t_canvas* canvas) { return (canvas->flags & kCanvasHasWindow) || !IsGraph(canvas); }

bool IsCanvasVisible(const t_canvas* canvas)
{
    const t_canvas* top = canvas;
    while (top->owner && !(top->flags & kCanvasHasWindow))
        top = top->owner;
    // A canvas that is still loading is never visible, even inside a window that is mapped.
    return !(canvas->flags & kCanvasLoading) && (top->flags & kCanvasMapped);
}

bool HasOwnEnvironment(const t_canvas* canvas) { return canvas->environment != nullptr; }

int32_t CanvasFont(const t_canvas* canvas)
{
    // The font of a subpatch itself is passed over in favour of that of the canvas holding the
    // environment, so one patch uses one size throughout.
    for (const t_canvas* c = canvas; c; c = c->owner)
        if (c->environment)
            return c->font;
    return kDefaultFont;
}

t_canvas* FirstToplevelCanvas() { return gToplevels; }

void ResetCanvases()
{
    // FreeCanvas takes the canvas out of the list, which is what moves this loop forward.
    while (gToplevels)
        FreeReceiver(gToplevels);
    while (gLoose) // none should be left: each goes with its owner
        FreeReceiver(gLoose);
    ReleaseGfxStubs();
    ClearPending();
    gPendingName = gSymEmpty;
    // Numbering starts again, so the first patch loaded after a reset has "$0" equal to 1000 once
    // more.
    gDollarZeroCounter = kFirstDollarZero;
}

void GuiCommand(const char*, ...) {}

// ---- set-up --------------------------------------------------------------------------------

bool SetupCanvas()
{
    gSymLoadbang = InternSymbol("loadbang");
    gSymPause = InternSymbol("pause");
    gSymPd = InternSymbol("Pd");
    gPendingName = gSymEmpty;
    SetDollarZeroFunction(CurrentDollarZero);
    InstallTextBehaviour();
    gCanvasClass = NewClass(InternSymbol("canvas"), nullptr, FreeCanvas, sizeof(t_canvas), kClassNoFirstInlet);
    t_receiver* canvasMaker = GetCanvasMaker();
    // Nothing can be registered without the class and the maker, so set-up stops here.
    if (!gCanvasClass || !canvasMaker)
        return false;
    t_class* c = gCanvasClass;
    // "canvas" is a message to the maker, since no canvas exists yet to receive it; the other
    // messages go to the canvas class.
    bool ok = AddMethod(canvasMaker->cls, Method<&NewCanvas>(), InternSymbol("canvas"), {kArgAll});
    // The call stands before "&& ok" so that each registration is attempted even after an earlier
    // one failed; the result is true only if all succeeded.
    ok = AddMethod(c, Method<&RestoreCanvas>(), InternSymbol("restore"), {kArgAll}) && ok;
    ok = AddMethod(c, Method<&CanvasCoords>(), InternSymbol("coords"), {kArgAll}) && ok;
    ok = AddMethod(c, Method<&PopCanvas>(), InternSymbol("pop"), {kArgOptionalFloat}) && ok;
    ok = AddMethod(c, Method<&RelocateCanvas>(), InternSymbol("relocate"), {kAtomSymbol, kAtomSymbol}) && ok;
    // "vis", "menu-open" and "click" are accepted and have no effect.
    ok = AddMethod(c, Method<&DoNothingFloat>(), InternSymbol("vis"), {kAtomFloat}) && ok;
    ok = AddMethod(c, Method<&DoNothing>(), InternSymbol("menu-open")) && ok;
    ok = AddMethod(c, Method<&MapCanvas>(), InternSymbol("map"), {kAtomFloat}) && ok;
    ok = AddMethod(c, Method<&PauseCanvasMethod>(), gSymPause, {kAtomFloat}) && ok;
    ok = AddMethod(c, Method<&CanvasClear>(), InternSymbol("clear")) && ok;
    ok = AddCreator(Method<&NewSubpatch>(), InternSymbol("pd"), {kArgOptionalSymbol}) && ok;
    ok = AddCreator(Method<&NewSubpatch>(), InternSymbol("page"), {kArgOptionalSymbol}) && ok;
    ok = AddMethod(c, Method<&DoNothingClick>(), InternSymbol("click"),
                   {kAtomFloat, kAtomFloat, kAtomFloat, kAtomFloat, kAtomFloat}) &&
         ok;
    ok = AddMethod(c, Method<&RenameCanvasMethod>(), InternSymbol("rename"), {kArgAll}) && ok;
    ok = SetupTextObjects(c) && ok;
    ok = SetupCanvasLists(c) && ok;
    return ok;
}

} // namespace ZoPd
