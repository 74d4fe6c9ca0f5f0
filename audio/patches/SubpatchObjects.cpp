// The subpatch "inlet" and "outlet" objects, the GUI connector and "menu".
#include "audio/patches/SubpatchObjects.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SymbolTable.h"

#include <cstring>

namespace ZoPd {

namespace {

constexpr const char* kMenuAtomsTag = "ZoPd/t_menu_atoms";
// Used when "menu" gets fewer than two arguments, or when the requested capacity is zero or
// negative.
constexpr int32_t kDefaultMenuCapacity = 32;

t_class* gInletObjectClass = nullptr;
t_class* gOutletObjectClass = nullptr;
t_class* gGuiConnectClass = nullptr;
t_class* gMenuClass = nullptr;
// Head of the doubly linked list of connectors. NewGuiConnect pushes at the front, and the class's
// free function unlinks, so the list must not keep a connector past its release.
tGuiConnect* gConnectors = nullptr;

// ---- "inlet" -------------------------------------------------------------------------------

tSubpatchInlet* NewInletObject(t_symbol, int argc, t_atom* argv)
{
    // The object works on behalf of a canvas's box, so without a current canvas there is nothing
    // to attach to and creation fails before any memory is taken.
    t_canvas* canvas = CurrentCanvas();
    if (!canvas)
        return nullptr;
    auto* x = static_cast<tSubpatchInlet*>(NewReceiver(gInletObjectClass));
    if (!x)
        return nullptr;
    x->canvas = canvas;
    // Passing x makes it the target of the box inlet: a message entering the box calls the
    // InletObject methods below, and they send it on through out.
    x->boxInlet = AddSubpatchInlet(canvas, x, gSymEmpty);
    x->out = NewOutlet(x, gSymEmpty);
    if (argc > 0)
    {
        // All arguments are joined into one symbol, which labels both ends, the inlet on the box
        // and the outlet inside the canvas. Without arguments both keep the empty label.
        const t_symbol label = ListToSymbol(argc, argv);
        SetInletLabel(x->boxInlet, label);
        SetOutletLabel(x->out, label);
    }
    return x;
}

// The box inlet belongs to the canvas's box and not to x, so it has to be withdrawn here.
// Otherwise the canvas would keep an inlet whose target is gone.
void FreeInletObject(t_receiver* r)
{
    auto* x = static_cast<tSubpatchInlet*>(r);
    if (x->boxInlet)
        RemoveSubpatchInlet(x->canvas, x->boxInlet);
}

// Each handler forwards with the outlet call of its own kind, so a bang leaves as a bang and a
// float as a float, with no conversion on the way through the box.
void InletObjectBang(t_receiver* r) { OutletBang(static_cast<tSubpatchInlet*>(r)->out); }
void InletObjectFloat(t_receiver* r, float f) { OutletFloat(static_cast<tSubpatchInlet*>(r)->out, f); }
void InletObjectSymbol(t_receiver* r, t_symbol s) { OutletSymbol(static_cast<tSubpatchInlet*>(r)->out, s); }
void InletObjectList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    OutletList(static_cast<tSubpatchInlet*>(r)->out, argc, argv);
}
// The selector s travels on with the atoms here, whereas the list handler drops its selector
// because OutletList takes only the atoms.
void InletObjectAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    OutletAnything(static_cast<tSubpatchInlet*>(r)->out, s, argc, argv);
}

// ---- "outlet" ------------------------------------------------------------------------------

tSubpatchOutlet* NewOutletObject(t_symbol, int argc, t_atom* argv)
{
    t_canvas* canvas = CurrentCanvas();
    if (!canvas)
        return nullptr;
    auto* x = static_cast<tSubpatchOutlet*>(NewReceiver(gOutletObjectClass));
    if (!x)
        return nullptr;
    x->canvas = canvas;
    // Unlike the box inlet, the box outlet is not given x: data only leaves through it, so it
    // needs no target.
    x->boxOutlet = AddSubpatchOutlet(canvas, gSymEmpty);
    // x is both the owner and the target of this inlet. The class is registered with
    // kClassNoFirstInlet, so the inlet is made by hand, which also gives a pointer to label below.
    x->in = NewInlet(x, x, gSymEmpty, gSymEmpty);
    if (argc > 0)
    {
        const t_symbol label = ListToSymbol(argc, argv);
        SetInletLabel(x->in, label);
        SetOutletLabel(x->boxOutlet, label);
    }
    return x;
}

