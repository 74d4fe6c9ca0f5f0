#include "ai/physics/PhysXWorld.h"

#include "ai/physics/IPhysicsWorld.h"
#include "ai/physics/PhysXResource.h"
#include "ai/physics/PhysXSDKHolder.h"
#include "app/resources/ResourceManager.h"
#include "compat/physx/PhysicsSDK.h"

#include <algorithm>
#include <cstdio>

namespace OV {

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
        const auto* shape = reinterpret_cast<const TriggerShape*>(trigger->userData);
        auto* object = reinterpret_cast<cGameObject*>(other->userData);
        if (shape == nullptr || object == nullptr || shape->entries == nullptr)
            return;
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

compat::physx::ShapeDesc TriggerShapeOf(const cTriggerShapeDesc& desc)
{
    compat::physx::ShapeDesc shape;
    switch (desc.mShape)
    {
    case cTriggerShapeDesc::kSphere:
        shape.type = compat::physx::ShapeType::Sphere;
        shape.radius = desc.mExtents[0];
        break;
    case cTriggerShapeDesc::kCapsule:
        shape.type = compat::physx::ShapeType::Capsule;
        shape.radius = desc.mExtents[0];
        shape.height = desc.mExtents[1];
        break;
    default:
        shape.type = compat::physx::ShapeType::Box;
        shape.halfExtents = {desc.mExtents[0], desc.mExtents[1], desc.mExtents[2]};
        break;
    }
    return shape;
}

} // namespace

uint32_t cPhysXWorld::CreateTriggerShape(const cTriggerShapeDesc& desc)
{
    if (mScene == nullptr)
        return 0;
    auto trigger = std::make_unique<TriggerShape>();
    trigger->userValue = desc.mUserValue;
    trigger->contactFlags = desc.mContactFlags;
    trigger->entries = desc.mEntries;
    compat::physx::ActorDesc actor;
    compat::physx::ShapeDesc shape = TriggerShapeOf(desc);
    // Every report is asked for; the contact flags choose the entries.
    shape.triggerFlags = compat::physx::kTriggerEnable;
    actor.shapes.push_back(shape);
    actor.hasBody = true;
    actor.bodyFlags = compat::physx::kBodyKinematicTrigger;
    actor.position = {desc.mCentre[0], desc.mCentre[1], desc.mCentre[2]};
    // A capsule stands along +z whatever the orientation.
    if (desc.mShape != cTriggerShapeDesc::kCapsule)
        actor.rotation = {desc.mOrientation[0], desc.mOrientation[1], desc.mOrientation[2], desc.mOrientation[3]};
    actor.group = 2;
    actor.userData = reinterpret_cast<uintptr_t>(trigger.get());
    trigger->actor = mScene->CreateActor(actor);
    if (trigger->actor == nullptr)
        return 0;
    // Spheres and boxes announce what they start over at once, and only then.
    if (desc.mShape != cTriggerShapeDesc::kCapsule)
    {
        mScene->SeedTrigger(trigger->actor);
        RunTriggerOverlap(desc);
    }
    mTriggers.push_back(std::move(trigger));
    return uint32_t(mTriggers.size());
}

void cPhysXWorld::RemoveTriggerShape(uint32_t shape)
{
    if (shape == 0 || shape > mTriggers.size() || mTriggers[shape - 1] == nullptr)
        return;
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

void cPhysXWorld::RunTriggerOverlap(const cTriggerShapeDesc& desc)
{
    if (mScene == nullptr || desc.mEntries == nullptr || desc.mEntries->mEnter == nullptr ||
        desc.mShape == cTriggerShapeDesc::kCapsule)
        return;
    constexpr uint32_t kCapacity = 256;
    compat::physx::Actor* found[kCapacity];
    const compat::physx::Vec3 centre{desc.mCentre[0], desc.mCentre[1], desc.mCentre[2]};
    // Objects are in groups 1 and 3; the level mesh has no object and is skipped below.
    const uint32_t mask = (1u << 1) | (1u << 3);
    const uint32_t total =
        desc.mShape == cTriggerShapeDesc::kSphere
            ? mScene->OverlapSphere(centre, desc.mExtents[0], mask, found, kCapacity)
            : mScene->OverlapBox(centre, {desc.mExtents[0], desc.mExtents[1], desc.mExtents[2]},
                                 {desc.mOrientation[0], desc.mOrientation[1], desc.mOrientation[2],
                                  desc.mOrientation[3]},
                                 mask, found, kCapacity);
    for (uint32_t i = 0; i < std::min(total, kCapacity); ++i)
        if (auto* object = reinterpret_cast<cGameObject*>(found[i]->userData))
            desc.mEntries->mEnter(desc.mUserValue, object);
}

cPhysXWorld::cPhysXWorld() = default;

cPhysXWorld::~cPhysXWorld()
{
    if (mInitialised)
        Shutdown();
}

void cPhysXWorld::Init(bool, float worldHalfSize)
{
    cPhysXSDKHolder::Acquire();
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
        return;
    }
    if (ResourceManager* manager = ResourceManager::Get())
    {
        mFactory = new cPhysXResourceFactory();
        mFactory->AddRef();
        manager->RegisterFactory(true, mFactory, 0);
    }
    mDynamicMaterial = mScene->CreateMaterial(compat::physx::MaterialDesc{0.2f, 0.8f, 0.5f});
    mSelfPoweredMaterial = mScene->CreateMaterial(compat::physx::MaterialDesc{0.0f, 0.5f, 0.5f});
    mHalfSkinWidth = sdk->GetParameter(compat::physx::kParamSkinWidth) * 0.5f;

    compat::physx::ActorDesc ground;
    compat::physx::ShapeDesc box;
    box.type = compat::physx::ShapeType::Box;
    box.halfExtents = {worldHalfSize, worldHalfSize, 5.0f};
    ground.shapes.push_back(box);
    ground.position = {0.0f, 0.0f, -5.0f};
    ground.group = 1;
    mGroundBox = mScene->CreateActor(ground);
    mTriggerReport = std::make_unique<TriggerReport>();
    mScene->SetTriggerReport(mTriggerReport.get());
}

void cPhysXWorld::Shutdown()
{
    if (!mInitialised)
        return;
    if (mScene != nullptr && mGroundBox != nullptr)
        mScene->ReleaseActor(mGroundBox);
    mGroundBox = nullptr;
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
    cPhysXSDKHolder::Release();
    mInitialised = false;
}

void cPhysXWorld::Update(float dt)
{
    if (mScene == nullptr || mMode == 1)
        return;
    mScene->Simulate(dt);
    mScene->FlushStream();
    mScene->FetchResults(true);
}

void cPhysXWorld::ConnectRemoteDebugger()
{
    if (compat::physx::PhysicsSDK* sdk = cPhysXSDKHolder::GetSDK())
        if (!sdk->IsRemoteDebuggerConnected())
            sdk->ConnectRemoteDebugger("localhost", 5425, 0xffffffffu);
}

void cPhysXWorld::ClearMeshCaches() { cPhysXSDKHolder::ClearMeshCaches(); }

} // namespace OV
