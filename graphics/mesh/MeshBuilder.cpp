#include "graphics/mesh/MeshBuilder.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Matrix.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

cMeshBuilder::Matrix34 IdentityRows()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
}

// out[k] = value for k below n. Runs are a few entries (a fan's corners): four at a time, then
// the rest one by one, with no set-up.
inline void Fill(int32_t* out, size_t n, int32_t value)
{
    size_t k = 0;
    const int32_t four[4] = {value, value, value, value};
    for (; k + 4 <= n; k += 4)
        std::memcpy(out + k, four, sizeof four);
    switch (n - k) {
    case 3: out[k + 2] = value; [[fallthrough]];
    case 2: out[k + 1] = value; [[fallthrough]];
    case 1: out[k] = value; break;
    default: break;
    }
}

// n entries of a run's given entries at run (their bases added): entry k, or the last one for k
// past them (a single entry serving every vertex).
inline void AppendRunEntries(cIndexList& list, const int32_t* run, size_t given, size_t n)
{
    int32_t* out = list.Extend(n);
    given = std::min(given, n);
    std::memcpy(out, run, given * sizeof(int32_t));
    if (given < n)
        Fill(out + given, n - given, run[given - 1]);
}

// An empty list's room becomes room for want entries, when it has less or more than an eighth
// more (a list that fills it then goes to the mesh as it is); a list with entries keeps its room.
template <class TList>
void FitRoom(TList& list, size_t want)
{
    if (!list.empty() || (list.capacity() >= want && list.capacity() - want <= want / 8))
        return;
    TList fitted;
    fitted.reserve(want);
    list.swap(fitted);
}

} // namespace

uint8_t PackColourChannel(float c)
{
    float v = c > 0.0f ? c : 0.0f; // NaN fails the test and becomes 0
    v = std::min(v * 255.0f, 255.0f);
    return uint8_t(std::nearbyint(v)); // the default rounding: half to even
}

cMeshBuilder::cMeshBuilder()
{
    AimRuns(-1);
    UnparkRun();
}

cMeshBuilder::~cMeshBuilder()
{
    if (mMesh)
        mMesh->Release();
}

int32_t cMeshBuilder::Release()
{
    if (mRefCount < 2) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

cMeshBuilder* CreateMeshBuilder()
{
    return new (std::nothrow) cMeshBuilder;
}

void cMeshBuilder::Clear()
{
    SpillRun();
    SettleHeldLog();
    mHeldRecord = -1; // its lists are cleared below
    mHeldShared = false;
    mHeldDropped = 0;
    mHeldChannels = mHeldAttribute = 0;
    mPositions.clear();
    mNormals.clear();
    for (auto& pool : mUVs)
        pool.clear();
    for (auto& pool : mColours)
        pool.clear();
    mTangents.clear();
    mBinormals.clear();
    for (Primitive& p : mPrimitives) {
        p.mFlags = 0;
        p.mVertexCount = 0;
        p.mPositions.clear();
        p.mNormals.clear();
        for (auto& list : p.mUVs)
            list.clear();
        for (auto& list : p.mColours)
            list.clear();
        p.mAttributes.clear();
        p.mTriangles.clear();
        mSpareRecords.push_back(std::move(p));
    }
    mPrimitives.clear();
    mRanges.clear();
    ForgetFastRecord();
    mSubsets.clear();
    mBoneMatrices.clear();
    mBones.clear();
    mMorphs.clear();
}

void cMeshBuilder::Begin()
{
    ParkRun();
    mBuilding = 1;
    if (!mMesh)
        Clear();
    if (mMesh) {
        mMesh->Release();
        mMesh = nullptr;
    }
    FitRoom(mPositions, mPoolRoom[0]);
    FitRoom(mNormals, mPoolRoom[1]);
    for (size_t s = 0; s < 4; ++s)
        FitRoom(mUVs[s], mPoolRoom[2 + s]);
    for (size_t s = 0; s < 2; ++s)
        FitRoom(mColours[s], mPoolRoom[6 + s]);
    mMaterialId = kDefaultMaterialId;
    mPrimitiveBase = int32_t(mPrimitives.size());
    const std::array<int32_t, 8> before = mChannelBase;
    mChannelBase[0] = int32_t(mPositions.size());
    mChannelBase[1] = int32_t(mNormals.size());
    for (size_t s = 0; s < 4; ++s)
        mChannelBase[2 + s] = int32_t(mUVs[s].size());
    for (size_t s = 0; s < 2; ++s)
        mChannelBase[6 + s] = int32_t(mColours[s].size());
    // A run left open takes the new bases (its entries are relative to them).
    SpillRun();
    for (uint32_t bits = uint32_t(mRunMask); bits; bits &= bits - 1) {
        const uint32_t c = uint32_t(__builtin_ctz(bits));
        const uint32_t shift = uint32_t(mChannelBase[c]) - uint32_t(before[c]);
        int32_t* waiting = mRuns[c].Room(0, mRunCounts[c]);
        for (size_t k = 0; k < mRunCounts[c]; ++k)
            waiting[k] = int32_t(uint32_t(waiting[k]) + shift);
    }
    mCurrentSubset = mRangeSubset = mRangePrimitive = -1;
    ForgetFastRecord();
    UnparkRun();
}

void cMeshBuilder::End()
{
    ParkRun();
    SpillRun(); // the finishing changes the records' lists
    // The pools' sizes before the welds rebuild them.
    mPoolRoom[0] = mPositions.size();
    mPoolRoom[1] = mNormals.size();
    for (size_t s = 0; s < 4; ++s)
        mPoolRoom[2 + s] = mUVs[s].size();
    for (size_t s = 0; s < 2; ++s)
        mPoolRoom[6 + s] = mColours[s].size();
    const bool held = mHeldRecord >= 0 && FlushHeldLog(mPrimitives[size_t(mHeldRecord)],
                                                        mPrimitives[size_t(mHeldRecord)].mPositions.size(), 0);
    if (mRangePrimitive >= 0 && !mRanges.empty())
        mRanges.back().mEnd = int32_t(mPrimitives[size_t(mRangePrimitive)].mTriangles.size());
    if (held) {
        WeldHeldRecord();
    } else {
        WeldAttributes();
        WeldVertices();
    }
    MarkDeformFlags();
    GroupRanges();
    ForgetFastRecord();
    mBuilding = 0;
    UnparkRun();
}

void cMeshBuilder::AddColour(float r, float g, float b, float a, uint32_t set)
{
    if (set >= 2)
        return;
    mColours[set].push_back(uint32_t(PackColourChannel(a)) << 24 | uint32_t(PackColourChannel(r)) << 16 |
                            uint32_t(PackColourChannel(g)) << 8 | uint32_t(PackColourChannel(b)));
}

void cMeshBuilder::AddPositions(uint32_t n, const Vec3* values)
{
    mPositions.insert(mPositions.end(), values, values + n);
}

void cMeshBuilder::AddNormals(uint32_t n, const Vec3* values)
{
    mNormals.insert(mNormals.end(), values, values + n);
}

void cMeshBuilder::AddUVs(uint32_t n, const Vec2* values, uint32_t set)
{
    if (set < 4)
        mUVs[set].insert(mUVs[set].end(), values, values + n);
}

void cMeshBuilder::AddColours(uint32_t n, const float* rgba, uint32_t set)
{
    for (uint32_t i = 0; i < n; ++i)
        AddColour(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3], set);
}

