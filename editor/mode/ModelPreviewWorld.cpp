/*
 * Keeps a table of preview instances and shows each one either as a plain model of the model world
 * or as an animated creature of the animation world, never both. Init must have made the model
 * world before instances can be added or shown. Placement, visibility and settings live in the
 * instance and are pushed to whatever it shows, so they survive a change of model. Update starts
 * animations that are due and moves the animation world on; Shutdown takes everything down from
 * the instances up to the model world.
 */
#include "editor/mode/ModelPreviewWorld.h"

#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "bake/model/BuiltCreatureModel.h"
#include "graphics/world/models/CreatureModelFactory.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "skinner/CreatureModelLoading.h"
#include "skinner/SkinPartData.h"

#include <cmath>

namespace {

constexpr const char* kWorldName = "EditorPreview";
// The creature's flag bit that keeps its model shown.
constexpr uint32_t kCreatureModelShown = 0x1u;
// The animation runtime's creature model type ("crt").
constexpr uint32_t kCreatureKeyType = 0x2B978C46u;

} // namespace

cModelPreviewWorld::cModelPreviewWorld(cModelWorldManager* manager, cCreatureAnimManager* animations)
    : mpManager(manager), mpAnimations(animations)
{
}

cModelPreviewWorld::~cModelPreviewWorld()
{
    // Does nothing more after an explicit Shutdown, since that empties the table and nulls both
    // world pointers.
    Shutdown();
}

void cModelPreviewWorld::Init(bool preload)
{
    // The editor's property lists stay loaded through the editor host's own sets.
    (void)preload;
    // The model world alone marks the preview as set up: a second call returns here even if the
    // animation world could not be made.
    if (mpWorld)
        return;
    if (!mpManager)
        mpManager = static_cast<cModelWorldManager*>(::GetModelManager());
    if (!mpManager)
        return;
    // A world already registered under this id is taken over instead of making a second one.
    mpWorld = mpManager->GetWorld(kWorldId);
    if (!mpWorld)
        mpWorld = mpManager->CreateWorld(kWorldId, kWorldName, false);
    if (!mpWorld)
        return;
    // This reference is given back in Shutdown, before the manager is told to destroy the world.
    mpWorld->AddRef();
    mpWorld->SetEnabled(true);
    if (!mpAnimations)
        mpAnimations = static_cast<cCreatureAnimManager*>(::GetCreatureAnimManager());
    // The animation world is optional. Without it, creatures are shown as plain models.
    mpAnimWorld = mpAnimations ? mpAnimations->CreateWorld(kAnimWorldName) : nullptr;
    if (!mpAnimWorld)
        return;
    // The world takes its own reference to the factory; its models are records of the model
    // world, drawn with the preview's other models.
    if (!mpAnimWorld->SetModelFactory(new cCreatureModelFactory(*mpWorld), true, 1, true, true))
    {
        // An animation world without a factory could not show its creatures, so it is dropped at
        // once; a non-null mpAnimWorld therefore means that the factory was accepted.
        mpAnimWorld->Shutdown();
        mpAnimWorld->Release();
        mpAnimWorld = nullptr;
        AppLog("editor: the preview's creatures stand still (no model factory for their animation world)");
    }
}

void cModelPreviewWorld::Shutdown()
{
    // Instances go first, because releasing their handles needs the model world and their
    // creatures belong to the animation world.
    for (auto& [id, instance] : mInstances)
        DestroyModel(instance);
    mInstances.clear();
    if (mpAnimWorld)
    {
        // Before the model world goes: the factory's models are its records.
        cCreatureAnimWorld* world = mpAnimWorld;
        // The member is cleared before the teardown calls, so anything that looks at it meanwhile
        // finds no animation world.
        mpAnimWorld = nullptr;
        world->Shutdown();
        world->Release();
    }
    if (!mpWorld)
        return;
    mpWorld->SetEnabled(false);
    mpWorld->Release();
    mpWorld = nullptr;
    // Asked by id again, so that DestroyWorld runs only if the manager still has the world.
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
    // Leaves the instance in its table with nothing to show. Can be called again without harm,
    // because each handle and pointer is reset once it is given up.
    if (instance.mHandle != kNoModel && mpWorld)
        mpWorld->DestroyModel(instance.mHandle, false);
    instance.mHandle = kNoModel;
    if (instance.mpCreature)
        instance.mpCreature->Release(); // its model goes with it
    instance.mpCreature = nullptr;
    if (instance.mpCreatureModel)
        instance.mpCreatureModel->Release();
    instance.mpCreatureModel = nullptr;
    instance.mPlaying = 0;
    // The asked-for animation belongs to the model that just went, so the next one starts with the
    // idle list. Position, heading, visibility and settings are kept.
    instance.mAskedFor = 0;
}

