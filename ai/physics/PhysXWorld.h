#pragma once
// The physics world of one simulator: the scene stepped in fixed 1/30 s sub-steps, its
// materials, the ground box under the level, gravity and the update mode; the objects' physics
// records and actors; the level's collision (a triangle mesh and convex hull instances) with
// the fallback ground plane; the scene queries and the ground queries; trigger shapes; the
// physics resource factory it registers, and the shared SDK it holds a use of.
//
// A world whose SDK or scene could not be made logs it once and does nothing: its queries
// answer false or 0 and its objects get no actors.

#include "ai/physics/IGroundQuery.h"
#include "ai/physics/IPhysicsWorld.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <memory>
#include <vector>

class cComponentDataStorage;
class cComponentPool;
class cGameObject;
class IDatabase;
struct cTriggerShapeDesc;
class Transform;

namespace compat::physx {
class Scene;
class Actor;
class Mesh;
} // namespace compat::physx


namespace OV {

class cAsset;
class cPhysXResourceFactory;
struct cPhysXObjectData;

class cPhysXWorld final : public IPhysicsWorld, public IGroundQuery
{
public:
    static constexpr float kDefaultGravity = -9.8f;
    static constexpr float kDefaultWorldHalfSize = 256.0f;
    static constexpr uint32_t kLevelConvexRoom = 256;

    using ObjectFilter = PhysicsObjectFilter;

    cPhysXWorld();
    ~cPhysXWorld() override;
    cPhysXWorld(const cPhysXWorld&) = delete;
    cPhysXWorld& operator=(const cPhysXWorld&) = delete;

    // The client flag is ignored. The world half size W (tuning value 29 unless given) bounds
    // the scene, sizes the ground box (its top the plane z = 0 over +-W) and is the length of
    // the ground rays.
    void Init(bool client) override;
    void Init(bool client, float worldHalfSize);
    void Shutdown() override;
    // One tick of the current simulator's frame time.
    void Update() override;
    // One tick of dt seconds. Mode 0: objects' kinematic actors follow them before the step and
    // objects take their dynamic actors' poses after it; mode 1: actors are put where their
    // objects are and the scene does not step; mode 2: the scene steps alone.
    void Update(float dt);
    float GetGravity() const override { return mGravity; }
    // Stores the value only: the scene keeps the gravity it was made with.
    void SetGravity(float z) override { mGravity = z; }
    void SetMode(int32_t mode) override { mMode = mode; }
    void SetUpdateMode(int32_t mode) { mMode = mode; }
    int32_t GetUpdateMode() const { return mMode; }
    float GetHalfSkinWidth() const { return mHalfSkinWidth; }
    float GetWorldHalfSize() const { return mWorldHalfSize; }
    void ConnectRemoteDebugger();
    void ClearMeshCaches();
    void* GetPhysicsInterface() override { return static_cast<IGroundQuery*>(this); }

    // Objects.
    void AddObject(cGameObject& object, int32_t physicsType, const Zo::ResourceKey& physicsKey,
                   float density) override;
    void RemoveObject(cGameObject& object) override { RemoveObjectPhysics(object); }
    void ActivateObject(cGameObject& object) override { CreateActorForObject(object); }
    // The object's record when it has one; null for type 0 or a full pool; no actor is made.
    cPhysXObjectData* AddPhysicsData(cGameObject& object, uint32_t physicsType, const Zo::ResourceKey& key,
                                     float density);
    cPhysXObjectData* GetPhysicsData(uint32_t handle) const;
    // Builds the object's actor from its asset and physics type (nothing without a record).
    void CreateActorForObject(cGameObject& object);
    // Self-powered objects leave the trigger shapes they are in; the actor and record go.
    void RemoveObjectPhysics(cGameObject& object);
    compat::physx::Actor* GetActor(const cGameObject& object) const;
    bool IsObjectDynamic(const cGameObject& object) const override;
    bool IsCollisionEnabled(const cGameObject& object) const override;
    bool IsKinematic(const cGameObject& object) const override;
    void SetCollisionEnabled(cGameObject& object, bool enabled) override;
    void DisableActorCollision(cGameObject& object) override;
    void EnableActorCollision(cGameObject& object) override;
    void SetKinematic(cGameObject& object, bool kinematic) override;
    void SetDensity(cGameObject& object, float density) override;
    void ApplyObjectImpulse(cGameObject& object, const float impulse[3]) override;
    // A kinematic actor's move to position and rotation (x, y, z, w) at the next step, when the
    // position differs: a new rotation alone moves nothing.
    void MoveKinematicActor(compat::physx::Actor* actor, const float position[3], const float rotation[4]);
    // The object's kinematic actor (and its trigger volume's) to its bounds centre and rotation.
    void SyncActorsToObject(cGameObject& object) override;
    bool MoveObjectActors(cGameObject& object, const float position[3], const float rotation[4]) override;
    void ReleaseActor(compat::physx::Actor* actor);

