#include "effects/core/EffectRecord.h"

namespace Plexa
{

namespace
{

constexpr uint32_t kEntryMinimumSize = 109;

} // namespace

void ReadComponentEntry(cStreamReader& in, EffectComponentEntry& entry)
{
    entry.mType = in.U8();
    entry.mFlags = in.U32() & EffectComponentEntry::kFlagsKept;
    Transform& placement = entry.mPlacement;
    placement.mFlags = in.U16();
    placement.mChangeCount = 0;
    placement.mScale = in.Float();
    in.Raw(placement.mRotation.m, 9);
    in.Raw(placement.mPosition, 3);
    entry.mLodMin = in.U8();
    entry.mLodMax = in.U8();
    entry.mPoints.assign(in.Count(12), Float3{});
    for (Float3& point : entry.mPoints)
        for (float& value : point)
            value = in.Float();
    for (float& scale : entry.mScales)
        scale = in.Float();
    entry.mAppFlagValue = in.U32();
    entry.mAppFlagMask = in.U32();
    entry.mChoiceGroup = in.U16();
    entry.mProbability = in.U16();
    entry.mTimeScale = in.Float();
    entry.mDescriptionIndex = in.I32();
}

void WriteComponentEntry(cStreamWriter& out, const EffectComponentEntry& entry)
{
    out.U8(uint8_t(entry.mType));
    out.U32(entry.mFlags & EffectComponentEntry::kFlagsKept);
    out.U16(entry.mPlacement.mFlags);
    out.Float(entry.mPlacement.mScale);
    out.Raw(entry.mPlacement.mRotation.m, 9);
    out.Raw(entry.mPlacement.mPosition, 3);
    out.U8(entry.mLodMin);
    out.U8(entry.mLodMax);
    out.U32(uint32_t(entry.mPoints.size()));
    for (const Float3& point : entry.mPoints)
        for (float value : point)
            out.Float(value);
    for (float scale : entry.mScales)
        out.Float(scale);
    out.U32(entry.mAppFlagValue);
    out.U32(entry.mAppFlagMask);
    out.U16(entry.mChoiceGroup);
    out.U16(entry.mProbability);
    out.Float(entry.mTimeScale);
    out.I32(entry.mDescriptionIndex);
}

void ReadComponentEntryList(cStreamReader& in, std::vector<EffectComponentEntry>& entries)
{
    entries.assign(in.Count(kEntryMinimumSize), EffectComponentEntry{});
    for (EffectComponentEntry& entry : entries)
        ReadComponentEntry(in, entry);
}

void WriteComponentEntryList(cStreamWriter& out, const std::vector<EffectComponentEntry>& entries)
{
    out.U32(uint32_t(entries.size()));
    for (const EffectComponentEntry& entry : entries)
        WriteComponentEntry(out, entry);
}

void ReadEffectRecord(cStreamReader& in, uint32_t, EffectRecord& record)
{
    record.mFlags = in.U32() & EffectRecord::kFlagsKept;
    record.mAppFlagMask = in.U32();
    record.mMessageId = in.U32();
    in.Raw(record.mSizeClamp, 2);
    record.mRange = in.Float();
    record.mValue2 = in.U8();
    in.Floats(record.mLodDistances);
    in.Raw(record.mLodWeights.data(), 3);
    record.mRandomSeed = in.U32();
    ReadComponentEntryList(in, record.mComponents);
}

void WriteEffectRecord(cStreamWriter& out, const EffectRecord& record)
{
    out.U32(record.mFlags & EffectRecord::kFlagsKept);
    out.U32(record.mAppFlagMask);
    out.U32(record.mMessageId);
    out.Raw(record.mSizeClamp, 2);
    out.Float(record.mRange);
    out.U8(record.mValue2);
    out.Floats(record.mLodDistances);
    out.Raw(record.mLodWeights.data(), 3);
    out.U32(record.mRandomSeed);
    WriteComponentEntryList(out, record.mComponents);
}

} // namespace Plexa
