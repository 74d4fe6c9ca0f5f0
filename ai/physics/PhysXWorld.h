#pragma once
// The physics world of one simulator, its core so far: the scene stepped in fixed 1/30 s
// sub-steps, its materials, the ground box under the level, gravity and the update mode,
// the physics resource factory it registers, and the shared SDK it holds a use of. Objects,
// queries, level loading and trigger shapes come on top of this.
//
// A world whose SDK or scene could not be made logs it once and does nothing.

#include <cstdint>

namespace compat::physx {
class Scene;
class Actor;
} // namespace compat::physx

namespace OV {

class cPhysXResourceFactory;

class cPhysXWorld
{
public:
    static constexpr float kDefaultGravity = -9.8f;
    static constexpr float kDefaultWorldHalfSize = 256.0f;

    cPhysXWorld() = default;
    ~cPhysXWorld();
    cPhysXWorld(const cPhysXWorld&) = delete;
    cPhysXWorld& operator=(const cPhysXWorld&) = delete;

    // The client flag is ignored. worldHalfSize W bounds the scene and sizes the ground box
    // (its top the plane z = 0 over +-W).
    void Init(bool client, float worldHalfSize = kDefaultWorldHalfSize);
    void Shutdown();
    // One tick of dt seconds: modes 0 and 2 step the scene; mode 1 never does.
    void Update(float dt);
    float GetGravity() const { return mGravity; }
    // Stores the value only: the scene keeps the gravity it was made with.
    void SetGravity(float z) { mGravity = z; }
    void SetUpdateMode(int32_t mode) { mMode = mode; }
    int32_t GetUpdateMode() const { return mMode; }
    float GetHalfSkinWidth() const { return mHalfSkinWidth; }
    void ConnectRemoteDebugger();
    void ClearMeshCaches();

    compat::physx::Scene* GetScene() const { return mScene; }
    compat::physx::Actor* GetGroundBox() const { return mGroundBox; }
    uint16_t GetDynamicMaterial() const { return mDynamicMaterial; }
    uint16_t GetSelfPoweredMaterial() const { return mSelfPoweredMaterial; }

private:
    int32_t mMode = 0;
    compat::physx::Scene* mScene = nullptr;
    float mGravity = kDefaultGravity;
    compat::physx::Actor* mGroundBox = nullptr;
    uint16_t mDynamicMaterial = 0;
    uint16_t mSelfPoweredMaterial = 0;
    float mHalfSkinWidth = 0.0f;
    cPhysXResourceFactory* mFactory = nullptr;
    bool mInitialised = false;
    bool mFailureLogged = false;
};

} // namespace OV
