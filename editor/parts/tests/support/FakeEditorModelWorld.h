#pragma once
// A scripted model world for part tests: instances it makes keep their use count and the
// boxes the test gives them; every removal, free, unregister and anchor is recorded. Triangles
// the test places can be tracked; deforming one moves the corners its trackers report.

#include "app/resources/IResourceFactory.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/world/IEditorModelWorld.h"

#include <cstring>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// A tracked triangle whose corners the fake world moves; it lives as long as the world.
class FakeTriangleTracker final : public IEditorTriangleTracker
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    bool GetCorners(float corners[9]) override
    {
        for (int i = 0; i < 9; ++i)
            corners[i] = mCorners[i];
        return true;
    }

    int32_t mRefCount = 0;
    int32_t mTriangle = -1;
    std::array<float, 9> mCorners{};
};

class FakeEditorModelWorld final : public IEditorModelWorld
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // lives on the test's stack

    EditorInstance* CreateInstance(uint32_t instanceId, uint32_t, int32_t) override
    {
        mInstances.push_back(std::make_unique<EditorInstance>());
        EditorInstance* instance = mInstances.back().get();
        mBlockOf[instance] = instanceId;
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
    void RefreshInstance(EditorInstance* instance) override { mRefreshed.push_back(instance); }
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

    bool CreateTriangleTracker(EditorInstance*, int32_t triangle, int32_t, IEditorTriangleTracker*& out) override
    {
        out = nullptr;
        const auto found = mTriangles.find(triangle);
        if (found == mTriangles.end())
            return false;
        out = NewTracker(triangle);
        out->AddRef();
        return true;
    }

    // Morph channels: every instance has mChannelCount of them with the one range; written
    // values and refreshes are recorded.
    int32_t GetChannelCount(EditorInstance*) override
    {
        return mChannelIds.empty() ? mChannelCount : int32_t(mChannelIds.size());
    }
    uint32_t GetChannelId(EditorInstance*, int32_t index) override
    {
        return mChannelIds.empty() ? 0xC000u + uint32_t(index) : mChannelIds[size_t(index)];
    }
    bool GetChannelRange(EditorInstance*, int32_t, float& low, float& high) override
    {
        low = mChannelLow;
        high = mChannelHigh;
        return mbChannelRanged;
    }
    void SetChannelValue(EditorInstance* instance, int32_t index, float value, float second) override
    {
        mChannelWrites.push_back({instance, index, value, second});
    }
    void SetChannelMode(EditorInstance*, int32_t index, int32_t mode, float) override
    {
        mChannelModes.push_back({index, mode});
    }
    void SetChannelBlend(EditorInstance*, int32_t index, float weight) override
    {
        mChannelBlends.push_back({index, weight});
    }
    // Deform channels reported for every instance; the morph channel ids follow them unless the
    // test names its own.
    int32_t GetDeformChannels(EditorInstance* instance, EditorDeformChannel* out, int32_t capacity) override
    {
        const auto own = mBlockChannels.find(mBlockOf[instance]);
        const std::vector<EditorDeformChannel>& channels = own != mBlockChannels.end() ? own->second : mDeformChannels;
        const int32_t count = int32_t(channels.size());
        for (int32_t i = 0; i < count && i < capacity; ++i)
            out[i] = channels[size_t(i)];
        return count;
    }
    void SetDeformChannels(const std::vector<EditorDeformChannel>& channels)
    {
        mDeformChannels = channels;
        mChannelIds.clear();
        for (const EditorDeformChannel& channel : channels)
            mChannelIds.push_back(channel.mChannelId);
    }
    int32_t GetBoneNameIds(EditorInstance*, uint32_t* out, int32_t capacity) override
    {
        for (size_t i = 0; i < mBoneIds.size() && int32_t(i) < capacity; ++i)
            out[i] = mBoneIds[i];
        return int32_t(mBoneIds.size());
    }
    // Every instance has the paint regions the test gives.
    void GetPaintRegions(EditorInstance*, std::vector<int32_t>& out) override
    {
        out.insert(out.end(), mPaintRegions.begin(), mPaintRegions.end());
    }
    // Each material's entries as they were handed over (ids, and the floats of each payload).
    void SetMaterialInfo(EditorInstance* instance, cMaterialInfo* material, int32_t kind) override
    {
        MaterialCall call{instance, kind, {}};
        for (const cMaterialInfoData* entry : material->GetEntries())
        {
            std::vector<float> floats;
            if (entry->mId != kShaderDataTextureSet && entry->mPayloadSize % 4 == 0)
            {
                floats.resize(entry->mPayloadSize / 4);
                std::memcpy(floats.data(), entry->mPayload, entry->mPayloadSize);
            }
            call.mEntries.push_back({entry->mId, entry->mPayloadSize, floats});
        }
        mMaterials.push_back(call);
    }
    // Instances still used by somebody.
    int32_t LiveInstances() const
    {
        int32_t live = 0;
        for (const auto& instance : mInstances)
            live += instance->mUseCount > 0 ? 1 : 0;
        return live;
    }
    struct MaterialEntry
    {
        uint16_t mId;
        uint16_t mSize;
        std::vector<float> mFloats;
    };
    struct MaterialCall
    {
        EditorInstance* mpInstance;
        int32_t mKind;
        std::vector<MaterialEntry> mEntries;
    };
    struct ChannelWrite
    {
        EditorInstance* mpInstance;
        int32_t mIndex;
        float mValue;
        float mSecond = 0;
    };

    // Ray queries: each recorded, answered by the test's script (a miss without one).
    bool RayQuery(const float start[3], const float end[3], const EditorRayQuery& query, EditorRayHit& hit) override
    {
        mRayQueries.push_back(query);
        return mRayAnswer ? mRayAnswer(start, end, query, hit) : false;
    }
    std::function<bool(const float*, const float*, const EditorRayQuery&, EditorRayHit&)> mRayAnswer;
    std::vector<EditorRayQuery> mRayQueries;

    // Tag bits in the order the ids are first asked for.
    int32_t GetTagBit(uint32_t tagId) override
    {
        for (size_t i = 0; i < mTags.size(); ++i)
            if (mTags[i] == tagId)
                return static_cast<int32_t>(i);
        mTags.push_back(tagId);
        return static_cast<int32_t>(mTags.size() - 1);
    }
    uint64_t TagMask(uint32_t tagId) { return uint64_t(1) << GetTagBit(tagId); }

    // A triangle of every instance (instance space), and a tracker of it held by the world.
    void PlaceTriangle(int32_t triangle, const std::array<float, 9>& corners) { mTriangles[triangle] = corners; }
    FakeTriangleTracker* NewTracker(int32_t triangle)
    {
        mTrackers.push_back(std::make_unique<FakeTriangleTracker>());
        FakeTriangleTracker* tracker = mTrackers.back().get();
        tracker->mTriangle = triangle;
        tracker->mCorners = mTriangles[triangle];
        return tracker;
    }
    // The model deforms: the triangle and every tracker of it take the new corners.
    void DeformTriangle(int32_t triangle, const std::array<float, 9>& corners)
    {
        mTriangles[triangle] = corners;
        for (const auto& tracker : mTrackers)
            if (tracker->mTriangle == triangle)
                tracker->mCorners = corners;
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

    // The record and key of an instance's model, when the test gave one (one reference each).
    int32_t GetInstanceResource(EditorInstance* instance, IResourceObject*& record, Zo::ResourceKey& key) override
    {
        const auto found = mResources.find(instance);
        if (found == mResources.end())
            return 1;
        record = found->second.first;
        record->AddRef();
        key = found->second.second;
        return 0;
    }

    // The objects the test gave an instance, each with a reference added.
    bool GetInstanceObjects(EditorInstance* instance, std::vector<Zo::COM::IRefCount*>& out) override
    {
        const auto found = mObjects.find(instance);
        if (found == mObjects.end())
            return false;
        for (Zo::COM::IRefCount* object : found->second) {
            object->AddRef();
            out.push_back(object);
        }
        return true;
    }

    int32_t mRefCount = 0;
    std::map<const EditorInstance*, std::pair<IResourceObject*, Zo::ResourceKey>> mResources;
    std::map<const EditorInstance*, std::vector<Zo::COM::IRefCount*>> mObjects;
    float mComputedBox[6] = {-1, -1, -1, 1, 1, 1};
    std::vector<std::unique_ptr<EditorInstance>> mInstances;
    std::vector<EditorInstance*> mRemoved;
    std::vector<EditorInstance*> mFreed;
    std::vector<EditorInstance*> mAnchored;
    std::vector<uint32_t> mUnregistered;
    std::map<int32_t, std::array<float, 9>> mTriangles;
    std::vector<uint32_t> mTags;
    int32_t mChannelCount = 0;
    bool mbChannelRanged = true; // whether the channels report their range
    float mChannelLow = 0;
    float mChannelHigh = 1;
    std::vector<ChannelWrite> mChannelWrites;
    std::vector<EditorInstance*> mRefreshed;
    std::vector<uint32_t> mChannelIds;
    std::vector<EditorDeformChannel> mDeformChannels;
    // The deform channels of the instances of one block (by block instance id), when given.
    std::map<uint32_t, std::vector<EditorDeformChannel>> mBlockChannels;
    std::map<const EditorInstance*, uint32_t> mBlockOf;
    std::vector<std::pair<int32_t, int32_t>> mChannelModes;
    std::vector<std::pair<int32_t, float>> mChannelBlends;
    std::vector<uint32_t> mBoneIds;
    std::vector<MaterialCall> mMaterials;
    std::vector<int32_t> mPaintRegions;
    std::vector<std::unique_ptr<FakeTriangleTracker>> mTrackers;
};
