/*
 * Implements a PhysX-style SDK on top of Bullet. NxCreatePhysicsSDK sets up the single SDK, which
 * owns scenes and meshes; a scene owns a Bullet world and its actors, and an actor owns its rigid
 * body and shapes while only borrowing meshes. Simulate steps the world and queues trigger
 * reports, which FetchResults later delivers. Queries build a temporary Bullet shape or ray,
 * filter candidates by actor group, and translate hits back to actors through the body's user
 * pointer. Entry points log their names through LogCall, and the creating ones can be made to fail
 * by it.
 */
#include "compat/physx/PhysicsSDK.h"

#include "compat/physx/PhysXControl.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>

namespace compat::physx {
namespace {

// The back end allocates through the live SDK's memory interface.
IUserAllocator* gAllocator = nullptr;
// At most one SDK is live at a time, since Bullet's allocation hooks are global and lead to a
// single allocator.
PhysicsSDK* gSdk = nullptr;

void* AllocHook(size_t size) { return gAllocator->Malloc(size); }
void FreeHook(void* block) { gAllocator->Free(block); }

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 FromBt(const btVector3& v) { return Vec3{float(v.x()), float(v.y()), float(v.z())}; }

constexpr float kPi = 3.14159265358979f;

// The volume a shape gives the mass of its actor; a convex hull counts as its bounding box,
// triangle meshes as nothing.
float ShapeVolume(const ShapeDesc& shape)
{
    // A box with half extents of 0.5 gives 8 x 0.125 = 1. A capsule's height covers only the
    // cylinder between the caps, as in Bullet, so radius 1 and height 2 give pi x (2 + 4/3), about
    // 10.47.
    switch (shape.type)
    {
    case ShapeType::Box: return 8.0f * shape.halfExtents.x * shape.halfExtents.y * shape.halfExtents.z;
    case ShapeType::Sphere: return 4.0f / 3.0f * kPi * shape.radius * shape.radius * shape.radius;
    case ShapeType::Capsule:
        return kPi * shape.radius * shape.radius * (shape.height + 4.0f / 3.0f * shape.radius);
    case ShapeType::Convex:
    {
        if (shape.mesh == nullptr || shape.mesh->Data().vertices.empty())
            return 0.0f;
        const std::vector<float>& v = shape.mesh->Data().vertices;
        float lo[3] = {v[0], v[1], v[2]}, hi[3] = {v[0], v[1], v[2]};
        // The vertices are a flat x, y, z list, so i % 3 selects the axis: element 7 is the y of
        // the third vertex.
        for (size_t i = 0; i < v.size(); ++i)
        {
            lo[i % 3] = std::min(lo[i % 3], v[i]);
            hi[i % 3] = std::max(hi[i % 3], v[i]);
        }
        return (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
    }
    case ShapeType::TriangleMesh: return 0.0f;
    }
    return 0.0f;
}

// Two touching materials combine as their average (friction and restitution alike), not as
// the back end's product.
bool AverageMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                      const btCollisionObjectWrapper* b, int, int)
{
    const btCollisionObject* oa = a->getCollisionObject();
    const btCollisionObject* ob = b->getCollisionObject();
    // Frictions of 0.2 and 0.8 combine to 0.5 here, where a product would give 0.16. Bullet calls
    // this only for contacts in which a body carries CF_CUSTOM_MATERIAL_CALLBACK, a flag
    // CreateActor sets on each body.
    point.m_combinedFriction = 0.5f * (oa->getFriction() + ob->getFriction());
    point.m_combinedRestitution = 0.5f * (oa->getRestitution() + ob->getRestitution());
    return true;
}

bool GroupPasses(const btCollisionObject* object, uint32_t groupMask)
{
    // The user index holds the actor's group. The range test comes before the shift because
    // shifting a 32-bit value by a negative amount or by 32 and more is undefined; objects without
    // a group keep Bullet's default index of -1 and are rejected.
    const int group = object->getUserIndex();
    return group >= 0 && group < 32 && ((groupMask >> group) & 1u) != 0;
}

} // namespace

// The Bullet objects behind one actor. The compound is null when a single shape sits at the
// actor's origin and serves as the body's shape itself. The meshes list has one entry per shape
// that uses a mesh, so a mesh used twice appears twice and its use count is lowered twice.
struct Actor::Impl
{
    btCompoundShape* compound = nullptr;
    std::vector<btCollisionShape*> shapes;
    std::vector<btTriangleIndexVertexArray*> meshArrays;
    std::vector<Mesh*> meshes;
    btDefaultMotionState* motion = nullptr;
    btRigidBody* body = nullptr;
};

// The parts of one Bullet world. The world keeps plain pointers to the others and does not own
// them, so they have to outlive it.
struct Scene::Impl
{
    btDefaultCollisionConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
};

// The body must already be out of its world, which Scene's destructor and ReleaseActor see to.
// Users go before what they use: the body before its motion state and shapes, the compound before
// its children, which it does not own, and the mesh shapes before their index arrays. Lowering
// each mesh's use count last lets ReleaseMesh accept the mesh again.
Actor::~Actor()
{
    if (mImpl == nullptr)
        return;
    delete mImpl->body;
    delete mImpl->motion;
    delete mImpl->compound;
    for (btCollisionShape* shape : mImpl->shapes)
        delete shape;
    for (btTriangleIndexVertexArray* array : mImpl->meshArrays)
        delete array;
    for (Mesh* mesh : mImpl->meshes)
        --mesh->mShapes;
    delete mImpl;
}

Vec3 Actor::GetGlobalPosition() const
{
    return FromBt(mImpl->body->getWorldTransform().getOrigin());
}

Quat Actor::GetGlobalOrientation() const
{
    const btQuaternion q = mImpl->body->getWorldTransform().getRotation();
    return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

void Actor::SetGlobalPosition(const Vec3& position)
{
    btTransform transform = mImpl->body->getWorldTransform();
    transform.setOrigin(ToBt(position));
    mImpl->body->setWorldTransform(transform);
    // The motion state has to follow the body. Bullet reads a kinematic body's pose from it at a
    // step, so an old value there would pull the actor back.
    mImpl->motion->setWorldTransform(transform);
    // Forces the body awake, as a sleeping one would otherwise stay at rest in its new place, even
    // in mid-air.
    mImpl->body->activate(true);
}

void Actor::SetGlobalOrientation(const Quat& rotation)
{
    btTransform transform = mImpl->body->getWorldTransform();
    transform.setRotation(ToBt(rotation));
    mImpl->body->setWorldTransform(transform);
    mImpl->motion->setWorldTransform(transform);
    mImpl->body->activate(true);
}

void Actor::RaiseActorFlag(uint32_t flag)
{
    mActorFlags |= flag;
    // Contacts are still found, so overlap queries go on seeing the actor; only the push between
    // the bodies is switched off.
    if (flag & kActorDisableCollision)
        mImpl->body->setCollisionFlags(mImpl->body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

void Actor::ClearActorFlag(uint32_t flag)
{
    mActorFlags &= ~flag;
    // Triggers also rely on CF_NO_CONTACT_RESPONSE, so for them the flag word changes but the body
    // keeps passing through others.
    if ((flag & kActorDisableCollision) && !IsTrigger())
    {
        mImpl->body->setCollisionFlags(mImpl->body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        mImpl->body->activate(true);
    }
}

void Actor::RaiseBodyFlag(uint32_t flag)
{
    // Actors without a body ignore the call, and raising flags that are all set already does
    // nothing, which spares the world a needless removal and insertion.
    if (!mDynamic || (mBodyFlags & flag) == flag)
        return;
    mBodyFlags |= flag;
    if ((flag & kBodyKinematic) == 0)
        return;
    btRigidBody* body = mImpl->body;
    // Bullet sorts a body into its static, kinematic or dynamic handling when it is added, so the
    // change is made while the body is outside the world. mMass is left alone, and ClearBodyFlag
    // uses it to restore the body's weight.
    mScene->mImpl->world->removeRigidBody(body);
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A kinematic body is moved from outside, so it must not fall asleep between moves.
    body->forceActivationState(DISABLE_DEACTIVATION);
    mImpl->motion->setWorldTransform(body->getWorldTransform());
    mScene->mImpl->world->addRigidBody(body);
}

void Actor::ClearBodyFlag(uint32_t flag)
{
    if (!mDynamic || (mBodyFlags & flag) == 0)
        return;
    mBodyFlags &= ~flag;
    if ((flag & kBodyKinematic) == 0)
        return;
    btRigidBody* body = mImpl->body;
    mScene->mImpl->world->removeRigidBody(body);
    // Mass and inertia were zeroed when the body became kinematic or was created so; both are
    // rebuilt here from the remembered mMass, which includes any value UpdateMassFromShapes stored
    // in the meantime.
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(mMass, inertia);
    body->setMassProps(mMass, inertia);
    body->updateInertiaTensor();
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // The state has to be forced: Bullet's ordinary setter ignores changes while
    // DISABLE_DEACTIVATION is in effect, and the body could then never sleep again.
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
    mScene->mImpl->world->addRigidBody(body);
}

// A positive totalMass wins; otherwise the mass is density times the summed shape volumes. With
// totalMass 0 and density 2, a box with half extents of 0.5 weighs 2. Overlapping shapes count in
// full.
void Actor::UpdateMassFromShapes(float density, float totalMass)
{
    if (!mDynamic)
        return;
    float mass = totalMass;
    // Written as a negation so that NaN also falls through to the density.
    if (!(mass > 0))
    {
        float volume = 0.0f;
        for (const ShapeDesc& shape : mShapes)
            volume += ShapeVolume(shape);
        mass = density * volume;
    }
    // The floor matters because Bullet treats a body of zero mass as static. An actor whose volume
    // comes to 0 gets 0.001 instead and still moves.
    mMass = std::max(mass, 1e-3f);
    // A kinematic body keeps its zero mass in Bullet; the new value waits in mMass until
    // ClearBodyFlag applies it.
    if (IsKinematic())
        return;
    btVector3 inertia(0, 0, 0);
    mImpl->body->getCollisionShape()->calculateLocalInertia(mMass, inertia);
    mImpl->body->setMassProps(mMass, inertia);
    mImpl->body->updateInertiaTensor();
}

void Actor::AddForce(const Vec3& force, uint32_t mode, bool wakeUp)
{
    if (!mDynamic || IsKinematic())
        return;
    btRigidBody* body = mImpl->body;
    if (wakeUp)
        body->activate(true);
    // The modes differ in how mass enters. For a mass of 2 and a vector of length 3, an impulse
    // changes the speed by 1.5 at once and a velocity change by the full 3, while a plain force is
    // gathered by Bullet and acts over the coming step.
    if (mode == kForceImpulse)
        body->applyCentralImpulse(ToBt(force));
    else if (mode == 2) // velocity change
        body->setLinearVelocity(body->getLinearVelocity() + ToBt(force));
    else
        body->applyCentralForce(ToBt(force));
}

// Resizes a box in place, keeping the body and its contacts with the world. The mass stays as it
// was; the new size is also stored in mShapes, so a later UpdateMassFromShapes works from it. An
// index out of range or a shape of another type returns false and changes nothing.
bool Actor::SetBoxHalfExtents(size_t i, const Vec3& halfExtents)
{
    if (i >= mShapes.size() || mShapes[i].type != ShapeType::Box)
        return false;
    auto* box = static_cast<btBoxShape*>(mImpl->shapes[i]);
    // Bullet stores a box without its collision margin, so the margin comes off first: a half
    // extent of 0.5 with a margin of 0.04 is stored as 0.46.
    box->setImplicitShapeDimensions(ToBt(halfExtents) - btVector3(box->getMargin(), box->getMargin(), box->getMargin()));
    mShapes[i].halfExtents = halfExtents;
    if (mImpl->compound != nullptr)
        mImpl->compound->recalculateLocalAabb();
    mImpl->body->activate(true);
    // The broadphase still holds the old bounds, and queries made before the next step would
    // select candidates by them.
    mScene->mImpl->world->updateSingleAabb(mImpl->body);
    return true;
}

Vec3 Actor::GetLinearVelocity() const { return FromBt(mImpl->body->getLinearVelocity()); }

// Sets a target for kinematic actors only. The pose goes to the motion state, which Bullet reads
// at its next step, working out a velocity from the move so that touched bodies are pushed. Until
// then GetGlobalPosition returns the old place. SetGlobalPosition, in contrast, moves the body at
// once.
void Actor::MoveGlobalPose(const Vec3& position, const Quat& rotation)
{
    if (!IsKinematic())
        return;
    const btTransform transform(ToBt(rotation), ToBt(position));
    mImpl->motion->setWorldTransform(transform);
}

Scene::Scene() : mImpl(std::make_unique<Impl>())
{
    mImpl->configuration = new btDefaultCollisionConfiguration();
    mImpl->dispatcher = new btCollisionDispatcher(mImpl->configuration);
    mImpl->broadphase = new btDbvtBroadphase();
    mImpl->solver = new btSequentialImpulseConstraintSolver();
    mImpl->world = new btDiscreteDynamicsWorld(mImpl->dispatcher, mImpl->broadphase, mImpl->solver,
                                               mImpl->configuration);
    // Two friction directions, cached between steps, keep resting boxes from creeping.
    btContactSolverInfo& solver = mImpl->world->getSolverInfo();
    solver.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    solver.m_numIterations = 20;
    // The callback is one global for all of Bullet, so every scene shares it and setting it again
    // is harmless.
    gContactAddedCallback = AverageMaterials;
    // Index 0 is the default material, which CreateActor falls back on for an unknown index. The
    // first material a caller creates therefore gets index 1.
    mMaterials.push_back(MaterialDesc{});
}

Scene::~Scene()
{
    for (Actor* actor : mActors)
    {
        // Each body leaves the world before its actor deletes it, as the world would otherwise
        // hold a dangling pointer. The world then goes before the parts it points to, in the
        // reverse of their creation.
        mImpl->world->removeRigidBody(actor->mImpl->body);
        delete actor;
    }
    delete mImpl->world;
    delete mImpl->solver;
    delete mImpl->broadphase;
    delete mImpl->dispatcher;
    delete mImpl->configuration;
}

uint16_t Scene::CreateMaterial(const MaterialDesc& desc)
{
    mMaterials.push_back(desc);
    return uint16_t(mMaterials.size() - 1);
}

// Validates everything before allocating, so a refusal leaves no half-built actor and no mesh
// count raised. It then builds the shapes, the mass, the motion state and the body in that order,
// since each needs the one before, and adds the finished body to the world last.
Actor* Scene::CreateActor(const ActorDesc& desc)
{
    // LogCall stands first so that refused calls are logged too. Groups stop at 31 because the
    // query masks have 32 bits.
    if (detail::LogCall("CreateActor") || desc.shapes.empty() || desc.group >= 32)
        return nullptr;
    for (const ShapeDesc& shapeDesc : desc.shapes)
    {
        if (shapeDesc.type == ShapeType::Convex &&
            (shapeDesc.mesh == nullptr || shapeDesc.mesh->Kind() != CookedMeshKind::ConvexHull))
            return nullptr;
        // Triangle meshes collide only as static geometry, one to an actor.
        if (shapeDesc.type == ShapeType::TriangleMesh &&
            (desc.hasBody || desc.shapes.size() != 1 || shapeDesc.mesh == nullptr || shapeDesc.mesh->Kind() != CookedMeshKind::TriangleMesh))
            return nullptr;
    }
    auto* actor = new Actor();
    actor->mImpl = new Actor::Impl();
    actor->mSerial = mNextSerial++;
    actor->mBodyFlags = desc.hasBody ? desc.bodyFlags : 0;
    actor->mGroup = desc.group;
    actor->mDynamic = desc.hasBody;
    actor->userData = desc.userData;
    actor->mScene = this;
    actor->mShapes = desc.shapes;
    actor->mActorFlags = desc.actorFlags;
    // The trigger flags of all shapes are merged, so the actor as a whole reports each event that
    // one of its shapes asks for.
    for (const ShapeDesc& shapeDesc : desc.shapes)
        actor->mTriggerFlags |= shapeDesc.triggerFlags;

    Actor::Impl& impl = *actor->mImpl;
    // One shape at the actor's origin stands alone; several, or one moved, go into a compound.
    const bool alone = desc.shapes.size() == 1 && desc.shapes[0].localPosition.x == 0.0f &&
                       desc.shapes[0].localPosition.y == 0.0f && desc.shapes[0].localPosition.z == 0.0f;
    // Bullet centres a lone shape on the body, so an offset can only be expressed through a
    // compound's child transform.
    if (!alone)
        impl.compound = new btCompoundShape();
    // A Bullet body has one friction and one restitution, so the first shape's material stands for
    // the whole actor.
    const MaterialDesc& material =
        mMaterials[desc.shapes.front().material < mMaterials.size() ? desc.shapes.front().material : 0];
    for (const ShapeDesc& shapeDesc : desc.shapes)
    {
        btCollisionShape* shape = nullptr;
        switch (shapeDesc.type)
        {
        case ShapeType::Box: shape = new btBoxShape(ToBt(shapeDesc.halfExtents)); break;
        case ShapeType::Sphere: shape = new btSphereShape(shapeDesc.radius); break;
        case ShapeType::Capsule: shape = new btCapsuleShapeZ(shapeDesc.radius, shapeDesc.height); break;
        case ShapeType::Convex:
        {
            const CookedMesh& data = shapeDesc.mesh->mData;
            shape = new btConvexHullShape(data.vertices.data(), int(data.VertexCount()), 3 * sizeof(float));
            break;
        }
        case ShapeType::TriangleMesh:
        {
            CookedMesh& data = shapeDesc.mesh->mData;
            // The array points into the mesh's own vertices and indices without copying them. The
            // mesh must therefore stay alive and unchanged while the shape exists.
            auto* array = new btTriangleIndexVertexArray(
                int(data.indices.size() / 3), reinterpret_cast<int*>(data.indices.data()), 3 * sizeof(uint32_t),
                int(data.VertexCount()), data.vertices.data(), 3 * sizeof(float));
            impl.meshArrays.push_back(array);
            shape = new btBvhTriangleMeshShape(array, true);
            break;
        }
        }
        if (shapeDesc.mesh != nullptr)
        {
            // This use count is what makes ReleaseMesh refuse the mesh until the actor is gone.
            ++shapeDesc.mesh->mShapes;
            impl.meshes.push_back(shapeDesc.mesh);
        }
        impl.shapes.push_back(shape);
        if (impl.compound != nullptr)
            impl.compound->addChildShape(
                btTransform(btQuaternion::getIdentity(), ToBt(shapeDesc.localPosition)), shape);
    }
    const bool kinematic = actor->IsKinematic();
    if (desc.hasBody)
    {
        float volume = 0.0f;
        for (const ShapeDesc& shapeDesc : desc.shapes)
            volume += ShapeVolume(shapeDesc);
        // A positive density takes precedence over desc.mass: density 10 on a box of volume 1
        // gives 10, whatever mass was asked for. The result is kept for kinematic actors too,
        // although their body starts with mass 0.
        actor->mMass = std::max(desc.density > 0 ? desc.density * volume : desc.mass, 1e-3f);
    }
    const float mass = (desc.hasBody && !kinematic) ? actor->mMass : 0.0f;
    btCollisionShape* root = impl.compound != nullptr ? static_cast<btCollisionShape*>(impl.compound)
                                                      : impl.shapes.front();
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f)
        root->calculateLocalInertia(mass, inertia);
    // The body takes its starting pose from this motion state, so no separate transform is set.
    impl.motion = new btDefaultMotionState(btTransform(ToBt(desc.rotation), ToBt(desc.position)));
    btRigidBody::btRigidBodyConstructionInfo info(mass, impl.motion, root, inertia);
    info.m_restitution = material.restitution;
    // One friction value stands for both: the static one, which holds resting bodies.
    info.m_friction = material.staticFriction;
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    impl.body = new btRigidBody(info);
    // The queries rely on these two values: the user pointer leads from a hit back to the actor,
    // and the user index carries the group that GroupPasses tests.
    impl.body->setUserPointer(actor);
    impl.body->setUserIndex(desc.group);
    int flags = impl.body->getCollisionFlags();
    if (kinematic)
    {
        // Zero mass made Bullet mark the body static. That mark has to go, or a moving platform
        // would be treated as fixed scenery.
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        impl.body->setActivationState(DISABLE_DEACTIVATION);
    }
    if ((desc.actorFlags & kActorDisableCollision) != 0 || actor->IsTrigger())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    impl.body->setCollisionFlags(flags);
    mImpl->world->addRigidBody(impl.body);
    mActors.push_back(actor);
    return actor;
}

// Safe to call with null or an unknown pointer, as the address is only compared until it is found
// in the list. A scripted failure of this name is used up without effect, because the result of
// LogCall is ignored.
void Scene::ReleaseActor(Actor* actor)
{
    detail::LogCall("ReleaseActor");
    auto it = std::find(mActors.begin(), mActors.end(), actor);
    if (it == mActors.end())
        return;
    mActors.erase(it);
    // Triggers remember who is inside by pointer, and queued reports hold pointers too. Both are
    // cleared of the actor before it is deleted, so its release produces no leave report.
    for (Actor* other : mActors)
        other->mInside.erase(std::remove(other->mInside.begin(), other->mInside.end(), actor), other->mInside.end());
    mPending.erase(std::remove_if(mPending.begin(), mPending.end(),
                                  [actor](const PendingReport& r) { return r.trigger == actor || r.other == actor; }),
                   mPending.end());
    mImpl->world->removeRigidBody(actor->mImpl->body);
    delete actor;
}

void Scene::SetGravity(const Vec3& gravity) { mImpl->world->setGravity(ToBt(gravity)); }
Vec3 Scene::GetGravity() const { return FromBt(mImpl->world->getGravity()); }

void Scene::Simulate(float elapsed)
{
    detail::LogCall("Simulate");
    // The back end reports the sub-steps due, before its own cap.
    mLastSubSteps = std::min(mImpl->world->stepSimulation(elapsed, kMaxSubSteps, kSubStep), kMaxSubSteps);
    // Time too short for a sub-step is only accumulated by Bullet, and the triggers are then left
    // alone, so stay reports are not repeated without movement. They are updated once per call,
    // not per sub-step: an actor that enters and leaves within one call goes unreported.
    if (mLastSubSteps > 0)
        UpdateTriggers();
}

bool Scene::FetchResults(bool)
{
    detail::LogCall("FetchResults");
    std::vector<PendingReport> reports;
    // The queue is emptied before the callbacks run, so each report is handed over at most once.
    // Without a listener the waiting reports are dropped.
    reports.swap(mPending);
    if (mTriggerReport != nullptr)
        for (const PendingReport& report : reports)
            mTriggerReport->OnTrigger(report.trigger, report.other, report.status);
    return true;
}

namespace {

// Rays pass trigger actors, and actors of the kinds (static, with a body) not asked for.
bool RayPasses(const btCollisionObject* object, uint32_t groupMask, uint32_t shapeTypes = kAllShapes)
{
    // An object without an actor has no kind or trigger state to test, so its group alone decides.
    const auto* actor = static_cast<const Actor*>(object->getUserPointer());
    if (actor == nullptr)
        return GroupPasses(object, groupMask);
    const uint32_t kind = actor->IsDynamic() ? kDynamicShapes : kStaticShapes;
    return GroupPasses(object, groupMask) && !actor->IsTrigger() && (shapeTypes & kind) != 0;
}

// Keeps the nearest hit that passes RayPasses. Overriding needsCollision replaces Bullet's own
// filter groups entirely and rejects an object before the costly shape test.
struct ClosestFiltered : btCollisionWorld::ClosestRayResultCallback
{
    ClosestFiltered(const btVector3& from, const btVector3& to, uint32_t mask, uint32_t types)
        : ClosestRayResultCallback(from, to), groupMask(mask), shapeTypes(types)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return RayPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), groupMask, shapeTypes);
    }
    uint32_t groupMask;
    uint32_t shapeTypes;
};

// The same filter as ClosestFiltered, but every hit along the ray is collected, in the order
// Bullet meets them.
struct AllFiltered : btCollisionWorld::AllHitsRayResultCallback
{
    AllFiltered(const btVector3& from, const btVector3& to, uint32_t mask, uint32_t types)
        : AllHitsRayResultCallback(from, to), groupMask(mask), shapeTypes(types)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return RayPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), groupMask, shapeTypes);
    }
    uint32_t groupMask;
    uint32_t shapeTypes;
};

