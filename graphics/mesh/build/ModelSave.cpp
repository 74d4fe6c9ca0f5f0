/*
 * Writes models, single resources and property lists to a database, either at once, through the
 * asynchronous save, or as a job that goes step by step. A model's dependents, its KD-tree and
 * textures, are handed over before the model itself. The direct functions try every part and
 * combine the results, while the job ends at the first step that fails. Saving by key starts from
 * a model description when there is one and from a single compiled model otherwise.
 */
#include "graphics/mesh/build/ModelSave.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/render/ITextureManager.h"
#include "app/resources/AsyncSave.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/mesh/build/ModelBuildSettings.h"
#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/textures/MaterialInfo.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// The two type ids to which a save job's attachment answers in Cast.
constexpr uint32_t kSaveJobType = 0xAE9CB0FA;
constexpr uint32_t kSaveJobTypeBase = 0xEE3F516E;

// The textures of the model's geometries (through their material infos), each once.
std::vector<ITexture*> ModelTextures(const cGameModel& model)
{
    std::vector<ITexture*> out;
    for (const cMaterialInfo* info : model.mMaterialInfo) {
        if (!info)
            continue;
        for (const cMaterialInfoData* entry : info->GetEntries()) {
            // The id check is what makes the cast to cMITextureSetData below valid.
            if (!entry || entry->mId != kShaderDataTextureSet)
                continue;
            const cMITextureSet& set = static_cast<const cMITextureSetData*>(entry)->mSet;
            for (uint32_t s = 0; s < set.mCount && s < kTextureSetSlots; ++s) {
                ITexture* texture = set.mSlots[s].mTexture;
                // Materials may share a texture; the search keeps the first occurrence, so the
                // order is that of first use.
                if (texture && std::find(out.begin(), out.end(), texture) == out.end())
                    out.push_back(texture);
            }
        }
    }
    return out;
}

bool SaveTexture(ITexture* texture, IDatabase* target, bool asynchronous)
{
    auto* textures = static_cast<ITextureManager*>(GetTextureManager());
    return textures && textures->SaveTexture(texture, target, asynchronous);
}

// The resource under key (null: its own).
bool SaveAlone(IResourceObject* resource, IDatabase* target, bool asynchronous, const Zo::ResourceKey* key = nullptr)
{
    if (!resource)
        return false;
    // The asynchronous result tells whether the save was accepted by AsyncSave, the other one what
    // the resource manager's save returned.
    if (asynchronous)
        return Resource::AsyncSave(resource, target, nullptr, key);
    ResourceManager* resources = GetResourceManager();
    return resources && resources->SaveResource(resource, nullptr, target, nullptr, key);
}

// The state of one model save, carried by its job from run to run. The static steps get the object
// back through the user pointer. It holds a reference to the model but none to the target or the
// textures, so the target must stay alive until the last step has run.
class cModelSaveJob final : public Zo::COM::IRefCount
{
public:
    cModelSaveJob(cGameModel* model, IDatabase* target) : mModel(model), mTarget(target) { mModel->AddRef(); }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    // Both ids give the same pointer; other ids give null.
    void* Cast(uint32_t typeId) { return typeId == kSaveJobType || typeId == kSaveJobTypeBase ? this : nullptr; }

    // Step 1: the KD-tree resource, and the list of textures.
    static bool First(cJob* job, void* user)
    {
        auto* self = static_cast<cModelSaveJob*>(user);
        // A model without a KD-tree skips this save and goes on; only a refused save ends the job
        // here.
        if (self->mModel->mKDTree && !Resource::AsyncSave(self->mModel->mKDTree, self->mTarget))
            return false;
        self->mTextures = ModelTextures(*self->mModel);
        // The list is built once and kept, so the later runs walk the same textures by index.
        return job->SetContinuation(&Next, user);
    }
    // Step 2: one texture per run; step 3: the model.
    static bool Next(cJob* job, void* user)
    {
        auto* self = static_cast<cModelSaveJob*>(user);
        // With two textures this step runs three times: texture 0, texture 1, then the model,
        // which sets no continuation and so ends the chain.
        if (self->mNext < self->mTextures.size()) {
            if (!::SaveTexture(self->mTextures[self->mNext++], self->mTarget, true))
                return false;
            return job->SetContinuation(&Next, user);
        }
        return Resource::AsyncSave(self->mModel, self->mTarget);
    }

private:
    // Private, so the object can only end through Release, which drops the model's reference with
    // it.
    ~cModelSaveJob() override { mModel->Release(); }