bool cMeshBuilder::SetMaterialKeyByName(const char16_t* text)
{
    Zo::ResourceKey key{};
    const bool parsed = ResourceKeyFromString(key, text, 0, 0);
    mMaterialId = key.mInstance;
    return parsed;
}

void cMeshBuilder::SetSubsetMaterialByName(uint32_t subsetId, const char16_t* text)
{
    Zo::ResourceKey key{};
    ResourceKeyFromString(key, text, 0, 0);
    SetSubsetMaterial(subsetId, key.mInstance);
}

void cMeshBuilder::SetSubsetMaterial(uint32_t subsetId, uint32_t materialId)
{
    for (Subset& subset : mSubsets)
        if (subset.mId == subsetId) {
            subset.mMaterial = materialId;
            return;
        }
}

void cMeshBuilder::SelectSubset(uint32_t subsetId)
{
    ForgetFastRecord();
    for (size_t i = 0; i < mSubsets.size(); ++i)
        if (mSubsets[i].mId == subsetId) {
            mCurrentSubset = int32_t(i);
            return;
        }
    mSubsets.push_back({subsetId, mMaterialId});
    mCurrentSubset = int32_t(mSubsets.size() - 1);
}

void cMeshBuilder::AimRuns(int32_t record)
{
    mRunRecord = record;
    ForgetFastRecord();
    if (record < 0) {
        for (size_t c = 0; c < 8; ++c)
            mRunLists[c] = &mRuns[c];
        return;
    }
    Primitive& p = mPrimitives[size_t(record)];
    const uint32_t held = record == mHeldRecord ? mHeldChannels : 0;
    for (uint32_t c = 0; c < 8; ++c)
        mRunLists[c] = held >> c & 1 ? &mRuns[c] : &RecordList(p, c);
}

void cMeshBuilder::GrowRun(uint32_t channel, size_t n)
{
    cIndexList& list = *mRunLists[channel];
    const size_t start = size_t(mRunStart[channel] - list.data());
    // Everything up to the cursor is kept: the list's entries, those joined since the run was
    // parked and the open run's.
    int32_t* const out = list.Room(size_t(mRunOut[channel] - list.end()), n);
    mRunStart[channel] = list.data() + start;
    mRunOut[channel] = out;
    mRunEnd[channel] = list.data() + list.capacity();
}

void cMeshBuilder::ParkRun()
{
    // Only the log's runs join their lists by their cursors: their positions are the fast
    // record's vertices.
    const size_t joined = size_t(mRunStart[0] - mRunLists[0]->end());
    if (joined)
        mPrimitives[size_t(mRunRecord)].mVertexCount += int32_t(joined);
    for (size_t c = 0; c < 8; ++c) {
        cIndexList& list = *mRunLists[c];
        list.Commit(size_t(mRunStart[c] - list.end()));
        mRunCounts[c] = size_t(mRunOut[c] - mRunStart[c]);
    }
}

