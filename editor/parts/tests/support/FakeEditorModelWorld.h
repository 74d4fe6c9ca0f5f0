#pragma once
// A scripted model world for part tests: instances it makes keep their use count and the
// boxes the test gives them; every removal, free, unregister and anchor is recorded.

#include "graphics/world/IEditorModelWorld.h"

#include <memory>
#include <vector>

class FakeEditorModelWorld final : public IEditorModelWorld
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // lives on the test's stack

    EditorInstance* CreateInstance(uint32_t, uint32_t, int32_t) override
    {
        mInstances.push_back(std::make_unique<EditorInstance>());
        EditorInstance* instance = mInstances.back().get();
        instance->mpOwner = this;
        instance->mUseCount = 1;
        return instance;
    }
    void RemoveInstance(EditorInstance* instance, int32_t) override { mRemoved.push_back(instance); }
    void FreeInstance(EditorInstance* instance) override
    {
        --instance->mUseCount;
        mFreed.push_back(instance);
    }
    void RefreshInstance(EditorInstance*) override {}
    void SetInstanceAnchor(EditorInstance* instance, const Transform*, int32_t) override
    {
        mAnchored.push_back(instance);
    }
    void Unregister(uint32_t* registration) override
    {
        mUnregistered.push_back(*registration);
        *registration = 0;
    }
    void GetStoredBounds(EditorInstance* instance, float box[6]) override
    {
        for (int i = 0; i < 6; ++i)
            box[i] = instance->mBox[i];
    }
    void ComputeBounds(EditorInstance*, float box[6]) override
    {
        for (int i = 0; i < 6; ++i)
            box[i] = mComputedBox[i];
    }

    // A part given an instance of this world, holding a reference on the world.
    template <class Part>
    EditorInstance* Attach(Part& part)
    {
        part.mpModelWorld = this;
        AddRef();
        part.mpModelInstance = CreateInstance(0, 0, 2);
        return part.mpModelInstance;
    }

    int32_t mRefCount = 0;
    float mComputedBox[6] = {-1, -1, -1, 1, 1, 1};
    std::vector<std::unique_ptr<EditorInstance>> mInstances;
    std::vector<EditorInstance*> mRemoved;
    std::vector<EditorInstance*> mFreed;
    std::vector<EditorInstance*> mAnchored;
    std::vector<uint32_t> mUnregistered;
};
