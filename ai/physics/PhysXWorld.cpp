/*
 * Runs one simulator's physics scene and keeps it in step with the game objects. Init takes a
 * share of the SDK, makes the scene and its ground box, and installs the trigger report; Shutdown
 * undoes this in an order that keeps the SDK alive until the end. Depending on the mode, Update
 * pushes object poses into kinematic actors, steps the scene and copies the results back, or only
 * moves actors to their objects. Trigger shapes live in a list indexed by handle, and their
 * contacts reach game code through the entries each was made with.
 */
#include "ai/physics/PhysXWorld.h"

#include "ai/physics/IPhysicsWorld.h"
#include "ai/physics/PhysXObjectData.h"
#include "ai/physics/PhysXResource.h"
#include "ai/physics/PhysXSDKHolder.h"
#include "ai/physics/PhysXWorldMaths.h"
#include "app/resources/ResourceManager.h"
#include "compat/physx/PhysicsSDK.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TarnAStarSystem.h"
#include "simulator/core/TrundleSystems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OV {

// The actor's user data points at this record, so it must stay at one address and outlive the
// actor. The entries table is kept by pointer and must outlive both.
struct cPhysXWorld::TriggerShape
{
    compat::physx::Actor* actor = nullptr;
    uint32_t userValue = 0;
    uint32_t contactFlags = 0;
    const cTriggerContactEntries* entries = nullptr;
};

// Sends a scene's trigger contacts to the entries of the trigger shapes; a contact whose
// other actor belongs to no game object, or whose trigger is no trigger shape, is ignored.
class cPhysXWorld::TriggerReport final : public compat::physx::ITriggerReport
{
public:
    void OnTrigger(compat::physx::Actor* trigger, compat::physx::Actor* other, uint32_t status) override
    {
        // User data means two things here: on a trigger actor it is a TriggerShape, on other
        // actors a game object. Swapping the two arguments would cast to the wrong type.
        const auto* shape = reinterpret_cast<const TriggerShape*>(trigger->userData);
        auto* object = reinterpret_cast<cGameObject*>(other->userData);
        if (shape == nullptr || object == nullptr || shape->entries == nullptr)
            return;
        // Contact flags and status share their bits, so one mask picks the events. With flags 3
        // (enter and exit), a stay contact leaves 0 and no entry runs.
        const uint32_t asked = status & shape->contactFlags;
        if ((asked & compat::physx::kStatusEnter) && shape->entries->mEnter)
            shape->entries->mEnter(shape->userValue, object);
        if ((asked & compat::physx::kStatusLeave) && shape->entries->mExit)
            shape->entries->mExit(shape->userValue, object);
        if ((asked & compat::physx::kStatusStay) && shape->entries->mStay)
            shape->entries->mStay(shape->userValue, object);
    }
};

namespace {

// The actor's shape: the description's sizes grown by s, half the skin width.
compat::physx::ShapeDesc TriggerShapeOf(const cTriggerShapeDesc& desc, float s)
{
    compat::physx::ShapeDesc shape;
    switch (desc.mShape)
    {
    case cTriggerShapeDesc::kSphere:
        shape.type = compat::physx::ShapeType::Sphere;
        shape.radius = s + desc.mExtents[0];
        break;
    case cTriggerShapeDesc::kCapsule:
        shape.type = compat::physx::ShapeType::Capsule;
        shape.radius = s + desc.mExtents[0];
        shape.height = s + desc.mExtents[1];
        break;
    // Any shape value other than sphere or capsule is built as a box.
    default:
        shape.type = compat::physx::ShapeType::Box;
        shape.halfExtents = {s + desc.mExtents[0], s + desc.mExtents[1], s + desc.mExtents[2]};
        break;
    }
    return shape;
}

} // namespace

