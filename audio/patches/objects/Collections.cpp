/*
 * Stores keyed lists of atoms for patches and answers messages about them. A cCollection keeps
 * fixed-size slots, linked either into a free list or into the entry order, while a hash map leads
 * from a key to its slot. A tColl owns one collection and binds itself to its name; a tCollRef
 * owns none and looks the name up again whenever it needs the data, so both can share the Delete,
 * Length and Nth helpers. Sending to an outlet can run objects that change the same collection, so
 * the output code works from copies and checks entries again after a send.
 */
#include "audio/patches/objects/Collections.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/PooledHashMap.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"
#include "audio/patches/objects/AtomBuffer.h"

#include <cstring>
#include <new>

namespace ZoPd {

namespace {

// Filled in by SetupCollections. This one also restricts lookups by name, which is what permits
// the cast of the receiver found to tColl.
t_class* gCollClass = nullptr;
t_class* gCollReadClass = nullptr;
t_class* gCollWriteClass = nullptr;

// Head of one slot; the room for its atoms follows directly behind it in the same block. While the
// slot is free, next links it into the free list instead of the entry order.
struct tEntry
{
    t_atom key;
    int32_t count;
    t_atom* atoms;
    tEntry* previous; // entry order
    tEntry* next;
    uint32_t serial;  // 0 while the slot is free
};

uint32_t KeyHash(const t_atom& key)
{
    // Dropping the sign bit gives 0.0 and -0.0 one hash, which they need because SameKey finds
    // them equal. As a side effect 3 and -3 share a hash too, and only SameKey tells them apart.
    if (key.type == kAtomFloat)
    {
        uint32_t bits;
        std::memcpy(&bits, &key.w.f, sizeof bits);
        return bits & 0x7FFFFFFFu;
    }
    return key.type == kAtomSymbol ? key.w.s.hash : 0u;
}

// Different keys can have the same hash, so each candidate from the map is confirmed here. A float
// never matches a symbol, and atoms of other types match nothing.
bool SameKey(const t_atom& a, const t_atom& b)
{
    if (a.type != b.type)
        return false;
    return a.type == kAtomFloat ? a.w.f == b.w.f : a.type == kAtomSymbol && SameSymbol(a.w.s, b.w.s);
}

bool IsKey(const t_atom& a) { return a.type == kAtomFloat || a.type == kAtomSymbol; }

// One collection: slots of an entry record and maxAtoms atoms each, a map from key hash to
// entries and the entry order.
class cCollection
{
public:
    // The map's values point into the slots, so the map is released before the slot memory.
    ~cCollection()
    {
        mMap.Release();
        PdFree(mpSlots, 0);
    }

    // Reserves everything the collection will use; Set later only takes slots from the free list.
    // With a capacity of 0 there are no slots and each new key is turned away. After a false
    // result the object may only be destroyed.
    bool Init(int32_t capacity, int32_t maxAtoms)
    {
        mCapacity = capacity;
        mMaxAtoms = maxAtoms;
        mSlotBytes = sizeof(tEntry) + sizeof(t_atom) * size_t(maxAtoms);
        if (capacity > 0)
        {
            // Dividing the limit avoids a product that could overflow. With slots of 1000 bytes a
            // capacity of 1,000,000 passes (1000 is not above 2147), while 3,000,000 fails (1000
            // is above 715).
            const size_t limit = size_t(1) << 31;
            if (mSlotBytes > limit / size_t(capacity))
                return false;
            mpSlots = static_cast<unsigned char*>(PdAlloc(mSlotBytes * size_t(capacity), "ZoPd/CollectionAtomPool"));
            if (!mpSlots)
                return false;
            // Running downwards leaves slot 0 at the head of the free list, so slots are first
            // handed out from the front of the block.
            for (int32_t i = capacity - 1; i >= 0; --i)
            {
                tEntry* e = Slot(i);
                e->next = mpFree;
                mpFree = e;
            }
        }
        return mMap.Init(uint32_t(capacity), "ZoPd/CollectionMap", GetPdAllocator(), GetPdAllocator());
    }

