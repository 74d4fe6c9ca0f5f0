/*
 * These object classes choose where a message goes, split it into parts or join parts into a list.
 * A New function reads the creation arguments, allocates the array the object needs, if any, and
 * makes the inlets and outlets; the message functions then consult that state and forward the
 * message. Where one message fires several outlets, the last one made goes first. FormatFileName
 * stands apart: it checks a format text against the one value to be printed, and makefilename
 * sends the result. SetupSelectionObjects must fill the class globals before a New function runs.
 */
#include "audio/patches/objects/SelectionObjects.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"
#include "audio/patches/objects/AtomBuffer.h"

#include <cstring>

namespace ZoPd {

namespace {

t_class* gSelect1Class = nullptr;
t_class* gSelect2Class = nullptr;
t_class* gRouteClass = nullptr;
t_class* gPackClass = nullptr;
t_class* gUnpackClass = nullptr;
t_class* gTriggerClass = nullptr;
t_class* gSpigotClass = nullptr;
t_class* gGateClass = nullptr;
t_class* gSwitchClass = nullptr;
t_class* gMosesClass = nullptr;
t_class* gUntilClass = nullptr;
t_class* gSwapClass = nullptr;
t_class* gChangeClass = nullptr;
t_class* gMakefilenameClass = nullptr;

// lower must be a lower-case ASCII letter: for 's' the sum gives 'S', so both cases match. Null
// text does not match.
bool StartsWith(t_symbol s, char lower)
{
    return s.text && (s.text[0] == lower || s.text[0] == lower - 'a' + 'A');
}

// ---- "select" --------------------------------------------------------------------------------

// An element compared by type: a float or a symbol.
struct tElement
{
    // The owning object's type says whether f or s is in use; the element does not record it.
    float f;
    t_symbol s;
    t_outlet* out;
};

// The form for a single element, held inside the record so that the right inlet can write to it
// directly.
struct tSelect1 : t_object
{
    int32_t type;
    tElement element;
    t_outlet* reject;
};

// The form for two or more elements; it has no inlet to change them after creation.
struct tSelect2 : t_object
{
    int32_t type;
    int32_t count;
    tElement* elements; // "ZoPd/t_selectelement"
    t_outlet* reject;
};

// Reads argument i by the elements' type.
void ReadElement(tElement& e, int32_t type, int i, int argc, const t_atom* argv)
{
    // type comes from the first argument and holds for the whole object, so in "select 1 foo" the
    // second element is read as a float too.
    if (type == kAtomFloat)
        e.f = AtomGetFloatArg(i, argc, argv);
    else
        e.s = AtomGetSymbolArg(i, argc, argv);
}

t_receiver* NewSelect(t_symbol, int argc, t_atom* argv)
{
    // Without arguments the object acts as "select 0". The atom may live on the stack because its
    // value is copied into the element before the function returns.
    t_atom zero = FloatAtom(0.0f);
    if (argc == 0)
    {
        argc = 1;
        argv = &zero;
    }
    // Just a symbol in first place gives a symbol object; any other atom type makes a float one.
    const int32_t type = argv[0].type == kAtomSymbol ? kAtomSymbol : kAtomFloat;
    if (argc == 1)
    {
        auto* x = static_cast<tSelect1*>(NewReceiver(gSelect1Class));
        if (!x)
            return nullptr;
        x->type = type;
        ReadElement(x->element, type, 0, argc, argv);
        x->element.out = NewOutlet(x, gSymBang);
        // The right inlet and the reject outlet follow the element type, so a new value of the
        // other type cannot be stored through the inlet's address.
        if (type == kAtomFloat)
        {
            NewFloatInlet(x, &x->element.f);
            x->reject = NewOutlet(x, gSymFloat);
        }
        else
        {
            NewSymbolInlet(x, &x->element.s);
            x->reject = NewOutlet(x, gSymSymbol);
        }
        return x;
    }
    auto* x = static_cast<tSelect2*>(NewReceiver(gSelect2Class));
    if (!x)
        return nullptr;
    x->elements = static_cast<tElement*>(PdAlloc(sizeof(tElement) * size_t(argc), "ZoPd/t_selectelement"));
    // A half-made object is given back here, so the message functions do not meet a record without
    // its array.
    if (!x->elements)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->type = type;
    x->count = argc;
    for (int i = 0; i < argc; ++i)
    {
        ReadElement(x->elements[i], type, i, argc, argv);
        x->elements[i].out = NewOutlet(x, gSymBang);
    }
    x->reject = NewOutlet(x, gSymFloat);
    return x;
}

void FreeSelect2(t_receiver* r) { PdFree(static_cast<tSelect2*>(r)->elements, 0); }

// The first element equal to the float or symbol, or null.
const tElement* Match(const tElement* elements, int32_t count, int32_t type, int32_t wanted, float f, t_symbol s)
{
    // An object of the other type matches nothing, so a symbol sent to "select 1 2" goes to the
    // reject outlet. The test also keeps the unused member of the elements out of the comparison.
    if (type != wanted)
        return nullptr;
    // Floats are compared exactly, and the first equal element wins: in "select 1 1" the second
    // outlet never fires.
    for (int32_t i = 0; i < count; ++i)
        if (type == kAtomFloat ? elements[i].f == f : SameSymbol(elements[i].s, s))
            return &elements[i];
    return nullptr;
}

void Select1Float(t_receiver* r, float f)
{
    auto* x = static_cast<tSelect1*>(r);
    // The single element is passed as an array of one. gSymEmpty just fills the symbol parameter,
    // which a float comparison does not read.
    if (Match(&x->element, 1, x->type, kAtomFloat, f, gSymEmpty))
        OutletBang(x->element.out);
    else
        OutletFloat(x->reject, f);
}

void Select1Symbol(t_receiver* r, t_symbol s)
{
    auto* x = static_cast<tSelect1*>(r);
    if (Match(&x->element, 1, x->type, kAtomSymbol, 0.0f, s))
        OutletBang(x->element.out);
    else
        OutletSymbol(x->reject, s);
}

void Select2Float(t_receiver* r, float f)
{
    auto* x = static_cast<tSelect2*>(r);
    if (const tElement* e = Match(x->elements, x->count, x->type, kAtomFloat, f, gSymEmpty))
        OutletBang(e->out);
    else
        OutletFloat(x->reject, f);
}

void Select2Symbol(t_receiver* r, t_symbol s)
{
    auto* x = static_cast<tSelect2*>(r);
    if (const tElement* e = Match(x->elements, x->count, x->type, kAtomSymbol, 0.0f, s))
        OutletBang(e->out);
    else
        OutletSymbol(x->reject, s);
}

// ---- "route" ---------------------------------------------------------------------------------

struct tRoute : t_object
{
    // With float elements a list is routed by its first number; with symbol elements a message is
    // routed by its selector.
    int32_t type;
    int32_t count;
    tElement* elements; // "ZoPd/t_routeelement"
    t_outlet* reject;
};

tRoute* NewRoute(t_symbol, int argc, t_atom* argv)
{
    t_atom zero = FloatAtom(0.0f);
    if (argc == 0)
    {
        argc = 1;
        argv = &zero;
    }
    auto* x = static_cast<tRoute*>(NewReceiver(gRouteClass));
    if (!x)
        return nullptr;
    x->elements = static_cast<tElement*>(PdAlloc(sizeof(tElement) * size_t(argc), "ZoPd/t_routeelement"));
    if (!x->elements)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->type = argv[0].type == kAtomSymbol ? kAtomSymbol : kAtomFloat;
    x->count = argc;
    for (int i = 0; i < argc; ++i)
    {
        ReadElement(x->elements[i], x->type, i, argc, argv);
        // The outlet is typed as a list because what remains after a match can be of any length or
        // kind.
        x->elements[i].out = NewOutlet(x, gSymList);
    }
    x->reject = NewOutlet(x, gSymList);
    return x;
}

void FreeRoute(t_receiver* r) { PdFree(static_cast<tRoute*>(r)->elements, 0); }

// Atoms out of an outlet: as a message when the first is a symbol, else as a list.
void OutletAtoms(t_outlet* out, int argc, t_atom* argv)
{
    // With "route 1", the list "1 foo 3" leaves as the message foo with argument 3, and "1 5 6"
    // leaves as the list "5 6".
    if (argc > 0 && argv[0].type == kAtomSymbol)
        OutletAnything(out, argv[0].w.s, argc - 1, argv + 1);
    else
        OutletList(out, argc, argv);
}

// With float elements the matching first atom is removed: "route 1 2" sends "2 5 6" out of its
// second outlet as "5 6". With symbol elements the kind of message is matched and the atoms stay
// whole: "route float bang" sends 7 out of its first outlet as 7.
void RouteList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tRoute*>(r);
    if (x->type == kAtomFloat)
    {
        // An empty list has no first number, so it goes neither to a match nor to the reject
        // outlet.
        if (argc == 0)
            return;
        if (const tElement* e = Match(x->elements, x->count, kAtomFloat, kAtomFloat, AtomGetFloat(argv), gSymEmpty))
        {
            OutletAtoms(e->out, argc - 1, argv + 1);
            return;
        }
        OutletList(x->reject, argc, argv);
        return;
    }
    t_symbol wanted;
    // The atom count stands in for the selector: no atoms count as a bang, one as a symbol or a
    // float, and more as a list.
    if (argc == 0)
        wanted = gSymBang;
    else if (argc == 1)
        wanted = argv[0].type == kAtomSymbol ? gSymSymbol : gSymFloat;
    else
        wanted = gSymList;
    // The float case has already returned, so the elements are symbols and the types agree.
    const tElement* e = Match(x->elements, x->count, kAtomSymbol, kAtomSymbol, 0.0f, wanted);
    if (!e)
        OutletList(x->reject, argc, argv);
    else if (argc == 0)
        OutletBang(e->out);
    else if (argc == 1 && argv[0].type == kAtomSymbol)
        OutletSymbol(e->out, argv[0].w.s);
    else if (argc == 1)
        OutletFloat(e->out, AtomGetFloat(argv));
    else
        OutletAtoms(e->out, argc, argv);
}

// A match removes the selector: "route set" turns "set 5" into 5. Float elements cannot match a
// selector, so such an object sends the whole message to the reject outlet.
void RouteAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    auto* x = static_cast<tRoute*>(r);
    if (const tElement* e = Match(x->elements, x->count, x->type, kAtomSymbol, 0.0f, s))
        OutletAtoms(e->out, argc, argv);
    else
        OutletAnything(x->reject, s, argc, argv);
}