// The counterpart of NewOutletObject: the outlet on the box must go with the object that feeds it.
// A null boxOutlet means that there is nothing to withdraw.
void FreeOutletObject(t_receiver* r)
{
    auto* x = static_cast<tSubpatchOutlet*>(r);
    if (x->boxOutlet)
        RemoveSubpatchOutlet(x->canvas, x->boxOutlet);
}

// Shared lookup of the five handlers below. Each tests the result, so an object without a box
// outlet drops its messages.
t_outlet* BoxOutlet(t_receiver* r) { return static_cast<tSubpatchOutlet*>(r)->boxOutlet; }
void OutletObjectBang(t_receiver* r)
{
    if (t_outlet* o = BoxOutlet(r))
        OutletBang(o);
}
void OutletObjectFloat(t_receiver* r, float f)
{
    if (t_outlet* o = BoxOutlet(r))
        OutletFloat(o, f);
}
void OutletObjectSymbol(t_receiver* r, t_symbol s)
{
    if (t_outlet* o = BoxOutlet(r))
        OutletSymbol(o, s);
}
void OutletObjectList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    if (t_outlet* o = BoxOutlet(r))
        OutletList(o, argc, argv);
}
void OutletObjectAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    if (t_outlet* o = BoxOutlet(r))
        OutletAnything(o, s, argc, argv);
}

// ---- "guiconnect" --------------------------------------------------------------------------

void GuiConnectAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    // Selector and atoms reach the owner unchanged. The owner is looked up for each message, so a
    // replaced owner takes effect from the next one on.
    auto* x = static_cast<tGuiConnect*>(r);
    if (x->owner)
        SendTypedMessage(x->owner, s, argc, argv);
}

// Takes x out of the gConnectors list. With A, B, C linked, removing B joins A to C; removing A,
// which has no previous, moves the head to B. The links of x are cleared, so a second call finds
// neither neighbours nor x at the head and changes nothing.
void UnlinkConnector(tGuiConnect* x)
{
    if (x->previous)
        x->previous->next = x->next;
    else if (gConnectors == x)
        gConnectors = x->next;
    if (x->next)
        x->next->previous = x->previous;
    x->next = x->previous = nullptr;
}

void FreeGuiConnect(t_receiver* r) { UnlinkConnector(static_cast<tGuiConnect*>(r)); }

// Handler of the "signoff" message. It frees the connector only once the owner is gone; while an
// owner is set the message has no effect.
void GuiConnectSignoff(tGuiConnect* x)
{
    if (x->owner)
        return;
    // The binding must go before the connector is freed, or the symbol table would keep a pointer
    // to released memory. After FreeReceiver x must not be touched.
    if (x->name.text && x->name.text[0])
        UnbindReceiver(x, x->name);
    x->name = gSymEmpty;
    FreeReceiver(x);
}

// ---- "menu" --------------------------------------------------------------------------------

struct tMenu : t_object
{
    // Number of items in use, from 0 up to capacity. The entries of items at or beyond it are not
    // read.
    int32_t count;
    // Fixed by NewMenu. FreeMenu computes the size of the block from it, so it must not change
    // while items is allocated.
    int32_t capacity;
    t_atom* items;
    t_outlet* itemOut;
    // Made after itemOut, yet MenuFloat sends to it first, so the index is out before the item.
    t_outlet* indexOut;
};

