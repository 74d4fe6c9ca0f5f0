// The boxes of a patch: object boxes ("obj"), message boxes ("msg"), atom boxes ("floatatom",
// "symbolatom") and comments ("text"), the "connect" and "disconnect" records, and how each box
// writes itself back as a record.
//
// Saved patch texts escape dollars and separators ("\$1", "\;"): the box records turn those
// symbols back into dollars and separators before keeping their atoms, so "$1" in a saved box
// is a dollar again.
#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SymbolTable.h"

#include <cstring>

namespace ZoPd {

namespace {

// What a box was saved as, kept in its kind field. SaveBox picks the record name from it, and
// IsBrokenBox uses it to tell an object box that could not be made from a comment, since both are
// of gTextClass.
enum BoxKind : uint8_t
{
    kKindComment = 0,
    kKindObject = 1,
    kKindMessage = 2,
    kKindAtom = 3,
};

// Outlets or inlets added to a box without a working object so that a connection fits; more
// than this is no patch anybody saved.
constexpr int kMaxAddedPorts = 1000;

// The target a message box evaluates its text against. It is a receiver of its own so that the
// messages in the text leave through the box's outlet; aimed at the box itself they would trigger
// it again or edit its text.
struct tMessResponder : t_receiver
{
    t_outlet* outlet;
};

// A message box. Its text lives in the text field of t_object and is evaluated anew on each
// trigger, so edits by "set" or "add" count from the next one.
struct tMessage : t_object
{
    // Embedded, not allocated: it lives exactly as long as the box, and its class pointer is set
    // by hand in CanvasMsg.
    tMessResponder responder;
    t_canvas* canvas;
    t_clock* flash;
};

enum : int32_t
{
    kAtomBoxFloat = 1,
    kAtomBoxSymbol = 2,
};

// A number or symbol box holding one atom. It receives either through an inlet or through a bound
// receive name, and sends either through an outlet or to a send name; MakeGatom and GatomParam
// keep the ports in step with the names.
struct tGatom : t_object
{
    // The current value, kept in the type the box was made with (see GatomSetAtom).
    t_atom atom;
    t_canvas* canvas;
    float toggleValue;
    // Kept for saving and changed by "param"; values arriving by message are stored without being
    // limited to this range.
    float upper, lower;
    t_symbol label;
    t_symbol receiveName; // as written: may hold "$"
    t_symbol sendName;
    char buffer[40];
    int32_t shift;
    int32_t labelPosition;
    // sendName with the canvas's dollars filled in. It must be recomputed whenever sendName
    // changes, because GatomOutput sends to this one.
    t_symbol expandedSend;
    int32_t type;
    int32_t boxWidth;
    // Null while the box listens on a receive name.
    t_inlet* inlet;
};

// The classes are null until SetupTextObjects has run; no box can be made before that.
t_class* gTextClass = nullptr;
t_class* gMessageClass = nullptr;
t_class* gResponderClass = nullptr;
t_class* gGatomClass = nullptr;

// Boxes are numbered from 0 in list order, which is how connection records name them. With boxes
// A, B, C, index 2 steps twice and gives C; index 3 runs off the end and gives null, as does a
// negative index.
t_object* NthObject(t_canvas* c, int index)
{
    if (index < 0)
        return nullptr;
    t_object* y = c->objects;
    for (; y && index > 0; --index)
        y = y->next;
    return y;
}

bool IsBrokenBox(const t_object* o) { return o->cls == gTextClass && o->kind == kKindObject; }

// Atoms from the third on, with escaped dollars and separators restored.
t_binbuf* BoxText(int argc, t_atom* argv)
{
    // The first two atoms are the position, so a record without further atoms gives an empty
    // binbuf. Null means only that the allocation failed. The caller owns the result until Place
    // hands it to a box.
    t_binbuf* b = NewBinbuf();
    if (b && argc > 2)
        RestoreAtoms(b, argc - 2, argv + 2);
    return b;
}

// Gives the box its kind, text and position and puts it on the canvas. The box takes over text
// without freeing an earlier one. Adding comes last, so that the canvas gets a box whose fields
// are already filled in.
void Place(t_object* box, t_canvas* c, uint8_t kind, t_binbuf* text, int argc, t_atom* argv)
{
    box->kind = kind;
    box->text = text;
    box->x = int16_t(AtomGetIntArg(0, argc, argv));
    box->y = int16_t(AtomGetIntArg(1, argc, argv));
    box->width = 0;
    AddToCanvas(c, box);
}

// ---- box behaviour ---------------------------------------------------------------------------

void BoxDelete(t_receiver* r, t_canvas* canvas)
{
    // Connections refer to the box at either end, so they have to go before the box does.
    // Receivers that are not patchable have none.
    if (t_object* o = AsPatchable(r))
        DeleteLinesFor(canvas, o);
}

// Only deletion needs work here; the other slots stay null.
const t_widgetbehaviour kTextBehaviour = {nullptr, nullptr, nullptr, nullptr, BoxDelete, nullptr, nullptr};

// Makes a name fit for a record, where an empty atom could not be written: empty becomes "-", "-a"
// becomes "--a" and "$1-a" becomes "#1-a". Only a leading dollar is replaced. UnescapeName
// reverses this.
t_symbol EscapeName(t_symbol s)
{
    const char* t = s.text ? s.text : "";
    if (!t[0])
        return InternSymbol("-");
    char text[1000];
    if (t[0] == '-')
    {
        text[0] = '-';
        // One byte is taken by the added dash and one is left for the terminator, hence the 2.
        // strncpy does not terminate a text that fills the space, so the last byte is set below
        // for both branches.
        std::strncpy(text + 1, t, sizeof text - 2);
    }
    else
    {
        std::strncpy(text, t, sizeof text - 1);
        if (text[0] == '$')
            text[0] = '#';
    }
    text[sizeof text - 1] = '\0';
    return InternSymbol(text);
}

// Reads a name from a record: "-" gives the empty name, "--a" gives "-a" and "#1-a" gives "$1-a".
// Other names, an empty one included, pass unchanged.
t_symbol UnescapeName(t_symbol s)
{
    const char* t = s.text ? s.text : "";
    if (t[0] == '-')
        return InternSymbol(t + 1);
    if (t[0] == '#')
    {
        char text[1000];
        std::strncpy(text, t, sizeof text - 1);
        text[sizeof text - 1] = '\0';
        text[0] = '$';
        return InternSymbol(text);
    }
    return s;
}

// Writes the box as one record ending in a semicolon: selector, position, then the text. Receivers
// that are not patchable write nothing.
void SaveBox(t_receiver* r, t_binbuf* b)
{
    t_object* x = AsPatchable(r);
    if (!x)
        return;
    const char* selector = x->kind == kKindComment ? "text" : x->kind == kKindMessage ? "msg" : "obj";
    if (x->kind == kKindAtom && x->cls == gGatomClass)
    {
        // The fields must stay in the order in which MakeGatom reads them, from width at index 2
        // to the send name at index 8. The current value is not part of the record, so a reloaded
        // box starts from its default.
        auto* g = static_cast<tGatom*>(x);
        AppendFormatted(b, "ssiiifffsss;", gSymHashX,
                        InternSymbol(g->type == kAtomBoxFloat ? "floatatom" : "symbolatom"), int(x->x), int(x->y),
                        g->boxWidth, double(g->lower), double(g->upper), double(g->labelPosition),
                        EscapeName(g->label), EscapeName(g->receiveName), EscapeName(g->sendName));
        return;
    }
    AppendFormatted(b, "ssii", gSymHashX, InternSymbol(selector), int(x->x), int(x->y));
    // A box can be without text when PlaceObjectBox could not allocate one; its record then holds
    // just the position.
    if (x->text)
        AppendBinbuf(b, x->text);
    AppendSemicolon(b);
}

// ---- object boxes ----------------------------------------------------------------------------

void MakeObjectBox(t_canvas* c, t_binbuf* b, int argc, t_atom* argv)
{
    // Runs the box text as a message to the object maker, so its first word selects the class and
    // the rest are creation arguments. The made object is picked up afterwards as the newest
    // object. This function owns b until Place, and frees it if no box can be made at all.
    t_object* box = nullptr;
    if (b->count > 0)
    {
        // Creation functions ask for the current canvas (NewNamecanvas does), so c must be current
        // while the text is evaluated, and the push must be matched by the pop below.
        PushCurrent(c);
        int canvasArgc = 0;
        t_atom* canvasArgv = nullptr;
        // The canvas's own arguments replace the dollars in the text: in a canvas made with the
        // argument 5, "float $1" creates "float 5".
        GetCanvasArgs(&canvasArgc, &canvasArgv);
        // Cleared first so that an object made earlier is not taken for this box when creation
        // fails, and cleared again afterwards so that no later caller finds this one.
        SetNewestObject(nullptr);
        Evaluate(b, GetObjectMaker(), canvasArgc, canvasArgv);
        box = AsPatchable(GetNewestObject());
        SetNewestObject(nullptr);
        PopCurrent(c);
    }
    // An empty text or a failed creation still yields a box. It keeps the text for saving, and it
    // keeps its place in the list, without which the box numbers in all following connection
    // records would be off by one.
    if (!box)
        box = static_cast<t_object*>(NewReceiver(gTextClass));
    if (!box)
    {
        FreeBinbuf(b);
        return;
    }
    Place(box, c, kKindObject, b, argc, argv);
    // Sorting has to wait for Place, which gives the box its position and adds it to the canvas.
    // The second test keeps the sort from running while the class does not exist.
    if (box->cls == GetSubpatchInletClass() && GetSubpatchInletClass())
        SortSubpatchInlets(c);
    if (box->cls == GetSubpatchOutletClass() && GetSubpatchOutletClass())
        SortSubpatchOutlets(c);
}

void CanvasObj(t_canvas* c, t_symbol, int argc, t_atom* argv)
{
    if (t_binbuf* b = BoxText(argc, argv))
        MakeObjectBox(c, b, argc, argv);
}

void CanvasText(t_canvas* c, t_symbol, int argc, t_atom* argv)
{
    t_binbuf* b = BoxText(argc, argv);
    if (!b)
        return;
    // A comment is not left empty; it gets the word "comment" as its text.
    if (b->count == 0)
        AppendFormatted(b, "s", InternSymbol("comment"));
    auto* box = static_cast<t_object*>(NewReceiver(gTextClass));
    if (!box)
    {
        FreeBinbuf(b);
        return;
    }
    Place(box, c, kKindComment, b, argc, argv);
}

// ---- message boxes ---------------------------------------------------------------------------

void ResponderBang(t_receiver* r) { OutletBang(static_cast<tMessResponder*>(r)->outlet); }
void ResponderFloat(t_receiver* r, float f) { OutletFloat(static_cast<tMessResponder*>(r)->outlet, f); }
void ResponderSymbol(t_receiver* r, t_symbol s) { OutletSymbol(static_cast<tMessResponder*>(r)->outlet, s); }
// The selector is dropped, since OutletList sends a list by itself; ResponderAnything below must
// pass its selector on.
void ResponderList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    OutletList(static_cast<tMessResponder*>(r)->outlet, argc, argv);
}
void ResponderAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    OutletAnything(static_cast<tMessResponder*>(r)->outlet, s, argc, argv);
}

