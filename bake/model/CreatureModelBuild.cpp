/*
 * Merges a creature's part meshes into one export mesh and turns it into a renderer mesh with a
 * bone palette, which it hands to a replaceable creator. BuildCreatureModel checks the joint count
 * and then either finishes the given mesh at once or prepares a job that runs set-up, merging in
 * turns, and the finish. Merging visits the rigid parts first and the skinned ones second, so
 * rigid vertices share the first palette segment with the part joints they hang on. Vertices,
 * influences, segment bounds and bone records grow side by side and must stay in step.
 */
#include "bake/model/CreatureModelBuild.h"

#include "bake/model/ExportMeshWeld.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/mesh/build/ModelBuild.h"
#include "skinner/SkinPartData.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kUsageMaterial = 21;
constexpr int32_t kUsagePartClass = 24;
constexpr int32_t kUsageVertexBounds = 25;
constexpr int32_t kDomainBounds = 11;

// The default creator. It copies each bone record into the model's attachment form, so the
// output's pointers need to stand only during the call. mBoneRecords must not be null;
// mPaletteSegments may be.
bool MakeRegisteredModel(const CreatureModelOutput& output)
{
    std::vector<cGameModel::Attachment> records;
    for (const CreatureBoneRecord& bone : *output.mBoneRecords)
    {
        cGameModel::Attachment record;
        static_assert(sizeof(Transform) == sizeof(record.mBlock0));
        std::memcpy(record.mBlock0.data(), &bone.mTransform, sizeof(Transform));
        std::memcpy(record.mBlock1.data(), &bone.mPartTransform, sizeof(Transform));
        // A record without bones leaves mRecords as it was made, rather than pointing at an empty
        // list.
        if (!bone.mBones.empty())
            record.mRecords = std::make_shared<std::vector<std::array<uint8_t, 160>>>(bone.mBones);
        records.push_back(record);
    }
    // The first record (the part joints) carries the first palette segment's bone count: the
    // model's animation state takes as many bones of the palette the creature hands it.
    if (!records.empty() && output.mPaletteSegments && !output.mPaletteSegments->empty())
        records.front().mWord = std::min<uint32_t>(output.mPaletteSegments->front()[1], 255);
    return MakeModelFromMeshes({output.mMesh}, output.mInstance, output.mGroup, output.mMaterial, &records);
}

// Copies count elements into a new stream of the mesh and returns the stream's index, which the
// mesh part refers to. The copy is skipped for an empty array, whose data pointer may be null.
template <class T> int32_t AddArray(cMeshData& mesh, int32_t usage, int32_t type, int32_t domain, const T* data,
                                    size_t count)
{
    RefCountedArray array;
    array.Allocate(int64_t(count), uint16_t(sizeof(T)));
    if (count)
        std::memcpy(array.mData, data, count * sizeof(T));
    return mesh.AddOrReplaceStream(usage, 0, type, domain, array);
}

} // namespace

// Returns the slot by reference, so assigning to it replaces the creator for later builds. Finish
// reads it when it runs, and a null creator makes the build fail.
CreatureModelCreator& CreatureModelCreatorSlot()
{
    static CreatureModelCreator sCreator = &MakeRegisteredModel;
    return sCreator;
}

// Drops the detail records at the end of the list. Five records with details in the last two
// places give 3; a detail followed by a record of another kind still counts, because joints are
// numbered by record position.
int32_t CountPartJoints(const Skinner::cSkinPartData& rig)
{
    int32_t n = int32_t(rig.mRecords.size());
    while (n > 0 && rig.mRecords[size_t(n) - 1].mKind == Skinner::kPartKindDetail)
        --n;
    return n;
}

