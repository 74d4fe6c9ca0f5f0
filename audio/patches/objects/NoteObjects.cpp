/*
 * Four kinds of note object take a pitch or value as a float in the left inlet and combine it with
 * the velocity that another inlet has stored in their record. A New function makes the record with
 * its inlets and outlets, and the float function updates the held state and sends the result. Held
 * notes, voices and bag values are unlinked or rewritten before their output, because a connection
 * can lead back into the same object. SetupNoteObjects fills the class globals that the New
 * functions read, so it must run before an object is made.
 */
#include "audio/patches/objects/NoteObjects.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"

namespace ZoPd {

namespace {

t_class* gMakenoteClass = nullptr;
t_class* gStripnoteClass = nullptr;
t_class* gPolyClass = nullptr;
t_class* gBagClass = nullptr;

// ---- "makenote" ------------------------------------------------------------------------------

struct tMakenote;

// One scheduled note-off. It is also the pointer its clock hands to NoteOffTick, so the tick finds
// the record and its object without a search.
struct tNoteOff
{
    t_clock* clock;
    tNoteOff* next; // older
    tNoteOff* prev; // newer: a note-off leaves the list in one step
    float pitch;
    tMakenote* owner;
};

// The object owns its pending records and their clocks; a record goes when its clock fires, or on
// stop, clear or deletion.
struct tMakenote : t_object
{
    float velocity;
    float duration;
    t_outlet* pitchOut;
    t_outlet* velocityOut;
    tNoteOff* pending; // newest first
};

// The 0 goes first, so an object that acts on the pitch has already stored the velocity.
void NoteOffOutput(tMakenote* x, float pitch)
{
    OutletFloat(x->velocityOut, 0.0f);
    OutletFloat(x->pitchOut, pitch);
}

// Unlinks the note-off and frees it with its clock.
void DropNoteOff(tMakenote* x, tNoteOff* off)
{
    (off->prev ? off->prev->next : x->pending) = off->next;
    if (off->next)
        off->next->prev = off->prev;
    FreeClock(off->clock);
    PdFree(off, sizeof(tNoteOff));
}

void NoteOffTick(void* owner)
{
    auto* off = static_cast<tNoteOff*>(owner);
    // Owner and pitch are read first because DropNoteOff frees the record. The drop comes before
    // the output, so a stop or clear sent back by that output does not find this note again.
    tMakenote* x = off->owner;
    const float pitch = off->pitch;
    DropNoteOff(x, off);
    NoteOffOutput(x, pitch);
}

tMakenote* NewMakenote(float velocity, float duration)
{
    auto* x = static_cast<tMakenote*>(NewReceiver(gMakenoteClass));
    if (!x)
        return nullptr;
    // pending is not set here and must be null in the record NewReceiver returns, since null ends
    // the list.
    x->velocity = velocity;
    x->duration = duration;
    NewFloatInlet(x, &x->velocity);
    NewFloatInlet(x, &x->duration);
    x->pitchOut = NewOutlet(x, gSymFloat);
    x->velocityOut = NewOutlet(x, gSymFloat);
    return x;
}

void MakenoteFloat(t_receiver* r, float pitch)
{
    auto* x = static_cast<tMakenote*>(r);
    // A zero velocity neither passes nor schedules anything; the note-offs sent here come from the
    // clocks and from stop.
    if (x->velocity == 0.0f)
        return;
    OutletFloat(x->velocityOut, x->velocity);
    OutletFloat(x->pitchOut, pitch);
    auto* off = static_cast<tNoteOff*>(PdAlloc(sizeof(tNoteOff), "ZoPd/t_hang"));
    if (!off)
        return;
    off->clock = NewClock(off, NoteOffTick);
    if (!off->clock)
    {
        PdFree(off, sizeof(tNoteOff));
        return;
    }
    off->pitch = pitch;
    off->owner = x;
    // The new record becomes the head: with 60 pending, a new 64 points to it by next, and 60
    // points back by prev.
    off->next = x->pending;
    off->prev = nullptr;
    if (x->pending)
        x->pending->prev = off;
    x->pending = off;
    // A negative duration counts as 0, so -5 gives a note-off with no delay.
    DelayClock(off->clock, x->duration < 0.0f ? 0.0f : x->duration);
}

void MakenoteStop(tMakenote* x)
{
    // The head is read again on each pass, so notes added or removed by the output are handled
    // too. After 60, 64 and 67 the note-offs leave as 67, 64, 60.
    while (tNoteOff* off = x->pending)
    {
        const float pitch = off->pitch;
        DropNoteOff(x, off);
        NoteOffOutput(x, pitch);
    }
}

// Cancels the pending note-offs without sending them.
void MakenoteClear(tMakenote* x)
{
    while (x->pending)
        DropNoteOff(x, x->pending);
}

// The clocks must go with the object, as a later tick would reach the freed record through owner.
void FreeMakenote(t_receiver* r) { MakenoteClear(static_cast<tMakenote*>(r)); }

// ---- "stripnote" -----------------------------------------------------------------------------

struct tStripnote : t_object
{
    float velocity;
    t_outlet* pitchOut;
    t_outlet* velocityOut;
};

tStripnote* NewStripnote()
{
    auto* x = static_cast<tStripnote*>(NewReceiver(gStripnoteClass));
    if (!x)
        return nullptr;
    NewFloatInlet(x, &x->velocity);
    x->pitchOut = NewOutlet(x, gSymFloat);
    x->velocityOut = NewOutlet(x, gSymFloat);
    return x;
}

void StripnoteFloat(t_receiver* r, float pitch)
{
    auto* x = static_cast<tStripnote*>(r);
    // Just an exact zero is dropped; a negative velocity passes.
    if (x->velocity == 0.0f)
        return;
    OutletFloat(x->velocityOut, x->velocity);
    OutletFloat(x->pitchOut, pitch);
}

// ---- "poly" ----------------------------------------------------------------------------------

struct tVoice
{
    float pitch;
    int32_t used;
    // Stamp of the voice's last start, steal or release. The smallest stamp marks the voice free
    // longest, or the note held longest.
    uint32_t serial;
};

struct tPoly : t_object
{
    int32_t count;
    tVoice* voices; // "ZoPd/t_voice"
    float velocity;
    t_outlet* numberOut;
    t_outlet* pitchOut;
    t_outlet* velocityOut;
    int32_t steal;
    uint32_t serial;
};

tPoly* NewPoly(float count, float steal)
{
    auto* x = static_cast<tPoly*>(NewReceiver(gPolyClass));
    if (!x)
        return nullptr;
    int32_t n = FloatToInt(count);
    n = n <= 0 ? 1 : n;
    // Limits the array to 2 GB: at 12 bytes a voice, the largest count is 178956970. A larger
    // count skips the allocation, so voices must be null in a new record for the test below to
    // fail it.
    if (size_t(n) <= (size_t(1) << 31) / sizeof(tVoice))
        x->voices = static_cast<tVoice*>(PdAlloc(sizeof(tVoice) * size_t(n), "ZoPd/t_voice"));
    if (!x->voices)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->count = n;
    x->steal = steal != 0.0f;
    NewFloatInlet(x, &x->velocity);
    x->numberOut = NewOutlet(x, gSymFloat);
    x->pitchOut = NewOutlet(x, gSymFloat);
    x->velocityOut = NewOutlet(x, gSymFloat);
    return x;
}

void FreePoly(t_receiver* r) { PdFree(static_cast<tPoly*>(r)->voices, 0); }

void PolyOutput(tPoly* x, float velocity, float pitch, int32_t index)
{
    OutletFloat(x->velocityOut, velocity);
    OutletFloat(x->pitchOut, pitch);
    OutletFloat(x->numberOut, float(index + 1));
}

// The voice with the smallest serial among those whose used state is used (and, for a note
// off, whose pitch is the pitch); the first in index order on equal serials; -1 when none.
int32_t Oldest(const tPoly* x, bool used, bool matchPitch, float pitch)
{
    int32_t best = -1;
    for (int32_t i = 0; i < x->count; ++i)
    {
        const tVoice& v = x->voices[i];
        if ((v.used != 0) != used || (matchPitch && v.pitch != pitch))
            continue;
        if (best < 0 || v.serial < x->voices[best].serial)
            best = i;
    }
    return best;
}

// With two voices and stealing on, 60 and 62 take voices 1 and 2 with serials 0 and 1. A third
// note 64 finds none free, so voice 1 sends velocity 0 with 60 and then starts 64 with serial 2.
// With stealing off, 64 is dropped.
void PolyFloat(t_receiver* r, float pitch)
{
    auto* x = static_cast<tPoly*>(r);
    const float velocity = x->velocity;
    if (velocity > 0.0f)
    {
        int32_t i = Oldest(x, false, false, 0.0f);
        if (i < 0)
        {
            i = x->steal ? Oldest(x, true, false, 0.0f) : -1;
            if (i < 0)
                return;
            const float old = x->voices[i].pitch;
            // The voice is rewritten before either output, so a message that comes back sees the
            // new note; the old pitch is kept aside for its note-off.
            x->voices[i].serial = x->serial++;
            x->voices[i].pitch = pitch;
            PolyOutput(x, 0.0f, old, i);
            PolyOutput(x, velocity, pitch, i);
            return;
        }
        x->voices[i] = {pitch, 1, x->serial++};
        PolyOutput(x, velocity, pitch, i);
        return;
    }
    // Zero and negative velocities both come here. If a pitch is held twice, the one struck first
    // is released; a pitch that no voice holds sends nothing.
    const int32_t i = Oldest(x, true, true, pitch);
    if (i < 0)
        return;
    x->voices[i].used = 0;
    // The fresh stamp puts this voice behind the other free ones, so its number is reused last.
    x->voices[i].serial = x->serial++;
    PolyOutput(x, 0.0f, pitch, i);
}

void PolyStop(tPoly* x)
{
    for (int32_t i = 0; i < x->count; ++i)
    {
        if (!x->voices[i].used)
            continue;
        x->voices[i].used = 0;
        x->voices[i].serial = x->serial++;
        PolyOutput(x, 0.0f, x->voices[i].pitch, i);
    }
}

// Frees the voices without sending note-offs. With equal serials of 0, the next notes take voices
// in index order again.
void PolyClear(tPoly* x)
{
    for (int32_t i = 0; i < x->count; ++i)
    {
        x->voices[i].used = 0;
        x->voices[i].serial = 0;
    }
}

// ---- "bag" -----------------------------------------------------------------------------------

struct tBagElement
{
    tBagElement* next;
    float value;
};

struct tBag : t_object
{
    float velocity;
    tBagElement* first; // oldest first
    t_outlet* out;
};

tBag* NewBag()
{
    auto* x = static_cast<tBag*>(NewReceiver(gBagClass));
    if (!x)
        return nullptr;
    NewFloatInlet(x, &x->velocity);
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

void BagFloat(t_receiver* r, float value)
{
    auto* x = static_cast<tBag*>(r);
    // link is the address of the pointer that leads to an element, so an empty bag and the first
    // element need no special case.
    tBagElement** link = &x->first;
    if (x->velocity != 0.0f)
    {
        // Appending keeps the oldest first. Equal values are kept side by side, so 60 added twice
        // takes two removals.
        while (*link)
            link = &(*link)->next;
        auto* e = static_cast<tBagElement*>(PdAlloc(sizeof(tBagElement), "ZoPd/t_bagelem"));
        if (!e)
            return;
        // next is left as PdAlloc returns it and must be null, since it ends the list.
        e->value = value;
        *link = e;
        return;
    }
    for (; *link; link = &(*link)->next)
    {
        if ((*link)->value == value)
        {
            tBagElement* e = *link;
            *link = e->next;
            PdFree(e, sizeof(tBagElement));
            return;
        }
    }
}

void BagFlush(tBag* x)
{
    // Each element is unlinked and freed before its value leaves, so the output may add to the bag
    // or clear it. Values added meanwhile are flushed as well.
    while (tBagElement* e = x->first)
    {
        x->first = e->next;
        const float value = e->value;
        PdFree(e, sizeof(tBagElement));
        OutletFloat(x->out, value);
    }
}

void BagClear(tBag* x)
{
    while (tBagElement* e = x->first)
    {
        x->first = e->next;
        PdFree(e, sizeof(tBagElement));
    }
}

void FreeBag(t_receiver* r) { BagClear(static_cast<tBag*>(r)); }

} // namespace

bool SetupNoteObjects()
{
    const std::initializer_list<int32_t> twoOptionalFloats = {kArgOptionalFloat, kArgOptionalFloat};
    gMakenoteClass = NewObjectClass(InternSymbol("makenote"), Method<&NewMakenote>(), FreeMakenote, sizeof(tMakenote), 0,
                              twoOptionalFloats);
    gStripnoteClass =
        NewObjectClass(InternSymbol("stripnote"), Method<&NewStripnote>(), nullptr, sizeof(tStripnote), 0);
    gPolyClass = NewObjectClass(InternSymbol("poly"), Method<&NewPoly>(), FreePoly, sizeof(tPoly), 0, twoOptionalFloats);
    gBagClass = NewObjectClass(InternSymbol("bag"), Method<&NewBag>(), FreeBag, sizeof(tBag), 0);
    if (!gMakenoteClass || !gStripnoteClass || !gPolyClass || !gBagClass)
        return false;
    const t_symbol stop = InternSymbol("stop");
    const t_symbol clear = InternSymbol("clear");
    // ok stands last in the lines below, so one failed method does not keep the others from being
    // added.
    bool ok = SetFloatMethod(gMakenoteClass, MakenoteFloat);
    ok = AddMethod(gMakenoteClass, Method<&MakenoteStop>(), stop) && ok;
    ok = AddMethod(gMakenoteClass, Method<&MakenoteClear>(), clear) && ok;
    ok = SetFloatMethod(gStripnoteClass, StripnoteFloat) && ok;
    ok = SetFloatMethod(gPolyClass, PolyFloat) && ok;
    ok = AddMethod(gPolyClass, Method<&PolyStop>(), stop) && ok;
    ok = AddMethod(gPolyClass, Method<&PolyClear>(), clear) && ok;
    ok = SetFloatMethod(gBagClass, BagFloat) && ok;
    ok = AddMethod(gBagClass, Method<&BagFlush>(), InternSymbol("flush")) && ok;
    ok = AddMethod(gBagClass, Method<&BagClear>(), clear) && ok;
    return ok;
}

} // namespace ZoPd
