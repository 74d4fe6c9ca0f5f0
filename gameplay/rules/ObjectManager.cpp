/*
 * Builds and tears down the game objects of one simulator on top of a pool reached through
 * callbacks. A create request fills the object's plain fields first, then the created steps attach
 * components, then the game world takes the object; destruction runs its own step table, leaves
 * the world and returns the slot. The marker overload only translates a level marker into such a
 * request. Both tables are per-manager data that can be changed by step name, so the order of
 * their entries is the order of construction and teardown. Loot given to players arrives through a
 * static receiver that finds the manager from the current simulator.
 */
#include "gameplay/rules/ObjectManager.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "app/kernel/ObjectPool.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/IGameWorld.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/LootComponent.h"
#include "gameplay/rules/LootCurves.h"
#include "gameplay/rules/ComponentFieldHashes.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/Pickups.h"
#include "gameplay/rules/Projectiles.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/Interactable.h"
#include "simulator/components/RotationMath.h"
#include "simulator/components/TriggerComponent.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/AgentBlackboardComponent.h"
#include "simulator/core/ComponentRegistration.h"
#include "simulator/core/Attachments.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "ai/physics/IPhysicsWorld.h"
#include "simulator/core/TarnAStarSystem.h"

#include <utility>

namespace Gameplay {

namespace {

// True when at least one of the three slots is set; a null noun gives false, so callers need no
// test of their own.
bool HasClassOrAi(const OV::Noun* noun)
{
    return noun && (noun->mPlayerClassData || noun->mNpcClassData || noun->mAiDefinition);
}

// An unset slot gives null, which CreateObject accepts as an object without a noun.
OV::cAsset* AssetOfSlot(const OV::AssetSlot& slot)
{
    return slot ? OV::AssetCatalog::AssetAt(slot.Offset()) : nullptr;
}

// The steps that exist today; the others are filled by the components' own code.
std::vector<cObjectStep> DefaultCreatedSteps()
{
    using namespace ObjectStep;
    // An entry with {} holds its place in the order and does nothing until SetStep fills it. Keep
    // such entries: SetStep only replaces existing names and returns false for one that is not in
    // the table.
    return {
        {kBlackboard,
         [](cObjectStepContext& c) {
             if (HasClassOrAi(c.mNoun))
                 AddAgentBlackboard(c.mObject);
         }},
        {kAbilityContainer, {}},
        {kBehaviorTree, {}},
        {kLuaThread, {}},
        {kAttributes,
         [](cObjectStepContext& c) {
             if (!c.mNoun)
                 return;
             // A projectile gets attribute data by its kind alone, with no class needed. Other
             // nouns get it only through a player or NPC class, so an object with just an AI
             // definition has a blackboard but no attribute data from this step.
             if (c.mNoun->mNounType == OV::kNounType_Projectile)
                 CreateAttributeData(c.mObject);
             if (c.mNoun->mPlayerClassData || c.mNoun->mNpcClassData) {
                 // Both class assets are on the object before CreateAttributeData runs. A noun
                 // with only one of the classes leaves the other pointer null.
                 c.mObject.mPlayerClass = AssetOfSlot(c.mNoun->mPlayerClassData);
                 c.mObject.mNpcClass = AssetOfSlot(c.mNoun->mNpcClassData);
                 CreateAttributeData(c.mObject);
             }
         }},
        {kBrain, {}},
        {kCombatData, [](cObjectStepContext& c) { CreateCombatantData(c.mObject, c.mMarker); }},
        {kDoorsAndTeleporters, [](cObjectStepContext& c) { InitInteractable(c.mObject); }},
        {kLoot, [](cObjectStepContext& c) { AttachLootData(c.mObject); }},
        {kTriggerVolume,
         [](cObjectStepContext& c) {
             if (c.mManager.GetSimulator())
                 CreateNounTriggerVolume(c.mObject);
         }},
        {kRegisteredComponents,
         [](cObjectStepContext& c) {
             if (cGameSimulator* simulator = c.mManager.GetSimulator())
                 ComponentRegistry::OnObjectCreated(simulator->GetComponentStorage(), c.mObject, c.mMarker);
         }},
        {kLifetime,
         [](cObjectStepContext& c) {
             cGameSimulator* simulator = c.mManager.GetSimulator();
             // With a noun lifetime of 0, no noun or no simulator, the expiry time stays as
             // CreateObject left it. The clock is the simulator's, so the result can be compared
             // with GetTimeMs64.
             if (c.mNoun && c.mNoun->mLifetime != 0.0f && simulator)
                 c.mObject.mExpiryTimeMs = ExpiryTimeMs(simulator->GetTimeMs64(), c.mNoun->mLifetime);
         }},
    };
}

std::vector<cObjectStep> DefaultDestroyedSteps()
{
    using namespace ObjectStep;
    // The order matters here. Combat data is built after the attributes and released before them,
    // and the blackboard, built first, outlives both. The object is flagged and its event queued
    // while those components are still attached, so a step inserted after them must not expect to
    // find them.
    return {
        {kTriggerVolume,
         [](cObjectStepContext& c) {
             if (cTriggerVolume* volume = c.mObject.mTriggerVolume) {
                 // The volume is destroyed by handle and the pointer cleared at once, so later
                 // steps see an object without a volume.
                 DestroyTriggerVolume(volume->mHandle);
                 c.mObject.mTriggerVolume = nullptr;
             }
         }},
        {kLoot, [](cObjectStepContext& c) { RemoveLootData(c.mObject); }},
        {kDoorsAndTeleporters, [](cObjectStepContext& c) { ShutdownInteractable(c.mObject); }},
        {kAttachment,
         [](cObjectStepContext& c) {
             if (c.mObject.mAttachment)
                 DestroyAttachment(c.mObject.mAttachment->mHandle);
         }},
        {kBeingDestroyed,
         [](cObjectStepContext& c) {
             // From here on DestroyObject returns early for this object, so a later step that asks
             // for its destruction again does not restart the table.
             c.mObject.mBeingDestroyed = true;
             c.mObject.mPendingDestroy = true;
         }},
        {kObjectGoing,
         [](cObjectStepContext& c) {
             if (cGameSimulator* simulator = c.mManager.GetSimulator())
                 simulator->QueueObjectDestroyedEvent(c.mObject);
         }},
        {kAbilityInstances, {}},
        {kBehaviorReset, {}},
        {kRegisteredComponents,
         [](cObjectStepContext& c) {
             if (cGameSimulator* simulator = c.mManager.GetSimulator())
                 ComponentRegistry::OnObjectDestroyed(simulator->GetComponentStorage(), c.mObject);
         }},
        {kCombatData, [](cObjectStepContext& c) { ReleaseCombatantData(c.mObject); }},
        {kAttributes, [](cObjectStepContext& c) { DestroyAttributeData(c.mObject); }},
        {kBrain, {}},
        {kBlackboard, [](cObjectStepContext& c) { RemoveAgentBlackboard(c.mObject); }},
        {kLuaThread, {}},
        {kBehaviorTreeData, {}},
        {kLocomotion, [](cObjectStepContext& c) { cLocomotionData::RemoveFromObject(&c.mObject); }},
        {kPhysicsAndNavigation,
         [](cObjectStepContext& c) {
             // Physics and navigation are reached through the simulator; without one there is
             // nothing to unregister from. Either system may also be absent by itself, so each is
             // tested separately.
             cGameSimulator* simulator = c.mManager.GetSimulator();
             if (!simulator)
                 return;
             if (IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(simulator))
                 physics->RemoveObject(c.mObject);
             if (cTarnAStarSystem* astar = simulator->GetAStarSystem())
                 astar->NotifyCollisionRemoved(c.mObject);
         }},
        {kAttributeSnapshot, [](cObjectStepContext& c) { ReleaseObjectAttributeSnapshot(c.mObject); }},
    };
}

} // namespace

void QuaternionFromDegrees(float outQuaternion[4], float xDegrees, float yDegrees, float zDegrees)
{
    ::EulerDegreesToQuaternion(outQuaternion, xDegrees, yDegrees, zDegrees);
}

// Works in double and saturates instead of wrapping. For example, nowMs 1000 with a lifetime of
// 2.5 s gives 2500 ms to add and returns 3500; a lifetime of 0.0625 s adds 62 ms, as 62.5 is
// truncated.
uint64_t ExpiryTimeMs(uint64_t nowMs, float lifetimeSeconds)
{
    if (lifetimeSeconds == 0.0f)
        return 0;
    const double ms = double(lifetimeSeconds) * 1000.0;
    // A negative or overlong lifetime cannot wrap the time line: it expires at once or never
    // within the 64-bit range.
    if (ms <= 0.0)
        return nowMs;
    // The limit lies just below 2^64 (about 1.845e19), so the conversion to uint64_t below never
    // receives a value too large for it, which would be undefined behaviour.
    if (ms >= 1.8e19)
        return UINT64_MAX;
    const uint64_t add = uint64_t(ms);
    // The comparison is made by subtraction because nowMs + add could itself wrap before it was
    // tested.
    return add > UINT64_MAX - nowMs ? UINT64_MAX : nowMs + add;
}

namespace {

// cSimPlayer::AddLoot: the item, raised to the party's level when the party's levels differ,
// is kept by the object manager of the player's (the current) simulation.
void ReceivePlayerLoot(cSimPlayer& player, const LootItem& item)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // The simulator's owner must really be a cObjectManager; another owner type, or no current
    // simulator, gives null and the item is dropped with a trace line.
    auto* manager = simulator ? dynamic_cast<cObjectManager*>(simulator->GetOwner()) : nullptr;
    if (!manager) {
        Zo::Trace::OutputDebugString("cSimPlayer::AddLoot: no simulation keeps loot; the item is dropped\n");
        return;
    }
    // The item is copied because the caller's is const and the level raise changes it; the
    // recorded copy is the raised one.
    LootItem given = item;
    RaiseItemLevelForParty(given, int32_t(player.mAvatarLevel));
    manager->RecordPlayerLoot(player.mPlayerIndex, given);
}

} // namespace

