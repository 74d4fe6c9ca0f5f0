#pragma once
// A gait set: three lists of keys sorted by ascending speed (step lengths, gait parameter
// records and root trajectories) with their sorted insert-or-replace, evaluation at a speed and
// the bracketing keys of a speed.

#include "animation/procedural/gait/GaitParams.h"

#include <cstdint>
#include <vector>

namespace ProceduralAnim::Gait {

struct StepLengthKey
{
    float speed = 0;
    float steplength = 0.8f;
    uint8_t spare = 0;
};

struct GaitGroupKey
{
    float speed = 0;
    GaitParams params;
};

struct RootMovementKey
{
    float speed = 0;
    RootPath path;
};

// The bracketing keys of a speed: below the first key and at or above the last both are that
// key and the factor is 0; between keys i - 1 and i the factor runs from 0 to 1. Null pointers
// for an empty list.
template <class Record> struct KeyBracket
{
    float factor = 0;
    const Record* low = nullptr;
    const Record* high = nullptr;
};

namespace StepLengthKeys {
void Insert(std::vector<StepLengthKey>& keys, const StepLengthKey& key);
// The step length at the speed: linear between keys, clamped outside; exact when the speed is
// that of the lower (or the clamping) key. (0.8, exact) for an empty list.
void Evaluate(const std::vector<StepLengthKey>& keys, float speed, float& steplength, bool& exact);
} // namespace StepLengthKeys

namespace GaitGroupKeys {
void Insert(std::vector<GaitGroupKey>& keys, const GaitGroupKey& key);
// The list must not be empty.
void Evaluate(const std::vector<GaitGroupKey>& keys, float speed, GaitParams& out);
KeyBracket<GaitParams> FindBracket(const std::vector<GaitGroupKey>& keys, float speed);
} // namespace GaitGroupKeys

namespace RootMovementKeys {
void Insert(std::vector<RootMovementKey>& keys, const RootMovementKey& key);
// Outside the keys the bracketing path is copied; between keys only out.exact is written.
void Evaluate(const std::vector<RootMovementKey>& keys, float speed, RootPath& out);
KeyBracket<RootPath> FindBracket(const std::vector<RootMovementKey>& keys, float speed);
} // namespace RootMovementKeys

class GaitSet
{
public:
    // Holds the default keys (SetDefaults).
    GaitSet();

    // Exactly one key of each kind at speed 0: (0, 0.8), an undefined parameter record and an
    // undefined root trajectory.
    void SetDefaults();
    void CopyFrom(const GaitSet& other) { *this = other; }

    uint32_t StepLengthKeyCount() const { return uint32_t(stepLengthKeys.size()); }
    uint32_t GaitGroupKeyCount() const { return uint32_t(gaitGroupKeys.size()); }
    uint32_t RootMovementKeyCount() const { return uint32_t(rootMovementKeys.size()); }

    std::vector<StepLengthKey> stepLengthKeys;
    std::vector<GaitGroupKey> gaitGroupKeys;
    std::vector<RootMovementKey> rootMovementKeys;
};

} // namespace ProceduralAnim::Gait