// ---- "pack" ----------------------------------------------------------------------------------

constexpr const char* kPackTag = "ZoPd/t_pack_atoms";

struct tPack : t_object
{
    int32_t count;
    t_atom* slots;  // "ZoPd/t_pack_atoms"
    t_atom* output; // the same tag; taken while an output runs
    t_outlet* out;
};

tPack* NewPack(t_symbol, int argc, t_atom* argv)
{
    // Without arguments the object acts as "pack 0 0".
    t_atom zeros[2] = {FloatAtom(0.0f), FloatAtom(0.0f)};
    if (argc == 0)
    {
        argc = 2;
        argv = zeros;
    }
    auto* x = static_cast<tPack*>(NewReceiver(gPackClass));
    if (!x)
        return nullptr;
    x->count = argc;
    x->slots = static_cast<t_atom*>(PdAlloc(sizeof(t_atom) * size_t(argc), kPackTag));
    x->output = static_cast<t_atom*>(PdAlloc(sizeof(t_atom) * size_t(argc), kPackTag));
    if (!x->slots || !x->output)
    {
        FreeReceiver(x);
        return nullptr;
    }
    for (int i = 0; i < argc; ++i)
    {
        // The inlets made below keep the address of the value in this slot, so the array must not
        // move or be resized while the object lives.
        t_atom& slot = x->slots[i];
        // A symbol that begins with s or S makes a symbol slot; any other symbol makes a float
        // slot at 0, and a number is the slot's start value. "pack 3 s f" thus starts as 3,
        // gSymSymbol and 0.
        if (argv[i].type == kAtomSymbol && StartsWith(argv[i].w.s, 's'))
            slot = SymbolAtom(gSymSymbol);
        else
            slot = FloatAtom(argv[i].type == kAtomFloat ? argv[i].w.f : 0.0f);
        // Slot 0 is filled through the object's own left inlet, so inlets are made from slot 1 on.
        if (i > 0)
        {
            if (slot.type == kAtomSymbol)
                NewSymbolInlet(x, &slot.w.s);
            else
                NewFloatInlet(x, &slot.w.f);
        }
    }
    x->out = NewOutlet(x, gSymList);
    return x;
}