// The clock needs a function to call, but there is nothing to redraw when the flash ends.
void FlashDone(void*) {}

void CanvasMsg(t_canvas* c, t_symbol, int argc, t_atom* argv)
{
    t_binbuf* b = BoxText(argc, argv);
    auto* x = b ? static_cast<tMessage*>(NewReceiver(gMessageClass)) : nullptr;
    // Reached when either allocation failed; a text that was made has no box to own it and is
    // freed here.
    if (!x)
    {
        FreeBinbuf(b);
        return;
    }
    // The responder does not come from NewReceiver, so nothing else gives it a class, and without
    // one no message could be dispatched to it. It shares the box's only outlet.
    x->responder.cls = gResponderClass;
    x->responder.outlet = NewOutlet(x, gSymFloat);
    x->canvas = c;
    x->flash = NewClock(x, FlashDone);
    Place(x, c, kKindMessage, b, argc, argv);
}

// The clock holds a pointer to the box and must not outlive it.
void FreeMessage(t_receiver* r) { FreeClock(static_cast<tMessage*>(r)->flash); }

// Serves both lists and other messages, and ignores the selector. The arguments fill the dollars
// of the text: the list "3 4" sent to a box "$2 $1" puts out "4 3".
void MessageList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tMessage*>(r);
    // Its text may delete the box (a "clear" of its canvas): the box stays until it is read.
    HoldFrees();
    Evaluate(x->text, &x->responder, argc, argv);
    ReleaseFrees();
}

