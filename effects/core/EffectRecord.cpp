/*
 * Reads and writes an effect record and its component entries as a sequential stream. No field
 * carries a tag, so each reader must take the fields in exactly the order and width its writer
 * puts them, and a change to one side needs the same change on the other. The effect functions
 * handle the head of the record and then pass to the entry list, which handles one entry after
 * another, each with its own list of points. Counts are checked against the remaining bytes before
 * a list is resized.
 */
#include "effects/core/EffectRecord.h"

namespace Plexa
{

namespace
{

// The stored size of an entry with no points, so it is a lower bound for any entry. It must follow
// any change to the stored fields.
constexpr uint32_t kEntryMinimumSize = 109;

} // namespace

void ReadComponentEntry(cStreamReader& in, EffectComponentEntry& entry)
{
    entry.mType = in.U8();
    entry.mFlags = in.U32() & EffectComponentEntry::kFlagsKept;
    Transform& placement = entry.mPlacement;
    placement.mFlags = in.U16(); // the change count is not stored: the entry keeps its own
    placement.mScale = in.Float();
    in.Raw(placement.mRotation.m, 9);
    in.Raw(placement.mPosition, 3);
    entry.mLodMin = in.U8();
    entry.mLodMax = in.U8();
    ReadPoints(in, entry.mPoints);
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
    // The type is 32 bits in memory but one byte in the stream, so only values up to 255 survive;
    // kNoType, 64, does.
    out.U8(uint8_t(entry.mType));
    out.U32(entry.mFlags & EffectComponentEntry::kFlagsKept);
    out.U16(entry.mPlacement.mFlags);
    out.Float(entry.mPlacement.mScale);
    out.Raw(entry.mPlacement.mRotation.m, 9);
    out.Raw(entry.mPlacement.mPosition, 3);
    out.U8(entry.mLodMin);
    out.U8(entry.mLodMax);
    WritePoints(out, entry.mPoints);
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
    const uint32_t count = in.U32();
    // Checked before the resize so that a damaged count cannot cause a huge allocation: 1000
    // entries need at least 109000 bytes left. Entries with points need more, which ReadPoints
    // checks for each one.
    if (!in.Fits(count, kEntryMinimumSize))
        return; // the list stays as it was
    entries.resize(count);
    for (EffectComponentEntry& entry : entries)
        ReadComponentEntry(in, entry);
}

void ReadPoints(cStreamReader& in, std::vector<Float3>& points)
{
    const uint32_t count = in.U32();
    // A point takes 12 bytes, three floats of 4 bytes each.
    if (!in.Fits(count, 12))
        return;
    points.resize(count);
    for (Float3& point : points)
        for (float& value : point)
            value = in.Float();
}

void WritePoints(cStreamWriter& out, const std::vector<Float3>& points)
{
    out.U32(uint32_t(points.size()));
    for (const Float3& point : points)
        for (float value : point)
            out.Float(value);
}

void WriteComponentEntryList(cStreamWriter& out, const std::vector<EffectComponentEntry>& entries)
{
    out.U32(uint32_t(entries.size()));
    for (const EffectComponentEntry& entry : entries)
        WriteComponentEntry(out, entry);
}

void ReadEffectRecord(cStreamReader& in, uint32_t, EffectRecord& record)
{
    // Bits above the 22 kept are dropped here and again on writing, so they never pass through a
    // load and save.
    record.mFlags = in.U32() & EffectRecord::kFlagsKept;
    record.mAppFlagMask = in.U32();
    record.mMessageId = in.U32();
    in.Raw(record.mSizeClamp, 2);
    record.mRange = in.Float();
    record.mValue2 = in.U8();
    const uint32_t distances = in.U32();
    if (!in.Fits(distances, 4))
        return; // the distances and everything after them stay as they were
    record.mLodDistances.resize(distances);
    for (float& distance : record.mLodDistances)
        distance = in.Float();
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