// Accepts two argument forms. With at most one argument, that argument is the first item. With
// more, argv[0] must be a float that converts to 1 and argv[2] a float holding the capacity;
// argv[1] is not examined and the items start at argv[3]. For example, 1 x 4 a b gives room for 4
// items and stores a and b, so count is 2. Two arguments alone are refused, as there is no
// capacity to read.
tMenu* NewMenu(t_symbol, int argc, t_atom* argv)
{
    int32_t capacity = kDefaultMenuCapacity;
    int first = 0;
    if (argc >= 2)
    {
        if (argv[0].type != kAtomFloat || FloatToInt(argv[0].w.f) != 1 || argc < 3 || argv[2].type != kAtomFloat)
            return nullptr;
        capacity = AtomGetInt(&argv[2]);
        if (capacity <= 0)
            capacity = kDefaultMenuCapacity;
        first = 3;
    }
    auto* x = static_cast<tMenu*>(NewReceiver(gMenuClass));
    if (!x)
        return nullptr;
    x->items = static_cast<t_atom*>(PdAlloc(size_t(capacity) * sizeof(t_atom), kMenuAtomsTag));
    if (!x->items)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->capacity = capacity;
    // Only the first capacity items fit.
    const int initial = argc - first < capacity ? argc - first : capacity;
    if (initial > 0)
        std::memcpy(x->items, argv + first, size_t(initial) * sizeof(t_atom));
    // With exactly three arguments there are no items, and the menu starts empty.
    x->count = initial > 0 ? initial : 0;
    x->itemOut = NewOutlet(x, gSymAnything);
    x->indexOut = NewOutlet(x, gSymFloat);
    return x;
}

void FreeMenu(t_receiver* r)
{
    auto* x = static_cast<tMenu*>(r);
    // The size has to match the one given to PdAlloc, so it comes from capacity and not from
    // count.
    PdFree(x->items, size_t(x->capacity) * sizeof(t_atom));
}

// Selects an item by its zero-based index. With 3 items, 2 sends index 2 and then the third item,
// while 3 or a negative index sends nothing.
void MenuFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tMenu*>(r);
    const int i = FloatToInt(f);
    if (i < 0 || i >= x->count)
        return;
    // The item is copied first, because the message sent through indexOut may come back to this
    // menu as "clear", "append" or a list and change items before the item is sent.
    const t_atom item = x->items[i];
    OutletFloat(x->indexOut, float(i));
    if (item.type == kAtomFloat)
        OutletFloat(x->itemOut, item.w.f);
    else
        OutletSymbol(x->itemOut, AtomGetSymbol(&item));
}

void MenuList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tMenu*>(r);
    if (argc >= x->capacity)
        return;
    if (argc > 0)
        std::memmove(x->items, argv, size_t(argc) * sizeof(t_atom));
    x->count = argc;
}

// Adds one atom at the end. A message with no atom or several is ignored, and so is one that
// arrives when the menu is full.
void MenuAppend(tMenu* x, t_symbol, int argc, t_atom* argv)
{
    if (argc == 1 && x->count < x->capacity)
        x->items[x->count++] = argv[0];
}

// Only the count is reset: the array keeps its size, and later appends overwrite it from index 0.
void MenuClear(tMenu* x) { x->count = 0; }

} // namespace

t_class* GetSubpatchInletClass() { return gInletObjectClass; }
t_class* GetSubpatchOutletClass() { return gOutletObjectClass; }

tGuiConnect* NewGuiConnect(t_receiver* owner, t_symbol name)
{
    if (!gGuiConnectClass)
        return nullptr;
    // Reusing the connector already bound to this name keeps one relay per name for those who send
    // to it. The new owner simply replaces the former one.
    if (auto* found = static_cast<tGuiConnect*>(FindReceiverOfClass(name, gGuiConnectClass)))
    {
        found->owner = owner;
        return found;
    }
    auto* x = static_cast<tGuiConnect*>(NewReceiver(gGuiConnectClass));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->name = name;
    BindReceiver(x, name);
    // Pushed at the front, so previous of the old head must point back to x, or UnlinkConnector
    // could not repair the chain.
    x->next = gConnectors;
    if (gConnectors)
        gConnectors->previous = x;
    gConnectors = x;
    return x;
}

