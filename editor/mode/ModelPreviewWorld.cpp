#include "editor/mode/ModelPreviewWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

namespace {

constexpr const char* kWorldName = "EditorPreview";

} // namespace

cModelPreviewWorld::cModelPreviewWorld(cModelWorldManager* manager) : mpManager(manager) {}

cModelPreviewWorld::~cModelPreviewWorld()
{
    Shutdown();
}

void cModelPreviewWorld::Init(bool preload)
{
    // The editor's property lists stay loaded through the editor host's own sets.
    (void)preload;
    if (mpWorld)
        return;
    if (!mpManager)
        mpManager = static_cast<cModelWorldManager*>(::GetModelManager());
    if (!mpManager)
        return;
    mpWorld = mpManager->GetWorld(kWorldId);
    if (!mpWorld)
        mpWorld = mpManager->CreateWorld(kWorldId, kWorldName, false);
    if (!mpWorld)
        return;
    mpWorld->AddRef();
    mpWorld->SetEnabled(true);
}

void cModelPreviewWorld::Shutdown()
{
    for (auto& [id, instance] : mInstances)
        DestroyModel(instance);
    mInstances.clear();
    if (!mpWorld)
        return;
    mpWorld->SetEnabled(false);
    mpWorld->Release();
    mpWorld = nullptr;
    if (mpManager && mpManager->GetWorld(kWorldId))
        mpManager->DestroyWorld(kWorldId);
}

cModelPreviewWorld::cInstance* cModelPreviewWorld::Find(uint32_t id)
{
    auto it = mInstances.find(id);
    return it == mInstances.end() ? nullptr : &it->second;
}

void cModelPreviewWorld::DestroyModel(cInstance& instance)
{
    if (instance.mHandle != kNoModel && mpWorld)
        mpWorld->DestroyModel(instance.mHandle, false);
    instance.mHandle = kNoModel;
}

void cModelPreviewWorld::ApplyPlacement(cInstance& instance)
{
    ModelRecord* record = mpWorld && instance.mHandle != kNoModel ? mpWorld->GetModel(instance.mHandle) : nullptr;
    if (!record)
        return;
    Transform placed;
    placed.RotateZ(instance.mHeading);
    placed.SetPosition(instance.mPosition);
    record->transform.Copy(placed);
    if (instance.mbVisible)
        record->state |= kModelVisible;
    else
        record->state &= ~uint32_t(kModelVisible);
}

uint32_t cModelPreviewWorld::AddInstance(cEditorModel* model, bool shown, bool clone, bool saved)
{
    (void)clone, (void)saved;
    if (!mpWorld || !model)
        return kNoInstance;
    const uint32_t id = mNextId++;
    if (mNextId == kNoInstance)
        mNextId = 0;
    cInstance& instance = mInstances[id];
    instance.mbVisible = shown;
    return id;
}

void cModelPreviewWorld::RemoveInstance(uint32_t id)
{
    if (cInstance* instance = Find(id))
    {
        DestroyModel(*instance);
        mInstances.erase(id);
    }
}

bool cModelPreviewWorld::HasInstance(uint32_t id)
{
    return Find(id) != nullptr;
}

// The preview's models are not animated, walked or given effects yet: these settings are kept
// and change nothing they show.
void cModelPreviewWorld::SetUpInstance(uint32_t id, uint32_t collisionGroup, bool walk)
{
    if (cInstance* instance = Find(id))
    {
        instance->mSettings.mCollisionGroup = collisionGroup;
        instance->mSettings.mbWalks = walk;
        instance->mSettings.mbAnimated = true;
    }
}

void cModelPreviewWorld::SetInstanceAnimation(uint32_t id, bool on)
{
    if (cInstance* instance = Find(id))
        instance->mSettings.mbAnimated = on;
}

bool cModelPreviewWorld::GetInstanceSettings(uint32_t id, sInstanceSettings& out)
{
    const cInstance* instance = Find(id);
    if (!instance)
        return false;
    out = instance->mSettings;
    return true;
}

void cModelPreviewWorld::PlaceInstance(uint32_t id, const float position[3])
{
    cInstance* instance = Find(id);
    if (!instance || !position)
        return;
    for (int a = 0; a < 3; ++a)
        instance->mPosition[a] = position[a];
    ApplyPlacement(*instance);
}

void cModelPreviewWorld::SetInstanceVisible(uint32_t id, bool visible)
{
    if (cInstance* instance = Find(id))
    {
        instance->mbVisible = visible;
        ApplyPlacement(*instance);
    }
}

void cModelPreviewWorld::SetInstanceAnchor(uint32_t id, const float point[3])
{
    // The anchor is what the walk follows; a creature standing in its rest pose keeps its place.
    cInstance* instance = Find(id);
    if (!instance || !point)
        return;
    for (int a = 0; a < 3; ++a)
        instance->mSettings.mAnchor[a] = point[a];
}

bool cModelPreviewWorld::GetInstancePosition(uint32_t id, float out[3])
{
    const cInstance* instance = Find(id);
    if (!instance || !out)
        return false;
    for (int a = 0; a < 3; ++a)
        out[a] = instance->mPosition[a];
    return true;
}

uint32_t cModelPreviewWorld::GetInstanceState(uint32_t id)
{
    const cInstance* instance = Find(id);
    const ModelRecord* record =
        instance && mpWorld && instance->mHandle != kNoModel ? mpWorld->GetModel(instance->mHandle) : nullptr;
    return record ? record->state : 0;
}

bool cModelPreviewWorld::IsInstanceBusy(uint32_t id)
{
    // No animation plays that must not be cut short.
    (void)id;
    return false;
}

void cModelPreviewWorld::SetInstanceEffectsShown(uint32_t id, bool shown)
{
    if (cInstance* instance = Find(id))
        instance->mSettings.mbEffectsShown = shown;
}

void cModelPreviewWorld::StartInstance(uint32_t id)
{
    if (cInstance* instance = Find(id))
    {
        instance->mSettings.mbStarted = true;
        instance->mSettings.mbWalking = instance->mSettings.mbWalks;
    }
}

void cModelPreviewWorld::StopInstanceWalk(uint32_t id)
{
    if (cInstance* instance = Find(id))
        instance->mSettings.mbWalking = false;
}

bool cModelPreviewWorld::SetInstanceHeading(uint32_t id, float heading)
{
    cInstance* instance = Find(id);
    if (!instance)
        return false;
    instance->mHeading = heading;
    ApplyPlacement(*instance);
    return true;
}

bool cModelPreviewWorld::ShowInstanceModel(uint32_t id, uint32_t instanceId, uint32_t group)
{
    cInstance* instance = Find(id);
    if (!instance || !mpWorld)
        return false;
    DestroyModel(*instance);
    instance->mHandle = mpWorld->CreateModel(instanceId, group, 0);
    if (instance->mHandle == kNoModel)
        return false;
    ApplyPlacement(*instance);
    return true;
}

void cModelPreviewWorld::Update(float elapsedMs)
{
    (void)elapsedMs;
    // Loads that went to the load queue finish here; the manager's frame moves the world on.
    if (mpWorld)
        mpWorld->PumpLoads();
}

void cModelPreviewWorld::Render(uint32_t flags, IViewer* const* viewers)
{
    if (mpWorld && viewers && viewers[0] && !mInstances.empty())
        mpWorld->Render(flags, viewers, nullptr);
}
