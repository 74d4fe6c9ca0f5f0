#pragma once
// An effect's records as a collection keeps them: the component entry (one use of a component
// description inside an effect: type, placement, level of detail, scales, flag test, weighted
// choice, time scale, description index) and the effect record with its entries, with their
// stored form.
//
// Stored form (numbers big-endian, raw groups little-endian floats):
//   entry (109 bytes and 12 a point): u8 type, u32 flags (9 bits kept), u16 placement flags,
//     f32 scale, raw 36 rotation rows, raw 12 offset, u8 lodMin, u8 lodMax, u32 point count and
//     three f32 a point, six f32 scales, u32 app-flag value, u32 app-flag mask, u16 choice group,
//     u16 probability, f32 time scale, i32 description index. The change count is not stored.
// A count larger than the bytes left can hold fails the reader and leaves its list as it was.
//   effect (49 bytes without distances and entries): u32 flags (22 bits kept), u32 app-flag
//     mask, u32 message id, raw 8 size clamps, f32 range, u8 value 2, u32 count and f32 LOD
//     distances, raw 12 LOD weights, u32 random seed, u32 entry count and the entries.

#include "effects/EffectStream.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

struct EffectComponentEntry
{
    static constexpr uint32_t kNoType = 64;
    static constexpr uint32_t kFlagIgnoreLength = 0x1;
    static constexpr uint32_t kFlagSwitchA = 0x2;
    static constexpr uint32_t kFlagSwitchB = 0x8;
    static constexpr uint32_t kFlagIgnoreParams = 0x20;
    static constexpr uint32_t kFlagRigid = 0x40;
    static constexpr uint32_t kFlagsKept = 0x1FF;
    // Type-0 description indices above this select an import (index AND 0xFFFFFF).
    static constexpr int32_t kImportIndexBase = 0x7EFFFFFF;

    uint32_t mType = kNoType; // 0 a nested effect
    uint32_t mFlags = 0;
    Transform mPlacement;
    uint8_t mLodMin = 0; // used while mLodMin <= level < mLodMax
    uint8_t mLodMax = 0;
    // One row (emit, size, alpha scale) per level of detail, or a single row.
    std::vector<Float3> mPoints;
    float mScales[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // Used while (effect flags AND mask) equals the value.
    uint32_t mAppFlagValue = 0;
    uint32_t mAppFlagMask = 0;
    uint16_t mChoiceGroup = 0;
    uint16_t mProbability = 0; // the weight in its choice group, in 1/65535
    float mTimeScale = 1.0f;
    int32_t mDescriptionIndex = -1;
};

struct EffectRecord
{
    static constexpr uint32_t kFlagsKept = 0x3FFFFF;

    uint32_t mFlags = 0;
    uint32_t mAppFlagMask = 0;
    uint32_t mMessageId = 0; // posted when an instance starts or stops; 0 none
    float mSizeClamp[2] = {0.0f, 0.0f};
    float mRange = 0.0f; // 0: always active
    uint8_t mValue2 = 0;
    std::vector<float> mLodDistances;
    Float3 mLodWeights{};
    float mWarmUpTime = 0.0f; // not stored
    uint32_t mRandomSeed = 0; // 0: no reseed
    std::vector<EffectComponentEntry> mComponents;

    // Whether the bit (0 to 21) is set.
    bool HasFlag(uint32_t bit) const { return bit <= 21 && (mFlags >> bit & 1u) != 0; }
};

void ReadComponentEntry(cStreamReader& in, EffectComponentEntry& entry);
void WriteComponentEntry(cStreamWriter& out, const EffectComponentEntry& entry);
void ReadComponentEntryList(cStreamReader& in, std::vector<EffectComponentEntry>& entries);
void WriteComponentEntryList(cStreamWriter& out, const std::vector<EffectComponentEntry>& entries);
// An entry's points: a count, then three big-endian floats a point.
void ReadPoints(cStreamReader& in, std::vector<Float3>& points);
void WritePoints(cStreamWriter& out, const std::vector<Float3>& points);
// The section version is handed on and not tested.
void ReadEffectRecord(cStreamReader& in, uint32_t sectionVersion, EffectRecord& record);
void WriteEffectRecord(cStreamWriter& out, const EffectRecord& record);

} // namespace Plexa
