// The build steps between the part records and the skin mesh: the joint graph, the bone
// weights, the texture charts, and the editor skin part's adaptive rebuild.

#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/time/Stopwatch.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/maths/Matrix.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"
#include "skinner/SkinWeights.h"

#include <cmath>
#include <thread>

namespace Skinner {

namespace {

// Turns finished part records into joints and bones, per-position bone weights, and texture charts
// with a rectangle per record. The results travel through the members of cCreatureSkin: the graph
// step fills mJoints and mBones, and the weight step reads them together with the bone owners
// derived from them, so the graph must come first. The weight and chart steps both work on
// mSkinMesh, and each prepares its adjacency if that is still empty. The editor rebuild at the end
// reduces parts to records, then hands itself to a resolution build and tunes the resolution by
// the time that took.
constexpr uint32_t kPropWeightPasses = 0x4F6A84FDu, kPropTorsoFalloff = 0xA0304059u, kPropMouthFactor = 0x6E7521A3u,
                   kPropChartScale = 0xBAF27C70u, kPropChartBias = 0xAC613D73u;
constexpr uint32_t kModelKindCreature = 0x2B978C46u; // "crt"

// Static construction runs on the program's main thread.
const std::thread::id sMainThread = std::this_thread::get_id();

// Gives up the rest of the time slice between the heavy chart steps when running on a worker; on
// the main thread it does nothing.
void YieldOffMainThread()
{
    if (std::this_thread::get_id() != sMainThread)
        Zo::Thread::ThreadSleep(0);
}

// Counts the torso records at the head of the list, which is also the index of the first record
// after them. A torso record further back is not counted.
int32_t LeadingTorso(const std::vector<SkinPartRecord>& records)
{
    int32_t s = 0;
    while (size_t(s) < records.size() && records[size_t(s)].mKind == kPartKindTorso)
        ++s;
    return s;
}

// The end of the limb prefix and the number of chains opening in it.
int32_t LimbPrefixEnd(const std::vector<SkinPartRecord>& records, int32_t s, int32_t* chains)
{
    int32_t end = s, e = 0;
    while (size_t(end) < records.size() && records[size_t(end)].mKind == kPartKindLimb)
    {
        // Without leading torso records no chain gets a closing bone, so none is counted.
        // BuildJointGraph repeats this condition when it fills those bones, and the two must
        // agree.
        if (s > 0 && (records[size_t(end)].mFlags & kPartOpensChain))
            ++e;
        ++end;
    }
    if (chains)
        *chains = e;
    return end;
}

// Maps each joint to the record that places it, -1 where none does. A record that opens a chain
// claims two joints: with joint index 7 it takes 6 and 7. When records claim the same joint, the
// later one wins.
void JointTable(const std::vector<SkinPartRecord>& records, size_t joints, std::vector<int32_t>& table)
{
    table.assign(joints, -1);
    for (const SkinPartRecord& r : records)
    {
        if (r.mJointIndex >= 0 && size_t(r.mJointIndex) < joints)
            table[size_t(r.mJointIndex)] = r.mIndex;
        if ((r.mFlags & kPartOpensChain) && r.mJointIndex >= 1 && size_t(r.mJointIndex - 1) < joints)
            table[size_t(r.mJointIndex - 1)] = r.mIndex;
    }
}

float AppFloat(uint32_t id, float fallback)
{
    float value = 0.0f;
    if (!cPropertyList::GetFloat(&AppPropertyList(), id, value))
        return fallback;
    return value;
}

} // namespace

bool cCreatureSkin::BuildJointGraph()
{
    if (!mPartData || mPartData->mRecords.empty())
        return false;
    const std::vector<SkinPartRecord>& rec = mPartData->mRecords;
    const int32_t n = int32_t(rec.size());
    const int32_t s = LeadingTorso(rec);
    int32_t e = 0;
    const int32_t limbEnd = LimbPrefixEnd(rec, s, &e);
    // The last record sets the joint count, so it must carry the highest joint index; JointTable
    // drops joints beyond the count.
    const int32_t jointCount = std::max<int32_t>(rec.back().mJointIndex + 1, 0);

    mJoints.clear();
    mJoints.resize(size_t(jointCount));
    // Bones 0 to n-1 match the records by index, and the e closing bones follow. Eight records
    // with two opened limb chains behind a torso give bones 0 to 7, then 8 and 9.
    mBones.assign(size_t(n + e), SkinBone{0, 0});
    mBoneTransforms.clear();
    mBoneTransforms.resize(size_t(n + e));
    std::vector<int32_t> table;
    JointTable(rec, size_t(jointCount), table);

    for (int32_t j = 0; j < jointCount; ++j)
    {
        const int32_t ri = table[size_t(j)];
        if (ri < 0)
            continue;
        const SkinPartRecord& r = rec[size_t(ri)];
        float* p = mJoints[size_t(j)].mPosition;
        // An inner torso joint lies halfway between its record and the next one: x at 2 and 4
        // gives 3. The end joints 0 and s stay at their record's position.
        if (r.mKind == kPartKindTorso && j != 0 && j != s && ri + 1 < n)
        {
            const SkinPartRecord& next = rec[size_t(ri + 1)];
            for (int i = 0; i < 3; ++i)
                p[i] = 0.5f * (r.mPosition[i] + next.mPosition[i]);
        }
        else if (r.mKind == kPartKindLimb && j == r.mJointIndex)
        {
            // A limb's own joint lies mLength away from its position, against the axis in rotation
            // elements 3 to 5. The extra joint of a chain opener falls to the last branch and
            // stays at the position itself, so the two joints span the limb.
            for (int i = 0; i < 3; ++i)
                p[i] = r.mPosition[i] - r.mLength * r.mRotation[3 + i];
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                p[i] = r.mPosition[i];
        }
    }

    // The joint a chain record hangs from when it opens none: its parent's joint.
    auto chainStart = [&](int32_t k) {
        const SkinPartRecord& r = rec[size_t(k)];
        if ((r.mFlags & kPartOpensChain) || r.mParent < 0)
            return int32_t(r.mJointIndex - 1);
        return int32_t(rec[size_t(r.mParent)].mJointIndex);
    };
    for (int32_t k = 0; k < s; ++k)
        mBones[size_t(k)] = SkinBone{k, k + 1};
    for (int32_t k = s; k < limbEnd; ++k)
        mBones[size_t(k)] = SkinBone{chainStart(k), rec[size_t(k)].mJointIndex};
    for (int32_t k = limbEnd; k < n; ++k)
    {
        int32_t a = 0;
        if (s > 0)
        {
            // A record without a parent hangs from joint 0.
            const int32_t p = rec[size_t(k)].mParent;
            // Parents in the front half of the torso pass on their first joint, all others their
            // second. With s = 5, s / 2 is 2, so parent 1 gives joint 1 and parent 2 gives joint
            // 3. The parent's bone must already be filled, which holds when its index is lower
            // than k.
            if (p >= 0)
                a = p < s / 2 ? mBones[size_t(p)].mFirst : mBones[size_t(p)].mSecond;
        }
        else
            a = chainStart(k);
        mBones[size_t(k)] = SkinBone{a, rec[size_t(k)].mJointIndex};
    }
    std::vector<int32_t> chainParent;
    if (s > 0)
    {
        int32_t b = n;
        for (int32_t k = s; k < limbEnd; ++k)
        {
            if (!(rec[size_t(k)].mFlags & kPartOpensChain))
                continue;
            const int32_t p = rec[size_t(k)].mParent;
            // Joins the parent's far joint to the opener's extra joint. If the parent's bone ends
            // at joint 2 and the opener has joint index 7, the closing bone is {2, 6} and the
            // opener's own bone {6, 7}.
            mBones[size_t(b)] = SkinBone{p >= 0 ? mBones[size_t(p)].mSecond : 0, rec[size_t(k)].mJointIndex - 1};
            // Entries line up with the closing bones, so bone b finds its source record at b - n
            // below. A closing bone takes the parent's transform, or the opener's when there is no
            // parent.
            chainParent.push_back(p >= 0 ? p : k);
            ++b;
        }
    }
    for (int32_t b = 0; b < n + e; ++b)
    {
        const SkinPartRecord& r = rec[size_t(b < n ? b : chainParent[size_t(b - n)])];
        Matrix3 rotation;
        for (int i = 0; i < 9; ++i)
            rotation.m[i] = r.mRotation[i];
        mBoneTransforms[size_t(b)].SetRotation(rotation);
        mBoneTransforms[size_t(b)].SetPosition(r.mPosition);
    }
    for (int32_t b = 0; b < n + e; ++b)
    {
        const SkinBone& bone = mBones[size_t(b)];
        for (int32_t j : {bone.mFirst, bone.mSecond})
        {
            if (j >= 0 && j < jointCount)
                mJoints[size_t(j)].mBones.push_back(b);
            // A bone with both ends on one joint is listed there once.
            if (bone.mFirst == bone.mSecond)
                break;
        }
    }
    return true;
}

void cCreatureSkin::BuildBoneOwners(std::vector<int32_t>& owners) const
{
    owners.clear();
    if (!mPartData)
        return;
    const std::vector<SkinPartRecord>& rec = mPartData->mRecords;
    const int32_t n = int32_t(rec.size());
    auto structural = [&](int32_t k) {
        // Climbs from a detail record to its nearest ancestor of another kind. The step limit ends
        // the walk if the parent links form a loop, which then yields -1.
        for (int32_t steps = 0; k >= 0 && k < n && steps <= n; ++steps)
        {
            if (rec[size_t(k)].mKind != kPartKindDetail)
                return k;
            k = rec[size_t(k)].mParent;
        }
        return -1;
    };
    std::vector<int32_t> table;
    JointTable(rec, mJoints.size(), table);
    owners.resize(mBones.size());
    for (size_t b = 0; b < mBones.size(); ++b)
    {
        int32_t owner = -1;
        if (int32_t(b) < n)
            owner = structural(int32_t(b));
        else
        {
            // The second joint of a closing bone is the opener's extra joint, so the table leads
            // back to the opener. The owner is then the opener's structural ancestor, or the
            // opener itself if there is none.
            const int32_t j = mBones[b].mSecond;
            const int32_t r = j >= 0 && size_t(j) < table.size() ? table[size_t(j)] : -1;
            owner = r >= 0 ? structural(rec[size_t(r)].mParent) : -1;
            if (owner < 0)
                owner = r;
        }
        owners[b] = owner >= 0 ? owner : (int32_t(b) < n ? int32_t(b) : 0);
    }
}

bool cCreatureSkin::BuildSkinWeights()
{
    if (!mPartData || mPartData->mRecords.empty() || !mSkinMesh || !mSkinSurface || !mSkinMesh->CornersInRange())
        return false;
    std::vector<int32_t> owners;
    BuildBoneOwners(owners);
    if (mSkinMesh->mCornerTwin.empty())
        mSkinMesh->BuildAdjacency();
    if (!mSkinMesh->mNonManifoldEdges.empty())
        mSkinMesh->ResolveNonManifoldEdges();
    // Sized after the non-manifold edges are resolved, so the count matches the mesh that the
    // weights are computed for.
    mVertexWeights.resize(mSkinMesh->mPositions.size());
    int32_t passes = 0;
    // The pass count may be stored as a signed or an unsigned property; both are tried, and zero
    // passes is the fallback.
    if (!cPropertyList::GetInt32(&AppPropertyList(), kPropWeightPasses, passes))
    {
        uint32_t value = 0;
        passes = cPropertyList::GetUInt32(&AppPropertyList(), kPropWeightPasses, value) ? int32_t(value) : 0;
    }
    const float falloff = mModelKind == kModelKindCreature ? AppFloat(kPropTorsoFalloff, 0.0f) : 0.0f;
    ComputeSkinWeights(mVertexWeights.data(), mJoints, mBones, owners.data(), *mSkinSurface, *mSkinMesh,
                       mPartData->mRecords, passes, falloff);
    return true;
}

bool cCreatureSkin::BuildTextureCharts()
{
    if (!mSkinMesh)
        return true;
    if (!mSkinMesh->CornersInRange())
        return false;
    cSkinMesh& mesh = *mSkinMesh;
    if (mesh.mCornerTwin.empty())
        mesh.BuildAdjacency();
    if (!mesh.mNonManifoldEdges.empty())
        mesh.ResolveNonManifoldEdges();
    YieldOffMainThread();
    mesh.ResetCharts();

    float mouth = AppFloat(kPropMouthFactor, 0.0f), a = AppFloat(kPropChartScale, 0.0f),
          b = AppFloat(kPropChartBias, 0.0f);
    // Written as a negated test so that a NaN is replaced as well as a missing, zero or negative
    // value.
    if (!(mouth > 0.0f))
        mouth = 2.2f;
    if (!(a > 0.0f))
        a = 0.4f;
    if (!(b > 0.0f))
        b = 0.08f;

    // One square chart per visible record, reserved before the mesh's charts grow.
    std::vector<int32_t> chartOf;
    if (mPartData)
    {
        const cSkinPartData& data = *mPartData;
        chartOf.assign(data.mRecords.size(), -1);
        for (const SkinPartRecord& r : data.mRecords)
        {
            if (r.mFlags & kPartHidden)
                continue;
            const float dx = r.mBoxMax[0] - r.mBoxMin[0], dy = r.mBoxMax[1] - r.mBoxMin[1],
                        dz = r.mBoxMax[2] - r.mBoxMin[2];
            float d = std::sqrt(dx * dx + dy * dy + dz * dz) * r.mScale;
            // The break applies the mouth factor once, even if several capabilities of the part
            // carry the code.
            for (uint32_t c = r.mCapabilityFirst; c < uint32_t(r.mCapabilityFirst) + r.mCapabilityCount &&
                                                  c < data.mCapabilityCodes.size();
                 ++c)
            {
                if (data.mCapabilityCodes[c] == kMouthCapabilityCode)
                {
                    d *= mouth;
                    break;
                }
            }
            // With the default factors a scaled diagonal of 1 gives a side of 0.48, and 0.96 for a
            // mouth part.
            const float side = d * a + b;
            auto* chart = new cSkinChart();
            // The id is the chart's index in mCharts, which is how the rectangle is found again
            // after packing. The mesh's list takes over the pointer; nothing here deletes it.
            chart->mId = int32_t(mesh.mCharts.size());
            chart->mUMax = side;
            chart->mVMax = side;
            chartOf[size_t(r.mIndex)] = chart->mId;
            mesh.mCharts.push_back(chart);
        }
    }

    mesh.mUvs.clear();
    mesh.mUvOwners.clear();
    if (mesh.TriangleCount() > 0)
    {
        mesh.mBuildStage = 2;
        mesh.GrowCharts();
        mesh.mBuildStage = 0;
    }
    YieldOffMainThread();
    mesh.PackCharts(0.006f);
    YieldOffMainThread();
    mesh.BuildTangentFrames();
    YieldOffMainThread();
    mesh.mBuildStage = 3;
    mesh.BuildChartVertexLists();
    mesh.mBuildStage = 0;

    // A record whose chart is gone (the charts changed under the build) keeps its rectangle.
    mPartRects.resize(chartOf.size());
    // Runs after packing because the bounds set at creation only give the chart's size. Hidden
    // records have id -1 and are skipped, so a newly added entry keeps the default 0 to 1 square.
    for (size_t r = 0; r < chartOf.size(); ++r)
    {
        const int32_t id = chartOf[r];
        if (id < 0 || size_t(id) >= mesh.mCharts.size())
            continue;
        const cSkinChart& chart = *mesh.mCharts[size_t(id)];
        mPartRects[r] = SkinChartRect{chart.mUMin, chart.mVMin, chart.mUMax, chart.mVMax};
    }
    return true;
}

void cOVEditorSkinPart::Rebuild(const std::vector<ISkinRigblock*>& parts, bool final)
{
    // Being idle is not enough by itself; the owner's idle time must also have reached 0.2 s.
    const bool isFinal = final || (mIdle && mIdleSeconds >= 0.2);
    BuildPartRecords(parts.data(), int32_t(parts.size()), &mOrderedParts);
    if (isFinal)
    {
        if (mResolutionBuild)
            mResolutionBuild->BuildSkin(*this, mFineResolution);
        mFinalBuild = true;
        return;
    }
    // Timing starts after the records are built, so only the skin build steers the resolution.
    // Final builds return earlier and leave mCurrentResolution as it was.
    Zo::StdC::Stopwatch watch(Zo::StdC::Stopwatch::kUnitsMicroseconds, false);
    const double start = mClock ? mClock() : 0.0;
    if (!mClock)
        watch.Start();
    if (mResolutionBuild)
        mResolutionBuild->BuildSkin(*this, mCurrentResolution);
    const double elapsed = mClock ? mClock() - start : double(watch.GetElapsedTime()) / 1000.0;
    const int64_t milliseconds = std::llround(elapsed);
    // Slow builds move a tenth of the way to the coarse value, fast ones four tenths of the way to
    // the fine value: 0.028 becomes 0.0302, while 0.05 becomes 0.0412. From 15 to 20 rounded
    // milliseconds nothing changes, which keeps the resolution from swinging on every edit.
    if (milliseconds > 20)
        mCurrentResolution += (mCoarseResolution - mCurrentResolution) * 0.1f;
    else if (milliseconds < 15)
        mCurrentResolution += (mFineResolution - mCurrentResolution) * 0.4f;
    mFinalBuild = false;
}

} // namespace Skinner