cObjectManager::cObjectManager() : mCreatedSteps(DefaultCreatedSteps()), mDestroyedSteps(DefaultDestroyedSteps())
{
    // The pickups' named trigger callbacks run the loot rules (in server mode), and loot given
    // to a player is kept here.
    InstallPickupHandlers();
    // The receiver is a static hook shared by all managers. It is a plain function without a
    // pointer to this manager, so constructing a second manager installs the same function again
    // and loot still goes to the current simulation's manager.
    cSimPlayer::SetLootReceiver(&ReceivePlayerLoot);
}

void cObjectManager::RecordPlayerLoot(uint8_t playerIndex, const LootItem& item)
{
    mPlayerLoot.emplace_back(playerIndex, item);
}

std::vector<LootItem> cObjectManager::GetPlayerLoot(uint8_t playerIndex) const
{
    // Returns copies in the order they were recorded, picked by a walk over the loot of all
    // players. An index with no loot gives an empty vector.
    std::vector<LootItem> items;
    for (const auto& [index, item] : mPlayerLoot)
        if (index == playerIndex)
            items.push_back(item);
    return items;
}

cObjectManager::~cObjectManager() = default;

// Only stores the three pointers. CreateObject returns null until a pool and a create callback are
// set.
void cObjectManager::RegisterPool(cObjectPoolT* pool, GameObjectAllocFn create, GameObjectFreeFn release)
{
    mPool = pool;
    mAlloc = create;
    mFree = release;
}