void cModelPreviewWorld::ApplyPlacement(cInstance& instance)
{
    // A creature takes precedence: it brings its own model, and mHandle is empty while it lives.
    if (cAnimatedCreature* creature = instance.mpCreature)
    {
        // The creature turns about the up axis as the standing model does.
        const float q[4] = {0, 0, std::sin(instance.mHeading * 0.5f), std::cos(instance.mHeading * 0.5f)};
        creature->SetPosition(instance.mPosition);
        creature->SetOrientation(q);
        // Only the shown bit changes and the other flags stay: hiding turns 0x5 into 0x4, showing
        // turns it back.
        const uint32_t flags = creature->GetFlagWord();
        creature->SetFlagWord(instance.mbVisible ? (flags | kCreatureModelShown) : (flags & ~kCreatureModelShown));
        return;
    }
    // With no model to place, the values simply wait in the instance until a later call applies
    // them.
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
    // The edited model is only checked for null. The instance stays empty until one of the show
    // calls gives it a drawable model.
    if (!mpWorld || !model)
        return kNoInstance;
    // Ids count up from 0 and are not reused on removal. When the counter reaches kNoInstance it
    // goes back to 0, so that value is not handed out.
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
        // Must come before the erase: the instance struct has no destructor that would release its
        // creature, model or handle.
        DestroyModel(*instance);
        mInstances.erase(id);
    }
}

bool cModelPreviewWorld::HasInstance(uint32_t id)
{
    return Find(id) != nullptr;
}

// Set up, an instance's animation is on: its creature, if it has one, plays once the animation
// object is on too. Its collision group and walk are kept only (the preview's creatures do not
// walk or show effects).
void cModelPreviewWorld::SetUpInstance(uint32_t id, uint32_t collisionGroup, bool walk)
{
    if (cInstance* instance = Find(id))
    {
        instance->mSettings.mCollisionGroup = collisionGroup;
        instance->mSettings.mbWalks = walk;
        instance->mSettings.mbAnimated = true;
        // Has no effect while the animation object is off or no creature is shown; Update tries
        // again on later frames.
        StartAnimation(*instance);
    }
}

void cModelPreviewWorld::SetInstanceAnimation(uint32_t id, bool on)
{
    cInstance* instance = Find(id);
    if (!instance)
        return;
    instance->mSettings.mbAnimated = on;
    // Its animation off, a creature that played one stands in its rest pose again: it is made
    // anew from its model.
    if (!on && instance->mpCreature && instance->mpCreatureModel && instance->mPlaying != 0)
    {
        // Copied by value, because the fallback below releases the model that the key is read
        // from.
        const Zo::ResourceKey key = instance->mpCreatureModel->GetResourceKey();
        // Remaking clears mPlaying but keeps mAskedFor, so switching the animation on again brings
        // back the list that was asked for.
        if (!MakeCreature(*instance))
        {
            StandAsModel(id, key);
            return;
        }
        // The new creature was made with position and heading but not with the visibility flag,
        // which is set here.
        ApplyPlacement(*instance);
    }
    StartAnimation(*instance);
}

bool cModelPreviewWorld::StandAsModel(uint32_t id, const Zo::ResourceKey& key)
{
    AppLog("editor: the preview's creature of model 0x%08x!0x%08x could not be made; it stands in its rest pose",
           key.mGroup, key.mInstance);
    // Clears the failed creature and its model data, so that the plain model takes over an empty
    // instance.
    if (cInstance* instance = Find(id))
        DestroyModel(*instance);
    return ShowInstanceModel(id, key.mInstance, key.mGroup);
}

bool cModelPreviewWorld::MakeCreature(cInstance& instance)
{
    // Only the creature is released. Its model data stays, as the new creature is made from it.
    if (instance.mpCreature)
        instance.mpCreature->Release();
    instance.mpCreature = nullptr;
    instance.mPlaying = 0;
    if (!mpAnimWorld || !instance.mpCreatureModel)
        return false;
    // A quaternion about z, in x, y, z, w order, uses half the angle: a heading of pi/2 gives
    // about (0, 0, 0.707, 0.707).
    const float q[4] = {0, 0, std::sin(instance.mHeading * 0.5f), std::cos(instance.mHeading * 0.5f)};
    instance.mpCreature = mpAnimWorld->CreateCreatureFromModel(instance.mpCreatureModel, 0, instance.mPosition, q, false);
    return instance.mpCreature != nullptr;
}

bool cModelPreviewWorld::IsAnimating(const cInstance& instance) const
{
    return instance.mpCreature && instance.mSettings.mbAnimated && mbAnimationObjectOn;
}

uint32_t cModelPreviewWorld::GetIdleAnimation() const
{
    const AnimListTable* lists = mpAnimations ? mpAnimations->GetAnimListTable() : nullptr;
    if (!lists)
        return 0;
    // The first match in the table's own order wins; 0 means that no list is marked idle.
    for (const auto& [id, entry] : *lists)
        if (entry.idle)
            return id;
    return 0;
}