// The state of one build, reference counted so that a job can keep it across its turns. It holds
// the mesh, rig and material, and the source meshes once TakeSource has run.
class cCreatureModelBuild : public Zo::AtomicRefCounted
{
public:
    cCreatureModelBuild(cExportMesh* mesh, Skinner::cSkinPartData* rig, cMaterialInfo* material, const float offset[3],
                        uint32_t instance, uint32_t group)
        : mInstance(instance), mGroup(group)
    {
        zostl::IntrusivePtrAssign(mMesh, mesh);
        zostl::IntrusivePtrAssign(mRig, rig);
        zostl::IntrusivePtrAssign(mMaterial, material);
        // A null offset means no shift.
        for (int i = 0; i < 3; ++i)
            mOffset[i] = offset ? offset[i] : 0.0f;
        mBoneRecords.reserve(64);
    }
    ~cCreatureModelBuild() override
    {
        // These match the references TakeSource added; without a source both lists are empty.
        for (cMeshData* m : mSource.mMeshes)
            if (m)
                m->Release();
        for (cMeshData* m : mSource.mSkinnedMeshes)
            if (m)
                m->Release();
        zostl::IntrusivePtrAssign(mMesh, static_cast<cExportMesh*>(nullptr));
        zostl::IntrusivePtrAssign(mRig, static_cast<Skinner::cSkinPartData*>(nullptr));
        zostl::IntrusivePtrAssign(mMaterial, static_cast<cMaterialInfo*>(nullptr));
    }

    void TakeSource(const CreatureMergeSource& source, bool rigidOnly)
    {
        // Copies the lists and adds a reference to each mesh, so the caller's source may go before
        // the job runs.
        mSource = source;
        for (cMeshData* m : mSource.mMeshes)
            if (m)
                m->AddRef();
        // Must come before the references are added below: the dropped skinned meshes would
        // otherwise be released by the destructor's list without a match. With null entries
        // throughout, the first pass merges the parts' plain meshes.
        if (rigidOnly)
            mSource.mSkinnedMeshes.assign(mSource.mMeshes.size(), nullptr);
        for (cMeshData* m : mSource.mSkinnedMeshes)
            if (m)
                m->AddRef();
    }
    void SetRigidPlacements(const std::vector<Transform>& placements) { mRigidPlacements = placements; }

    // Must run before the first MergeStep or Finish. The first palette segment starts out holding
    // the part joints, and the first bone record stands for them; parts merged later add their
    // bones behind.
    void SetUp()
    {
        mPartJoints = mRig ? CountPartJoints(*mRig) : 0;
        mPaletteSize = mBoneTotal = uint32_t(mPartJoints);
        mBoneRecords.clear();
        mBoneRecords.emplace_back();
        mVertexBounds = {0};
        mIndexBounds = {0};
        mProgress = 0;
    }

    // One turn of merging; true once every visit is done.
    bool MergeStep()
    {
        // Each part is visited twice. With 3 parts, visits 0 to 2 are the rigid pass over parts 0
        // to 2, and visits 3 to 5 the skinned pass over the same parts.
        const int32_t n = int32_t(mSource.mMeshes.size());
        // Counts merged meshes and not visits, so skipped parts do not use up the turn. mProgress
        // keeps the place for the next turn.
        int32_t appended = 0;
        while (mProgress < 2 * n && appended < kCreatureMergesPerStep)
        {
            const int32_t v = mProgress++;
            const bool second = v >= n;
            const int32_t part = second ? v - n : v;
            cMeshData* mesh = mSource.mMeshes[size_t(part)];
            if (!mesh)
                continue;
            cMeshData* skinned = size_t(part) < mSource.mSkinnedMeshes.size() ? mSource.mSkinnedMeshes[size_t(part)]
                                                                                : nullptr;
            if (!second)
            {
                if (skinned)
                    continue;
                const Transform* placement =
                    mRigidPlacements.empty() || size_t(part) >= mRigidPlacements.size() ? nullptr
                                                                                        : &mRigidPlacements[size_t(part)];
                if (AppendPart(part, *mesh, placement, false))
                    ++appended;
                continue;
            }
            if (!skinned)
            {
                // A rigid part adds an empty bone record when its rig record has a sequence other
                // than 0; the first record, made in SetUp, covers the rest.
                if (Record(part) && Record(part)->mSequence != 0)
                    mBoneRecords.emplace_back();
                continue;
            }
            // A part's bones are kept together in one segment. If a palette took 60 bones and 50
            // were in use, a part with 15 would close the segment and start the next one at 0.
            const uint32_t g = uint32_t(std::max(0, skinned->CountOfDomain(kDomainBone)));
            if (mPaletteSize + g > kCreaturePaletteBones)
                ClosePalette(true);
            // The influences go in before the vertices, because AppendPart fills in a rigid
            // influence for each vertex that has none yet. This size is the point to return to if
            // the mesh is refused.
            const size_t before = mMesh->mBoneSlots.size();
            AppendSkinInfluences(*skinned, mMesh->mBoneSlots, mMesh->mWeights, mPaletteSize);
            CreatureBoneRecord bone;
            if (size_t(part) < mSource.mTransforms.size())
                bone.mPartTransform.Copy(mSource.mTransforms[size_t(part)]);
            const Transform* placement =
                size_t(part) < mSource.mSkinnedPlacements.size() ? &mSource.mSkinnedPlacements[size_t(part)] : nullptr;
            if (placement)
            {
                // The vertices are merged with the placement applied, so the record keeps its
                // inverse, which undoes that placement.
                bone.mTransform.Copy(*placement);
                bone.mTransform.Invert();
            }
            if (size_t(part) < mSource.mBoneData.size())
                bone.mBones = mSource.mBoneData[size_t(part)];
            mBoneRecords.push_back(std::move(bone));
            if (!AppendPart(part, *skinned, placement, true))
            {
                // The mesh was refused: its influences go again, so the lists stay parallel.
                mMesh->mBoneSlots.resize(before);
                mMesh->mWeights.resize(before);
            }
            else
                ++appended;
            // The bones count even if the mesh was refused: its bone record is already in the
            // list, and later parts must keep their places in the palette.
            mPaletteSize += g;
            mBoneTotal += g;
        }
        return mProgress >= 2 * n;
    }

