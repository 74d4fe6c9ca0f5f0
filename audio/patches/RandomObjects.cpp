// "random" and "frandom", and the engine-wide generator they draw their seeds from.
#include "audio/patches/AtomText.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/RandomFloat.h"
#include "Core/AxlKernel/time/RandomLCG.h"

#include <cstring>

namespace ZoPd {

namespace {

// Supplies only the starting state of new objects; afterwards each one advances its own state.
Zo::StdC::RandomLCG gSystemRandom;

struct tRandom : t_object
{
    float range;
    uint32_t state;
    t_outlet* out;
};

t_class* gRandomClass = nullptr;
t_class* gFrandomClass = nullptr;

tRandom* NewRandomObject(t_class* cls, float range)
{
    auto* x = static_cast<tRandom*>(NewReceiver(cls));
    if (!x)
        return nullptr;
    x->range = range;
    x->state = gSystemRandom.NextValue();
    // The inlet is given the address of range, so a new value can arrive without any check here;
    // the bang methods therefore clamp negatives themselves.
    NewFloatInlet(x, &x->range);
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

tRandom* NewRandom(float range) { return NewRandomObject(gRandomClass, range); }
tRandom* NewFrandom(float range) { return NewRandomObject(gFrandomClass, range); }

void RandomBang(t_receiver* r)
{
    auto* x = static_cast<tRandom*>(r);
    if (x->range < 0.0f)
        x->range = 0.0f;
    Zo::StdC::RandomLCG generator(x->state);
    // Converting a float of 2^32 or more to uint32_t is undefined, hence the cap; the literal
    // itself rounds to 2^32. Fractions are cut: 5.7 gives 5. NaN fails both comparisons and gives
    // 0.
    const uint32_t n = x->range >= 4294967295.0f ? UINT32_MAX : x->range > 0.0f ? uint32_t(x->range) : 0;
    const float value = float(generator.RandomLimit(n));
    // Stored before sending, because the outlet may lead back to this object and a nested bang
    // must continue from the new state.
    x->state = generator.GetState();
    OutletFloat(x->out, value);
}

void FrandomBang(t_receiver* r)
{
    auto* x = static_cast<tRandom*>(r);
    if (x->range < 0.0f)
        x->range = 0.0f;
    // The range is not truncated here: 0.5 scales by 0.5, where random would use 0.
    OutletFloat(x->out, Zo::StdC::RandomFloat(x->state) * x->range);
}

// The seed is the float's bit pattern: 0 takes a seed from the time-stamp counter.
void RandomSeed(tRandom* x, float seed)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    Zo::StdC::RandomLCG generator;
    // Seed 1.0 is passed as 1065353216, its bits, not as 1. Only this object's state changes.
    x->state = generator.Seed(bits);
}

} // namespace

Zo::StdC::RandomLCG& SystemRandom() { return gSystemRandom; }
// Affects objects created later; existing ones keep their state.
void SetRandomSeed(uint32_t seed) { gSystemRandom.Seed(seed); }

bool SetupRandomObjects()
{
    // Replaces any seed set before this call.
    gSystemRandom.Seed(Zo::Time::GetTickCount());
    gRandomClass = NewClass(InternSymbol("random"), Method<&NewRandom>(), nullptr, sizeof(tRandom), 0,
                            {kArgOptionalFloat});
    gFrandomClass = NewClass(InternSymbol("frandom"), Method<&NewFrandom>(), nullptr, sizeof(tRandom), 0,
                             {kArgOptionalFloat});
    if (!gRandomClass || !gFrandomClass)
        return false;
    const t_symbol seed = InternSymbol("seed");
    return SetBangMethod(gRandomClass, RandomBang) && SetBangMethod(gFrandomClass, FrandomBang) &&
           AddMethod(gRandomClass, Method<&RandomSeed>(), seed, {kAtomFloat}) &&
           AddMethod(gFrandomClass, Method<&RandomSeed>(), seed, {kAtomFloat});
}

} // namespace ZoPd
