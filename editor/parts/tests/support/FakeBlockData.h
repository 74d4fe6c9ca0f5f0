/*
 * Answers block queries from maps that a test fills beforehand. Lists, costs and boxes are kept
 * apart under the same pair of instance and group, so a block may have any of them without the
 * others. Tests fill a list through Block and the Put helpers, and the code under test then finds
 * it through the global manager. The previous manager returns on destruction, so nested objects
 * must end in reverse order.
 */
#pragma once
// Block property lists for part tests: lists by (instance, group), each with a part cost, put in
// place as the editor's block data manager for the life of the object.

#include "editor/model/EditorSingletons.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "bake/IBlockDataManager.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>

class FakeBlockData final : public IBlockDataManager
{
public:
    FakeBlockData() : mPrevious(GetBlockDataManager()) { SetBlockDataManager(this); }
    ~FakeBlockData()
    {
        // Restored before the lists are released, so a lookup can no longer hand out one of them.
        SetBlockDataManager(mPrevious);
        for (auto& entry : mLists)
            entry.second->Release();
    }
    // A copy would hold the same list pointers without references of its own and release them a
    // second time.
    FakeBlockData(const FakeBlockData&) = delete;
    FakeBlockData& operator=(const FakeBlockData&) = delete;

    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    float GetPartCost(const cPropertyList* properties) override
    {
        // The caller passes only a list, so its key is found by comparing addresses. A list with
        // equal content made elsewhere does not match and costs 0, as does a block whose cost was
        // never set.
        for (const auto& [key, list] : mLists)
            if (list == properties)
                return mCosts.count(key) ? mCosts.at(key) : 0.0f;
        return 0;
    }
    cPropertyList* FindPartList(uint32_t instanceId, uint32_t groupId) override
    {
        const auto found = mLists.find({instanceId, groupId});
        if (found == mLists.end())
            return nullptr;
        // The caller receives a reference of its own and must release it.
        found->second->AddRef();
        return found->second;
    }

    // The (empty) list of a block, made on first use.
    cPropertyList& Block(uint32_t instanceId, uint32_t groupId)
    {
        // A reference into the map: a new entry starts as null and is filled in place. The map
        // keeps the only reference, so the returned list must not outlive this object.
        cPropertyList*& list = mLists[{instanceId, groupId}];
        if (!list)
        {
            list = new cPropertyList;
            list->AddRef();
            list->SetResourceKey({instanceId, 0, groupId});
        }
        return *list;
    }
    // Setting a cost makes no list. The cost shows only once Block has made the list that
    // GetPartCost looks for.
    void SetCost(uint32_t instanceId, uint32_t groupId, float cost) { mCosts[{instanceId, groupId}] = cost; }
    // The box of a block under any handle weights; blocks without one take the manager's default.
    void SetBounds(uint32_t instanceId, uint32_t groupId, const std::array<float, 6>& box)
    {
        mBounds[{instanceId, groupId}] = box;
    }
    bool GetPartBounds(uint32_t instanceId, uint32_t groupId, const float* weights, int32_t weightCount,
                       float box[6]) override
    {
        const auto found = mBounds.find({instanceId, groupId});
        // Falling back to the base class lets a test set boxes only for the blocks whose size
        // matters to it.
        if (found == mBounds.end())
            return IBlockDataManager::GetPartBounds(instanceId, groupId, weights, weightCount, box);
        std::copy(found->second.begin(), found->second.end(), box);
        return true;
    }

    static void PutBool(cPropertyList& list, uint32_t id, bool value) { list.SetProperty(id, ZoVariant(value)); }
    static void PutInt(cPropertyList& list, uint32_t id, int32_t value) { list.SetProperty(id, ZoVariant(value)); }
    static void PutFloat(cPropertyList& list, uint32_t id, float value) { list.SetProperty(id, ZoVariant(value)); }
    // The order here is instance, type, group, while the block functions above take instance and
    // group alone.
    static void PutKey(cPropertyList& list, uint32_t id, uint32_t instance, uint32_t type, uint32_t group)
    {
        ZoVariant value;
        value.SetKey(ZoVariant::Key{{instance, type, group}});
        list.SetProperty(id, value);
    }
    static void PutKeys(cPropertyList& list, uint32_t id, std::initializer_list<Zo::ResourceKey> keys)
    {
        const std::vector<Zo::ResourceKey> copy(keys);
        cPropertyList::SetArrayKey(&list, id, uint32_t(copy.size()), copy.data());
    }
    static void PutFloats(cPropertyList& list, uint32_t id, std::initializer_list<float> values)
    {
        const std::vector<float> copy(values);
        cPropertyList::SetArrayFloat(&list, id, uint32_t(copy.size()), copy.data());
    }
    static void PutVector3(cPropertyList& list, uint32_t id, float x, float y, float z)
    {
        const float v[3] = {x, y, z};
        ZoVariant value;
        // The vector goes in as raw bytes: one element of three floats, 12 bytes in all.
        value.Assign(kVariantTypeVector3, 0, v, sizeof v, 1);
        list.SetProperty(id, value);
    }

private:
    IBlockDataManager* mPrevious;
    // Holds one reference to each list, given back in the destructor.
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
    std::map<std::pair<uint32_t, uint32_t>, float> mCosts;
    std::map<std::pair<uint32_t, uint32_t>, std::array<float, 6>> mBounds;
};
