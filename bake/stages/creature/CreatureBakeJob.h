#pragma once
// cCreatureBakeJob: the bake of one creature, flora or cell model from its saved model, without
// the editor. Its job (main thread) runs in steps:
//   1. the skin: the model's part records (whose size values go into the model's list), then
//      the skin job (the skeleton at once, the
//      polygonizer on the general job threads) and the rig job after it (joint graph and bone
//      weights, then the texture charts, in two turns), with the part instancing beside it on
//      the main thread (each part's model made in the part world, posed by its placement, its
//      deform weights on the model's handles, 1 ms slices); the creature job waits for both;
//   2. the part pass over the model's parts in 1 ms slices (clock seam): each part's placement
//      is kept and its morphs are set from its list (through its model instance, when it has
//      one); a part with its own submesh and block data gives its model's first mesh, posed
//      with the handle values the part saves, to the model builds, placed where its rig record
//      stands (skinned part meshes keep their
//      skinning while their bones total below 129);
//   3. the hand-over of the skin to the model variant builds (the baked group, and the part-set
//      group unless the request is a palette's), which the job then waits for;
//   4. the saved-model step: the render-model keys of the part-set list are copied into the
//      model's lists, and the model's paint request is put at the head of the bake queue,
//      whose entry keeps the model list, the level-1 list and the render models of theirs
//      already loaded in memory until the bake ends.
// The context is shared by the jobs that use it; the last one lets it go. A stopped bake (its
// owner gone, or its creature job cancelled and let go) does nothing more: its side jobs not
// started are cancelled and a running one ends at its next step, so none of them touches the
// part world or the queue again.

#include "bake/BakeRequest.h"
#include "bake/blockdata/BakeInputs.h"
#include "bake/model/CreatureModelBuild.h"
#include "bake/model/PartRenderMeshes.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "graphics/core/maths/Transform.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class cEditorModel;
class cEditorRigblock;
class cJob;
class cOVEditorSkinPart;
class IJobManager;
struct cPaintBakeJob;

namespace Skinner {
class cSkinBuilder;
class cSkinBuildRequest;
} // namespace Skinner

namespace BakeStagesPath {

// The skin's cell size unless the model type's list (group 0x40600100) has the float 0x711306CE.
inline constexpr float kCreatureCellSize = 0.035f;
inline constexpr uint32_t kCellSizeProperty = 0x711306CEu;
inline constexpr uint32_t kModelTypeListGroup = 0x40600100u;
// The part pass's slice.
inline constexpr uint64_t kPartSliceMicroseconds = 1000;
// A part's skinned mesh keeps its skinning while the bones of the parts so far stay below this.
inline constexpr int32_t kPartBoneLimit = 129;
// The morph arrays of a part's list: keys, values, second values.
inline constexpr uint32_t kMorphKeys = 0x059348B4u;
inline constexpr uint32_t kMorphValues = 0x059348B5u;
inline constexpr uint32_t kMorphSecondValues = 0x06861C1Eu;
// The type of the painted textures' key.
inline constexpr uint32_t kPaintedTextureType = 0x2F4E681Cu;

// What the job asks of the bake queue.
struct sCreatureJobQueue
{
    // EnqueueModelBake of the block data manager (whose entry keeps the model's lists and their
    // loaded render models until the bake ends).
    std::function<bool(const Zo::ResourceKey& key, const Bake::BakeParams& params, cPaintBakeJob* request)>
        mEnqueueModelBake;
    // Where the part pass loads a part model's meshes (null: the program's model instances,
    // posed with the handle values the part saves).
    Skinner::cPartRenderMeshes::tLoadMeshes mLoadPartMeshes = nullptr;
    // The part world the parts are instanced into, asked for when the instancing starts (none:
    // nothing is instanced).
    std::function<BlockData::IPartWorld*()> mPartWorld;
};

// What the instancing makes of a part: its model's key, its placement and its deform weights.
BlockData::sInstancePart InstancePartOf(const cEditorRigblock& part);

// The texture key a creature's paint request paints: the model's instance, the painted texture
// type, its group without the level, variant 0x29 and low byte 0.
Zo::ResourceKey PaintedTextureKey(const Zo::ResourceKey& key);

class cCreatureBakeJob : public Zo::AtomicRefCounted
{
public:
    enum class eStep : uint8_t
    {
        kStart,
        kSizeParts,
        kPartPass,
        kHandOver,
        kSavedModel,
        kDone,
    };

    // The job of a loaded source model (held) for key (the saved model's key) and its request
    // parameters; null when no job could be made. The builder makes the skin; it must outlive
    // the job.
    static cJob* Create(IJobManager& jobs, cEditorModel* model, const Zo::ResourceKey& key,
                        const Bake::BakeParams& params, Skinner::cSkinBuilder& builder, sCreatureJobQueue queue);

    ~cCreatureBakeJob() override;
    cCreatureBakeJob(const cCreatureBakeJob&) = delete;
    cCreatureBakeJob& operator=(const cCreatureBakeJob&) = delete;