// Gathers the distinct actors that touch a probe shape. Bullet reports contact points, often
// several for a pair, so each actor is looked up before it is added. Triggers are not filtered
// here; callers that do not want them must drop them.
struct OverlapCollector : btCollisionWorld::ContactResultCallback
{
    explicit OverlapCollector(uint32_t mask) : groupMask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return GroupPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), groupMask);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override
    {
        // Points of shapes near but apart come with a positive distance: not an overlap.
        if (point.getDistance() > 0)
            return 0;
        // The probe may come as either a or b. It has no user pointer, so the null test skips it
        // and only the actor on the other side is kept.
        for (const btCollisionObjectWrapper* wrapper : {a, b})
        {
            auto* actor = static_cast<Actor*>(wrapper->getCollisionObject()->getUserPointer());
            if (actor != nullptr && std::find(found.begin(), found.end(), actor) == found.end())
                found.push_back(actor);
        }
        return 0;
    }
    uint32_t groupMask;
    std::vector<Actor*> found;
};

} // namespace

// Compares who is inside each trigger now with who was inside at the last update, and queues
// leave, enter and stay reports as its flags ask. With serials 2 and 5 before and 5 and 7 now,
// actor 2 leaves, 5 stays and 7 enters. The merge needs both lists sorted by serial, which Overlap
// provides.
void Scene::UpdateTriggers()
{
    for (Actor* trigger : mActors)
    {
        if (!trigger->IsTrigger())
            continue;
        const std::vector<Actor*> inside = TriggerOverlaps(trigger);
        // Both lists are in creation order: walk them together.
        size_t a = 0, b = 0;
        const std::vector<Actor*>& before = trigger->mInside;
        while (a < before.size() || b < inside.size())
        {
            if (b == inside.size() || (a < before.size() && before[a]->mSerial < inside[b]->mSerial))
            {
                if (trigger->mTriggerFlags & kTriggerOnLeave)
                    mPending.push_back({trigger, before[a], kStatusLeave});
                ++a;
            }
            else if (a == before.size() || inside[b]->mSerial < before[a]->mSerial)
            {
                if (trigger->mTriggerFlags & kTriggerOnEnter)
                    mPending.push_back({trigger, inside[b], kStatusEnter});
                ++b;
            }
            else
            {
                if (trigger->mTriggerFlags & kTriggerOnStay)
                    mPending.push_back({trigger, inside[b], kStatusStay});
                ++a;
                ++b;
            }
        }
        // Replaced only after the walk, because before refers to this same list.
        trigger->mInside = inside;
    }
}