// Builds a trigger actor and returns its handle, which is its place in the list plus one. It
// returns 0 when there is no scene, no contact is asked for or the actor cannot be made, so
// callers must be ready for 0.
uint32_t cPhysXWorld::CreateTriggerShape(const cTriggerShapeDesc& desc)
{
    // A shape that asks for no report would never tell anyone anything: refused.
    if (mScene == nullptr || desc.mContactFlags == 0)
        return 0;
    // The record is allocated on its own so that its address, stored in the actor, survives growth
    // of the list.
    auto trigger = std::make_unique<TriggerShape>();
    trigger->userValue = desc.mUserValue;
    trigger->contactFlags = desc.mContactFlags;
    trigger->entries = desc.mEntries;
    compat::physx::ActorDesc actor;
    compat::physx::ShapeDesc shape = TriggerShapeOf(desc, mHalfSkinWidth);
    // Every report is asked for; the contact flags choose the entries.
    shape.triggerFlags = compat::physx::kTriggerEnable;
    actor.shapes.push_back(shape);
    // A kinematic trigger follows its owner (MoveTriggerShape); a static one stays where it is made.
    actor.hasBody = desc.mKinematic;
    if (desc.mKinematic)
        actor.bodyFlags = compat::physx::kBodyKinematicTrigger;
    actor.position = {desc.mCentre[0], desc.mCentre[1], desc.mCentre[2]};
    // A capsule stands along +z whatever the orientation.
    if (desc.mShape != cTriggerShapeDesc::kCapsule)
        actor.rotation = {desc.mOrientation[0], desc.mOrientation[1], desc.mOrientation[2], desc.mOrientation[3]};
    // Group 2 is what mask bit 1 << 2 = 4 selects in the queries for trigger volumes.
    actor.group = 2;
    actor.userData = reinterpret_cast<uintptr_t>(trigger.get());
    trigger->actor = mScene->CreateActor(actor);
    if (trigger->actor == nullptr)
        return 0;
    // Spheres and boxes announce the combatants they start over at once, and only then; the
    // other objects inside enter by the next report.
    if (desc.mShape != cTriggerShapeDesc::kCapsule)
    {
        // The seeding mask must name the same group that RunTriggerOverlap queries, here 1 << 3 =
        // 8, for the two calls to cover the same combatants.
        mScene->SeedTrigger(trigger->actor, 1u << 3);
        // Enter entries run here before the caller has the handle, so an entry cannot rely on
        // knowing it yet.
        RunTriggerOverlap(desc);
    }
    mTriggers.push_back(std::move(trigger));
    return uint32_t(mTriggers.size());
}

// Unknown, zero and already removed handles are ignored. The slot is emptied but not erased: with
// handles 1, 2 and 3, removing 2 leaves 3 valid, and the next shape gets 4.
void cPhysXWorld::RemoveTriggerShape(uint32_t shape)
{
    if (shape == 0 || shape > mTriggers.size() || mTriggers[shape - 1] == nullptr)
        return;
    // The actor goes first because its user data points into the record freed below.
    if (mScene != nullptr)
        mScene->ReleaseActor(mTriggers[shape - 1]->actor);
    mTriggers[shape - 1].reset();
}

void cPhysXWorld::MoveTriggerShape(uint32_t shape, const float centre[3], const float orientation[4])
{
    if (shape == 0 || shape > mTriggers.size() || mTriggers[shape - 1] == nullptr)
        return;
    mTriggers[shape - 1]->actor->MoveGlobalPose({centre[0], centre[1], centre[2]},
                                               {orientation[0], orientation[1], orientation[2], orientation[3]});
}

// Queries the scene directly and runs the enter entry at once, without waiting for a step. It
// tests the sizes as described, without the half skin width that the actor's shape is grown by,
// and ignores the contact flags.
void cPhysXWorld::RunTriggerOverlap(const cTriggerShapeDesc& desc)
{
    if (mScene == nullptr || desc.mEntries == nullptr || desc.mEntries->mEnter == nullptr ||
        desc.mShape == cTriggerShapeDesc::kCapsule)
        return;
    constexpr uint32_t kCapacity = 256;
    compat::physx::Actor* found[kCapacity];
    const compat::physx::Vec3 centre{desc.mCentre[0], desc.mCentre[1], desc.mCentre[2]};
    // Only combatants (group 3) are announced.
    const uint32_t mask = 1u << 3;
    const uint32_t total =
        desc.mShape == cTriggerShapeDesc::kSphere
            ? mScene->OverlapSphere(centre, desc.mExtents[0], mask, found, kCapacity)
            : mScene->OverlapBox(centre, {desc.mExtents[0], desc.mExtents[1], desc.mExtents[2]},
                                 {desc.mOrientation[0], desc.mOrientation[1], desc.mOrientation[2],
                                  desc.mOrientation[3]},
                                 mask, found, kCapacity);
    // The total is clamped to the buffer, so at most 256 combatants are announced in one call.
    for (uint32_t i = 0; i < std::min(total, kCapacity); ++i)
        if (auto* object = reinterpret_cast<cGameObject*>(found[i]->userData))
            desc.mEntries->mEnter(desc.mUserValue, object);
}