cGameObject* cObjectManager::CreateObject(const cObjectCreateRequest& request)
{
    if (!mPool || !mAlloc)
        return nullptr;
    // The reader stays in scope until the return, so noun can be read all the way down, also while
    // the steps run. A null noun is allowed, and each later use tests for it.
    OV::tAssetReader<OV::Noun> reader(request.mNoun);
    const OV::Noun* noun = reader.Get();
    const uint32_t handle = mAlloc(*mPool, request.mWantedHandle);
    // Handle 0 means that no slot was given. Nothing has been set up at this point, so there is
    // nothing to undo.
    if (handle == 0)
        return nullptr;
    auto* object = static_cast<cGameObject*>(mPool->At(handle));
    if (noun && noun->mHasNetworkComponent && mSimulator)
        mSimulator->QueueObjectCreatedEvent(*object);

    // Must come before the assignments below, or the defaults would replace the values taken from
    // the request.
    object->InitDefaults();
    object->mSourceMarkerset = request.mMarkerset;
    object->mSourceMarkerId = request.mMarkerId;
    object->mMarkerIndex = request.mMarkerIndex;
    object->mVisible = request.mVisible;
    object->mbPlayerControlled = request.mPlayerControlled;
    object->mPosition = {request.mPosition[0], request.mPosition[1], request.mPosition[2]};
    object->mSpawnPosition = object->mPosition;
    object->mNoun = request.mNoun;
    object->mOrientation = {request.mOrientation[0], request.mOrientation[1], request.mOrientation[2],
                            request.mOrientation[3]};
    object->mScale = request.mScale;
    object->mLastAnimationState = 0;
    object->mLastAnimationPlayTimeMs = 0;
    object->mOverrideMoveIdleAnimationState = 0;
    object->mbHasCollision = request.mHasCollision;
    object->mActivationStamp = 0;
    object->mInactiveRecord = nullptr;
    object->mDependency = 0;
    object->mCanDropLoot = true;
    object->mWorthExperience = true;
    object->mGraphicsState = 0;
    // An asset id in the request wins over the noun's. With 0 in the request and 77 in the noun
    // the object gets 77; without a noun it gets 0.
    object->mObjectId = request.mAssetId != 0 ? request.mAssetId : (noun ? noun->mAssetId : 0);
    // Locomotion has no entry in the created table, so it is added here and is already present
    // when the steps run. Its removal is a step of the destroyed table.
    if (noun && noun->mHasLocomotion)
        cLocomotionData::AddToObject(object);
    if (noun) {
        object->mTeam = uint8_t(noun->mSpawnTeamId);
        object->mMovementType = uint8_t(noun->mLocomotionType);
    }
    // A team in the request replaces the noun's, but 0 means "not given": a request cannot use it
    // to clear the noun's team. The team is settled before the steps run.
    if (request.mTeam != 0)
        object->mTeam = request.mTeam;

    OnObjectCreated(*object, request.mCreateData);
    if (IGameWorld* world = mSimulator ? mSimulator->GetGameWorld() : nullptr)
        world->AddObject(*object);
    InitComponentFieldHashes(*object);
    return object;
}

