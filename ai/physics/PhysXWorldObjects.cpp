// The physics world's objects: their physics records, the actor built for each physics type,
// the switches that act on it (collision, kinematic, density, impulse, moves).

#include "ai/physics/PhysXObjectData.h"
#include "ai/physics/PhysXSDKHolder.h"
#include "ai/physics/PhysXWorld.h"
#include "ai/physics/PhysXWorldMaths.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "compat/physx/CookedMesh.h"
#include "compat/physx/PhysicsSDK.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>
#include <string>

namespace OV {
namespace {

using PhysXMaths::Quat;
using PhysXMaths::Vec;

constexpr uint32_t kPhysicsGroupHash = 0x1a8feb14; // "physics"
constexpr float kMinCapsuleHeight = 0.1f;

// The hull key of an object asset: the lower-case hash of its name up to the first ".".
Zo::ResourceKey HullKeyOf(const cAsset* asset)
{
    // A null asset is treated as an empty name. A name such as "crate.noun" hashes as "crate";
    // without a dot, find gives npos and substr keeps the whole name.
    std::string name = asset != nullptr ? asset->mName.c_str() : "";
    name = name.substr(0, name.find('.'));
    return Zo::ResourceKey{Zo::StdC::FNV1HashString8NoCase(name.c_str()), kPhysXConvexType, kPhysicsGroupHash};
}

} // namespace

cPhysXObjectData* cPhysXWorld::DataOf(const cGameObject& object) const
{
    // The object stores its record as an untyped pointer, and the other methods reach it through
    // this cast. Null means the object has no physics record.
    return static_cast<cPhysXObjectData*>(object.mPhysXObjectData);
}

compat::physx::Actor* cPhysXWorld::GetActor(const cGameObject& object) const
{
    const cPhysXObjectData* data = DataOf(object);
    return data != nullptr ? data->mActor : nullptr;
}

// Only the record is made here. The object stays out of the scene until ActivateObject builds its
// actor, so switches set in between are kept in the record and applied then.
void cPhysXWorld::AddObject(cGameObject& object, int32_t physicsType, const Zo::ResourceKey& physicsKey,
                            float density)
{
    AddPhysicsData(object, uint32_t(physicsType), physicsKey, density);
}

cPhysXObjectData* cPhysXWorld::AddPhysicsData(cGameObject& object, uint32_t physicsType, const Zo::ResourceKey& key,
                                              float density)
{
    // Adding twice is harmless but changes nothing: an object first added as a box with density 1
    // and then as a sphere with density 5 keeps the box and density 1.
    if (cPhysXObjectData* data = DataOf(object))
        return data;
    if (physicsType == kPhysicsNone)
        return nullptr;
    cComponentPool* pool = RecordPool();
    auto* data = pool != nullptr ? static_cast<cPhysXObjectData*>(pool->Alloc()) : nullptr;
    if (data == nullptr)
        return nullptr;
    data->mObject = &object;
    data->mPhysicsType = physicsType;
    data->mMeshKey = key;
    data->mDensity = density;
    // Assigned, not merged, so a record starts with collision on and the kinematic flag off
    // whatever its pool slot held before.
    data->mFlags = cPhysXObjectData::kCollisionEnabled;
    data->mActor = nullptr;
    object.mPhysXObjectData = data;
    return data;
}

cPhysXObjectData* cPhysXWorld::GetPhysicsData(uint32_t handle) const
{
    cComponentPool* pool = RecordPool();
    return pool != nullptr ? static_cast<cPhysXObjectData*>(pool->Find(handle)) : nullptr;
}

void cPhysXWorld::CreateActorForObject(cGameObject& object)
{
    cPhysXObjectData* data = DataOf(object);
    // An object has at most one actor. A second call returns here, so a changed type or scale
    // takes effect only after the old actor is gone.
    if (data == nullptr || mScene == nullptr || data->mActor != nullptr)
        return;
    tAssetReader<Noun> reader(object.mNoun);
    const Noun* noun = reader.Get();
    const bool fixed = noun != nullptr && noun->mIsFixed;
    // Combatants go in group 3, which the trigger shapes' initial overlap looks for; other objects
    // share group 1 with the level. The hull case below overrides this.
    const uint16_t group = object.mCombatantData != nullptr ? 3 : 1;
    const float s = mHalfSkinWidth;
    const cOVVector3 centre = Gameplay::GetObjectBoxCentre(object);

    compat::physx::ActorDesc desc;
    compat::physx::ShapeDesc shape;
    desc.group = group;
    // The object's raw address, not its handle, so the actor must be released before the object is
    // destroyed.
    desc.userData = reinterpret_cast<uintptr_t>(&object);
    desc.position = Vec(centre);
    desc.rotation = Quat(object.mOrientation);
    // Bodies of ordinary objects; fixed objects are static with material 0.
    auto bodyRule = [&]() {
        if (!fixed)
        {
            desc.hasBody = true;
            desc.angularDamping = 0.6f;
            desc.density = data->mDensity;
            shape.material = mDynamicMaterial;
        }
        // The record's flag is set along with the body's because SetKinematic at the end reapplies
        // the record. With the body flag alone, that call would see a non-kinematic record and
        // make the new actor dynamic.
        if (noun != nullptr && noun->mHasLocomotion)
        {
            desc.bodyFlags |= compat::physx::kBodyKinematic;
            data->mFlags |= cPhysXObjectData::kKinematic;
        }
    };

    // Self-powered objects get a kinematic box whatever shape their physics type asks for. With
    // size 2 along x and a half skin width of 0.025, the half extent there is 2 * 0.5 + 0.025 =
    // 1.025.
    if (noun != nullptr && noun->mIsSelfPowered)
    {
        const cOVVector3 size = Gameplay::GetObjectDimensions(object);
        shape.type = compat::physx::ShapeType::Box;
        shape.halfExtents = {size.x * 0.5f + s, size.y * 0.5f + s, size.z * 0.5f + s};
        shape.material = mSelfPoweredMaterial;
        desc.hasBody = true;
        desc.bodyFlags |= compat::physx::kBodyKinematic;
        desc.density = data->mDensity;
        data->mFlags |= cPhysXObjectData::kKinematic;
    }
    else
    {
        switch (data->mPhysicsType)
        {
        case kPhysicsBox:
        {
            const cOVVector3 half = Gameplay::GetObjectHalfExtents(object);
            shape.type = compat::physx::ShapeType::Box;
            shape.halfExtents = {half.x + s, half.y + s, half.z + s};
            bodyRule();
            break;
        }
        case kPhysicsSphere:
            shape.type = compat::physx::ShapeType::Sphere;
            // The bounding radius is used as it is; unlike the boxes and the capsule, the sphere
            // is not grown by the half skin width.
            shape.radius = Gameplay::GetObjectBoundingRadius(object);
            bodyRule();
            break;
        case kPhysicsCapsule:
        {
            // The layer's capsules stand along +z and do not turn with the object.
            const float r = Gameplay::GetObjectFootprintRadius(object) + s;
            shape.type = compat::physx::ShapeType::Capsule;
            shape.radius = r;
            // The height is the straight part between the two round ends. With r = 0.525, an
            // object 2 high gives 2 - 1.05 = 0.95; one 1 high would give -0.05 and is raised to
            // 0.1.
            shape.height = std::max(Gameplay::GetObjectHeight(object) - 2.0f * r, kMinCapsuleHeight);
            desc.rotation = compat::physx::Quat{};
            bodyRule();
            break;
        }
        case kPhysicsHull:
        {
            compat::physx::Mesh* mesh = nullptr;
            // The hull is found by the object asset's name; the mesh key held in the record serves
            // only the triangle mesh case.
            const Zo::ResourceKey key = HullKeyOf(object.mNoun);
            if (object.mScale == 1.0f)
                mesh = cPhysXSDKHolder::GetConvexMesh(key);
            else
                mesh = ScaledHull(key, object.mScale);
            // The record stays without an actor, and the methods that act on actors then do
            // nothing for this object.
            if (mesh == nullptr)
                return;
            shape.type = compat::physx::ShapeType::Convex;
            shape.mesh = mesh;
            // Hulls are placed at the object's position, not its box centre, and count as group 1
            // even for a combatant. They also skip bodyRule, so they get neither its angular
            // damping nor its locomotion test.
            desc.group = 1;
            desc.position = Vec(object.mPosition);
            if (!fixed)
            {
                desc.hasBody = true;
                desc.density = data->mDensity;
                shape.material = mDynamicMaterial;
            }
            break;
        }
        case kPhysicsMesh:
        {
            const Zo::ResourceKey& key = data->mMeshKey;
            if (key.mInstance == 0 && key.mType == 0 && key.mGroup == 0)
                return;
            compat::physx::Mesh* mesh = cPhysXSDKHolder::GetTriangleMesh(key);
            if (mesh == nullptr)
                return;
            // No body is asked for here, whether or not the object is fixed, so density and the
            // dynamic material play no part.
            shape.type = compat::physx::ShapeType::TriangleMesh;
            shape.mesh = mesh;
            desc.position = Vec(object.mPosition);
            break;
        }
        default:
            return;
        }
    }
    desc.shapes.push_back(shape);
    data->mActor = mScene->CreateActor(desc);
    // Carries the record's switches over to the new actor. If collision was turned off before
    // activation, the actor gets its disable flag here. Should the actor not have been made, both
    // calls only rewrite flags the record already has.
    SetCollisionEnabled(object, IsCollisionEnabled(object));
    SetKinematic(object, IsKinematic(object));
}

compat::physx::Mesh* cPhysXWorld::ScaledHull(const Zo::ResourceKey& key, float scale)
{
    compat::physx::PhysicsSDK* sdk = cPhysXSDKHolder::GetSDK();
    // Checked before the cache is touched, so a missing SDK is not remembered as a failed hull.
    if (sdk == nullptr)
        return nullptr;
    for (const ScaledMesh& scaled : mScaledHulls)
        if (scaled.key == key && scaled.scale == scale)
            return scaled.mesh;
    std::vector<uint8_t> bytes;
    compat::physx::CookedMesh mesh;
    compat::physx::Mesh* made = nullptr;
    if (cPhysXSDKHolder::ReadRecordBytes(key, nullptr, bytes) &&
        compat::physx::ReadCookedMesh(bytes.data(), bytes.size(), mesh))
    {
        const std::vector<uint8_t> scaled = compat::physx::WriteCookedMesh(compat::physx::ScaleCookedMesh(mesh, scale));
        made = sdk->CreateConvexMesh(scaled.data(), scaled.size());
    }
    // A failure is stored too, as a null mesh: later calls with the same key and scale return null
    // without reading and scaling the record again.
    mScaledHulls.push_back(ScaledMesh{key, scale, made});
    return made;
}

void cPhysXWorld::RemoveObjectPhysics(cGameObject& object)
{
    cPhysXObjectData* data = DataOf(object);
    if (data == nullptr)
        return;
    bool selfPowered = false;
    {
        // The reader lives only in this block, so it is gone before any exit entry runs.
        tAssetReader<Noun> noun(object.mNoun);
        selfPowered = noun.Get() != nullptr && noun.Get()->mIsSelfPowered;
    }
    if (selfPowered && mScene != nullptr)
    {
        // The trigger shapes the object's box is in learn that it left.
        const cOVVector3 centre = Gameplay::GetObjectBoxCentre(object);
        const cOVVector3 size = Gameplay::GetObjectDimensions(object);
        const float c[3] = {centre.x, centre.y, centre.z};
        const float half[3] = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
        constexpr uint32_t kRoom = 128;
        compat::physx::Actor* found[kRoom];
        // Bit 2 selects the trigger group. The returned count is capped at the array's room below,
        // so a result of 130 would still visit only 128 entries. This has to come before the
        // release, while the object still has its record and actor.
        const uint32_t total = OverlapActors(false, c, half, &object.mOrientation.x, 1u << 2, found, kRoom);
        for (uint32_t i = 0; i < std::min(total, kRoom); ++i)
            LeaveTriggerShape(found[i], object);
    }
    if (data->mActor != nullptr && mScene != nullptr)
        mScene->ReleaseActor(data->mActor);
    data->mActor = nullptr;
    // The object's pointer is cleared before the record returns to the pool, so DataOf cannot hand
    // out a freed record.
    object.mPhysXObjectData = nullptr;
    if (cComponentPool* pool = RecordPool())
        pool->Free(data);
}

bool cPhysXWorld::IsObjectDynamic(const cGameObject& object) const
{
    const compat::physx::Actor* actor = GetActor(object);
    return actor != nullptr && actor->IsDynamic();
}

bool cPhysXWorld::IsCollisionEnabled(const cGameObject& object) const
{
    const cPhysXObjectData* data = DataOf(object);
    return data != nullptr && (data->mFlags & cPhysXObjectData::kCollisionEnabled) != 0;
}

// Answers from the record, so it holds before an actor exists; IsObjectDynamic asks the actor and
// is false without one.
bool cPhysXWorld::IsKinematic(const cGameObject& object) const
{
    const cPhysXObjectData* data = DataOf(object);
    return data != nullptr && (data->mFlags & cPhysXObjectData::kKinematic) != 0;
}

void cPhysXWorld::SetCollisionEnabled(cGameObject& object, bool enabled)
{
    cPhysXObjectData* data = DataOf(object);
    if (data == nullptr)
        return;
    // The record is updated even when there is no actor, which lets CreateActorForObject apply the
    // choice later.
    if (enabled)
        data->mFlags |= cPhysXObjectData::kCollisionEnabled;
    else
        data->mFlags &= ~cPhysXObjectData::kCollisionEnabled;
    if (data->mActor == nullptr)
        return;
    if (enabled)
        data->mActor->ClearActorFlag(compat::physx::kActorDisableCollision);
    else
        data->mActor->RaiseActorFlag(compat::physx::kActorDisableCollision);
}

// Touches the actor only. IsCollisionEnabled goes on reporting the record's value, and an actor
// built later follows the record, not this switch.
void cPhysXWorld::DisableActorCollision(cGameObject& object)
{
    if (compat::physx::Actor* actor = GetActor(object))
        actor->RaiseActorFlag(compat::physx::kActorDisableCollision);
}

void cPhysXWorld::EnableActorCollision(cGameObject& object)
{
    if (compat::physx::Actor* actor = GetActor(object))
        actor->ClearActorFlag(compat::physx::kActorDisableCollision);
}

void cPhysXWorld::SetKinematic(cGameObject& object, bool kinematic)
{
    cPhysXObjectData* data = DataOf(object);
    if (data == nullptr)
        return;
    if (kinematic)
        data->mFlags |= cPhysXObjectData::kKinematic;
    else
        data->mFlags &= ~cPhysXObjectData::kKinematic;
    compat::physx::Actor* actor = data->mActor;
    if (actor == nullptr)
        return;
    if (kinematic)
        actor->RaiseBodyFlag(compat::physx::kBodyKinematic);
    else if (actor->IsKinematic())
    {
        // The pose is brought up to date while the actor is still kinematic, and only then is it
        // let go. MoveKinematicActor ignores a turn on the spot, so without this the body could
        // start falling with an old rotation.
        actor->SetGlobalOrientation(Quat(object.mOrientation));
        actor->SetGlobalPosition(Vec(Gameplay::GetObjectBoxCentre(object)));
        actor->ClearBodyFlag(compat::physx::kBodyKinematic);
    }
}

void cPhysXWorld::SetDensity(cGameObject& object, float density)
{
    cPhysXObjectData* data = DataOf(object);
    if (data == nullptr)
        return;
    // Stored even without an actor, because CreateActorForObject reads the density from the
    // record.
    data->mDensity = density;
    if (data->mActor != nullptr)
        data->mActor->UpdateMassFromShapes(density, 0.0f);
}

void cPhysXWorld::ApplyObjectImpulse(cGameObject& object, const float impulse[3])
{
    if (compat::physx::Actor* actor = GetActor(object))
        actor->AddForce(Vec(impulse), compat::physx::kForceImpulse, true);
}

void cPhysXWorld::MoveKinematicActor(compat::physx::Actor* actor, const float position[3], const float rotation[4])
{
    // The threshold is a squared distance: 1/65536 means a move of more than 1/256, about 0.0039.
    // A step of 0.003 is dropped and one of 0.005 goes through. The distance is measured from the
    // actor's own position, so small steps add up until they pass. The negated test also rejects a
    // NaN position.
    if (actor == nullptr || !actor->IsKinematic() ||
        !(Vector3DistanceSquared(actor->GetGlobalPosition(), Vec(position)) > PhysXMaths::kMoveEpsilon))
        return;
    actor->MoveGlobalPose(Vec(position), Quat(rotation));
}

void cPhysXWorld::SyncActorsToObject(cGameObject& object)
{
    const cOVVector3 centre = Gameplay::GetObjectBoxCentre(object);
    // The addresses of the x members are passed as arrays, which relies on the vector's and
    // quaternion's floats lying in x, y, z, w order.
    MoveObjectActors(object, &centre.x, &object.mOrientation.x);
}

bool cPhysXWorld::MoveObjectActors(cGameObject& object, const float position[3], const float rotation[4])
{
    compat::physx::Actor* actor = GetActor(object);
    MoveKinematicActor(actor, position, rotation);
    // The trigger volume follows even when the object has no actor or its actor is not kinematic.
    if (object.mTriggerVolume != nullptr)
        MoveTriggerShape(object.mTriggerVolume->mShapeHandle, position, rotation);
    // Tells whether the object has an actor, not whether it moved: a step below the threshold
    // still returns true.
    return actor != nullptr;
}

// Clears no record or list that still names the actor, so the caller must drop its own pointer.
void cPhysXWorld::ReleaseActor(compat::physx::Actor* actor)
{
    if (mScene != nullptr && actor != nullptr)
        mScene->ReleaseActor(actor);
}

} // namespace OV