// The trigger check must come before the cast, since other actors carry a game object in their
// user data. A result of 0 can mean no trigger or a user value of 0.
uint32_t cPhysXWorld::TriggerValueOf(const compat::physx::Actor* actor) const
{
    if (actor == nullptr || !actor->IsTrigger())
        return 0;
    const auto* shape = reinterpret_cast<const TriggerShape*>(actor->userData);
    return shape != nullptr ? shape->userValue : 0;
}

// Runs the exit entry directly for one object, outside the scene's reports. Unlike OnTrigger it
// does not look at the contact flags, so the entry runs even for a shape that did not ask for
// exits.
void cPhysXWorld::LeaveTriggerShape(compat::physx::Actor* actor, cGameObject& object)
{
    if (actor == nullptr || !actor->IsTrigger())
        return;
    const auto* shape = reinterpret_cast<const TriggerShape*>(actor->userData);
    if (shape != nullptr && shape->entries != nullptr && shape->entries->mExit != nullptr)
        shape->entries->mExit(shape->userValue, &object);
}

// Constructor and destructor are defined here because the trigger types the world owns are
// complete only in this file.
cPhysXWorld::cPhysXWorld() = default;

cPhysXWorld::~cPhysXWorld()
{
    if (mInitialised)
        Shutdown();
}

void cPhysXWorld::Init(bool client)
{
    // A tuned size of 0 or less falls back to the default.
    const float tuned = Gameplay::GetTuningFloat(Gameplay::Tuning::kWorldHalfSize);
    Init(client, tuned > 0.0f ? tuned : kDefaultWorldHalfSize);
}

void cPhysXWorld::Init(bool, float worldHalfSize)
{
    mWorldHalfSize = worldHalfSize;
    // A simulator initialises its world with its own systems current: their storage holds the
    // records of this world's objects, whichever simulator is current later.
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    // The storage is remembered only when the current systems name this world as theirs. Otherwise
    // it stays null and RecordPool asks whichever simulator is current at the time of the call.
    mStorage = systems != nullptr && systems->mPhysXWorld == this ? systems->mComponentStorage : nullptr;
    cPhysXSDKHolder::Acquire();
    // Set before the scene is tried, so that Shutdown gives back the SDK share even when no scene
    // could be made.
    mInitialised = true;
    compat::physx::PhysicsSDK* sdk = cPhysXSDKHolder::GetSDK();
    compat::physx::SceneDesc desc;
    desc.gravity = {0.0f, 0.0f, mGravity};
    if (sdk != nullptr)
    {
        sdk->SetParameter(compat::physx::kParam70, 0.0f);
        mScene = sdk->CreateScene(desc);
    }
    if (mScene == nullptr)
    {
        if (!mFailureLogged)
            std::fprintf(stderr, "Physics: no physics scene; this simulator runs without physics\n");
        mFailureLogged = true;
        // Without a scene the world still counts as initialised; Update and the trigger methods
        // test mScene and do nothing.
        return;
    }
    if (ResourceManager* manager = ResourceManager::Get())
    {
        mFactory = new cPhysXResourceFactory();
        // This is the world's own reference, dropped in Shutdown after the factory is
        // unregistered.
        mFactory->AddRef();
        manager->RegisterFactory(true, mFactory, 0);
    }
    mDynamicMaterial = mScene->CreateMaterial(compat::physx::MaterialDesc{0.2f, 0.8f, 0.5f});
    mSelfPoweredMaterial = mScene->CreateMaterial(compat::physx::MaterialDesc{0.0f, 0.5f, 0.5f});
    // Kept for sizing: trigger shapes and the boxes of TeleportPass are grown by it.
    mHalfSkinWidth = sdk->GetParameter(compat::physx::kParamSkinWidth) * 0.5f;

    compat::physx::ActorDesc ground;
    compat::physx::ShapeDesc box;
    box.type = compat::physx::ShapeType::Box;
    box.halfExtents = {worldHalfSize, worldHalfSize, 5.0f};
    ground.shapes.push_back(box);
    // The box is 5 units deep each way, so centring it at z = -5 puts its top at -5 + 5 = 0, the
    // ground plane.
    ground.position = {0.0f, 0.0f, -5.0f};
    ground.group = 1;
    mGroundBox = mScene->CreateActor(ground);
    mTriggerReport = std::make_unique<TriggerReport>();
    // The scene is given a plain pointer, so the report must live as long as the scene can send
    // contacts.
    mScene->SetTriggerReport(mTriggerReport.get());
}

