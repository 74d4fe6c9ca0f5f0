/*
 * Creating the fake swaps it in as the global block data manager, and destroying it puts the
 * former manager back, so nested fakes must end in reverse order. Tests fill lists through Part
 * and the Set helpers; the code under test reads them back through the IBlockDataManager
 * overrides. Lists are keyed by instance and group, boxes and costs by instance alone.
 * ModelBuilder stands apart, but its records name kBlockGroup, the group Part uses by default, so
 * the two line up by instance id.
 */
#pragma once
// Hand-made block data for the validation and palette tests: part lists by (instance, group)
// with their properties set by the test, a box per block instance and a cost per part list,
// installed as the editor's block data service for the life of the object. Also a model data
// record builder.

#include "editor/model/EditorSingletons.h"
#include "editor/model/files/EditorModelData.h"

#include "app/kernel/PropertyList.h"
#include "bake/IBlockDataManager.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace PartsTest {

inline constexpr uint32_t kBlockGroup = 0x40606000;

// A new list (one reference for the caller).
inline cPropertyList* NewList()
{
    auto* list = new cPropertyList;
    list->AddRef();
    return list;
}

// The parameter type decides what ZoVariant is built from, hence one helper per type: SetFloat
// called with 1 still hands over a float.
inline void SetBool(cPropertyList* list, uint32_t id, bool value)
{
    list->SetProperty(id, ZoVariant(value));
}
inline void SetInt(cPropertyList* list, uint32_t id, int32_t value)
{
    list->SetProperty(id, ZoVariant(value));
}
inline void SetFloat(cPropertyList* list, uint32_t id, float value)
{
    list->SetProperty(id, ZoVariant(value));
}
inline void SetKey(cPropertyList* list, uint32_t id, const Zo::ResourceKey& key)
{
    ZoVariant value;
    // The variant's key is filled in the order instance, type, group.
    value.SetKey(ZoVariant::Key{{key.mInstance, key.mType, key.mGroup}});
    list->SetProperty(id, value);
}
inline void SetString16(cPropertyList* list, uint32_t id, const std::u16string& text)
{
    ZoVariant value;
    value.SetString16(&text);
    list->SetProperty(id, value);
}
inline void SetInts(cPropertyList* list, uint32_t id, const std::vector<int32_t>& values)
{
    ZoVariant value;
    // Element size and count are passed separately, not as a byte total: {5, 6, 7} goes in as size
    // 4, count 3.
    value.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.data(), 4,
                 uint32_t(values.size()));
    list->SetProperty(id, value);
}
inline void SetBytes(cPropertyList* list, uint32_t id, const std::vector<uint8_t>& values)
{
    ZoVariant value;
    value.Assign(kVariantTypeUInt8, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.data(), 1,
                 uint32_t(values.size()));
    list->SetProperty(id, value);
}
inline void SetKeys(cPropertyList* list, uint32_t id, const std::vector<Zo::ResourceKey>& keys)
{
    cPropertyList::SetArrayKey(list, id, uint32_t(keys.size()), keys.data());
}

class FakeBlockParts final : public IBlockDataManager
{
public:
    // The initialiser runs before the body, so mpPrevious holds the manager that was there before
    // this one took its place.
    FakeBlockParts() : mpPrevious(GetBlockDataManager()) { SetBlockDataManager(this); }
    ~FakeBlockParts()
    {
        // Restored before the lists are released, so a lookup through the global cannot reach
        // lists already let go.
        SetBlockDataManager(mpPrevious);
        for (auto& [key, list] : mLists)
            list->Release();
    }
    // A copy would hold the same raw list pointers and release them a second time.
    FakeBlockParts(const FakeBlockParts&) = delete;
    FakeBlockParts& operator=(const FakeBlockParts&) = delete;