std::vector<Actor*> Scene::TriggerOverlaps(Actor* trigger) const
{
    Actor* found[256];
    // The whole root shape is tested, so a trigger of several shapes counts as one volume. Results
    // come sorted by serial, and the limit of 256 applies before the filter below; total may
    // exceed what was written, hence the minimum in the loop.
    const uint32_t total = Overlap(trigger->mImpl->body->getCollisionShape(), trigger->GetGlobalPosition(),
                                   trigger->GetGlobalOrientation(), ~0u, found, 256);
    std::vector<Actor*> inside; // other triggers and static actors are not reported
    for (uint32_t i = 0; i < std::min(total, 256u); ++i)
        if (found[i] != trigger && !found[i]->IsTrigger() && found[i]->IsDynamic())
            inside.push_back(found[i]);
    return inside;
}

// Fills the trigger's list without queuing reports. Actors already inside whose group is in the
// mask then count as known, so the next update gives them stay instead of enter; those outside the
// mask still get their enter report.
void Scene::SeedTrigger(Actor* trigger, uint32_t groupMask)
{
    if (trigger == nullptr || !trigger->IsTrigger())
        return;
    trigger->mInside.clear();
    for (Actor* actor : TriggerOverlaps(trigger))
        if (((groupMask >> actor->GetGroup()) & 1u) != 0)
            trigger->mInside.push_back(actor);
}