void cPhysXWorld::Shutdown()
{
    // This makes a second call harmless: the SDK share must be given back once per Init.
    if (!mInitialised)
        return;
    if (mScene != nullptr && mGroundBox != nullptr)
        mScene->ReleaseActor(mGroundBox);
    mGroundBox = nullptr;
    ReleaseLevelPhysics();
    // Runs while the scene still exists, so each trigger's actor is released before its record.
    // The list is cleared afterwards, which makes all old handles invalid.
    for (uint32_t handle = 1; handle <= mTriggers.size(); ++handle)
        RemoveTriggerShape(handle);
    mTriggers.clear();
    if (mFactory != nullptr)
    {
        if (ResourceManager* manager = ResourceManager::Get())
            manager->RegisterFactory(false, mFactory, 0);
        mFactory->Release();
        mFactory = nullptr;
    }
    if (mScene != nullptr && cPhysXSDKHolder::GetSDK() != nullptr)
        cPhysXSDKHolder::GetSDK()->ReleaseScene(mScene);
    mScene = nullptr;
    // The scaled hulls go after the scene, whose actors may still use them, and before the SDK
    // share is given back, since that can destroy the SDK needed to release them.
    for (const ScaledMesh& scaled : mScaledHulls)
        if (scaled.mesh != nullptr && cPhysXSDKHolder::GetSDK() != nullptr)
            cPhysXSDKHolder::GetSDK()->ReleaseMesh(scaled.mesh);
    mScaledHulls.clear();
    cPhysXSDKHolder::Release();
    mInitialised = false;
}

void cPhysXWorld::Update()
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // With no current simulator the step is 0 seconds.
    Update(simulator != nullptr ? simulator->GetTimeSeconds() : 0.0f);
}

// Finds the pool of physics records, preferring the storage remembered by Init so that a world
// keeps working on its own objects when another simulator is current. May return null, which
// ForEachRecord accepts.
cComponentPool* cPhysXWorld::RecordPool() const
{
    if (mStorage != nullptr)
        return cComponentPool::In(*mStorage, kPhysXObjectDataTypeId);
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator != nullptr ? cComponentPool::In(simulator->GetComponentStorage(), kPhysXObjectDataTypeId)
                                : nullptr;
}

namespace {

// The records of a pool, in pool order.
template <class Fn>
void ForEachRecord(cComponentPool* pool, Fn&& fn)
{
    if (pool == nullptr)
        return;
    int32_t index = 0;
    while (void* record = pool->Next(index))
        fn(*static_cast<cPhysXObjectData*>(record));
}

} // namespace

