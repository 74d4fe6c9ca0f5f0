/*
 * Joins, splits and converts lists for the family of "list" objects. NewListObject picks the kind
 * from the first argument and makes the matching object, whose class then routes lists and other
 * messages to separate functions. A message that is not a list is mostly handled as one, with its
 * selector as the first atom. Append and prepend objects also hold a tStore, fed by their second
 * inlet and combined with the incoming atoms in Join.
 */
#include "audio/patches/objects/ListObjects.h"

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

constexpr const char* kListTag = "ZoPd/t_list_atoms";

t_class* gStoreClass = nullptr;
t_class* gAppendClass = nullptr;
t_class* gPrependClass = nullptr;
t_class* gSplitClass = nullptr;
t_class* gTrimClass = nullptr;
t_class* gMessageClass = nullptr;

// ---- the stored list -------------------------------------------------------------------------

struct tStore : t_receiver
{
    int32_t count;
    t_atom* atoms; // "ZoPd/t_list_atoms"
};

// Replaces the stored list by head (when given) and the atoms; on a failed allocation the old
// list stays.
void StoreSet(tStore* x, const t_atom* head, int argc, const t_atom* argv)
{
    const int n = argc + (head ? 1 : 0);
    t_atom* atoms = nullptr;
    if (n > 0)
    {
        atoms = static_cast<t_atom*>(PdAlloc(sizeof(t_atom) * size_t(n), kListTag));
        if (!atoms)
            return;
        if (head)
            atoms[0] = *head;
        if (argc > 0)
            std::memcpy(atoms + (head ? 1 : 0), argv, sizeof(t_atom) * size_t(argc));
    }
    PdFree(x->atoms, 0);
    x->atoms = atoms;
    x->count = n;
}

void StoreFree(tStore* x)
{
    PdFree(x->atoms, 0);
    x->atoms = nullptr;
    x->count = 0;
}

void StoreList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    StoreSet(static_cast<tStore*>(r), nullptr, argc, argv);
}

// Keeps the selector as the first atom: "foo 1 2" is stored as three atoms.
void StoreAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    const t_atom head = SymbolAtom(s);
    StoreSet(static_cast<tStore*>(r), &head, argc, argv);
}

// ---- "list append" and "list prepend" --------------------------------------------------------

struct tJoin : t_object
{
    tStore store;
    t_outlet* out;
};

// The arguments become the first stored list, which messages to the second inlet replace later.
tJoin* NewJoin(t_class* cls, int argc, t_atom* argv)
{
    auto* x = static_cast<tJoin*>(NewReceiver(cls));
    if (!x)
        return nullptr;
    // The store is part of this object and not made by NewReceiver, so its class is set by hand;
    // messages from the inlet find StoreList and StoreAnything through it.
    x->store.cls = gStoreClass;
    StoreSet(&x->store, nullptr, argc, argv);
    // StoreSet reports no result, so a failed allocation shows only as missing atoms although some
    // were given.
    if (argc > 0 && !x->store.atoms)
    {
        FreeReceiver(x);
        return nullptr;
    }
    NewInlet(x, &x->store, gSymEmpty, gSymEmpty);
    x->out = NewOutlet(x, gSymList);
    return x;
}

// Frees just the stored atoms, as the store itself lies inside the object.
void FreeJoin(t_receiver* r) { StoreFree(&static_cast<tJoin*>(r)->store); }

// Sends head (when given), the atoms and the stored list, in that order or (prepend) with the
// stored list first.
void Join(tJoin* x, bool storedFirst, const t_atom* head, int argc, const t_atom* argv)
{
    const int incoming = argc + (head ? 1 : 0);
    // The combined list is a copy, so a receiver that changes the stored list during the output
    // does not disturb what is being sent.
    cAtomBuffer all(incoming + x->store.count);
    if (!all.atoms)
        return;
    // Incoming atoms start behind the stored ones or at 0, and a head moves them up by one. With 7
    // 8 stored and 1 2 arriving, append sends 1 2 7 8 and prepend 7 8 1 2.
    int at = storedFirst ? x->store.count : 0;
    if (head)
        all.Put(at++, 1, head);
    all.Put(at, argc, argv);
    all.Put(storedFirst ? 0 : incoming, x->store.count, x->store.atoms);
    OutletList(x->out, all.count, all.atoms);
}