void FreePack(t_receiver* r)
{
    auto* x = static_cast<tPack*>(r);
    PdFree(x->slots, 0);
    PdFree(x->output, 0);
}

// Say a bang takes buffer A and leaves output null. A bang nested in its output finds null,
// allocates B and stores B in output when it ends. Back in the outer call output is set, so A is
// freed. Without nesting, A simply goes back, and either way the object ends with one buffer.
void PackBang(t_receiver* r)
{
    auto* x = static_cast<tPack*>(r);
    const size_t bytes = sizeof(t_atom) * size_t(x->count);
    // An output that comes back into this pack gets a buffer of its own.
    t_atom* buffer = x->output;
    x->output = nullptr;
    // If a nested call gets no buffer it sends nothing, and the outer call still puts its own
    // back.
    if (!buffer && !(buffer = static_cast<t_atom*>(PdAlloc(bytes, kPackTag))))
        return;
    // The list is sent from a copy, so an inlet written while the output runs does not change the
    // atoms being delivered.
    std::memcpy(buffer, x->slots, bytes);
    OutletList(x->out, x->count, buffer);
    if (!x->output)
        x->output = buffer;
    else
        PdFree(buffer, bytes);
}

void PackFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tPack*>(r);
    // Slot types are fixed at creation. A float for a symbol slot is ignored, and no list is sent.
    if (x->slots[0].type != kAtomFloat)
        return;
    x->slots[0].w.f = f;
    PackBang(x);
}

void PackSymbol(t_receiver* r, t_symbol s)
{
    auto* x = static_cast<tPack*>(r);
    if (x->slots[0].type != kAtomSymbol)
        return;
    x->slots[0].w.s = s;
    PackBang(x);
}

void PackList(t_receiver* r, t_symbol s, int argc, t_atom* argv) { DistributeList(static_cast<tPack*>(r), s, argc, argv); }

void PackAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    // list must stay alive until DistributeList returns, since its atoms are read there. Null
    // atoms end the call without output.
    cMessageAsList list(s, argc, argv);
    if (list.atoms)
        DistributeList(static_cast<tPack*>(r), gSymList, list.count, list.atoms);
}

// ---- "unpack" --------------------------------------------------------------------------------

struct tTypedOutlet
{
    // unpack stores an atom type here, and trigger one of its own kinds.
    int32_t type;
    t_outlet* out;
};

struct tUnpack : t_object
{
    int32_t count;
    tTypedOutlet* outlets; // "ZoPd/t_unpackout"
};

tUnpack* NewUnpack(t_symbol, int argc, t_atom* argv)
{
    t_atom zeros[2] = {FloatAtom(0.0f), FloatAtom(0.0f)};
    if (argc == 0)
    {
        argc = 2;
        argv = zeros;
    }
    auto* x = static_cast<tUnpack*>(NewReceiver(gUnpackClass));
    if (!x)
        return nullptr;
    x->outlets = static_cast<tTypedOutlet*>(PdAlloc(sizeof(tTypedOutlet) * size_t(argc), "ZoPd/t_unpackout"));
    if (!x->outlets)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->count = argc;
    for (int i = 0; i < argc; ++i)
    {
        // The same letter rule as in pack; a number only makes a float outlet, and its value is
        // not kept.
        const bool symbol = argv[i].type == kAtomSymbol && StartsWith(argv[i].w.s, 's');
        x->outlets[i].type = symbol ? kAtomSymbol : kAtomFloat;
        x->outlets[i].out = NewOutlet(x, symbol ? gSymSymbol : gSymFloat);
    }
    return x;
}