    tEntry* Find(const t_atom& key) const
    {
        // Walks the map entries that share this hash until one has the same key.
        for (PooledHashMap::Entry* m = mMap.Find(KeyHash(key)); m; m = PooledHashMap::NextOfKey(m))
            if (SameKey(static_cast<tEntry*>(m->value)->key, key))
                return static_cast<tEntry*>(m->value);
        return nullptr;
    }

    // Stores a list under a key. A known key keeps its slot, its serial and its place in the
    // order, and only the values are replaced. The call has no effect when the key is neither
    // float nor symbol, when there are more atoms than a slot holds, or when a new key finds no
    // free slot.
    void Set(const t_atom& key, int count, const t_atom* atoms)
    {
        if (!IsKey(key) || count > mMaxAtoms)
            return;
        tEntry* e = Find(key);
        if (!e)
        {
            // The map insertion comes before the slot leaves the free list, so a failed insertion
            // leaves the collection as it was.
            if (!mpFree || !mMap.InsertMulti(KeyHash(key), mpFree))
                return;
            e = mpFree;
            mpFree = e->next;
            e->key = key;
            // Adding 1 to the record's pointer steps over the whole record, to the room that
            // mSlotBytes includes for the atoms.
            e->atoms = reinterpret_cast<t_atom*>(e + 1);
            // When the counter wraps around to 0 it is advanced once more, because 0 marks a free
            // slot.
            e->serial = ++mSerial == 0 ? ++mSerial : mSerial;
            e->previous = mpLast;
            e->next = nullptr;
            (mpLast ? mpLast->next : mpFirst) = e;
            mpLast = e;
            ++mSize;
        }
        e->count = count;
        if (count > 0)
            std::memcpy(e->atoms, atoms, sizeof(t_atom) * size_t(count));
    }

    // Unlinks the entry from the map and the order and puts its slot at the head of the free list.
    // The slot freed last is thus the next one reused, which is why a pointer to an entry says
    // nothing about whether it is still the same entry.
    void Remove(const t_atom& key)
    {
        tEntry* e = Find(key);
        if (!e)
            return;
        // Several keys can share the hash, so the map entry to erase is found by its slot pointer.
        // The loop ends right after the erase and does not step on from an erased map entry.
        for (PooledHashMap::Entry* m = mMap.Find(KeyHash(key)); m; m = PooledHashMap::NextOfKey(m))
        {
            if (m->value == e)
            {
                mMap.Erase(m);
                break;
            }
        }
        (e->previous ? e->previous->next : mpFirst) = e->next;
        (e->next ? e->next->previous : mpLast) = e->previous;
        e->serial = 0;
        e->next = mpFree;
        mpFree = e;
        --mSize;
    }

    // The key passed on lies inside the slot being removed. That works because Remove leaves the
    // key in place and changes only the links and the serial.
    void Clear()
    {
        while (mpFirst)
            Remove(mpFirst->key);
    }

    // Stable merge sort of the entry order by the column's atom.
    void Sort(int32_t column, bool descending)
    {
        // The merge sort maintains just the next links, so the loop below restores the previous
        // links and the last entry, which Set and Remove depend on.
        mpFirst = MergeSort(mpFirst, column, descending);
        tEntry* previous = nullptr;
        for (tEntry* e = mpFirst; e; e = e->next)
        {
            e->previous = previous;
            previous = e;
        }
        mpLast = previous;
    }

    tEntry* First() const { return mpFirst; }
    int32_t Size() const { return mSize; }

private:
    tEntry* Slot(int32_t i) const { return reinterpret_cast<tEntry*>(mpSlots + mSlotBytes * size_t(i)); }

    // Column 0 or less is the key and column 1 the first value. An entry too short for the column
    // is sorted by a default atom: with two values, column 3 gives t_atom{}.
    static t_atom SortAtom(const tEntry* e, int32_t column)
    {
        if (column <= 0)
            return e->key;
        return column <= e->count ? e->atoms[column - 1] : t_atom{};
    }

    // True when a goes strictly before b in ascending order.
    static bool Before(const t_atom& a, const t_atom& b)
    {
        // Atoms of different types are ordered by type number, the larger one first. Two atoms of
        // one type that is neither float nor symbol count as equal.
        if (a.type != b.type)
            return a.type > b.type;
        if (a.type == kAtomFloat)
            return a.w.f < b.w.f;
        if (a.type == kAtomSymbol)
            return std::strcmp(a.w.s.text ? a.w.s.text : "", b.w.s.text ? b.w.s.text : "") < 0;
        return false;
    }