    bool Finish()
    {
        // Closes the last segment without adding bounds; these follow below, once the vertex and
        // index counts are final.
        ClosePalette(false);
        cExportMesh& m = *mMesh;
        for (auto& p : m.mPositions)
            for (int i = 0; i < 3; ++i)
                p[size_t(i)] += mOffset[i];
        // With nothing merged, a triangle with all corners at one point stands in, so the mesh has
        // valid streams. Clearing the influences keeps it from getting blend streams. It comes
        // after the offset, so its point stays at the origin.
        if (m.mIndices.empty())
        {
            m.mIndices = {0, 0, 0};
            m.mPositions.push_back({0, 0, 0});
            m.mNormals.push_back({0, 0, 1});
            m.mTangents.push_back({0, 1, 0});
            m.mUvs.push_back({0, 0});
            m.mBoneSlots.clear();
            m.mWeights.clear();
        }
        mVertexBounds.push_back(uint32_t(m.mPositions.size()));
        mIndexBounds.push_back(uint32_t(m.mIndices.size()));
        // The renderer mesh shares the vertices the triangles have in common: the vertex stage
        // then transforms each point once rather than once per corner.
        cExportMesh w;
        WeldExportMesh(m, mIndexBounds, w, mVertexBounds);

        cMeshData* mesh = cMeshData::Create();
        const size_t n = w.mPositions.size();
        // Holds the streams with one element per vertex, which the mesh part refers to. Part
        // classes, vertex bounds and the material value have other lengths and are added to the
        // mesh without being listed.
        std::vector<int32_t> streams = {
            AddArray(*mesh, kUsagePosition, kTypeVector3, kDomainPosition, w.mPositions.data(), n),
            AddArray(*mesh, kUsageNormal, kTypeVector3, kDomainSurface, w.mNormals.data(), n),
            AddArray(*mesh, kUsageTexCoord, kTypeVector2, kDomainMaterial, w.mUvs.data(), n),
            AddArray(*mesh, kUsageTangent, kTypeVector3, kDomainMaterial, w.mTangents.data(), n)};
        // Blend streams are written when both influence lists match the welded vertex count;
        // otherwise the mesh goes out unskinned.
        if (!w.mBoneSlots.empty() && w.mBoneSlots.size() == n && w.mWeights.size() == n)
        {
            streams.push_back(AddArray(*mesh, kUsageBlendIndex, kTypeShort4, kDomainPosition, w.mBoneSlots.data(), n));
            streams.push_back(AddArray(*mesh, kUsageBlendWeight, kTypeVector4, kDomainPosition, w.mWeights.data(), n));
            if (!w.mPartClasses.empty())
                AddArray(*mesh, kUsagePartClass, kTypeInt32, kDomainBone, w.mPartClasses.data(), w.mPartClasses.size());
            AddArray(*mesh, kUsageVertexBounds, kTypeInt32, kDomainBounds, mVertexBounds.data(), mVertexBounds.size());
        }
        AddArray(*mesh, kUsageMaterial, kTypeInt32, kDomainSubset, &w.mValue, 1);
        MeshPart part;
        part.mVertexCount = int32_t(n);
        for (int32_t s : streams)
            part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
        // Four bytes per index, matching the copy below.
        part.mIndices.Allocate(int64_t(w.mIndices.size()), 4);
        std::memcpy(part.mIndices.mData, w.mIndices.data(), w.mIndices.size() * 4);
        mesh->mParts.push_back(part);
        // One group per palette segment, given by its start and end index. Bounds 0, 300, 300, 450
        // make the groups 0 to 300 and 300 to 450; the empty segment between them gets none.
        for (size_t b = 0; b + 1 < mIndexBounds.size(); ++b)
            if (mIndexBounds[b + 1] > mIndexBounds[b])
                mesh->mPrimitiveGroups.push_back(
                    {kMeshTriangleList, 0, int32_t(mIndexBounds[b]), int32_t(mIndexBounds[b + 1]), 0});
        if (mesh->mPrimitiveGroups.empty())
            mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(w.mIndices.size()), 0});

        // The output points into this build and borrows the mesh, so a creator that keeps the mesh
        // must take its own reference: this one is released right after the call.
        CreatureModelOutput output;
        output.mInstance = mInstance;
        output.mGroup = mGroup;
        output.mMesh = mesh;
        output.mMaterial = mMaterial;
        output.mBoneRecords = &mBoneRecords;
        output.mPaletteSegments = &mSegments;
        const CreatureModelCreator creator = CreatureModelCreatorSlot();
        const bool made = creator && creator(output);
        mesh->Release();
        return made;
    }

    // The job's first turn sets up and merges straight away.
    static bool RunSetUp(cJob* job, void* self)
    {
        static_cast<cCreatureModelBuild*>(self)->SetUp();
        return RunMerge(job, self);
    }
    // Continues with itself until the visits are done, then switches the job to the main class so
    // that Finish, and with it the creator, runs there.
    static bool RunMerge(cJob* job, void* self)
    {
        if (!static_cast<cCreatureModelBuild*>(self)->MergeStep())
            return job->SetContinuation(&RunMerge, self);
        job->mClassMask = kJobClassMain;
        return job->SetContinuation(&RunFinish, self);
    }
    static bool RunFinish(cJob*, void* self) { return static_cast<cCreatureModelBuild*>(self)->Finish(); }
    // Gives back the reference BuildCreatureModel took, when the job lets its result go.
    static void ReleaseBuild(void* self) { static_cast<cCreatureModelBuild*>(self)->Release(); }