void GuiConnectOwnerGone(tGuiConnect* connector)
{
    if (!connector)
        return;
    // A named connector stays bound, so that NewGuiConnect can hand it to a later owner or
    // "signoff" can free it.
    connector->owner = nullptr;
    if (!connector->name.text || !connector->name.text[0])
        FreeReceiver(connector);
}

// Makes the four classes first, since the handlers are attached to them afterwards. The inlet and
// outlet classes go without the automatic first inlet, as their constructors set up the ends they
// need.
bool SetupSubpatchObjects()
{
    gInletObjectClass = NewClass(InternSymbol("inlet"), Method<&NewInletObject>(), FreeInletObject,
                                 sizeof(tSubpatchInlet), kClassNoFirstInlet, {kArgAll});
    gOutletObjectClass = NewClass(InternSymbol("outlet"), Method<&NewOutletObject>(), FreeOutletObject,
                                  sizeof(tSubpatchOutlet), kClassNoFirstInlet, {kArgAll});
    // No constructor is registered: connectors are made by NewGuiConnect, which has an owner to
    // give them.
    gGuiConnectClass = NewClass(InternSymbol("guiconnect"), nullptr, FreeGuiConnect, sizeof(tGuiConnect), kClassPlain);
    gMenuClass = NewClass(InternSymbol("menu"), Method<&NewMenu>(), FreeMenu, sizeof(tMenu), 0, {kArgAll});
    if (!gInletObjectClass || !gOutletObjectClass || !gGuiConnectClass || !gMenuClass)
        return false;
    const t_symbol pd = InternSymbol("pd");
    gInletObjectClass->helpName = pd;
    gOutletObjectClass->helpName = pd;
    bool ok = SetBangMethod(gInletObjectClass, InletObjectBang);
    // The call stands before "&& ok", so every handler is still attempted after a failure and the
    // result tells whether all of them succeeded.
    ok = SetFloatMethod(gInletObjectClass, InletObjectFloat) && ok;
    ok = SetSymbolMethod(gInletObjectClass, InletObjectSymbol) && ok;
    ok = SetListMethod(gInletObjectClass, InletObjectList) && ok;
    ok = SetAnythingMethod(gInletObjectClass, InletObjectAnything) && ok;
    ok = SetBangMethod(gOutletObjectClass, OutletObjectBang) && ok;
    ok = SetFloatMethod(gOutletObjectClass, OutletObjectFloat) && ok;
    ok = SetSymbolMethod(gOutletObjectClass, OutletObjectSymbol) && ok;
    ok = SetListMethod(gOutletObjectClass, OutletObjectList) && ok;
    ok = SetAnythingMethod(gOutletObjectClass, OutletObjectAnything) && ok;
    ok = SetAnythingMethod(gGuiConnectClass, GuiConnectAnything) && ok;
    ok = AddMethod(gGuiConnectClass, Method<&GuiConnectSignoff>(), InternSymbol("signoff")) && ok;
    ok = SetFloatMethod(gMenuClass, MenuFloat) && ok;
    ok = SetListMethod(gMenuClass, MenuList) && ok;
    ok = AddMethod(gMenuClass, Method<&MenuAppend>(), InternSymbol("append"), {kArgAll}) && ok;
    ok = AddMethod(gMenuClass, Method<&MenuClear>(), InternSymbol("clear")) && ok;
    return ok;
}

// Only queues the set-up functions, SetupSubpatchObjects among them; the classes come into being
// when the kernel runs its list. Each one is queued even if an earlier one failed.
bool AddPatchObjectSetups()
{
    bool ok = AddClassSetup(SetupCanvas);
    ok = AddClassSetup(SetupRandomObjects) && ok;
    ok = AddClassSetup(SetupSubpatchObjects) && ok;
    ok = AddClassSetup(SetupValueObjects) && ok;
    return ok;
}

} // namespace ZoPd
