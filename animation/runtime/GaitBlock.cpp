/*
 * Computes the byte size of a gait description's block and writes that block into a caller's
 * buffer. The size functions and the writer share the same two tests for which entries and poses
 * are written, so header counts, sizes and data agree. The byte constants in the size functions
 * mirror the writer's field order by hand, so a layout change has to be made in both.
 * WriteGaitBlock checks the computed size first, then sends each field through a bounds-checked
 * cursor.
 */
#include "animation/runtime/GaitBlock.h"

#include <cstring>

using ProceduralAnim::GaitDescription;
using ProceduralAnim::GaitEntry;

namespace {

bool Written(const GaitEntry& entry)
{
    return entry.params.id != kGaitUnusedEntry;
}

// The first pose decides for the whole list: if it is in use, later poses are written whatever
// their own inUse says.
bool PosesWritten(const GaitDescription& gait)
{
    return !gait.poses.empty() && gait.poses[0].inUse;
}

// Little-endian words into a bounded buffer.
class GaitWriter
{
public:
    GaitWriter(uint8_t* buffer, size_t size) : mBuffer(buffer), mSize(size) {}

    void U32(uint32_t value)
    {
        // A value that does not fit is dropped whole and the cursor stays put. The flag is never
        // cleared, so one check at the end covers the whole write.
        if (mAt + 4 > mSize)
        {
            mFailed = true;
            return;
        }
        // Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            mBuffer[mAt + i] = uint8_t(value >> (8 * i));
        mAt += 4;
    }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        U32(bits);
    }
    void U8(uint8_t value)
    {
        if (mAt + 1 > mSize)
        {
            mFailed = true;
            return;
        }
        mBuffer[mAt++] = value;
    }
    // Writes 16 bytes: two slopes, two mode bytes, the low 16 bits of tangentWord and a zero word.
    void Tangent(const AnimTangent& t)
    {
        F32(t.inSlope);
        F32(t.outSlope);
        U8(t.inMode);
        U8(t.outMode);
        U8(uint8_t(t.tangentWord));
        U8(uint8_t(t.tangentWord >> 8));
        U32(0);
    }
    // A key takes 8 bytes plus 20 for each value with its tangent: 28 for a scalar, 68 for three
    // values, 88 for four.
    template <class K> void WriteKey(const K& key)
    {
        U32(0); // the kind word is the loader's own
        U32(key.time);
        for (float v : key.value)
            F32(v);
        for (const AnimTangent& t : key.tangents)
            Tangent(t);
    }
    bool Failed() const { return mFailed; }

private:
    uint8_t* mBuffer;
    size_t mSize;
    size_t mAt = 0;
    bool mFailed = false;
};

} // namespace

uint64_t GaitCurvesSize(const GaitDescription& gait)
{
    uint64_t size = 0;
    for (const GaitEntry& entry : gait.entries)
        if (Written(entry))
            size += 8 * uint64_t(entry.curve.size());
    return size;
}

// The 12 is the three key counts. A set with two position keys, one rotation key and no scalar
// keys takes 12 + 136 + 88 = 236 bytes.
uint64_t GaitTrackSetsSize(const GaitDescription& gait)
{
    uint64_t size = 0;
    for (const GaitEntry& entry : gait.entries)
        if (Written(entry))
            for (const GaitTrackSet& set : entry.trackSets)
                size += 12 + 68 * uint64_t(set.position.size()) + 88 * uint64_t(set.rotation.size()) +
                        28 * uint64_t(set.scalar.size());
    return size;
}

uint64_t GaitPosesSize(const GaitDescription& gait)
{
    uint64_t size = 0;
    if (PosesWritten(gait))
        for (const ProceduralAnim::GaitPoseEntry& pose : gait.poses)
            size += 16 + 68 * uint64_t(pose.positionKeys.size()) + 88 * uint64_t(pose.rotationKeys.size());
    return size;
}

uint64_t GaitBlockSize(const GaitDescription& gait)
{
    uint64_t entries = 0;
    for (const GaitEntry& entry : gait.entries)
        entries += Written(entry) ? 1 : 0;
    // The 124 is an entry's fixed part: 12 bytes for position, value and id, 104 for 26 floats and
    // 8 for the two counts.
    return 28 + 8 * uint64_t(gait.curve.size()) + 124 * entries + GaitCurvesSize(gait) + GaitTrackSetsSize(gait) +
           GaitPosesSize(gait);
}

bool WriteGaitBlock(const GaitDescription& gait, uint8_t* buffer, size_t bufferSize, uint32_t totalSize)
{
    if (GaitBlockSize(gait) > bufferSize)
        return false;
    GaitWriter out(buffer, bufferSize);
    // Counted ahead because the header, which comes before the entries, holds the number.
    uint32_t written = 0;
    for (const GaitEntry& entry : gait.entries)
        written += Written(entry) ? 1 : 0;
    const bool poses = PosesWritten(gait);
    for (char c : {'G', 'A', 'I', 'T'})
        out.U8(uint8_t(c));
    // The caller's value is stored as given, without comparison to the computed size.
    out.U32(totalSize);
    out.U32(kGaitBlockVersion);
    out.U32(1);
    out.U32(uint32_t(gait.curve.size()));
    out.U32(written);
    out.U32(poses ? uint32_t(gait.poses.size()) : 0);
    for (const GaitCurvePoint& point : gait.curve)
    {
        out.F32(point.x);
        out.F32(point.y);
    }
    for (const GaitEntry& entry : gait.entries)
    {
        if (!Written(entry))
            continue;
        out.F32(entry.position);
        out.U32(entry.params.value);
        out.U32(entry.params.id);
        for (float f : entry.params.floats)
            out.F32(f);
        out.U32(uint32_t(entry.curve.size()));
        out.U32(uint32_t(entry.trackSets.size()));
        for (const GaitCurvePoint& point : entry.curve)
        {
            out.F32(point.x);
            out.F32(point.y);
        }
        for (const GaitTrackSet& set : entry.trackSets)
        {
            out.U32(uint32_t(set.position.size()));
            out.U32(uint32_t(set.rotation.size()));
            out.U32(uint32_t(set.scalar.size()));
            for (const GaitVec3Key& key : set.position)
                out.WriteKey(key);
            for (const GaitQuatKey& key : set.rotation)
                out.WriteKey(key);
            for (const GaitScalarKey& key : set.scalar)
                out.WriteKey(key);
        }
    }
    if (poses)
        for (const ProceduralAnim::GaitPoseEntry& pose : gait.poses)
        {
            out.F32(pose.position);
            out.U32(uint32_t(pose.positionKeys.size()));
            out.U32(uint32_t(pose.rotationKeys.size()));
            out.U32(0);
            for (const GaitVec3Key& key : pose.positionKeys)
                out.WriteKey(key);
            for (const GaitQuatKey& key : pose.rotationKeys)
                out.WriteKey(key);
        }
    // Since the size was checked at the start, this can be false only if the size functions and
    // the writes disagree.
    return !out.Failed();
}