// A click behaves like a trigger with the single argument 0, so "$1" in the text becomes 0. The
// five mouse values are not used.
void MessageClick(tMessage* x, float, float, float, float, float)
{
    t_atom zero = FloatAtom(0.0f);
    HoldFrees();
    Evaluate(x->text, &x->responder, 1, &zero);
    // The evaluation may have deleted the box; held frees keep it readable, and the deleted mark
    // stops the clock from being started for it. ReleaseFrees must stay last, as x may be gone
    // after it.
    if (!x->deleted && IsCanvasVisible(x->canvas))
        DelayClock(x->flash, 120.0);
    ReleaseFrees();
}

// Replaces the whole text without sending anything. Like the add methods below, it changes what
// SaveBox writes.
void MessageSet(tMessage* x, t_symbol, int argc, t_atom* argv)
{
    ClearBinbuf(x->text);
    AppendAtoms(x->text, argc, argv);
}

// Appends without ending the message, where "add" ends it with a semicolon: on a box holding "1
// 2", "add2 3" gives "1 2 3" and "add 3" gives "1 2 3;".
void MessageAdd2(tMessage* x, t_symbol, int argc, t_atom* argv) { AppendAtoms(x->text, argc, argv); }

void MessageAdd(tMessage* x, t_symbol, int argc, t_atom* argv)
{
    AppendAtoms(x->text, argc, argv);
    AppendSemicolon(x->text);
}

