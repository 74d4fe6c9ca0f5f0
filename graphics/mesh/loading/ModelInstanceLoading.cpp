/*
 * Turns a resource key into a model instance, at once or on a job thread, and registers or removes
 * models together with their descriptions. LoadModelInstanceByKey tries two resource types in
 * turn, and each try fetches the resource and passes it to MakeInstanceFromResource, which picks
 * the way to fill the instance from the key's type. RequestModelInstance wraps the same call in a
 * job whose result owns the instance. Registration puts the model into the cache before it writes
 * a description that points to it, and removal follows the description's level keys back to the
 * cache.
 */
#include "graphics/mesh/loading/ModelInstanceLoading.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/morph/MorphDraw.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <memory>
#include <new>

namespace {

// The cache classes of resources that instances are made from.
constexpr uint32_t kConvertedArenaClass = 2;
// Given to whatever an instance draws from directly, a morphable model or an arena. An arena that
// was converted gets kConvertedArenaClass instead, since the new model stands in for it.
constexpr uint32_t kInstanceSourceClass = 4;
// The mesh key of level i of a model description is this id + i (levels 0 to 3).
constexpr uint32_t kLevelMeshKey = 0x00F9EFBB;
constexpr uint32_t kLevelCount = 4;

// The program's property manager when it can take and drop lists, else null.
cPropertyManager* ListOwner()
{
    return dynamic_cast<cPropertyManager*>(GetPropertyManager());
}

// A morphable model's meshes and the morph targets they carry between them, each time an arena
// becomes one.
void LogMorphable(const Zo::ResourceKey& key, const MorphableModelCounts& counts)
{
    AppLog("model loading: 0x%08x!0x%08x morphs %zu mesh%s through %zu morph target%s", key.mGroup, key.mInstance,
           counts.mMeshes, counts.mMeshes == 1 ? "" : "es", counts.mTargets, counts.mTargets == 1 ? "" : "s");
}

// Clean-up callback for a job's result; it accepts null.
void ReleaseInstance(void* instance)
{
    if (instance)
        static_cast<cModelInstance*>(instance)->Release();
}

// What a load job carries: the key and flags (read only by the job).
class cModelInstanceLoader final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    cModelInstanceLoader(uint32_t instance, uint32_t group, uint32_t flags) : mInstance(instance), mGroup(group), mFlags(flags) {}

    uint32_t mInstance;
    uint32_t mGroup;
    uint32_t mFlags;
};

// Returns true even when nothing could be loaded, so a missing resource ends the job normally with
// a null result. Callers have to test the result, not the job's state.
bool LoadJob(cJob* job, void* user)
{
    const auto* loader = static_cast<const cModelInstanceLoader*>(user);
    cModelInstance* instance = nullptr;
    if (LoadModelInstanceByKey(loader->mInstance, loader->mGroup, instance, loader->mFlags) && instance)
        job->SetResultWith(instance, &ReleaseInstance); // the job takes our reference
    return true;
}

} // namespace

// The resource stays the caller's to release. The key's type decides which interface is asked for,
// so a type that does not match the resource gives null.
cModelInstance* MakeInstanceFromResource(IResourceObject* resource, const Zo::ResourceKey& key, uint32_t flags)
{
    auto* graphics = dynamic_cast<cGraphicsResource*>(resource);
    if (!graphics)
        return nullptr;
    auto* instance = new (std::nothrow) cModelInstance;
    if (!instance)
        return nullptr;
    // This reference is the one the caller receives; each failing path below ends at the Release
    // that drops it.
    instance->AddRef();
    if (key.mType == kGameModelResourceType) {
        auto* model = static_cast<cGameModel*>(graphics->QueryInterface(kGameModelResourceType));
        if (model) {
            instance->InitFromModel(model);
            return instance;
        }
    } else if (key.mType == kObjectArenaType) {
        auto* arena = static_cast<cObjectArenaResource*>(graphics->QueryInterface(kObjectArenaType));
        // Conversion needs vertex-data records and the keep flag to be clear. With the flag set,
        // an arena with such records takes the branch below and is drawn as it is.
        if (arena && (flags & kModelLoadKeepArena) == 0 && ArenaHasType200AF(arena->GetArena())) {
            MorphableModelCounts counts;
            if (cGameModel* morphable = MakeMorphableModel(arena, &counts)) {
                // Only the type changes: instance 0x62 in group 0x40000010 keeps both numbers
                // under the compiled type.
                morphable->SetResourceKey({key.mInstance, kGameModelResourceType, key.mGroup});
                RegisterWithKey(morphable->GetResourceKey(), morphable);
                arena->SetCacheClass(kConvertedArenaClass);
                morphable->SetCacheClass(kInstanceSourceClass);
                LogMorphable(key, counts);
                instance->InitFromModel(morphable);
                // The instance was set up first, so the model is still held when our own reference
                // goes.
                morphable->Release();
                return instance;
            }
        } else if (arena) {
            arena->SetCacheClass(kInstanceSourceClass);
            if (instance->InitFromObjectResource(arena))
                return instance;
        }
    }
    instance->Release();
    return nullptr;
}

