/*
 * Implements message-driven float arrays and the objects that read and write them by name. A table
 * binds its name as a receiver, and the readers and writers keep only that name, looking the table
 * up on each message, so tables can come and go between messages. Writes go through one
 * bounds-checked function, which keeps the entries floats, so other code reads them without
 * checking types. The weighted random object shares the table's storage, constructor and methods
 * and adds a generator. The setup function must run before any object is made, because the
 * constructors compare against the class pointers it stores.
 */
#include "audio/patches/objects/TableObjects.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"
#include "audio/patches/objects/AtomBuffer.h"

#include "Core/AxlKernel/time/RandomFloat.h"
#include "Core/AxlKernel/time/RandomLCG.h"

#include <cmath>
#include <cstring>

namespace ZoPd {

namespace {

t_class* gTableClass = nullptr;
t_class* gRandWeightedClass = nullptr;
t_class* gTabReadClass = nullptr;
t_class* gTabRead4Class = nullptr;
t_class* gTabWriteClass = nullptr;

constexpr const char* kValuesTag = "ZoPd/t_table_atoms";

// A null text and an empty text both count as no name, so such a table is neither checked for
// duplicates nor bound by name.
bool HasText(t_symbol s) { return s.text && s.text[0]; }
t_symbol HashA() { return InternSymbol("#A"); }

struct tTable : t_object
{
    t_symbol name;
    // Entries in use: at least 1 and at most capacity.
    int32_t size;
    // Entries allocated, fixed at creation; resizing moves only size within it.
    int32_t capacity;
    // Owned array of capacity atoms, all set to float 0 at creation, so growing size never exposes
    // an uninitialised entry.
    t_atom* values;
    uint32_t generator; // "randweighted" only
    t_outlet* out;
};

// Arguments: an optional name, an optional size and an optional capacity, in that order.
tTable* NewTableIn(t_class* cls, int argc, t_atom* argv)
{
    // The classes are registered with kArgAll, so argument types are checked here; a wrong type or
    // a fourth argument refuses the object.
    if (argc > 3 || (argc > 0 && argv[0].type != kAtomSymbol) || (argc > 1 && argv[1].type != kAtomFloat) ||
        (argc > 2 && argv[2].type != kAtomFloat))
        return nullptr;
    const t_symbol name = argc > 0 ? argv[0].w.s : gSymEmpty;
    int32_t size = argc > 1 ? FloatToInt(argv[1].w.f) : 1;
    size = size < 1 ? 1 : size;
    // Without a third argument the table can shrink but not grow past its first size. Arguments "t
    // 10 50" give 10 entries in use and room to resize up to 50.
    int32_t capacity = argc > 2 ? FloatToInt(argv[2].w.f) : size;
    capacity = capacity < 1 ? 1 : capacity;
    // A second table of the same name is refused, so a lookup by name has one table to find. The
    // check covers only gTableClass, not "randweighted".
    if (cls == gTableClass && HasText(name) && FindReceiverOfClass(name, gTableClass))
        return nullptr;
    // Capacity may not be below size, and the limit keeps the allocation within 2^31 bytes;
    // dividing the limit avoids multiplying an unchecked count.
    if (capacity < size || size_t(capacity) > (size_t(1) << 31) / sizeof(t_atom))
        return nullptr;
    auto* x = static_cast<tTable*>(NewReceiver(cls));
    if (!x)
        return nullptr;
    x->values = static_cast<t_atom*>(PdAlloc(sizeof(t_atom) * size_t(capacity), kValuesTag));
    if (!x->values)
    {
        FreeReceiver(x);
        return nullptr;
    }
    for (int32_t i = 0; i < capacity; ++i)
        x->values[i] = FloatAtom(0.0f);
    x->name = name;
    x->size = size;
    x->capacity = capacity;
    x->out = NewOutlet(x, gSymFloat);
    if (cls == gRandWeightedClass)
        x->generator = SystemRandom().NextValue();
    if (HasText(name))
        BindReceiver(x, name);
    // The earlier holder is unbound first, so "#A" names just the newest table. After creating a
    // and then b, a message to "#A" reaches b only.
    if (t_receiver* previous = FindReceiver(HashA()))
        UnbindReceiver(previous, HashA());
    BindReceiver(x, HashA());
    return x;
}

tTable* NewTable(t_symbol, int argc, t_atom* argv) { return NewTableIn(gTableClass, argc, argv); }
tTable* NewRandWeighted(t_symbol, int argc, t_atom* argv) { return NewTableIn(gRandWeightedClass, argc, argv); }

void FreeTable(t_receiver* r)
{
    auto* x = static_cast<tTable*>(r);
    if (HasText(x->name))
        UnbindReceiver(x, x->name);
    // Its "#A" binding, when a later table has not taken it over (it may be deleted by now).
    UnbindReceiver(x, HashA());
    PdFree(x->values, 0);
}

// The whole write is refused when it does not fit the size; written atoms that are not floats
// become 0.
void Write(tTable* x, int32_t position, int count, const t_atom* atoms)
{
    // The sum is taken in 64 bits so that a large position cannot overflow. With size 10, position
    // 8 and 3 atoms, 11 > 10 and nothing is written.
    if (position < 0 || int64_t(position) + count > x->size)
        return;
    for (int i = 0; i < count; ++i)
        x->values[position + i] = atoms[i].type == kAtomFloat ? atoms[i] : FloatAtom(0.0f);
}

// An index outside the table sends nothing, unlike "tabread", which clamps it.
void TableFloat(t_receiver* r, float index)
{
    auto* x = static_cast<tTable*>(r);
    const int32_t i = FloatToInt(index);
    if (i >= 0 && i < x->size)
        OutletFloat(x->out, x->values[i].w.f);
}

// The first atom is the start position and the rest are values: "5 1 2" puts 1 at entry 5 and 2 at
// entry 6. A list of fewer than two atoms is ignored.
void TableList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    if (argc >= 2)
        Write(static_cast<tTable*>(r), AtomGetIntArg(0, argc, argv), argc - 1, argv + 1);
}

// Nothing is reallocated or cleared: entries past a smaller size keep their values and reappear
// when the table grows again. A size below 1 or above capacity is ignored.
void TableResize(tTable* x, float n)
{
    const int32_t size = FloatToInt(n);
    if (size > 0 && size <= x->capacity)
        x->size = size;
}

void TableFromList(tTable* x, t_symbol, int argc, t_atom* argv)
{
    if (argc <= 0 || argc > x->capacity)
        return;
    // Size must change before the write, since Write checks against it. A list longer than
    // capacity was refused above, leaving size and contents alone.
    x->size = argc;
    Write(x, 0, argc, argv);
}

// Sends from a copy, so a receiver that writes back to the table during the send does not alter
// the list going out. If the copy cannot be allocated, nothing is sent.
void OutletTable(t_outlet* out, const tTable* x)
{
    cAtomBuffer copy(x->size);
    if (!copy.atoms)
        return;
    copy.Put(0, x->size, x->values);
    OutletList(out, copy.count, copy.atoms);
}

void TableToList(tTable* x) { OutletTable(x->out, x); }

void TableConst(tTable* x, float v)
{
    for (int32_t i = 0; i < x->size; ++i)
        x->values[i].w.f = v;
}

// A table of zeros has no largest value to scale by: it stays as it is.
void TableNormalize(tTable* x, float v)
{
    float m = 0.0f;
    for (int32_t i = 0; i < x->size; ++i)
        m = std::fmax(m, std::fabs(x->values[i].w.f));
    if (x->size < 1 || !(m > 0.0f))
        return;
    // The largest magnitude becomes |v| and signs are kept: 1, -4, 2 with v = 1 gives m = 4, scale
    // 0.25 and 0.25, -1, 0.5.
    const float scale = std::fabs(v) / m;
    for (int32_t i = 0; i < x->size; ++i)
        x->values[i].w.f *= scale;
}

// Accepts the message with any arguments and changes nothing.
void TableSetProperties(tTable*, t_symbol, int, t_atom*) {}

// Picks an index with a chance proportional to its value; zero and negative entries add nothing to
// the sum. If no entry is positive, each index is drawn from the uniform generator instead.
void RandWeightedBang(t_receiver* r)
{
    auto* x = static_cast<tTable*>(r);
    float sum = 0.0f;
    for (int32_t i = 0; i < x->size; ++i)
        if (x->values[i].w.f > 0.0f)
            sum += x->values[i].w.f;
    if (sum > 0.0f)
    {
        // Walks the weights, subtracting each one passed. With 1, 0, 3 the sum is 4; a choice of
        // 2.5 passes entry 0, leaving 1.5, passes entry 1, and is below 3 at entry 2, so 2 is
        // sent.
        float choice = float(Zo::StdC::RandomDouble(x->generator)) * sum;
        for (int32_t i = 0; i < x->size; ++i)
        {
            const float w = x->values[i].w.f;
            if (choice < w)
            {
                OutletFloat(x->out, float(i));
                return;
            }
            if (w > 0.0f)
                choice -= w;
        }
        return;
    }
    Zo::StdC::RandomLCG generator(x->generator);
    const uint32_t i = generator.RandomLimit(uint32_t(x->size));
    // The advanced state is stored back before sending, so the next bang, even one caused by this
    // output, continues the sequence.
    x->generator = generator.GetState();
    OutletFloat(x->out, float(i));
}

void RandWeightedSeed(tTable* x, float seed)
{
    uint32_t bits;
    // The float's bit pattern is the seed, not its integer value, so 1.0 and 1.5 seed differently.
    std::memcpy(&bits, &seed, sizeof bits);
    Zo::StdC::RandomLCG generator;
    x->generator = generator.Seed(bits);
}

// ---- readers and writers ---------------------------------------------------------------------

struct tTabRef : t_object
{
    t_symbol name;
    float index; // "tabwrite": its second inlet
    t_outlet* out;
};

// Looks the table up afresh and returns null when none has that name. Only gTableClass matches, so
// a "randweighted" of the same name is not found.
tTable* Named(const tTabRef* x) { return static_cast<tTable*>(FindReceiverOfClass(x->name, gTableClass)); }

tTabRef* NewTabRef(t_class* cls, t_symbol name)
{
    auto* x = static_cast<tTabRef*>(NewReceiver(cls));
    if (!x)
        return nullptr;
    x->name = name;
    // The writer gets an inlet that stores straight into index and no outlet; the readers get an
    // outlet and no second inlet.
    if (cls == gTabWriteClass)
        NewFloatInlet(x, &x->index);
    else
        x->out = NewOutlet(x, gSymFloat);
    return x;
}

tTabRef* NewTabRead(t_symbol name) { return NewTabRef(gTabReadClass, name); }
tTabRef* NewTabRead4(t_symbol name) { return NewTabRef(gTabRead4Class, name); }
tTabRef* NewTabWrite(t_symbol name) { return NewTabRef(gTabWriteClass, name); }

void TabRefSet(tTabRef* x, t_symbol name) { x->name = name; }

float Value(const tTable* t, int32_t i) { return t->values[i].w.f; }

void TabReadFloat(t_receiver* r, float index)
{
    auto* x = static_cast<tTabRef*>(r);
    const tTable* t = Named(x);
    if (!t)
        return;
    int32_t i = FloatToInt(index);
    // Clamps to the nearest entry: with size 4, index -2 reads entry 0 and index 9 reads entry 3.
    i = i < 0 ? 0 : i > t->size - 1 ? t->size - 1 : i;
    OutletFloat(x->out, t->size > 0 ? Value(t, i) : 0.0f);
}

void TabReadToList(tTabRef* x)
{
    if (const tTable* t = Named(x))
        OutletTable(x->out, t);
}

// Reads between entries with a cubic through four neighbours. It needs one entry before and two
// after the base index, so tables of 3 or fewer give 0 and positions are held to the range 1 to n
// - 2.
void TabRead4Float(t_receiver* r, float position)
{
    auto* x = static_cast<tTabRef*>(r);
    const tTable* t = Named(x);
    if (!t)
        return;
    const int32_t n = t->size;
    if (n <= 3)
    {
        OutletFloat(x->out, 0.0f);
        return;
    }
    if (position <= 1.0f)
    {
        OutletFloat(x->out, Value(t, 1));
        return;
    }
    if (position >= float(n - 2))
    {
        OutletFloat(x->out, Value(t, n - 2));
        return;
    }
    int32_t i = FloatToInt(position);
    // Keeps i + 2 at or below n - 1, the last entry read below.
    if (i > n - 3)
        i = n - 3;
    const float f = position - float(i);
    const float a = Value(t, i - 1), b = Value(t, i), c = Value(t, i + 1), d = Value(t, i + 2);
    const float cminusb = c - b;
    // At f = 0 this gives b and at f = 1 it gives c, so neighbouring segments meet. For a, b, c, d
    // = 0, 1, 4, 9 and f = 0.5: cminusb is 3, the correction 0.5, and the result 1 + 0.5 * 2.5 =
    // 2.25.
    OutletFloat(x->out,
                b + f * (cminusb - 0.1666667f * (1.0f - f) * ((d - a - 3.0f * cminusb) * f + (d + 2.0f * a - 3.0f * b))));
}

void TabWriteFloat(t_receiver* r, float v)
{
    auto* x = static_cast<tTabRef*>(r);
    if (tTable* t = Named(x))
    {
        // The pair goes in as a position and value list, so TableList and Write apply their bounds
        // check; an index outside the table is dropped.
        t_atom pair[] = {FloatAtom(x->index), FloatAtom(v)};
        SendList(t, 2, pair);
    }
}

void TabWriteFromList(tTabRef* x, t_symbol s, int argc, t_atom* argv)
{
    if (tTable* t = Named(x))
        SendTypedMessage(t, s, argc, argv);
}

// A canvas's "array" record makes a "table" of that name and size at the canvas origin.
void CanvasArray(t_receiver* canvas, t_symbol name, float size, t_symbol, float)
{
    // No capacity is passed, so the new table's capacity equals its size. The canvas does the
    // creating, through its "obj" message.
    SendFormattedMessage(canvas, InternSymbol("obj"), "iissf", 0, 0, InternSymbol("table"), name, double(size));
}

} // namespace