    // Starts at 0, not 1: the first AddRef makes it 1, and the Release that brings it back to 0
    // deletes the object.
    std::atomic<int32_t> mRefCount{0};
    cGameModel* mModel;
    IDatabase* mTarget;
    std::vector<ITexture*> mTextures;
    size_t mNext = 0;
};

// Null when the installed property manager is not a cPropertyManager, or when there is none.
cPropertyManager* ListOwner() { return dynamic_cast<cPropertyManager*>(GetPropertyManager()); }

} // namespace

void* ModelSaveJobCast(void* attachment, uint32_t typeId)
{
    // The void pointer must have been made from an IRefCount pointer, because this cast cannot
    // check it. The dynamic cast after it then sorts out attachments of other classes and null.
    auto* object = static_cast<Zo::COM::IRefCount*>(attachment);
    auto* job = dynamic_cast<cModelSaveJob*>(object);
    return job ? job->Cast(typeId) : nullptr;
}

bool RequestModelSave(cGameModel* model, IDatabase* target, cJob*& out)
{
    // Cleared first, so that out is null on each path that returns false.
    out = nullptr;
    IJobManager* jobs = GetJobManager();
    if (!model || !jobs)
        return false;
    cJob* job = nullptr;
    if (!jobs->CreateJob(&job) || !job)
        return false;
    auto* save = new cModelSaveJob(model, target);
    // The fields are filled before Submit, since the job may start on another thread as soon as it
    // is submitted.
    job->mAttachment = save;
    job->mFunction = &cModelSaveJob::First;
    job->mUserData = save;
    job->mClassMask = kJobClassGeneral;
    job->mName = "model save";
    job->Submit();
    out = job;
    return true;
}

bool SaveModelResources(cGameModel* model, IDatabase* target, bool asynchronous)
{
    if (!model)
        return false;
    // The &= form keeps going after a failure: if one texture fails, the others and the model are
    // still saved, and the result is false.
    bool ok = true;
    if (model->mKDTree)
        ok &= SaveAlone(model->mKDTree, target, asynchronous);
    for (ITexture* texture : ModelTextures(*model))
        ok &= SaveTexture(texture, target, asynchronous);
    ok &= SaveAlone(model, target, asynchronous);
    return ok;
}

bool SaveResource(IResourceObject* resource, IDatabase* target, bool asynchronous)
{
    // A null resource fails this cast too and ends in SaveAlone, which returns false.
    if (auto* model = dynamic_cast<cGameModel*>(resource))
        return SaveModelResources(model, target, asynchronous);
    return SaveAlone(resource, target, asynchronous);
}

bool SavePropertyList(cPropertyList* list, const Zo::ResourceKey& key, IDatabase* target, bool asynchronous)
{
    if (!list)
        return false;
    // The list is wrapped in a temporary resource, and the key is passed along because the holder
    // gets none here.
    auto* holder = new cPropertyListResource(list); // one reference
    const bool saved = SaveAlone(holder, target, asynchronous, &key);
    holder->Release();
    return saved;
}

bool SaveModelByKey(uint32_t instance, uint32_t group, IDatabase* target, bool asynchronous)
{
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return false;
    // Loads the model under key and saves it with its dependents; the reference from GetResource
    // is released whether or not the save worked. A key that gives no object counts as a failure.
    auto saveModel = [&](const Zo::ResourceKey& key) {
        IResourceObject* object = nullptr;
        if (!resources->GetResource(key, &object) || !object)
            return false;
        const bool saved = SaveResource(object, target, asynchronous);
        object->Release();
        return saved;
    };
    cPropertyManager* properties = ListOwner();
    cPropertyList* description = nullptr;
    if (properties && properties->GetPropertyList(instance, group, description) && description) {
        bool ok = true;
        for (uint32_t i = 0; i < kModelLevelCount; ++i) {
            Zo::ResourceKey key;
            // A level without a key is skipped and does not spoil the result; a key whose model
            // cannot be loaded does.
            if (cPropertyList::GetKey(description, kLevelKeyProperty + i, key))
                ok &= saveModel(key);
        }
        // The description names the level models by key, so it goes out after them.
        ok &= SavePropertyList(description, {instance, kPropertyListTypeId, group}, target, asynchronous);
        description->Release();
        return ok;
    }
    return saveModel({instance, kGameModelResourceType, group});
}