    // The context of a job Create made.
    static cCreatureBakeJob* Of(cJob* job);

    // Stops the bake (any thread): the rig and part jobs not started are cancelled, a running
    // one ends at its next step, and the creature job ends at its next step with nothing more
    // done. The creature job's record, once let go, stops its bake too.
    void Stop();
    bool IsStopped() const { return mbStopped.load(std::memory_order_acquire); }

    eStep GetStep() const { return mStep; }
    cOVEditorSkinPart* GetSkin() const { return mpSkin; }
    // The part pass's slices so far and the placements it kept.
    uint32_t GetPartSlices() const { return mPartSlices; }
    const std::vector<Transform>& GetPartTransforms() const { return mPartTransforms; }
    // What the part pass gathered for the model builds, one entry per rig record.
    const CreatureMergeSource& GetMergeSource() const { return mSource; }
    // The parts that gave a mesh and the bones of their skinned meshes.
    int32_t GetPartMeshCount() const { return mPartMeshes; }
    int32_t GetPartBones() const { return mPartBones; }
    // The part meshes whose animation resource was found saved, and those it was built for.
    int32_t GetPartAnimationsFound() const { return mPartAnimationsFound; }
    int32_t GetPartAnimationsBuilt() const { return mPartAnimationsBuilt; }
    float GetCellSize() const { return mCellSize; }
    // The part instancing's slices so far and its models, one slot per part (null: hidden).
    uint32_t GetInstanceSlices() const { return mInstanceSlices; }
    const std::vector<void*>& GetPartModels() const { return mInstancer.GetSlots(); }

private:
    cCreatureBakeJob(IJobManager& jobs, cEditorModel* model, const Zo::ResourceKey& key,
                     const Bake::BakeParams& params, Skinner::cSkinBuilder& builder, sCreatureJobQueue queue);

    static bool RunStep(cJob* job, void* context);
    static bool RunRigStart(cJob* job, void* context);
    static bool RunRigFinish(cJob* job, void* context);
    static bool RunInstanceParts(cJob* job, void* context);
    static void ReleaseContext(void* context);
    // The creature job's release: its bake is stopped before the context is let go.
    static void ReleaseStoppingContext(void* context);
    // The references to the rig and part jobs let go (main thread once both have ended, or on
    // a stop).
    void ReleaseSideJobs(bool cancel);

    // Each false ends the job with nothing more done.
    bool StartSkin(cJob* job);
    bool PartPass(cJob* job);
    // The part pass's sizes for the rig's records, and the record of each of the model's parts.
    void StartPartPass();
    // What the part of record r gives the builds: its model's first mesh, its placements and
    // its chart.
    void GatherPartMesh(const cEditorRigblock& part, int32_t r);
    // The morph values of the part's list set on its model instance; how many were set.
    static int32_t ApplyPartMorphs(const cEditorRigblock& part);
    void ReleaseMergeSource();
    bool HandOver(cJob* job);
    bool PrepareSavedModelBake();
    cPaintBakeJob* MakePaintRequest() const;
    cJob* MakeJob(uint32_t classMask, bool (*function)(cJob*, void*), const char* name,
                  void (*release)(void*) = &cCreatureBakeJob::ReleaseContext);
    uint32_t BakedGroup() const;

    IJobManager& mJobs;
    cEditorModel* mpModel;             // held
    Zo::ResourceKey mKey;
    Bake::BakeParams mParams;
    Skinner::cSkinBuilder& mBuilder;
    sCreatureJobQueue mQueue;
    cOVEditorSkinPart* mpSkin = nullptr;               // held: the skin input and its creature skin
    Skinner::cSkinBuildRequest* mpSkinRequest = nullptr; // held while the skin job may run
    eStep mStep = eStep::kStart;
    float mCellSize = kCreatureCellSize;
    size_t mProgress = 0;
    uint32_t mPartSlices = 0;
    std::vector<Transform> mPartTransforms;
    std::vector<int32_t> mPartRecords; // the rig record of each of the model's parts, or -1
    CreatureMergeSource mSource;       // its meshes held
    int32_t mPartMeshes = 0;
    int32_t mPartBones = 0;
    int32_t mPartAnimationsFound = 0;
    int32_t mPartAnimationsBuilt = 0;
    // The part instancing (main thread, beside the rig job).
    BlockData::IPartWorld* mpPartWorld = nullptr;
    bool mbInstancingStarted = false;
    std::vector<BlockData::sInstancePart> mInstanceParts;
    BlockData::cPartInstancer mInstancer;
    uint32_t mInstanceSlices = 0;
    // The rig and part jobs (held while they may run), so that a stop can cancel them.
    std::atomic<bool> mbStopped{false};
    std::mutex mSideLock;
    cJob* mpSideJobs[2] = {nullptr, nullptr};
};

} // namespace BakeStagesPath