void cMeshBuilder::UnparkRun()
{
    for (size_t c = 0; c < 8; ++c) {
        cIndexList& list = *mRunLists[c];
        int32_t* const out = list.Room(mRunCounts[c], 0); // the room is made as entries wait
        mRunStart[c] = out - mRunCounts[c];
        mRunOut[c] = out;
        mRunEnd[c] = list.data() + list.capacity();
    }
}

void cMeshBuilder::FlushFullLog()
{
    ParkRun();
    Primitive& p = mPrimitives[size_t(mHeldRecord)];
    FlushHeldLog(p, p.mPositions.size(), 0, true);
    UnparkRun();
}

void cMeshBuilder::SpillRun()
{
    if (mRunRecord < 0)
        return;
    for (uint32_t bits = uint32_t(mRunMask); bits; bits &= bits - 1) {
        const uint32_t c = uint32_t(__builtin_ctz(bits));
        if (mRunLists[c] == &mRuns[c])
            continue; // a held channel's entries wait there already
        const int32_t* waiting = mRunLists[c]->data() + mRunLists[c]->size();
        std::memcpy(mRuns[c].Room(0, mRunCounts[c]), waiting, mRunCounts[c] * sizeof(int32_t));
    }
    AimRuns(-1);
}

cMeshBuilder::RunResult cMeshBuilder::EndRun()
{
    ParkRun();
    const RunResult result = EndParkedRun();
    UnparkRun();
    return result;
}

cMeshBuilder::RunResult cMeshBuilder::EndParkedRun()
{
    // A run that waits in the lists of the record the run before went to, has that record's
    // channels and positions, and carries on its range (a fan or a list under the same subset).
    const int32_t fast = mFastRecord;
    if (fast >= 0 && mRunCounts[0] != 0 && (mPrimitiveType == kTriangleFan || mPrimitiveType == kTriangleList) &&
        mPrimitives[size_t(fast)].mFlags == mRunMask) {
        Primitive& p = mPrimitives[size_t(fast)];
        const size_t n = mRunCounts[0];
        int32_t first = int32_t(p.mPositions.size());
        p.mPositions.Commit(n);
        if (fast == mHeldRecord) {
            HoldCorners(p, size_t(first), n);
            // A run that ends the holding puts the dropped positions back in the list before its
            // own: they now stand where it began.
            first = int32_t(p.mPositions.size() - n);
        } else {
            for (uint32_t bits = uint32_t(mRunMask) & ~kChannelPosition; bits; bits &= bits - 1) {
                const uint32_t channel = uint32_t(__builtin_ctz(bits));
                mRunLists[channel]->CommitRepeatingLast(mRunCounts[channel], n);
            }
        }
        mRunCounts = {}; // the channels outside the mask have none
        mRunMask = 0;
        p.mVertexCount = first + int32_t(n) + int32_t(mHeldDropped);
        if (fast == mHeldRecord)
            HoldTriangles(p.mTriangles, n);
        else
            AppendRunTriangles(p.mTriangles, first, n);
        mPrimitiveType = 0;
        return {mCurrentSubset, fast};
    }
    if (mHeldRecord >= 0) {
        // The ranges read the held record's triangle count.
        Primitive& held = mPrimitives[size_t(mHeldRecord)];
        FlushHeldLog(held, held.mPositions.size(), 0);
    }
    const uint32_t mask = uint32_t(mRunMask);

    // A record's mask is unique from primitiveBase on, so the record of the run before, when it
    // has this mask, is the first that has it.
    int32_t record = -1;
    if (mRangePrimitive >= mPrimitiveBase && size_t(mRangePrimitive) < mPrimitives.size() &&
        mPrimitives[size_t(mRangePrimitive)].mFlags == mask) {
        record = mRangePrimitive;
    } else {
        for (size_t i = size_t(std::max(mPrimitiveBase, 0)); i < mPrimitives.size(); ++i)
            if (mPrimitives[i].mFlags == mask) {
                record = int32_t(i);
                break;
            }
    }
    if (mHeldRecord >= 0 && record != mHeldRecord)
        ReleaseHeldRecord();
    if (record < 0) {
        if (mSpareRecords.empty()) {
            mPrimitives.emplace_back();
        } else {
            mPrimitives.push_back(std::move(mSpareRecords.back()));
            mSpareRecords.pop_back();
        }
        mPrimitives.back().mFlags = mask;
        record = int32_t(mPrimitives.size() - 1);
        if (size_t(record) < mTriangleRoom.size())
            FitRoom(mPrimitives.back().mTriangles, mTriangleRoom[size_t(record)]);
        // A position list the mesh took starts with the room the work lists kept (the corners'
        // list of the build before, when it was held).
        cIndexList& positions = mPrimitives.back().mPositions;
        if (positions.empty() && positions.capacity() < mWork.mIndices.capacity()) {
            positions.swap(mWork.mIndices);
            positions.clear();
        }
        AimRuns(mRunRecord); // the records may have moved; their lists' room has not
        HoldRecord(record);
    }
    Primitive& p = mPrimitives[size_t(record)];

    int32_t first = int32_t(p.mPositions.size());
    const size_t n = mRunCounts[0];
    if (n) {
        if (record == mHeldRecord) {
            // Its positions join the record's list, its other entries the held ones.
            if (record == mRunRecord)
                p.mPositions.Commit(n);
            else
                AppendRunEntries(p.mPositions, mRunLists[0]->data() + mRunLists[0]->size(), n, n);
            HoldCorners(p, size_t(first), n);
            // A run that ends the holding puts the dropped positions back in the list before
            // its own: they now stand where it began.
            first = int32_t(p.mPositions.size() - n);
        } else if (record == mRunRecord) {
            // The run waits in this record's lists: its entries join them, a channel with fewer
            // entries than positions repeating its last.
            p.mPositions.Commit(n);
            for (uint32_t bits = mask & ~kChannelPosition; bits; bits &= bits - 1) {
                const uint32_t channel = uint32_t(__builtin_ctz(bits));
                RecordList(p, channel).CommitRepeatingLast(mRunCounts[channel], n);
            }
        } else {
            for (uint32_t bits = mask; bits; bits &= bits - 1) {
                const uint32_t channel = uint32_t(__builtin_ctz(bits));
                const cIndexList& from = *mRunLists[channel];
                AppendRunEntries(RecordList(p, channel), from.data() + from.size(), mRunCounts[channel], n);
            }
        }
    }
    p.mVertexCount = int32_t(p.mPositions.size() + (record == mHeldRecord ? mHeldDropped : 0));

    const bool continues = !mRanges.empty() && mRanges.back().mType == kTriangleList && record == mRangePrimitive &&
                           mCurrentSubset == mRangeSubset &&
                           (mPrimitiveType == kTriangleFan || mPrimitiveType == kTriangleList);
    if (!continues) {
        if (mRangePrimitive >= 0 && !mRanges.empty())
            mRanges.back().mEnd = int32_t(mPrimitives[size_t(mRangePrimitive)].mTriangles.size());
        const int32_t type = mPrimitiveType == kTriangleFan ? kTriangleList : mPrimitiveType;
        mRanges.push_back({type, record, int32_t(p.mTriangles.size()), -1, mCurrentSubset});
    }

    if (record == mHeldRecord)
        HoldTriangles(p.mTriangles, n);
    else
        AppendRunTriangles(p.mTriangles, first, n);

    mRunCounts = {}; // the channels outside the mask have none
    mRunMask = 0;
    if (record != mRunRecord)
        AimRuns(record);
    mRangeSubset = mCurrentSubset;
    mRangePrimitive = record;
    mFastRecord = mRanges.back().mType == kTriangleList ? record : -1;
    mLogMask = mFastRecord >= 0 && record == mHeldRecord && mHeldAttribute != 0 && (mHeldChannels & kChannelNormal)
                   ? p.mFlags
                   : kNoLog;
    mPrimitiveType = 0;
    return {mCurrentSubset, record};
}

