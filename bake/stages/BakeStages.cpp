/*
 * Routes bake requests to the supplied query callbacks or to the texture stages, and reports the
 * ones that end here. A model bake fills the single work record through its start query. The later
 * geometry-ready message makes OnGeometryReady hand that record to the texture stages, which place
 * parts through a callback into this object, so it must outlive their use of the lists. Creature
 * requests bypass the record and end either in a started job or in a posted finish message.
 */
#include "bake/stages/BakeStages.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "graphics/world/IEditorModelWorld.h"

namespace BakeStagesPath {

cBakeStages::cBakeStages(BakeTextures::IBakeTargets& targets, sStageQueries queries,
                         BakeRender::IBakeRenderer* renderer, const BakeRender::sBakeMeshOps& meshOps)
    : mTextures(targets, renderer, meshOps), mQueries(std::move(queries))
{
}

bool cBakeStages::StartModelBake(const Zo::ResourceKey& key, const Bake::BakeParams& params)
{
    if (mQueries.mStartGeometryBake)
    {
        // One geometry bake at a time: a work job still running refuses the next.
        if (mWorkRecord.mpJob)
        {
            // Any state other than done or cancelled counts as running, so a job that has not
            // begun yet also blocks the next bake.
            const int32_t state = mWorkRecord.mpJob->GetState();
            if (state != kJobDone && state != kJobCancelled)
                return false;
        }
        // The reset must follow the job check, because it clears the record that the earlier bake
        // was given by reference.
        mWorkRecord.Reset();
        return mQueries.mStartGeometryBake(key, params, mWorkRecord);
    }
    if (!mbGeometryLogged)
        AppLog("bake stages: the geometry bake of 0x%08x!0x%08x cannot start: geometry bakes are not made yet",
               key.mGroup, key.mInstance);
    // Logged once per object; later refusals return false silently.
    mbGeometryLogged = true;
    return false;
}

bool cBakeStages::RequestCreatureBake(const Zo::ResourceKey& key, const Bake::BakeParams& params)
{
    // The finish messages carry the group for the requested level, while the queries below are
    // asked with the key as it came in.
    const Zo::ResourceKey baked{key.mInstance, key.mType, Bake::BakedGroupAtLevel(key.mGroup, params.mLevel)};
    const bool force = (params.mFlags & Bake::kBakeForce) != 0;
    if (!force && AppPropertyList().GetBool(kAppSkipBaked) &&
        ((mQueries.mIsBaked && mQueries.mIsBaked(key)) || (mQueries.mIsQueued && mQueries.mIsQueued(key, params.mId))))
    {
        Bake::PostBakeFinished({baked, params.mId, Bake::eBakeStatus::kBaked});
        return true;
    }
    // True means the job has taken the request, so no finish message is posted here.
    if (mQueries.mStartCreatureJob && mQueries.mStartCreatureJob(key, params))
        return true;
    if (!mQueries.mStartCreatureJob && mQueries.mHasSourceModel && mQueries.mHasSourceModel(key) &&
        !mbCreatureLogged)
    {
        AppLog("bake stages: no creature job path; 0x%08x!0x%08x ends without a result", baked.mGroup,
               baked.mInstance);
        mbCreatureLogged = true;
    }
    // Also reached when the job query exists but refuses; the requester then gets both this
    // message and false.
    Bake::PostBakeFinished({baked, params.mId, Bake::eBakeStatus::kNoResult});
    return false;
}

bool cBakeStages::HandleStageMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == BakeTextures::kMsgBakeGeometryReady)
        return OnGeometryReady();
    return mTextures.HandleMessage(messageId, message);
}

bool cBakeStages::OnGeometryReady()
{
    // The model's own list carries its bake settings; without a geometry bake there is none.
    const Zo::ResourceKey key = mWorkRecord.mKey;
    if (key == Zo::ResourceKey{})
        return false;
    BakeRender::sBakeGeometryLists lists;
    lists.mMeshes = mWorkRecord.mMeshes;
    lists.mTransforms = mWorkRecord.mPlacements;
    lists.mPlaceRenderInstance = [this](size_t part, const Transform& transform) {
        PlaceRenderInstance(part, transform);
    };
    // The key, output and entry flags are set before the geometry is handed over, since that call
    // can already start the render.
    mTextures.Begin(key, mWorkRecord.mpOutput);
    mTextures.SetEntryFlags(mWorkRecord.mEntryFlags);
    if (mTextures.OnBakeGeometryReady(lists))
    {
        AppLog("bake stages: the geometry of 0x%08x!0x%08x is ready, %zu parts; its render starts", key.mGroup,
               key.mInstance, lists.mMeshes.size());
        return true;
    }
    // Nothing will be drawn, so no stage would ever end the bake: the queue is told.
    AppLog("bake stages: the render of 0x%08x!0x%08x cannot start; the bake ends without a result", key.mGroup,
           key.mInstance);
    mTextures.End();
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        server->Post(Bake::kMsgBakeRenderedNothing, nullptr, 0);
    // True although the render failed: the message itself was handled.
    return true;
}

void cBakeStages::PlaceRenderInstance(size_t part, const Transform& transform)
{
    if (part >= mWorkRecord.mRenderObjects.size())
        return;
    EditorInstance* instance = mWorkRecord.mRenderObjects[part];
    if (!instance)
        return;
    // The transform is stored first so that the refresh sees the new placement; an instance
    // without an owner just keeps it.
    instance->mTransform.Assign(transform);
    if (instance->mpOwner)
        instance->mpOwner->RefreshInstance(instance);
}

bool cBakeStages::BakeSprites(cPropertyList* list, uint32_t completionId)
{
    return mQueries.mBakeSprites && mQueries.mBakeSprites(list, completionId);
}

} // namespace BakeStagesPath