    // Sorts by relinking, without moving any slot, so pointers to entries stay good. The recursion
    // halves the list each time, so its depth grows only with the logarithm of the size.
    static tEntry* MergeSort(tEntry* list, int32_t column, bool descending)
    {
        if (!list || !list->next)
            return list;
        tEntry* slow = list;
        // The fast pointer moves two entries for each one of the slow pointer, which ends on the
        // last entry of the left half. Five entries split into three and two, and two entries into
        // one and one.
        for (tEntry* fast = list->next; fast && fast->next; fast = fast->next->next)
            slow = slow->next;
        tEntry* right = slow->next;
        slow->next = nullptr;
        tEntry* a = MergeSort(list, column, descending);
        tEntry* b = MergeSort(right, column, descending);
        tEntry head{};
        tEntry* tail = &head;
        while (a && b)
        {
            const t_atom x = SortAtom(a, column);
            const t_atom y = SortAtom(b, column);
            // The right-hand entry goes first only when strictly before: equal entries keep
            // their order.
            const bool takeB = descending ? Before(x, y) : Before(y, x);
            // A reference to whichever list is taken from, so that advancing it below moves a or b
            // itself.
            tEntry*& from = takeB ? b : a;
            tail->next = from;
            tail = from;
            from = from->next;
        }
        tail->next = a ? a : b;
        return head.next;
    }