void cMeshBuilder::HoldRecord(int32_t record)
{
    const uint32_t mask = mPrimitives[size_t(record)].mFlags;
    const uint32_t attributes = mask & kAttributeChannels;
    if (mPrimitives.size() != 1 || (mask & ~0xFFu) || !(mask & kChannelPosition) || mask == kChannelPosition ||
        (attributes & (attributes - 1)))
        return;
    mHeldRecord = record;
    mHeldChannels = mask & ~kChannelPosition;
    mHeldAttribute = attributes ? uint32_t(__builtin_ctz(attributes)) : 0;
    if (++mStamp >> (64 - kHeldStampShift)) {
        std::fill(mCorners.begin(), mCorners.end(), 0);
        mStamp = 1;
    }
    mHeldAttributeLimit = 0;
    mHeldRuns.clear();
    mHeldDropped = 0;
    // The table spans the pool (the weld reads all of it); entries past a smaller build's span
    // are cleared if it grows back, and the rest are told apart by their stamps.
    mCorners.resize(std::max<size_t>(mPositions.size(), 1));
    CoverHeld(uint32_t(mCorners.size() - 1), 0, 0);
    // The sharing needs both entries of a corner (a record without a normal or an attribute set
    // is rare enough to go through the table).
    mHeldShared = mHeldAttribute != 0 && (mHeldChannels & kChannelNormal) != 0;
    mSharedNormal = kNoSharedNormal;
    mSharedDelta = uint32_t(mChannelBase[mHeldAttribute]) - uint32_t(mChannelBase[0]);
    if (mHeldShared)
        mSharedInUse.assign(mCorners.size(), 0);
    if (mRunRecord == record)
        AimRuns(record);
}

bool cMeshBuilder::CoverHeld(uint32_t position, uint32_t attribute, size_t vertices)
{
    // Within four entries a vertex and 64 K, or the pool's size.
    const auto bound = [vertices](size_t pool) { return std::max(pool, 4 * vertices) + 65536; };
    size_t attributePool = 0;
    if (mHeldAttribute >= 2 && mHeldAttribute < 6)
        attributePool = mUVs[mHeldAttribute - 2].size();
    else if (mHeldAttribute >= 6)
        attributePool = mColours[mHeldAttribute - 6].size();
    const size_t positionBound = bound(mPositions.size()), attributeBound = bound(attributePool);
    if (position >= positionBound || attribute >= std::min<size_t>(attributeBound, kHeldEntryLimit))
        return false;
    if (position >= mCorners.size())
        mCorners.resize(std::min(std::max(size_t(position) + 1, 2 * mCorners.size()), positionBound), 0);
    mHeldAttributeLimit = uint32_t(std::min<size_t>(std::max<size_t>(mHeldAttributeLimit, attributeBound), kHeldEntryLimit));
    return true;
}

