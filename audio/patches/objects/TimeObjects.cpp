/*
 * Patch objects that output later, repeatedly or by measured time are built here on logical time.
 * SetupTimeObjects fills the class globals and binds messages to handlers, and the constructors
 * read those globals, so it has to run first. Apart from the timer, which just subtracts times, an
 * object owns a clock whose tick function gets the object back as an untyped owner pointer;
 * handlers arm, move or cancel that clock. A tick sends to outlets, and what it sends can come
 * back into the same object before the tick returns, which shapes the metro and pipe code.
 */
#include "audio/patches/objects/TimeObjects.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ZoPd {

namespace {

t_class* gDelayClass = nullptr;
t_class* gMetroClass = nullptr;
t_class* gLineClass = nullptr;
t_class* gTimerClass = nullptr;
t_class* gPipeClass = nullptr;

// Logical seconds from patch milliseconds, with the clocks' single-precision factor.
double Seconds(double milliseconds) { return milliseconds * double(0.001f); }

// ---- "delay" ---------------------------------------------------------------------------------

struct tDelay : t_object
{
    // Also holds the paused state, which the handlers ask for through IsClockPaused.
    t_clock* clock;
    float time;
    t_outlet* out;
};

void DelayTick(void* owner) { OutletBang(static_cast<tDelay*>(owner)->out); }

tDelay* NewDelay(float time)
{
    auto* x = static_cast<tDelay*>(NewReceiver(gDelayClass));
    if (!x)
        return nullptr;
    x->clock = NewClock(x, DelayTick);
    if (!x->clock)
    {
        FreeReceiver(x);
        return nullptr;
    }
    // A negative time is stored as 0, here and in DelayTime.
    x->time = std::max(time, 0.0f);
    // Floats at this second inlet arrive as "ft1" messages, which SetupTimeObjects binds to
    // DelayTime.
    NewInlet(x, x, gSymFloat, InternSymbol("ft1"));
    x->out = NewOutlet(x, gSymBang);
    return x;
}

// The clock keeps a pointer to the object, so it has to go with it; a later tick would reach freed
// memory.
void FreeDelay(t_receiver* r) { FreeClock(static_cast<tDelay*>(r)->clock); }

void DelayBang(t_receiver* r)
{
    auto* x = static_cast<tDelay*>(r);
    if (!IsClockPaused(x->clock))
        DelayClock(x->clock, x->time);
}

// Stores the wait for the next bang; one already under way keeps the time it was started with.
void DelayTime(tDelay* x, float time)
{
    if (!IsClockPaused(x->clock))
        x->time = std::max(time, 0.0f);
}

// The time is set first because DelayBang reads it, and it stays for later bangs: 250 waits 250 ms
// now and again after the next plain bang.
void DelayFloat(t_receiver* r, float time)
{
    auto* x = static_cast<tDelay*>(r);
    if (IsClockPaused(x->clock))
        return;
    DelayTime(x, time);
    DelayBang(x);
}

void DelayStop(tDelay* x)
{
    if (!IsClockPaused(x->clock))
        UnsetClock(x->clock);
}

// Shared by "delay" and "metro": both keep everything in their clock.
template <class T>
void PauseOrResume(T* x, float f)
{
    // Any non-zero value pauses, not just 1.
    if (f != 0.0f)
        PauseClock(x->clock);
    else
        ResumeClock(x->clock);
}

// ---- "metro" ---------------------------------------------------------------------------------

struct tMetro : t_object
{
    t_clock* clock;
    float interval;
    // Handlers set this to 1 after changing the schedule. MetroTick clears it before its output
    // and arms the clock afterwards if it is still 0.
    int32_t hit;
    t_outlet* out;
};

// Raises anything below 1 ms to 1 ms. With an interval of 0 the clock would be due again at the
// same logical time, over and over.
float Interval(float v) { return v < 1.0f ? 1.0f : v; }

void MetroTick(void* owner)
{
    auto* x = static_cast<tMetro*>(owner);
    x->hit = 0;
    OutletBang(x->out);
    // A bang, float or stop during the output has replaced the schedule.
    if (!x->hit)
        DelayClock(x->clock, x->interval);
}

tMetro* NewMetro(float interval)
{
    auto* x = static_cast<tMetro*>(NewReceiver(gMetroClass));
    if (!x)
        return nullptr;
    x->clock = NewClock(x, MetroTick);
    if (!x->clock)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->interval = Interval(interval);
    NewInlet(x, x, gSymFloat, InternSymbol("ft1"));
    x->out = NewOutlet(x, gSymBang);
    return x;
}

void FreeMetro(t_receiver* r) { FreeClock(static_cast<tMetro*>(r)->clock); }

// Outputs at once and counts the next interval from this moment, since MetroTick also arms the
// clock.
void MetroBang(t_receiver* r)
{
    auto* x = static_cast<tMetro*>(r);
    if (IsClockPaused(x->clock))
        return;
    MetroTick(x);
    // Has to follow MetroTick, which clears the flag. If this bang came out of an outer tick's
    // output, the outer tick now finds 1 and leaves the new schedule alone.
    x->hit = 1;
}

// Zero stops the metro and any other value acts as a bang; the value does not become the interval.
void MetroFloat(t_receiver* r, float v)
{
    auto* x = static_cast<tMetro*>(r);
    if (IsClockPaused(x->clock))
        return;
    if (v == 0.0f)
        UnsetClock(x->clock);
    else
        MetroTick(x);
    x->hit = 1;
}

// Counts from the next time the clock is armed; a tick already pending keeps its moment.
void MetroInterval(tMetro* x, float v)
{
    if (!IsClockPaused(x->clock))
        x->interval = Interval(v);
}

void MetroStop(tMetro* x)
{
    if (IsClockPaused(x->clock))
        return;
    UnsetClock(x->clock);
    // Without this, a stop caused by the metro's own output would be undone when MetroTick arms
    // the clock again.
    x->hit = 1;
}

// ---- "line" ----------------------------------------------------------------------------------

struct tLine : t_object
{
    t_clock* clock;
    t_outlet* out;
    t_outlet* done;
    double targetTime; // while paused: milliseconds still to go
    float targetValue;
    double startTime;  // while paused: milliseconds already gone, negated
    float startValue;
    // 1 while a ramp time has arrived that no float has used yet.
    int32_t rampSet;
    // Milliseconds between outputs. An inlet writes this field directly, so it goes through Grain
    // again wherever it is used.
    float grain;
    double reciprocal; // 1 / segment length in seconds
    float rampTime;
};

// A step of zero or less would not move the ramp forward in time, so it becomes 20 ms.
float Grain(float g) { return g <= 0.0f ? 20.0f : g; }

// Linear interpolation in logical seconds. From 0 to 10 over one second the reciprocal is 1, so
// 0.25 s after the start the result is 0 + 0.25 * 10 * 1 = 2.5.
double LineValue(const tLine* x, double now)
{
    return x->startValue + (now - x->startTime) * (double(x->targetValue) - x->startValue) * x->reciprocal;
}

// Sends one step and arms the next, cutting the last step short so that it lands on the target
// time. A 50 ms ramp with a grain of 20 outputs at 0, 20, 40 and 50 ms, the last being the exact
// target followed by the bang.
void LineTick(void* owner)
{
    auto* x = static_cast<tLine*>(owner);
    const double remaining = -TimeSince(x->targetTime);
    // The small tolerance in milliseconds absorbs rounding, which could otherwise leave a tiny
    // remainder and cause an extra step.
    if (remaining < 1e-9)
    {
        OutletFloat(x->out, x->targetValue);
        OutletBang(x->done);
        return;
    }
    OutletFloat(x->out, float(LineValue(x, LogicalTime())));
    DelayClock(x->clock, std::min(remaining, double(Grain(x->grain))));
}

tLine* NewLine(float value, float grain)
{
    auto* x = static_cast<tLine*>(NewReceiver(gLineClass));
    if (!x)
        return nullptr;
    x->clock = NewClock(x, LineTick);
    if (!x->clock)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->out = NewOutlet(x, gSymFloat);
    x->done = NewOutlet(x, gSymBang);
    // Equal start and target values stand for a line at rest, so the first ramp begins at the
    // creation value.
    x->startValue = x->targetValue = value;
    x->startTime = x->targetTime = LogicalTime();
    x->grain = Grain(grain);
    NewInlet(x, x, gSymFloat, InternSymbol("ft1"));
    NewFloatInlet(x, &x->grain);
    return x;
}

void FreeLine(t_receiver* r) { FreeClock(static_cast<tLine*>(r)->clock); }

// A ramp time serves one float: after 1000 on the second inlet, 10 ramps for a second, and a
// following 5 jumps straight to 5. A jump does not bang the second outlet.
void LineFloat(t_receiver* r, float v)
{
    auto* x = static_cast<tLine*>(r);
    if (IsClockPaused(x->clock))
        return;
    if (x->rampSet && x->rampTime > 0.0f)
    {
        const double now = LogicalTime();
        // A new ramp begins wherever the old one has got to. Once the old target time has passed,
        // interpolation would overshoot, so the target value is taken instead.
        const double current = now > x->targetTime ? double(x->targetValue) : LineValue(x, now);
        x->startValue = float(current);
        x->startTime = now;
        x->targetTime = now + Seconds(x->rampTime);
        x->targetValue = v;
        // Sends the start value at once. No time has passed since startTime, so the reciprocal of
        // the previous ramp is multiplied by zero and does not matter yet.
        LineTick(x);
        x->reciprocal = 1.0 / (x->targetTime - now);
        x->rampSet = 0;
        // The first step is no longer than the ramp itself.
        DelayClock(x->clock, std::min(Grain(x->grain), x->rampTime));
        return;
    }
    UnsetClock(x->clock);
    x->startValue = x->targetValue = v;
    x->rampSet = 0;
    OutletFloat(x->out, v);
}

// A time of zero or less is stored too, but makes the next float jump, as LineFloat ramps for
// positive times only.
void LineRampTime(tLine* x, float t)
{
    if (IsClockPaused(x->clock))
        return;
    x->rampTime = t;
    x->rampSet = 1;
}

// Ends any ramp and changes the value without output. A ramp time still waiting in rampSet is kept
// for the next float.
void LineSet(tLine* x, float v)
{
    if (IsClockPaused(x->clock))
        return;
    UnsetClock(x->clock);
    x->startValue = x->targetValue = v;
}

void LineStop(tLine* x)
{
    if (IsClockPaused(x->clock))
        return;
    UnsetClock(x->clock);
    x->targetValue = x->startValue;
}

void LinePause(tLine* x, float f)
{
    const bool paused = IsClockPaused(x->clock);
    if (f != 0.0f && !paused)
    {
        // Absolute times turn into distances from now. A 1000 ms ramp paused after 250 ms holds
        // 750 and -250. The check on paused keeps a second "pause 1" from converting them again.
        PauseClock(x->clock);
        x->targetTime = -TimeSince(x->targetTime);
        x->startTime = -TimeSince(x->startTime);
    }
    else if (f == 0.0f && paused)
    {
        // Both ends move by the length of the pause, here to now + 0.75 s and now - 0.25 s, so the
        // segment keeps its length and the reciprocal stays valid.
        x->targetTime = LogicalTime() + Seconds(x->targetTime);
        x->startTime = LogicalTime() + Seconds(x->startTime);
        ResumeClock(x->clock);
    }
}

// ---- "timer" ---------------------------------------------------------------------------------

struct tTimer : t_object
{
    double startTime; // while paused: the elapsed milliseconds
    // The timer has no clock to ask, so it keeps its own flag.
    uint8_t paused;
    t_outlet* out;
};

tTimer* NewTimer(float)
{
    auto* x = static_cast<tTimer*>(NewReceiver(gTimerClass));
    if (!x)
        return nullptr;
    x->startTime = LogicalTime();
    NewInlet(x, x, gSymBang, InternSymbol("bang2"));
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

void TimerBang(t_receiver* r)
{
    auto* x = static_cast<tTimer*>(r);
    if (!x->paused)
        OutletFloat(x->out, float(TimeSince(x->startTime)));
}

void TimerRestart(tTimer* x)
{
    if (!x->paused)
        x->startTime = LogicalTime();
}

// The one field changes meaning with the flag, so the two have to change together. Started at 2 s
// and paused at 2.5 s, it holds 500; resumed at 10 s, it becomes 9.5 s, and a bang at that moment
// reports 500 again.
void TimerPause(tTimer* x, float f)
{
    if (f != 0.0f && !x->paused)
    {
        x->startTime = TimeSince(x->startTime);
        x->paused = 1;
    }
    else if (f == 0.0f && x->paused)
    {
        x->startTime = LogicalTime() - Seconds(x->startTime);
        x->paused = 0;
    }
}

// ---- "pipe" ----------------------------------------------------------------------------------

constexpr const char* kPipeOutTag = "ZoPd/t_pipeout";
constexpr const char* kHangTag = "ZoPd/t_hang";

// One outlet and the value it sends when an incoming list has no atom for it.
struct tPipeElement
{
    t_atom value;
    t_outlet* out;
};

// One pending message: its wait after the message before it, then one atom per element.
struct tPipeSlot
{
    tPipeSlot* next;
    float wait;
    // In use this is count atoms long, so slots are reached through slotStride and not by indexing
    // an array of tPipeSlot.
    t_atom atoms[1];
};

struct tPipe : t_object
{
    int32_t count;      // elements
    int32_t slotCount;
    // Written by the last inlet and read when a message meets an empty queue, so a change does not
    // move messages already waiting.
    float delay;
    double lastInsert;  // while paused: milliseconds since the last insertion
    tPipeElement* elements;
    unsigned char* slots;
    size_t slotStride;
    tPipeSlot* queue;   // oldest first
    tPipeSlot* free;
    t_clock* clock;
};

// Runs from right to left, so the leftmost outlet fires last, as is usual in Pd. Atoms that are
// neither float nor symbol are skipped.
void PipeSend(tPipe* x, const t_atom* atoms)
{
    for (int32_t i = x->count - 1; i >= 0; --i)
    {
        if (atoms[i].type == kAtomFloat)
            OutletFloat(x->elements[i].out, atoms[i].w.f);
        else if (atoms[i].type == kAtomSymbol)
            OutletSymbol(x->elements[i].out, atoms[i].w.s);
    }
}

// Takes the oldest message off the queue and sends it from a copy: a message that re-enters the
// pipe during the output may take the freed slot at once.
void PipeOutputOldest(tPipe* x)
{
    tPipeSlot* slot = x->queue;
    x->queue = slot->next;
    slot->next = x->free;
    x->free = slot;
    constexpr int32_t kOnStack = 16;
    t_atom local[kOnStack];
    t_atom* copy = local;
    // Longer messages need a heap copy. If that fails, the message is dropped, with its slot
    // already back on the free list.
    if (x->count > kOnStack)
    {
        copy = static_cast<t_atom*>(PdAlloc(sizeof(t_atom) * size_t(x->count), kHangTag));
        if (!copy)
            return;
    }
    std::memcpy(copy, slot->atoms, sizeof(t_atom) * size_t(x->count));
    PipeSend(x, copy);
    if (copy != local)
        PdFree(copy, sizeof(t_atom) * size_t(x->count));
}

void PipeTick(void* owner)
{
    auto* x = static_cast<tPipe*>(owner);
    if (!x->queue)
        return;
    PipeOutputOldest(x);
    // If the output put a message into an emptied queue, PipeList has already armed the clock with
    // the same wait, so arming it again changes nothing.
    if (x->queue)
        DelayClock(x->clock, x->queue->wait);
}

void FreePipe(t_receiver* r)
{
    auto* x = static_cast<tPipe*>(r);
    FreeClock(x->clock);
    PdFree(x->elements, 0);
    PdFree(x->slots, 0);
}

tPipe* NewPipe(t_symbol, int argc, t_atom* argv)
{
    float delay = 0.0f;
    if (argc > 0 && argv[argc - 1].type == kAtomFloat)
        delay = argv[--argc].w.f;
    int32_t slotCount;
    if (argc > 0 && argv[argc - 1].type == kAtomFloat)
        slotCount = FloatToInt(argv[--argc].w.f);
    else
        slotCount = FloatToInt(delay * 0.1f);
    if (slotCount <= 0)
        slotCount = 100;
    t_atom zero = FloatAtom(0.0f);
    if (argc == 0)
    {
        argc = 1;
        argv = &zero;
    }

    auto* x = static_cast<tPipe*>(NewReceiver(gPipeClass));
    if (!x)
        return nullptr;
    x->count = argc;
    x->slotCount = slotCount;
    x->delay = delay;
    x->clock = NewClock(x, PipeTick);
    x->elements = static_cast<tPipeElement*>(PdAlloc(sizeof(tPipeElement) * size_t(argc), kPipeOutTag));
    // Rounds the slot size up to the slot's alignment so that every slot in the block is aligned;
    // with an alignment of 8, 44 bytes become 48.
    x->slotStride = (offsetof(tPipeSlot, atoms) + sizeof(t_atom) * size_t(argc) + alignof(tPipeSlot) - 1) &
                    ~(alignof(tPipeSlot) - 1);
    // Dividing the limit avoids an overflow in the product, and slotCount is at least 1 here.
    // Above 2 GiB slots stays unset and creation fails below, which needs NewReceiver to return
    // zeroed memory.
    const size_t limit = size_t(1) << 31;
    if (x->slotStride <= limit / size_t(slotCount))
        x->slots = static_cast<unsigned char*>(PdAlloc(x->slotStride * size_t(slotCount), kHangTag));
    if (!x->clock || !x->elements || !x->slots)
    {
        FreeReceiver(x);
        return nullptr;
    }
    const t_symbol f = InternSymbol("f");
    for (int32_t i = 0; i < argc; ++i)
    {
        tPipeElement& e = x->elements[i];
        const t_atom& a = argv[i];
        // The symbol "f" asks for a float element that starts at 0.
        if (a.type == kAtomSymbol && !SameSymbol(a.w.s, f))
            e.value = SymbolAtom(a.w.s);
        else
            e.value = FloatAtom(a.type == kAtomFloat ? a.w.f : 0.0f);
        const bool isSymbol = e.value.type == kAtomSymbol;
        e.out = NewOutlet(x, isSymbol ? gSymSymbol : gSymFloat);
        if (i > 0)
        {
            // These inlets write straight into the element, so the elements array must not move
            // while the object lives. The first element gets none, as the main inlet serves it.
            if (isSymbol)
                NewSymbolInlet(x, &e.value.w.s);
            else
                NewFloatInlet(x, &e.value.w.f);
        }
    }
    NewFloatInlet(x, &x->delay);
    // Linked from the back, so the first slot in memory is the first one handed out.
    for (int32_t i = slotCount - 1; i >= 0; --i)
    {
        auto* slot = reinterpret_cast<tPipeSlot*>(x->slots + x->slotStride * size_t(i));
        slot->next = x->free;
        x->free = slot;
    }
    x->lastInsert = LogicalTime();
    return x;
}

// Queues a copy of the message. When all slots are waiting, the new message is dropped.
void PipeList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tPipe*>(r);
    // A paused pipe takes no messages: its bookkeeping holds paused times.
    if (IsClockPaused(x->clock) || !x->free)
        return;
    tPipeSlot* slot = x->free;
    x->free = slot->next;
    slot->next = nullptr;
    // Missing atoms come from the elements' stored values and surplus ones are ignored.
    for (int32_t i = 0; i < x->count; ++i)
        slot->atoms[i] = i < argc ? argv[i] : x->elements[i].value;
    if (x->queue)
    {
        // Waits are relative, so one clock serves the whole queue. With a delay of 500, messages
        // at 0, 100 and 350 ms get waits of 500, 100 and 250 and leave at 500, 600 and 850.
        slot->wait = float(TimeSince(x->lastInsert));
        tPipeSlot* last = x->queue;
        while (last->next)
            last = last->next;
        last->next = slot;
    }
    else
    {
        slot->wait = x->delay;
        x->queue = slot;
        DelayClock(x->clock, x->delay);
    }
    x->lastInsert = LogicalTime();
}

void PipeFlush(tPipe* x)
{
    while (x->queue)
        PipeOutputOldest(x);
    UnsetClock(x->clock);
}

void PipeClear(tPipe* x)
{
    UnsetClock(x->clock);
    while (tPipeSlot* slot = x->queue)
    {
        x->queue = slot->next;
        slot->next = x->free;
        x->free = slot;
    }
}

void PipePause(tPipe* x, float f)
{
    const bool paused = IsClockPaused(x->clock);
    if (f != 0.0f && !paused)
    {
        x->lastInsert = TimeSince(x->lastInsert);
        PauseClock(x->clock);
    }
    else if (f == 0.0f && paused)
    {
        // If the last message came 100 ms before the pause, one arriving 50 ms after resuming gets
        // a wait of 150.
        x->lastInsert = LogicalTime() - Seconds(x->lastInsert);
        ResumeClock(x->clock);
    }
}

} // namespace