bool LoadModelInstance(const Zo::ResourceKey& key, cModelInstance*& out, uint32_t flags)
{
    // Cleared before anything can fail, so the caller never keeps a stale pointer after false.
    out = nullptr;
    ResourceManager* resources = GetResourceManager();
    IResourceObject* resource = nullptr;
    if (!resources || !resources->GetResource(key, &resource) || !resource)
        return false;
    out = MakeInstanceFromResource(resource, key, flags);
    // Drops the reference GetResource gave, whether or not an instance was made.
    resource->Release();
    return out != nullptr;
}

bool LoadModelInstanceByKey(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags)
{
    // The second call runs only when the first fails, and it clears out again before it starts.
    return LoadModelInstance({instance, kGameModelResourceType, group}, out, flags) ||
           LoadModelInstance({instance, kObjectArenaType, group}, out, flags);
}

bool RequestModelInstance(cJob*& out, uint32_t instance, uint32_t group, uint32_t flags)
{
    out = nullptr;
    IJobManager* jobs = GetJobManager();
    if (!jobs)
        return false;
    auto* loader = new (std::nothrow) cModelInstanceLoader(instance, group, flags);
    if (!loader)
        return false;
    loader->AddRef();
    // The job is created and filled in under the manager's lock; each way out below unlocks before
    // it returns.
    jobs->Lock();
    cJob* job = nullptr;
    if (!jobs->CreateJob(&job) || !job) {
        jobs->Unlock();
        loader->Release();
        return false;
    }
    job->mAttachment = loader; // the job keeps the loader alive
    job->mFunction = &LoadJob;
    job->mUserData = loader;
    job->mName = "model instance";
    job->mClassMask = kJobClassGeneral;
    jobs->Unlock();
    // The attachment now holds the loader, which keeps the plain pointer in mUserData valid while
    // the job exists.
    loader->Release();
    // Submitted last, because a job thread may run it at once and needs the function, user data
    // and class mask in place.
    job->Submit();
    out = job;
    return true;
}

bool RegisterModelResource(cGameModel* model, uint32_t instance, uint32_t group)
{
    if (!model)
        return false;
    const Zo::ResourceKey key{instance, kGameModelResourceType, group};
    model->SetResourceKey(key);
    if (!RegisterWithKey(key, model))
        return false;
    // The description is optional: without a property manager the cached model alone counts as
    // success.
    cPropertyManager* properties = ListOwner();
    if (!properties)
        return true;
    auto* description = new cPropertyList;
    description->AddRef();
    ZoVariant value;
    value.SetKey(ZoVariant::Key{{key.mInstance, key.mType, key.mGroup}});
    description->SetProperty(kLevelMeshKey, value);
    cPropertyList* defaults = nullptr;
    if (properties->GetPropertyList(kDefaultModelDescription, kModelsGroup, defaults) && defaults) {
        description->SetParent(defaults);
        // Drops the reference from GetPropertyList; the parent link was set while the list was
        // surely alive.
        defaults->Release();
    }
    properties->SetPropertyList(description, instance, group);
    description->Release();
    return true;
}

bool MakeModelFromDrawable(IModelDrawableFactory* factory, uint32_t instance, uint32_t group)
{
    auto* model = new (std::nothrow) cGameModel;
    if (!model)
        return false;
    model->AddRef();
    if (factory) {
        factory->AddRef();
        // The owner takes over the reference added above and gives it back through Release instead
        // of delete. The pointer is stored as void and cast back to the very type it came from,
        // which matters because the interface has two bases and a cast to another type could give
        // a wrong address.
        model->mDrawableFactoryOwner = std::shared_ptr<void>(
            static_cast<void*>(factory), [](void* held) { static_cast<IModelDrawableFactory*>(held)->Release(); });
        factory->ComputeBounds(model->mBoundsMin, model->mBoundsMax, &model->mScale);
    } else {
        model->mDrawableFactoryOwner.reset();
    }
    // A plain pointer for use in drawing, valid as long as the owner above holds the factory; null
    // when no factory was given.
    model->mDrawableFactory = factory;
    const bool registered = RegisterModelResource(model, instance, group);
    // After a successful registration the cache keeps the model. If it was refused, this drops our
    // reference and the factory is let go with the model.
    model->Release();
    return registered;
}

bool UnregisterModelResource(uint32_t instance, uint32_t group)
{
    cPropertyManager* properties = ListOwner();
    cPropertyList* description = nullptr;
    if (properties && properties->GetPropertyList(instance, group, description) && description) {
        // The list leaves the manager first, but the reference from GetPropertyList keeps it and
        // its parent link readable for the loop below.
        properties->RemovePropertyList(description);
        // A level key the description takes from its parent (the default description) names
        // a resource other models share: it stays.
        const cPropertyList* parent = description->GetParent();
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            Zo::ResourceKey key;
            Zo::ResourceKey inherited;
            if (!cPropertyList::GetKey(description, kLevelMeshKey + level, key))
                continue;
            // Compares values, not where they are stored: a level the description sets itself is
            // also kept when it equals the parent's key for that level. With level 1 naming 0x77
            // in the parent, a child that adds only level 0 loses level 0 and leaves 0x77 cached.
            if (parent && cPropertyList::GetKey(parent, kLevelMeshKey + level, inherited) && inherited == key)
                continue;
            UnregisterKey(key);
        }
        // From here the result is true because a description was removed, even if a level key was
        // no longer in the cache.
        description->Release();
        return true;
    }
    return UnregisterKey({instance, kGameModelResourceType, group});
}
