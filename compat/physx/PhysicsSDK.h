#pragma once
// A headless physics SDK standing on Bullet: one SDK object created against a version number
// and a memory interface, scenes with materials, static, dynamic and kinematic actors made of
// boxes, spheres and capsules standing along +z, fixed sub-stepping (1/30 s, at most 3 per
// Simulate) finished when FetchResults returns, and scene queries that honour group masks
// (bit n of a mask lets collision group n through). No thread runs: Simulate does the work.

#include "compat/physx/CookedMesh.h"
#include "compat/physx/physx.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace compat::physx {

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// The memory interface handed to the SDK; every allocation of the back end goes through it
// while an SDK lives.
class IUserAllocator
{
public:
    virtual ~IUserAllocator() = default;
    virtual void* Malloc(size_t size) = 0;
    virtual void* Realloc(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;
};

struct SdkDesc
{
    uint32_t hwPageSize = 65536;
    uint32_t hwMaxPages = 256;
    uint32_t hwConvexMax = 2048;
    uint32_t cookerThreadMask = 0;
    uint32_t flags = 3;
    uint32_t gpuHeapSize = 32;
    uint32_t meshCacheSize = 0xffffffffu;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Convex, TriangleMesh };

// A convex or triangle mesh made from a cooked record; shapes refer to it, and it cannot be
// released while one does.
class Mesh
{
public:
    CookedMeshKind Kind() const { return mData.kind; }
    // A triangle mesh's triangles; a convex hull's are those of its surface, worked out when
    // the mesh is made.
    uint32_t TriangleCount() const { return uint32_t(Indices().size() / 3); }
    // The corners of triangle i; false past the last.
    bool GetTriangle(uint32_t i, Vec3 corners[3]) const;
    const CookedMesh& Data() const { return mData; }
    uint32_t ShapeCount() const { return mShapes; }

private:
    friend class PhysicsSDK;
    friend class Scene;
    friend class Actor;
    const std::vector<uint32_t>& Indices() const
    {
        return mData.kind == CookedMeshKind::ConvexHull ? mHullIndices : mData.indices;
    }
    CookedMesh mData;
    std::vector<uint32_t> mHullIndices;
    uint32_t mShapes = 0;
};

struct ShapeDesc
{
    ShapeType type = ShapeType::Box;
    Vec3 halfExtents;       // box
    float radius = 0.0f;    // sphere, capsule
    float height = 0.0f;    // capsule: the length of its axis between the two cap centres
    Vec3 localPosition;
    // Non-zero makes the actor a trigger: it collides with nothing, rays pass it, and its
    // contacts come as reports (kTriggerOnEnter, kTriggerOnLeave, kTriggerOnStay).
    uint32_t triggerFlags = 0;
    uint16_t material = 0;
    Mesh* mesh = nullptr;      // convex, triangle mesh (static actors only)
};

struct ActorDesc
{
    std::vector<ShapeDesc> shapes;
    bool hasBody = false;     // false: a static actor
    uint32_t bodyFlags = kBodyDefaults;
    float mass = 1.0f;
    // Above 0: the mass is the density times the shapes' volume (mass is then ignored).
    float density = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    Vec3 position;
    Quat rotation;
    uint16_t group = 0;       // collision group 0..31
    uint32_t actorFlags = 0;
    uintptr_t userData = 0;
};

// Touching materials combine as the average of their values; the static friction stands for
// both frictions.
struct MaterialDesc
{
    float restitution = 0.0f;
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;
};

class Scene;

class Actor
{
public:
    Vec3 GetGlobalPosition() const;
    Quat GetGlobalOrientation() const;
    void SetGlobalPosition(const Vec3& position);
    // Kinematic actors: the pose they reach at the end of the next sub-step.
    void MoveGlobalPose(const Vec3& position, const Quat& rotation);
    bool IsDynamic() const { return mDynamic; }
    bool IsKinematic() const { return (mBodyFlags & kBodyKinematic) != 0; }
    uint32_t GetBodyFlags() const { return mBodyFlags; }
    uint16_t GetGroup() const { return mGroup; }
    bool IsTrigger() const { return mTriggerFlags != 0; }
    uint32_t GetActorFlags() const { return mActorFlags; }
    // Actor flag kActorDisableCollision: contacts with other actors stop (queries still see it).
    void RaiseActorFlag(uint32_t flag);
    void ClearActorFlag(uint32_t flag);
    // Body flag kBodyKinematic turns an actor with a body kinematic and back; static actors
    // have no body flags and ignore both.
    void RaiseBodyFlag(uint32_t flag);
    void ClearBodyFlag(uint32_t flag);
    void SetGlobalOrientation(const Quat& rotation);
    // The mass becomes density times the shapes' volume (or totalMass when above 0).
    void UpdateMassFromShapes(float density, float totalMass);
    float GetMass() const { return mMass; }
    // kForceImpulse: the force is an impulse, applied at once at the centre of mass.
    void AddForce(const Vec3& force, uint32_t mode, bool wakeUp = true);
    Vec3 GetLinearVelocity() const;
    const std::vector<ShapeDesc>& GetShapes() const { return mShapes; }
    // Resizes box shape i (false for another shape or none) and wakes the actor.
    bool SetBoxHalfExtents(size_t i, const Vec3& halfExtents);
    uintptr_t userData = 0;

private:
    friend class Scene;
    struct Impl;
    Actor() = default;
    ~Actor();
    Impl* mImpl = nullptr;
    Scene* mScene = nullptr;
    std::vector<ShapeDesc> mShapes;
    float mMass = 0.0f;
    uint32_t mActorFlags = 0;
    uint32_t mSerial = 0;
    uint32_t mBodyFlags = 0;
    uint32_t mTriggerFlags = 0;
    uint16_t mGroup = 0;
    bool mDynamic = false;
    std::vector<Actor*> mInside; // a trigger's overlapping actors, in creation order
};

// Receives a scene's trigger contacts; status is kStatusEnter, kStatusStay or kStatusLeave.
class ITriggerReport
{
public:
    virtual ~ITriggerReport() = default;
    virtual void OnTrigger(Actor* trigger, Actor* other, uint32_t status) = 0;
};

struct RaycastHit
{
    Actor* actor = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0.0f;
};

struct SceneDesc
{
    Vec3 gravity{0.0f, 0.0f, -9.8f};
};

class Scene
{
public:
    ~Scene();
    Actor* CreateActor(const ActorDesc& desc);
    void ReleaseActor(Actor* actor);
    uint16_t CreateMaterial(const MaterialDesc& desc);
    size_t ActorCount() const { return mActors.size(); }