void cModelPreviewWorld::StartAnimation(cInstance& instance)
{
    // Safe to call every frame: once a list plays, mPlaying is not 0 and the animation is not
    // restarted. If nothing could be played it stays 0 and the next call tries again.
    if (!IsAnimating(instance) || instance.mPlaying != 0)
        return;
    if (instance.mAskedFor != 0)
    {
        // PlayAnimation returns 0 when it cannot play the list. The idle list is then used, and
        // the one asked for is not tried again until mPlaying is cleared.
        if (instance.mpCreature->PlayAnimation(instance.mAskedFor, nullptr) != 0)
        {
            instance.mPlaying = instance.mAskedFor;
            return;
        }
        AppLog("editor: the preview's creature cannot play the animation 0x%08x asked for; it plays its idle one",
               instance.mAskedFor);
    }
    const uint32_t idle = GetIdleAnimation();
    if (idle != 0 && instance.mpCreature->PlayAnimation(idle, nullptr) != 0)
    {
        instance.mPlaying = idle;
        AppLog("editor: the preview's creature plays its idle animation 0x%08x", idle);
    }
}

bool cModelPreviewWorld::PlayInstanceAnimation(uint32_t id, uint32_t animationId)
{
    cInstance* instance = Find(id);
    if (!instance || !instance->mpCreature || animationId == 0)
        return false;
    // A refused list leaves mPlaying and mAskedFor as they were, so whatever played before is
    // still on record.
    if (instance->mpCreature->PlayAnimation(animationId, nullptr) == 0)
        return false;
    // Both are set: mPlaying keeps StartAnimation from putting the idle list over this one, and
    // mAskedFor lets it be played again after the creature is remade.
    instance->mPlaying = animationId;
    instance->mAskedFor = animationId;
    return true;
}

cAnimatedCreature* cModelPreviewWorld::GetInstanceCreature(uint32_t id)
{
    const cInstance* instance = Find(id);
    return instance ? instance->mpCreature : nullptr;
}

uint32_t cModelPreviewWorld::GetInstanceAnimation(uint32_t id)
{
    const cInstance* instance = Find(id);
    return instance ? instance->mPlaying : 0;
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
    // Stored even when nothing is shown yet; the show calls apply it to the model they make.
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
    // For a creature the bits come from its own model, since the instance holds no handle then.
    if (instance && instance->mpCreature)
        return instance->mpCreature->mModel ? instance->mpCreature->mModel->GetFlags() : 0;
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
        // Takes the walk setting given at set-up, so SetUpInstance has to run before this for the
        // instance to count as walking.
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
    // The old model goes before the new one is made, so on failure the instance shows nothing.
    DestroyModel(*instance);
    instance->mHandle = mpWorld->CreateModel(instanceId, group, 0);
    if (instance->mHandle == kNoModel)
        return false;
    ApplyPlacement(*instance);
    return true;
}

bool cModelPreviewWorld::ShowInstanceCreature(uint32_t id, uint32_t instanceId, uint32_t group,
                                              Skinner::cSkinPartData* rig)
{
    cInstance* instance = Find(id);
    if (!instance || !mpWorld)
        return false;
    // Without a rig or an animation world there is nothing to animate, so the plain model is
    // shown.
    if (!mpAnimWorld || !rig)
        return ShowInstanceModel(id, instanceId, group);
    // Has to run before the new model data is stored, or it would release that as well.
    DestroyModel(*instance);
    const Zo::ResourceKey key{instanceId, kCreatureKeyType, group};
    // The edited creature as the animation runtime reads it: a view over the rig records of the
    // preview's skin build under the preview model's key.
    instance->mpCreatureModel = new cBuiltCreatureModel(key, *rig);
    instance->mpCreatureModel->AddRef();
    if (!MakeCreature(*instance))
        return StandAsModel(id, key);
    // Placed before the animation starts, so that visibility is right from the first frame.
    ApplyPlacement(*instance);
    StartAnimation(*instance);
    return true;
}

void cModelPreviewWorld::Update(float elapsedMs)
{
    // Loads that went to the load queue finish here; the manager's frame moves the world on.
    if (mpWorld)
        mpWorld->PumpLoads();
    if (!mpAnimWorld)
        return;
    // The creatures move on while one of them animates; otherwise their poses are brought up to
    // date with their places without time passing.
    bool animating = false;
    for (auto& [id, instance] : mInstances)
    {
        // Picks up instances that became due since the last frame: switching the animation object
        // on only sets a flag and starts nothing itself.
        StartAnimation(instance);
        animating = animating || IsAnimating(instance);
    }
    // Milliseconds become seconds, so 16 gives 0.016. A negative, infinite or NaN time counts as 0
    // and cannot upset the poses.
    const float seconds = animating && elapsedMs > 0.0f && std::isfinite(elapsedMs) ? elapsedMs * 0.001f : 0.0f;
    mpAnimWorld->Update(seconds, nullptr);
}

void cModelPreviewWorld::Render(uint32_t flags, IViewer* const* viewers)
{
    // Draws nothing without a first viewer or while the table is empty.
    if (mpWorld && viewers && viewers[0] && !mInstances.empty())
        mpWorld->Render(flags, viewers, nullptr);
}