void cMeshBuilder::HoldCorners(Primitive& p, size_t first, size_t n)
{
    static constexpr int32_t kNone = 0;
    if (!FlushHeldLog(p, first, n))
        return;
    const uint32_t attributeChannel = mHeldAttribute;
    const bool normal = (mHeldChannels & kChannelNormal) != 0;
    // The held channels wait in mRuns (whose size is 0): one entry for every vertex, or one
    // for all of them.
    const size_t normalGiven = normal ? mRunCounts[1] : 1;
    const size_t attributeGiven = attributeChannel ? mRunCounts[attributeChannel] : 1;
    const int32_t* const positions = p.mPositions.data() + first;
    const int32_t* const normals = normal ? mRuns[1].data() : nullptr;
    const int32_t* const attributes = attributeChannel ? mRuns[attributeChannel].data() : nullptr;
    if (mHeldShared) {
        if (HoldShared(positions, n, normals, normalGiven, attributes, attributeGiven)) [[likely]]
            return;
        WriteSharedEntries();
    }
    size_t done = 0;
    if ((normalGiven == 1 || normalGiven >= n) && (attributeGiven == 1 || attributeGiven >= n)) [[likely]] {
        const size_t attributeStep = attributeGiven == 1 ? 0 : 1;
        const int32_t* const given = attributes ? attributes : &kNone;
        done = normal && normalGiven != 1 ? HoldEach<true>(positions, n, normals, given, attributeStep)
                                          : HoldEach<false>(positions, n, normals ? normals : &kNone, given, attributeStep);
    }
    if (done < n &&
        !HoldCornersFrom(positions, n, done, normals, normalGiven, attributes, attributeGiven,
                         first + n + mHeldDropped)) [[unlikely]]
        WriteHeldLists(p, first, 0, n);
}

bool cMeshBuilder::HoldShared(const int32_t* positions, size_t n, const int32_t* normals, size_t normalCount,
                              const int32_t* attributes, size_t attributeCount)
{
    // A channel with fewer entries than corners repeats its last, which an attribute entry of
    // its own number cannot (nor a normal other than one for all).
    if (attributeCount < n || (normalCount != 1 && normalCount < n))
        return false;
    if (mSharedNormal == kNoSharedNormal)
        mSharedNormal = uint32_t(normals[0]);
    const size_t size = mSharedInUse.size();
    const uint32_t attributeLimit = mHeldAttributeLimit, delta = mSharedDelta, normal = mSharedNormal;
    const size_t normalStep = normalCount == 1 ? 0 : 1;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t position = uint32_t(positions[k]), attribute = uint32_t(attributes[k]);
        if (position >= size || attribute >= attributeLimit || attribute - position != delta ||
            uint32_t(normals[k * normalStep]) != normal || normal >= kHeldEntryLimit)
            return false;
    }
    for (size_t k = 0; k < n; ++k)
        mSharedInUse[uint32_t(positions[k])] = 1;
    return true;
}

void cMeshBuilder::WriteSharedEntries()
{
    mHeldShared = false;
    const uint64_t base = uint64_t(mStamp) << kHeldStampShift | uint64_t(mSharedNormal) << kHeldEntryBits;
    const uint8_t* const inUse = mSharedInUse.data();
    uint64_t* const table = mCorners.data();
    const uint32_t delta = mSharedDelta;
    for (size_t v = 0; v < mSharedInUse.size(); ++v)
        if (inUse[v])
            table[v] = base | (uint32_t(v) + delta);
}

bool cMeshBuilder::HoldCornersFrom(const int32_t* positions, size_t n, size_t k, const int32_t* normals,
                                   size_t normalCount, const int32_t* attributes, size_t attributeCount, size_t vertices)
{
    const size_t normalLast = normals ? normalCount - 1 : 0;
    const size_t attributeLast = attributes ? attributeCount - 1 : 0;
    for (; k < n; ++k) {
        const uint32_t position = uint32_t(positions[k]);
        const uint32_t normalEntry = normals ? uint32_t(normals[std::min(k, normalLast)]) : 0;
        const uint32_t attributeEntry = attributes ? uint32_t(attributes[std::min(k, attributeLast)]) : 0;
        if (normalEntry >= kHeldEntryLimit ||
            ((position >= mCorners.size() || attributeEntry >= mHeldAttributeLimit) &&
             !CoverHeld(position, attributeEntry, vertices)))
            return false;
        const uint64_t key = uint64_t(mStamp) << kHeldStampShift | uint64_t(normalEntry) << kHeldEntryBits | attributeEntry;
        uint64_t& entry = mCorners[position];
        if (entry != key) {
            if (uint32_t(entry >> kHeldStampShift) == mStamp)
                return false;
            entry = key;
        }
    }
    return true;
}