void FreeUnpack(t_receiver* r) { PdFree(static_cast<tUnpack*>(r)->outlets, 0); }

void UnpackList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tUnpack*>(r);
    // Runs from right to left over the shorter of list and outlets. Five atoms for three outlets
    // start at index 2, so the last two are ignored; an empty list starts at -1 and sends nothing.
    for (int i = (argc < x->count ? argc : x->count) - 1; i >= 0; --i)
    {
        // An atom of the wrong type leaves its own outlet silent, and the others still fire.
        if (argv[i].type != x->outlets[i].type)
            continue;
        if (argv[i].type == kAtomFloat)
            OutletFloat(x->outlets[i].out, argv[i].w.f);
        else
            OutletSymbol(x->outlets[i].out, argv[i].w.s);
    }
}

void UnpackAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    cMessageAsList list(s, argc, argv);
    if (list.atoms)
        UnpackList(r, gSymList, list.count, list.atoms);
}

// ---- "trigger" -------------------------------------------------------------------------------

enum : int32_t
{
    kTriggerFloat,
    kTriggerBang,
    kTriggerSymbol,
    kTriggerList,
    kTriggerAnything,
};

struct tTrigger : t_object
{
    int32_t count;
    tTypedOutlet* outlets; // "ZoPd/t_triggerout"; type holds the kind
};

tTrigger* NewTrigger(t_symbol, int argc, t_atom* argv)
{
    t_atom bangs[2];
    if (argc == 0)
    {
        // Without arguments the object acts as "trigger b b".
        bangs[0] = bangs[1] = SymbolAtom(gSymBang);
        argc = 2;
        argv = bangs;
    }
    auto* x = static_cast<tTrigger*>(NewReceiver(gTriggerClass));
    if (!x)
        return nullptr;
    x->outlets = static_cast<tTypedOutlet*>(PdAlloc(sizeof(tTypedOutlet) * size_t(argc), "ZoPd/t_triggerout"));
    if (!x->outlets)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->count = argc;
    for (int i = 0; i < argc; ++i)
    {
        // Just the first letter counts, so "b" and "bang" mean the same. A number, a symbol with
        // null text or a letter not listed below gives a float outlet.
        const char c = argv[i].type == kAtomSymbol && argv[i].w.s.text ? argv[i].w.s.text[0] : 'f';
        int32_t kind = kTriggerFloat;
        t_symbol type = gSymFloat;
        switch (c)
        {
        case 'a': case 'A': kind = kTriggerAnything; type = gSymAnything; break;
        case 'b': case 'B': kind = kTriggerBang; type = gSymBang; break;
        case 'l': case 'L': kind = kTriggerList; type = gSymList; break;
        case 's': case 'S': kind = kTriggerSymbol; type = gSymSymbol; break;
        default: break;
        }
        x->outlets[i].type = kind;
        x->outlets[i].out = NewOutlet(x, type);
    }
    return x;
}

void FreeTrigger(t_receiver* r) { PdFree(static_cast<tTrigger*>(r)->outlets, 0); }

void TriggerList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tTrigger*>(r);
    // From right to left: in "trigger b f" the float leaves first and the bang last, so the bang
    // can start work that needs the float in place.
    for (int i = x->count - 1; i >= 0; --i)
    {
        t_outlet* out = x->outlets[i].out;
        switch (x->outlets[i].type)
        {
        // With no atoms a float outlet still fires and sends 0.
        case kTriggerFloat: OutletFloat(out, argc > 0 ? AtomGetFloat(argv) : 0.0f); break;
        case kTriggerBang: OutletBang(out); break;
        case kTriggerSymbol: OutletSymbol(out, argc > 0 ? AtomGetSymbol(argv) : gSymEmpty); break;
        // List and anything outlets both come here and get the whole list.
        default: OutletList(out, argc, argv); break;
        }
    }
}

// A message with a selector of its own reaches the bang and anything outlets; float, symbol and
// list outlets stay silent.
void TriggerAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    auto* x = static_cast<tTrigger*>(r);
    for (int i = x->count - 1; i >= 0; --i)
    {
        if (x->outlets[i].type == kTriggerBang)
            OutletBang(x->outlets[i].out);
        else if (x->outlets[i].type == kTriggerAnything)
            OutletAnything(x->outlets[i].out, s, argc, argv);
    }
}

// ---- "spigot", and the sub-gates of "switch" -------------------------------------------------

struct tSpigot : t_object
{
    // Open when not 0. The right inlet writes it or, for a gate inside a switch, SwitchControl
    // does.
    float state;
    t_outlet* out;
};

tSpigot* NewSpigot(float state)
{
    auto* x = static_cast<tSpigot*>(NewReceiver(gSpigotClass));
    if (!x)
        return nullptr;
    x->state = state;
    NewFloatInlet(x, &x->state);
    x->out = NewOutlet(x, gSymAnything);
    return x;
}

// The test shared by the message functions below: null means closed, and the message is dropped.
tSpigot* OpenSpigot(t_receiver* r)
{
    auto* x = static_cast<tSpigot*>(r);
    return x->state != 0.0f ? x : nullptr;
}