void MessageAddComma(tMessage* x) { AppendFormatted(x->text, ","); }
void MessageAddSemi(tMessage* x) { AppendSemicolon(x->text); }

// Appends a dollar argument, not a number: 2 adds "$2", which is filled in at the next trigger.
// Negative numbers are raised to 0.
void MessageAddDollar(tMessage* x, float f)
{
    const int n = FloatToInt(f);
    const t_atom a = DollarAtom(n < 0 ? 0 : n);
    AppendAtoms(x->text, 1, &a);
}

// The symbol is stored as a dollar symbol, so a dollar inside it is expanded on each trigger and
// not now.
void MessageAddDollarSymbol(tMessage* x, t_symbol s)
{
    const t_atom a = DollarSymbolAtom(s);
    AppendAtoms(x->text, 1, &a);
}

// ---- atom boxes ------------------------------------------------------------------------------

void GatomOutput(tGatom* x)
{
    const bool isFloat = x->atom.type == kAtomFloat;
    // There is no outlet while a send name is set, so normally just one of the two paths delivers.
    if (x->outlets)
    {
        if (isFloat)
            OutletFloat(x->outlets, x->atom.w.f);
        else
            OutletSymbol(x->outlets, x->atom.w.s);
    }
    // Atom boxes that send to each other's names would recurse without end: the sends count as
    // nested deliveries.
    if (x->sendName.text && x->sendName.text[0] && !SameSymbol(x->sendName, x->receiveName) && EnterDelivery())
    {
        const t_atom value = x->atom; // the receivers may free this box
        if (isFloat)
            SendFloatToName(x->expandedSend, value.w.f);
        else
            SendSymbolToName(x->expandedSend, value.w.s);
        LeaveDelivery();
    }
}

