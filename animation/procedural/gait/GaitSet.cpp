/*
 * Keeps key lists ordered by speed and reads them at a given speed. The inserts hold speeds
 * strictly ascending, and the lookups rely on this both to find the neighbouring keys and to
 * divide by the gap between them. Evaluate writes values into the caller's record, while
 * FindBracket returns pointers into the list, which hold only until the list changes or is
 * destroyed.
 */
#include "animation/procedural/gait/GaitSet.h"

namespace ProceduralAnim::Gait {

namespace {

template <class Key> void InsertSorted(std::vector<Key>& keys, const Key& key)
{
    size_t i = 0;
    while (i < keys.size() && keys[i].speed < key.speed)
        ++i;
    // Replacing a key of equal speed keeps speeds unique, so the gap between neighbours used as a
    // divisor is never zero.
    if (i < keys.size() && keys[i].speed == key.speed)
        keys[i] = key;
    else
        keys.insert(keys.begin() + std::ptrdiff_t(i), key);
}

// The number of keys whose speed is not above the speed.
template <class Key> size_t KeysPassed(const std::vector<Key>& keys, float speed)
{
    // For keys at 0, 2 and 5, speed -1 gives 0, speeds 2 and 3 give 2, and speed 5 gives 3.
    size_t i = 0;
    while (i < keys.size() && speed >= keys[i].speed)
        ++i;
    return i;
}

template <class Key, class Record>
KeyBracket<Record> Bracket(const std::vector<Key>& keys, float speed, Record Key::*record)
{
    KeyBracket<Record> out;
    if (keys.empty())
        return out;
    const size_t i = KeysPassed(keys, speed);
    if (i == 0 || i == keys.size())
    {
        out.low = out.high = &(keys[i == 0 ? 0 : keys.size() - 1].*record);
        return out;
    }
    out.low = &(keys[i - 1].*record);
    out.high = &(keys[i].*record);
    // Between keys at 2 and 5, speed 3 gives 1/3. A speed equal to the lower key gives 0.
    out.factor = (speed - keys[i - 1].speed) / (keys[i].speed - keys[i - 1].speed);
    return out;
}

} // namespace

void StepLengthKeys::Insert(std::vector<StepLengthKey>& keys, const StepLengthKey& key)
{
    InsertSorted(keys, key);
}

void StepLengthKeys::Evaluate(const std::vector<StepLengthKey>& keys, float speed, float& steplength, bool& exact)
{
    steplength = 0.8f;
    exact = true;
    if (keys.empty())
        return;
    const size_t i = KeysPassed(keys, speed);
    // b is the lower key, or the first one when the speed lies below the list; the test avoids
    // wrapping the unsigned index.
    const size_t b = i == 0 ? 0 : i - 1;
    if (i > 0 && i < keys.size())
    {
        const float f = (speed - keys[b].speed) / (keys[i].speed - keys[b].speed);
        steplength = keys[b].steplength + (keys[i].steplength - keys[b].steplength) * f;
    }
    else
        steplength = keys[b].steplength;
    // With 0.8 at speed 0 and 1.2 at speed 4, speed 1 gives 0.9 and speed 6 gives 1.2, neither
    // exact.
    exact = speed == keys[b].speed;
}

void GaitGroupKeys::Insert(std::vector<GaitGroupKey>& keys, const GaitGroupKey& key)
{
    InsertSorted(keys, key);
}

void GaitGroupKeys::Evaluate(const std::vector<GaitGroupKey>& keys, float speed, GaitParams& out)
{
    if (keys.empty())
        return;
    const size_t i = KeysPassed(keys, speed);
    const size_t b = i == 0 ? 0 : i - 1;
    if (i > 0 && i < keys.size())
    {
        const float f = (speed - keys[b].speed) / (keys[i].speed - keys[b].speed);
        // Blend leaves stepheight and paths as they were in out, unless one of the keys is
        // undefined; the clamped case below copies the whole record.
        out.Blend(keys[b].params, f, keys[i].params);
    }
    else if (&out != &keys[b].params)
        out = keys[b].params;
    // Must come last, since both branches can overwrite exact with a key's stored flag.
    out.exact = speed == keys[b].speed;
}

KeyBracket<GaitParams> GaitGroupKeys::FindBracket(const std::vector<GaitGroupKey>& keys, float speed)
{
    return Bracket(keys, speed, &GaitGroupKey::params);
}

void RootMovementKeys::Insert(std::vector<RootMovementKey>& keys, const RootMovementKey& key)
{
    InsertSorted(keys, key);
}

void RootMovementKeys::Evaluate(const std::vector<RootMovementKey>& keys, float speed, RootPath& out)
{
    if (keys.empty())
        return;
    const size_t i = KeysPassed(keys, speed);
    const size_t b = i == 0 ? 0 : i - 1;
    if (i == 0 || i == keys.size())
    {
        const RootPath& from = keys[b].path;
        if (&out != &from)
        {
            out.defined = from.defined;
            out.hold = from.hold;
            out.path = from.path;
        }
    }
    out.exact = speed == keys[b].speed;
}

KeyBracket<RootPath> RootMovementKeys::FindBracket(const std::vector<RootMovementKey>& keys, float speed)
{
    return Bracket(keys, speed, &RootMovementKey::path);
}

GaitSet::GaitSet()
{
    SetDefaults();
}

void GaitSet::SetDefaults()
{
    // Assigning drops all earlier keys, so brackets taken before this no longer hold.
    stepLengthKeys.assign(1, StepLengthKey{});
    gaitGroupKeys.assign(1, GaitGroupKey{});
    rootMovementKeys.assign(1, RootMovementKey{});
}

} // namespace ProceduralAnim::Gait