void SpigotBang(t_receiver* r)
{
    if (tSpigot* x = OpenSpigot(r))
        OutletBang(x->out);
}
void SpigotFloat(t_receiver* r, float f)
{
    if (tSpigot* x = OpenSpigot(r))
        OutletFloat(x->out, f);
}
void SpigotSymbol(t_receiver* r, t_symbol s)
{
    if (tSpigot* x = OpenSpigot(r))
        OutletSymbol(x->out, s);
}
void SpigotList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    if (tSpigot* x = OpenSpigot(r))
        OutletList(x->out, argc, argv);
}
void SpigotAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    if (tSpigot* x = OpenSpigot(r))
        OutletAnything(x->out, s, argc, argv);
}

// Installs the full set of message kinds for an object that forwards what it gets. The first
// failure skips the rest, as the set counts as one result.
bool SetPassMethods(t_class* c, t_bangmethod bang, t_floatmethod f, t_symbolmethod s, t_listmethod list,
                    t_listmethod anything)
{
    return SetBangMethod(c, bang) && SetFloatMethod(c, f) && SetSymbolMethod(c, s) && SetListMethod(c, list) &&
           SetAnythingMethod(c, anything);
}

// ---- "gate" ----------------------------------------------------------------------------------

struct tGate : t_object
{
    t_outlet** outlets; // "ZoPd/t_outlet*"
    int32_t count;
    // Outlet number counted from 1, with 0 for closed. It is a float because an inlet writes it
    // directly.
    float open;
};

tGate* NewGate(float count, float open)
{
    auto* x = static_cast<tGate*>(NewReceiver(gGateClass));
    if (!x)
        return nullptr;
    // A count below 1 gives one outlet, so the array is not empty.
    int32_t n = FloatToInt(count);
    if (n < 1)
        n = 1;
    x->outlets = static_cast<t_outlet**>(PdAlloc(sizeof(t_outlet*) * size_t(n), "ZoPd/t_outlet*"));
    if (!x->outlets)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->count = n;
    // Limits the start value, so "gate 2 5" begins at outlet 2. Later values come through the
    // inlet and skip this line.
    x->open = open < 0.0f ? 0.0f : open > float(n) ? float(n) : open;
    NewFloatInlet(x, &x->open);
    for (int32_t i = 0; i < n; ++i)
        x->outlets[i] = NewOutlet(x, gSymAnything);
    return x;
}

void FreeGate(t_receiver* r) { PdFree(static_cast<tGate*>(r)->outlets, 0); }

t_outlet* GateOutlet(t_receiver* r)
{
    auto* x = static_cast<tGate*>(r);
    // open can hold any float the inlet has stored, so it is limited again for each message. With
    // two outlets, 9 picks the second, and 0 or a negative number picks none.
    int32_t n = FloatToInt(x->open);
    if (n > x->count)
        n = x->count;
    return n > 0 ? x->outlets[n - 1] : nullptr;
}

void GateBang(t_receiver* r)
{
    if (t_outlet* out = GateOutlet(r))
        OutletBang(out);
}
void GateFloat(t_receiver* r, float f)
{
    if (t_outlet* out = GateOutlet(r))
        OutletFloat(out, f);
}
void GateSymbol(t_receiver* r, t_symbol s)
{
    if (t_outlet* out = GateOutlet(r))
        OutletSymbol(out, s);
}
void GateList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    if (t_outlet* out = GateOutlet(r))
        OutletList(out, argc, argv);
}
void GateAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    if (t_outlet* out = GateOutlet(r))
        OutletAnything(out, s, argc, argv);
}

// ---- "switch" --------------------------------------------------------------------------------

struct tSwitch : t_object
{
    tSpigot* gates; // "ZoPd/t_spigot": one "spigot" record per data inlet
    int32_t count;
    // Number of the open gate counted from 1, or 0 for none. It must agree with the gates:
    // gates[open - 1] has state 1 and the others 0.
    int32_t open;
};

tSwitch* NewSwitch(float count, float open)
{
    auto* x = static_cast<tSwitch*>(NewReceiver(gSwitchClass));
    if (!x)
        return nullptr;
    int32_t n = FloatToInt(count);
    if (n < 1)
        n = 1;
    x->gates = static_cast<tSpigot*>(PdAlloc(sizeof(tSpigot) * size_t(n), "ZoPd/t_spigot"));
    if (!x->gates)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->count = n;
    int32_t o = FloatToInt(open);
    // Limited to the gates that exist, so "switch 3 5" starts with gate 3 open.
    x->open = o < 0 ? 0 : o > n ? n : o;
    // The gates share this one outlet; which inlet gets through depends on their states.
    t_outlet* out = NewOutlet(x, gSymAnything);
    for (int32_t i = 0; i < n; ++i)
    {
        tSpigot& gate = x->gates[i];
        // The gates do not come from NewReceiver, so the class is set by hand. With it, a message
        // to a gate's inlet runs the spigot functions on that gate.
        gate.cls = gSpigotClass;
        gate.state = i + 1 == x->open ? 1.0f : 0.0f;
        gate.out = out;
        // The inlet refers to the gate by address, so the array must stay in place while the
        // object lives.
        NewInlet(x, &gate, gSymEmpty, gSymEmpty);
    }
    // Made after the data inlets, so the control inlet is the rightmost. Its float arrives under
    // the name "ft1", which leads to SwitchControl.
    NewInlet(x, x, gSymFloat, InternSymbol("ft1"));
    return x;
}