    void SetGravity(const Vec3& gravity);
    Vec3 GetGravity() const;

    // Advances the accumulated time by elapsed; whole 1/30 s sub-steps run, at most 3.
    void Simulate(float elapsed);
    void FlushStream() {}
    // Always finished here: the work was done by Simulate. Delivers the trigger reports of
    // the steps run since the last fetch: triggers in creation order, then the other actors'.
    bool FetchResults(bool block = true);
    void SetTriggerReport(ITriggerReport* report) { mTriggerReport = report; }
    // Takes what a trigger overlaps now, of the groups the mask lets through, as already
    // inside it: no enter is reported for them.
    void SeedTrigger(Actor* trigger, uint32_t groupMask = ~0u);
    int LastSubSteps() const { return mLastSubSteps; }

    // The closest hit within maxDistance of the actors whose group passes groupMask, among
    // the shapes shapeTypes names (kStaticShapes, kDynamicShapes, kAllShapes).
    bool RaycastClosest(const Vec3& origin, const Vec3& direction, float maxDistance,
                        uint32_t groupMask, RaycastHit& hit, uint32_t shapeTypes = kAllShapes) const;
    // Every hit, sorted by distance; returns their count.
    uint32_t RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                        uint32_t groupMask, std::vector<RaycastHit>& hits, uint32_t shapeTypes = kAllShapes) const;
    // The actors overlapping an oriented box or a sphere, in creation order: writes at most
    // capacity of them and returns how many overlapped.
    uint32_t OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                        uint32_t groupMask, Actor** out, uint32_t capacity) const;
    uint32_t OverlapSphere(const Vec3& center, float radius, uint32_t groupMask, Actor** out,
                           uint32_t capacity) const;
    // Sweeps a box or an upright capsule along motion. flags kSweepStaticsDynamics gives the
    // first hit; kSweepAllHits every actor hit, nearest first (one hit each). Writes at most
    // capacity hits (distance along motion in RaycastHit::distance) and returns how many.
    uint32_t SweepBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, const Vec3& motion,
                      uint32_t flags, uint32_t groupMask, RaycastHit* hits, uint32_t capacity) const;
    uint32_t SweepCapsule(const Vec3& center, float radius, float height, const Vec3& motion, uint32_t flags,
                          uint32_t groupMask, RaycastHit* hits, uint32_t capacity) const;
    // A ray against one actor's shapes alone.
    bool RaycastActor(const Actor* actor, const Vec3& origin, const Vec3& direction, float maxDistance,
                      RaycastHit& hit) const;