    PooledHashMap mMap;
    unsigned char* mpSlots = nullptr;
    // Distance from one slot to the next: the record plus room for mMaxAtoms atoms.
    size_t mSlotBytes = 0;
    tEntry* mpFree = nullptr;
    tEntry* mpFirst = nullptr;
    tEntry* mpLast = nullptr;
    int32_t mCapacity = 0;
    int32_t mMaxAtoms = 1;
    int32_t mSize = 0;
    // Last serial given out. CollDump compares serials to notice a slot that was freed or reused.
    uint32_t mSerial = 0;
};

// ---- "coll" ----------------------------------------------------------------------------------

struct tColl : t_object
{
    t_symbol name;
    cCollection* collection; // "ZoPd/Collection"
    t_outlet* values;
    t_outlet* key;
};

t_symbol HashC() { return InternSymbol("#C"); }

bool HasText(t_symbol s) { return s.text && s.text[0]; }

bool IsComma(const t_atom& a)
{
    return a.type == kAtomComma || (a.type == kAtomSymbol && a.w.s.text && std::strcmp(a.w.s.text, ",") == 0);
}

// Reads an optional name, capacity and number of values per entry, then initial content after a
// ":". For "notes 16 4 : 1 60 64 , 2 62" the name is notes, the capacity 16, the room 4 values,
// and keys 1 and 2 are filled. Later symbols and floats before the ":" are ignored.
tColl* NewColl(t_symbol, int argc, t_atom* argv)
{
    t_symbol name = gSymEmpty;
    int32_t capacity = 0;
    int32_t maxAtoms = 1;
    int floats = 0;
    int content = argc; // the first atom of the initial content
    for (int i = 0; i < argc; ++i)
    {
        const t_atom& a = argv[i];
        if (a.type == kAtomSymbol && a.w.s.text && std::strcmp(a.w.s.text, ":") == 0)
        {
            content = i + 1;
            break;
        }
        if (a.type == kAtomSymbol && !HasText(name))
            name = a.w.s;
        else if (a.type == kAtomFloat && floats++ == 0)
            capacity = FloatToInt(a.w.f) < 0 ? 0 : FloatToInt(a.w.f);
        else if (a.type == kAtomFloat && floats == 2)
            maxAtoms = FloatToInt(a.w.f) > 0 ? FloatToInt(a.w.f) : 1;
    }
    // Names are unique among colls: a second one of the same name is not created.
    if (HasText(name) && FindReceiverOfClass(name, gCollClass))
        return nullptr;

    // The initial content: pieces between commas, each a key and its values.
    int pieces = 0;
    // This first pass only measures, because the sizes cannot grow after Init. In ": 1 60 64 , 2
    // 62" it counts two pieces, the longer with two values, and raises the capacity and the room
    // per entry if they are smaller.
    for (int start = content; start < argc;)
    {
        int end = start;
        while (end < argc && !IsComma(argv[end]))
            ++end;
        ++pieces;
        if (end - start - 1 > maxAtoms)
            maxAtoms = end - start - 1;
        start = end + 1;
    }
    if (pieces > capacity)
        capacity = pieces;

    auto* x = static_cast<tColl*>(NewReceiver(gCollClass));
    if (!x)
        return nullptr;
    void* memory = PdAlloc(sizeof(cCollection), "ZoPd/Collection");
    if (!memory)
    {
        FreeReceiver(x);
        return nullptr;
    }
    // Stored in the object before Init runs, so that FreeColl can destroy the collection if Init
    // fails.
    x->collection = new (memory) cCollection();
    if (!x->collection->Init(capacity, maxAtoms))
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->values = NewOutlet(x, gSymList);
    x->key = NewOutlet(x, InternSymbol("float or symbol"));
    for (int start = content; start < argc;)
    {
        int end = start;
        while (end < argc && !IsComma(argv[end]))
            ++end;
        // A piece needs a key and at least one value; a lone key or an empty piece is skipped. If
        // a key comes twice, the later values win.
        if (end - start >= 2)
            x->collection->Set(argv[start], end - start - 1, argv + start + 1);
        start = end + 1;
    }
    x->name = name;
    if (HasText(name))
        BindReceiver(x, name);
    // Only one coll at a time holds "#C", so the binding is taken from the previous holder first.
    if (t_receiver* previous = FindReceiverOfClass(HashC(), gCollClass))
        UnbindReceiver(previous, HashC());
    BindReceiver(x, HashC());
    return x;
}

void FreeColl(t_receiver* r)
{
    auto* x = static_cast<tColl*>(r);
    if (HasText(x->name))
        UnbindReceiver(x, x->name);
    // Its "#C" binding, when a later coll has not taken it over (it may be deleted by now).
    UnbindReceiver(x, HashC());
    if (x->collection)
    {
        // The collection was built by placement new in memory from PdAlloc, so its destructor is
        // called by hand before the memory is returned.
        x->collection->~cCollection();
        PdFree(x->collection, sizeof(cCollection));
    }
}

// The entry's values as a list, sent from a copy so that a change during the output does not
// reach the receivers still to come.
void OutletValues(t_outlet* out, const tEntry* e)
{
    cAtomBuffer copy(e->count);
    if (!copy.atoms)
        return;
    copy.Put(0, e->count, e->atoms);
    OutletList(out, copy.count, copy.atoms);
}

void OutletKey(t_outlet* out, const t_atom& key)
{
    if (key.type == kAtomFloat)
        OutletFloat(out, key.w.f);
    else
        OutletSymbol(out, key.w.s);
}

// Sends the key first, then the values. The key is copied because its output may delete the entry,
// and the second lookup by key means that values changed in the meantime are sent in their new
// form.
void CollOutputEntry(tColl* x, const t_atom& key)
{
    const tEntry* e = x->collection->Find(key);
    if (!e)
        return;
    const t_atom k = e->key;
    OutletKey(x->key, k);
    // The key's output may have changed the coll.
    if ((e = x->collection->Find(k)) != nullptr)
        OutletValues(x->values, e);
}

void CollFloat(t_receiver* r, float f) { CollOutputEntry(static_cast<tColl*>(r), FloatAtom(f)); }
void CollSymbol(t_receiver* r, t_symbol s) { CollOutputEntry(static_cast<tColl*>(r), SymbolAtom(s)); }

// One atom is a query, two or more store: "5" outputs entry 5 and "5 60 64" sets it to 60 64. An
// empty list does nothing.
void CollList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tColl*>(r);
    if (argc == 1)
        CollOutputEntry(x, argv[0]);
    else if (argc >= 2)
        x->collection->Set(argv[0], argc - 1, argv + 1);
}

void Delete(cCollection* c, int argc, const t_atom* argv)
{
    if (c && argc == 1)
        c->Remove(argv[0]);
}

// Without arguments sends the number of entries, with one the number of values under that key. An
// unknown key sends nothing, not 0.
void Length(cCollection* c, t_outlet* out, int argc, const t_atom* argv)
{
    if (!c)
        return;
    if (argc == 0)
        OutletFloat(out, float(c->Size()));
    else if (argc == 1)
    {
        if (const tEntry* e = c->Find(argv[0]))
            OutletFloat(out, float(e->count));
    }
}

// Takes a key and a position counted from 1. If entry 5 holds 60 64, "nth 5 2" sends 64; a
// position outside the entry sends nothing.
void Nth(cCollection* c, t_outlet* out, int argc, const t_atom* argv)
{
    if (!c || argc != 2)
        return;
    const tEntry* e = c->Find(argv[0]);
    const int32_t n = AtomGetInt(&argv[1]);
    if (!e || n < 1 || n > e->count)
        return;
    t_atom value = e->atoms[n - 1];
    OutletList(out, 1, &value);
}

void CollDelete(tColl* x, t_symbol, int argc, t_atom* argv) { Delete(x->collection, argc, argv); }
void CollLength(tColl* x, t_symbol, int argc, t_atom* argv) { Length(x->collection, x->values, argc, argv); }
void CollNth(tColl* x, t_symbol, int argc, t_atom* argv) { Nth(x->collection, x->values, argc, argv); }
void CollClear(tColl* x) { x->collection->Clear(); }

// Just the word "down" reverses the order; any other or missing direction sorts ascending.
void CollSort(tColl* x, float column, t_symbol direction)
{
    x->collection->Sort(FloatToInt(column), direction.text && std::strcmp(direction.text, "down") == 0);
}

// Visits the entries present when the dump began, in their order then, skipping those deleted
// (or deleted and reused) since: the outputs may change the same coll.
void CollDump(tColl* x)
{
    cCollection* c = x->collection;
    const int32_t n = c->Size();
    if (n == 0)
        return;
    struct tVisit
    {
        tEntry* entry;
        uint32_t serial;
    };
    // The list of visits lives apart from the entry order, which the outputs may relink at any
    // time. The slots themselves stay allocated while the collection lives, so a noted pointer can
    // still be read after a Remove.
    auto* visits = static_cast<tVisit*>(PdAlloc(sizeof(tVisit) * size_t(n), "ZoPd/CollectionDump"));
    if (!visits)
        return;
    int32_t i = 0;
    for (tEntry* e = c->First(); e && i < n; e = e->next)
        visits[i++] = {e, e->serial};
    for (int32_t k = 0; k < i; ++k)
    {
        tEntry* e = visits[k].entry;
        // A removed entry has serial 0 and a reused slot a new number, so either one differs from
        // the serial noted.
        if (e->serial != visits[k].serial)
            continue;
        const t_atom key = e->key;
        OutletKey(x->key, key);
        // Checked again because sending the key may have removed this very entry.
        if (e->serial == visits[k].serial)
            OutletValues(x->values, e);
    }
    PdFree(visits, sizeof(tVisit) * size_t(n));
}

// ---- "collread" and "collwrite" --------------------------------------------------------------

struct tCollRef : t_object
{
    t_symbol name;
    t_outlet* out;
};

// Null while no coll has the name; the callers then do nothing.
cCollection* Named(const tCollRef* x)
{
    auto* coll = static_cast<tColl*>(FindReceiverOfClass(x->name, gCollClass));
    return coll ? coll->collection : nullptr;
}

tCollRef* NewCollRef(t_class* cls, t_symbol name)
{
    auto* x = static_cast<tCollRef*>(NewReceiver(cls));
    if (!x)
        return nullptr;
    x->name = name;
    // Only "collread" gets an outlet, so the code behind "collwrite" must not use out.
    if (cls == gCollReadClass)
        x->out = NewOutlet(x, gSymList);
    return x;
}

tCollRef* NewCollRead(t_symbol name) { return NewCollRef(gCollReadClass, name); }
tCollRef* NewCollWrite(t_symbol name) { return NewCollRef(gCollWriteClass, name); }

void CollReadKey(tCollRef* x, const t_atom& key)
{
    if (cCollection* c = Named(x))
        if (const tEntry* e = c->Find(key))
            OutletValues(x->out, e);
}

void CollReadFloat(t_receiver* r, float f) { CollReadKey(static_cast<tCollRef*>(r), FloatAtom(f)); }
void CollReadSymbol(t_receiver* r, t_symbol s) { CollReadKey(static_cast<tCollRef*>(r), SymbolAtom(s)); }
void CollReadLength(tCollRef* x, t_symbol, int argc, t_atom* argv) { Length(Named(x), x->out, argc, argv); }
void CollReadNth(tCollRef* x, t_symbol, int argc, t_atom* argv) { Nth(Named(x), x->out, argc, argv); }
void CollRefSet(tCollRef* x, t_symbol name) { x->name = name; }

// Unlike a list sent to "coll", a single atom here stores an entry without values rather than
// asking for one.
void CollWriteList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    if (cCollection* c = Named(static_cast<tCollRef*>(r)); c && argc > 0)
        c->Set(argv[0], argc - 1, argv + 1);
}