void AppendList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    Join(static_cast<tJoin*>(r), false, nullptr, argc, argv);
}
void AppendAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    const t_atom head = SymbolAtom(s);
    Join(static_cast<tJoin*>(r), false, &head, argc, argv);
}
void PrependList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    Join(static_cast<tJoin*>(r), true, nullptr, argc, argv);
}
void PrependAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    const t_atom head = SymbolAtom(s);
    Join(static_cast<tJoin*>(r), true, &head, argc, argv);
}

// ---- "list split" ----------------------------------------------------------------------------

struct tSplit : t_object
{
    float split;
    t_outlet* first;
    t_outlet* rest;
    t_outlet* shorter;
};

tSplit* NewSplit(float split)
{
    auto* x = static_cast<tSplit*>(NewReceiver(gSplitClass));
    if (!x)
        return nullptr;
    x->split = split;
    NewFloatInlet(x, &x->split);
    x->first = NewOutlet(x, gSymList);
    x->rest = NewOutlet(x, gSymList);
    x->shorter = NewOutlet(x, gSymList);
    return x;
}

// Sends a list that is too short unchanged to the third outlet, and otherwise sends two parts.
// Splitting 1 2 3 4 at 2 gives 3 4 on the second outlet, then 1 2 on the first.
void SplitList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tSplit*>(r);
    const float split = x->split;
    // Fractions are cut off, so 2.7 splits at 2, and 0 or less splits at 0. A huge number is
    // replaced by argc + 1, which is enough to mean "too short" and avoids converting a float that
    // does not fit an int.
    const int n = split > 0.0f ? (split < float(argc) + 1.0f ? int(split) : argc + 1) : 0;
    if (argc < n)
    {
        OutletList(x->shorter, argc, argv);
        return;
    }
    // The remainder goes out first, so it has arrived before the first part triggers anything.
    // When the length equals the split point it is an empty list.
    OutletList(x->rest, argc - n, argv + n);
    OutletList(x->first, n, argv);
}

void SplitAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    // The buffer lives until SplitList returns, so its atoms stay valid during all outputs.
    cMessageAsList all(s, argc, argv);
    if (!all.atoms)
        return;
    SplitList(r, gSymList, all.count, all.atoms);
}

// ---- "list trim" and "list message" ----------------------------------------------------------

struct tTrim : t_object
{
    t_outlet* out;
};

tTrim* NewTrim()
{
    auto* x = static_cast<tTrim*>(NewReceiver(gTrimClass));
    if (x)
        x->out = NewOutlet(x, gSymList);
    return x;
}

// A list that starts with a symbol is sent as a message with that symbol as selector: the list
// "foo 1 2" becomes foo with 1 2. Other lists, the empty one included, pass unchanged.
void TrimList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tTrim*>(r);
    if (argc > 0 && argv[0].type == kAtomSymbol)
        OutletAnything(x->out, argv[0].w.s, argc - 1, argv + 1);
    else
        OutletList(x->out, argc, argv);
}

void TrimAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    OutletAnything(static_cast<tTrim*>(r)->out, s, argc, argv);
}

struct tMessage : t_object
{
    t_symbol selector;
    t_outlet* out;
};

tMessage* NewMessage(t_symbol selector)
{
    auto* x = static_cast<tMessage*>(NewReceiver(gMessageClass));
    if (!x)
        return nullptr;
    x->selector = selector;
    // Ties the second inlet to the field, so a symbol sent there replaces the selector used by the
    // next list.
    NewSymbolInlet(x, &x->selector);
    x->out = NewOutlet(x, gSymAnything);
    return x;
}

