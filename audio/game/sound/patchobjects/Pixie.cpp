// "pixie": the preset store as a patch object. "use <resource>" appends the slots of a preset
// document; "read <slot>" sends the slot's parameter lists out of the left outlet and a bang out
// of the right one, "read <slot a> <slot b> <weight>" the lists blended from a to b, and a
// fractional slot number blends that slot with the next one by the fraction.
#include "audio/game/sound/patchobjects/GamePatchObjects.h"
#include "audio/game/sound/patchobjects/PresetStore.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include <new>

namespace Sound
{

namespace
{

using namespace ZoPd;

constexpr const char* kPixieTag = "ZoPd/Pixie";

t_class* gPixieClass = nullptr;

struct PixieStore
{
    Zo::ResourceKey key{};
    t_object* owner = nullptr;
    std::string name;
    std::vector<PresetSlot> slots;
};

struct tPixie : t_object
{
    PixieStore* store;
    t_outlet* lists;
    t_outlet* done;
};

bool ReadSlots(ZoText::IXmlReader& reader, void* context)
{
    return ReadPresetDocument(reader, static_cast<PixieStore*>(context)->slots);
}

void PixieUse(tPixie* x, t_symbol name)
{
    Zo::ResourceKey key;
    if (!ParseDocumentKey(name.text, key))
        return;
    PixieStore* s = x->store;
    s->key = key;
    s->name = DocumentName(key);
    ReadDocument(key, "pixie", &ReadSlots, s);
}

tPixie* NewPixie(t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tPixie*>(NewReceiver(gPixieClass));
    if (!x)
        return nullptr;
    void* block = PdAlloc(sizeof(PixieStore), kPixieTag);
    if (!block)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->store = new (block) PixieStore;
    x->store->owner = x;
    x->lists = NewOutlet(x, gSymList);
    x->done = NewOutlet(x, gSymBang);
    if (argc == 1 && argv[0].type == kAtomSymbol)
        PixieUse(x, argv[0].w.s);
    return x;
}

void PixieRead(tPixie* x, t_symbol, int argc, t_atom* argv)
{
    PresetOutput out = ReadPresets(x->store->slots, argc, argv);
    for (AtomList& list : out.mLists)
        OutletList(x->lists, int(list.size()), list.data());
    if (out.mBang)
        OutletBang(x->done);
}

void FreePixie(t_receiver* r)
{
    auto* x = static_cast<tPixie*>(r);
    if (!x->store)
        return;
    x->store->~PixieStore();
    PdFree(x->store, sizeof(PixieStore));
    x->store = nullptr;
}

} // namespace

bool SetupPixie()
{
    gPixieClass = NewClass(InternSymbol("pixie"), Method<&NewPixie>(), FreePixie, sizeof(tPixie), 0, {kArgAll});
    if (!gPixieClass)
        return false;
    bool ok = AddMethod(gPixieClass, Method<&PixieRead>(), InternSymbol("read"), {kArgAll});
    ok = AddMethod(gPixieClass, Method<&PixieUse>(), InternSymbol("use"), {kAtomSymbol}) && ok;
    return ok;
}

} // namespace Sound
