/*
 * Stores the parameters a caller sets for an effect and later replays them into a component.
 * Setting a float or integer parameter goes through one shared template, which keeps the values of
 * every parameter in a single list and records in a slot where they lie. Copying duplicates slots
 * and lists together and takes a reference on each override, which the destructor gives back.
 * ApplyParams then walks the slots by number, so the name tables, the slots and the component must
 * agree on the numbering.
 */
#include "effects/core/EffectParams.h"

#include "effects/IComponent.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <algorithm>
#include <cstring>

namespace Plexa
{

namespace
{

// The position in the table is the parameter number, so entries must not be reordered:
// "transparency" has to stay at 4, "color" at 5 and "viewRay" at 11 to match the constants in the
// class.
constexpr const char* kFloatNames[EffectParams::kFloatParamCount] = {
    "emitStrength", "particleSizeScale", "particleLifeScale", "emitRateScale", "transparency", "color",
    "colorList", "targetPoint", "explosionLocation", "attractorLocation", "attractorIntensity", "viewRay",
    "emissionVolume", "positions", "shaderParams", "volume", "heightRange", "subdivWindow", "mapForceScale",
    "lodDistanceScale", "distributeSizeScale", "anim0", "anim1", "shakeStrength", "user1", "user2", "user3",
    "user4"};
constexpr const char* kIntNames[EffectParams::kIntParamCount] = {
    "modelOverride", "textureOverride", "selectFrame", "selectState", "distID", "distUpdate",
    "user1", "user2", "user3", "user4"};

bool Inside(const ParamSlot& slot, size_t size)
{
    return size_t(slot.mOffset) + slot.mCount <= size;
}

template <typename T>
bool Append(ParamSlot* slots, int32_t slotCount, std::vector<T>& list, int32_t index, const T* values, int32_t count)
{
    // Offset and count are stored in 16 bits, so the total is held to 0xFFFF before either is
    // narrowed.
    if (index < 0 || index >= slotCount || count < 0 || count > 0xFFFF || list.size() + size_t(count) > 0xFFFF ||
        (count > 0 && !values))
        return false;
    ParamSlot& slot = slots[index];
    if (count > 0 && slot.mCount == count && Inside(slot, list.size())) {
        std::copy(values, values + count, list.begin() + slot.mOffset); // set again: in place
        return true;
    }
    // A different count appends and leaves the old values in the list unreferenced. With 10 values
    // stored, changing a slot {0, 3} to 4 values gives {10, 4} and a list of 14. A count of 0
    // marks the parameter as not set.
    slot = {uint16_t(list.size()), uint16_t(count)};
    list.insert(list.end(), values, values + count);
    return true;
}

} // namespace

EffectParams::EffectParams(const EffectParams& other)
    : mFloatValues(other.mFloatValues), mIntValues(other.mIntValues)
{
    std::memcpy(mFloatSlots, other.mFloatSlots, sizeof(mFloatSlots));
    std::memcpy(mIntSlots, other.mIntSlots, sizeof(mIntSlots));
    for (int32_t k = 0; k < kOverrideCount; ++k)
        if ((mOverrides[k] = other.mOverrides[k]))
            mOverrides[k]->AddRef();
}

EffectParams::~EffectParams()
{
    for (Zo::COM::IRefCount*& object : mOverrides)
        if (object) {
            object->Release();
            object = nullptr;
        }
}

bool EffectParams::SetFloats(int32_t index, const float* values, int32_t count)
{
    return Append(mFloatSlots, kFloatParamCount, mFloatValues, index, values, count);
}

bool EffectParams::SetInts(int32_t index, const int32_t* values, int32_t count)
{
    return Append(mIntSlots, kIntParamCount, mIntValues, index, values, count);
}

bool EffectParams::SetOverride(int32_t kind, Zo::COM::IRefCount* object)
{
    if (kind < 0 || kind >= kOverrideCount)
        return false;
    // The new reference is taken before the old one is released, so setting the object already
    // held cannot destroy it in between.
    if (object)
        object->AddRef();
    if (mOverrides[kind])
        mOverrides[kind]->Release();
    mOverrides[kind] = object;
    return true;
}

int32_t EffectParams::FloatParamIndex(const char* name)
{
    if (!name)
        return -1;
    if (std::strcmp(name, "path") == 0)
        return 13;
    for (int32_t i = 0; i < kFloatParamCount; ++i)
        if (std::strcmp(name, kFloatNames[i]) == 0)
            return i;
    return -1;
}

int32_t EffectParams::IntParamIndex(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kIntParamCount; ++i)
        if (std::strcmp(name, kIntNames[i]) == 0)
            return i;
    return -1;
}

void ApplyParams(const EffectParams* params, IComponent* component)
{
    if (!params || !component)
        return;
    for (int32_t i = 0; i < EffectParams::kFloatParamCount; ++i) {
        const ParamSlot& slot = params->mFloatSlots[i];
        if (slot.mCount && Inside(slot, params->mFloatValues.size()))
            component->SetFloatParam(i, params->mFloatValues.data() + slot.mOffset, slot.mCount);
    }
    for (int32_t j = 0; j < EffectParams::kIntParamCount; ++j) {
        const ParamSlot& slot = params->mIntSlots[j];
        if (slot.mCount && Inside(slot, params->mIntValues.size()))
            component->SetIntParam(j, params->mIntValues.data() + slot.mOffset, slot.mCount);
    }
    for (int32_t k = 0; k < EffectParams::kOverrideCount; ++k)
        if (params->mOverrides[k])
            component->SetObjectParam(k, params->mOverrides[k]);
}

} // namespace Plexa