// Stores a value without sending it, converted to the type of the box so that atom.type keeps
// matching x->type.
void GatomSetAtom(tGatom* x, const t_atom& a)
{
    if (x->type == kAtomBoxFloat)
        x->atom = FloatAtom(AtomGetFloat(&a));
    else
        x->atom = SymbolAtom(AtomGetSymbol(&a));
    x->buffer[0] = '\0';
    // The box text mirrors the value. MakeGatom gives it exactly one atom; the count is checked so
    // that a text of another length is left alone.
    if (x->text && x->text->count == 1)
        x->text->atoms[0] = x->atom;
}

void GatomBang(t_receiver* r) { GatomOutput(static_cast<tGatom*>(r)); }

void GatomFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tGatom*>(r);
    const t_atom a = FloatAtom(f);
    GatomSetAtom(x, a);
    GatomOutput(x);
}

// A symbol sent to a number box counts as 0, and is sent on as such.
void GatomSymbol(t_receiver* r, t_symbol s)
{
    auto* x = static_cast<tGatom*>(r);
    if (x->type == kAtomBoxFloat)
        GatomSetAtom(x, FloatAtom(0.0f));
    else
        GatomSetAtom(x, SymbolAtom(s));
    GatomOutput(x);
}

// Changes the value silently, unlike a float or symbol message. Atoms after the first are ignored,
// and an empty "set" changes nothing.
void GatomSet(tGatom* x, t_symbol, int argc, t_atom* argv)
{
    if (argc > 0)
        GatomSetAtom(x, argv[0]);
}

bool HasText(t_symbol s) { return s.text && s.text[0]; }

// Changes the properties of a living box. The arguments are width, lower, upper, label, label
// position, receive name, send name; unlike in the saved record there is no box position, and the
// label comes before its position.
void GatomParam(tGatom* x, t_symbol, int argc, t_atom* argv)
{
    const t_symbol receive = UnescapeName(AtomGetSymbolArg(5, argc, argv));
    const t_symbol send = UnescapeName(AtomGetSymbolArg(6, argc, argv));
    // The ports are settled while x still holds the old names, because the step depends on the
    // change: gaining a receive name removes the inlet, losing it brings the inlet back. The
    // connections go first, as they refer to the inlet being freed.
    if (HasText(receive) && !HasText(x->receiveName) && x->inlet)
    {
        DeleteLinesForInletOutlet(x->canvas, x, x->inlet, nullptr);
        FreeInlet(x->inlet);
        x->inlet = nullptr;
    }
    else if (!HasText(receive) && HasText(x->receiveName) && !x->inlet)
        x->inlet = NewInlet(x, x, gSymEmpty, gSymEmpty);
    // The same for the send name and the outlet.
    if (HasText(send) && !HasText(x->sendName) && x->outlets)
    {
        DeleteLinesForInletOutlet(x->canvas, x, nullptr, x->outlets);
        FreeOutlet(x->outlets);
    }
    else if (!HasText(send) && HasText(x->sendName) && !x->outlets)
        NewOutlet(x, gSymEmpty);
    const float lower = AtomGetFloatArg(1, argc, argv);
    const float upper = AtomGetFloatArg(2, argc, argv);
    // An empty or reversed range is stored as 0 to 0: limits of 10 and 5 both become 0, while 5
    // and 10 are kept.
    if (lower >= upper)
        x->lower = x->upper = 0.0f;
    else
    {
        x->lower = lower;
        x->upper = upper;
    }
    int width = AtomGetIntArg(0, argc, argv);
    // A negative width becomes 4 and one above 80 becomes 80, so 120 gives 80 and 0 stays 0.
    // MakeGatom has other limits.
    x->boxWidth = width < 0 ? 4 : width > 80 ? 80 : width;
    // Keeps the two lowest bits, so the result is 0 to 3; a 5 becomes 1.
    x->labelPosition = AtomGetIntArg(4, argc, argv) & 3;
    x->label = UnescapeName(AtomGetSymbolArg(3, argc, argv));
    // The old binding must be removed under the old name, expanded in the same way as when it was
    // bound, so this has to precede the assignment of receiveName.
    if (HasText(x->receiveName))
        UnbindReceiver(x, RealizeCanvasDollar(x->canvas, x->receiveName));
    x->receiveName = receive;
    if (HasText(receive))
        BindReceiver(x, RealizeCanvasDollar(x->canvas, receive));
    x->sendName = send;
    x->expandedSend = RealizeCanvasDollar(x->canvas, send);
}