bool Scene::RaycastClosest(const Vec3& origin, const Vec3& direction, float maxDistance,
                           uint32_t groupMask, RaycastHit& hit, uint32_t shapeTypes) const
{
    const btVector3 from = ToBt(origin);
    const btVector3 dir = ToBt(direction);
    // The direction need not have unit length, but a zero one cannot be normalized. The negated
    // comparison also turns away a NaN distance. In both cases hit is left untouched.
    if (dir.length2() <= 0 || !(maxDistance > 0))
        return false;
    maxDistance = std::min(maxDistance, kMaxRayLength);
    const btVector3 to = from + dir.normalized() * maxDistance;
    ClosestFiltered callback(from, to, groupMask, shapeTypes);
    mImpl->world->rayTest(from, to, callback);
    if (!callback.hasHit())
        return false;
    hit.actor = static_cast<Actor*>(callback.m_collisionObject->getUserPointer());
    hit.point = FromBt(callback.m_hitPointWorld);
    hit.normal = FromBt(callback.m_hitNormalWorld);
    // The fraction refers to the shortened ray, so it is multiplied by the limited maxDistance:
    // 0.2 of a ray of 50 is 10.
    hit.distance = float(callback.m_closestHitFraction) * maxDistance;
    return true;
}

// Returns all hits, nearest first. The list is cleared before the arguments are checked, so a
// refused call leaves it empty. Hits are not merged by actor, so one actor can appear more than
// once.
uint32_t Scene::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                           uint32_t groupMask, std::vector<RaycastHit>& hits, uint32_t shapeTypes) const
{
    hits.clear();
    const btVector3 from = ToBt(origin);
    const btVector3 dir = ToBt(direction);
    if (dir.length2() <= 0 || !(maxDistance > 0))
        return 0;
    maxDistance = std::min(maxDistance, kMaxRayLength);
    const btVector3 to = from + dir.normalized() * maxDistance;
    AllFiltered callback(from, to, groupMask, shapeTypes);
    mImpl->world->rayTest(from, to, callback);
    for (int i = 0; i < callback.m_collisionObjects.size(); ++i)
    {
        RaycastHit hit;
        hit.actor = static_cast<Actor*>(callback.m_collisionObjects[i]->getUserPointer());
        hit.point = FromBt(callback.m_hitPointWorld[i]);
        hit.normal = FromBt(callback.m_hitNormalWorld[i]);
        hit.distance = float(callback.m_hitFractions[i]) * maxDistance;
        hits.push_back(hit);
    }
    // Bullet delivers hits in the order of its tree walk, not by distance; the stable sort keeps
    // that order among equal distances.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return uint32_t(hits.size());
}

