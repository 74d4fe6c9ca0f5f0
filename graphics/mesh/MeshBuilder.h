#pragma once
// cMeshBuilder: assembles a cMeshData from immediate-style input. The caller fills pools of
// positions, normals, texture coordinates (sets 0-3) and colours (sets 0-1), then describes
// primitives as runs of indices into those pools (relative to the pool sizes at Begin), each
// run under the current subset and its material; bones take per-vertex weights and morph
// targets per-vertex deltas. End welds attributes and vertices, flags deformed primitives
// and groups each primitive record's triangles by (type, subset); GetMesh builds the mesh
// once.
//
// Channel masks (also the low bits of a primitive record's flags): bit 0 positions, bit 1
// normals, bits 2-5 texture sets 0-3, bits 6-7 colour sets 0-1. Records carry 0x100 when
// skinned, 0x200 with position morphs and 0x400 with normal morphs after End.
//
// Built mesh (usage, index, type, domain): positions (1, 0, vector3, position), normals
// (2, 0, vector3, surface), texture sets (8, k, vector2, material), colours (5, k, colorU32,
// material), per bone j weights (10, j, sparse float, bone) and their position indices
// (9, j, int32, bone), per morph target j position deltas (12, j, sparse vector3, target)
// with indices (12, j, int32, target) and normal deltas (13, ...) likewise, the bone
// matrices (18, 0, boneTransform, bone; three rows of four floats), subset ids and material
// ids (20 and 21, int32, subset). One part per primitive record: its triangle list, and
// index arrays for positions, normals and the shared texture/colour entry.
//
// A builder used for one build after another keeps its lists' room: the pools, the records'
// lists (a cleared record waits to be the next build's record) and the finishing's work
// lists, so that a build like the one before grows nothing. A pool or triangle list whose room
// fits it goes to the mesh as it is; the next build's list then starts with room for its size.
// A record's normal or attribute index list whose room fits it goes to the mesh as it is too.
//
// While a build has a single record, of positions, a normal and at most one texture or colour
// set, whose position indices each come with one normal and one attribute entry, the builder
// holds those entries once per position rather than once per vertex and welds from them at End;
// reading the records (Primitives) or anything that breaks the condition writes the record's
// lists first, so what can be read is the same either way.

#include "graphics/mesh/IndexList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

class cMeshData;
struct Matrix4;

// Stream types of the sparse per-bone and per-target lists.
inline constexpr int32_t kMeshTypeSparseFloat = 0x81;
inline constexpr int32_t kMeshTypeSparseVector3 = 0x83;

class cMeshBuilder
{
public:
    static constexpr uint32_t kChannelPosition = 0x01;
    static constexpr uint32_t kChannelNormal = 0x02;
    static constexpr uint32_t kChannelUV0 = 0x04; // << set
    static constexpr uint32_t kChannelColour0 = 0x40; // << set
    static constexpr uint32_t kAttributeChannels = 0xFC;
    static constexpr uint32_t kFlagSkinned = 0x100;
    static constexpr uint32_t kFlagPositionMorph = 0x200;
    static constexpr uint32_t kFlagNormalMorph = 0x400;
    static constexpr uint32_t kDefaultMaterialId = 0x9F84A565;
    static constexpr int32_t kTriangleList = 4;
    static constexpr int32_t kTriangleFan = 9;

    using Vec2 = std::array<float, 2>;
    using Vec3 = std::array<float, 3>;
    using Matrix34 = std::array<float, 12>;

    struct Primitive
    {
        uint32_t mFlags = 0;
        int32_t mVertexCount = 0;
        cIndexList mPositions, mNormals;
        std::array<cIndexList, 4> mUVs;
        std::array<cIndexList, 2> mColours;
        cIndexList mAttributes;
        cIndexList mTriangles;
    };
    struct Range
    {
        int32_t mType = kTriangleList;
        int32_t mPrimitive = 0;
        int32_t mFirst = 0;
        int32_t mEnd = -1; // -1 while open
        int32_t mSubset = 0;
    };
    struct Bone
    {
        std::vector<int32_t> mVertices;
        std::vector<float> mWeights;
    };
    struct Morph
    {
        std::vector<int32_t> mPositionIndices;
        std::vector<Vec3> mPositionDeltas;
        std::vector<int32_t> mNormalIndices;
        std::vector<Vec3> mNormalDeltas;
    };
    struct Subset
    {
        uint32_t mId;
        uint32_t mMaterial;
    };
    struct RunResult
    {
        int32_t mSubset;
        int32_t mPrimitive;
    };

