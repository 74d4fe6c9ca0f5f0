#pragma once
// The per-use parameters a caller attaches to an effect: float vectors and integer values by
// parameter number (an offset and a count into a value list each; count 0 = not set) and nine
// override objects by kind. An effect keeps its own copy; every component made for it receives
// the values, floats in number order, then integers, then overrides.

#include <cstdint>
#include <vector>

namespace Zo::COM
{
class IRefCount;
}

namespace Plexa
{

class IComponent;

struct ParamSlot
{
    uint16_t mOffset = 0;
    uint16_t mCount = 0;
};

class EffectParams
{
public:
    static constexpr int32_t kFloatParamCount = 28;
    static constexpr int32_t kIntParamCount = 10;
    static constexpr int32_t kOverrideCount = 9;
    static constexpr int32_t kFloatParamViewRay = 11;
    static constexpr int32_t kFloatParamTransparency = 4;
    static constexpr int32_t kFloatParamColor = 5;
    // Not a table entry: the two points of a component's current LOD level.
    static constexpr int32_t kFloatParamLevelPoints = 257;

    EffectParams() = default;
    // The lists copied, the override objects shared with a reference each.
    EffectParams(const EffectParams& other);
    EffectParams& operator=(const EffectParams&) = delete;
    ~EffectParams();

    // Appends the values and points the parameter at them (a parameter set again with as many
    // values is overwritten in place); false for a number outside the table.
    bool SetFloats(int32_t index, const float* values, int32_t count);
    bool SetInts(int32_t index, const int32_t* values, int32_t count);
    // Holds object (a reference), releasing the one before; false outside 0 to 8.
    bool SetOverride(int32_t kind, Zo::COM::IRefCount* object);

    // The parameter numbers of the console's names (-1: unknown); "path" is "positions".
    static int32_t FloatParamIndex(const char* name);
    static int32_t IntParamIndex(const char* name);

    ParamSlot mFloatSlots[kFloatParamCount];
    std::vector<float> mFloatValues;
    ParamSlot mIntSlots[kIntParamCount];
    std::vector<int32_t> mIntValues;
    Zo::COM::IRefCount* mOverrides[kOverrideCount] = {};
};

// Hands every set parameter to the component. A slot whose values reach past its list is not
// applied.
void ApplyParams(const EffectParams* params, IComponent* component);

} // namespace Plexa