// Finds the actors touching a shape at a pose, in creation order. The return value is the full
// number found, even if out is smaller: with 5 found and a capacity of 3, three are written and 5
// is returned. A null out only counts. The shape pointer must be a Bullet collision shape and is
// used only during the call.
uint32_t Scene::Overlap(void* shape, const Vec3& center, const Quat& rotation, uint32_t groupMask,
                        Actor** out, uint32_t capacity) const
{
    btCollisionObject probe;
    probe.setCollisionShape(static_cast<btCollisionShape*>(shape));
    probe.setWorldTransform(btTransform(ToBt(rotation), ToBt(center)));
    OverlapCollector collector(groupMask);
    mImpl->world->contactTest(&probe, collector);
    // Contacts arrive in no useful order; sorting by serial makes the results repeatable and gives
    // UpdateTriggers the order it needs.
    std::sort(collector.found.begin(), collector.found.end(),
              [](const Actor* a, const Actor* b) { return a->mSerial < b->mSerial; });
    const uint32_t total = uint32_t(collector.found.size());
    const uint32_t written = out != nullptr ? std::min(total, capacity) : 0;
    for (uint32_t i = 0; i < written; ++i)
        out[i] = collector.found[i];
    return total;
}

uint32_t Scene::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                           uint32_t groupMask, Actor** out, uint32_t capacity) const
{
    btBoxShape box(ToBt(halfExtents));
    return Overlap(&box, center, rotation, groupMask, out, capacity);
}