cGameObject* cObjectManager::CreateObject(const OV::cTarnMarker& marker, const void* markerset, int32_t markerIndex)
{
    cObjectCreateRequest request;
    // A marker whose noun slot is unset still creates an object, one without a noun.
    request.mNoun = AssetOfSlot(marker.mNounDef);
    request.mPosition[0] = marker.mPos.x;
    request.mPosition[1] = marker.mPos.y;
    request.mPosition[2] = marker.mPos.z;
    QuaternionFromDegrees(request.mOrientation, marker.mRotDegrees.x, marker.mRotDegrees.y, marker.mRotDegrees.z);
    request.mScale = marker.mScale;
    request.mVisible = marker.mVisible;
    request.mHasCollision = marker.mCreateWithCollision;
    request.mMarkerId = marker.mMarkerId;
    request.mMarkerset = markerset;
    request.mMarkerIndex = markerIndex;
    // The steps receive this marker as their mMarker. The pointer is used during creation and is
    // not stored on the object, so the marker must live at least until CreateObject returns.
    request.mCreateData = &marker;
    return CreateObject(request);
}

// Runs the steps in table order with one shared context. A step must not insert into or erase from
// the table being run, since that would invalidate the loop's iterators.
void cObjectManager::RunSteps(std::vector<cObjectStep>& table, cGameObject& object, const void* marker)
{
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    cObjectStepContext context{*this, object, reader.Get(), marker};
    for (cObjectStep& step : table)
        if (step.mRun)
            step.mRun(context);
}

void cObjectManager::OnObjectCreated(cGameObject& object, const void* marker)
{
    RunSteps(mCreatedSteps, object, marker);
}

void cObjectManager::OnObjectDestroyed(cGameObject& object)
{
    // The marker is looked up again by its id, as the create data was not kept. Objects with
    // marker id 0 therefore run these steps with a null marker, even if their created steps had
    // create data.
    RunSteps(mDestroyedSteps, object, GetSourceMarker(object));
    if (IGameWorld* world = mSimulator ? mSimulator->GetGameWorld() : nullptr)
        world->RemoveObject(object);
}