    cMeshBuilder();
    cMeshBuilder(const cMeshBuilder&) = delete;
    cMeshBuilder& operator=(const cMeshBuilder&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    // Deletes at a count below 2.
    int32_t Release();

    void Begin();
    void End();

    void AddPosition(const Vec3& p) { mPositions.push_back(p); }
    void AddNormal(const Vec3& n) { mNormals.push_back(n); }
    void AddUV(const Vec2& uv, uint32_t set)
    {
        if (set < 4)
            mUVs[set].push_back(uv);
    }
    // Components clamped to [0, 1] (NaN as 0), scaled by 255 and rounded half to even.
    void AddColour(float r, float g, float b, float a, uint32_t set);
    void AddPositions(uint32_t n, const Vec3* values);
    void AddNormals(uint32_t n, const Vec3* values);
    void AddUVs(uint32_t n, const Vec2* values, uint32_t set);
    // n colours of four floats (r, g, b, a) each.
    void AddColours(uint32_t n, const float* rgba, uint32_t set);

    // Parses a resource key text; materialId = its instance. The parser's result.
    bool SetMaterialKeyByName(const char16_t* text);
    void SetMaterialKey(uint32_t id) { mMaterialId = id; }
    void SetSubsetMaterialByName(uint32_t subsetId, const char16_t* text);
    void SetSubsetMaterial(uint32_t subsetId, uint32_t materialId);
    // Makes the subset current, appending it with the current material when new.
    void SelectSubset(uint32_t subsetId);
    void BeginPrimitive(int32_t type)
    {
        if (mCurrentSubset < 0)
            SelectSubset(0);
        mPrimitiveType = type;
    }

    void AddPositionIndex(int32_t index) { AddRunIndex(0, index); }
    void AddNormalIndex(int32_t index) { AddRunIndex(1, index); }
    void AddUVIndex(int32_t index, uint32_t set)
    {
        if (set < 4)
            AddRunIndex(2 + set, index);
    }
    void AddColourIndex(int32_t index, uint32_t set)
    {
        if (set < 2)
            AddRunIndex(6 + set, index);
    }
    void AddVertexIndex(uint32_t mask, int32_t index)
    {
        for (uint32_t bits = mask & 0xFF; bits; bits &= bits - 1)
            AddRunIndex(uint32_t(__builtin_ctz(bits)), index);
    }
    void AddPositionIndices(uint32_t n, const int32_t* indices, int32_t offset) { AddRunIndices(0, n, indices, offset); }
    void AddNormalIndices(uint32_t n, const int32_t* indices, int32_t offset) { AddRunIndices(1, n, indices, offset); }
    void AddUVIndices(uint32_t n, const int32_t* indices, uint32_t set, int32_t offset)
    {
        if (set < 4)
            AddRunIndices(2 + set, n, indices, offset);
    }
    void AddColourIndices(uint32_t n, const int32_t* indices, uint32_t set, int32_t offset)
    {
        if (set < 2)
            AddRunIndices(6 + set, n, indices, offset);
    }
    void AddVertexIndices(uint32_t mask, uint32_t n, const int32_t* indices, int32_t offset)
    {
        for (uint32_t bits = mask & 0xFF; bits; bits &= bits - 1)
            AddRunIndices(uint32_t(__builtin_ctz(bits)), n, indices, offset);
    }
    RunResult EndPrimitive()
    {
        // The held record's common run: a fan of four positions with an attribute entry each and
        // one normal, carrying on the range; it joins the log, held (and its triangles counted)
        // with the runs logged with it. Its channels are the record's exactly (mLogMask), so only
        // its kind and three counts remain to be checked; its entries join their lists by their
        // cursors alone (see ParkRun).
        const uint32_t attribute = mHeldAttribute;
        if (mRunMask == mLogMask && mPrimitiveType == kTriangleFan &&
            (((mRunOut[0] - mRunStart[0]) ^ 4) | ((mRunOut[1] - mRunStart[1]) ^ 1) |
             ((mRunOut[attribute] - mRunStart[attribute]) ^ 4)) == 0) [[likely]] {
            // The log's fill from the cursor at hand: read back from mRunStart just after these
            // stores (the attribute's, by its variable index, might be the same), it waits on a
            // store the processor does not forward.
            int32_t* const normals = mRunOut[1];
            mRunStart[0] = mRunOut[0];
            mRunStart[1] = normals;
            mRunStart[attribute] = mRunOut[attribute];
            mRunMask = 0;
            if (size_t(normals - mRuns[1].data()) >= kHeldLogRuns) [[unlikely]]
                FlushFullLog();
            mPrimitiveType = 0;
            return {mCurrentSubset, mFastRecord};
        }
        return EndRun();
    }

    // New matrices are identity.
    void SetBoneCount(uint32_t n);
    uint32_t GetBoneCount() const { return uint32_t(mBones.size()); }
    // Columns 0-2 of the row-vector matrix as three rows.
    void SetBoneMatrix(uint32_t bone, const Matrix4& m);
    // Bones and targets out of range, and vertices outside the pools, are ignored.
    void AddBoneWeight(uint32_t bone, int32_t vertex, float weight);
    void AddBoneWeights(uint32_t bone, uint32_t n, const int32_t* vertices, const float* weights);
    void SetMorphTargetCount(uint32_t n) { mMorphs.resize(n); }
    uint32_t GetMorphTargetCount() const { return uint32_t(mMorphs.size()); }
    void AddMorphPosition(uint32_t target, int32_t vertex, const Vec3& position);
    void AddMorphNormal(uint32_t target, int32_t vertex, const Vec3& normal);
    void AddMorphPositions(uint32_t target, uint32_t n, const Vec3* values);
    void AddMorphNormals(uint32_t target, uint32_t n, const Vec3* values);

    // Builds on the first request; the builder keeps its reference (null without memory).
    cMeshData* GetMesh();

    // What the builder holds (for the model conversion and checks).
    const std::vector<Vec3>& Positions() const { return mPositions; }
    const std::vector<Vec3>& Normals() const { return mNormals; }
    const std::vector<Vec2>& UVs(uint32_t set) const { return mUVs[set & 3]; }
    const std::vector<uint32_t>& Colours(uint32_t set) const { return mColours[set & 1]; }
    // The records as described (a record whose entries the builder holds by position gets its
    // lists written first).
    const std::vector<Primitive>& Primitives() const
    {
        if (mHeldRecord >= 0)
            const_cast<cMeshBuilder*>(this)->ReleaseParkedHeldRecord();
        return mPrimitives;
    }
    const std::vector<Range>& Ranges() const { return mRanges; }
    const std::vector<Subset>& Subsets() const { return mSubsets; }
    const std::vector<Matrix34>& BoneMatrices() const { return mBoneMatrices; }
    const std::vector<Bone>& Bones() const { return mBones; }
    const std::vector<Morph>& Morphs() const { return mMorphs; }
    int32_t PositionBase() const { return mChannelBase[0]; }
    int32_t NormalBase() const { return mChannelBase[1]; }
    int32_t UVBase(uint32_t set) const { return mChannelBase[2 + (set & 3)]; }
    bool IsBuilding() const { return mBuilding != 0; }

private:
    ~cMeshBuilder();

    // A record's index list of a channel (a bit of the channel masks).
    template <class TPrimitive>
    static auto& RecordList(TPrimitive& p, uint32_t channel)
    {
        return channel == 0   ? p.mPositions
               : channel == 1 ? p.mNormals
               : channel < 6  ? p.mUVs[channel - 2]
                              : p.mColours[channel - 6];
    }
    // The open run's entries of a channel wait past the end of its list in mRunLists (their
    // base already added), written through the channel's cursor (see mRunOut).
    void AddRunIndex(uint32_t channel, int32_t index)
    {
        if (mRunOut[channel] == mRunEnd[channel]) [[unlikely]]
            GrowRun(channel, 1);
        *mRunOut[channel]++ = int32_t(uint32_t(index) + uint32_t(mChannelBase[channel]));
        mRunMask |= uint64_t(1) << channel;
    }
    void AddRunIndices(uint32_t channel, uint32_t n, const int32_t* indices, int32_t offset)
    {
        if (!n)
            return;
        if (size_t(mRunEnd[channel] - mRunOut[channel]) < n) [[unlikely]]
            GrowRun(channel, n);
        int32_t* out = mRunOut[channel];
        const uint32_t add = uint32_t(offset) + uint32_t(mChannelBase[channel]);
        if (n == 4) [[likely]] {
            // A fan's four corners, read and written whole (a caller that wrote them whole has
            // them forwarded in one piece rather than waiting on four partial reads).
            using tQuad = uint32_t __attribute__((vector_size(16)));
            tQuad quad;
            std::memcpy(&quad, indices, sizeof quad);
            quad += add;
            std::memcpy(out, &quad, sizeof quad);
        } else {
            for (uint32_t k = 0; k < n; ++k)
                out[k] = int32_t(uint32_t(indices[k]) + add);
        }
        mRunOut[channel] = out + n;
        mRunMask |= uint64_t(1) << channel;
    }
    // Room for n more of the open run's entries of channel past its cursor (the list grows
    // keeping every entry up to the cursor).
    void GrowRun(uint32_t channel, size_t n);
    // The two ways the open run waits: while the builder takes calls, each channel's entries are
    // written through its cursors (mRunStart, mRunOut, mRunEnd), and the log's runs join their
    // lists by their cursors alone; the lists' sizes and the record's vertex count are brought up
    // to date as the builder parks the run (ParkRun: the entries joined go in their lists, the
    // open run's counts in mRunCounts), which whatever else reads or moves the lists does first,
    // and UnparkRun aims the cursors again when it is done.
    void ParkRun();
    void UnparkRun();
    // The log is full: its runs are held.
    void FlushFullLog();
    // The triangles of the open run of n vertices from first on (primitiveType's).
    void AppendRunTriangles(cIndexList& triangles, int32_t first, size_t n)
    {
        if (mPrimitiveType == kTriangleFan) {
            if (n > 2) {
                int32_t* out = triangles.Extend(3 * (n - 2));
                for (int32_t j = 2; j < int32_t(n); ++j, out += 3) {
                    out[0] = first;
                    out[1] = first + j - 1;
                    out[2] = first + j;
                }
            }
        } else {
            int32_t* out = triangles.Extend(n);
            for (int32_t j = 0; j < int32_t(n); ++j)
                out[j] = first + j;
        }
    }
    // A record's normal and attribute entries held by position: while every position index of
    // the build's only record comes with one normal entry and one entry of its one texture or
    // colour set, those entries are kept once per position in mCorners rather than once per
    // vertex in the record's lists (which stay empty, the runs' entries waiting in mRuns), and
    // End welds from them. The lists are written as soon as anything else needs them.
    // A held entry: the stamp of the holding (bits 48-63; 0 never used), the normal entry (bits
    // 24-47) and the attribute entry (bits 0-23).
    static constexpr uint32_t kHeldEntryBits = 24;
    static constexpr uint32_t kHeldEntryLimit = 1u << kHeldEntryBits;
    static constexpr uint32_t kHeldStampShift = 48;
    // The run's n vertices, their positions in p's list from first on, go to the held entries
    // (after the log's runs before it); a position met with other entries, or an index past what
    // the table may cover, writes the record's lists instead and ends the holding.
    void HoldCorners(Primitive& p, size_t first, size_t n);
    // The held entries of n vertices (a normal entry each when kNormalEach, else normals[0] for
    // all); stops at the first vertex that needs more (a table past its size, an entry past its
    // limit, a position met with other entries): how many it held.
    template <bool kNormalEach>
    size_t HoldEach(const int32_t* positions, size_t n, const int32_t* normals, const int32_t* attributes,
                    size_t attributeStep)
    {
        const uint32_t stamp = mStamp;
        const uint64_t stampBits = uint64_t(stamp) << kHeldStampShift;
        const uint32_t attributeLimit = mHeldAttributeLimit;
        uint64_t* const table = mCorners.data();
        const size_t size = mCorners.size();
        uint64_t base = stampBits;
        if constexpr (!kNormalEach) {
            if (uint32_t(normals[0]) >= kHeldEntryLimit)
                return 0;
            base |= uint64_t(uint32_t(normals[0])) << kHeldEntryBits;
        }
        for (size_t k = 0; k < n; ++k) {
            const uint32_t position = uint32_t(positions[k]);
            const uint32_t attributeEntry = uint32_t(attributes[k * attributeStep]);
            uint64_t key = base | attributeEntry;
            bool past = (position >= size) | (attributeEntry >= attributeLimit);
            if constexpr (kNormalEach) {
                past |= uint32_t(normals[k]) >= kHeldEntryLimit;
                key |= uint64_t(uint32_t(normals[k])) << kHeldEntryBits;
            }
            if (past) [[unlikely]]
                return k;
            uint64_t& entry = table[position];
            if (entry != key) {
                if (uint32_t(entry >> kHeldStampShift) == stamp) [[unlikely]]
                    return k;
                entry = key;
            }
        }
        return n;
    }
    // The held log: fans of four vertices with one normal entry and an attribute entry each
    // (the common run) are held in batches rather than one by one. Their entries stay in mRuns
    // (one normal and four attribute entries a run, an open run's waiting past them), their
    // positions are the last of the record's list, their triangles are not yet written; at most
    // kHeldLogRuns of them wait. Whatever reads the triangles' count or the held entries
    // holds the log first.
    static constexpr size_t kHeldLogRuns = 256;
    // Holds the logged runs, whose positions end at end in p's list, and writes their triangles;
    // a run met with other entries ends the holding (the lists written, with the n entries of a
    // run waiting after the log, or an open run's left waiting in them). The log is empty after
    // it; false when the holding has ended. With drop (the log's positions the last of the list,
    // none waiting past them) the held runs' positions leave the list: their triangles hold them.
    bool FlushHeldLog(Primitive& p, size_t end, size_t n, bool drop = false);
    // FlushHeldLog's holding through the table of the log's runs, whose positions start at first
    // in p's list, their triangles written (inBounds: every entry of theirs within the table's
    // bounds); false when a run met other entries and the holding has ended.
    bool HoldLogThroughTable(Primitive& p, size_t first, size_t runs, size_t n, bool drop, bool inBounds);
    // The held record's positions, while runs of it have theirs only in their triangles, are
    // the others' (mHeldDropped fewer than the record's vertices); this puts the dropped ones
    // back in place from the triangles, the waiting entries past the list's end kept after it.
    void RestoreHeldPositions(Primitive& p, size_t waiting);
    // The held channels' waiting entries move to the start of their lists, the log emptied.
    void SettleHeldLog();
    // The held entries of a run of n vertices from its vertex k on, in general (normals or
    // attributes null without that channel): a channel with fewer entries than vertices repeats
    // its last; the table grows as needed for a build of vertices vertices. False at a position
    // met with other entries, or past what the table may cover.
    bool HoldCornersFrom(const int32_t* positions, size_t n, size_t k, const int32_t* normals, size_t normalCount,
                         const int32_t* attributes, size_t attributeCount, size_t vertices);
    // Grows the table to cover position and the attribute limit to cover attribute, within what
    // a build of vertices vertices may use; false when either is past it.
    bool CoverHeld(uint32_t position, uint32_t attribute, size_t vertices);
    // Ends the holding within a run: the record's held lists get the held entries of its
    // vertices before first, then those of the logged runs from logFrom on (which follow them),
    // then the n own entries of the run waiting after the log.
    void WriteHeldLists(Primitive& p, size_t first, size_t logFrom, size_t n);
    // Starts holding the new record's entries when it is the only record and has one normal and
    // at most one texture or colour set.
    void HoldRecord(int32_t record);
    // Ends the holding: the record's lists get their entries, the open run's wait in them.
    void ReleaseHeldRecord();
    // The same with the run parked first.
    void ReleaseParkedHeldRecord();
    // The held record's welds (the same results as the welds over its lists).
    void WeldHeldRecord();
    // While the holding is shared (see mHeldShared), whether the run's n corners keep it so:
    // each within the table's span, with the attribute entry of its own position and the one
    // normal (normals[0] for all when normalCount is 1, else one a corner); their positions are
    // then marked in use. False (nothing marked) otherwise.
    bool HoldShared(const int32_t* positions, size_t n, const int32_t* normals, size_t normalCount,
                    const int32_t* attributes, size_t attributeCount);
    // Ends the shared holding: the table gets the entries its marked positions stand for, and
    // the holding goes on through the table.
    void WriteSharedEntries();
    // The held record's triangles are counted in its list (its room handed out, unwritten) and
    // described by its runs: each entry of mHeldRuns is count runs in a row of the same kind
    // (a fan or not) and vertex count. They are written when the holding ends, or at End as the
    // welded vertices' numbers.
    // Runs from the log have their triangles written as their corners' positions already
    // (mWritten), the welded vertices' numbers when every position is in use; of those, runs
    // whose positions left the record's list (mDropped) have them in their triangles only.
    struct HeldRuns
    {
        uint32_t mFan;
        uint32_t mVertices;
        uint32_t mCount;
        uint32_t mWritten;
        uint32_t mDropped = 0;
    };
    void HoldTriangles(cIndexList& triangles, size_t n)
    {
        const uint32_t fan = mPrimitiveType == kTriangleFan;
        triangles.Extend(fan ? (n > 2 ? 3 * (n - 2) : 0) : n);
        if (!mHeldRuns.empty() && mHeldRuns.back().mFan == fan && mHeldRuns.back().mVertices == n &&
            !mHeldRuns.back().mWritten) [[likely]]
            ++mHeldRuns.back().mCount;
        else
            mHeldRuns.push_back({fan, uint32_t(n), 1, 0, 0});
    }
    // The held record's triangles from its runs, each vertex index through number (those
    // written already left as they are when keepWritten; corners count the record's positions'
    // list, which dropped runs are not in, so without keepWritten none may be dropped).
    template <class TNumber>
    void WriteHeldTriangles(cIndexList& triangles, TNumber number, bool keepWritten) const
    {
        int32_t* out = triangles.data();
        int32_t corner = 0;
        for (const HeldRuns& runs : mHeldRuns) {
            const int32_t n = int32_t(runs.mVertices);
            if (keepWritten && runs.mWritten) {
                out += runs.mCount * size_t(runs.mFan ? (n > 2 ? 3 * (n - 2) : 0) : n);
                if (!runs.mDropped)
                    corner += int32_t(runs.mCount) * n;
                continue;
            }
            if (runs.mFan && n == 4) {
                // Quads, the common fan.
                for (uint32_t r = 0; r < runs.mCount; ++r, corner += 4, out += 6) {
                    const int32_t a = number(corner), b = number(corner + 1), c = number(corner + 2),
                                  d = number(corner + 3);
                    out[0] = a;
                    out[1] = b;
                    out[2] = c;
                    out[3] = a;
                    out[4] = c;
                    out[5] = d;
                }
                continue;
            }
            for (uint32_t r = 0; r < runs.mCount; ++r, corner += n) {
                if (runs.mFan) {
                    if (n > 2) {
                        const int32_t centre = number(corner);
                        int32_t last = number(corner + 1);
                        for (int32_t j = 2; j < n; ++j, out += 3) {
                            const int32_t next = number(corner + j);
                            out[0] = centre;
                            out[1] = last;
                            out[2] = next;
                            last = next;
                        }
                    }
                } else {
                    for (int32_t j = 0; j < n; ++j)
                        *out++ = number(corner + j);
                }
            }
        }
    }
    // EndPrimitive in general: the run parked, ended (EndParkedRun), the cursors aimed again.
    RunResult EndRun();
    RunResult EndParkedRun();
    // The open run's entries go to the builder's own lists, which its next runs fill (before
    // anything moves the records or changes their lists).
    void SpillRun();
    // The next run waits in record's lists.
    void AimRuns(int32_t record);
    // No run may carry on the range of the run before (see mFastRecord) nor join the log.
    void ForgetFastRecord()
    {
        mFastRecord = -1;
        mLogMask = kNoLog;
    }
    void Clear();
    void Build();
    void WeldAttributes();
    void WeldVertices();
    bool WeldOneAttributeSet();
    // The pools after the weld of one texture or colour set (0-3 texture, 4-5 colour) whose
    // entries in use are distinct, ascending.
    void KeepOneAttributeSet(int32_t used, const std::vector<uint32_t>& distinct);
    // The same when the entries in use are 0 up to count, without their list; false (nothing
    // changed) when the set's pool is empty, which the list's weld handles.
    bool KeepAttributePrefix(int32_t used, size_t count);
    // Rebuilds the texture and colour pools from the distinct attribute entries.
    template <class TEntry>
    void RebuildAttributeSets(size_t count, int32_t kept, TEntry entry);
    void MarkDeformFlags();
    void GroupRanges();

    int32_t mRefCount = 1;
    std::vector<Vec3> mPositions, mNormals;
    std::array<std::vector<Vec2>, 4> mUVs;
    std::array<std::vector<uint32_t>, 2> mColours;
    std::vector<Vec3> mTangents, mBinormals;
    std::vector<Primitive> mPrimitives;
    std::vector<Range> mRanges;
    std::vector<Subset> mSubsets;
    std::vector<Matrix34> mBoneMatrices;
    std::vector<Bone> mBones;
    std::vector<Morph> mMorphs;
    cMeshData* mMesh = nullptr;
    uint32_t mMaterialId = kDefaultMaterialId;
    uint32_t mBuilding = 0;
    int32_t mPrimitiveType = 0;
    int32_t mCurrentSubset = -1;
    int32_t mRangeSubset = -1;
    int32_t mRangePrimitive = -1;
    int32_t mPrimitiveBase = 0;
    // The open run by channel (the mask's bits: positions, normals, texture sets 0-3, colour
    // sets 0-1): the lists its entries wait past the end of (those of the record the run before
    // went to, or the builder's own), the record they belong to (-1: the builder's own), the
    // channels with entries, and each channel's pool size at Begin (the base its indices are
    // relative to). A held channel's list in mRuns holds the log's entries, the open run's
    // waiting past them.
    std::array<cIndexList, 8> mRuns;
    std::array<cIndexList*, 8> mRunLists;
    int32_t mRunRecord = -1;
    // The record the run before went to while the next may carry on its range there: the runs
    // wait in its lists, under the range's subset, and the range is a triangle list (-1: not so).
    // Set as a run ends; whatever changes those clears it.
    int32_t mFastRecord = -1;
    // While the fast record is the held record with a held normal and attribute set: its
    // channels, the mask of a run that may join the log; otherwise kNoLog, which no run's mask
    // equals. Set and cleared with mFastRecord (ForgetFastRecord).
    static constexpr uint64_t kNoLog = ~uint64_t(0);
    uint64_t mLogMask = kNoLog;
    // The open run's cursors by channel while the builder takes calls: where its entries begin
    // (the entries before them, from the list's end on, have joined the list since the run was
    // last parked), where the next goes and the end of the list's room. Pointers and a mask, of
    // types the entries' int32_t stores cannot alias, so that the compiler keeps them in
    // registers through a run's inlined calls rather than reloading them after each entry.
    std::array<int32_t*, 8> mRunStart{}, mRunOut{}, mRunEnd{};
    uint64_t mRunMask = 0;
    // The open run's count of each channel's entries while the run is parked.
    std::array<size_t, 8> mRunCounts{};
    std::array<int32_t, 8> mChannelBase{};
    // The record whose normal and attribute entries are held by position (-1: none), its held
    // channels, its attribute channel (0: none), the table by position index and the stamp of
    // this holding's entries, and the bound the attribute entries stay below.
    int32_t mHeldRecord = -1;
    uint32_t mHeldChannels = 0;
    uint32_t mHeldAttribute = 0;
    std::vector<uint64_t> mCorners;
    uint32_t mStamp = 0;
    uint32_t mHeldAttributeLimit = 0;
    std::vector<HeldRuns> mHeldRuns;
    size_t mHeldDropped = 0; // the held runs' positions not in the record's list
    // Most often every corner's attribute entry is its position's number (past the difference
    // of the two channels' bases) and every run has the same normal. While every corner held
    // so far is so, the holding is shared: a position's entries are known from its number
    // alone, so the table is neither read nor written; mSharedInUse marks the positions held
    // (a byte each, over the table's span) and End needs no more. The first corner that is not
    // so has the table written from the marks first (WriteSharedEntries).
    static constexpr uint32_t kNoSharedNormal = ~0u; // before the first corner
    bool mHeldShared = false;
    uint32_t mSharedNormal = kNoSharedNormal;
    uint32_t mSharedDelta = 0; // attribute entry minus position, wrapping
    std::vector<uint8_t> mSharedInUse;
    std::vector<Primitive> mSpareRecords; // cleared, their lists keeping their room
    // The room a build's pools (in channel order) and records' triangle lists start with: the
    // largest sizes of the build before (whose mesh may have taken those lists).
    std::array<size_t, 8> mPoolRoom{};
    std::vector<size_t> mTriangleRoom;
    // The finishing's work lists (their contents matter only within one step).
    struct Work
    {
        std::vector<uint32_t> mTable, mDistinct, mRemap, mNumbers;
        cIndexList mIndices;
        std::vector<Vec2> mUVs;
        std::vector<uint32_t> mColours;
        std::vector<std::array<uint32_t, 6>> mTuples, mDistinctTuples;
    };
    Work mWork;
};

// A new builder with one reference (null without memory).
cMeshBuilder* CreateMeshBuilder();

// One colour channel as a byte: clamped to [0, 1] (NaN as 0), times 255, rounded half to even.
uint8_t PackColourChannel(float c);