uint32_t Scene::OverlapSphere(const Vec3& center, float radius, uint32_t groupMask, Actor** out,
                              uint32_t capacity) const
{
    btSphereShape sphere(radius);
    return Overlap(&sphere, center, Quat{}, groupMask, out, capacity);
}

bool Mesh::GetTriangle(uint32_t i, Vec3 corners[3]) const
{
    if (i >= TriangleCount())
        return false;
    for (int c = 0; c < 3; ++c)
    {
        // Triangle 2 reads index entries 6, 7 and 8; an entry of 5 then points to the float at 15,
        // where the sixth vertex starts.
        const float* v = &mData.vertices[size_t(Indices()[size_t(i) * 3 + c]) * 3];
        corners[c] = Vec3{v[0], v[1], v[2]};
    }
    return true;
}

namespace {

struct SweepCollector : btCollisionWorld::ConvexResultCallback
{
    explicit SweepCollector(uint32_t mask) : groupMask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return RayPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), groupMask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorld) override
    {
        auto* actor = static_cast<Actor*>(result.m_hitCollisionObject->getUserPointer());
        btVector3 normal = result.m_hitNormalLocal;
        // Bullet may give the normal in the struck object's own frame, so it is turned by that
        // object's rotation. The hit point is already in world space despite its name.
        if (!normalInWorld)
            normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        for (Hit& hit : hits)
            if (hit.actor == actor)
            {
                if (result.m_hitFraction < hit.fraction)
                    hit = Hit{actor, float(result.m_hitFraction), result.m_hitPointLocal, normal};
                return m_closestHitFraction;
            }
        hits.push_back(Hit{actor, float(result.m_hitFraction), result.m_hitPointLocal, normal});
        // m_closestHitFraction is never lowered here, so Bullet does not cut the sweep short at
        // the first hit.
        return m_closestHitFraction; // keep looking: every actor is wanted
    }
    struct Hit
    {
        Actor* actor;
        float fraction;
        btVector3 point;
        btVector3 normal;
    };
    uint32_t groupMask;
    std::vector<Hit> hits;
};

} // namespace

