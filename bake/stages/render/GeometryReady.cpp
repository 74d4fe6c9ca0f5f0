/*
 * Links a mesh merge job to a main-thread render job and passes the model's data between them
 * through a counted holder. The merge runs first; the render job then puts the merged mesh in the
 * holder, gives the renderer the separate part meshes and asks for the first draw. When no draw is
 * under way it posts a message instead, so the bake does not wait for a reply. References carry
 * the lifetimes: the render context keeps the holder, the merge job and the settings until it is
 * destroyed.
 */
#include "bake/stages/render/GeometryReady.h"

#include "bake/stages/render/MeshMergeJob.h"

#include "bake/BakeRequest.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"

namespace BakeRender {
namespace {

// What the render job holds: the holder, the merge it waits for, the renderer and settings.
class cRenderJob final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    cRenderJob(cBakeMeshHolder* holder, cJob* merge, IBakeRenderer& renderer, cPropertyList* settings)
        : mpHolder(holder), mpMerge(merge), mRenderer(renderer), mpSettings(settings)
    {
        mpHolder->AddRef();
        // The merge job owns the combined mesh and ResultOf adds no reference, so the merge record
        // has to live until Run has read it.
        mpMerge->AddRef();
        if (mpSettings)
            mpSettings->AddRef();
    }

    static bool Run(cJob*, void* user)
    {
        auto* self = static_cast<cRenderJob*>(user);
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->Send(kMsgBakeThumbnailStarted, nullptr);
        cBakeMeshHolder& holder = *self->mpHolder;
        holder.MarkStarted();
        // The holder takes its own reference here, so the combined mesh outlives the merge job; a
        // merge without a result leaves it null.
        holder.SetCombinedMesh(cMeshMergeJob::ResultOf(self->mpMerge));
        const sBakeGeometryLists& lists = holder.GetLists();
        std::vector<Transform> placements = lists.mTransforms;
        // The renderer gets one placement a mesh: 3 meshes with 2 transforms gain a
        // default-constructed third, and surplus transforms are cut from this copy.
        placements.resize(lists.mMeshes.size());
        self->mRenderer.SetModelMeshes(lists.mMeshes, placements);
        bool drawing = false;
        const bool requested = MakeFirstRenderRequest(self->mRenderer, self->mpSettings, &drawing);
        // Nothing drawn, no texture stage follows: the queue is told, so that it ends the bake.
        // A render the renderer refused would never answer either.
        if (!drawing)
        {
            // Both a mode that draws nothing and a refused draw arrive here, but only the refusal
            // is logged.
            if (BakeModeRenders(self->mpSettings))
                AppLog("bake render: the bake targets of 0x%08x!0x%08x cannot be drawn; the bake ends without a result",
                       holder.GetModel().mGroup, holder.GetModel().mInstance);
            if (Zo::Messaging::MessageServer* server = GetMessageManager())
                server->Post(Bake::kMsgBakeRenderedNothing, nullptr, 0);
        }
        return requested;
    }

private:
    ~cRenderJob() override
    {
        mpMerge->Release();
        if (mpSettings)
            mpSettings->Release();
        mpHolder->Release();
    }

    cBakeMeshHolder* mpHolder;
    cJob* mpMerge;
    IBakeRenderer& mRenderer;
    cPropertyList* mpSettings;
};

} // namespace

bool StartGeometryReady(IJobManager& jobs, const sBakeMeshOps& ops, IBakeRenderer& renderer,
                        const Zo::ResourceKey& model,
                        const sBakeGeometryLists& lists, cPropertyList* settings, cBakeMeshHolder** holderOut)
{
    jobs.Lock();
    float scale = 1.0f;
    if (!cPropertyList::GetFloat(&AppPropertyList(), kAppMergeScale, scale))
        scale = 1.0f;
    auto* holder = new cBakeMeshHolder(model, scale, lists);
    // This function's own reference, which at the end either passes to the caller through
    // holderOut or is released.
    holder->AddRef();
    cJob* merge = cMeshMergeJob::Create(jobs, ops, holder->GetLists().mMeshes, scale, model);
    cJob* render = nullptr;
    if (merge && jobs.CreateJob(&render) && render)
    {
        auto* context = new cRenderJob(holder, merge, renderer, settings);
        render->mAttachment = context;
        render->mFunction = &cRenderJob::Run;
        render->mUserData = context;
        render->mClassMask = kJobClassMain;
        render->mName = "bake render";
        // The dependency must be set before either job is submitted, or the render could run
        // before there is a merge result to read.
        render->AddDependency(merge);
        merge->Submit();
        render->Submit();
    }
    const bool started = merge && render;
    if (!started)
        AppLog("bake render: no job for the render of 0x%08x!0x%08x", model.mGroup, model.mInstance);
    // Only the references from creating the jobs go here; the render context still holds the
    // merge.
    if (render)
        render->Release();
    if (merge)
        merge->Release();
    jobs.Unlock();
    if (holderOut)
        *holderOut = started ? holder : nullptr;
    // The reference is kept only when the jobs started and the caller asked for the holder. After
    // a failed start no render context exists to hold it, so this release lets the holder go.
    if (!holderOut || !started)
        holder->Release();
    return started;
}

} // namespace BakeRender
