#pragma once
// A scripted main model world for the editor mode's picking.

#include "editor/parts/ICastRefCount.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"

#include <memory>
#include <vector>

namespace editormodetest {

// A world of objects along the ray, each in some groups at a distance along it (the ray runs
// along +y from y = -10, so an object at distance d lies at y = d - 10): a query answers the
// nearest object that shares a group with its include mask and none with its exclude mask.
struct ScriptedWorld
{
    struct Object
    {
        std::vector<uint32_t> mGroups;
        ICastRefCount* mpOwner = nullptr;
        float mDistance = 0;
        std::unique_ptr<EditorInstance> mpInstance = std::make_unique<EditorInstance>();
        // The instance a hit names when it is another's (a handle's model); else mpInstance.
        EditorInstance* mpNamed = nullptr;
    };
    ScriptedWorld()
    {
        world.mRayAnswer = [this](const float*, const float*, const EditorRayQuery& query, EditorRayHit& hit) {
            const Object* best = nullptr;
            for (const Object& object : objects)
            {
                const uint64_t mask = object.mpInstance->mLayerMask;
                if ((mask & query.mHitGroups) == 0 || (mask & query.mIgnoreGroups) != 0)
                    continue;
                if (!best || object.mDistance < best->mDistance)
                    best = &object;
            }
            if (!best)
                return false;
            hit.mpInstance = best->mpNamed ? best->mpNamed : best->mpInstance.get();
            hit.mpOwnerObject = best->mpOwner;
            hit.mDistance = best->mDistance;
            hit.mPoint[0] = 0;
            hit.mPoint[1] = best->mDistance - 10;
            hit.mPoint[2] = 0;
            return true;
        };
    }
    void Add(std::vector<uint32_t> groups, ICastRefCount* owner, float distance)
    {
        Object object;
        object.mGroups = std::move(groups);
        object.mpOwner = owner;
        object.mDistance = distance;
        for (uint32_t group : object.mGroups)
            object.mpInstance->mLayerMask |= world.TagMask(group);
        objects.push_back(std::move(object));
    }
    // An object whose hit names the given instance and no owner object.
    void AddNamed(std::vector<uint32_t> groups, EditorInstance* named, float distance)
    {
        Add(std::move(groups), nullptr, distance);
        objects.back().mpNamed = named;
    }
    FakeEditorModelWorld world;
    std::vector<Object> objects;
};

} // namespace editormodetest