// Moves a convex shape along motion without turning it and returns the number of hits, nearest
// first. As in Overlap, the count may exceed what fits in hits. The pointer must be a convex
// Bullet shape, as it is cast without a check. Triggers are skipped.
uint32_t Scene::Sweep(void* shape, const Vec3& center, const Quat& rotation, const Vec3& motion, uint32_t flags,
                      uint32_t groupMask, RaycastHit* hits, uint32_t capacity) const
{
    const btVector3 move = ToBt(motion);
    const float length = float(move.length());
    // A zero motion has no direction to sweep along and reports nothing, even where the shape
    // already overlaps something; NaN ends here too.
    if (!(length > 0))
        return 0;
    const btQuaternion q = ToBt(rotation);
    const btTransform from(q, ToBt(center));
    const btTransform to(q, ToBt(center) + move);
    SweepCollector collector(groupMask);
    mImpl->world->convexSweepTest(static_cast<btConvexShape*>(shape), from, to, collector);
    std::stable_sort(collector.hits.begin(), collector.hits.end(),
                     [](const SweepCollector::Hit& a, const SweepCollector::Hit& b) { return a.fraction < b.fraction; });
    // Bit 8 of flags asks for all hits. Without it the count is cut to the nearest one, which the
    // sort has put first.
    const bool all = (flags & 8u) != 0;
    uint32_t total = uint32_t(collector.hits.size());
    if (!all && total > 1)
        total = 1;
    const uint32_t written = hits != nullptr ? std::min(total, capacity) : 0;
    for (uint32_t i = 0; i < written; ++i)
    {
        const SweepCollector::Hit& h = collector.hits[i];
        // The fraction becomes a distance along the motion: 0.25 of a motion of length 4 is 1.
        hits[i] = RaycastHit{h.actor, FromBt(h.point), FromBt(h.normal.normalized()), h.fraction * length};
    }
    return total;
}

uint32_t Scene::SweepBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, const Vec3& motion,
                         uint32_t flags, uint32_t groupMask, RaycastHit* hits, uint32_t capacity) const
{
    // The flags are part of the logged name, as in "SweepBox 8", and a script must use that full
    // name. The result is ignored, so the sweep itself does not fail.
    detail::LogCall("SweepBox " + std::to_string(flags));
    btBoxShape box(ToBt(halfExtents));
    return Sweep(&box, center, rotation, motion, flags, groupMask, hits, capacity);
}

uint32_t Scene::SweepCapsule(const Vec3& center, float radius, float height, const Vec3& motion, uint32_t flags,
                             uint32_t groupMask, RaycastHit* hits, uint32_t capacity) const
{
    detail::LogCall("SweepCapsule " + std::to_string(flags));
    btCapsuleShapeZ capsule(radius, height);
    return Sweep(&capsule, center, Quat{}, motion, flags, groupMask, hits, capacity);
}

// Casts a ray against one actor alone, bypassing the world's broadphase. No group, kind or trigger
// filter applies, so a trigger can be hit, and other actors in between do not block the ray.
bool Scene::RaycastActor(const Actor* actor, const Vec3& origin, const Vec3& direction, float maxDistance,
                         RaycastHit& hit) const
{
    const btVector3 dir = ToBt(direction);
    if (actor == nullptr || dir.length2() <= 0 || !(maxDistance > 0))
        return false;
    maxDistance = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = ToBt(origin);
    const btVector3 to = from + dir.normalized() * maxDistance;
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    btCollisionObject* object = actor->mImpl->body;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), object,
                                    object->getCollisionShape(), object->getWorldTransform(), callback);
    if (!callback.hasHit())
        return false;
    hit.actor = const_cast<Actor*>(actor);
    hit.point = FromBt(callback.m_hitPointWorld);
    hit.normal = FromBt(callback.m_hitNormalWorld);
    hit.distance = float(callback.m_closestHitFraction) * maxDistance;
    return true;
}

PhysicsSDK::~PhysicsSDK()
{
    // Scenes go first, because their actors lower the use counts in the meshes as they are
    // destroyed.
    for (Scene* scene : mScenes)
        delete scene;
    for (Mesh* mesh : mMeshes)
        delete mesh;
}