bool SetupTableObjects()
{
    const std::initializer_list<int32_t> all = {kArgAll};
    const std::initializer_list<int32_t> optionalSymbol = {kArgOptionalSymbol};
    gTableClass = NewObjectClass(InternSymbol("table"), Method<&NewTable>(), FreeTable, sizeof(tTable), 0, all);
    gRandWeightedClass =
        NewObjectClass(InternSymbol("randweighted"), Method<&NewRandWeighted>(), FreeTable, sizeof(tTable), 0, all);
    gTabReadClass = NewObjectClass(InternSymbol("tabread"), Method<&NewTabRead>(), nullptr, sizeof(tTabRef), 0, optionalSymbol);
    gTabRead4Class =
        NewObjectClass(InternSymbol("tabread4"), Method<&NewTabRead4>(), nullptr, sizeof(tTabRef), 0, optionalSymbol);
    gTabWriteClass =
        NewObjectClass(InternSymbol("tabwrite"), Method<&NewTabWrite>(), nullptr, sizeof(tTabRef), 0, optionalSymbol);
    t_class* canvas = GetCanvasClass();
    // Checked before any method is added, since the calls below use these pointers.
    if (!gTableClass || !gRandWeightedClass || !gTabReadClass || !gTabRead4Class || !gTabWriteClass || !canvas)
        return false;
    const t_symbol fromlist = InternSymbol("fromlist");
    const t_symbol tolist = InternSymbol("tolist");
    const t_symbol set = InternSymbol("set");
    bool ok = true;
    for (t_class* c : {gTableClass, gRandWeightedClass})
    {
        ok = SetFloatMethod(c, TableFloat) && SetListMethod(c, TableList) && ok;
        // AddMethod stands before "&& ok", so it still runs after an earlier failure, while ok
        // remembers that failure.
        ok = AddMethod(c, Method<&TableResize>(), InternSymbol("resize"), {kAtomFloat}) && ok;
        ok = AddMethod(c, Method<&TableFromList>(), fromlist, all) && ok;
        ok = AddMethod(c, Method<&TableToList>(), tolist) && ok;
        ok = AddMethod(c, Method<&TableConst>(), InternSymbol("const"), {kAtomFloat}) && ok;
        ok = AddMethod(c, Method<&TableNormalize>(), InternSymbol("normalize"), {kAtomFloat}) && ok;
        ok = AddMethod(c, Method<&TableSetProperties>(), InternSymbol("setproperties"), all) && ok;
    }
    ok = SetBangMethod(gRandWeightedClass, RandWeightedBang) && ok;
    ok = AddMethod(gRandWeightedClass, Method<&RandWeightedSeed>(), InternSymbol("seed"), {kAtomFloat}) && ok;
    ok = SetFloatMethod(gTabReadClass, TabReadFloat) && ok;
    ok = AddMethod(gTabReadClass, Method<&TabReadToList>(), tolist) && ok;
    ok = SetFloatMethod(gTabRead4Class, TabRead4Float) && ok;
    ok = SetFloatMethod(gTabWriteClass, TabWriteFloat) && ok;
    ok = AddMethod(gTabWriteClass, Method<&TabWriteFromList>(), fromlist, all) && ok;
    for (t_class* c : {gTabReadClass, gTabRead4Class, gTabWriteClass})
        ok = AddMethod(c, Method<&TabRefSet>(), set, {kAtomSymbol}) && ok;
    ok = AddMethod(canvas, Method<&CanvasArray>(), InternSymbol("array"),
                   {kAtomSymbol, kAtomFloat, kAtomSymbol, kArgOptionalFloat}) &&
         ok;
    return ok;
}

} // namespace ZoPd