// Accepts the message and does nothing with it.
void GatomClick(tGatom*, t_symbol, int, t_atom*) {}

// Without this the name would stay bound to freed memory. The name is expanded again here, so the
// canvas must still exist when the box is freed.
void FreeGatom(t_receiver* r)
{
    auto* x = static_cast<tGatom*>(r);
    if (HasText(x->receiveName))
        UnbindReceiver(x, RealizeCanvasDollar(x->canvas, x->receiveName));
}

// Builds a box from a record holding position, width, lower, upper, label position, label, receive
// name and send name. The type decides the starting value, the default width and the type of the
// outlet.
void MakeGatom(t_canvas* c, int argc, t_atom* argv, int32_t type)
{
    auto* x = static_cast<tGatom*>(NewReceiver(gGatomClass));
    t_binbuf* b = x ? NewBinbuf() : nullptr;
    if (!b)
    {
        FreeReceiver(x);
        return;
    }
    x->type = type;
    x->canvas = c;
    x->atom = type == kAtomBoxFloat ? FloatAtom(0.0f) : SymbolAtom(gSymSymbol);
    // The text starts with exactly one atom, which GatomSetAtom relies on to keep it up to date.
    AppendAtoms(b, 1, &x->atom);
    x->toggleValue = 1.0f;
    x->label = x->receiveName = x->sendName = x->expandedSend = gSymEmpty;
    x->boxWidth = type == kAtomBoxFloat ? 5 : 10;
    if (argc > 1)
    {
        int width = AtomGetIntArg(2, argc, argv);
        // Widths outside 0 to 500 are replaced by 4, not cut to the limit: 600 gives 4.
        x->boxWidth = width < 0 || width > 500 ? 4 : width;
        x->lower = AtomGetFloatArg(3, argc, argv);
        x->upper = AtomGetFloatArg(4, argc, argv);
        x->labelPosition = AtomGetIntArg(5, argc, argv) & 3;
        x->label = UnescapeName(AtomGetSymbolArg(6, argc, argv));
        x->receiveName = UnescapeName(AtomGetSymbolArg(7, argc, argv));
        x->sendName = UnescapeName(AtomGetSymbolArg(8, argc, argv));
    }
    // Either a binding or an inlet, not both; GatomParam and FreeGatom decide by the same test on
    // receiveName.
    if (HasText(x->receiveName))
        BindReceiver(x, RealizeCanvasDollar(c, x->receiveName));
    else
        x->inlet = NewInlet(x, x, gSymEmpty, gSymEmpty);
    x->expandedSend = RealizeCanvasDollar(c, x->sendName);
    if (!HasText(x->sendName))
        NewOutlet(x, type == kAtomBoxFloat ? gSymFloat : gSymSymbol);
    // Last, since it hands b over to the box and puts it on the canvas.
    Place(x, c, kKindAtom, b, argc, argv);
}

