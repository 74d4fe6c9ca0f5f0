#pragma once
// The physics world of one simulator, its core so far: the scene stepped in fixed 1/30 s
// sub-steps, its materials, the ground box under the level, gravity and the update mode,
// the physics resource factory it registers, and the shared SDK it holds a use of. Objects,
// queries, level loading and trigger shapes come on top of this.
//
// A world whose SDK or scene could not be made logs it once and does nothing.

#include <cstdint>
#include <memory>
#include <vector>

class cGameObject;
struct cTriggerShapeDesc;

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

    cPhysXWorld();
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

    // Trigger shapes: kinematic trigger actors in collision group 2 whose contacts with actors
    // of game objects reach the entries of their description (enter, exit, stay, as its
    // contact flags ask) after each step. Right after a sphere or box is made, the enter
    // entry runs once for every object already inside it. Handles are never 0.
    uint32_t CreateTriggerShape(const cTriggerShapeDesc& desc);
    void RemoveTriggerShape(uint32_t shape);
    void MoveTriggerShape(uint32_t shape, const float centre[3], const float orientation[4]);
    // Runs the enter entry for every object inside the sphere or box described.
    void RunTriggerOverlap(const cTriggerShapeDesc& desc);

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
    struct TriggerShape;
    class TriggerReport;
    std::vector<std::unique_ptr<TriggerShape>> mTriggers; // handle - 1
    std::unique_ptr<TriggerReport> mTriggerReport;
    bool mInitialised = false;
    bool mFailureLogged = false;
};

} // namespace OV