    // The part list of (instance, group), made on first use (held by the fake).
    cPropertyList* Part(uint32_t instance, uint32_t group = kBlockGroup)
    {
        // A new key gets a null entry, and the reference lets the new list be stored straight into
        // it. The returned pointer is borrowed: callers don't release it, and Remove may end its
        // life.
        cPropertyList*& list = mLists[{instance, group}];
        if (!list)
            list = NewList();
        return list;
    }
    // Drops only the list: the instance's box and cost stay. A later Part call starts again with
    // an empty list.
    void Remove(uint32_t instance, uint32_t group = kBlockGroup)
    {
        auto found = mLists.find({instance, group});
        if (found == mLists.end())
            return;
        found->second->Release();
        mLists.erase(found);
    }
    // The box of every block of the instance (minimum, maximum).
    void SetBox(uint32_t instance, std::array<float, 6> box) { mBoxes[instance] = box; }
    void SetCost(uint32_t instance, float cost) { mCosts[instance] = cost; }

    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    // Unlike Part, a miss creates nothing. On a hit the caller owns the added reference and must
    // release it.
    cPropertyList* FindPartList(uint32_t instanceId, uint32_t groupId) override
    {
        // Counted before the search, so misses count too.
        ++mLookups;
        auto found = mLists.find({instanceId, groupId});
        if (found == mLists.end())
            return nullptr;
        found->second->AddRef();
        return found->second;
    }
    bool GetPartBounds(uint32_t instanceId, uint32_t groupId, const float* weights, int32_t weightCount,
                       float box[6]) override
    {
        // A box set by the test answers for any group and any weights; without one the base class
        // decides.
        auto found = mBoxes.find(instanceId);
        if (found == mBoxes.end())
            return IBlockDataManager::GetPartBounds(instanceId, groupId, weights, weightCount, box);
        for (int i = 0; i < 6; ++i)
            box[i] = found->second[size_t(i)];
        return true;
    }
    float GetPartCost(const cPropertyList* properties) override
    {
        // Finds the instance by the list's address, not its content. After SetCost(7, 2.5f),
        // Part(7) costs 2.5, while an equal list not held here costs 0.
        for (auto& [key, list] : mLists)
            if (list == properties)
            {
                auto cost = mCosts.find(key.first);
                return cost == mCosts.end() ? 0.0f : cost->second;
            }
        return 0;
    }

    int32_t mLookups = 0;

private:
    IBlockDataManager* mpPrevious;
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
    std::map<uint32_t, std::array<float, 6>> mBoxes;
    std::map<uint32_t, float> mCosts;
};

// A model data record of the type (one reference, released with the builder).
class ModelBuilder
{
public:
    explicit ModelBuilder(uint32_t modelType) : mpData(new cEditorModelData)
    {
        mpData->AddRef();
        mpData->mHeader.SetU32(ModelRecordField::kModelType, modelType);
    }
    // A test that needs the data after the builder ends must take its own reference first.
    ~ModelBuilder() { mpData->Release(); }
    ModelBuilder(const ModelBuilder&) = delete;
    ModelBuilder& operator=(const ModelBuilder&) = delete;

    // Appends a block of the part instance: scale 1, identity orientations, no links; returns
    // its record.
    ModelBlockRecord& Add(uint32_t instance, int32_t parent = -1, int32_t twin = -1,
                          std::array<float, 3> position = {0, 0, 0})
    {
        using namespace ModelRecordField;
        ModelBlockRecord block;
        InitNewBlockRecord(block);
        block.SetU32(kBlockGroupId, kBlockGroup);
        block.SetU32(kBlockInstanceId, instance);
        // Both indices are stored unchecked and on this record only; a twin pair needs the other
        // record set as well.
        block.SetI32(kParentIndex, parent);
        block.SetI32(kSymmetricIndex, twin);
        block.SetF32(kScale, 1.0f);
        // Steps of 16 bytes, one row of three floats plus one float, land on the diagonal:
        // elements 0, 4 and 8. The other elements keep what InitNewBlockRecord gave them.
        for (uint32_t row = 0; row < 3; ++row)
            block.SetF32(kOrientation + row * 16, 1.0f);
        for (uint32_t a = 0; a < 3; ++a)
            block.SetF32(kPosition + 4 * a, position[a]);
        // The result refers into mBlocks, so finish with it before the next Add, which may move
        // the records.
        mpData->mBlocks.push_back(block);
        return mpData->mBlocks.back();
    }
    cEditorModelData& operator*() const { return *mpData; }
    cEditorModelData* get() const { return mpData; }

private:
    cEditorModelData* mpData;
};

} // namespace PartsTest
