#pragma once
// cBakeStages: the model bake stages as the block data manager reaches them. The creature
// request path answers a creature that is already baked or queued with the same parameter id
// at once (status 0), else hands it to the creature job path, which loads its saved model and
// queues its job; one that cannot be loaded (or, without a job path, any) ends with status 1.
// The texture stages after a bake render take their messages. The geometry bake of other
// models starts through the queries (none: such a bake ends as one that cannot start) and
// gathers into the stages' one bake work record, which the render after it reads: when the
// geometry bake reports the model ready (kMsgBakeGeometryReady), the texture stages take it
// from its geometry on (render, part batches, read-back, compression and store); the part
// batches stand each part's render instance at its placement. Sprite
// bakes go to the sprite bake the queries name (none: they do not start).

#include "bake/IBakeStages.h"
#include "bake/stages/geometry/BakeWorkRecord.h"
#include "bake/stages/textures/BakeTextureStages.h"

#include <functional>

namespace BakeStagesPath {

inline constexpr uint32_t kAppBakeLevelOne = Bake::kAppBakeLevelOne; // creatures: the level-1 group is baked too
inline constexpr uint32_t kAppSkipBaked = 0x026CD3A5u;

// What the stages ask of the queue and of the resources.
struct sStageQueries
{
    std::function<bool(const Zo::ResourceKey& key)> mIsBaked;                   // IsBaked (key, false)
    std::function<bool(const Zo::ResourceKey& key, uint32_t paramsId)> mIsQueued;
    std::function<bool(const Zo::ResourceKey& key)> mHasSourceModel;           // the saved model is found
    // Loads the saved model and queues its creature job; false when it cannot (status 1).
    std::function<bool(const Zo::ResourceKey& key, const Bake::BakeParams& params)> mStartCreatureJob;
    // Starts the geometry bake of a model into the work record (reset, no job running); false
    // when it cannot start.
    std::function<bool(const Zo::ResourceKey& key, const Bake::BakeParams& params, cBakeWorkRecord& record)>
        mStartGeometryBake;
    // Starts the sprite bake of the model the list names; false when it cannot start.
    std::function<bool(cPropertyList* list, uint32_t completionId)> mBakeSprites;
};

class cBakeStages final : public BlockData::IBakeStages
{
public:
    cBakeStages(BakeTextures::IBakeTargets& targets, sStageQueries queries,
                BakeRender::IBakeRenderer* renderer = nullptr, const BakeRender::sBakeMeshOps& meshOps = {});

    bool StartModelBake(const Zo::ResourceKey& key, const Bake::BakeParams& params) override;
    bool RequestCreatureBake(const Zo::ResourceKey& key, const Bake::BakeParams& params) override;
    bool HandleStageMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    bool BakeSprites(cPropertyList* list, uint32_t completionId) override;

    BakeTextures::cBakeTextureStages& GetTextureStages() { return mTextures; }
    // What the geometry bake of the current model gathered.
    cBakeWorkRecord& GetWorkRecord() { return mWorkRecord; }
    // Stands the render instance of the work record's part at the transform, brought up to
    // date in its world; nothing for a part without one.
    void PlaceRenderInstance(size_t part, const Transform& transform);

private:
    bool OnGeometryReady();

    BakeTextures::cBakeTextureStages mTextures;
    sStageQueries mQueries;
    cBakeWorkRecord mWorkRecord;
    bool mbGeometryLogged = false;
    bool mbCreatureLogged = false;
};

} // namespace BakeStagesPath