bool cMeshBuilder::FlushHeldLog(Primitive& p, size_t end, size_t n, bool drop)
{
    const size_t runs = mRuns[1].size();
    if (runs == 0)
        return true;
    const uint32_t attributeChannel = mHeldAttribute;
    const size_t first = end - 4 * runs;
    const int32_t* const positions = p.mPositions.data() + first;
    const int32_t* const normals = mRuns[1].data();
    const int32_t* const attributes = mRuns[attributeChannel].data();
    const size_t size = mCorners.size();
    const uint32_t attributeLimit = mHeldAttributeLimit;
    // Whether every entry of the batch is within the table, the attribute bound and the normal
    // entries' limit, and whether the batch keeps the holding shared, found in one pass the
    // compiler vectorises (with the bounds at most 2^31, an index is past when bit 31 is set in
    // it or in the last index within less it).
    bool inBounds = false, shared = false;
    if (size - 1 < (size_t(1) << 31) && attributeLimit - 1 < (1u << 31)) {
        const uint32_t lastPosition = uint32_t(size - 1), lastAttribute = attributeLimit - 1;
        const uint32_t delta = mSharedDelta;
        uint32_t past = 0, apart = 0;
        for (size_t k = 0; k < 4 * runs; ++k) {
            const uint32_t position = uint32_t(positions[k]), attribute = uint32_t(attributes[k]);
            past |= position | (lastPosition - position) | attribute | (lastAttribute - attribute);
            apart |= (attribute - position) ^ delta;
        }
        if (mSharedNormal == kNoSharedNormal)
            mSharedNormal = uint32_t(normals[0]);
        const uint32_t sharedNormal = mSharedNormal;
        uint32_t normalsPast = 0;
        for (size_t r = 0; r < runs; ++r) {
            normalsPast |= uint32_t(normals[r]) >> kHeldEntryBits;
            apart |= uint32_t(normals[r]) ^ sharedNormal;
        }
        inBounds = (past >> 31 | normalsPast) == 0;
        shared = mHeldShared && inBounds && apart == 0;
    }
    if (mHeldShared && !shared)
        WriteSharedEntries();
    // The fans' triangles as their corners' positions, while those are at hand (shared, their
    // positions marked in use: that is all they hold).
    int32_t* out = p.mTriangles.Extend(6 * runs);
    const auto writeTriangles = [positions, runs, out](auto mark) {
        int32_t* at = out;
        for (size_t r = 0; r < runs; ++r, at += 6) {
            const int32_t a = positions[4 * r], b = positions[4 * r + 1], c = positions[4 * r + 2],
                          d = positions[4 * r + 3];
            at[0] = a;
            at[1] = b;
            at[2] = c;
            at[3] = a;
            at[4] = c;
            at[5] = d;
            mark(a, b, c, d);
        }
    };
    if (shared) {
        uint8_t* const inUse = mSharedInUse.data();
        writeTriangles([inUse](int32_t a, int32_t b, int32_t c, int32_t d) {
            inUse[a] = 1;
            inUse[b] = 1;
            inUse[c] = 1;
            inUse[d] = 1;
        });
    } else {
        writeTriangles([](int32_t, int32_t, int32_t, int32_t) {});
    }
    if (!mHeldRuns.empty() && mHeldRuns.back().mFan && mHeldRuns.back().mVertices == 4 && mHeldRuns.back().mWritten &&
        mHeldRuns.back().mDropped == uint32_t(drop))
        mHeldRuns.back().mCount += uint32_t(runs);
    else
        mHeldRuns.push_back({1, 4, uint32_t(runs), 1, uint32_t(drop)});
    if (!shared && !HoldLogThroughTable(p, first, runs, n, drop, inBounds))
        return false;
    SettleHeldLog();
    if (drop) {
        p.mPositions.resize(first);
        mHeldDropped += 4 * runs;
    }
    return true;
}