void FreeSwitch(t_receiver* r) { PdFree(static_cast<tSwitch*>(r)->gates, 0); }

void SwitchControl(tSwitch* x, float f)
{
    int32_t n = FloatToInt(f);
    n = n < 0 ? 0 : n > x->count ? x->count : n;
    // The old gate is closed through open before open changes. Choosing the same gate again also
    // works, as it is closed and then reopened.
    if (x->open > 0)
        x->gates[x->open - 1].state = 0.0f;
    x->open = n;
    if (n > 0)
        x->gates[n - 1].state = 1.0f;
}

// ---- "moses", "until", "swap", "change" ------------------------------------------------------

struct tMoses : t_object
{
    t_outlet* out2;
    float split;
    t_outlet* out1;
};

tMoses* NewMoses(float split)
{
    auto* x = static_cast<tMoses*>(NewReceiver(gMosesClass));
    if (!x)
        return nullptr;
    x->split = split;
    NewFloatInlet(x, &x->split);
    x->out1 = NewOutlet(x, gSymFloat);
    x->out2 = NewOutlet(x, gSymFloat);
    return x;
}

void MosesFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tMoses*>(r);
    // A value equal to the split goes to out2, and so does NaN, since the comparison is false.
    OutletFloat(f < x->split ? x->out1 : x->out2, f);
}

struct tUntil : t_object
{
    int32_t running;
    // Bangs still to send. It is kept in the record, so a run started from inside the loop
    // replaces the count, and the outer loop goes on with what that run left: 0 if it ran to its
    // end.
    uint32_t remaining;
    t_outlet* out;
};

tUntil* NewUntil()
{
    auto* x = static_cast<tUntil*>(NewReceiver(gUntilClass));
    if (!x)
        return nullptr;
    // A bang in the second inlet arrives under the name "bang2" and leads to UntilStop.
    NewInlet(x, x, gSymBang, InternSymbol("bang2"));
    x->out = NewOutlet(x, gSymBang);
    return x;
}

void UntilRun(tUntil* x, uint32_t count)
{
    // Set on each start, because an earlier stop leaves it at 0 and would end this run after one
    // bang.
    x->running = 1;
    x->remaining = count;
    // Bangs that reach nobody can start nothing, "bang2" included: the loop could only spin.
    if (!x->out->connections)
        x->remaining = 0;
    // The loop is one delivery: its bangs share one budget even when nothing outside sent the
    // message that started it (a message box evaluated at the top, a clock).
    if (!EnterDelivery())
        return;
    // At the nesting limit its bangs reach nobody either.
    if (GetOutletDepth() >= kMaxOutletDepth)
        x->remaining = 0;
    while (x->remaining != 0)
    {
        // Counted down before the bang, since the bang can come back and change both remaining and
        // running.
        --x->remaining;
        OutletBang(x->out);
        // Inside a delivery whose budget is spent nothing more arrives anywhere, "bang2"
        // included: the loop could only spin.
        if (!x->running || DeliveriesSpent())
            break;
    }
    // Pairs with the EnterDelivery that succeeded above; its failing path returns before this
    // call.
    LeaveDelivery();
}

// The largest count, 4294967295, stands in for "until stopped".
void UntilBang(t_receiver* r) { UntilRun(static_cast<tUntil*>(r), UINT32_MAX); }
// The count becomes unsigned, so 0 sends nothing and -1 means 4294967295, the same as a bang.
void UntilFloat(t_receiver* r, float f) { UntilRun(static_cast<tUntil*>(r), uint32_t(FloatToInt(f))); }
void UntilStop(tUntil* x) { x->running = 0; }

struct tSwap : t_object
{
    t_outlet* out2;
    float left;
    float right;
    t_outlet* out1;
};

tSwap* NewSwap(float right)
{
    auto* x = static_cast<tSwap*>(NewReceiver(gSwapClass));
    if (!x)
        return nullptr;
    x->right = right;
    NewFloatInlet(x, &x->right);
    x->out1 = NewOutlet(x, gSymFloat);
    x->out2 = NewOutlet(x, gSymFloat);
    return x;
}

// The right outlet goes first: "swap 7" given 5 sends 5 from out2 and then 7 from out1.
void SwapBang(t_receiver* r)
{
    auto* x = static_cast<tSwap*>(r);
    OutletFloat(x->out2, x->left);
    OutletFloat(x->out1, x->right);
}

// left is kept, so a later bang sends the pair again with the current right value.
void SwapFloat(t_receiver* r, float f)
{
    static_cast<tSwap*>(r)->left = f;
    SwapBang(r);
}

struct tChange : t_object
{
    // The last number passed, set or given at creation, so "change 3" drops a 3 that arrives
    // first.
    float value;
    t_outlet* out;
};

tChange* NewChange(float value)
{
    auto* x = static_cast<tChange*>(NewReceiver(gChangeClass));
    if (!x)
        return nullptr;
    x->value = value;
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

void ChangeBang(t_receiver* r)
{
    auto* x = static_cast<tChange*>(r);
    OutletFloat(x->out, x->value);
}

void ChangeFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tChange*>(r);
    if (f == x->value)
        return;
    // Stored before the output, so the same number coming back through a connection is dropped and
    // does not loop. NaN is not equal to itself, so it passes each time.
    x->value = f;
    OutletFloat(x->out, f);
}

