// "trixie": the music track store as a patch object. "use <resource>" appends the tracks of a
// track document; "read <track> shuffler|rhythm" sends that kind's entry count, and
// "read <track> <kind> <entry>" (a name or an index from 0) sends each attribute list of the
// entry out of the left outlet, then a bang out of the right one.
#include "audio/game/sound/patchobjects/GamePatchObjects.h"
#include "audio/game/sound/patchobjects/TrackStore.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/system/StringEquals.h"

#include <new>

namespace Sound
{

namespace
{

using namespace ZoPd;

constexpr const char* kTrixieTag = "ZoPd/Trixie";

t_class* gTrixieClass = nullptr;

// Holds the members that need constructors and destructors, so that tTrixie adds nothing but plain
// pointers. NewTrixie builds it and FreeTrixie destroys it.
struct TrixieStore
{
    Zo::ResourceKey key{};
    t_object* owner = nullptr;
    std::string name;
    std::vector<Track> tracks;
};

struct tTrixie : t_object
{
    TrixieStore* store;
    t_outlet* lists;
    t_outlet* done;
};

// The callback that TrixieUse hands to ReadDocument. The context is the store passed beside it, so
// both places must agree on its type.
bool ReadTracks(ZoText::IXmlReader& reader, void* context)
{
    return ReadTrackDocument(reader, static_cast<TrixieStore*>(context)->tracks);
}

void TrixieUse(tTrixie* x, t_symbol name)
{
    Zo::ResourceKey key;
    if (!ParseDocumentKey(name.text, key))
        return;
    // The key and name are replaced while the tracks are appended: after two documents the store
    // names the second and keeps the tracks read from both. A name that gives no key has already
    // returned and changes nothing.
    TrixieStore* s = x->store;
    s->key = key;
    s->name = DocumentName(key);
    ReadDocument(key, "trixie", &ReadTracks, s);
}

tTrixie* NewTrixie(t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tTrixie*>(NewReceiver(gTrixieClass));
    if (!x)
        return nullptr;
    void* block = PdAlloc(sizeof(TrixieStore), kTrixieTag);
    if (!block)
    {
        FreeReceiver(x);
        return nullptr;
    }
    // PdAlloc gives raw memory, so the constructor is run in place here and FreeTrixie has to call
    // the destructor itself.
    x->store = new (block) TrixieStore;
    x->store->owner = x;
    x->lists = NewOutlet(x, gSymList);
    x->done = NewOutlet(x, gSymBang);
    // This has to wait until the store exists, because TrixieUse writes through x->store. A single
    // symbol works like a "use" message; other argument lists are ignored.
    if (argc == 1 && argv[0].type == kAtomSymbol)
        TrixieUse(x, argv[0].w.s);
    return x;
}

void TrixieRead(tTrixie* x, t_symbol, int argc, t_atom* argv)
{
    if (argc < 2 || argv[0].type != kAtomSymbol || argv[1].type != kAtomSymbol)
        return;
    const Track* track = nullptr;
    // The first match wins, so of two tracks with the same name only the one read earlier can be
    // reached.
    for (const Track& t : x->store->tracks)
        if (Zo::StdC::StringEquals(t.mName, argv[0].w.s.text))
        {
            track = &t;
            break;
        }
    if (!track)
        return;
    const t_symbol kind = argv[1].w.s;
    const std::vector<TrackEntry>* entries = SameSymbol(kind, InternSymbol("shuffler")) ? &track->mShufflers
                                             : SameSymbol(kind, InternSymbol("rhythm")) ? &track->mRhythms
                                                                                         : nullptr;
    if (!entries)
        return;
    if (argc == 2)
    {
        OutletFloat(x->lists, float(entries->size()));
        return;
    }
    const t_atom& which = argv[2];
    if (which.type != kAtomSymbol && which.type != kAtomFloat)
        return;
    // An index is compared as a float: 1 picks the second entry, while 1.5, -1 or a number past
    // the end matches nothing and sends neither lists nor a bang.
    for (size_t index = 0; index < entries->size(); ++index)
    {
        const TrackEntry& entry = (*entries)[index];
        const bool selected = which.type == kAtomSymbol ? Zo::StdC::StringEquals(entry.mName, which.w.s.text)
                                                        : float(index) == which.w.f;
        if (!selected)
            continue;
        // Copies: a receiver may send "use" back to this object while the lists go out.
        const std::vector<AtomList> lists = entry.mAttributes;
        for (AtomList list : lists)
            OutletList(x->lists, int(list.size()), list.data());
        // The bang follows the last list and so marks the end of the entry; an entry without
        // attributes sends the bang alone.
        OutletBang(x->done);
        return;
    }
}

void FreeTrixie(t_receiver* r)
{
    auto* x = static_cast<tTrixie*>(r);
    if (!x->store)
        return;
    x->store->~TrixieStore();
    PdFree(x->store, sizeof(TrixieStore));
    x->store = nullptr;
}

} // namespace

bool SetupTrixie()
{
    gTrixieClass = NewClass(InternSymbol("trixie"), Method<&NewTrixie>(), FreeTrixie, sizeof(tTrixie), 0, {kArgAll});
    if (!gTrixieClass)
        return false;
    bool ok = AddMethod(gTrixieClass, Method<&TrixieRead>(), InternSymbol("read"), {kArgAll});
    // AddMethod stands before "&& ok" so that "use" is still registered when "read" failed.
    ok = AddMethod(gTrixieClass, Method<&TrixieUse>(), InternSymbol("use"), {kAtomSymbol}) && ok;
    return ok;
}

} // namespace Sound
