#pragma once
// A scene of plain game objects for the object graphics' tests and benchmarks: each object has
// a leaf of its handle in a real sphere tree, and the scene is the object manager that finds
// and walks them, with bounds and placement markers the test gives.

#include "graphics/objects/hub/ObjectGraphicsScene.h"

#include "gameplay/IObjectManager.h"
#include "gameplay/rules/SphereTree.h"
#include "simulator/core/GameObject.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace OV {
struct cTarnMarker;
}

namespace HubTest {

// The objects of a test, each with a leaf of its handle in the tree.
class cTestScene final : public IObjectGraphicsScene, public Gameplay::IObjectManager
{
public:
    explicit cTestScene(uint32_t leaves = 512)
        : mTree(Gameplay::SphereTree::Create(Gameplay::SphereTree::NodesForLeaves(leaves)))
    {
    }
    ~cTestScene() override
    {
        for (cGameObject* object : mObjects)
            delete object;
        Gameplay::SphereTree::Destroy(mTree);
    }

    // An object at a place, with a leaf of radius 1 in the tree (mask bits of kind 0x2).
    cGameObject& Add(float x, float y, float z, uint32_t mask = 0x2)
    {
        auto* object = new cGameObject();
        object->InitDefaults();
        object->mHandle = uint32_t(mObjects.size() + 1) | 0x10000u;
        object->mPosition = {x, y, z};
        const float centre[3] = {x, y, z};
        if (mask)
            mLeaves[object->mHandle] = mTree->Insert(centre, 1.0f, object->mHandle, mask);
        mObjects.push_back(object);
        mByHandle[object->mHandle] = object;
        return *object;
    }
    void Remove(cGameObject& object)
    {
        auto leaf = mLeaves.find(object.mHandle);
        if (leaf != mLeaves.end())
            mTree->Remove(leaf->second);
        mLeaves.erase(object.mHandle);
        mByHandle.erase(object.mHandle);
    }

    // IObjectGraphicsScene.
    Gameplay::IObjectManager* GetObjects() override { return this; }
    Gameplay::SphereTree* GetTree() override { return mTree; }
    void StartFrame() override { ++mFrames; }
    void GetObjectBounds(const cGameObject& object, float box[6]) override
    {
        auto it = mBounds.find(object.mHandle);
        const std::array<float, 6> unit = {-1, -1, -1, 1, 1, 1};
        const std::array<float, 6>& b = it == mBounds.end() ? unit : it->second;
        std::copy(b.begin(), b.end(), box);
    }

    // IObjectManager: finding and walking.
    cGameObject* FindObject(uint32_t handle) override
    {
        auto it = mByHandle.find(handle);
        return it == mByHandle.end() ? nullptr : it->second;
    }
    int32_t FirstIndex() override { return 0; }
    cGameObject* NextObject(int32_t& index) override
    {
        while (index >= 0 && size_t(index) < mObjects.size())
        {
            cGameObject* object = mObjects[size_t(index++)];
            if (mByHandle.count(object->mHandle))
                return object;
        }
        return nullptr;
    }
    const void* GetSourceMarker(const cGameObject& object) override
    {
        ++mMarkerLookups;
        auto it = mMarkers.find(object.mHandle);
        return it == mMarkers.end() ? nullptr : it->second;
    }
    void SetSimulator(cGameSimulator*) override {}
    void RegisterPool(cObjectPoolT*, Gameplay::GameObjectAllocFn, Gameplay::GameObjectFreeFn) override {}
    cGameObject* CreateObject(const Gameplay::cObjectCreateRequest&) override { return nullptr; }
    cGameObject* CreateObject(const OV::cTarnMarker&, const void*, int32_t) override { return nullptr; }
    void DestroyObject(uint32_t) override {}
    void DestroyAllObjects() override {}
    void ReleasePool() override {}
    float GetFootprintRadius(const cGameObject&) override { return 0.5f; }
    void LobObject(cGameObject&, const float[3], float, float) override {}


    Gameplay::SphereTree* mTree;
    std::vector<cGameObject*> mObjects;
    std::map<uint32_t, Gameplay::SphereTreeNode*> mLeaves;
    std::map<uint32_t, const OV::cTarnMarker*> mMarkers;
    uint32_t mMarkerLookups = 0; // GetSourceMarker calls
    std::map<uint32_t, std::array<float, 6>> mBounds;
    std::map<uint32_t, cGameObject*> mByHandle; // the objects not removed
    int mFrames = 0;
};

} // namespace HubTest