private:
    friend class PhysicsSDK;
    friend class Actor;
    struct Impl;
    Scene();
    uint32_t Sweep(void* shape, const Vec3& center, const Quat& rotation, const Vec3& motion, uint32_t flags,
                   uint32_t groupMask, RaycastHit* hits, uint32_t capacity) const;
    uint32_t Overlap(void* shape, const Vec3& center, const Quat& rotation, uint32_t groupMask,
                     Actor** out, uint32_t capacity) const;
    std::unique_ptr<Impl> mImpl;
    std::vector<Actor*> mActors;
    void UpdateTriggers();
    std::vector<Actor*> TriggerOverlaps(Actor* trigger) const;
    std::vector<MaterialDesc> mMaterials;
    struct PendingReport
    {
        Actor* trigger;
        Actor* other;
        uint32_t status;
    };
    std::vector<PendingReport> mPending;
    ITriggerReport* mTriggerReport = nullptr;
    uint32_t mNextSerial = 1;
    int mLastSubSteps = 0;
};

class PhysicsSDK
{
public:
    Scene* CreateScene(const SceneDesc& desc);
    void ReleaseScene(Scene* scene);
    bool SetParameter(uint32_t parameter, float value);
    float GetParameter(uint32_t parameter) const;
    // Null for a record the cooked-mesh reader refuses or of the other kind.
    Mesh* CreateTriangleMesh(const uint8_t* data, size_t size);
    Mesh* CreateConvexMesh(const uint8_t* data, size_t size);
    // False while a shape still uses the mesh.
    bool ReleaseMesh(Mesh* mesh);
    size_t MeshCount() const { return mMeshes.size(); }
    // Recorded only: no socket is opened.
    void ConnectRemoteDebugger(const char* host, uint16_t port, uint32_t eventMask);
    bool IsRemoteDebuggerConnected() const { return mDebuggerConnected; }
    const SdkDesc& GetDesc() const { return mDesc; }

private:
    friend PhysicsSDK* NxCreatePhysicsSDK(uint32_t, IUserAllocator*, void*, const SdkDesc&, int*);
    friend void NxReleasePhysicsSDK(PhysicsSDK*);
    PhysicsSDK() = default;
    ~PhysicsSDK();
    SdkDesc mDesc;
    Mesh* CreateMesh(const char* call, CookedMeshKind kind, const uint8_t* data, size_t size);
    std::vector<Scene*> mScenes;
    std::vector<Mesh*> mMeshes;
    float mSkinWidth = kDefaultSkinWidth;
    float mParam70 = 0.0f;
    bool mDebuggerConnected = false;
};

// Error codes NxCreatePhysicsSDK writes.
inline constexpr int kSdkErrorNone = 0;
inline constexpr int kSdkErrorWrongVersion = 1;
inline constexpr int kSdkErrorNoAllocator = 2;
inline constexpr int kSdkErrorFailed = 3;

// Null for a version other than kSdkVersion, a null allocator, a second live SDK or a
// scripted failure. The output stream is accepted and unused.
PhysicsSDK* NxCreatePhysicsSDK(uint32_t version, IUserAllocator* allocator, void* outputStream,
                               const SdkDesc& desc, int* errorCode);
void NxReleasePhysicsSDK(PhysicsSDK* sdk);

} // namespace compat::physx