// With a selector set, the whole list becomes its arguments. Without one the list's first symbol
// serves as selector, and a list that is empty or starts with another atom is dropped.
void MessageList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tMessage*>(r);
    if (x->selector.text && x->selector.text[0])
        OutletAnything(x->out, x->selector, argc, argv);
    else if (argc > 0 && argv[0].type == kAtomSymbol)
        OutletAnything(x->out, argv[0].w.s, argc - 1, argv + 1);
}

// ---- the creator -----------------------------------------------------------------------------

bool Is(const t_atom& a, const char* text) { return a.type == kAtomSymbol && SameSymbol(a.w.s, InternSymbol(text)); }

// Chooses by the first word and passes the atoms after it to the constructor. Without a leading
// symbol the object is an append with all arguments stored, so "list 1 2" equals "list append 1
// 2". An unknown word creates nothing.
t_receiver* NewListObject(t_symbol, int argc, t_atom* argv)
{
    if (argc == 0 || argv[0].type != kAtomSymbol)
        return NewJoin(gAppendClass, argc, argv);
    if (Is(argv[0], "append"))
        return NewJoin(gAppendClass, argc - 1, argv + 1);
    if (Is(argv[0], "prepend"))
        return NewJoin(gPrependClass, argc - 1, argv + 1);
    if (Is(argv[0], "split"))
        return NewSplit(AtomGetFloatArg(1, argc, argv));
    if (Is(argv[0], "trim"))
        return NewTrim();
    if (Is(argv[0], "message"))
        return NewMessage(argc > 1 && argv[1].type == kAtomSymbol ? argv[1].w.s : gSymEmpty);
    return nullptr;
}

} // namespace

bool SetupListObjects()
{
    const t_symbol help = InternSymbol("list");
    // These classes have no constructor of their own, since their objects come from NewListObject
    // or, for the store, lie inside another object.
    gStoreClass = NewObjectClass(InternSymbol("list inlet"), nullptr, nullptr, sizeof(tStore), kClassPlain);
    gAppendClass = NewObjectClass(InternSymbol("list append"), nullptr, FreeJoin, sizeof(tJoin), 0);
    gPrependClass = NewObjectClass(InternSymbol("list prepend"), nullptr, FreeJoin, sizeof(tJoin), 0);
    gSplitClass = NewObjectClass(InternSymbol("list split"), nullptr, nullptr, sizeof(tSplit), 0);
    gTrimClass = NewObjectClass(InternSymbol("list trim"), nullptr, nullptr, sizeof(tTrim), 0);
    gMessageClass = NewObjectClass(InternSymbol("list message"), nullptr, nullptr, sizeof(tMessage), 0);
    if (!gStoreClass || !gAppendClass || !gPrependClass || !gSplitClass || !gTrimClass || !gMessageClass)
        return false;
    // All kinds share one help name instead of one for each class name.
    for (t_class* c : {gAppendClass, gPrependClass, gSplitClass, gTrimClass, gMessageClass})
        c->helpName = help;
    // From here on each call is made even if an earlier one failed, except where two are joined in
    // one line and the first fails.
    bool ok = AddCreator(Method<&NewListObject>(), gSymList, {kArgAll});
    ok = SetListMethod(gStoreClass, StoreList) && SetAnythingMethod(gStoreClass, StoreAnything) && ok;
    ok = SetListMethod(gAppendClass, AppendList) && SetAnythingMethod(gAppendClass, AppendAnything) && ok;
    ok = SetListMethod(gPrependClass, PrependList) && SetAnythingMethod(gPrependClass, PrependAnything) && ok;
    ok = SetListMethod(gSplitClass, SplitList) && SetAnythingMethod(gSplitClass, SplitAnything) && ok;
    ok = SetListMethod(gTrimClass, TrimList) && SetAnythingMethod(gTrimClass, TrimAnything) && ok;
    ok = SetListMethod(gMessageClass, MessageList) && ok;
    return ok;
}

} // namespace ZoPd
