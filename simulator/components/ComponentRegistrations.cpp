// The component registrations of the program, in construction order; the walkers visit them
// from the last to the first. Each type with a type id gets a pool in the storages of its
// modes. Until a component type's own files bring its record and its per-object work, its
// pool holds record heads and its per-object hooks do nothing.

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityEvents.h"
#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/physics/PhysXObjectData.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRegistration.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GravityForceComponent.h"
#include "simulator/components/CameraComponent.h"
#include "simulator/components/EventListener.h"
#include "simulator/components/GraphicsControl.h"
#include "simulator/components/InteractableData.h"
#include "simulator/components/Teleporter.h"
#include "simulator/components/TriggerComponent.h"
#include "simulator/components/MapCamera.h"
#include "simulator/components/ObjectiveInstances.h"
#include "simulator/components/SplineCamera.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ObjectRecords.h"

#include <cstddef>
#include <iterator>

namespace {

// What CreatePool hands to the cComponentPool constructor for one table row. All-zero rows keep
// the index in step for types that have no pool or build it in hooks of their own.
struct PoolShape
{
    // The key the pool is stored and later found under. The registration row repeats it, often as
    // a literal, so a change has to reach both tables.
    uint32_t mTypeId;
    // Bytes per element. Hooks cast elements to their record type, so this must not be smaller
    // than that type, hence the sizeof in the rows.
    uint32_t mRecordSize;
    uint32_t mCapacity;
    const char* mTag;
};

// The bare head is the whole element for cCreatureAsyncLoader, cAgentSummary and cEventListener;
// those elements have no room for fields after it.
constexpr uint32_t kHead = sizeof(cComponentRecordHead);
// Not only for bare heads: cLootData, cCombatantData, cAttributeData and cAgentBlackboard use it
// with full records, so a new value resizes seven pools.
constexpr uint32_t kHeadCapacity = 256;

// Indexed by the order of the table below; hook-only rows have no pool.
constexpr PoolShape kPools[] = {
    {0xc4aa35e0u, kHead, kHeadCapacity, "OV_Simulator/cObjectPoolT/cCreatureAsyncLoader"},
    {0x4d91b464u, kHead, kHeadCapacity, "OV_Simulator/cObjectPoolT/cAgentSummary"},
    {OV::kLootDataComponentId, sizeof(OV::cLootData), kHeadCapacity, "OV_Simulator/cObjectPoolT/cLootData"},
    {OV::InteractableComponent::kTypeId, sizeof(OV::cInteractableData), OV::InteractableComponent::kCapacity,
     "OV_Simulator/cObjectPoolT/cInteractableData"},
    {kCombatantDataTypeId, sizeof(OV::cCombatantData), kHeadCapacity, "OV_Simulator/cObjectPoolT/cCombatantData"},
    {kAttributeDataTypeId, sizeof(cAttributeData), kHeadCapacity, "OV_Simulator/cObjectPoolT/cAttributeData"},
    {kAttributeSnapshotTypeId, sizeof(cAttributeSnapshot), kAttributeSnapshotCapacity,
     "OV_Simulator/cObjectPoolT/cAttributeSnapshot"},
    {kAbilityEventTypeId, sizeof(cAbilityEvent), kAbilityEventCapacity, "OV_Simulator/cObjectPoolT/cAbilityEvent"},
    {kAbilityDataContainerTypeId, sizeof(cAbilityDataContainer), kAbilityDataContainerCapacity,
     "OV_Simulator/cObjectPoolT/cAbilityDataContainer"},
    {kAbilityInstanceTypeId, sizeof(cAbilityInstanceData), kAbilityInstanceCapacity,
     "OV_Simulator/cObjectPoolT/cAbilityInstanceData"},
    {kAgentBlackboardTypeId, sizeof(cAgentBlackboard), kHeadCapacity, "OV_Simulator/cObjectPoolT/cAgentBlackboard"},
    {OV::cMapCamera::kTypeId, sizeof(OV::cMapCamera), OV::cMapCamera::kCapacity, "OV_Simulator/cObjectPoolT/cMapCamera"},
    {0, 0, 0, nullptr}, // SpawnTriggerDef
    {kLocomotionDataTypeId, sizeof(cLocomotionData), 1024, "OV_Simulator/cObjectPoolT/cLocomotionData"},
    {0, 0, 0, nullptr}, // cGraphicsControl: pool hooks of its own
    {OV::cGrassControl::kTypeId, sizeof(OV::cGrassControl), OV::cGrassControl::kCapacity,
     "OV_Simulator/cObjectPoolT/cGrassControl"},
    {0, 0, 0, nullptr}, // cSplineCamera: pool hooks of its own
    {0, 0, 0, nullptr}, // TeleporterDef
    {OV::cSplineCameraNode::kTypeId, sizeof(OV::cSplineCameraNode), OV::cSplineCameraNode::kCapacity,
     "OV_Simulator/cObjectPoolT/cSplineCameraNode"},
    {0xd6e2e023u, kHead, kHeadCapacity, "OV_Simulator/cObjectPoolT/cEventListener"},
    {OV::CameraComponent::kTypeId, sizeof(OV::cCameraComponent), OV::CameraComponent::kCapacity,
     "OV_Simulator/cObjectPoolT/cCameraComponent"},
    {OV::cObjectiveInstanceData::kTypeId, sizeof(OV::cObjectiveInstanceData), OV::cObjectiveInstanceData::kCapacity,
     "OV_Simulator/cObjectPoolT/cObjectiveInstanceData"},
    {OV::cAffixInstanceData::kTypeId, sizeof(OV::cAffixInstanceData), OV::cAffixInstanceData::kCapacity,
     "OV_Simulator/cObjectPoolT/cAffixInstanceData"},
    {OV::cObjectiveEvent::kTypeId, sizeof(OV::cObjectiveEvent), OV::cObjectiveEvent::kCapacity,
     "OV_Simulator/cObjectPoolT/cObjectiveEvent"},
    {kBehaviorTreeDataTypeId, sizeof(cBehaviorTreeData), kBehaviorTreeDataCapacity,
     "OV_Simulator/cObjectPoolT/cBehaviorTreeData"},
    {kAgentBrainTypeId, sizeof(cAgentBrain), kAgentBrainCapacity, "OV_Simulator/cObjectPoolT/cAgentBrain"},
    {kNetworkComponentTypeId, sizeof(cNetworkComponent), kNetworkComponentCapacity,
     "OV_Simulator/cObjectPoolT/cNetworkComponent"},
    {kGravityForceTypeId, sizeof(cGravityForceRecord), 32, "OV_Simulator/cObjectPoolT/cGravityForce"},
    {kPhysXObjectDataTypeId, sizeof(OV::cPhysXObjectData), OV::kPhysXObjectDataCapacity,
     "OV_Simulator/cObjectPoolT/cPhysXObjectData"},
    {0, 0, 0, nullptr}, // TriggerComponent
};

// The row is a template argument because a registration stores plain function pointers: each row
// gets a function of its own with the same signature. Use it only for a row with a shape; an
// all-zero one would file a pool of zero-size elements under id 0.
template <int Row>
void CreatePool(cComponentDataStorage& storage)
{
    const PoolShape& shape = kPools[Row];
    // The pool is reached through the storage from here on and is deleted by DestroyPool of the
    // same row, so it must not be deleted elsewhere.
    storage.AddPool(shape.mTypeId, new cComponentPool(shape.mTypeId, shape.mRecordSize, shape.mCapacity, shape.mTag));
}

template <int Row>
void DestroyPool(cComponentDataStorage& storage)
{
    const uint32_t typeId = kPools[Row].mTypeId;
    // The storage is asked for the pool before RemovePool drops the entry, since no other pointer
    // to it is kept here. After the delete the entry points at freed memory until the next line,
    // so nothing may look the pool up in between.
    delete cComponentPool::In(storage, typeId);
    storage.RemovePool(typeId);
}

// Fills the created hook of cAgentSummary and cNetworkComponent, so those two rows have a function
// to call where other rows without object work hold nullptr.
void NoObjectWork(cGameObject&, const void*) {}

// The per-object hooks of the level-placed components answer whether the object got one.
template <bool (*Created)(cGameObject&, const void*)>
void ObjectCreated(cGameObject& object, const void* createData)
{
    // The registration takes a hook that returns void, so the answer is dropped here. An object
    // that gets no camera, because its noun has none or the pool is full, looks the same to the
    // caller as one that got it.
    Created(object, createData);
}
// The counterpart of NoObjectWork. It releases nothing, so a row whose created hook allocates an
// element needs a destroyed hook of its own.
void NoObjectRelease(cGameObject&) {}

constexpr uint32_t kClient = kComponentModeClient;
constexpr uint32_t kServer = kComponentModeServer;
constexpr uint32_t kBoth = kComponentModeBoth;
constexpr ComponentObjectCreatedFn kCreated = &NoObjectWork;
constexpr ComponentObjectDestroyedFn kDestroyed = &NoObjectRelease;

// A byte offset from the start of cGameObject, so that one integer field can name members of
// different types. Rows without such a member hold 0, which means a member at offset 0 could not
// be told from none.
#define QM_MEMBER(m) uint32_t(offsetof(cGameObject, m))
// Expands to two initialisers, the create and the destroy function, so the pair cannot name
// different rows.
#define QM_POOL(row) &CreatePool<row>, &DestroyPool<row>

// The number in QM_POOL is the row's own position, counted from 0, and its index in kPools. A row
// put in before cMapCamera would make cMapCamera 12 instead of 11 and shift each later number,
// with the same insertion needed in kPools. SpawnTriggerDef, TeleporterDef and TriggerComponent
// have id 0 and no pool functions; they are here for their object hooks. cGraphicsControl and
// cSplineCamera have an id but bring their own pool functions, so their kPools rows stay empty.
cComponentRegistration gRegistrations[] = {
    {"cCreatureAsyncLoader", 0xc4aa35e0u, kClient, nullptr, 0, QM_POOL(0), nullptr, nullptr},
    {"cAgentSummary", 0x4d91b464u, kClient, nullptr, QM_MEMBER(mAgentSummary), QM_POOL(1), kCreated, kDestroyed},
    {"cLootData", 0x64086d23u, kBoth, nullptr, QM_MEMBER(mLootData), QM_POOL(2), nullptr, nullptr},
    {"cInteractableData", 0x098ce731u, kBoth, nullptr, QM_MEMBER(mInteractableData), QM_POOL(3),
     &ObjectCreated<&OV::InteractableComponent::OnObjectCreated>, &OV::InteractableComponent::OnObjectDestroyed},
    {"cCombatantData", 0x08b5f14fu, kBoth, nullptr, QM_MEMBER(mCombatantData), QM_POOL(4), nullptr, nullptr},
    {"cAttributeData", 0x0849d1b6u, kBoth, nullptr, QM_MEMBER(mAttributeData), QM_POOL(5), nullptr, nullptr},
    {"cAttributeSnapshot", 0x0993dbd5u, kServer, nullptr, 0, QM_POOL(6), nullptr, nullptr},
    {"cAbilityEvent", 0x5b44a12bu, kServer, nullptr, 0, QM_POOL(7), nullptr, nullptr},
    {"cAbilityDataContainer", 0x850a1302u, kServer, nullptr, QM_MEMBER(mAbilityDataContainer), QM_POOL(8), nullptr, nullptr},
    {"cAbilityInstanceData", 0x3c41d3d8u, kServer, nullptr, 0, QM_POOL(9), nullptr, nullptr},
    {"cAgentBlackboard", kAgentBlackboardTypeId, kBoth, nullptr, QM_MEMBER(mAgentBlackboard), QM_POOL(10), nullptr, nullptr},
    {"cMapCamera", 0xfbfb36d0u, kClient, "mapCamera", QM_MEMBER(mMapCamera), QM_POOL(11),
     &ObjectCreated<&OV::cMapCamera::OnObjectCreated>, &OV::cMapCamera::OnObjectDestroyed},
    {"SpawnTriggerDef", 0, kServer, nullptr, 0, nullptr, nullptr, &ObjectCreated<&OnSpawnTriggerCreated>,
     &OnSpawnTriggerDestroyed},
    {"cLocomotionData", kLocomotionDataTypeId, kBoth, nullptr, QM_MEMBER(mLocomotionData), QM_POOL(13), nullptr, nullptr},
    {"cGraphicsControl", 0xe9a24895u, kClient, "graphicsControl", QM_MEMBER(mGraphicsControl),
     &OV::cGraphicsControl::CreatePool, &OV::cGraphicsControl::DestroyPool,
     &ObjectCreated<&OV::cGraphicsControl::OnObjectCreated>, &OV::cGraphicsControl::OnObjectDestroyed},
    {"cGrassControl", 0xfd3d2ed9u, kClient, "Grass", QM_MEMBER(mGrassControl), QM_POOL(15),
     &ObjectCreated<&OV::cGrassControl::OnObjectCreated>, &OV::cGrassControl::OnObjectDestroyed},
    {"cSplineCamera", 0x6cb99fffu, kClient, "SplineCamera", QM_MEMBER(mSplineCamera), &OV::cSplineCamera::CreatePool,
     &OV::cSplineCamera::DestroyPool, &ObjectCreated<&OV::cSplineCamera::OnObjectCreated>,
     &OV::cSplineCamera::OnObjectDestroyed},
    {"TeleporterDef", 0, kBoth, nullptr, 0, nullptr, nullptr, &ObjectCreated<&OnTeleporterCreated>,
     &OnTeleporterDestroyed},
    {"cSplineCameraNode", 0xfd487097u, kClient, "SplineCameraNode", QM_MEMBER(mSplineCameraNode), QM_POOL(18),
     &ObjectCreated<&OV::cSplineCameraNode::OnObjectCreated>, &OV::cSplineCameraNode::OnObjectDestroyed},
    {"cEventListener", 0xd6e2e023u, kBoth, nullptr, QM_MEMBER(mEventListener), QM_POOL(19),
     &ObjectCreated<&cEventListener::OnObjectCreated>, &cEventListener::OnObjectDestroyed},
    {"cCameraComponent", 0xbe1dbd05u, kClient, "cameraComponent", QM_MEMBER(mCameraComponent), QM_POOL(20),
     &ObjectCreated<&OV::CameraComponent::OnObjectCreated>, &OV::CameraComponent::OnObjectDestroyed},
    {"cObjectiveInstanceData", 0xb527f334u, kServer, nullptr, 0, QM_POOL(21), nullptr, nullptr},
    {"cAffixInstanceData", 0x1b5c550bu, kBoth, nullptr, 0, QM_POOL(22), nullptr, nullptr},
    {"cObjectiveEvent", 0xddc37c87u, kServer, nullptr, 0, QM_POOL(23), nullptr, nullptr},
    {"cBehaviorTreeData", 0xecea357bu, kServer, nullptr, QM_MEMBER(mBehaviorTreeData), QM_POOL(24), nullptr, nullptr},
    {"cAgentBrain", 0x081671fcu, kBoth, nullptr, QM_MEMBER(mAgentBrain), QM_POOL(25), nullptr, nullptr},
    {"cNetworkComponent", 0xbed86506u, kBoth, nullptr, QM_MEMBER(mNetworkComponent), QM_POOL(26), kCreated, kDestroyed},
    {"cGravityForce", kGravityForceTypeId, kBoth, nullptr, QM_MEMBER(mGravityForce), QM_POOL(27),
     &GravityForceObjectCreated, &GravityForceObjectDestroyed},
    {"cPhysXObjectData", kPhysXObjectDataTypeId, kBoth, nullptr, QM_MEMBER(mPhysXObjectData), QM_POOL(28), nullptr, nullptr},
    {"TriggerComponent", 0, kBoth, nullptr, 0, nullptr, nullptr, &ObjectCreated<&OnTriggerComponentCreated>,
     &OnTriggerComponentDestroyed},
};

#undef QM_MEMBER
#undef QM_POOL

// Catches a row added to just one of the tables. It compares counts, not ids: two swapped rows or
// a wrong QM_POOL number still compile, so the order has to be checked by eye.
static_assert(std::size(gRegistrations) == std::size(kPools));

} // namespace

// Keeps this file's registrations in every program that links the library.
extern "C" int qm_component_registrations_anchor()
{
    // Counts rows, not pools: 30, with the three that have no type id included.
    return int(std::size(gRegistrations));
}