private:
    // Null without a rig or past its records; callers then fall back to the part number or joint
    // 0.
    const Skinner::SkinPartRecord* Record(int32_t part) const
    {
        return mRig && size_t(part) < mRig->mRecords.size() ? &mRig->mRecords[size_t(part)] : nullptr;
    }

    // Stores the first bone and bone count of the open segment. With 50 bones in use this gives
    // {0, 50}; 15 more bones in the next segment give {50, 15}. Midway it also marks where the
    // segment's triangles and vertices end and empties the palette count, while the total runs on.
    void ClosePalette(bool midway)
    {
        mSegments.push_back({mBoneTotal - mPaletteSize, mPaletteSize});
        if (midway)
        {
            mIndexBounds.push_back(uint32_t(mMesh->mIndices.size()));
            mVertexBounds.push_back(uint32_t(mMesh->mPositions.size()));
            mPaletteSize = 0;
        }
    }

    // The joint a part's unskinned vertices hang on.
    uint32_t JointOf(int32_t part) const
    {
        const Skinner::SkinPartRecord* record = Record(part);
        return record ? RigidPartJoint(*mRig, record->mIndex) : 0u;
    }

    // Appends one mesh with its texture coordinates moved into the part's place in the shared
    // texture. Returns false before changing the influences if the mesh is refused.
    bool AppendPart(int32_t part, const cMeshData& mesh, const Transform* placement, bool skinned)
    {
        cExportMesh& m = *mMesh;
        const size_t first = m.mPositions.size();
        if (!m.AppendMesh(mesh, placement))
            return false;
        const Skinner::SkinPartRecord* record = Record(part);
        // Rects are listed by the record's block index and not by part number; the two can differ.
        const int32_t block = record ? record->mIndex : part;
        if (block >= 0 && size_t(block) < mSource.mRects.size())
        {
            const auto& rect = mSource.mRects[size_t(block)];
            for (size_t v = first; v < m.mUvs.size(); ++v)
            {
                // Scales 0 to 1 into the rect: with rect (0.25, 0.5, 0.5, 1.0), the coordinate
                // (0.5, 0.5) becomes (0.375, 0.75).
                m.mUvs[v][0] = rect[0] + (rect[2] - rect[0]) * m.mUvs[v][0];
                m.mUvs[v][1] = rect[1] + (rect[3] - rect[1]) * m.mUvs[v][1];
            }
        }
        if (!skinned || m.mBoneSlots.size() < m.mPositions.size())
        {
            // Slots count in threes per joint, so joint 5 gives 15. The resize touches just the
            // vertices without an influence yet and ties them to this joint with full weight.
            const uint16_t row = uint16_t(3 * JointOf(part));
            m.mBoneSlots.resize(m.mPositions.size(), {row, 0, 0, 0});
            m.mWeights.resize(m.mPositions.size(), {1, 0, 0, 0});
        }
        return true;
    }

    cExportMesh* mMesh = nullptr;
    Skinner::cSkinPartData* mRig = nullptr;
    cMaterialInfo* mMaterial = nullptr;
    CreatureMergeSource mSource;
    std::vector<Transform> mRigidPlacements;
    float mOffset[3] = {0, 0, 0};
    uint32_t mInstance;
    uint32_t mGroup;
    int32_t mPartJoints = 0;
    // Bones in the open segment; also the base that the next skinned part's influences are shifted
    // by.
    uint32_t mPaletteSize = 0;
    uint32_t mBoneTotal = 0;
    // Starts with 0 and ends with the total, so k segments have k + 1 bounds. The vertex bounds
    // follow the same rule.
    std::vector<uint32_t> mIndexBounds;
    std::vector<uint32_t> mVertexBounds;
    std::vector<std::array<uint32_t, 2>> mSegments;
    std::vector<CreatureBoneRecord> mBoneRecords;
    // The next visit, from 0 to twice the number of parts.
    int32_t mProgress = 0;
};