// Shared by both mesh kinds; call is the name to log and to match against scripted failures. A bad
// record and a valid one of the wrong kind both give null. The mesh belongs to the SDK until
// ReleaseMesh or the SDK's destructor deletes it.
Mesh* PhysicsSDK::CreateMesh(const char* call, CookedMeshKind kind, const uint8_t* data, size_t size)
{
    if (detail::LogCall(call))
        return nullptr;
    CookedMesh read;
    if (!ReadCookedMesh(data, size, read) || read.kind != kind)
        return nullptr;
    auto* mesh = new Mesh();
    mesh->mData = std::move(read);
    if (kind == CookedMeshKind::ConvexHull)
    {
        // The hull's surface as triangles (fans of its faces) over the record's own points.
        const CookedMesh& data = mesh->mData;
        btConvexHullComputer hull;
        hull.compute(data.vertices.data(), 3 * sizeof(float), int(data.VertexCount()), 0, 0);
        // The hull computer produces its own vertex list, so each of its points is matched to the
        // closest stored vertex. The strict comparison picks the lowest index among duplicates.
        // Each lookup scans all vertices.
        auto nearest = [&data](const btVector3& p) {
            uint32_t best = 0;
            btScalar bestDistance = BT_LARGE_FLOAT;
            for (uint32_t v = 0; v < data.VertexCount(); ++v)
            {
                const btScalar d = (btVector3(data.vertices[v * 3], data.vertices[v * 3 + 1], data.vertices[v * 3 + 2]) - p).length2();
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = v;
                }
            }
            return best;
        };
        for (int f = 0; f < hull.faces.size(); ++f)
        {
            const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
            const uint32_t a = nearest(hull.vertices[first->getSourceVertex()]);
            const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
            // Fans the face out from the start of its first edge and stops at the edge that leads
            // back there. A face a, b, c, d gives a, b, c and a, c, d, so n corners make n - 2
            // triangles.
            while (edge->getTargetVertex() != first->getSourceVertex())
            {
                mesh->mHullIndices.push_back(a);
                mesh->mHullIndices.push_back(nearest(hull.vertices[edge->getSourceVertex()]));
                mesh->mHullIndices.push_back(nearest(hull.vertices[edge->getTargetVertex()]));
                edge = edge->getNextEdgeOfFace();
            }
        }
    }
    mMeshes.push_back(mesh);
    return mesh;
}

Mesh* PhysicsSDK::CreateTriangleMesh(const uint8_t* data, size_t size)
{
    return CreateMesh("CreateTriangleMesh", CookedMeshKind::TriangleMesh, data, size);
}

Mesh* PhysicsSDK::CreateConvexMesh(const uint8_t* data, size_t size)
{
    return CreateMesh("CreateConvexMesh", CookedMeshKind::ConvexHull, data, size);
}

bool PhysicsSDK::ReleaseMesh(Mesh* mesh)
{
    detail::LogCall("ReleaseMesh");
    auto it = std::find(mMeshes.begin(), mMeshes.end(), mesh);
    // The list is checked before mesh is dereferenced, so null or an already released mesh gives
    // false. A mesh still used by a shape is refused as well, since Bullet reads triangle data
    // straight from it.
    if (it == mMeshes.end() || mesh->mShapes != 0)
        return false;
    mMeshes.erase(it);
    delete mesh;
    return true;
}

Scene* PhysicsSDK::CreateScene(const SceneDesc& desc)
{
    if (detail::LogCall("CreateScene"))
        return nullptr;
    auto* scene = new Scene();
    scene->SetGravity(desc.gravity);
    mScenes.push_back(scene);
    return scene;
}

void PhysicsSDK::ReleaseScene(Scene* scene)
{
    detail::LogCall("ReleaseScene");
    auto it = std::find(mScenes.begin(), mScenes.end(), scene);
    if (it == mScenes.end())
        return;
    mScenes.erase(it);
    // Destroys the scene's actors with it, which frees the meshes they used for ReleaseMesh.
    delete scene;
}

// Only two parameters are kept; setting another returns false, and GetParameter answers 0 for it.
bool PhysicsSDK::SetParameter(uint32_t parameter, float value)
{
    if (parameter == kParamSkinWidth)
        mSkinWidth = value;
    else if (parameter == kParam70)
        mParam70 = value;
    else
        return false;
    return true;
}

float PhysicsSDK::GetParameter(uint32_t parameter) const
{
    if (parameter == kParamSkinWidth)
        return mSkinWidth;
    if (parameter == kParam70)
        return mParam70;
    return 0.0f;
}

void PhysicsSDK::ConnectRemoteDebugger(const char* host, uint16_t port, uint32_t eventMask)
{
    // No connection is opened: the call is logged and the flag set. Host "pc", port 80 and mask 3
    // log "ConnectRemoteDebugger pc:80 3"; a null host leaves that part empty.
    detail::LogCall("ConnectRemoteDebugger " + std::string(host != nullptr ? host : "") + ":" +
                    std::to_string(port) + " " + std::to_string(eventMask));
    mDebuggerConnected = true;
}

PhysicsSDK* NxCreatePhysicsSDK(uint32_t version, IUserAllocator* allocator, void*, const SdkDesc& desc,
                               int* errorCode)
{
    int error = kSdkErrorNone;
    // The first matching reason wins, so a second SDK is reported as a failure even if its version
    // is wrong too. The code is written on success as well, when the caller passes a place for it.
    if (detail::LogCall("CreatePhysicsSDK") || gSdk != nullptr)
        error = kSdkErrorFailed;
    else if (version != kSdkVersion)
        error = kSdkErrorWrongVersion;
    else if (allocator == nullptr)
        error = kSdkErrorNoAllocator;
    if (errorCode != nullptr)
        *errorCode = error;
    if (error != kSdkErrorNone)
        return nullptr;
    gAllocator = allocator;
    // The hooks are set before the SDK exists, so that Bullet's allocations on its behalf go
    // through the caller's allocator, which must stay valid until release.
    btAlignedAllocSetCustom(AllocHook, FreeHook);
    gSdk = new PhysicsSDK();
    gSdk->mDesc = desc;
    return gSdk;
}

void NxReleasePhysicsSDK(PhysicsSDK* sdk)
{
    detail::LogCall("ReleasePhysicsSDK");
    if (sdk == nullptr || sdk != gSdk)
        return;
    // The SDK is deleted while the hooks are still in place, so Bullet's blocks return to the
    // allocator that supplied them. Only then are Bullet's default functions restored and the
    // allocator forgotten.
    delete sdk;
    gSdk = nullptr;
    btAlignedAllocSetCustom(nullptr, nullptr);
    gAllocator = nullptr;
}

} // namespace compat::physx