bool cMeshBuilder::HoldLogThroughTable(Primitive& p, size_t first, size_t runs, size_t n, bool drop, bool inBounds)
{
    const int32_t* const positions = p.mPositions.data() + first;
    const int32_t* const normals = mRuns[1].data();
    const int32_t* const attributes = mRuns[mHeldAttribute].data();
    // The table and its bounds in locals: its entries' stores could otherwise be its own size.
    const uint64_t stampBits = uint64_t(mStamp) << kHeldStampShift;
    uint64_t* table = mCorners.data();
    size_t size = mCorners.size();
    uint32_t attributeLimit = mHeldAttributeLimit;
    // Within the bounds, the runs are held without checking each corner's bounds, up to the
    // first whose corners meet other entries; that run is held again from its first corner by
    // the loop below (the corners held already match their entries).
    size_t from = 0;
    if (inBounds) {
        // A corner's entry matches its key, or is of an earlier holding and takes it; false when
        // it is of this holding with other entries.
        const auto hold = [table, stampBits](uint32_t position, uint64_t key) {
            uint64_t& entry = table[position];
            if (entry == key) [[likely]]
                return true;
            if ((entry ^ stampBits) >> kHeldStampShift == 0) [[unlikely]]
                return false;
            entry = key;
            return true;
        };
        for (; from < runs; ++from) {
            const int32_t* const corner = positions + 4 * from;
            const int32_t* const attribute = attributes + 4 * from;
            const uint64_t base = stampBits | uint64_t(uint32_t(normals[from])) << kHeldEntryBits;
            if (!(hold(uint32_t(corner[0]), base | uint32_t(attribute[0])) &&
                  hold(uint32_t(corner[1]), base | uint32_t(attribute[1])) &&
                  hold(uint32_t(corner[2]), base | uint32_t(attribute[2])) &&
                  hold(uint32_t(corner[3]), base | uint32_t(attribute[3])))) [[unlikely]]
                break;
        }
    }
    for (size_t r = from; r < runs; ++r) {
        const size_t at = 4 * r;
        const uint32_t normal = uint32_t(normals[r]);
        const uint64_t base = stampBits | uint64_t(normal) << kHeldEntryBits;
        size_t done = 0;
        for (; done < 4 && normal < kHeldEntryLimit; ++done) {
            const uint32_t position = uint32_t(positions[at + done]);
            const uint32_t attribute = uint32_t(attributes[at + done]);
            if ((position >= size) | (attribute >= attributeLimit)) [[unlikely]]
                break;
            uint64_t& entry = table[position];
            const uint64_t key = base | attribute;
            if (entry != key) {
                if ((entry ^ stampBits) >> kHeldStampShift == 0) [[unlikely]]
                    break;
                entry = key;
            }
        }
        if (done == 4) [[likely]]
            continue;
        if (normal < kHeldEntryLimit &&
            HoldCornersFrom(positions + at, 4, done, normals + r, 1, attributes + at, 4, first + at + 4 + mHeldDropped)) {
            table = mCorners.data(); // it may have grown
            size = mCorners.size();
            attributeLimit = mHeldAttributeLimit;
            continue;
        }
        // Run r meets other entries: the holding ends.
        if (drop) {
            // The batch's positions are still in the list, so it must not count among the runs
            // whose positions come back from their triangles.
            HeldRuns& batch = mHeldRuns.back();
            if (batch.mCount == runs) {
                batch.mDropped = 0;
            } else {
                batch.mCount -= uint32_t(runs);
                mHeldRuns.push_back({1, 4, uint32_t(runs), 1, 0});
            }
        }
        const int32_t record = mHeldRecord;
        const uint32_t held = mHeldChannels;
        WriteHeldLists(p, first + at, r, n);
        if (n == 0 && mRunRecord == record) {
            // An open run waiting in the record's lists: its held entries wait there again.
            for (uint32_t bits = held & uint32_t(mRunMask); bits; bits &= bits - 1) {
                const uint32_t c = uint32_t(__builtin_ctz(bits));
                std::memcpy(RecordList(p, c).Room(0, mRunCounts[c]), mRuns[c].data(), mRunCounts[c] * sizeof(int32_t));
            }
        }
        return false;
    }
    return true;
}

void cMeshBuilder::SettleHeldLog()
{
    for (uint32_t bits = mHeldChannels; bits; bits &= bits - 1) {
        cIndexList& list = mRuns[uint32_t(__builtin_ctz(bits))];
        const size_t waiting = mRunCounts[uint32_t(__builtin_ctz(bits))];
        if (list.empty())
            continue;
        if (waiting)
            std::memmove(list.data(), list.data() + list.size(), waiting * sizeof(int32_t));
        list.clear();
    }
}

void cMeshBuilder::WriteHeldLists(Primitive& p, size_t first, size_t logFrom, size_t n)
{
    // Without a run of its own, an open run's positions may wait past the list's end.
    first += mHeldDropped;
    RestoreHeldPositions(p, n == 0 && mRunLists[0] == &p.mPositions ? mRunCounts[0] : 0);
    if (mHeldShared)
        WriteSharedEntries();
    const uint64_t* table = mCorners.data();
    const int32_t* positions = p.mPositions.data();
    const size_t runs = mRuns[1].size(); // the log's, when it has any
    for (uint32_t bits = mHeldChannels; bits; bits &= bits - 1) {
        const uint32_t c = uint32_t(__builtin_ctz(bits));
        cIndexList& list = RecordList(p, c);
        int32_t* out = list.Extend(first);
        const uint32_t shift = c == 1 ? kHeldEntryBits : 0;
        for (size_t k = 0; k < first; ++k)
            out[k] = int32_t(uint32_t(table[uint32_t(positions[k])] >> shift) & (kHeldEntryLimit - 1));
        const cIndexList& log = mRuns[c];
        for (size_t r = logFrom; r < runs; ++r)
            AppendRunEntries(list, c == 1 ? log.data() + r : log.data() + 4 * r, c == 1 ? 1 : 4, 4);
        if (n)
            AppendRunEntries(list, log.data() + log.size(), mRunCounts[c], n);
    }
    SettleHeldLog();
    WriteHeldTriangles(p.mTriangles, [](int32_t corner) { return corner; }, false);
    mHeldRecord = -1;
    mHeldChannels = mHeldAttribute = 0;
    AimRuns(mRunRecord);
}