// Mode 0 moves kinematic actors to their objects, steps the scene and copies the other actors'
// poses back. Mode 1 only places actors and never steps, so no trigger contacts come from it. Any
// other mode steps the scene without touching the objects.
void cPhysXWorld::Update(float dt)
{
    if (mScene == nullptr)
        return;
    if (mMode == 0)
        ForEachRecord(RecordPool(), [this](cPhysXObjectData& data) { FollowPass(data); });
    else if (mMode == 1)
        ForEachRecord(RecordPool(), [this](cPhysXObjectData& data) { TeleportPass(data); });
    if (mMode == 1)
        return;
    mScene->Simulate(dt);
    mScene->FlushStream();
    // Waits for the step to finish; CopyBackPass must not read poses before that.
    mScene->FetchResults(true);
    if (mMode == 0)
        ForEachRecord(RecordPool(), [this](cPhysXObjectData& data) { CopyBackPass(data); });
}

namespace {

// Box shapes of the actor take the half extents when theirs differ.
void ResizeBoxes(compat::physx::Actor& actor, const compat::physx::Vec3& half)
{
    const std::vector<compat::physx::ShapeDesc>& shapes = actor.GetShapes();
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].type == compat::physx::ShapeType::Box &&
            (shapes[i].halfExtents.x != half.x || shapes[i].halfExtents.y != half.y ||
             shapes[i].halfExtents.z != half.z))
            actor.SetBoxHalfExtents(i, half);
}

compat::physx::Vec3 HalfSize(const cGameObject& object, float grow)
{
    const cOVVector3 size = Gameplay::GetObjectDimensions(object);
    return {size.x * 0.5f + grow, size.y * 0.5f + grow, size.z * 0.5f + grow};
}

} // namespace

// Before a step, drives a kinematic actor to its object's pose, so the object leads. Fixed objects
// are left where they are, and self-powered ones are skipped because CopyBackPass takes their pose
// from the actor.
void cPhysXWorld::FollowPass(cPhysXObjectData& data)
{
    if (data.mObject == nullptr || data.mActor == nullptr || !data.mActor->IsKinematic())
        return;
    cGameObject& object = *data.mObject;
    tAssetReader<Noun> noun(object.mNoun);
    if (noun.Get() != nullptr && (noun.Get()->mIsFixed || noun.Get()->mIsSelfPowered))
        return;
    ResizeBoxes(*data.mActor, HalfSize(object, 0.0f));
    // The actor's origin is the centre of the object's bounds, not the object's position, so the
    // box centre is what gets passed.
    data.mActor->MoveGlobalPose(PhysXMaths::Vec(Gameplay::GetObjectBoxCentre(object)),
                                PhysXMaths::Quat(object.mOrientation));
}

// Places the actor directly at the object's pose, kinematic or not, since no step will carry it
// there. Path finding is told only when something really moved.
void cPhysXWorld::TeleportPass(cPhysXObjectData& data)
{
    if (data.mObject == nullptr || data.mActor == nullptr)
        return;
    cGameObject& object = *data.mObject;
    tAssetReader<Noun> noun(object.mNoun);
    if (noun.Get() != nullptr &&
        (noun.Get()->mIsSelfPowered || noun.Get()->mNounType == kNounType_LevelshopObject))
        return;
    compat::physx::Actor& actor = *data.mActor;
    ResizeBoxes(actor, HalfSize(object, mHalfSkinWidth));
    bool moved = false;
    const compat::physx::Quat q = actor.GetGlobalOrientation();
    const cOVQuaternion& o = object.mOrientation;
    // Both distances are squared sums over the four components. With q = (0, 0, 0, 1) and o = (0,
    // 0, 0, -1) the difference is 4 but the sum is 0, so the actor is rightly left alone.
    const float difference = (q.x - o.x) * (q.x - o.x) + (q.y - o.y) * (q.y - o.y) + (q.z - o.z) * (q.z - o.z) +
                             (q.w - o.w) * (q.w - o.w);
    const float sum = (q.x + o.x) * (q.x + o.x) + (q.y + o.y) * (q.y + o.y) + (q.z + o.z) * (q.z + o.z) +
                      (q.w + o.w) * (q.w + o.w);
    if (difference > PhysXMaths::kMoveEpsilon && sum > PhysXMaths::kMoveEpsilon) // q and -q are one rotation
    {
        actor.SetGlobalOrientation(PhysXMaths::Quat(o));
        moved = true;
    }
    const compat::physx::Vec3 centre = PhysXMaths::Vec(Gameplay::GetObjectBoxCentre(object));
    // The squared distance is compared, so the epsilon here is in squared units.
    if (Vector3DistanceSquared(actor.GetGlobalPosition(), centre) > PhysXMaths::kMoveEpsilon)
    {
        actor.SetGlobalPosition(centre);
        moved = true;
    }
    if (moved)
        if (cGameSimulator* simulator = cGameSimulator::GetCurrent())
            if (cTarnAStarSystem* astar = simulator->GetAStarSystem())
                astar->NotifyObjectMoved(object, &object.mPosition.x, &object.mOrientation.x);
}

