/*
 * Derives body regions from the source skin's part records and tags the paint mesh with them.
 * SetModel is the way in: it ends the running gather, takes or copies the skin's mesh, rebuilds
 * the joint table, writes the region words, fills in the joints' ranges and then starts the gather
 * on the new mesh. A joint has the same index as its part record, so a record number found for a
 * mesh position also names its joint. The table is shared by the whole program, and a pointer into
 * it is good only until the next rebuild.
 */
#include "skinner/paint/PaintRegions.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"
#include "skinner/paint/MeshAORender.h"
#include "skinner/paint/PaintSystem.h"

#include <algorithm>
#include <cmath>

namespace Skinner {

std::vector<PaintRegionJoint>& PaintRegionTable()
{
    static std::vector<PaintRegionJoint> table;
    return table;
}

float GetRegionChainLength(int32_t joint)
{
    // The recursion goes only to joints with a higher index than the one asked about, so it ends
    // whatever the parent values are. Torso joints are passed over because their parent is merely
    // the preceding joint, not a limb chain. A limb of length 2 with one child of length 1 gives
    // about 3.
    const std::vector<PaintRegionJoint>& table = PaintRegionTable();
    if (joint < 0 || size_t(joint) >= table.size())
        return 0.0f;
    float longest = 1e-8f;
    for (size_t k = size_t(joint) + 1; k < table.size(); ++k)
        if (table[k].mChildren != 255 && table[k].mParent == joint)
            longest = std::max(longest, GetRegionChainLength(int32_t(k)));
    return std::fabs(table[size_t(joint)].mLength) + longest;
}

const PaintRegionJoint* GetPaintRegion(int32_t index)
{
    const std::vector<PaintRegionJoint>& table = PaintRegionTable();
    return index >= 0 && size_t(index) < table.size() ? &table[size_t(index)] : nullptr;
}

const PaintRegionJoint* GetRegionOfWord(uint32_t regionWord)
{
    // The word 0x00050222 names joint 5. A word with nothing in its high half, such as 0 or
    // kRegionNoSkin, names joint 0, so the low bits must be looked at before the joint is taken to
    // mean anything.
    return GetPaintRegion(int32_t(regionWord >> 16));
}

namespace {

void MarkLimbAncestors(const std::vector<SkinPartRecord>& records, std::vector<PaintRegionJoint>& table,
                       int32_t record, uint8_t bit)
{
    // Up the parent chain, marking the limbs that have a joint; a broken chain ends the walk.
    int32_t p = records[size_t(record)].mParent;
    // The walk begins at the record's parent, so the record itself is not marked. The guard allows
    // at most as many steps as there are records, which ends the walk even if the parents form a
    // loop.
    for (size_t guard = 0; p >= 0 && size_t(p) < records.size() && guard < records.size(); ++guard) {
        if (records[size_t(p)].mKind == kPartKindLimb && size_t(p) < table.size())
            table[size_t(p)].mLimbClass |= bit;
        p = records[size_t(p)].mParent;
    }
}

} // namespace

void PaintSystem::BuildRegionTable()
{
    std::vector<PaintRegionJoint>& table = PaintRegionTable();
    // Cleared before the test, so a skin without part data leaves an empty table and the lookups
    // return null or 0.
    table.clear();
    if (!mSourceSkin || !mSourceSkin->mPartData)
        return;
    const std::vector<SkinPartRecord>& records = mSourceSkin->mPartData->mRecords;
    int32_t lastTorso = -1, lastLimb = -1;
    size_t i = 0;
    for (; i < records.size(); ++i) {
        const SkinPartRecord& r = records[i];
        // The run ends at the first record of another kind, which keeps table and record indices
        // equal. Limb records after that point get no joint.
        if (r.mKind != kPartKindTorso && r.mKind != kPartKindLimb)
            break;
        table.resize(i + 1);
        PaintRegionJoint& j = table[i];
        j = PaintRegionJoint{};
        if (r.mKind == kPartKindTorso) {
            float c[3];
            for (int a = 0; a < 3; ++a)
                c[a] = (r.mBoxMin[a] + r.mBoxMax[a]) * 0.5f * r.mScale;
            // A torso joint sits at the centre of its box, not at the record's origin. The scaled
            // centre is turned by the rotation, whose rows act as the axes, and then moved. A box
            // from -1 to 3 on x with scale 2 gives c[0] = 2.
            for (int a = 0; a < 3; ++a)
                j.mPosition[a] = r.mPosition[a] + c[0] * r.mRotation[a] + c[1] * r.mRotation[3 + a] +
                                 c[2] * r.mRotation[6 + a];
            j.mParent = int32_t(i) - 1;
            j.mRoot = int32_t(i);
            // 255 is the mark of a torso joint, which the chain length and the range code test
            // for.
            j.mChildren = 255;
            j.mLength = 1.0f;
            lastTorso = int32_t(i);
        } else {
            const int32_t p = r.mParent;
            // The parent must come earlier in the records, since its joint is read and changed
            // here and has to exist already. A limb whose parent is a torso counts as the start of
            // a chain and gets parent -1.
            const bool limbParent = p >= 0 && size_t(p) < i && records[size_t(p)].mKind == kPartKindLimb;
            if (limbParent) {
                ++table[size_t(p)].mChildren;
                j.mParent = p;
            } else {
                j.mParent = -1;
            }
            if (lastTorso < 0 || p < 0)
                j.mRoot = -1;
            else if (size_t(p) < i)
                j.mRoot = limbParent ? table[size_t(p)].mRoot : p;
            else
                j.mRoot = -1;
            j.mChildren = 0;
            j.mLength = std::fabs(r.mLength) + 1e-8f;
            for (int a = 0; a < 3; ++a)
                j.mPosition[a] = r.mPosition[a];
            lastLimb = int32_t(i);
        }
        for (int a = 0; a < 9; ++a)
            j.mRotation[a] = r.mRotation[a];
    }
    table.resize(size_t(std::max(lastTorso, lastLimb) + 1));

    // Feet and grasping or striking parts mark the limbs they hang from.
    ISkinBuildServices* services = mSourceSkin->GetBuildServices();
    if (services) {
        // An id of 0 counts as not available, and its test is skipped below.
        const uint32_t foot = services->FindCapabilityId("foot");
        const uint32_t handIds[4] = {services->FindCapabilityId("grasper"), services->FindCapabilityId("poke"),
                                     services->FindCapabilityId("bash"), services->FindCapabilityId("slash")};
        for (size_t k = table.size(); k < records.size(); ++k) {
            const cPropertyList* props = GetPartProperties(int32_t(k));
            if (!props)
                continue;
            // A foot settles the matter for its part, so one part sets one bit at most. A limb can
            // still end up with both bits through different parts below it.
            if (foot && props->HasProperty(foot)) {
                MarkLimbAncestors(records, table, int32_t(k), 1);
                continue;
            }
            for (uint32_t id : handIds)
                if (id && props->HasProperty(id)) {
                    MarkLimbAncestors(records, table, int32_t(k), 2);
                    break;
                }
        }
    }
}

void PaintSystem::SetModel(cCreatureSkin* skin, bool keepMesh)
{
    // The gather may still be writing the paint mesh: it ends before the mesh changes hands.
    StopJob(mGatherJob);
    if (IsBusy())
        Reset();
    mRun = PaintRunArguments{};
    mPartialRefresh = 0;
    mSourceSkin = skin;

    if (!skin) {
        if (mPaintMesh)
            mPaintMesh->Release(), mPaintMesh = nullptr;
        if (mAOHook)
            mAOHook->BuildMesh();
        mAOReady = mAORequested = mAOEnabled = 0;
        return;
    }

    cSkinMesh* mesh = nullptr;
    if (keepMesh) {
        mesh = skin->mSkinMesh; // the skin's reference passes to the paint system
        // Cleared so that the one reference has a single owner.
        skin->mSkinMesh = nullptr;
    } else if (skin->mSkinMesh) {
        // A copy of its own lets the region words be written without touching the skin's mesh.
        mesh = new cSkinMesh(*skin->mSkinMesh);
        mesh->AddRef();
    }
    if (mPaintMesh)
        mPaintMesh->Release();
    mPaintMesh = mesh;

    BuildRegionTable();
    AssignVertexRegions();

    std::vector<PaintRegionJoint>& table = PaintRegionTable();
    int32_t lastTorso = -1;
    for (size_t k = 0; k < table.size(); ++k)
        if (table[k].mChildren == 255)
            lastTorso = int32_t(k);
    // Torso joints share 0 to 1 equally: with three of them, joint 1 covers 1/3 to 2/3. With no
    // torso the loop does not run, so nothing is divided by 0.
    for (int32_t k = 0; k <= lastTorso; ++k) {
        table[size_t(k)].mRangeStart = float(k) / float(lastTorso + 1);
        table[size_t(k)].mRangeEnd = float(k + 1) / float(lastTorso + 1);
    }
    // Rising order matters, because a limb starts where its parent ends and the parent has the
    // lower index. Each limb takes its share of what is left, measured against the longest chain
    // from itself on. Lengths 1 and then 3 give 0 to 0.25 and 0.25 to 1.
    for (size_t k = 0; k < table.size(); ++k) {
        PaintRegionJoint& j = table[k];
        if (j.mChildren == 255)
            continue;
        const PaintRegionJoint* parent = GetPaintRegion(j.mParent);
        j.mRangeStart = parent ? parent->mRangeEnd : 0.0f;
        j.mRangeEnd = j.mRangeStart + j.mLength / GetRegionChainLength(int32_t(k)) * (1.0f - j.mRangeStart);
    }

    // Started last, since a job thread may begin at once and the mesh must already have its region
    // words.
    StartGather();
    mAOReady = mAORequested = 0;
    mAOEnabled = AppPropertyList().GetBool(kPropAOEnabled);
}

void PaintSystem::AssignVertexRegions()
{
    if (!mPaintMesh)
        return;
    cSkinMesh& mesh = *mPaintMesh;
    const size_t positions = mesh.mPositions.size();
    const size_t triangles = size_t(mesh.TriangleCount());
    // Without the skin's blob field there is nothing to tell the regions by.
    if (!mSourceSkin || !mSourceSkin->mSkinSurface) {
        mesh.mPositionAttributes.assign(positions, kRegionNoSkin);
        mesh.mTriangleRegions.assign(triangles, kRegionNoSkin);
        return;
    }
    // 0 stays for positions that no blob reaches or whose strongest blob belongs to neither a
    // torso nor a limb.
    mesh.mPositionAttributes.assign(positions, 0);
    const std::vector<SkinPartRecord>* records =
        mSourceSkin->mPartData ? &mSourceSkin->mPartData->mRecords : nullptr;
    std::vector<SkinBlobContribution> contributions;
    for (size_t p = 0; p < positions && records; ++p) {
        contributions.clear();
        const SkinVector3& v = mesh.mPositions[p];
        const float point[3] = {v.x, v.y, v.z};
        mSourceSkin->mSkinSurface->GetContributions(point, contributions);
        uint32_t tag = 0;
        float best = 0.0f;
        bool found = false;
        // The strongest contribution decides alone. The comparison is strict, so the first of
        // equal weights wins and a weight of 0 is not enough.
        for (const auto& [t, w] : contributions)
            if (w > best)
                best = w, tag = t, found = true;
        if (!found)
            continue;
        int32_t record = -1;
        // With the top bit set, the rest of the tag is a joint number to be turned into a record:
        // 0x80000002 reads mJointRecords[2]. Otherwise the tag is the record itself.
        if (tag & 0x80000000u) {
            const uint32_t joint = tag & 0x7FFFFFFFu;
            if (joint < mSourceSkin->mJointRecords.size())
                record = mSourceSkin->mJointRecords[joint];
        } else {
            record = int32_t(tag);
        }
        if (record < 0 || size_t(record) >= records->size())
            continue;
        const SkinPartRecord& r = (*records)[size_t(record)];
        if (r.mKind == kPartKindTorso) {
            // For torso record 3 this gives 0x00030319.
            mesh.mPositionAttributes[p] = kRegionTorso | uint32_t(record) << 8 | uint32_t(record) << 16;
        } else if (r.mKind == kPartKindLimb) {
            uint32_t torso = 0;
            int32_t q = r.mParent;
            // Finds the nearest torso up the chain, with the same guard against loops as above.
            // Limb 5 under torso 2 becomes 0x00050222, and a limb without a torso keeps 0 in the
            // torso bits.
            for (size_t guard = 0; q >= 0 && size_t(q) < records->size() && guard < records->size(); ++guard) {
                if ((*records)[size_t(q)].mKind == kPartKindTorso) {
                    torso = uint32_t(q);
                    break;
                }
                q = (*records)[size_t(q)].mParent;
            }
            mesh.mPositionAttributes[p] = kRegionLimb | uint32_t(record) << 16 | torso << 8;
        }
    }
    mesh.mTriangleRegions.resize(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        // A triangle takes the word of its first corner, even where its corners lie in different
        // regions.
        const uint32_t p = mesh.mCornerPosition[t * 3];
        mesh.mTriangleRegions[t] = p < positions ? mesh.mPositionAttributes[p] : 0;
    }
}

void PaintSystem::StartGather()
{
    // The old job must have ended before the counters it works with are set back.
    StopJob(mGatherJob);
    mGatherNext = 0;
    mGatheredParts = mGatherTried = 0;
    IJobManager* jobs = GetJobManager();
    cJob* job = nullptr;
    if (!jobs || !jobs->CreateJob(&job) || !job) {
        // No job threads: the gather runs here and now.
        while (!GatherOne()) {
        }
        return;
    }
    job->AddRef();
    job->mFunction = &PaintSystem::GatherStep;
    // The job holds a plain pointer, so it has to be stopped before the paint system goes away.
    job->mUserData = this;
    job->mClassMask = kJobClassGeneral;
    job->mName = "PaintGather";
    // Stored before Submit, so that StopJob can find the job from the moment it may run.
    mGatherJob = job;
    job->Submit();
}

} // namespace Skinner