void CollWriteDelete(tCollRef* x, t_symbol, int argc, t_atom* argv) { Delete(Named(x), argc, argv); }
void CollWriteClear(tCollRef* x)
{
    if (cCollection* c = Named(x))
        c->Clear();
}

} // namespace

bool SetupCollections()
{
    const std::initializer_list<int32_t> all = {kArgAll};
    gCollClass = NewObjectClass(InternSymbol("coll"), Method<&NewColl>(), FreeColl, sizeof(tColl), 0, all);
    gCollReadClass = NewObjectClass(InternSymbol("collread"), Method<&NewCollRead>(), nullptr, sizeof(tCollRef), 0,
                              {kArgOptionalSymbol});
    gCollWriteClass = NewObjectClass(InternSymbol("collwrite"), Method<&NewCollWrite>(), nullptr, sizeof(tCollRef), 0,
                               {kArgOptionalSymbol});
    if (!gCollClass || !gCollReadClass || !gCollWriteClass)
        return false;
    const t_symbol del = InternSymbol("delete");
    const t_symbol length = InternSymbol("length");
    const t_symbol nth = InternSymbol("nth");
    const t_symbol clear = InternSymbol("clear");
    const t_symbol set = InternSymbol("set");
    bool ok = SetFloatMethod(gCollClass, CollFloat) && SetSymbolMethod(gCollClass, CollSymbol) &&
              SetListMethod(gCollClass, CollList);
    // The call stands before "&& ok", so each later registration is still tried after an earlier
    // one has failed.
    ok = AddMethod(gCollClass, Method<&CollDelete>(), del, all) && ok;
    ok = AddMethod(gCollClass, Method<&CollLength>(), length, all) && ok;
    ok = AddMethod(gCollClass, Method<&CollClear>(), clear) && ok;
    ok = AddMethod(gCollClass, Method<&CollNth>(), nth, all) && ok;
    ok = AddMethod(gCollClass, Method<&CollDump>(), InternSymbol("dump")) && ok;
    ok = AddMethod(gCollClass, Method<&CollSort>(), InternSymbol("sort"), {kArgOptionalFloat, kArgOptionalSymbol}) &&
         ok;
    ok = SetFloatMethod(gCollReadClass, CollReadFloat) && SetSymbolMethod(gCollReadClass, CollReadSymbol) && ok;
    ok = AddMethod(gCollReadClass, Method<&CollReadLength>(), length, all) && ok;
    ok = AddMethod(gCollReadClass, Method<&CollReadNth>(), nth, all) && ok;
    ok = AddMethod(gCollReadClass, Method<&CollRefSet>(), set, {kAtomSymbol}) && ok;
    ok = SetListMethod(gCollWriteClass, CollWriteList) && ok;
    ok = AddMethod(gCollWriteClass, Method<&CollWriteDelete>(), del, all) && ok;
    ok = AddMethod(gCollWriteClass, Method<&CollWriteClear>(), clear) && ok;
    ok = AddMethod(gCollWriteClass, Method<&CollRefSet>(), set, {kAtomSymbol}) && ok;
    return ok;
}

} // namespace ZoPd