void CanvasFloatAtom(t_canvas* c, t_symbol, int argc, t_atom* argv) { MakeGatom(c, argc, argv, kAtomBoxFloat); }
void CanvasSymbolAtom(t_canvas* c, t_symbol, int argc, t_atom* argv) { MakeGatom(c, argc, argv, kAtomBoxSymbol); }

// ---- connections -----------------------------------------------------------------------------

void CanvasConnect(t_canvas* c, float sourceIndex, float outletIndex, float sinkIndex, float inletIndex)
{
    t_object* source = NthObject(c, FloatToInt(sourceIndex));
    t_object* sink = NthObject(c, FloatToInt(sinkIndex));
    const int outlet = FloatToInt(outletIndex);
    const int inlet = FloatToInt(inletIndex);
    if (!source || !sink || outlet < 0 || inlet < 0)
        return;
    // A box whose object could not be made has no ports of its own, so it gets as many as the
    // connection needs: outlet 2 on a box without outlets adds three. That keeps the connection
    // for saving. Working boxes get no extra ports, and from kMaxAddedPorts on nothing is added.
    if (IsBrokenBox(source) && outlet < kMaxAddedPorts)
        while (CountOutlets(source) <= outlet)
            if (!NewOutlet(source, gSymEmpty))
                return;
    if (IsBrokenBox(sink) && inlet < kMaxAddedPorts)
        while (CountInlets(sink) <= inlet)
            if (!NewInlet(sink, sink, gSymEmpty, gSymEmpty))
                return;
    Connect(source, outlet, sink, inlet);
}

// Removes the first connection whose four numbers all match; without a match nothing happens.
void CanvasDisconnect(t_canvas* c, float sourceIndex, float outletIndex, float sinkIndex, float inletIndex)
{
    t_linetraverser t;
    StartLineTraverse(&t, c);
    while (NextLine(&t))
    {
        if (IndexOfObject(c, t.source) == FloatToInt(sourceIndex) && t.outletIndex == FloatToInt(outletIndex) &&
            IndexOfObject(c, t.sink) == FloatToInt(sinkIndex) && t.inletIndex == FloatToInt(inletIndex))
        {
            Disconnect(t.source, t.outletIndex, t.sink, t.inletIndex);
            // The walk must not go on after this, since the line the traverser stands on has just
            // been removed.
            return;
        }
    }
}

} // namespace

// Registers the deletion behaviour and the record writer used for text boxes.
void InstallTextBehaviour() { SetTextBehaviour(&kTextBehaviour, SaveBox); }

// For a box that was made elsewhere and needs only its text, position and place on the canvas. The
// atoms have the layout of an "obj" record.
void PlaceObjectBox(t_object* box, t_canvas* canvas, int argc, t_atom* argv)
{
    t_binbuf* b = BoxText(argc, argv);
    // Place overwrites the pointer, so the old text would leak without this.
    if (box->text)
        FreeBinbuf(box->text);
    Place(box, canvas, kKindObject, b, argc, argv);
}