    // Queries. Group masks: bit n lets collision group n through (2 level and objects, 4
    // trigger volumes, 8 combatants). Rotations are quaternions (x, y, z, w).
    bool RaycastClosest(const float origin[3], const float direction[3], float point[3]) const override;
    // Static shapes of group 1 only; normal and distance may be null.
    bool RaycastStatic(const float origin[3], const float direction[3], float maxDistance, float point[3],
                       float normal[3], float* distance) const override;
    bool RaycastObject(const cGameObject& object, const float origin[3], const float direction[3],
                       float& distance) const override;
    // Handles of the objects along the ray, nearest first, stopping at a hit without an object.
    uint32_t RaycastAllObjects(const float origin[3], const float direction[3], uint32_t* handles,
                               uint32_t capacity) const override;
    bool RaycastNearestObject(const float origin[3], const float direction[3], ObjectFilter filter,
                              float point[3], uintptr_t filterValue) const override;
    bool CheckBoxOverlap(const float centre[3], const float halfExtents[3], const float rotation[4]) const override;
    bool BoxOverlapsOtherObject(const float centre[3], const float halfExtents[3], const float rotation[4],
                                uint32_t excludedHandle) const override;
    bool BoxOverlapsFiltered(const float centre[3], const float halfExtents[3], const float rotation[4],
                             ObjectFilter filter, uintptr_t filterValue) const override;
    // Write the handles of the first capacity shapes found (objects only) and return how many
    // were written; total (when given) gets how many overlapped.
    uint32_t OverlapBox(const float centre[3], const float halfExtents[3], const float rotation[4],
                        uint32_t groupMask, uint32_t* handles, uint32_t capacity, uint32_t* total) const override;
    uint32_t OverlapSphere(const float centre[3], float radius, uint32_t groupMask, uint32_t* handles,
                           uint32_t capacity, uint32_t* total) const override;
    // Trigger shapes' user values.
    uint32_t OverlapTriggerShapes(const float centre[3], const float halfExtents[3], const float rotation[4],
                                  uint32_t* values, uint32_t capacity, uint32_t* total) const override;
    // One hit (maxHits 1) or up to maxHits, nearest first; returns the hits written.
    uint32_t SweepBox(const float centre[3], const float halfExtents[3], const float rotation[4],
                      const float motion[3], uint32_t groupMask, cSweepHit* hits, uint32_t maxHits) const override;
    uint32_t SweepSphere(const float centre[3], float radius, const float motion[3], uint32_t groupMask,
                         cSweepHit* hits, uint32_t maxHits) const override;
    // Appends the level mesh's (or hulls') triangles as world-space vertex triples (x, y, z);
    // whether the vector holds any.
    bool GetLevelMeshTriangles(std::vector<float>& vertices) const;
    bool GetLevelHullTriangles(std::vector<float>& vertices) const;

    // Ground queries.
    float GetGroundHeight(const float point[3]) override;
    void GetGroundPoint(float out[3], const float point[3]) override;
    void GetGroundNormal(float out[3], const float point[3]) override;
    void GetUpVector(float out[3], const float point[3]) override;
    bool RaycastGround(const float origin[3], const float direction[3], float point[3], float normal[3],
                       bool noFallback) override;

