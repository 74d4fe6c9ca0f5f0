#pragma once
// cBakeTextureStages: the stages of a model texture bake from its geometry on, each a message
// handler, each ending by sending or posting the next stage's message, so a bake goes on over
// several frames while jobs merge, build and compress:
//   geometry ready -> (merge job, render job: first render request) -> splatter done ->
//   part batches (a batch of parts a step: copies of their meshes placed by their
//   transforms) -> batch done (the placed parts' combined mesh drawn into the final colour
//   target) -> drawn -> read-back of the colour target -> mip chain job -> compress (one job a level) ->
//   store -> (read-back of the bake-info target, then of the normal and specular target, as
//   the bake mode asks) -> maps done (the baked model's writes as one chain of jobs, with the
//   program's model writer: BakedModelWrites.h) -> write done (after every write) ->
//   kMsgBakeComplete once the writes are in their database.
// The colour read-back comes from the small colour target when the App bool 0x1A91189C is
// set; that read-back is the colour map. The normal and specular map is never compressed.
// The stages act only between Begin and End (one bake at a time). Main thread only; the jobs
// report through the message server.

#include "bake/BakeRequest.h"
#include "bake/stages/batches/PartBatches.h"
#include "bake/stages/render/BakeMeshHolder.h"
#include "bake/stages/render/BakeMeshOps.h"
#include "bake/stages/render/BakeRenderRequests.h"
#include "bake/stages/textures/BakeMaps.h"
#include "bake/stages/textures/BakeTargets.h"
#include "bake/stages/textures/BakedModelWrites.h"
#include "bake/stages/uv/BakeTexCoords.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <memory>
#include <vector>

class cMeshData;
class cPropertyList;
namespace Zo::Messaging {
class IMessageRC;
}

namespace BakeTextures {

using BakeRender::kMsgBakeDrawn;
using BakeRender::kMsgBakeSplatterDone;
inline constexpr uint32_t kMsgBakeGeometryReady = 0x029D252Fu;
inline constexpr uint32_t kMsgBakeBatchStep = 0x067B65F1u;
inline constexpr uint32_t kMsgBakeBatchDone = 0x067B65F2u;
inline constexpr uint32_t kMsgBakeCompress = 0x052DEB99u;
inline constexpr uint32_t kMsgBakeImageCompressed = 0x05302B02u;
inline constexpr uint32_t kMsgBakeStoreImage = 0x0530781Eu;
inline constexpr uint32_t kMsgBakeMapsDone = 0x052DEB9Eu;
using Bake::kMsgBakeComplete;
inline constexpr uint32_t kMsgBakeExportReady = 0x03FC3F13u;

// Bake settings and App properties the stages read.
using BakeRender::kPropBakeMode; // int32: 0 colour, 1 + bake-info, 2 + normal
inline constexpr uint32_t kPropSecondMipBuilder = 0x0680A2B1u; // bool
inline constexpr uint32_t kAppSmallColourReadBack = 0x1A91189Cu;
inline constexpr uint32_t kAppSaveToGraphicsCache = 0x026CD3C9u;
inline constexpr uint32_t kPropQueuedFinalDraw = 0x0521FC0Eu; // bool: present and false: the kept request
inline constexpr uint32_t kPropDrawMeshesDirectly = 0x05B9A1ECu; // bool

class cBakeTextureStages
{
public:
    // Without a renderer (or without the mesh operations) the stages from the geometry on do nothing (the texture stages after
    // the draw still run).
    explicit cBakeTextureStages(IBakeTargets& targets, BakeRender::IBakeRenderer* renderer = nullptr,
                                const BakeRender::sBakeMeshOps& meshOps = {});
    ~cBakeTextureStages();
    cBakeTextureStages(const cBakeTextureStages&) = delete;
    cBakeTextureStages& operator=(const cBakeTextureStages&) = delete;

    // The bake of the model (its key, and its baked list holding the bake settings, held).
    // With exportAfter the targets stay allocated and kMsgBakeExportReady replaces the
    // completion.
    void Begin(const Zo::ResourceKey& model, cPropertyList* settings, bool exportAfter = false);
    void End();
    bool IsActive() const { return mbActive; }
    // The queue entry's flags (0x100: the high-detail meshes are written too), given after
    // Begin.
    void SetEntryFlags(uint16_t flags) { mEntryFlags = flags; }
    // The program's model writer: without one the maps' end writes no model.
    void SetModelWriter(IBakedModelWriter* writer) { mpWriter = writer; }

    // The stage of the message id; true when it handled it.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message);

    // The holder of the bake's render (null before the geometry is ready); the stages hold it
    // until End.
    BakeRender::cBakeMeshHolder* GetMeshHolder() const { return mpHolder; }
    // The keys stored so far in this bake, in order.
    const std::vector<Zo::ResourceKey>& GetStoredKeys() const { return mStored; }

    // The model's geometry is in: the render of its lists starts (false when it cannot).
    bool OnBakeGeometryReady(const BakeRender::sBakeGeometryLists& lists);
    bool OnBakeSplatterDone();
    bool OnBakeBatchStep();
    bool OnBakeBatchDone();
    bool OnBakeDrawn();
    bool OnTextureReadBack(Zo::Messaging::IMessageRC* message);
    bool OnBakeCompress(Zo::Messaging::IMessageRC* message);
    bool OnBakeImageCompressed(Zo::Messaging::IMessageRC* message);
    bool OnBakeStoreImage(Zo::Messaging::IMessageRC* message);
    bool OnBakeMapsDone();
    bool OnBakeWriteDone(Zo::Messaging::IMessageRC* message = nullptr);

private:
    // The map a target's read-back holds; false for a target of no map.
    bool MapOfTarget(int32_t target, BakeMap& out) const;
    int32_t BakeMode() const;
    bool DrawsMeshesDirectly() const;
    void ReplaceImages(OV::Graphics::cMipChain* images);

    void ReleaseBatchCopies();
    // The baked meshes: each part's placed copy (made now for a part drawn directly), one
    // reference each.
    std::vector<cMeshData*> BakedMeshes();
    void SetHolder(BakeRender::cBakeMeshHolder* holder);

    IBakeTargets& mTargets;
    IBakedModelWriter* mpWriter = nullptr;
    uint16_t mEntryFlags = 0;
    // For what answers after the writes: its weak copies expire with the stages.
    std::shared_ptr<void> mpAlive = std::make_shared<char>(0);
    BakeRender::IBakeRenderer* mpRenderer = nullptr;
    BakeRender::sBakeMeshOps mMeshOps;
    BakeUV::ProjectionLookup mProjections; // mMeshOps' projection lookup; empty without one
    uint32_t mProjectedGroups = 0;         // the material groups laid out by their projection, this bake
    bool mbHighDetailBatches = false;      // the entry's high-detail flag, as the batch steps began
    BakeRender::cBakeMeshHolder* mpHolder = nullptr;
    BakeBatches::PartBatchWindow mBatches;
    std::vector<cMeshData*> mPlacedMeshes; // the parts' placed copies, one a part (null: none yet)
    cMeshData* mpCombined = nullptr;      // the parts drawn into the final target
    bool mbActive = false;
    bool mbExportAfter = false;
    Zo::ResourceKey mModel;
    cPropertyList* mpSettings = nullptr;
    OV::Graphics::cMipChain* mpImages = nullptr;
    uint8_t mCompressedCount = 0;
    std::vector<Zo::ResourceKey> mStored;
};

} // namespace BakeTextures