// Creates the box classes and adds the record methods to the canvas class, which has to exist
// already. Returns false if any step fails.
bool SetupTextObjects(t_class* canvasClass)
{
    // None of these classes has a creation function, so no typed object name makes them; the
    // records do. Text and atom boxes start without an inlet, because CanvasConnect or the receive
    // name decides whether they get one.
    gTextClass = NewClass(InternSymbol("text"), nullptr, nullptr, sizeof(t_object), kClassNoFirstInlet);
    gMessageClass = NewClass(InternSymbol("message"), nullptr, FreeMessage, sizeof(tMessage), 0);
    gResponderClass = NewClass(InternSymbol("messresponder"), nullptr, nullptr, sizeof(tMessResponder), kClassPlain);
    gGatomClass = NewClass(InternSymbol("gatom"), nullptr, FreeGatom, sizeof(tGatom), kClassNoFirstInlet);
    if (!gTextClass || !gMessageClass || !gResponderClass || !gGatomClass)
        return false;
    bool ok = AddMethod(canvasClass, Method<&CanvasObj>(), InternSymbol("obj"), {kArgAll});
    // The call stands before "&& ok", so the remaining methods are still added after a failure and
    // the result stays false.
    ok = AddMethod(canvasClass, Method<&CanvasMsg>(), InternSymbol("msg"), {kArgAll}) && ok;
    ok = AddMethod(canvasClass, Method<&CanvasFloatAtom>(), InternSymbol("floatatom"), {kArgAll}) && ok;
    ok = AddMethod(canvasClass, Method<&CanvasSymbolAtom>(), InternSymbol("symbolatom"), {kArgAll}) && ok;
    ok = AddMethod(canvasClass, Method<&CanvasText>(), InternSymbol("text"), {kArgAll}) && ok;
    const std::initializer_list<int32_t> four = {kAtomFloat, kAtomFloat, kAtomFloat, kAtomFloat};
    ok = AddMethod(canvasClass, Method<&CanvasConnect>(), InternSymbol("connect"), four) && ok;
    ok = AddMethod(canvasClass, Method<&CanvasDisconnect>(), InternSymbol("disconnect"), four) && ok;

    ok = SetBangMethod(gResponderClass, ResponderBang) && ok;
    ok = SetFloatMethod(gResponderClass, ResponderFloat) && ok;
    ok = SetSymbolMethod(gResponderClass, ResponderSymbol) && ok;
    ok = SetListMethod(gResponderClass, ResponderList) && ok;
    ok = SetAnythingMethod(gResponderClass, ResponderAnything) && ok;

    ok = SetListMethod(gMessageClass, MessageList) && ok;
    // Messages with other selectors run the box like a list; the methods added below by name are
    // the exceptions.
    ok = SetAnythingMethod(gMessageClass, MessageList) && ok;
    ok = AddMethod(gMessageClass, Method<&MessageClick>(), InternSymbol("click"),
                   {kAtomFloat, kAtomFloat, kAtomFloat, kAtomFloat, kAtomFloat}) &&
         ok;
    ok = AddMethod(gMessageClass, Method<&MessageSet>(), InternSymbol("set"), {kArgAll}) && ok;
    ok = AddMethod(gMessageClass, Method<&MessageAdd>(), InternSymbol("add"), {kArgAll}) && ok;
    ok = AddMethod(gMessageClass, Method<&MessageAdd2>(), InternSymbol("add2"), {kArgAll}) && ok;
    ok = AddMethod(gMessageClass, Method<&MessageAddComma>(), InternSymbol("addcomma")) && ok;
    ok = AddMethod(gMessageClass, Method<&MessageAddSemi>(), InternSymbol("addsemi")) && ok;
    ok = AddMethod(gMessageClass, Method<&MessageAddDollar>(), InternSymbol("adddollar"), {kAtomFloat}) && ok;
    ok = AddMethod(gMessageClass, Method<&MessageAddDollarSymbol>(), InternSymbol("adddollsym"), {kAtomSymbol}) &&
         ok;

    ok = SetBangMethod(gGatomClass, GatomBang) && ok;
    ok = SetFloatMethod(gGatomClass, GatomFloat) && ok;
    ok = SetSymbolMethod(gGatomClass, GatomSymbol) && ok;
    ok = AddMethod(gGatomClass, Method<&GatomSet>(), InternSymbol("set"), {kArgAll}) && ok;
    ok = AddMethod(gGatomClass, Method<&GatomParam>(), InternSymbol("param"), {kArgAll}) && ok;
    ok = AddMethod(gGatomClass, Method<&GatomClick>(), InternSymbol("click"), {kArgAll}) && ok;
    return ok;
}

} // namespace ZoPd
