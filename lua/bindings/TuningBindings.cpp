/*
 * Gives Lua two combat ratings, each computed by one helper that takes its pair of record fields
 * as member pointers and builds an exponent from the current difficulty. Difficulty 2, 3 gives
 * exponent 23. Without a simulator the exponent stays 0, so the rating is the rounded multiplier
 * alone; without a record it is 0.
 */
#include "lua/bindings/TuningBindings.h"

#include "lua/LuaBindings.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/MagicNumbers.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lua.h>
}

#include <cmath>

namespace {

using Field = float OV::MagicNumbers::*;

int PushRating(lua_State* L, Field multiplier, Field base)
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    uint32_t major = 0, minor = 0;
    if (simulator)
        simulator->GetDifficulty(&major, &minor);
    OV::tAssetReader<OV::MagicNumbers> numbers(OV::gAttributeMagicNumbersRef);
    const OV::MagicNumbers* record = numbers.Get();
    lua_pushnumber(L, record ? TuningRating(record->*multiplier, record->*base, major * 10 + minor) : 0.0);
    return 1;
}

int CriticalRatingPerCritPercent(lua_State* L)
{
    return PushRating(L, &OV::MagicNumbers::mCriticalRatingDecreaseMultiplier,
                      &OV::MagicNumbers::mCriticalRatingDecreaseBase);
}

int DefenseRatingPerPercent(lua_State* L)
{
    return PushRating(L, &OV::MagicNumbers::mDefenseRatingDecreaseMultiplier,
                      &OV::MagicNumbers::mDefenseRatingDecreaseBase);
}

const cLuaNamespaceEntry kEntries[] = {
    {"CriticalRatingPerCritPercent", &CriticalRatingPerCritPercent},
    {"DefenseRatingPerPercent", &DefenseRatingPerPercent},
};

} // namespace

uint32_t TuningRating(float multiplier, float base, uint32_t exponent)
{
    // With multiplier 2, base 1.5 and exponent 2 the product is 4.5, which nearbyint turns into 4
    // in the default rounding mode (ties to even).
    const float product = float(double(multiplier) * double(std::pow((long double)base, (long double)exponent)));
    const double rounded = std::nearbyint(double(product));
    // Written as a negated test so that NaN also ends as 0.
    if (!(rounded > 0.0))
        return 0;
    return rounded >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(rounded);
}

void AddTuningNamespace()
{
    AddSimulatorNamespace("nTuning", kEntries, 2);
}