// Replaces the number compared against without sending it; the next equal float is dropped.
void ChangeSet(tChange* x, float f) { x->value = f; }

// ---- "makefilename" --------------------------------------------------------------------------

struct tMakefilename : t_object
{
    t_symbol format;
    t_outlet* out;
};

tMakefilename* NewMakefilename(t_symbol format)
{
    auto* x = static_cast<tMakefilename*>(NewReceiver(gMakefilenameClass));
    if (!x)
        return nullptr;
    // Without a format the object uses "file.%d", which turns 7 into "file.7".
    x->format = format.text && format.text[0] ? format : InternSymbol("file.%d");
    x->out = NewOutlet(x, gSymSymbol);
    return x;
}

void MakefilenameOutput(tMakefilename* x, const t_atom& input)
{
    // Room for kFileNameBytes characters and the terminating 0, the size FormatFileName passes on
    // as its limit.
    char text[kFileNameBytes + 1];
    // Nothing is sent when the format does not suit the input, such as "%d" with a symbol or "%s"
    // with a float.
    if (FormatFileName(x->format.text, input, text))
        OutletSymbol(x->out, InternSymbol(text));
}

void MakefilenameFloat(t_receiver* r, float f) { MakefilenameOutput(static_cast<tMakefilename*>(r), FloatAtom(f)); }
void MakefilenameSymbol(t_receiver* r, t_symbol s)
{
    MakefilenameOutput(static_cast<tMakefilename*>(r), SymbolAtom(s));
}
// The new format is checked at each output, not here.
void MakefilenameSet(tMakefilename* x, t_symbol format) { x->format = format; }

// Steps over decimal digits; false when their number is above 1,024.
bool SkipNumber(const char*& p)
{
    int32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        // Testing inside the loop also keeps value from overflowing on a long run of digits, as it
        // cannot get past 10249. With no digits at all the function succeeds and leaves p in
        // place.
        if (value > 1024)
            return false;
    }
    return true;
}

} // namespace

// Accepts just a format with one conversion and passes an argument of the type its letter calls
// for, since a mismatch is undefined in printf-style formatting. "take%03d.wav" with 7 gives
// "take007.wav". When a check fails before formatting starts, out is left untouched.
bool FormatFileName(const char* format, const t_atom& input, char* out)
{
    if (!format || (input.type != kAtomFloat && input.type != kAtomSymbol))
        return false;
    // Find the one conversion: "%", flags, width, "." precision, the conversion letter.
    const char* conversion = nullptr;
    char letter = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        // "%%" is plain text. Both characters are skipped, or the second would be taken for the
        // start of a conversion.
        if (p[1] == '%')
        {
            ++p;
            continue;
        }
        // A second conversion would read an argument that is not passed.
        if (conversion)
            return false;
        conversion = p++;
        // The test of *p is needed because strchr also finds the terminating 0, and p would then
        // run past the end of the text.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        // Width and precision up to the formatter's limit of 1,024 each.
        if (!SkipNumber(p) || (*p == '.' && !SkipNumber(++p)))
            return false;
        // p stays on the letter, and the loop steps over it. For "%5.2f" it has passed the 5, the
        // point and the 2, and letter is 'f'.
        letter = *p;
        // A format that ends inside its conversion, such as "20%", has no letter. Leaving here
        // also stops the loop from stepping over the terminating 0.
        if (!letter)
            return false;
    }
    if (!conversion)
        return false;
    int n;
    // A symbol goes only with "s". A number passes through FloatToInt for either group of letters,
    // so even "%f" prints a whole number, and is then handed over as an int or a double to suit
    // the letter. Anything else, such as the "*" of "%*d" or the "l" of "%ld", gives false.
    if (input.type == kAtomSymbol)
    {
        if (letter != 's')
            return false;
        // "%s" needs a valid pointer, so null text is replaced.
        n = FormatText(out, kFileNameBytes + 1, format, input.w.s.text ? input.w.s.text : "");
    }
    else if (std::strchr("dixXoc", letter))
        n = FormatText(out, kFileNameBytes + 1, format, int(FloatToInt(input.w.f)));
    else if (std::strchr("fgeEG", letter))
        n = FormatText(out, kFileNameBytes + 1, format, double(FloatToInt(input.w.f)));
    else
        return false;
    // A failed format leaves an empty text in out, not a partial one.
    if (n < 0)
    {
        out[0] = 0;
        return false;
    }
    return true;
}

