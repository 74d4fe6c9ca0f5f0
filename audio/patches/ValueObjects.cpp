// Value, naming and messaging objects: "int", "float", "symbol", "bang", "send", "forward",
// "receive", "value" (with its shared cells), "loadbang", "namecanvas" and "print".
#include "audio/patches/AtomText.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SubpatchObjects.h"
#include "audio/patches/SymbolTable.h"

#include <cstring>

namespace ZoPd {

namespace {

// All are null until SetupValueObjects has run. The creation functions below read them, so it must
// have succeeded before a box is made.
t_class* gIntClass = nullptr;
t_class* gFloatClass = nullptr;
t_class* gSymbolClass = nullptr;
t_class* gBangClass = nullptr;
t_class* gSendClass = nullptr;
t_class* gForwardClass = nullptr;
t_class* gReceiveClass = nullptr;
t_class* gValueClass = nullptr;
// The class of the shared cells. It is apart from gValueClass so that a search by class finds the
// cell among whatever else is bound to the same name.
t_class* gValueCellClass = nullptr;
t_class* gLoadbangClass = nullptr;
t_class* gNamecanvasClass = nullptr;
t_class* gPrintClass = nullptr;

// Treats a symbol without a text pointer like an empty one.
bool HasText(t_symbol s) { return s.text && s.text[0]; }

// ---- "int" and "float" -----------------------------------------------------------------------

struct tNumber : t_object
{
    // Also written directly by the second inlet, without any output. For "int" it keeps the
    // fraction, which is cut only when the value is sent.
    float value;
    t_outlet* out;
};

// Shared by "int" and "float", which differ only in their class and so in their methods. The inlet
// keeps the address of value, which holds for as long as the box does.
tNumber* NewNumber(t_class* cls, float value)
{
    auto* x = static_cast<tNumber*>(NewReceiver(cls));
    if (!x)
        return nullptr;
    x->value = value;
    NewFloatInlet(x, &x->value);
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

tNumber* NewInt(float value) { return NewNumber(gIntClass, value); }
tNumber* NewFloatObject(float value) { return NewNumber(gFloatClass, value); }

// Truncated toward zero.
float Truncated(float v) { return float(FloatToInt(v)); }

void IntBang(t_receiver* r)
{
    auto* x = static_cast<tNumber*>(r);
    // A stored 2.7 goes out as 2 and -2.7 as -2.
    OutletFloat(x->out, Truncated(x->value));
}

void IntFloat(t_receiver* r, float v)
{
    auto* x = static_cast<tNumber*>(r);
    // Stored before it is sent: the output may lead back to this box, and a bang arriving that way
    // has to find the new value.
    x->value = v;
    OutletFloat(x->out, Truncated(v));
}

void FloatBang(t_receiver* r)
{
    auto* x = static_cast<tNumber*>(r);
    OutletFloat(x->out, x->value);
}

void FloatFloat(t_receiver* r, float v)
{
    auto* x = static_cast<tNumber*>(r);
    x->value = v;
    OutletFloat(x->out, v);
}

// ---- "symbol" --------------------------------------------------------------------------------

struct tSymbolObject : t_object
{
    // Replaced without output through the second inlet, as with the numbers above.
    t_symbol value;
    t_outlet* out;
};

tSymbolObject* NewSymbolObject(t_symbol s)
{
    auto* x = static_cast<tSymbolObject*>(NewReceiver(gSymbolClass));
    if (!x)
        return nullptr;
    x->value = s;
    NewSymbolInlet(x, &x->value);
    x->out = NewOutlet(x, gSymSymbol);
    return x;
}

void SymbolBang(t_receiver* r)
{
    auto* x = static_cast<tSymbolObject*>(r);
    OutletSymbol(x->out, x->value);
}

void SymbolSymbol(t_receiver* r, t_symbol s)
{
    auto* x = static_cast<tSymbolObject*>(r);
    x->value = s;
    OutletSymbol(x->out, s);
}

// The selector itself becomes the value and the arguments are dropped: "foo 1 2" stores and sends
// "foo".
void SymbolAnything(t_receiver* r, t_symbol s, int, t_atom*) { SymbolSymbol(r, s); }

// ---- "bang" ----------------------------------------------------------------------------------

struct tBang : t_object
{
    t_outlet* out;
};

// Keeps no state; each kind of message is turned into a bang by the methods below.
tBang* NewBangObject()
{
    auto* x = static_cast<tBang*>(NewReceiver(gBangClass));
    if (x)
        x->out = NewOutlet(x, gSymBang);
    return x;
}

void BangBang(t_receiver* r) { OutletBang(static_cast<tBang*>(r)->out); }
void BangAnything(t_receiver* r, t_symbol, int, t_atom*) { BangBang(r); }

// ---- "send" and "forward" ----------------------------------------------------------------------

struct tSend : t_object
{
    // Read at each message, so a name changed through the inlet of "forward" applies from the next
    // message on.
    t_symbol name;
};

tSend* NewSendIn(t_class* cls, t_symbol name)
{
    auto* x = static_cast<tSend*>(NewReceiver(cls));
    if (!x)
        return nullptr;
    x->name = name;
    // Only "forward" can be redirected while running; the name of a "send" is fixed when it is
    // made.
    if (cls == gForwardClass)
        NewSymbolInlet(x, &x->name);
    return x;
}

tSend* NewSend(t_symbol name) { return NewSendIn(gSendClass, name); }
tSend* NewForward(t_symbol name) { return NewSendIn(gForwardClass, name); }

void SendBangOn(t_receiver* r) { SendBangToName(static_cast<tSend*>(r)->name); }
void SendFloatOn(t_receiver* r, float f) { SendFloatToName(static_cast<tSend*>(r)->name, f); }
void SendSymbolOn(t_receiver* r, t_symbol s) { SendSymbolToName(static_cast<tSend*>(r)->name, s); }
// The selector is dropped because the list call implies it; the method below has to pass its
// selector along.
void SendListOn(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    SendListToName(static_cast<tSend*>(r)->name, argc, argv);
}
void SendAnythingOn(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    SendMessageToName(static_cast<tSend*>(r)->name, s, argc, argv);
}

// ---- "receive" -------------------------------------------------------------------------------

struct tReceive : t_object
{
    // Must not change after creation, because FreeReceive unbinds under this name.
    t_symbol name;
    t_outlet* out;
};

tReceive* NewReceive(t_symbol name)
{
    auto* x = static_cast<tReceive*>(NewReceiver(gReceiveClass));
    if (!x)
        return nullptr;
    x->name = name;
    x->out = NewOutlet(x, gSymEmpty);
    // Bound last, when the outlet that deliveries go to is in place.
    BindReceiver(x, name);
    return x;
}

// Takes the box out of the name's receivers; otherwise the next message to the name would reach
// freed memory.
void FreeReceive(t_receiver* r) { UnbindReceiver(r, static_cast<tReceive*>(r)->name); }
void ReceiveBang(t_receiver* r) { OutletBang(static_cast<tReceive*>(r)->out); }
void ReceiveFloat(t_receiver* r, float f) { OutletFloat(static_cast<tReceive*>(r)->out, f); }
void ReceiveSymbol(t_receiver* r, t_symbol s) { OutletSymbol(static_cast<tReceive*>(r)->out, s); }
void ReceiveList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    OutletList(static_cast<tReceive*>(r)->out, argc, argv);
}
void ReceiveAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    OutletAnything(static_cast<tReceive*>(r)->out, s, argc, argv);
}

// ---- "value" ---------------------------------------------------------------------------------

struct tValueCell : t_receiver
{
    // How many boxes use the cell. Two boxes named "gain" bring it to 2; freeing one leaves 1 and
    // the value survives, freeing the other gives 0 and the cell goes as well.
    int32_t count;
    float value;
};

// One user of a shared cell.
struct tValue : t_object
{
    t_symbol name;
    // Points into the cell. It stays valid because this box is included in the cell's count.
    float* shared;
    t_outlet* out;
};

// Finds the cell of that name or makes one, then makes the box. On failure everything made here is
// undone, so that no cell without users is left bound.
tValue* NewValue(t_symbol name)
{
    auto* cell = static_cast<tValueCell*>(FindReceiverOfClass(name, gValueCellClass));
    bool made = false;
    if (!cell)
    {
        cell = static_cast<tValueCell*>(NewReceiver(gValueCellClass));
        if (!cell)
            return nullptr;
        // An unbound cell could not be found by other boxes or by FreeValue, so it is of no use.
        if (!BindReceiver(cell, name))
        {
            FreeReceiver(cell);
            return nullptr;
        }
        made = true;
    }
    auto* x = static_cast<tValue*>(NewReceiver(gValueClass));
    if (!x)
    {
        // A cell that was already there belongs to other boxes and must stay; only one made in
        // this call is removed.
        if (made)
        {
            UnbindReceiver(cell, name);
            FreeReceiver(cell);
        }
        return nullptr;
    }
    // Counted only once the box exists, so that the failure path above need not correct the count.
    ++cell->count;
    x->name = name;
    x->shared = &cell->value;
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

// Finds the cell again by name and gives up this box's share. The last user unbinds the cell
// before freeing it, so the name does not lead to freed memory.
void FreeValue(t_receiver* r)
{
    auto* x = static_cast<tValue*>(r);
    auto* cell = static_cast<tValueCell*>(FindReceiverOfClass(x->name, gValueCellClass));
    if (cell && --cell->count <= 0)
    {
        UnbindReceiver(cell, x->name);
        FreeReceiver(cell);
    }
}

void ValueBang(t_receiver* r)
{
    auto* x = static_cast<tValue*>(r);
    OutletFloat(x->out, *x->shared);
}

// Stores without output, unlike a "float" box. The other boxes of the name see the new number at
// their next bang.
void ValueFloat(t_receiver* r, float f) { *static_cast<tValue*>(r)->shared = f; }

// ---- "loadbang", "namecanvas", "print" -------------------------------------------------------

struct tLoadbang : t_object
{
    t_outlet* out;
};

// Nothing is sent at creation, when the box has no connections yet; the bang waits for the
// "loadbang" message.
tLoadbang* NewLoadbang()
{
    auto* x = static_cast<tLoadbang*>(NewReceiver(gLoadbangClass));
    if (x)
        x->out = NewOutlet(x, gSymBang);
    return x;
}

void LoadbangLoadbang(tLoadbang* x) { OutletBang(x->out); }

// Gives the canvas around it a name, so that messages sent to the name reach the canvas and not
// this box.
struct tNamecanvas : t_object
{
    t_symbol name;
    // Remembered because another canvas may be the current one by the time the box is freed.
    t_canvas* canvas;
};

tNamecanvas* NewNamecanvas(t_symbol name)
{
    auto* x = static_cast<tNamecanvas*>(NewReceiver(gNamecanvasClass));
    if (!x)
        return nullptr;
    x->name = name;
    // The canvas whose box is being made; MakeObjectBox makes it current while creation runs.
    x->canvas = CurrentCanvas();
    // An empty name or a missing canvas leaves nothing bound. FreeNamecanvas tests the same two
    // conditions, so it undoes exactly what was done here.
    if (HasText(name) && x->canvas)
        BindReceiver(x->canvas, name);
    return x;
}

void FreeNamecanvas(t_receiver* r)
{
    auto* x = static_cast<tNamecanvas*>(r);
    if (HasText(x->name) && x->canvas)
        UnbindReceiver(x->canvas, x->name);
}

struct tPrint : t_object
{
    t_symbol name;
};

tPrint* NewPrint(t_symbol name)
{
    auto* x = static_cast<tPrint*>(NewReceiver(gPrintClass));
    // A box without an argument uses "print" as its prefix.
    if (x)
        x->name = HasText(name) ? name : InternSymbol("print");
    return x;
}

// The text is built and dropped: nothing in the system reads it.
void PrintAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    char text[1000];
    const int used = FormatText(text, sizeof text, "%s: %s ", static_cast<tPrint*>(r)->name.text, s.text);
    // The arguments go right behind the prefix: "print: set " is 11 characters, so they start at
    // offset 11 with 989 bytes left. If the prefix failed or filled the buffer, they are skipped,
    // since the remaining size would be wrong.
    if (used >= 0 && size_t(used) < sizeof text)
        ListToText(argc, argv, text + used, sizeof text - size_t(used));
}

// Puts the list selector back so that a list gets the same "name: selector" prefix as other
// messages.
void PrintList(t_receiver* r, t_symbol, int argc, t_atom* argv) { PrintAnything(r, gSymList, argc, argv); }

// "send" and "forward" handle messages alike. Unlike the chain in SetupValueObjects, this stops at
// the first method that cannot be added.
bool AddSendMethods(t_class* c)
{
    return SetBangMethod(c, SendBangOn) && SetFloatMethod(c, SendFloatOn) && SetSymbolMethod(c, SendSymbolOn) &&
           SetListMethod(c, SendListOn) && SetAnythingMethod(c, SendAnythingOn);
}

} // namespace

