#include "ai/physics/PhysXWorld.h"

#include "ai/physics/PhysXResource.h"
#include "ai/physics/PhysXSDKHolder.h"
#include "app/resources/ResourceManager.h"
#include "compat/physx/PhysicsSDK.h"

#include <cstdio>

namespace OV {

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
}

void cPhysXWorld::Shutdown()
{
    if (!mInitialised)
        return;
    if (mScene != nullptr && mGroundBox != nullptr)
        mScene->ReleaseActor(mGroundBox);
    mGroundBox = nullptr;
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
