#pragma once
// The program-wide gameplay tuning values: 190 values read once, when the global game data
// starts, from the tuning property list (instance and group 0x3B01D7F6) over their built-in
// defaults, and plain program-wide values from then on. Each value is addressed by its order
// number in the catalogue (1 to 190, gameplay/tuning/GameplayTuningValues.txt), which gives
// its property id, kind and default.
//
// Loading rules: a strict value is read only when its property exists with exactly its type;
// a loose float, int or bool takes its default when the property is absent and reads 0 when
// it exists with another type; a key or vector2 is read when its type matches; an array is
// resized to the property's element count and filled, and an array property with no elements
// (or of another type) leaves it unchanged. Without a tuning list, the values the catalogue
// marks read 0 (false, empty) and every other value keeps its default.
// Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class IPropertyManager;

namespace Gameplay {

enum class eTuningKind : uint8_t
{
    Float,
    Int,
    Bool,
    Key,
    Vector2,
    IntArray,
    FloatArray,
};

// One catalogue entry.
struct cTuningEntry
{
    uint32_t mId;
    eTuningKind mKind;
    bool mStrict;
    bool mZeroWithoutList;
    float mDefault[2]; // the value (int and bool as floats); vector2: both
};

inline constexpr uint32_t kTuningValueCount = 190;
inline constexpr uint32_t kTuningListInstance = 0x3B01D7F6u;
inline constexpr uint32_t kTuningListGroup = 0x3B01D7F6u;

// Order numbers of the values the program reads by role.
namespace Tuning {
inline constexpr uint32_t kEnergyRate = 9;
inline constexpr uint32_t kInitialOverdriveEnergy = 10;
inline constexpr uint32_t kOverdriveFullValue = 11;
inline constexpr uint32_t kHealFactorTwoLiving = 24;
inline constexpr uint32_t kHealFactorOneLiving = 25;
inline constexpr uint32_t kExperienceThresholds = 27;
inline constexpr uint32_t kFriendlyFire = 28;
inline constexpr uint32_t kWorldHalfSize = 29;
inline constexpr uint32_t kRandomFactorMin = 30;
inline constexpr uint32_t kRandomFactorMax = 31;
inline constexpr uint32_t kMinorLevelsPerMajor = 43;
inline constexpr uint32_t kDefaultMeleeRange = 49;
inline constexpr uint32_t kSkipIgnoreOnXBox = 174;
inline constexpr uint32_t kSkipIgnoreOnPC = 176;
} // namespace Tuning

// The catalogue entry of an order number (1 to 190); null outside.
const cTuningEntry* GetTuningEntry(uint32_t order);

// The current value of an order number; 0, false, a zero key or an empty array for an order
// outside the catalogue or of another kind.
float GetTuningFloat(uint32_t order);
int32_t GetTuningInt(uint32_t order);
bool GetTuningBool(uint32_t order);
const Zo::ResourceKey& GetTuningKey(uint32_t order);
// Two floats.
const float* GetTuningVector2(uint32_t order);
const std::vector<int32_t>& GetTuningIntArray(uint32_t order);
const std::vector<float>& GetTuningFloatArray(uint32_t order);

// Reads the tuning list of the property manager (the App's when null; no manager is handled as
// no list) over the defaults; true when a list was found.
bool LoadGameplayTuning(IPropertyManager* manager = nullptr);

// The values the simulator reads by name, kept in step with the catalogue by the loader.
struct cGameplayTuning
{
    uint32_t mDifficultyStepsPerMajor = 4;
    float mPathFindingTuning = 256.0f; // the world half size
    float mOverdriveEnergyThreshold = 100.0f;
    float mInitialOverdriveEnergy = 20.0f;
    float mEnergyRate = 3.3f;
    float mHealFactorTwoLiving = 1.25f;
    float mHealFactorOneLiving = 2.0f;
    float mRandomFactorMin = 1.0f;
    float mRandomFactorMax = 2.0f;
    // Experience needed to finish avatar level i + 1 (entry 0 is level 1); empty until loaded.
    std::vector<float> mAvatarLevelXp;

    // The table entry of a 1-based level, 0 outside the table.
    float AvatarLevelXp(uint32_t level) const;
    // The experience at the start of a 1-based level: the previous level's entry, 0 for level 1.
    float AvatarLevelStartXp(uint32_t level) const;
    // The level of an experience value: 1 + the index of the first entry at least the value
    // (an entry is its level's last experience); 1 when the value is past every entry or the
    // table is empty.
    uint32_t LevelForXp(float xp) const;
};

cGameplayTuning& GetGameplayTuning();
// Back to the built-in defaults, catalogue included (tests).
void ResetGameplayTuning();
// Set one value as a loaded list would (tests and tools); false for an order outside the
// catalogue or of another kind.
bool SetTuningInt(uint32_t order, int32_t value);
bool SetTuningFloat(uint32_t order, float value);
bool SetTuningBool(uint32_t order, bool value);
bool SetTuningVector2(uint32_t order, float a, float b);
bool SetTuningIntArray(uint32_t order, std::vector<int32_t> values);
bool SetTuningFloatArray(uint32_t order, std::vector<float> values);

} // namespace Gameplay