// Creates the classes, then their short names, then their methods. Returns false if any step
// fails; a missing class ends it at once, as the later steps need them all.
bool SetupValueObjects()
{
    // Optional arguments let a box be typed without one, as in a bare "float" or "send".
    const std::initializer_list<int32_t> optionalFloat = {kArgOptionalFloat};
    const std::initializer_list<int32_t> optionalSymbol = {kArgOptionalSymbol};
    gIntClass = NewClass(InternSymbol("int"), Method<&NewInt>(), nullptr, sizeof(tNumber), 0, optionalFloat);
    gFloatClass = NewClass(gSymFloat, Method<&NewFloatObject>(), nullptr, sizeof(tNumber), 0, optionalFloat);
    gSymbolClass = NewClass(gSymSymbol, Method<&NewSymbolObject>(), nullptr, sizeof(tSymbolObject), 0, optionalSymbol);
    gBangClass = NewClass(gSymBang, Method<&NewBangObject>(), nullptr, sizeof(tBang), 0);
    gSendClass = NewClass(InternSymbol("send"), Method<&NewSend>(), nullptr, sizeof(tSend), 0, optionalSymbol);
    gForwardClass = NewClass(InternSymbol("forward"), Method<&NewForward>(), nullptr, sizeof(tSend), 0, optionalSymbol);
    // "receive" gets its input through its name, so it has no inlet.
    gReceiveClass = NewClass(InternSymbol("receive"), Method<&NewReceive>(), FreeReceive, sizeof(tReceive),
                             kClassNoFirstInlet, optionalSymbol);
    gValueClass = NewClass(InternSymbol("value"), Method<&NewValue>(), FreeValue, sizeof(tValue), 0, optionalSymbol);
    // Has the same name as the class above but no creation function, so typing "value" makes a box
    // and not a cell. Cells come only from NewValue.
    gValueCellClass = NewClass(InternSymbol("value"), nullptr, nullptr, sizeof(tValueCell), kClassPlain);
    gLoadbangClass =
        NewClass(InternSymbol("loadbang"), Method<&NewLoadbang>(), nullptr, sizeof(tLoadbang), kClassNoFirstInlet);
    gNamecanvasClass = NewClass(InternSymbol("namecanvas"), Method<&NewNamecanvas>(), FreeNamecanvas,
                                sizeof(tNamecanvas), kClassNoFirstInlet, optionalSymbol);
    gPrintClass = NewClass(InternSymbol("print"), Method<&NewPrint>(), nullptr, sizeof(tPrint), 0, optionalSymbol);
    if (!gIntClass || !gFloatClass || !gSymbolClass || !gBangClass || !gSendClass || !gForwardClass ||
        !gReceiveClass || !gValueClass || !gValueCellClass || !gLoadbangClass || !gNamecanvasClass || !gPrintClass)
        return false;
    // The short names reuse the same creation functions, so "f 3" and "float 3" give boxes of the
    // same class.
    bool ok = AddCreator(Method<&NewInt>(), InternSymbol("i"), optionalFloat);
    ok = AddCreator(Method<&NewFloatObject>(), InternSymbol("f"), optionalFloat) && ok;
    ok = AddCreator(Method<&NewBangObject>(), InternSymbol("b")) && ok;
    ok = AddCreator(Method<&NewSend>(), InternSymbol("s"), optionalSymbol) && ok;
    ok = AddCreator(Method<&NewReceive>(), InternSymbol("r"), optionalSymbol) && ok;
    ok = AddCreator(Method<&NewValue>(), InternSymbol("v"), optionalSymbol) && ok;
    // The new calls stand before "&& ok" so that they run even after an earlier failure, while the
    // result stays false.
    ok = SetBangMethod(gIntClass, IntBang) && SetFloatMethod(gIntClass, IntFloat) && ok;
    ok = SetBangMethod(gFloatClass, FloatBang) && SetFloatMethod(gFloatClass, FloatFloat) && ok;
    ok = SetBangMethod(gSymbolClass, SymbolBang) && SetSymbolMethod(gSymbolClass, SymbolSymbol) &&
         SetAnythingMethod(gSymbolClass, SymbolAnything) && ok;
    // The lambdas only drop the argument, because float and symbol methods have other signatures
    // than BangBang.
    ok = SetBangMethod(gBangClass, BangBang) && SetFloatMethod(gBangClass, [](t_receiver* r, float) { BangBang(r); }) &&
         SetSymbolMethod(gBangClass, [](t_receiver* r, t_symbol) { BangBang(r); }) &&
         SetListMethod(gBangClass, BangAnything) && SetAnythingMethod(gBangClass, BangAnything) && ok;
    ok = AddSendMethods(gSendClass) && AddSendMethods(gForwardClass) && ok;
    ok = SetBangMethod(gReceiveClass, ReceiveBang) && SetFloatMethod(gReceiveClass, ReceiveFloat) &&
         SetSymbolMethod(gReceiveClass, ReceiveSymbol) && SetListMethod(gReceiveClass, ReceiveList) &&
         SetAnythingMethod(gReceiveClass, ReceiveAnything) && ok;
    ok = SetBangMethod(gValueClass, ValueBang) && SetFloatMethod(gValueClass, ValueFloat) && ok;
    ok = AddMethod(gLoadbangClass, Method<&LoadbangLoadbang>(), InternSymbol("loadbang")) && ok;
    ok = SetListMethod(gPrintClass, PrintList) && SetAnythingMethod(gPrintClass, PrintAnything) && ok;
    return ok;
}

} // namespace ZoPd