// After a step, writes the actor's pose back to the object. Fixed objects never take it, and
// kinematic actors only when the object is self-powered, so this does not undo what FollowPass
// set.
void cPhysXWorld::CopyBackPass(cPhysXObjectData& data)
{
    if (data.mObject == nullptr || data.mActor == nullptr)
        return;
    cGameObject& object = *data.mObject;
    tAssetReader<Noun> noun(object.mNoun);
    const bool selfPowered = noun.Get() != nullptr && noun.Get()->mIsSelfPowered;
    if (noun.Get() != nullptr && noun.Get()->mIsFixed)
        return;
    compat::physx::Actor& actor = *data.mActor;
    if (!selfPowered && actor.IsKinematic())
        return;
    // Saved by value before the changes below, because path finding is told the pose the object
    // had.
    const cOVVector3 oldPosition = object.mPosition;
    const cOVQuaternion oldOrientation = object.mOrientation;
    bool changed = false;
    const compat::physx::Quat q = actor.GetGlobalOrientation();
    const cOVQuaternion& o = object.mOrientation;
    const float difference = (q.x - o.x) * (q.x - o.x) + (q.y - o.y) * (q.y - o.y) + (q.z - o.z) * (q.z - o.z) +
                             (q.w - o.w) * (q.w - o.w);
    // Self-powered objects take any change of rotation, however small; others must pass the
    // epsilon, which keeps tiny jitter out of the object.
    const bool turned = selfPowered ? (q.x != o.x || q.y != o.y || q.z != o.z || q.w != o.w)
                                    : difference > PhysXMaths::kMoveEpsilon;
    // Position first, against the bounds centre of the rotation the object had.
    const cOVVector3 centre = Gameplay::GetObjectBoxCentre(object);
    const compat::physx::Vec3 p = actor.GetGlobalPosition();
    if (Vector3DistanceSquared(p, PhysXMaths::Vec(centre)) > PhysXMaths::kMoveEpsilon)
    {
        // The move is applied as an offset because the actor tracks the bounds centre. With the
        // position at z = 0, the centre at 1 and the actor at 1.5, the object rises by 0.5 and
        // keeps its distance to its centre.
        object.mPosition.x += p.x - centre.x;
        object.mPosition.y += p.y - centre.y;
        object.mPosition.z += p.z - centre.z;
        changed = true;
    }
    if (turned)
    {
        object.mOrientation = cOVQuaternion{q.x, q.y, q.z, q.w};
        changed = true;
    }
    if (changed)
        if (cGameSimulator* simulator = cGameSimulator::GetCurrent())
            if (cTarnAStarSystem* astar = simulator->GetAStarSystem())
                astar->NotifyObjectMoved(object, &oldPosition.x, &oldOrientation.x);
}

// Does nothing without an SDK or when a debugger is already connected, so it can be called
// repeatedly.
void cPhysXWorld::ConnectRemoteDebugger()
{
    if (compat::physx::PhysicsSDK* sdk = cPhysXSDKHolder::GetSDK())
        if (!sdk->IsRemoteDebuggerConnected())
            sdk->ConnectRemoteDebugger("localhost", 5425, 0xffffffffu);
}

// The caches belong to the whole program, so this also affects the other worlds, not just this
// one.
void cPhysXWorld::ClearMeshCaches() { cPhysXSDKHolder::ClearMeshCaches(); }

} // namespace OV
