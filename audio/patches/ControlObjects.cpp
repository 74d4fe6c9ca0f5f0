/*
 * Builds three box classes around two lookups: a control box turns its name into a voice-host
 * handle, and a group box files a member list in its instance under the name's hash, where a
 * groupsize box finds it. SetupControlObjects makes the classes and binds their methods, and the
 * constructors need the class pointers it stores. A group's members pass through SetMembers, which
 * collects them from the arguments or a record into a growing array and trims it, before NewGroup
 * enters the record in the instance's map. The group box owns that record, and FreeGroup takes it
 * out of the map before freeing it.
 */
#include "audio/patches/ControlObjects.h"

#include "audio/patches/AssetManager.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Instance.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/System.h"
#include "audio/patches/VoiceHost.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace ZoPd {

namespace {

constexpr const char* kGroupTag = "ZoPd/Group";

t_class* gControlClass = nullptr;
t_class* gGroupClass = nullptr;
t_class* gGroupSizeClass = nullptr;

// A null text and an empty one both count as no name, so Resolve asks the host about neither.
bool HasText(t_symbol s) { return s.text && s.text[0]; }

// ---- "control" -------------------------------------------------------------------------------

struct tControl : t_object
{
    t_symbol name;
    // Filled in by the host's ResolveControl; ControlAnything passes it on only while valid is
    // nonzero.
    uint32_t handle;
    uint8_t valid;
};

// Without a host or a name this leaves handle and valid as they were, which is why callers that
// change the name clear valid first.
void Resolve(tControl* x)
{
    VoiceHost* host = GetVoiceHost();
    if (host && HasText(x->name))
        x->valid = host->ResolveControl(x->name.hash, x->name.text, &x->handle);
}

tControl* NewControl(t_symbol name)
{
    auto* x = static_cast<tControl*>(NewReceiver(gControlClass));
    if (!x)
        return nullptr;
    x->name = name;
    x->valid = 0;
    Resolve(x);
    return x;
}

void ControlUse(tControl* x, t_symbol name)
{
    x->name = name;
    // The handle still belongs to the former name, so it must stop counting as valid before the
    // new name is tried.
    x->valid = 0;
    Resolve(x);
}

// Asks the host again for the same name, for instance when the name was not accepted or no host
// was there at creation.
void ControlReset(tControl* x) { Resolve(x); }

// The selector is the parameter and the single atom its value: "pitch 0.5" becomes
// SetVoiceFloat(handle, pitch, 0.5). Messages with no value or several are dropped, as are atoms
// that are neither float nor symbol.
void ControlAnything(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    auto* x = static_cast<tControl*>(r);
    VoiceHost* host = GetVoiceHost();
    if (argc != 1 || !x->valid || !host)
        return;
    if (argv[0].type == kAtomFloat)
        host->SetVoiceFloat(x->handle, selector, argv[0].w.f);
    else if (argv[0].type == kAtomSymbol)
        host->SetVoiceSymbol(x->handle, selector, argv[0].w.s);
}

// Shifts the arguments by one, so "set pitch 0.5" acts like "pitch 0.5". This also reaches
// parameters whose names are taken by methods, such as "use" or "reset". "set pitch" alone leaves
// argc at 0 and is dropped by ControlAnything.
void ControlSet(tControl* x, t_symbol, int argc, t_atom* argv)
{
    if (argc > 0 && argv[0].type == kAtomSymbol)
        ControlAnything(x, argv[0].w.s, argc - 1, argv + 1);
}

// ---- "group" ---------------------------------------------------------------------------------

struct tGroup : t_object
{
    t_outlet* outlet;
    t_symbol name;
    // Owned by this box; the instance's map holds the same pointer for lookups only.
    GroupRecord* group;
    Instance* instance;
};

// Capacity lives with the caller because the record keeps only a count. It goes 0, 4, 8, 16, so a
// fifth member grows the array from 4 to 8. If growing fails, the old array and capacity stay as
// they were for the caller to free.
bool AddMember(GroupRecord* g, t_symbol member, uint32_t* capacity)
{
    if (g->count == *capacity)
    {
        const uint32_t grown = *capacity ? *capacity * 2 : 4;
        void* members = PdRealloc(g->members, size_t(*capacity) * sizeof(t_symbol), size_t(grown) * sizeof(t_symbol),
                                  kGroupTag);
        if (!members)
            return false;
        g->members = static_cast<t_symbol*>(members);
        *capacity = grown;
    }
    g->members[g->count++] = member;
    return true;
}

// Trims the member array to its count, so that it is freed with the size FreeGroupRecord gives.
bool Trim(GroupRecord* g, uint32_t capacity)
{
    // Also covers an empty list, where both are 0 and there is no array to shrink.
    if (capacity == g->count)
        return true;
    void* members = PdRealloc(g->members, size_t(capacity) * sizeof(t_symbol), size_t(g->count) * sizeof(t_symbol),
                              kGroupTag);
    if (!members)
        return false;
    g->members = static_cast<t_symbol*>(members);
    return true;
}

// Members from a "grp" record: a u32 count, then that many NUL-terminated names, each of which
// must end inside the record.
bool ReadGroupRecord(GroupRecord* g, const char* data, uint32_t length, uint32_t* capacity)
{
    // Four bytes of count and at least one byte of names.
    if (length < 5)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // Assembled byte by byte, low byte first, so neither the alignment of data nor the machine's
    // byte order matters: 02 00 00 00 gives 2.
    const uint32_t count = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    const char* at = data + 4;
    const char* end = data + length;
    while (g->count < count && at < end)
    {
        // The search is bounded by the bytes left, so InternSymbol is given only names whose
        // terminator lies inside the record.
        const void* nul = std::memchr(at, 0, size_t(end - at));
        if (!nul)
            return false; // a name running past the record
        if (!AddMember(g, InternSymbol(at), capacity))
            return false;
        at = static_cast<const char*>(nul) + 1;
    }
    // Fails when the record ends early: a count of 3 followed by "a" and "b" stops at end with 2
    // members. Bytes after the last counted name are ignored.
    return g->count == count;
}

// Fills g from the arguments or, when there are none, from the bundle record called name. On
// success the array is exactly count long; on failure after collecting has begun, members is null
// and count 0, so the caller can still pass g to FreeGroupRecord.
bool SetMembers(GroupRecord* g, t_symbol name, int argc, t_atom* argv)
{
    uint32_t capacity = 0;
    bool ok = true;
    if (argc > 0)
    {
        for (int i = 0; i < argc && ok; ++i)
        {
            t_symbol member;
            if (argv[i].type == kAtomSymbol)
                member = argv[i].w.s;
            else if (argv[i].type == kAtomFloat)
            {
                // A number becomes the name that %g prints: 3 gives "3", 0.5 gives "0.5" and
                // 1000000 gives "1e+06".
                char text[64];
                std::snprintf(text, sizeof text, "%g", double(argv[i].w.f));
                member = InternSymbol(text);
            }
            else
                member = InternSymbol("???");
            ok = AddMember(g, member, &capacity);
        }
    }
    else
    {
        System* system = GetSingleton();
        if (!system)
            return false;
        AssetManager& assets = system->GetAssets();
        const char* data = nullptr;
        uint32_t length = 0;
        if (!assets.LookupPatchText(g->directory, name, assets.TypeGroup(), &data, &length))
            return false;
        ok = ReadGroupRecord(g, data, length, &capacity);
        // Given back whether or not the record could be read, once parsing no longer needs data.
        assets.ReleasePatchText(data);
    }
    if (!ok || !Trim(g, capacity))
    {
        // The array still has its untrimmed size here, so it is freed by capacity, not by count as
        // FreeGroupRecord would do.
        PdFree(g->members, size_t(capacity) * sizeof(t_symbol));
        g->members = nullptr;
        g->count = 0;
        return false;
    }
    return true;
}

// Nothing is made outside an instance, without a symbol as first argument, or when the instance
// already has a group under that hash.
tGroup* NewGroup(t_symbol, int argc, t_atom* argv)
{
    Instance* instance = GetCurrentInstance();
    System* system = GetSingleton();
    if (!instance || !system || argc < 1 || argv[0].type != kAtomSymbol)
        return nullptr;
    const t_symbol name = argv[0].w.s;
    if (instance->groups.count(name.hash))
        return nullptr;
    auto* g = static_cast<GroupRecord*>(PdAlloc(sizeof(GroupRecord), kGroupTag));
    if (!g)
        return nullptr;
    // Must be set before SetMembers, which looks the record up in this directory.
    g->directory = system->GetInstances().CurrentDirectory();
    if (!SetMembers(g, name, argc - 1, argv + 1))
    {
        FreeGroupRecord(g);
        return nullptr;
    }
    auto* x = static_cast<tGroup*>(NewReceiver(gGroupClass));
    bool placed = false;
    if (x)
    {
        // A map insertion can throw when memory runs out; it is turned into the same failure path
        // as a refused insertion, so that both g and x are released.
        try
        {
            placed = instance->groups.emplace(name.hash, g).second;
        }
        catch (const std::bad_alloc&)
        {
            placed = false;
        }
    }
    if (!placed)
    {
        // The box has not been given g yet, so the record is freed here and FreeGroup, finding no
        // group, does not free it again.
        FreeGroupRecord(g);
        if (x)
            FreeReceiver(x);
        return nullptr;
    }
    x->outlet = NewOutlet(x, gSymFloat);
    x->name = name;
    x->group = g;
    x->instance = instance;
    return x;
}

void GroupBang(t_receiver* r)
{
    auto* x = static_cast<tGroup*>(r);
    OutletFloat(x->outlet, float(x->group->count));
}

void FreeGroup(t_receiver* r)
{
    auto* x = static_cast<tGroup*>(r);
    // A box given up during creation has no group to take down.
    if (!x->group)
        return;
    auto it = x->instance->groups.find(x->name.hash);
    // Erases the entry only if it is this box's own record, and before the record is freed, so the
    // map never keeps a pointer to it.
    if (it != x->instance->groups.end() && it->second == x->group)
        x->instance->groups.erase(it);
    FreeGroupRecord(x->group);
    x->group = nullptr;
}

// ---- "groupsize" -----------------------------------------------------------------------------

struct tGroupSize : t_object
{
    t_outlet* outlet;
    Instance* instance;
};

tGroupSize* NewGroupSize()
{
    auto* x = static_cast<tGroupSize*>(NewReceiver(gGroupSizeClass));
    if (!x)
        return nullptr;
    x->outlet = NewOutlet(x, gSymFloat);
    // May be null, unlike in NewGroup: the box is still made, but then answers nothing.
    x->instance = GetCurrentInstance();
    return x;
}

// Looks the name up at each message, so groups made or freed after this box are taken into
// account. An unknown name sends nothing, not 0.
void GroupSizeSymbol(t_receiver* r, t_symbol s)
{
    auto* x = static_cast<tGroupSize*>(r);
    if (!x->instance)
        return;
    auto it = x->instance->groups.find(s.hash);
    if (it != x->instance->groups.end())
        OutletFloat(x->outlet, float(it->second->count));
}

} // namespace

