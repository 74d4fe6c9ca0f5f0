/*
 * Keeps the running patch instances in two indexes at once: a map from id to Entry, and a second
 * map that holds a circular list for each patch name. OpenPatch evaluates a patch text, and the
 * canvas made by it calls back through the installed hook into RegisterInstance; the patch name
 * travels there in mOpeningName and the new id travels back to CreateInstance in mCurrentId.
 * Destruction takes an entry out of both indexes first and leaves the freeing to ReleaseEntry.
 * InitInstanceManager has to come first, since RegisterInstance refuses while the instance map has
 * no buckets.
 */
#include "audio/patches/InstanceManager.h"

#include "audio/patches/AssetManager.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/CallbackPool.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Instance.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <new>

namespace ZoPd {

// One instance and its links: its place in the list of its patch (circular, with the list's
// sentinel), found by id through the instance map.
struct InstanceManager::Links
{
    Links* next;
    Links* previous;
};

struct InstanceManager::Entry : Links
{
    int32_t id = -1;
    Instance instance;
    // Destroyed while a walk is under way: freed when it ends.
    struct Held : t_heldrelease
    {
        // The record lives inside the entry it will free, so putting a release off needs no
        // allocation that could fail. ReleaseEntry gets nothing but the record, hence the manager
        // and entry pointers in it.
        InstanceManager* manager;
        Entry* entry;
    } held{};
};

namespace {

constexpr const char* kPoolTag = "ZoPd/InstanceManager";
constexpr const char* kPatchMapTag = "ZoPd/PatchMap";
constexpr const char* kInstanceMapTag = "ZoPd/InstanceMap";

// The hooks get no context argument, so they find their manager here; while it is null they answer
// null.
InstanceManager* gManager = nullptr;

using Entry = InstanceManager::Entry;
using Links = InstanceManager::Links;

// Valid for list members only: a list's sentinel is a bare Links with no Entry around it, so walks
// must stop before casting it.
Entry* EntryOf(Links* l) { return static_cast<Entry*>(l); }

// Needs no list argument, because the sentinel is a node like the others. The node ends up linked
// to itself, so unlinking it once more changes nothing.
void Unlink(Links* e)
{
    e->previous->next = e->next;
    e->next->previous = e->previous;
    e->next = e->previous = e;
}

// Inserts just before the sentinel, which is the tail of the circle. A list holding A becomes A,
// B, and a walk from list->next meets the instances in creation order.
void Append(Links* list, Links* e)
{
    e->previous = list->previous;
    e->next = list;
    list->previous->next = e;
    list->previous = e;
}

Instance* RegisterHook(t_canvas* canvas) { return gManager ? gManager->RegisterInstance(canvas) : nullptr; }

t_receiver* OpenHook(t_symbol name, int argc, t_atom* argv)
{
    return gManager ? gManager->OpenPatch(name, argc, argv) : nullptr;
}

int32_t DeliverPause(CallbackEntry* entry)
{
    // The canvas is read at delivery, not when the pause was asked for, so an instance that has
    // none by then is passed over.
    auto* instance = static_cast<Instance*>(entry->owner);
    if (instance->canvas)
        PauseCanvas(instance->canvas, entry->payload.w.f);
    return kCallbackDone;
}

} // namespace

// ---- instances -------------------------------------------------------------------------------

void FreeGroupRecord(GroupRecord* group)
{
    if (!group)
        return;
    PdFree(group->members, size_t(group->count) * sizeof(t_symbol));
    PdFree(group, sizeof(GroupRecord));
}

void FreeInstance(Instance* instance)
{
    // The canvas goes first, while the groups and the registry its objects share still exist.
    // Callbacks are removed after it, which also catches those queued for this instance while its
    // objects were being freed.
    if (instance->canvas)
        FreeReceiver(instance->canvas); // clears instance->canvas
    instance->canvas = nullptr;
    for (auto& [name, group] : instance->groups)
        FreeGroupRecord(group);
    instance->groups.clear();
    RemoveCallbacksOf(instance);
    instance->events.Release();
}

bool PauseInstance(Instance* instance, int32_t flag)
{
    // Making the instance the owner of the callback is what lets FreeInstance drop a pause that is
    // still queued.
    CallbackEntry* e = AddCallback(instance, DeliverPause);
    if (!e)
        return false;
    e->payload = FloatAtom(static_cast<float>(flag));
    return true;
}

// ---- the manager -----------------------------------------------------------------------------

bool InstanceManager::InitInstanceManager(uint32_t capacity, Zo::ICoreAllocator* allocator,
                                          Zo::ICoreAllocator* overflow, AssetManager* assets)
{
    // Must run before the allocators below are replaced, because Release gives the old block back
    // through the old mpAllocator.
    Release();
    if (!allocator)
        return false;
    mpAllocator = allocator;
    mpOverflow = overflow ? overflow : allocator;
    mpAssets = assets;
    if (capacity)
    {
        const size_t bytes = Zo::StdC::FixedPool::ItemSize(sizeof(Entry), alignof(Entry)) * capacity;
        mpBlock = allocator->Alloc(bytes, kPoolTag, 0);
        if (!mpBlock)
            return false;
        mpBlockEnd = static_cast<char*>(mpBlock) + bytes;
        mPool.Init(mpBlock, bytes, sizeof(Entry), alignof(Entry));
    }
    return mPatchMap.Init(capacity, kPatchMapTag, allocator, overflow) &&
           mInstanceMap.Init(capacity, kInstanceMapTag, allocator, overflow);
}

void InstanceManager::Release()
{
    // Instances go before the maps and the block: DestroyInstance finds them through the map, and
    // pooled entries lie in the block. A bucket count of 0 means the map is not set up.
    if (mInstanceMap.GetBucketCount())
        DestroyAllInstances();
    // A list that loses its last instance stays in the patch map for reuse, so the sentinels are
    // freed here.
    while (PooledHashMap::Entry* e = mPatchMap.First())
    {
        PdFree(e->value, sizeof(Links));
        mPatchMap.Erase(e);
    }
    mPatchMap.Release();
    mInstanceMap.Release();
    if (mpBlock)
        mpAllocator->Free(mpBlock, size_t(mpBlockEnd - static_cast<char*>(mpBlock)));
    mpBlock = nullptr;
    mpBlockEnd = nullptr;
    mPool = Zo::StdC::FixedPool();
    mNextId = 0;
    mCurrentId = -1;
}

InstanceManager::~InstanceManager()
{
    Release();
    // Destroying a manager that is not the installed one leaves the hooks alone.
    if (gManager == this)
        Install(nullptr);
}

void InstanceManager::Install(InstanceManager* manager)
{
    gManager = manager;
    SetRegisterInstanceFunction(manager ? RegisterHook : nullptr);
    SetOpenPatchFunction(manager ? OpenHook : nullptr);
}

InstanceManager::Entry* InstanceManager::NewEntry()
{
    void* memory = mPool.Allocate();
    if (!memory && mpOverflow)
        memory = mpOverflow->Alloc(sizeof(Entry), kPoolTag, 0);
    return memory ? new (memory) Entry{} : nullptr;
}

void InstanceManager::FreeEntry(Entry* e)
{
    // The destructor comes first, while the memory is still owned. The address then decides where
    // the memory goes: inside mpBlock up to mpBlockEnd it returns to the pool, otherwise to the
    // overflow allocator with the size NewEntry asked for.
    e->~Entry();
    if (mpBlock && reinterpret_cast<char*>(e) >= static_cast<char*>(mpBlock) && reinterpret_cast<char*>(e) < mpBlockEnd)
        mPool.Free(e);
    else
        mpOverflow->Free(e, sizeof(Entry));
}

InstanceManager::Links* InstanceManager::PatchList(uint32_t nameHash, bool create)
{
    if (PooledHashMap::Entry* e = mPatchMap.Find(nameHash))
        return static_cast<Links*>(e->value);
    if (!create)
        return nullptr;
    auto* list = static_cast<Links*>(PdAlloc(sizeof(Links), kPatchMapTag));
    if (!list)
        return nullptr;
    // A sentinel linked to itself is the empty list, the state that the loops over a list test
    // for.
    list->next = list->previous = list;
    if (!mPatchMap.InsertUnique(nameHash, list))
    {
        PdFree(list, sizeof(Links));
        return nullptr;
    }
    return list;
}

t_symbol InstanceManager::CurrentDirectory() const
{
    t_canvas* canvas = AsCanvas(GetCurrentCanvas());
    return canvas ? GetCanvasDirectory(canvas) : gSymEmpty;
}

t_canvas* InstanceManager::OpenPatch(t_symbol name, int argc, const t_atom* argv)
{
    if (!mpAssets)
        return nullptr;
    const char* text = nullptr;
    uint32_t length = 0;
    if (!mpAssets->LookupPatchText(CurrentDirectory(), name, mpAssets->TypePd(), &text, &length))
        return nullptr;
    SetCanvasName(name);
    SetCanvasArgs(argc, argv);
    // The instance is listed under the name it was opened by, whatever the text names its canvas.
    const t_symbol outer = mOpeningName;
    // The outer name is restored after the evaluation because opens nest: an unknown object name
    // in this text can open a further patch through OpenHook before this call is done.
    mOpeningName = name;
    t_canvas* canvas = AsCanvas(EvaluateText(text, length));
    mOpeningName = outer;
    SetCanvasName(gSymEmpty);
    SetCanvasArgs(0, nullptr);
    mpAssets->ReleasePatchText(text);
    return canvas;
}

bool InstanceManager::CreateInstance(t_symbol name, int32_t* id)
{
    // Cleared before the open, so that afterwards it holds either an id handed out by
    // RegisterInstance during the open or still -1.
    mCurrentId = -1;
    t_canvas* canvas = OpenPatch(name, 0, nullptr);
    *id = mCurrentId;
    mCurrentId = -1;
    if (*id != -1 && canvas && canvas->instance && canvas->instance->id == *id)
        return true;
    // A text that made no canvas of its own instance: nothing of it may stay behind.
    if (canvas && !canvas->instance)
        FreeReceiver(canvas);
    if (*id != -1 && !canvas)
        DestroyInstance(*id);
    *id = -1;
    return false;
}

Instance* InstanceManager::RegisterInstance(t_canvas* canvas)
{
    if (!mInstanceMap.GetBucketCount())
        return nullptr;
    // The id is taken up front and given back on failure, so a failed registration leaves no gap:
    // from a next id of 4 the counter goes to 5 and back to 4, and the next instance gets 4.
    mCurrentId = mNextId++;
    Entry* e = NewEntry();
    const t_symbol patch = mOpeningName.text ? mOpeningName : canvas->name;
    Links* list = e ? PatchList(patch.hash, true) : nullptr;
    if (!list || !e->instance.events.Init(0, GetPdAllocator(), GetPdAllocator()) ||
        !mInstanceMap.InsertUnique(static_cast<uint32_t>(mCurrentId), e))
    {
        if (e)
            FreeEntry(e);
        --mNextId;
        mCurrentId = -1;
        return nullptr;
    }
    e->id = mCurrentId;
    e->instance.id = mCurrentId;
    e->instance.canvas = canvas;
    e->instance.busy = 1;
    // Linking comes last, so the failure path above can free the entry without unlinking it.
    Append(list, e);
    return &e->instance;
}

Instance* InstanceManager::FindInstance(int32_t id) const
{
    PooledHashMap::Entry* e = mInstanceMap.Find(static_cast<uint32_t>(id));
    return e ? &static_cast<Entry*>(e->value)->instance : nullptr;
}

bool InstanceManager::DestroyInstance(int32_t id)
{
    PooledHashMap::Entry* found = mInstanceMap.Find(static_cast<uint32_t>(id));
    if (!found)
        return false;
    auto* e = static_cast<Entry*>(found->value);
    // Leaving both indexes at once hides the instance from FindInstance and the list walks even if
    // its memory stays a while. It also shrinks the map and the list, which is what ends the loops
    // that destroy until nothing is left.
    Unlink(e);
    mInstanceMap.Erase(found);
    // The host may destroy an instance from inside a call its patch makes (a voice started or
    // stopped, a bundle loaded meanwhile): its canvas leaves every name now, and the instance
    // and canvas are freed when the walks under way end.
    if (AreWalksUnderWay() && e->instance.canvas)
        RetireObject(e->instance.canvas);
    e->held.release = ReleaseEntry;
    e->held.manager = this;
    e->held.entry = e;
    ReleaseWhenWalksEnd(&e->held);
    return true;
}

void InstanceManager::ReleaseEntry(t_heldrelease* record)
{
    auto* held = static_cast<Entry::Held*>(record);
    Entry* e = held->entry;
    // The record lies inside the entry, so nothing of it may be touched once FreeEntry has run.
    FreeInstance(&e->instance);
    held->manager->FreeEntry(e);
}

bool InstanceManager::DestroyAllInstances()
{
    while (PooledHashMap::Entry* e = mInstanceMap.First())
        DestroyInstance(static_cast<Entry*>(e->value)->id);
    return true;
}

void InstanceManager::DestroyInstancesOfPatch(t_symbol name)
{
    Links* list = PatchList(name.hash, false);
    while (list && list->next != list)
        DestroyInstance(EntryOf(list->next)->id);
}

void InstanceManager::ReloadInstancesOfPatch(t_symbol name)
{
    Links* list = PatchList(name.hash, false);
    if (!list)
        return;
    const int32_t next = mNextId;
    // The old entries move over to a local sentinel, and the patch's own list is left empty.
    // Reopened instances are appended to that list, so this loop cannot meet them and reload them
    // again.
    Links local{};
    local.next = local.previous = &local;
    if (list->next != list)
    {
        local.next = list->next;
        local.previous = list->previous;
        local.next->previous = &local;
        local.previous->next = &local;
        list->next = list->previous = list;
    }
    while (local.next != &local)
    {
        const int32_t id = EntryOf(local.next)->id;
        DestroyInstance(id);
        // RegisterInstance takes its id from mNextId, so the counter is set to the id being
        // replaced. With instances 2 and 5 and a next id of 7, the texts are reopened as 2 and 5,
        // and the counter then returns to 7.
        mNextId = id;
        mCurrentId = -1;
        t_canvas* canvas = OpenPatch(name, 0, nullptr);
        if (canvas && !canvas->instance)
            FreeReceiver(canvas);
        mCurrentId = -1;
    }
    mNextId = next;
}

uint32_t InstanceManager::GetInstancesOfPatch(t_symbol name, int32_t* ids, uint32_t capacity) const
{
    PooledHashMap::Entry* found = mPatchMap.Find(name.hash);
    uint32_t n = 0;
    if (found)
    {
        auto* list = static_cast<Links*>(found->value);
        // Counting goes on past capacity without writing: three instances and a capacity of 2
        // store two ids and return 3, which tells the caller how large the array has to be.
        for (Links* e = list->next; e != list; e = e->next, ++n)
            if (n < capacity)
                ids[n] = EntryOf(e)->id;
    }
    return n;
}

} // namespace ZoPd