bool SetupSelectionObjects()
{
    const std::initializer_list<int32_t> all = {kArgAll};
    const std::initializer_list<int32_t> optionalFloat = {kArgOptionalFloat};
    const std::initializer_list<int32_t> twoOptionalFloats = {kArgOptionalFloat, kArgOptionalFloat};
    gSelect1Class = NewObjectClass(InternSymbol("select"), Method<&NewSelect>(), nullptr, sizeof(tSelect1), 0, all);
    // This class has no creator of its own; NewSelect makes its objects when there are two or more
    // arguments.
    gSelect2Class = NewObjectClass(InternSymbol("select"), nullptr, FreeSelect2, sizeof(tSelect2), 0);
    gRouteClass = NewObjectClass(InternSymbol("route"), Method<&NewRoute>(), FreeRoute, sizeof(tRoute), 0, all);
    gPackClass = NewObjectClass(InternSymbol("pack"), Method<&NewPack>(), FreePack, sizeof(tPack), 0, all);
    gUnpackClass = NewObjectClass(InternSymbol("unpack"), Method<&NewUnpack>(), FreeUnpack, sizeof(tUnpack), 0, all);
    gTriggerClass = NewObjectClass(InternSymbol("trigger"), Method<&NewTrigger>(), FreeTrigger, sizeof(tTrigger), 0, all);
    gSpigotClass = NewObjectClass(InternSymbol("spigot"), Method<&NewSpigot>(), nullptr, sizeof(tSpigot), 0, optionalFloat);
    gGateClass = NewObjectClass(InternSymbol("gate"), Method<&NewGate>(), FreeGate, sizeof(tGate), 0, twoOptionalFloats);
    // Without the default first inlet, the inlet of gate 1 is the leftmost.
    gSwitchClass = NewObjectClass(InternSymbol("switch"), Method<&NewSwitch>(), FreeSwitch, sizeof(tSwitch),
                            kClassNoFirstInlet, twoOptionalFloats);
    gMosesClass = NewObjectClass(InternSymbol("moses"), Method<&NewMoses>(), nullptr, sizeof(tMoses), 0, optionalFloat);
    gUntilClass = NewObjectClass(InternSymbol("until"), Method<&NewUntil>(), nullptr, sizeof(tUntil), 0);
    gSwapClass = NewObjectClass(InternSymbol("swap"), Method<&NewSwap>(), nullptr, sizeof(tSwap), 0, optionalFloat);
    gChangeClass = NewObjectClass(InternSymbol("change"), Method<&NewChange>(), nullptr, sizeof(tChange), 0, optionalFloat);
    gMakefilenameClass = NewObjectClass(InternSymbol("makefilename"), Method<&NewMakefilename>(), nullptr,
                                  sizeof(tMakefilename), 0, {kArgOptionalSymbol});
    // The lines below add methods to these classes, so a missing one ends the set-up here.
    if (!gSelect1Class || !gSelect2Class || !gRouteClass || !gPackClass || !gUnpackClass || !gTriggerClass ||
        !gSpigotClass || !gGateClass || !gSwitchClass || !gMosesClass || !gUntilClass || !gSwapClass ||
        !gChangeClass || !gMakefilenameClass)
        return false;
    // Further names for creators added above; the objects they make are of the same classes.
    bool ok = AddCreator(Method<&NewSelect>(), InternSymbol("sel"), all);
    ok = AddCreator(Method<&NewTrigger>(), InternSymbol("t"), all) && ok;
    ok = AddCreator(Method<&NewSwap>(), InternSymbol("fswap"), optionalFloat) && ok;
    // ok comes last, so an earlier failure does not keep later methods from being added, though it
    // still makes the result false.
    ok = SetFloatMethod(gSelect1Class, Select1Float) && SetSymbolMethod(gSelect1Class, Select1Symbol) && ok;
    ok = SetFloatMethod(gSelect2Class, Select2Float) && SetSymbolMethod(gSelect2Class, Select2Symbol) && ok;
    ok = SetListMethod(gRouteClass, RouteList) && SetAnythingMethod(gRouteClass, RouteAnything) && ok;
    ok = SetBangMethod(gPackClass, PackBang) && SetFloatMethod(gPackClass, PackFloat) &&
         SetSymbolMethod(gPackClass, PackSymbol) && SetListMethod(gPackClass, PackList) &&
         SetAnythingMethod(gPackClass, PackAnything) && ok;
    ok = SetListMethod(gUnpackClass, UnpackList) && SetAnythingMethod(gUnpackClass, UnpackAnything) && ok;
    ok = SetListMethod(gTriggerClass, TriggerList) && SetAnythingMethod(gTriggerClass, TriggerAnything) && ok;
    ok = SetPassMethods(gSpigotClass, SpigotBang, SpigotFloat, SpigotSymbol, SpigotList, SpigotAnything) && ok;
    ok = SetPassMethods(gGateClass, GateBang, GateFloat, GateSymbol, GateList, GateAnything) && ok;
    // The name must match the one NewSwitch gives its control inlet, or the float would find no
    // method.
    ok = AddMethod(gSwitchClass, Method<&SwitchControl>(), InternSymbol("ft1"), {kAtomFloat}) && ok;
    ok = SetFloatMethod(gMosesClass, MosesFloat) && ok;
    ok = SetBangMethod(gUntilClass, UntilBang) && SetFloatMethod(gUntilClass, UntilFloat) && ok;
    // The name must match the one NewUntil gives its second inlet.
    ok = AddMethod(gUntilClass, Method<&UntilStop>(), InternSymbol("bang2")) && ok;
    ok = SetBangMethod(gSwapClass, SwapBang) && SetFloatMethod(gSwapClass, SwapFloat) && ok;
    ok = SetBangMethod(gChangeClass, ChangeBang) && SetFloatMethod(gChangeClass, ChangeFloat) && ok;
    ok = AddMethod(gChangeClass, Method<&ChangeSet>(), InternSymbol("set"), {kArgOptionalFloat}) && ok;
    ok = SetFloatMethod(gMakefilenameClass, MakefilenameFloat) &&
         SetSymbolMethod(gMakefilenameClass, MakefilenameSymbol) && ok;
    ok = AddMethod(gMakefilenameClass, Method<&MakefilenameSet>(), InternSymbol("set"), {kAtomSymbol}) && ok;
    return ok;
}

} // namespace ZoPd
