/*
 * Keeps a model world in step with the simulator's objects by comparing the two once a frame.
 * Start must have found or made the world before Update does anything; Update then drops the
 * models of vanished handles, moves those whose placement changed and creates the ones still
 * lacking. Objects with equal boxes share one description, which stays registered until Stop. Stop
 * undoes all of it and may be followed by another Start.
 */
#include "client/game/LevelModels.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/AppLog.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstring>

namespace {

cModelWorldManager* ModelManager()
{
    return static_cast<cModelWorldManager*>(GetModelManager());
}

cPropertyManager* Properties()
{
    return dynamic_cast<cPropertyManager*>(GetPropertyManager());
}

// The object's local box; false when it has no extent.
bool LocalBox(const cGameObject& object, float box[6])
{
    if (!object.mNoun)
        return false;
    const Gameplay::cBox local = Gameplay::GetObjectLocalBox(object);
    box[0] = local.mMin.x, box[1] = local.mMin.y, box[2] = local.mMin.z;
    box[3] = local.mMax.x, box[4] = local.mMax.y, box[5] = local.mMax.z;
    // Extent along one axis is enough: a flat box of 4 by 4 by 0 still gets a model, a single
    // point does not.
    return box[3] > box[0] || box[4] > box[1] || box[5] > box[2];
}

// The order of the eight values is shared with Place, which reads the position from 0, the
// quaternion from 3 and the scale from 7; change both together. A scale of zero or less is taken
// as 1.
void PlacementOf(const cGameObject& object, float out[8])
{
    out[0] = object.mPosition.x, out[1] = object.mPosition.y, out[2] = object.mPosition.z;
    out[3] = object.mOrientation.x, out[4] = object.mOrientation.y, out[5] = object.mOrientation.z;
    out[6] = object.mOrientation.w;
    out[7] = object.mScale > 0.0f ? object.mScale : 1.0f;
}

void Place(ModelRecord& record, const float placement[8])
{
    Matrix3 rotation;
    QuaternionToMatrix3(rotation, placement + 3);
    record.transform.SetRotation(rotation);
    record.transform.SetScale(placement[7]);
    record.transform.SetPosition(placement);
}

} // namespace

cLevelModels::~cLevelModels()
{
    Stop();
}

bool cLevelModels::Start()
{
    // A second Start keeps the world already held, and with it the note of who made it.
    if (mWorld)
        return true;
    cModelWorldManager* manager = ModelManager();
    if (!manager)
    {
        AppLog("GameClient: the level's models: the model manager is absent, skipped");
        return false;
    }
    // One world under the game world's id: making another would take the id from the game
    // graphics' world, which would then be neither enabled nor updated.
    mWorld = manager->GetWorld(cModelWorldManager::kGameWorld);
    // Must be noted before the world is created, since mWorld is set afterwards either way. Stop
    // destroys the world only when this is true.
    mMadeWorld = !mWorld;
    if (mMadeWorld)
        mWorld = manager->CreateWorld(cModelWorldManager::kGameWorld, "GameWorld", false);
    if (!mWorld)
        return false;
    mWorld->SetEnabled(true);
    mWorld->SetPickable(true);
    manager->SetActiveWorld(mWorld);
    AppLog("GameClient: the level's objects go into the game world's model world (%s)",
           mMadeWorld ? "made" : "the game graphics' own");
    return true;
}

uint32_t cLevelModels::DescriptionOf(const float box[6])
{
    // The six floats are compared exactly, so boxes that differ in the last bit get descriptions
    // of their own.
    const BoxKey key{box[0], box[1], box[2], box[3], box[4], box[5]};
    if (auto found = mDescriptions.find(key); found != mDescriptions.end())
        return found->second;
    cPropertyManager* properties = Properties();
    if (!properties)
        return 0;
    // Numbers start at 1 because 0 reports failure. Entries are removed only all together in Stop,
    // so the size plus one is always unused: with two boxes known, the next gets 3.
    const uint32_t instance = uint32_t(mDescriptions.size()) + 1;
    auto* description = new cPropertyList;
    description->AddRef();
    ZoVariant bounds;
    bounds.Assign(kVariantTypeBBox, 0, box, sizeof(float) * 6, 1);
    description->SetProperty(cModelWorld::kDescriptionBoundsProperty, bounds);
    properties->SetPropertyList(description, instance, kDescriptionGroup);
    description->Release();
    mDescriptions.emplace(key, instance);
    return instance;
}