void cMeshBuilder::RestoreHeldPositions(Primitive& p, size_t waiting)
{
    if (mHeldDropped == 0)
        return;
    const size_t kept = p.mPositions.size();
    cIndexList full;
    full.reserve(kept + mHeldDropped + waiting);
    int32_t* out = full.Extend(kept + mHeldDropped);
    const int32_t* from = p.mPositions.data();
    const int32_t* triangles = p.mTriangles.data();
    size_t at = 0; // in the kept positions
    for (HeldRuns& runs : mHeldRuns) {
        const size_t n = runs.mVertices;
        if (runs.mDropped) {
            // Fans of four, their triangles (a, b, c) and (a, c, d) written as their positions.
            for (uint32_t r = 0; r < runs.mCount; ++r, triangles += 6, out += 4) {
                out[0] = triangles[0];
                out[1] = triangles[1];
                out[2] = triangles[2];
                out[3] = triangles[5];
            }
            runs.mDropped = 0;
            continue;
        }
        const size_t corners = runs.mCount * n;
        std::memcpy(out, from + at, corners * sizeof(int32_t));
        out += corners;
        at += corners;
        triangles += runs.mCount * (runs.mFan ? (n > 2 ? 3 * (n - 2) : 0) : n);
    }
    // The runs not yet described (the log's, a run being held).
    std::memcpy(out, from + at, (kept - at) * sizeof(int32_t));
    if (waiting)
        std::memcpy(full.Room(0, waiting), from + kept, waiting * sizeof(int32_t));
    p.mPositions.swap(full);
    mHeldDropped = 0;
}

void cMeshBuilder::ReleaseParkedHeldRecord()
{
    ParkRun();
    ReleaseHeldRecord();
    UnparkRun();
}

void cMeshBuilder::ReleaseHeldRecord()
{
    if (mHeldRecord < 0)
        return;
    const int32_t record = mHeldRecord;
    const uint32_t held = mHeldChannels;
    Primitive& p = mPrimitives[size_t(record)];
    const bool waiting = mRunRecord == record;
    mRunRecord = -1; // the lists are written without the open run
    if (FlushHeldLog(p, p.mPositions.size(), 0))
        WriteHeldLists(p, p.mPositions.size(), 0, 0);
    if (waiting) {
        // The open run's held entries wait past the end of the record's lists again.
        for (uint32_t bits = held & uint32_t(mRunMask); bits; bits &= bits - 1) {
            const uint32_t c = uint32_t(__builtin_ctz(bits));
            std::memcpy(RecordList(p, c).Room(0, mRunCounts[c]), mRuns[c].Room(0, mRunCounts[c]),
                        mRunCounts[c] * sizeof(int32_t));
        }
        AimRuns(record);
    }
}

void cMeshBuilder::SetBoneCount(uint32_t n)
{
    mBones.resize(n);
    mBoneMatrices.resize(n, IdentityRows());
}

void cMeshBuilder::SetBoneMatrix(uint32_t bone, const Matrix4& m)
{
    if (bone >= mBoneMatrices.size())
        return;
    Matrix34& rows = mBoneMatrices[bone];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows[size_t(4 * r + c)] = m[4 * c + r];
}

void cMeshBuilder::AddBoneWeight(uint32_t bone, int32_t vertex, float weight)
{
    if (bone >= mBones.size())
        return;
    mBones[bone].mVertices.push_back(PositionBase() + vertex);
    mBones[bone].mWeights.push_back(weight);
}

void cMeshBuilder::AddBoneWeights(uint32_t bone, uint32_t n, const int32_t* vertices, const float* weights)
{
    for (uint32_t i = 0; i < n; ++i)
        AddBoneWeight(bone, vertices[i], weights[i]);
}

void cMeshBuilder::AddMorphPosition(uint32_t target, int32_t vertex, const Vec3& position)
{
    const int64_t index = int64_t(PositionBase()) + vertex;
    if (target >= mMorphs.size() || index < 0 || index >= int64_t(mPositions.size()))
        return;
    const Vec3& base = mPositions[size_t(index)];
    mMorphs[target].mPositionIndices.push_back(int32_t(index));
    mMorphs[target].mPositionDeltas.push_back({position[0] - base[0], position[1] - base[1], position[2] - base[2]});
}

void cMeshBuilder::AddMorphNormal(uint32_t target, int32_t vertex, const Vec3& normal)
{
    const int64_t index = int64_t(NormalBase()) + vertex;
    if (target >= mMorphs.size() || index < 0 || index >= int64_t(mNormals.size()))
        return;
    const Vec3& base = mNormals[size_t(index)];
    mMorphs[target].mNormalIndices.push_back(int32_t(index));
    mMorphs[target].mNormalDeltas.push_back({normal[0] - base[0], normal[1] - base[1], normal[2] - base[2]});
}

void cMeshBuilder::AddMorphPositions(uint32_t target, uint32_t n, const Vec3* values)
{
    for (uint32_t i = 0; i < n; ++i)
        AddMorphPosition(target, int32_t(i), values[i]);
}

void cMeshBuilder::AddMorphNormals(uint32_t target, uint32_t n, const Vec3* values)
{
    for (uint32_t i = 0; i < n; ++i)
        AddMorphNormal(target, int32_t(i), values[i]);
}

cMeshData* cMeshBuilder::GetMesh()
{
    if (!mMesh) {
        ParkRun(); // the finishing reads the records' lists
        Build();
        UnparkRun();
    }
    return mMesh;
}