bool SetupTimeObjects()
{
    const t_symbol ft1 = InternSymbol("ft1");
    const t_symbol stop = InternSymbol("stop");
    const t_symbol pause = InternSymbol("pause");
    gDelayClass =
        NewObjectClass(InternSymbol("delay"), Method<&NewDelay>(), FreeDelay, sizeof(tDelay), 0, {kArgOptionalFloat});
    gMetroClass =
        NewObjectClass(InternSymbol("metro"), Method<&NewMetro>(), FreeMetro, sizeof(tMetro), 0, {kArgOptionalFloat});
    gLineClass = NewObjectClass(InternSymbol("line"), Method<&NewLine>(), FreeLine, sizeof(tLine), 0,
                          {kArgOptionalFloat, kArgOptionalFloat});
    gTimerClass =
        NewObjectClass(InternSymbol("timer"), Method<&NewTimer>(), nullptr, sizeof(tTimer), 0, {kArgOptionalFloat});
    gPipeClass = NewObjectClass(InternSymbol("pipe"), Method<&NewPipe>(), FreePipe, sizeof(tPipe), 0, {kArgAll});
    if (!gDelayClass || !gMetroClass || !gLineClass || !gTimerClass || !gPipeClass)
        return false;
    // A second name for the same class, as NewDelay builds from gDelayClass under either.
    bool ok = AddCreator(Method<&NewDelay>(), InternSymbol("del"), {kArgOptionalFloat});
    ok = SetBangMethod(gDelayClass, DelayBang) && SetFloatMethod(gDelayClass, DelayFloat) && ok;
    // The call stands left of "&& ok" so that it still runs after an earlier failure.
    ok = AddMethod(gDelayClass, Method<&DelayTime>(), ft1, {kAtomFloat}) && ok;
    ok = AddMethod(gDelayClass, Method<&DelayStop>(), stop) && ok;
    ok = AddMethod(gDelayClass, Method<&PauseOrResume<tDelay>>(), pause, {kAtomFloat}) && ok;

    ok = SetBangMethod(gMetroClass, MetroBang) && SetFloatMethod(gMetroClass, MetroFloat) && ok;
    ok = AddMethod(gMetroClass, Method<&MetroInterval>(), ft1, {kAtomFloat}) && ok;
    ok = AddMethod(gMetroClass, Method<&MetroStop>(), stop) && ok;
    ok = AddMethod(gMetroClass, Method<&PauseOrResume<tMetro>>(), pause, {kAtomFloat}) && ok;

    ok = SetFloatMethod(gLineClass, LineFloat) && ok;
    ok = AddMethod(gLineClass, Method<&LineRampTime>(), ft1, {kAtomFloat}) && ok;
    ok = AddMethod(gLineClass, Method<&LineSet>(), InternSymbol("set"), {kAtomFloat}) && ok;
    ok = AddMethod(gLineClass, Method<&LineStop>(), stop) && ok;
    ok = AddMethod(gLineClass, Method<&LinePause>(), pause, {kAtomFloat}) && ok;

    ok = SetBangMethod(gTimerClass, TimerBang) && ok;
    ok = AddMethod(gTimerClass, Method<&TimerRestart>(), InternSymbol("bang2")) && ok;
    ok = AddMethod(gTimerClass, Method<&TimerPause>(), pause, {kAtomFloat}) && ok;

    ok = SetListMethod(gPipeClass, PipeList) && ok;
    ok = AddMethod(gPipeClass, Method<&PipeFlush>(), InternSymbol("flush")) && ok;
    ok = AddMethod(gPipeClass, Method<&PipeClear>(), InternSymbol("clear")) && ok;
    ok = AddMethod(gPipeClass, Method<&PipePause>(), pause, {kAtomFloat}) && ok;
    return ok;
}

} // namespace ZoPd