void cObjectManager::DestroyObject(uint32_t handle)
{
    cGameObject* object = FindObject(handle);
    // An unknown handle or a second request for the same object does nothing. Past this test mPool
    // is set, because FindObject found the object in it.
    if (!object || object->mBeingDestroyed)
        return;
    OnObjectDestroyed(*object);
    if (mFree)
        mFree(*mPool, handle);
}

void cObjectManager::DestroyAllObjects()
{
    int32_t index = FirstIndex();
    while (cGameObject* object = NextObject(index))
        DestroyObject(object->mHandle);
}

void cObjectManager::ReleasePool()
{
    // The objects go first because their steps and the free callback still work on the pool.
    DestroyAllObjects();
    if (mPool) {
        mPool->Clear();
        mPool->Release();
    }
}

cGameObject* cObjectManager::FindObject(uint32_t handle)
{
    // The low 16 bits of a handle are its slot index, checked against the capacity before the pool
    // is asked. Handle 0x00030005 means slot 5, so a pool of capacity 4 rejects it here.
    if (!mPool || handle == 0 || (handle & 0xFFFFu) >= mPool->GetCapacity())
        return nullptr;
    return static_cast<cGameObject*>(mPool->Find(handle));
}

cGameObject* cObjectManager::NextObject(int32_t& index)
{
    // Without a pool the walk ends at once, with the index set to -1. Otherwise the caller's index
    // carries the position from call to call and must start at FirstIndex.
    if (!mPool) {
        index = -1;
        return nullptr;
    }
    return static_cast<cGameObject*>(mPool->Next(index));
}

int32_t cObjectManager::GetObjectCount() const
{
    return mPool ? int32_t(mPool->GetUsedCount()) : 0;
}

uint32_t cObjectManager::FindObjectByMarkerId(uint32_t markerId)
{
    int32_t index = FirstIndex();
    while (cGameObject* object = NextObject(index))
        if (object->mSourceMarkerId == markerId)
            return object->mHandle;
    return 0;
}

const void* cObjectManager::GetSourceMarker(const cGameObject& object)
{
    IGameWorld* world = mSimulator ? mSimulator->GetGameWorld() : nullptr;
    // Marker id 0 means that no marker placed the object, so the world is not asked.
    return world && object.mSourceMarkerId != 0 ? world->FindMarker(object.mSourceMarkerId) : nullptr;
}

const OV::cTarnMarker* cObjectManager::GetMarker(const cGameObject& object)
{
    return static_cast<const OV::cTarnMarker*>(GetSourceMarker(object));
}

const Zo::ResourceKey& cObjectManager::GetModelKey(const cGameObject& object, const OV::Noun& noun)
{
    (void)object;
    // The function returns a reference, so the empty key needs static storage. The other branch
    // refers into the noun record, so the result must not be kept longer than that record.
    static const Zo::ResourceKey kNone{};
    return noun.mNounType == OV::kNounType_Creature ? kNone : noun.mModelKeyKey;
}

float cObjectManager::GetFootprintRadius(const cGameObject& object)
{
    return GetObjectFootprintRadius(object);
}

void cObjectManager::LobObject(cGameObject& object, const float target[3], float a, float b)
{
    LaunchLobbed(object, {target[0], target[1], target[2]}, a, b, 0.0f, false, 0, 0.0f, false);
}

bool cObjectManager::SetStep(std::vector<cObjectStep>& table, const char* name, ObjectStepFn run)
{
    // Names such as "loot" and "triggerVolume" occur in both tables, so the caller chooses the
    // table. Only the first entry with the name is changed.
    for (cObjectStep& step : table)
        if (step.mName == name) {
            step.mRun = std::move(run);
            return true;
        }
    return false;
}

void cObjectManager::InsertStepBefore(std::vector<cObjectStep>& table, const char* before, cObjectStep step)
{
    auto it = table.begin();
    while (it != table.end() && it->mName != before)
        ++it;
    // When the name was not found, it is end() and the step is appended. The insertion may move
    // the entries, so references into the table do not survive it.
    table.insert(it, std::move(step));
}

} // namespace Gameplay
