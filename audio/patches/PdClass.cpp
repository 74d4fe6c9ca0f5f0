/*
 * Builds class records and routes messages to their handlers. A message goes either to one of a
 * class's special methods (bang, float, symbol, list, anything) or to an entry of its method
 * table, for which CallEntry sorts the atoms into typed arguments. Object creation takes the same
 * path: creators are methods of the object maker's class, and what they return is left in
 * gNewestObject. The object maker therefore has to exist before a class with a creator is made,
 * and SetupKernel keeps that order.
 */
#include "audio/patches/PdClass.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/text/Sprintf.h"

#include <cstdarg>

namespace ZoPd {

namespace {

constexpr const char* kClassTag = "ZoPd/t_class";
constexpr const char* kMethodTag = "ZoPd/t_methodentry";
// Atoms past the fifth are not matched against a signature; a handler that wants them all is
// registered with kArgAll.
constexpr int kMaxConsideredAtoms = 5;
constexpr size_t kMaxReportBytes = 256;

t_class* gClassList = nullptr;
t_receiver gObjectMakerRecord{nullptr};
t_receiver gCanvasMakerRecord{nullptr};
t_receiver* gObjectMaker = nullptr;
t_receiver* gCanvasMaker = nullptr;
// Dispatch returns nothing, so whoever sends a creation message to the object maker collects the
// result here through GetNewestObject.
t_receiver* gNewestObject = nullptr;
OpenPatchFunction gOpenPatch = nullptr;
ClearPendingFunction gClearPending = nullptr;
const t_widgetbehaviour* gTextWidgetBehaviour = nullptr;
t_savefunction gTextSave = nullptr;

constexpr int kMaxClassSetups = 64;
ClassSetupFunction gClassSetups[kMaxClassSetups];
int gClassSetupCount = 0;

// The object maker's creators for the selectors that dispatch reaches through the special
// methods: bang, float, symbol, list and anything.
enum MakerSlot
{
    kMakerBang,
    kMakerFloat,
    kMakerSymbol,
    kMakerList,
    kMakerAnything,
    kMakerSlots
};
// One creator fits in each slot, so adding another for the same selector replaces the earlier one.
t_methodentry gMakerCreators[kMakerSlots];

void SaveNothing(t_receiver*, t_binbuf*) {}
// Stands in the anything slot of a new class so that dispatch needs no null test. DefaultList also
// compares against it to learn whether the class has an anything method of its own.
void AnythingNothing(t_receiver*, t_symbol, int, t_atom*) {}
void* MethodNothing(t_receiver*, const t_methodcall&) { return nullptr; }

// Pads the unused places with kAtomNull, which is where CallEntry stops reading. Codes beyond
// kMaxSignatureCodes are dropped.
void FillSignature(int32_t (&codes)[kMaxSignatureCodes], std::initializer_list<int32_t> argTypes)
{
    int i = 0;
    for (int32_t code : argTypes)
    {
        if (i == kMaxSignatureCodes)
            break;
        codes[i++] = code;
    }
    for (; i < kMaxSignatureCodes; ++i)
        codes[i] = kAtomNull;
}

// Steps 6 to 9 of dispatch: check the atoms against the entry's signature and call it.
void CallEntry(t_receiver* r, const t_methodentry& entry, t_symbol selector, int argc, t_atom* argv)
{
    // A creator has no object to act on yet, so it gets a null receiver, and its return value is
    // kept as the newest object. Methods of other receivers have their result ignored.
    const bool isMaker = r == gObjectMaker;
    t_receiver* receiver = isMaker ? nullptr : r;
    t_methodcall call{};
    call.selector = selector;
    // The handler takes the atoms as they are, without a type check or the limit on their number.
    if (entry.args[0] == kArgAll)
    {
        call.argc = argc;
        call.argv = argv;
        void* result = entry.handler(receiver, call);
        if (isMaker)
            gNewestObject = static_cast<t_receiver*>(result);
        return;
    }
    const int considered = argc < kMaxConsideredAtoms ? argc : kMaxConsideredAtoms;
    int next = 0, symbols = 0, floats = 0;
    // Walks the signature, with next pointing at the first unused atom. For a signature of float,
    // optional symbol, optional float and the single atom 3, floats becomes 3 and 0, and symbols
    // gets the empty symbol. Atoms left over after the last code are ignored.
    for (int i = 0; i < kMaxSignatureCodes && entry.args[i] != kAtomNull; ++i)
    {
        const int32_t code = entry.args[i];
        const t_atom* atom = next < considered ? &argv[next] : nullptr;
        if (code == kAtomFloat || code == kArgOptionalFloat)
        {
            if (!atom && code == kAtomFloat)
                return;
            // Optional covers an absent atom only. One of the wrong type drops the whole message
            // without calling the handler.
            if (atom && atom->type != kAtomFloat)
                return;
            // Floats and symbols are packed into separate arrays, so a handler counts its
            // arguments by kind: with symbol, float, symbol the last one is symbols[1], not
            // symbols[2].
            call.floats[floats++] = atom ? atom->w.f : 0.0f;
            next += atom ? 1 : 0;
        }
        else if (code == kAtomSymbol || code == kArgOptionalSymbol)
        {
            if (!atom && code == kAtomSymbol)
                return;
            t_symbol s = gSymEmpty;
            if (atom)
            {
                if (atom->type == kAtomSymbol)
                    s = atom->w.s;
                else if (!(isMaker && atom->type == kAtomFloat && atom->w.f == 0.0f))
                    return; // an unfilled creation argument (0) stands for the empty symbol
                ++next;
            }
            call.symbols[symbols++] = s;
        }
    }
    void* result = entry.handler(receiver, call);
    if (isMaker)
        gNewestObject = static_cast<t_receiver*>(result);
}

// The special methods have fixed argument lists, so these adapters turn each back into selector
// and atoms and let CallEntry check them against the creator's signature.
void MakerBang(t_receiver* r) { CallEntry(r, gMakerCreators[kMakerBang], gSymBang, 0, nullptr); }
void MakerFloat(t_receiver* r, float value)
{
    t_atom a = FloatAtom(value);
    CallEntry(r, gMakerCreators[kMakerFloat], gSymFloat, 1, &a);
}
void MakerSymbol(t_receiver* r, t_symbol s)
{
    t_atom a = SymbolAtom(s);
    CallEntry(r, gMakerCreators[kMakerSymbol], gSymSymbol, 1, &a);
}
void MakerList(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    CallEntry(r, gMakerCreators[kMakerList], selector, argc, argv);
}
void MakerAnything(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    CallEntry(r, gMakerCreators[kMakerAnything], selector, argc, argv);
}

void CreateUnknownObject(t_receiver*, t_symbol selector, int argc, t_atom* argv)
{
    // Cleared first, so that a refused name or a missing open function reads as no object made,
    // not as the object made before.
    gNewestObject = nullptr;
    if (SetLoadingAbstraction(selector))
        return; // a patch may not contain itself
    if (gOpenPatch)
        gNewestObject = gOpenPatch(selector, argc, argv);
    if (gClearPending)
        gClearPending();
}

// Guards against endless recursion: the default bang, float and symbol methods forward to a list
// method only if it is not DefaultList, which could hand the message straight back to them.
bool OwnList(const t_class* c) { return c->listMethod != DefaultList; }

t_class* MakeMakerClass(const char* name, t_receiver& record)
{
    // No creator is passed, because NewClass would register it with the object maker, which does
    // not exist yet when its own class is made.
    t_class* cls = NewClass(InternSymbol(name), nullptr, nullptr, sizeof(void*), 0);
    record.cls = cls;
    return cls;
}

} // namespace

// ---- classes ---------------------------------------------------------------------------------

t_class* NewClass(t_symbol name, t_method creator, t_freemethod freeMethod, uint32_t size, int32_t flags,
                  std::initializer_list<int32_t> argTypes)
{
    // The creator is registered under the class name, so a message with that selector to the
    // object maker makes an object of this class.
    if (creator)
        AddCreator(creator, name, argTypes);
    auto* cls = static_cast<t_class*>(PdAlloc(sizeof(t_class), kClassTag));
    if (!cls)
        return nullptr;
    char help[1000];
    // A class named "metro" gets the help name "metro-help".
    Zo::StdC::Snprintf(help, sizeof help, "%s-help", name.text ? name.text : "");
    cls->name = name;
    cls->helpName = InternSymbol(help);
    cls->directory = gSymEmpty;
    cls->size = size;
    cls->methods = nullptr;
    cls->methodCount = 0;
    cls->freeMethod = freeMethod;
    cls->bangMethod = DefaultBang;
    cls->floatMethod = DefaultFloat;
    cls->symbolMethod = DefaultSymbol;
    cls->listMethod = DefaultList;
    cls->anythingMethod = AnythingNothing;
    // The low two bits of flags hold the class type; flags that leave them at 0 mean a patchable
    // class.
    const int32_t type = (flags & 3) ? (flags & 3) : kClassPatchable;
    cls->isGraphical = type > kClassPlain;
    cls->isPatchable = type == kClassPatchable;
    cls->hasFirstInlet = (flags & kClassNoFirstInlet) == 0;
    // The text behaviour is copied at this moment, so SetTextBehaviour has to run before the
    // patchable classes are made; classes that exist already keep what they have.
    cls->widgetBehaviour = cls->isPatchable ? gTextWidgetBehaviour : nullptr;
    cls->saveFunction = cls->isPatchable && gTextSave ? gTextSave : SaveNothing;
    cls->propertiesFunction = nullptr;
    cls->next = gClassList;
    gClassList = cls;
    return cls;
}

bool AddMethod(t_class* cls, t_method handler, t_symbol selector, std::initializer_list<int32_t> argTypes)
{
    if (!cls || !handler)
        return false;
    const size_t entry = sizeof(t_methodentry);
    // Grows the table by one entry, which can move it, so pointers into the table do not outlive
    // this call. For the first method the table is null and this is a plain allocation.
    auto* methods = static_cast<t_methodentry*>(
        PdRealloc(cls->methods, cls->methodCount * entry, (cls->methodCount + 1) * entry, kMethodTag));
    if (!methods)
        return false; // the old table and count stay
    // Selectors are not checked for duplicates. Lookups run from the end, so the method added last
    // wins.
    t_methodentry& e = methods[cls->methodCount];
    e.selector = selector;
    e.handler = handler;
    FillSignature(e.args, argTypes);
    cls->methods = methods;
    ++cls->methodCount;
    return true;
}

bool SetBangMethod(t_class* cls, t_bangmethod method)
{
    if (!cls || !method)
        return false;
    cls->bangMethod = method;
    return true;
}

bool SetFloatMethod(t_class* cls, t_floatmethod method)
{
    if (!cls || !method)
        return false;
    cls->floatMethod = method;
    return true;
}

bool SetSymbolMethod(t_class* cls, t_symbolmethod method)
{
    if (!cls || !method)
        return false;
    cls->symbolMethod = method;
    return true;
}

bool SetListMethod(t_class* cls, t_listmethod method)
{
    if (!cls || !method)
        return false;
    cls->listMethod = method;
    return true;
}

bool SetAnythingMethod(t_class* cls, t_listmethod method)
{
    if (!cls || !method)
        return false;
    cls->anythingMethod = method;
    return true;
}

void SetWidgetBehaviour(t_class* cls, const t_widgetbehaviour* behaviour)
{
    if (cls)
        cls->widgetBehaviour = behaviour;
}

void SetSaveFunction(t_class* cls, t_savefunction function)
{
    if (cls)
        cls->saveFunction = function;
}

void SetPropertiesFunction(t_class* cls, t_propertiesfunction function)
{
    if (cls)
        cls->propertiesFunction = function;
}

bool AddCreator(t_method handler, t_symbol selector, std::initializer_list<int32_t> argTypes)
{
    if (!gObjectMaker)
        return false;
    t_class* maker = gObjectMaker->cls;
    struct Special
    {
        const t_symbol& selector;
        MakerSlot slot;
    };
    // SendTypedMessage sends bang, float, symbol and list to the special methods before it looks
    // at the table, so creators for them would never be found there. An anything creator becomes
    // the maker's catch-all and takes the place of CreateUnknownObject.
    const Special specials[] = {{gSymBang, kMakerBang},
                                {gSymFloat, kMakerFloat},
                                {gSymSymbol, kMakerSymbol},
                                {gSymList, kMakerList},
                                {gSymAnything, kMakerAnything}};
    for (const Special& s : specials)
    {
        if (!SameSymbol(selector, s.selector))
            continue;
        // Checked before the slot is written, so that a null handler cannot wipe a creator already
        // in it. For ordinary selectors AddMethod makes this test.
        if (!handler)
            return false;
        t_methodentry& e = gMakerCreators[s.slot];
        e.selector = selector;
        e.handler = handler;
        FillSignature(e.args, argTypes);
        switch (s.slot)
        {
        case kMakerBang: return SetBangMethod(maker, MakerBang);
        case kMakerFloat: return SetFloatMethod(maker, MakerFloat);
        case kMakerSymbol: return SetSymbolMethod(maker, MakerSymbol);
        case kMakerList: return SetListMethod(maker, MakerList);
        default: return SetAnythingMethod(maker, MakerAnything);
        }
    }
    return AddMethod(maker, handler, selector, argTypes);
}

t_class* FirstClass() { return gClassList; }

void FreeAllClasses()
{
    while (t_class* cls = gClassList)
    {
        // The head moves on before the class is freed, as its next pointer is gone afterwards.
        // Receivers dispatch through their cls pointer, so none may be sent a message after this.
        gClassList = cls->next;
        PdFree(cls->methods, cls->methodCount * sizeof(t_methodentry));
        PdFree(cls, sizeof(t_class));
    }
}

void SetTextBehaviour(const t_widgetbehaviour* behaviour, t_savefunction save)
{
    gTextWidgetBehaviour = behaviour;
    gTextSave = save;
}

// ---- dispatch --------------------------------------------------------------------------------

void SendBang(t_receiver* r) { r->cls->bangMethod(r); }
void SendFloat(t_receiver* r, float value) { r->cls->floatMethod(r, value); }
void SendSymbol(t_receiver* r, t_symbol s) { r->cls->symbolMethod(r, s); }
void SendList(t_receiver* r, int argc, t_atom* argv) { r->cls->listMethod(r, gSymList, argc, argv); }

// Searches the table only: the special methods are not found here, even when a class has set its
// own.
t_method FindMethod(const t_receiver* r, t_symbol selector)
{
    const t_class* c = r->cls;
    for (uint32_t i = c->methodCount; i-- > 0;)
        if (SameSymbol(c->methods[i].selector, selector))
            return c->methods[i].handler;
    return nullptr;
}

t_method FindMethodOrNothing(const t_receiver* r, t_symbol selector)
{
    const t_method m = FindMethod(r, selector);
    // Gives callers a handler they can call without a null test; it does nothing and returns null.
    return m ? m : MethodNothing;
}

void SendTypedMessage(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    t_class* c = r->cls;
    if (argc < 0)
        argc = 0;
    if (SameSymbol(selector, gSymFloat))
    {
        // A float message without atoms counts as 0, while one whose first atom is not a float is
        // dropped. The symbol message below is more lenient and falls back to the empty symbol in
        // both cases.
        if (argc == 0)
            c->floatMethod(r, 0.0f);
        else if (argv[0].type == kAtomFloat)
            c->floatMethod(r, argv[0].w.f);
        return;
    }
    if (SameSymbol(selector, gSymBang))
    {
        c->bangMethod(r);
        return;
    }
    if (SameSymbol(selector, gSymList))
    {
        c->listMethod(r, gSymList, argc, argv);
        return;
    }
    if (SameSymbol(selector, gSymSymbol))
    {
        c->symbolMethod(r, argc > 0 && argv[0].type == kAtomSymbol ? argv[0].w.s : gSymEmpty);
        return;
    }
    // Runs backwards so that a later method overrides an earlier one with the same selector. Only
    // a selector that matches nothing reaches the anything method.
    for (uint32_t i = c->methodCount; i-- > 0;)
    {
        if (SameSymbol(c->methods[i].selector, selector))
        {
            // Copied: the handler may add methods to this class and move the table.
            const t_methodentry entry = c->methods[i];
            CallEntry(r, entry, selector, argc, argv);
            return;
        }
    }
    c->anythingMethod(r, selector, argc, argv);
}

// Stops at the first letter it does not know or when maximum atoms are written, and returns how
// many it made. The format "fs;" gives three atoms with separators on and two with them off. The
// arguments have to match the letters, since nothing here can check them.
int FormatAtoms(t_atom* atoms, int maximum, const char* format, va_list args, bool separators)
{
    int count = 0;
    for (const char* f = format; *f && count < maximum; ++f)
    {
        // A float passed through an ellipsis arrives as a double, so it has to be read as one.
        if (*f == 'f')
            atoms[count++] = FloatAtom(float(va_arg(args, double)));
        else if (*f == 'i')
            atoms[count++] = FloatAtom(float(va_arg(args, int)));
        else if (*f == 's')
            atoms[count++] = SymbolAtom(va_arg(args, t_symbol));
        else if (separators && *f == ';')
            atoms[count++] = SeparatorAtom(kAtomSemicolon);
        else if (separators && *f == ',')
            atoms[count++] = SeparatorAtom(kAtomComma);
        else
            break;
    }
    return count;
}

void SendFormattedMessage(t_receiver* r, t_symbol selector, const char* format, ...)
{
    t_atom atoms[kMaxSignatureCodes];
    va_list args;
    va_start(args, format);
    // Separators are off because the atoms form a single message; a ';' or ',' in the format ends
    // it.
    const int count = FormatAtoms(atoms, kMaxSignatureCodes, format, args, false);
    va_end(args);
    SendTypedMessage(r, selector, count, atoms);
}

// Used by classes without a bang method of their own. A class with its own list method gets an
// empty list; otherwise the bang goes to its anything method under its own selector.
void DefaultBang(t_receiver* r)
{
    t_class* c = r->cls;
    if (OwnList(c))
        c->listMethod(r, gSymList, 0, nullptr);
    else
        c->anythingMethod(r, gSymBang, 0, nullptr);
}

void DefaultFloat(t_receiver* r, float value)
{
    t_class* c = r->cls;
    t_atom a = FloatAtom(value);
    if (OwnList(c))
        c->listMethod(r, gSymList, 1, &a);
    else
        c->anythingMethod(r, gSymFloat, 1, &a);
}

void DefaultSymbol(t_receiver* r, t_symbol s)
{
    t_class* c = r->cls;
    t_atom a = SymbolAtom(s);
    if (OwnList(c))
        c->listMethod(r, gSymList, 1, &a);
    else
        c->anythingMethod(r, gSymSymbol, 1, &a);
}

// Has the shape of an anything method, so a class that sets it as one prints the selectors it
// lacks, where AnythingNothing would drop them.
void ReportUnknownMessage(t_receiver* r, t_symbol selector, int, t_atom*)
{
    char text[kMaxReportBytes];
    Zo::StdC::Snprintf(text, sizeof text, "%s: no method for '%s'\n", r->cls->name.text ? r->cls->name.text : "",
                       selector.text ? selector.text : "");
    GetPrintFunction()(text);
}

void DefaultList(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    t_class* c = r->cls;
    // Short lists go to the most specific method the class has set itself: an empty one to bang, a
    // single float or symbol to its own method. Comparing with the defaults matters, since those
    // could forward the list back here.
    if (argc == 0 && c->bangMethod != DefaultBang)
    {
        c->bangMethod(r);
        return;
    }
    if (argc == 1 && argv[0].type == kAtomFloat && c->floatMethod != DefaultFloat)
    {
        c->floatMethod(r, argv[0].w.f);
        return;
    }
    if (argc == 1 && argv[0].type == kAtomSymbol && c->symbolMethod != DefaultSymbol)
    {
        c->symbolMethod(r, argv[0].w.s);
        return;
    }
    // Reached by longer lists and by short ones the class has no special method for.
    if (c->anythingMethod != AnythingNothing)
    {
        c->anythingMethod(r, gSymList, argc, argv);
        return;
    }
    // Last resort for a class with neither a list nor an anything method: a patchable object has
    // the list handed to DistributeList, and other receivers ignore it.
    if (t_object* object = AsPatchable(r))
        DistributeList(object, selector, argc, argv);
}

// ---- the makers ------------------------------------------------------------------------------

t_receiver* GetObjectMaker() { return gObjectMaker; }
t_receiver* GetCanvasMaker() { return gCanvasMaker; }
t_receiver* GetNewestObject() { return gNewestObject; }
void SetNewestObject(t_receiver* object) { gNewestObject = object; }
void SetOpenPatchFunction(OpenPatchFunction function) { gOpenPatch = function; }
void SetClearPendingFunction(ClearPendingFunction function) { gClearPending = function; }

bool SetupObjectMaker()
{
    // Creators left from an earlier setup are wiped, so the special selectors start out empty.
    for (t_methodentry& e : gMakerCreators)
        e = t_methodentry{};
    t_class* objectMaker = MakeMakerClass("objectmaker", gObjectMakerRecord);
    if (!objectMaker)
        return false;
    // Set only once the class exists, because AddCreator takes a non-null object maker to have a
    // usable cls.
    gObjectMaker = &gObjectMakerRecord;
    t_class* canvasMaker = MakeMakerClass("canvasmaker", gCanvasMakerRecord);
    if (!canvasMaker)
        return false;
    gCanvasMaker = &gCanvasMakerRecord;
    if (!BindReceiver(gCanvasMaker, gSymHashN))
        return false;
    // Makes a name without a creator open a patch of that name.
    return SetAnythingMethod(objectMaker, CreateUnknownObject);
}

void ShutdownMakers()
{
    if (gCanvasMaker && gObjectMaker)
    {
        UnbindReceiver(gCanvasMaker, gSymHashN);
        gCanvasMaker = nullptr;
        gObjectMaker = nullptr;
    }
    gNewestObject = nullptr;
}

bool AddClassSetup(ClassSetupFunction function)
{
    if (!function || gClassSetupCount == kMaxClassSetups)
        return false;
    // Adding a listed function again counts as success but does not make it run twice.
    for (int i = 0; i < gClassSetupCount; ++i)
        if (gClassSetups[i] == function)
            return true;
    gClassSetups[gClassSetupCount++] = function;
    return true;
}

void ClearClassSetups() { gClassSetupCount = 0; }

bool SetupKernel()
{
    // The makers come first, because the setups that follow may register creators, which
    // AddCreator refuses without an object maker. The call stands left of && each time, so a
    // failed step is remembered but does not keep the later ones from running.
    bool ok = SetupObjectMaker();
    ok = SetupInlets() && ok;
    for (int i = 0; i < gClassSetupCount; ++i)
        ok = gClassSetups[i]() && ok;
    return ok;
}

} // namespace ZoPd