    // Level collision: the level's triangle mesh and its convex hull instances (database null:
    // the resource manager's). A second load releases the first's actors.
    void LoadLevel(cAsset* level, int32_t) override { LoadLevelPhysics(level, nullptr); }
    void UnloadLevel() override { ReleaseLevelPhysics(); }
    void LoadLevelPhysics(cAsset* level, IDatabase* database);
    void ReleaseLevelPhysics();
    compat::physx::Actor* GetLevelMeshActor() const { return mLevelMesh; }
    const std::vector<compat::physx::Actor*>& GetLevelConvexActors() const { return mLevelConvex; }
    // Writes a hull instance record placing the mesh key's hull; a scale more than 0.001 from 1
    // first saves a scaled copy of the mesh under the instance with bit 28 set.
    bool WriteHullInstance(IDatabase* database, const Zo::ResourceKey& instanceKey, const Transform& transform,
                           const Zo::ResourceKey& meshKey);

    // Trigger shapes: trigger actors in collision group 2 (kinematic ones, which moves follow, or
    // static ones, which stay), their sizes grown by half the skin width, whose contacts with
    // actors of game objects reach the entries of their description (enter, exit, stay, as its
    // contact flags ask) after each step. Right after a sphere or box is made, the enter entry
    // runs once for every combatant (group 3) already inside it. Handles are never 0; contact
    // flags of 0 make no shape (0).
    uint32_t CreateTriggerShape(const cTriggerShapeDesc& desc) override;
    void RemoveTriggerShape(uint32_t shape) override;
    void MoveTriggerShape(uint32_t shape, const float centre[3], const float orientation[4]) override;
    // Runs the enter entry for every combatant inside the sphere or box described.
    void RunTriggerOverlap(const cTriggerShapeDesc& desc) override;

    compat::physx::Scene* GetScene() const { return mScene; }
    compat::physx::Actor* GetGroundBox() const { return mGroundBox; }
    uint16_t GetDynamicMaterial() const { return mDynamicMaterial; }
    uint16_t GetSelfPoweredMaterial() const { return mSelfPoweredMaterial; }

private:
    cPhysXObjectData* DataOf(const cGameObject& object) const;
    // The physics records' pool of this world's simulator (the current simulator's when the
    // world was not made current with its own).
    cComponentPool* RecordPool() const;
    void FollowPass(cPhysXObjectData& data);
    void TeleportPass(cPhysXObjectData& data);
    void CopyBackPass(cPhysXObjectData& data);
    // A convex mesh of the hull record scaled, made once per key and scale.
    compat::physx::Mesh* ScaledHull(const Zo::ResourceKey& key, float scale);
    // The user value of a trigger shape's actor; 0 for any other actor.
    uint32_t TriggerValueOf(const compat::physx::Actor* actor) const;
    // Runs the exit entry of the trigger shape of actor (when it is one) for the object.
    void LeaveTriggerShape(compat::physx::Actor* actor, cGameObject& object);
    uint32_t OverlapActors(bool sphere, const float centre[3], const float halfExtents[3], const float rotation[4],
                           uint32_t groupMask, compat::physx::Actor** out, uint32_t room) const;

    int32_t mMode = 0;
    cComponentDataStorage* mStorage = nullptr; // of the simulator this world belongs to
    compat::physx::Scene* mScene = nullptr;
    float mGravity = kDefaultGravity;
    compat::physx::Actor* mGroundBox = nullptr;
    compat::physx::Actor* mLevelMesh = nullptr;
    std::vector<compat::physx::Actor*> mLevelConvex;
    float mPlaneNormal[3] = {0.0f, 0.0f, 1.0f};
    float mPlaneDistance = 0.0f;
    uint16_t mDynamicMaterial = 0;
    uint16_t mSelfPoweredMaterial = 0;
    float mHalfSkinWidth = 0.0f;
    float mWorldHalfSize = kDefaultWorldHalfSize;
    cPhysXResourceFactory* mFactory = nullptr;
    struct TriggerShape;
    class TriggerReport;
    std::vector<std::unique_ptr<TriggerShape>> mTriggers; // handle - 1
    std::unique_ptr<TriggerReport> mTriggerReport;
    struct ScaledMesh
    {
        Zo::ResourceKey key;
        float scale;
        compat::physx::Mesh* mesh;
    };
    std::vector<ScaledMesh> mScaledHulls;
    bool mInitialised = false;
    bool mFailureLogged = false;
};

} // namespace OV
