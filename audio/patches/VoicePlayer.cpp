/*
 * Turns patch messages into host voices. A start message picks a name, either the object's own
 * sound or a member of the instance's group, and Play starts the voice, makes room and appends its
 * handle to the object's list. Prune runs before a start, a parameter change and each watch check
 * and drops the handles of ended voices, so those steps work on a current list. The start messages
 * also register EndWatch with the callback pool, and that check sends the bang once the list is
 * empty.
 */
#include "audio/patches/VoicePlayer.h"

#include "audio/patches/CallbackPool.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/Instance.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/PooledHashMap.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/System.h"
#include "audio/patches/VoiceHost.h"

#include "Core/AxlKernel/time/RandomLCG.h"

#include <cmath>
#include <new>

namespace ZoPd {

namespace {

constexpr const char* kVoiceListTag = "ZoPd/VoiceList";
constexpr const char* kParameterTag = "ZoPd/ParameterMap";

enum : int32_t
{
    kOrderRandom = 0,
    kOrderInOrder = 1,
    kOrderNoRepeat = 2,
};

t_class* gPlayClass = nullptr;
t_symbol gSymSteal, gSymBlock, gSymSetPlaying, gSymSetNext, gSymInOrder, gSymRandom, gSymNoRepeat;

// The map is keyed by the name's hash alone, so the record keeps the name itself for Next to hand
// out.
struct Parameter
{
    t_symbol name;
    VoiceParameterValue value;
};

// instance is the one current at creation. lastIndex starts at -1, for no group member chosen yet,
// and watch is non-null while EndWatch is registered.
struct tPlay : t_object
{
    uint32_t* voices; // handles, oldest first ("ZoPd/VoiceList")
    int32_t voiceCapacity;
    PooledHashMap* parameters;
    int32_t voiceCount;
    int32_t maxVoices;
    int32_t maxParameters;
    VoiceHost* host;
    Instance* instance;
    t_symbol sound;
    uint8_t steal;
    uint8_t setPlaying;
    uint8_t paused;
    int32_t order;
    int32_t lastIndex;
    CallbackEntry* watch;
    t_outlet* outlet;
    uint8_t renameable;
};

// The stored parameters, bucket by bucket.
class cParameterIterator final : public IVoiceParameterIterator
{
public:
    explicit cParameterIterator(const PooledHashMap& map) : mMap(map) {}
    bool Find(uint32_t nameHash, VoiceParameterValue* value) override
    {
        PooledHashMap::Entry* e = mMap.Find(nameHash);
        if (!e)
            return false;
        *value = static_cast<Parameter*>(e->value)->value;
        return true;
    }
    bool Next(t_symbol* name, VoiceParameterValue* value) override
    {
        // mEntry is null both before the first call and after the last entry. mStarted tells the
        // two apart, so calls after the end keep returning false.
        if (mStarted && !mEntry)
            return false;
        if (!mStarted)
        {
            mStarted = true;
            mEntry = mMap.First(&mBucket);
        }
        else if (mEntry->next)
            mEntry = mEntry->next;
        else
        {
            // The chain has run out, so the walk goes on from the following bucket and ends when
            // mBucket reaches the bucket count.
            ++mBucket;
            mEntry = mBucket < mMap.GetBucketCount() ? mMap.First(&mBucket) : nullptr;
        }
        if (!mEntry)
            return false;
        const auto* p = static_cast<const Parameter*>(mEntry->value);
        *name = p->name;
        *value = p->value;
        return true;
    }

private:
    const PooledHashMap& mMap;
    PooledHashMap::Entry* mEntry = nullptr;
    uint32_t mBucket = 0;
    bool mStarted = false;
};

// Shifts the later handles down instead of swapping in the last one: voices[0] must stay the
// oldest, which Play steals, and the last must stay the newest, which SetParameter addresses.
void RemoveVoiceAt(tPlay* x, int32_t i)
{
    for (int32_t j = i + 1; j < x->voiceCount; ++j)
        x->voices[j - 1] = x->voices[j];
    --x->voiceCount;
}

bool AppendVoice(tPlay* x, uint32_t handle)
{
    if (x->voiceCount == x->voiceCapacity)
    {
        // Capacity goes 0, 4, 8, 16. The fields change only after the allocation succeeds, so a
        // failed growth leaves the old list in use.
        const int32_t capacity = x->voiceCapacity ? x->voiceCapacity * 2 : 4;
        void* grown = PdRealloc(x->voices, size_t(x->voiceCapacity) * sizeof(uint32_t),
                                size_t(capacity) * sizeof(uint32_t), kVoiceListTag);
        if (!grown)
            return false;
        x->voices = static_cast<uint32_t*>(grown);
        x->voiceCapacity = capacity;
    }
    x->voices[x->voiceCount++] = handle;
    return true;
}

void Prune(tPlay* x)
{
    for (int32_t i = 0; i < x->voiceCount;)
    {
        // After a removal i stays put, because the next handle has moved into its slot.
        if (x->host->IsVoicePlaying(x->voices[i]))
            ++i;
        else
            RemoveVoiceAt(x, i);
    }
}

void Play(tPlay* x, t_symbol name, float delay)
{
    Prune(x);
    // In block mode a full list refuses the start. A limit of 0 or less thus refuses every start
    // when blocking, but still lets one voice play when stealing: with an empty list nothing is
    // stolen and the new handle is appended.
    if (!x->steal && x->voiceCount >= x->maxVoices)
        return;
    System* system = GetSingleton();
    const double start = system ? system->HostTimeOf(delay) : 0.0;
    cParameterIterator parameters(*x->parameters);
    VoiceOwner owner{-1, gSymEmpty};
    if (x->instance)
    {
        owner.instanceId = x->instance->id;
        if (x->instance->canvas)
            owner.patchName = x->instance->canvas->name;
    }
    uint32_t handle = 0;
    // A refused start returns before anything is stolen, so the oldest voice plays on.
    if (!x->host->StartVoice(name, start, parameters, owner, &handle))
        return;
    // The new voice is started before the oldest is stolen.
    if (x->voiceCount >= x->maxVoices && x->voiceCount > 0)
    {
        x->host->StopVoice(x->voices[0]);
        RemoveVoiceAt(x, 0);
    }
    if (!AppendVoice(x, handle))
    {
        x->host->StopVoice(handle); // a voice it cannot keep track of must not play on
        return;
    }
    // The pause flag belongs to the object, not to a voice, so a voice started during a pause is
    // paused at once.
    if (x->paused)
        x->host->PauseVoice(handle, 1);
}

int32_t EndWatch(CallbackEntry* entry)
{
    auto* x = static_cast<tPlay*>(entry->owner);
    Prune(x);
    if (x->voiceCount != 0)
        return kCallbackKeep;
    // Cleared before the bang, because a patch may wire the bang back to "start". StartWatch then
    // runs inside OutletBang and would add no new watch if it still saw this entry.
    x->watch = nullptr;
    OutletBang(x->outlet);
    return kCallbackDone;
}

void StartWatch(tPlay* x)
{
    if (!x->watch)
        x->watch = AddCallback(x, EndWatch);
}

// Looked up at each start, so a name set by "use" takes effect at the next one. Null, for no
// instance or no such group, makes PlayStart play the sound itself.
GroupRecord* FindGroup(tPlay* x)
{
    if (!x->instance)
        return nullptr;
    auto it = x->instance->groups.find(x->sound.hash);
    return it == x->instance->groups.end() ? nullptr : it->second;
}

void PlayStart(tPlay* x, float delay)
{
    if (GroupRecord* group = FindGroup(x))
    {
        const uint32_t n = group->count;
        uint32_t index = 0;
        if (n >= 2)
        {
            Zo::StdC::RandomLCG& random = SystemRandom();
            // With 3 members lastIndex runs -1, 0, 1, 2, 0. The unsigned addition turns the
            // initial -1 into 0, and the modulo wraps after the last member.
            if (x->order == kOrderInOrder)
                index = (static_cast<uint32_t>(x->lastIndex) + 1u) % n;
            else if (x->order == kOrderNoRepeat)
            {
                // Draws from one member fewer and replaces a repeat by the last member, which
                // avoids drawing again. With 4 members and lastIndex 1, a draw of 1 becomes 3.
                index = random.RandomLimit(n - 1);
                if (index == static_cast<uint32_t>(x->lastIndex))
                    index = n - 1;
            }
            else
                index = random.RandomLimit(n);
        }
        x->lastIndex = static_cast<int32_t>(index);
        // For an empty group index 0 is not below n, so the empty symbol is played instead of
        // reading a member.
        Play(x, index < n ? group->members[index] : gSymEmpty, delay);
    }
    else
        Play(x, x->sound, delay);
    // Starts the watch even if Play was refused, so the patch still gets its bang once no voice is
    // left.
    StartWatch(x);
}

void PlayStartSelect(tPlay* x, float which, float delay)
{
    // Members count from 0. A negative number becomes a huge unsigned one, -1 turning into
    // 4294967295, so the single upper-bound test below rejects it too.
    const uint32_t index = static_cast<uint32_t>(FloatToInt(which));
    GroupRecord* group = FindGroup(x);
    if (group && index < group->count)
    {
        Play(x, group->members[index], delay);
        // A later in-order start continues after the selected member.
        x->lastIndex = static_cast<int32_t>(index);
    }
    StartWatch(x);
}

// Leaves a running watch in place, so its next check finds the list empty and sends the bang.
void PlayStop(tPlay* x)
{
    for (int32_t i = 0; i < x->voiceCount; ++i)
        if (x->host->IsVoicePlaying(x->voices[i]))
            x->host->StopVoice(x->voices[i]);
    x->voiceCount = 0;
}

void PlayPause(tPlay* x, float value)
{
    const uint8_t flag = value != 0.0f;
    if (flag == x->paused)
        return;
    x->paused = flag;
    for (int32_t i = 0; i < x->voiceCount; ++i)
        if (x->host->IsVoicePlaying(x->voices[i]))
            x->host->PauseVoice(x->voices[i], flag);
}

void PlayUse(tPlay* x, t_symbol name)
{
    if (!x->renameable)
        return;
    // Naming the same sound again keeps the place in its group; a different one begins afresh.
    // Voices already playing are not touched.
    if (!SameSymbol(name, x->sound))
        x->lastIndex = -1;
    x->sound = name;
}

void SetParameter(tPlay* x, t_symbol name, const t_atom& atom)
{
    // Ended voices go first, so that the last handle is the newest voice still playing.
    Prune(x);
    VoiceParameterValue value{};
    if (atom.type == kAtomFloat)
        value = {kVoiceParameterFloat, atom.w.f, gSymEmpty};
    else if (atom.type == kAtomSymbol)
        value = {kVoiceParameterSymbol, 0.0f, atom.w.s};
    else
        return;
    PooledHashMap::Entry* stored = x->parameters->Find(name.hash);
    if (x->setPlaying && x->voiceCount != 0)
    {
        const uint32_t newest = x->voices[x->voiceCount - 1];
        const bool accepted = value.kind == kVoiceParameterFloat ? x->host->SetVoiceFloat(newest, name, value.f)
                                                                 : x->host->SetVoiceSymbol(newest, name, value.s);
        // A value the playing voice does not accept is not stored for later voices either.
        if (!accepted || int64_t(x->parameters->GetSize()) >= x->maxParameters)
            return;
    }
    if (stored)
    {
        static_cast<Parameter*>(stored->value)->value = value;
        return;
    }
    auto* p = static_cast<Parameter*>(PdAlloc(sizeof(Parameter), kParameterTag));
    if (!p)
        return;
    *p = {name, value};
    // The map did not take the record, so it must be freed here.
    if (!x->parameters->InsertUnique(name.hash, p))
        PdFree(p, sizeof(Parameter));
}

void PlayAnything(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    // The selector is the parameter's name and the single atom its value, as in "volume 0.5".
    // Messages with any other number of atoms are ignored.
    if (argc == 1)
        SetParameter(static_cast<tPlay*>(r), selector, argv[0]);
}

void FreeParameters(PooledHashMap* map)
{
    if (!map)
        return;
    while (PooledHashMap::Entry* e = map->First())
    {
        // The records were allocated by SetParameter and are freed here, before Erase makes the
        // entry unusable.
        PdFree(e->value, sizeof(Parameter));
        map->Erase(e);
    }
    map->~PooledHashMap();
    PdFree(map, sizeof(PooledHashMap));
}

void FreePlay(t_receiver* r)
{
    auto* x = static_cast<tPlay*>(r);
    // The pool's entry points at this object, so it is removed before the memory goes.
    if (x->watch)
        RemoveCallback(x->watch);
    x->watch = nullptr;
    if (x->host)
        PlayStop(x);
    FreeParameters(x->parameters);
    x->parameters = nullptr;
    PdFree(x->voices, size_t(x->voiceCapacity) * sizeof(uint32_t));
    x->voices = nullptr;
}

tPlay* NewPlayer(bool renameable, int argc, t_atom* argv)
{
    VoiceHost* host = GetVoiceHost();
    System* system = GetSingleton();
    if (!host || !system)
        return nullptr;
    int32_t maxVoices = 1, order = kOrderRandom;
    uint8_t steal = 1, setPlaying = 1;
    t_symbol sound = gSymEmpty;
    bool count = false, stealSeen = false, setSeen = false;
    // Only argument 0 can name the sound, and later floats do not change the limit. In "boom 4
    // block setnext inorder" the loop ends after "setnext", so "inorder" is not read and the order
    // stays random.
    for (int i = 0; i < argc && !(count && stealSeen && setSeen); ++i)
    {
        const t_atom& a = argv[i];
        if (a.type == kAtomFloat)
        {
            if (!count)
                maxVoices = FloatToInt(a.w.f);
            count = true;
        }
        else if (a.type == kAtomSymbol)
        {
            const t_symbol s = a.w.s;
            if (SameSymbol(s, gSymSteal) || SameSymbol(s, gSymBlock))
            {
                steal = SameSymbol(s, gSymSteal);
                stealSeen = true;
            }
            else if (SameSymbol(s, gSymSetPlaying) || SameSymbol(s, gSymSetNext))
            {
                setPlaying = SameSymbol(s, gSymSetPlaying);
                setSeen = true;
            }
            else if (SameSymbol(s, gSymInOrder))
                order = kOrderInOrder;
            else if (SameSymbol(s, gSymRandom))
                order = kOrderRandom;
            else if (SameSymbol(s, gSymNoRepeat))
                order = kOrderNoRepeat;
            else if (i == 0)
                sound = s;
        }
    }
    // "play" has no later way to get a name, since PlayUse ignores it, so it is not created
    // without one.
    if (!renameable && !(sound.text && sound.text[0]))
        return nullptr;
    // voices, its count and capacity, paused and watch are not set below: the code relies on
    // NewReceiver returning zeroed memory.
    auto* x = static_cast<tPlay*>(NewReceiver(gPlayClass));
    if (!x)
        return nullptr;
    x->maxVoices = maxVoices;
    x->maxParameters = static_cast<int32_t>(system->GetVoiceParameters());
    x->host = host;
    x->instance = GetCurrentInstance();
    x->sound = sound;
    x->steal = steal;
    x->setPlaying = setPlaying;
    x->order = order;
    x->lastIndex = -1;
    x->renameable = renameable;
    void* map = PdAlloc(sizeof(PooledHashMap), kParameterTag);
    if (map)
    {
        x->parameters = new (map) PooledHashMap();
        if (!x->parameters->Init(static_cast<uint32_t>(x->maxParameters), kParameterTag, GetPdAllocator(),
                                 GetPdAllocator()))
        {
            FreeReceiver(x);
            return nullptr;
        }
    }
    x->outlet = NewOutlet(x, gSymBang);
    if (!x->parameters || !x->outlet)
    {
        FreeReceiver(x);
        return nullptr;
    }
    return x;
}

tPlay* NewPlay(t_symbol, int argc, t_atom* argv) { return NewPlayer(false, argc, argv); }
tPlay* NewDplay(t_symbol, int argc, t_atom* argv) { return NewPlayer(true, argc, argv); }

} // namespace

bool SetupVoicePlayer()
{
    // NewPlayer and the bang outlet compare or use symbols, so these are interned before any
    // object can be created.
    gSymSteal = InternSymbol("steal");
    gSymBlock = InternSymbol("block");
    gSymSetPlaying = InternSymbol("setplaying");
    gSymSetNext = InternSymbol("setnext");
    gSymInOrder = InternSymbol("inorder");
    gSymRandom = InternSymbol("random");
    gSymNoRepeat = InternSymbol("norepeat");
    gPlayClass = NewClass(InternSymbol("play"), Method<&NewPlay>(), FreePlay, sizeof(tPlay), 0, {kArgAll});
    if (!gPlayClass)
        return false;
    // Both creators make objects of the same class, so they share its methods. With ok on the
    // right of each &&, the remaining registrations are still tried after one fails.
    bool ok = AddCreator(Method<&NewDplay>(), InternSymbol("dplay"), {kArgAll});
    ok = AddMethod(gPlayClass, Method<&PlayStart>(), InternSymbol("start"), {kArgOptionalFloat}) && ok;
    ok = AddMethod(gPlayClass, Method<&PlayStartSelect>(), InternSymbol("startselect"),
                   {kAtomFloat, kArgOptionalFloat}) &&
         ok;
    ok = AddMethod(gPlayClass, Method<&PlayStop>(), InternSymbol("stop")) && ok;
    ok = AddMethod(gPlayClass, Method<&PlayPause>(), InternSymbol("pause"), {kAtomFloat}) && ok;
    ok = AddMethod(gPlayClass, Method<&PlayUse>(), InternSymbol("use"), {kAtomSymbol}) && ok;
    ok = SetAnythingMethod(gPlayClass, PlayAnything) && ok;
    return ok;
}

} // namespace ZoPd
