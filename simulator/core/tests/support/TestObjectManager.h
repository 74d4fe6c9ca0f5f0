#pragma once
// An object manager for tests: creates objects through the simulator's pool callbacks with the
// defaults and component hooks the real one runs, sets expiry from the noun's lifetime,
// destroys them (hooks, physics, navigation, free callback) and logs each create and destroy.

#include "gameplay/IObjectManager.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace SimTest {

class cTestObjectManager : public Gameplay::IObjectManager
{
public:
    void SetSimulator(cGameSimulator* simulator) override { mSimulator = simulator; }
    void RegisterPool(cObjectPoolT* pool, Gameplay::GameObjectAllocFn create, Gameplay::GameObjectFreeFn release) override;
    cGameObject* CreateObject(const Gameplay::cObjectCreateRequest& request) override;
    void DestroyObject(uint32_t handle) override;
    void DestroyAllObjects() override;
    void ReleasePool() override;
    cGameObject* FindObject(uint32_t handle) override;
    int32_t FirstIndex() override { return 0; }
    cGameObject* NextObject(int32_t& index) override;
    const void* GetSourceMarker(const cGameObject& object) override;
    float GetFootprintRadius(const cGameObject& object) override;
    // Logs "lob <handle> <x> <y> <z> <a> <b>".
    void LobObject(cGameObject& object, const float target[3], float a, float b) override;

    // A plain object (no noun) at a position.
    cGameObject* Create(float x = 0.0f, float y = 0.0f, float z = 0.0f);

    cGameSimulator* mSimulator = nullptr;
    cObjectPoolT* mPool = nullptr;
    Gameplay::GameObjectAllocFn mCreate = nullptr;
    Gameplay::GameObjectFreeFn mFree = nullptr;
    std::unordered_map<uint32_t, float> mFootprints; // by handle; others 0
    // Runs on every new object before its component hooks (the set-up the rules give some
    // nouns, such as a loot data component).
    std::function<void(cGameObject& object)> mSetUp;
    std::vector<std::string> mLog; // "create <handle>", "destroy <handle>", "lob ..."
    std::vector<uint32_t> mDestroyed;
};

} // namespace SimTest