void cLevelModels::Update(const cGameSimulator& simulator)
{
    if (!mWorld)
        return;
    // Objects gone take their models with them.
    for (auto it = mModels.begin(); it != mModels.end();)
    {
        if (simulator.FindObject(it->first))
        {
            ++it;
            continue;
        }
        mWorld->DestroyModel(it->second.mModel, false);
        // Erasing gives the next valid iterator; stepping the erased one would be undefined.
        it = mModels.erase(it);
    }
    cObjectPoolT& pool = const_cast<cGameSimulator&>(simulator).GetObjectPool();
    int32_t index = 0;
    while (void* slot = pool.Next(index))
    {
        const cGameObject& object = *static_cast<const cGameObject*>(slot);
        float placement[8];
        PlacementOf(object, placement);
        auto found = mModels.find(object.mHandle);
        if (found != mModels.end())
        {
            // The bytes are compared with those last placed, so an object at rest costs no write
            // to its model. The stored copy is renewed only after the model was really moved; if
            // the record isn't found, the move is tried again next frame.
            if (std::memcmp(placement, found->second.mPlacement, sizeof placement) != 0)
                if (ModelRecord* record = mWorld->GetModel(found->second.mModel))
                {
                    Place(*record, placement);
                    std::memcpy(found->second.mPlacement, placement, sizeof placement);
                }
            continue;
        }
        float box[6];
        // An object without a noun or an extent ends with description 0 and no model. Nothing is
        // remembered about it, so it is tried again every frame and gets its model once it has a
        // box.
        const uint32_t description = LocalBox(object, box) ? DescriptionOf(box) : 0;
        const ModelHandle model = description ? mWorld->CreateModel(description, kDescriptionGroup, 0) : kNoModel;
        ModelRecord* record = model != kNoModel ? mWorld->GetModel(model) : nullptr;
        if (!record)
            continue;
        Place(*record, placement);
        // The entry is made last, so every model listed in mModels had a record and was placed
        // once.
        cPlaced& placed = mModels[object.mHandle];
        placed.mModel = model;
        std::memcpy(placed.mPlacement, placement, sizeof placement);
    }
}

// Models go first, while their world still exists, and the descriptions they were made from go
// last. Without a world there is nothing to undo, so a repeated call, such as the destructor's
// after an explicit Stop, returns at once.
void cLevelModels::Stop()
{
    if (!mWorld)
        return;
    for (const auto& [object, placed] : mModels)
        mWorld->DestroyModel(placed.mModel, false);
    mModels.clear();
    if (cModelWorldManager* manager = ModelManager())
    {
        // Another world may have been made active since Start; it is left alone.
        if (manager->GetActiveWorld() == mWorld)
            manager->SetActiveWorld(nullptr);
        if (mMadeWorld && manager->GetWorld(cModelWorldManager::kGameWorld) == mWorld)
            manager->DestroyWorld(cModelWorldManager::kGameWorld);
    }
    mWorld = nullptr;
    mMadeWorld = false;
    if (cPropertyManager* properties = Properties())
        for (const auto& [box, instance] : mDescriptions)
            properties->SetPropertyList(nullptr, instance, kDescriptionGroup);
    // Emptying the map also restarts the numbering at 1, which is why the registered lists are
    // cleared just before.
    mDescriptions.clear();
}

ModelHandle cLevelModels::FindModel(uint32_t object) const
{
    auto found = mModels.find(object);
    return found == mModels.end() ? kNoModel : found->second.mModel;
}

// Searches all the models one by one, as the map is keyed by object. Zero means no object has this
// model, and kNoModel gives zero too because it is never stored.
uint32_t cLevelModels::FindObject(ModelHandle model) const
{
    for (const auto& [object, placed] : mModels)
        if (placed.mModel == model)
            return object;
    return 0;
}
