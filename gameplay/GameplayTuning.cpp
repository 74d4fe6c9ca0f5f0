/*
 * Holds the tuning values in one process-wide state, built from the catalogue's defaults on first
 * use. Loading copies matching properties over that state, and the getters and setters reach a
 * value by its order number after checking its kind. A second, named copy of some values serves
 * callers that read plain fields. It does not follow the catalogue by itself, so code that changes
 * a value behind a named field has to call UpdateNamed afterwards.
 */
#include "gameplay/GameplayTuning.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include <utility>

namespace Gameplay {

namespace {

// Row i is order number i + 1, so inserting or moving a row renumbers the values after it. Too
// many rows fail to compile, but missing ones are silently zero-filled.
constexpr cTuningEntry kCatalogue[kTuningValueCount] = {
#include "gameplay/GameplayTuningTable.inc"
};

// Storage for one value of any kind; the catalogue entry's kind decides which member counts.
struct cTuningValue
{
    float mFloat = 0.0f;
    int32_t mInt = 0;
    bool mBool = false;
    Zo::ResourceKey mKey{};
    float mVector2[2] = {0.0f, 0.0f};
    std::vector<int32_t> mInts;
    std::vector<float> mFloats;
};

struct cTuningState
{
    cTuningValue mValues[kTuningValueCount];
    cGameplayTuning mNamed;
};

// The one default number feeds every scalar form: 4.0 gives float 4.0, int 4 and true. Keys and
// arrays have no default in the catalogue and start zero and empty.
void SetDefault(const cTuningEntry& entry, cTuningValue& value)
{
    value = cTuningValue{};
    value.mFloat = entry.mDefault[0];
    value.mInt = int32_t(entry.mDefault[0]);
    value.mBool = entry.mDefault[0] != 0.0f;
    value.mVector2[0] = entry.mDefault[0];
    value.mVector2[1] = entry.mDefault[1];
}

// Leaves mNamed at its own member initialisers. UpdateNamed can't be called from here: it reads
// through State(), whose static is still being initialised by this call.
cTuningState MakeDefaults()
{
    cTuningState state;
    for (uint32_t i = 0; i < kTuningValueCount; ++i)
        SetDefault(kCatalogue[i], state.mValues[i]);
    return state;
}

cTuningState& State()
{
    static cTuningState state = MakeDefaults();
    return state;
}

// The gate for getters and setters: order 0, an order past the end or a wrong kind gives null, so
// order - 1 is only used as an index once it is known to be in range.
const cTuningValue* ValueOf(uint32_t order, eTuningKind kind)
{
    const cTuningEntry* entry = GetTuningEntry(order);
    return entry && entry->mKind == kind ? &State().mValues[order - 1] : nullptr;
}

// T must be the element type that the type code stands for, since the data pointer is cast on the
// strength of that check. The elements are copied, so they outlast the list.
template <class T>
void ReadArray(const ZoVariant& variant, uint16_t type, std::vector<T>& out)
{
    if (variant.GetType() != type || !(variant.GetFlags() & kVariantFlagArray) || variant.GetCount() == 0)
        return;
    const T* data = static_cast<const T*>(variant.GetDataPtr());
    out.assign(data, data + variant.GetCount());
}

// One value from the list per its entry's rules.
void ReadValue(const cPropertyList& list, const cTuningEntry& entry, cTuningValue& value)
{
    const ZoVariant* variant = nullptr;
    if (!list.GetProperty(entry.mId, variant) || !variant)
        return; // absent: the default stays
    // An array of the right element type still counts as a mismatch for a single value.
    const bool scalar = !(variant->GetFlags() & kVariantFlagArray);
    switch (entry.mKind) {
    case eTuningKind::Float:
        // No conversion takes place: an int32 property under a loose float entry reads 0, and
        // under a strict one leaves the value as it was.
        if (variant->GetType() == kVariantTypeFloat && scalar)
            cPropertyList::GetFloat(&list, entry.mId, value.mFloat);
        else if (!entry.mStrict)
            value.mFloat = 0.0f;
        break;
    case eTuningKind::Int:
        if (variant->GetType() == kVariantTypeInt32 && scalar)
            cPropertyList::GetInt32(&list, entry.mId, value.mInt);
        else if (!entry.mStrict)
            value.mInt = 0;
        break;
    case eTuningKind::Bool:
        if (variant->GetType() == kVariantTypeBool && scalar)
            cPropertyList::GetBool(&list, entry.mId, value.mBool);
        else if (!entry.mStrict)
            value.mBool = false;
        break;
    case eTuningKind::Key:
        // For keys and vectors a mismatch leaves the value alone, whatever mStrict says.
        if (variant->GetType() == kVariantTypeKey && scalar)
            cPropertyList::GetKey(&list, entry.mId, value.mKey);
        break;
    case eTuningKind::Vector2:
        if (variant->GetType() == kVariantTypeVector2 && scalar)
            cPropertyList::GetVector2(&list, entry.mId, value.mVector2);
        break;
    case eTuningKind::IntArray:
        ReadArray(*variant, kVariantTypeInt32, value.mInts);
        break;
    case eTuningKind::FloatArray:
        ReadArray(*variant, kVariantTypeFloat, value.mFloats);
        break;
    }
}

void ZeroValue(cTuningValue& value)
{
    value = cTuningValue{};
}

// Reads through the getters, and so from State(); the argument must be that same object.
void UpdateNamed(cTuningState& state)
{
    cGameplayTuning& named = state.mNamed;
    named.mEnergyRate = GetTuningFloat(Tuning::kEnergyRate);
    named.mInitialOverdriveEnergy = GetTuningFloat(Tuning::kInitialOverdriveEnergy);
    named.mOverdriveEnergyThreshold = GetTuningFloat(Tuning::kOverdriveFullValue);
    named.mHealFactorTwoLiving = GetTuningFloat(Tuning::kHealFactorTwoLiving);
    named.mHealFactorOneLiving = GetTuningFloat(Tuning::kHealFactorOneLiving);
    named.mPathFindingTuning = GetTuningFloat(Tuning::kWorldHalfSize);
    named.mRandomFactorMin = GetTuningFloat(Tuning::kRandomFactorMin);
    named.mRandomFactorMax = GetTuningFloat(Tuning::kRandomFactorMax);
    const int32_t steps = GetTuningInt(Tuning::kMinorLevelsPerMajor);
    // A negative count would wrap to a huge unsigned number, so it becomes 0.
    named.mDifficultyStepsPerMajor = steps > 0 ? uint32_t(steps) : 0;
    const std::vector<int32_t>& xp = GetTuningIntArray(Tuning::kExperienceThresholds);
    // The thresholds are stored as ints and converted to float here.
    named.mAvatarLevelXp.assign(xp.begin(), xp.end());
}

} // namespace

const cTuningEntry* GetTuningEntry(uint32_t order)
{
    return order >= 1 && order <= kTuningValueCount ? &kCatalogue[order - 1] : nullptr;
}

float GetTuningFloat(uint32_t order)
{
    const cTuningValue* value = ValueOf(order, eTuningKind::Float);
    return value ? value->mFloat : 0.0f;
}

int32_t GetTuningInt(uint32_t order)
{
    const cTuningValue* value = ValueOf(order, eTuningKind::Int);
    return value ? value->mInt : 0;
}

bool GetTuningBool(uint32_t order)
{
    const cTuningValue* value = ValueOf(order, eTuningKind::Bool);
    return value && value->mBool;
}

// The fallback is static so that the returned reference stays valid; the other reference and
// pointer getters do the same.
const Zo::ResourceKey& GetTuningKey(uint32_t order)
{
    static const Zo::ResourceKey kNone{};
    const cTuningValue* value = ValueOf(order, eTuningKind::Key);
    return value ? value->mKey : kNone;
}

const float* GetTuningVector2(uint32_t order)
{
    static const float kNone[2] = {0.0f, 0.0f};
    const cTuningValue* value = ValueOf(order, eTuningKind::Vector2);
    return value ? value->mVector2 : kNone;
}

// Refers to the live vector: a later load, set or reset can change it and invalidate its
// iterators.
const std::vector<int32_t>& GetTuningIntArray(uint32_t order)
{
    static const std::vector<int32_t> kNone;
    const cTuningValue* value = ValueOf(order, eTuningKind::IntArray);
    return value ? value->mInts : kNone;
}

const std::vector<float>& GetTuningFloatArray(uint32_t order)
{
    static const std::vector<float> kNone;
    const cTuningValue* value = ValueOf(order, eTuningKind::FloatArray);
    return value ? value->mFloats : kNone;
}

// Reads over the current values, so on a repeated load an absent property keeps what the last load
// or setter left; call ResetGameplayTuning first to start from the defaults.
bool LoadGameplayTuning(IPropertyManager* manager)
{
    if (!manager)
        manager = GetPropertyManager();
    cTuningState& state = State();
    cPropertyList* list = nullptr;
    const bool found = manager && manager->GetPropertyList(kTuningListInstance, kTuningListGroup, list) && list;
    for (uint32_t i = 0; i < kTuningValueCount; ++i) {
        if (found)
            ReadValue(*list, kCatalogue[i], state.mValues[i]);
        else if (kCatalogue[i].mZeroWithoutList)
            ZeroValue(state.mValues[i]);
    }
    // Only released once all values have been copied out.
    if (found)
        list->Release();
    // Needed without a list too, as values may just have been zeroed.
    UpdateNamed(state);
    return found;
}

float cGameplayTuning::AvatarLevelXp(uint32_t level) const
{
    return level >= 1 && level <= mAvatarLevelXp.size() ? mAvatarLevelXp[level - 1] : 0.0f;
}

float cGameplayTuning::AvatarLevelStartXp(uint32_t level) const
{
    return level >= 2 ? AvatarLevelXp(level - 1) : 0.0f;
}

// Expects ascending entries. With {100, 250}, 100 is still level 1, 101 is level 2, and 300 is
// past the table and gives 1.
uint32_t cGameplayTuning::LevelForXp(float xp) const
{
    for (size_t i = 0; i < mAvatarLevelXp.size(); ++i)
        if (mAvatarLevelXp[i] >= xp)
            return uint32_t(i) + 1;
    return 1;
}

// Writes through this reference don't reach the catalogue values, and the next UpdateNamed
// overwrites them.
cGameplayTuning& GetGameplayTuning()
{
    return State().mNamed;
}

// Assigns into the existing object, so references to the named values stay valid and show the
// defaults.
void ResetGameplayTuning()
{
    State() = MakeDefaults();
}

// ValueOf only checks the order and kind here; it returns a const pointer, so the write goes
// through State().
bool SetTuningInt(uint32_t order, int32_t value)
{
    if (!ValueOf(order, eTuningKind::Int))
        return false;
    State().mValues[order - 1].mInt = value;
    UpdateNamed(State());
    return true;
}

bool SetTuningFloat(uint32_t order, float value)
{
    if (!ValueOf(order, eTuningKind::Float))
        return false;
    State().mValues[order - 1].mFloat = value;
    UpdateNamed(State());
    return true;
}

bool SetTuningBool(uint32_t order, bool value)
{
    if (!ValueOf(order, eTuningKind::Bool))
        return false;
    State().mValues[order - 1].mBool = value;
    UpdateNamed(State());
    return true;
}

// No named field comes from a vector, so UpdateNamed isn't needed; the same holds for float
// arrays.
bool SetTuningVector2(uint32_t order, float a, float b)
{
    if (!ValueOf(order, eTuningKind::Vector2))
        return false;
    State().mValues[order - 1].mVector2[0] = a;
    State().mValues[order - 1].mVector2[1] = b;
    return true;
}

bool SetTuningIntArray(uint32_t order, std::vector<int32_t> values)
{
    if (!ValueOf(order, eTuningKind::IntArray))
        return false;
    State().mValues[order - 1].mInts = std::move(values);
    // The experience table is built from an int array and has to follow.
    UpdateNamed(State());
    return true;
}

bool SetTuningFloatArray(uint32_t order, std::vector<float> values)
{
    if (!ValueOf(order, eTuningKind::FloatArray))
        return false;
    State().mValues[order - 1].mFloats = std::move(values);
    return true;
}

} // namespace Gameplay