// Without outJob the result tells whether the model was made. With it, true means that a job was
// prepared and handed back; nothing here starts it, and the model's own success comes from the
// job.
bool BuildCreatureModel(uint32_t instance, uint32_t group, Skinner::cSkinPartData* rig, cExportMesh* mesh,
                        const CreatureMergeSource* source, cMaterialInfo* material, const float offset[3],
                        bool rigidOnly, const std::vector<Transform>* rigidPlacements, cJob** outJob,
                        cJob* dependent)
{
    if (!mesh)
        return false;
    // Counts the joints merging will need, part joints plus each skinned mesh's bones, so a
    // creature over the limit is refused before its mesh is changed.
    int64_t joints = rig ? CountPartJoints(*rig) : 0;
    if (source && !rigidOnly)
        for (const cMeshData* skinned : source->mSkinnedMeshes)
            if (skinned)
                joints += std::max(0, skinned->CountOfDomain(kDomainBone));
    if (joints > kCreatureMaxJoints)
        return false;
    mesh->mPartClasses.resize(size_t(joints), 0);

    auto* build = new cCreatureModelBuild(mesh, rig, material, offset, instance, group);
    build->AddRef();
    if (rigidPlacements)
        build->SetRigidPlacements(*rigidPlacements);
    // On this path the mesh is finished as the caller filled it; no parts are merged into it.
    if (!outJob)
    {
        build->SetUp();
        const bool made = build->Finish();
        build->Release();
        return made;
    }
    IJobManager* jobs = GetJobManager();
    cJob* job = nullptr;
    if (!jobs || !jobs->CreateJob(&job) || !job)
    {
        // Releases the sole reference, which also lets go of the mesh, rig and material.
        build->Release();
        return false;
    }
    if (source)
        build->TakeSource(*source, rigidOnly);
    job->mFunction = &cCreatureModelBuild::RunSetUp;
    job->mUserData = build;
    job->mClassMask = kJobClassGeneral;
    job->mName = "creature model build";
    // Passes the build's reference to the job, so there is no Release here on success.
    job->SetResultWith(build, &cCreatureModelBuild::ReleaseBuild);
    // Makes the dependent job wait for this one.
    if (dependent)
        dependent->AddDependency(job);
    *outJob = job;
    return true;
}