bool SetupControlObjects()
{
    gControlClass = NewClass(InternSymbol("control"), Method<&NewControl>(), nullptr, sizeof(tControl), 0,
                             {kArgOptionalSymbol});
    gGroupClass = NewClass(InternSymbol("group"), Method<&NewGroup>(), FreeGroup, sizeof(tGroup), 0, {kArgAll});
    gGroupSizeClass = NewClass(InternSymbol("groupsize"), Method<&NewGroupSize>(), nullptr, sizeof(tGroupSize), 0);
    if (!gControlClass || !gGroupClass || !gGroupSizeClass)
        return false;
    // In the lines below the call stands left of "&& ok", so the remaining methods are still added
    // after one has failed.
    bool ok = AddMethod(gControlClass, Method<&ControlUse>(), InternSymbol("use"), {kAtomSymbol});
    ok = AddMethod(gControlClass, Method<&ControlReset>(), InternSymbol("reset")) && ok;
    ok = AddMethod(gControlClass, Method<&ControlSet>(), InternSymbol("set"), {kArgAll}) && ok;
    ok = SetAnythingMethod(gControlClass, ControlAnything) && ok;
    ok = SetBangMethod(gGroupClass, GroupBang) && ok;
    ok = SetSymbolMethod(gGroupSizeClass, GroupSizeSymbol) && ok;
    return ok;
}

} // namespace ZoPd
