/*
 * Tests build a tree of FakeRigblock parts with the chained Flag, Under and At calls, set the
 * answers in the public members of the services, and afterwards read what was recorded, such as
 * mSkinIndex and mOrderedKinds. Links between parts are plain pointers that own nothing, so the
 * linked parts must outlive their use. Property lists are reference counted: a part and the
 * property manager each hold one reference to the lists they create and release it when destroyed.
 */
#pragma once
// Recording fakes of the editor parts and of the services the skin build asks: parts hold their
// facts, links, handle values and property list; the services script the ordering, the
// capability table and the block data, and record what they were asked.

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "editor/model/ISkinRigblock.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SkinTest {

class FakeRigblock final : public Skinner::ISkinRigblock
{
public:
    FakeRigblock() : mList(new cPropertyList()) { mList->AddRef(); }
    ~FakeRigblock() { mList->Release(); }
    // A copy would share mList without a reference of its own and release it a second time.
    FakeRigblock(const FakeRigblock&) = delete;
    FakeRigblock& operator=(const FakeRigblock&) = delete;

    const Skinner::SkinRigblockFacts& GetFacts() const override { return mFacts; }
    ISkinRigblock* GetParent() const override { return mParent; }
    // The mask keeps any link inside the two entries: 0 and 2 read the first, 1 and 3 the second.
    ISkinRigblock* GetTwin(int32_t link) const override { return mTwin[link & 1]; }
    uint32_t GetChildCount() const override { return uint32_t(mChildren.size()); }
    // There is no range check: i must be below GetChildCount.
    ISkinRigblock* GetChild(uint32_t i) const override { return mChildren[i]; }
    uint32_t GetHandleValue(uint32_t id) const override
    {
        auto it = mHandles.find(id);
        // An id that was never set reads as 0, the same as one set to 0.
        return it == mHandles.end() ? 0u : it->second;
    }
    cPropertyList* GetPropertyList() const override { return mList; }
    void SetSkinIndex(int32_t index) override { mSkinIndex = index; }

    FakeRigblock& Flag(uint32_t bit)
    {
        // The argument is a bit number from 0 to 63, not a mask, and the one is widened first so
        // that bits above 31 work: Flag(33) sets 0x200000000.
        mFacts.mFlags |= uint64_t(1) << bit;
        return *this;
    }
    // Sets both directions of the link, so GetParent and GetChild agree; children keep the order
    // of the calls.
    FakeRigblock& Under(FakeRigblock& parent)
    {
        mParent = &parent;
        parent.mChildren.push_back(this);
        return *this;
    }
    FakeRigblock& At(float x, float y, float z)
    {
        mFacts.mPosition[0] = x;
        mFacts.mPosition[1] = y;
        mFacts.mPosition[2] = z;
        return *this;
    }

    Skinner::SkinRigblockFacts mFacts;
    ISkinRigblock* mParent = nullptr;
    ISkinRigblock* mTwin[2] = {nullptr, nullptr};
    std::vector<ISkinRigblock*> mChildren;
    std::map<uint32_t, uint32_t> mHandles;
    cPropertyList* mList;
    // Stays at -2 until SetSkinIndex is called, which keeps an untouched part distinct from one
    // given -1.
    int32_t mSkinIndex = -2;
};

class FakeBuildServices : public Skinner::ISkinBuildServices
{
public:
    bool OrderSkinParts(const std::vector<Skinner::SkinPartOrderEntry>& parts, std::vector<int32_t>& order,
                        int32_t& leading) override
    {
        // Holds the kinds of the latest call only.
        mOrderedKinds.clear();
        for (const auto& p : parts)
            mOrderedKinds.push_back(p.mKind);
        // Without a script the indices are appended to order, so the caller must pass it empty; a
        // scripted order replaces what it held. Three parts and the defaults give order 0, 1, 2
        // and leading 3.
        if (mOrder.empty())
        {
            for (size_t i = 0; i < parts.size(); ++i)
                order.push_back(int32_t(i));
        }
        else
            order = mOrder;
        leading = mLeading < 0 ? int32_t(parts.size()) : mLeading;
        return true;
    }
    uint32_t FindCapabilityValue(uint32_t id) override
    {
        auto it = mCapabilityValues.find(id);
        return it == mCapabilityValues.end() ? 0u : it->second;
    }
    // The name becomes a std::string for the lookup, so it must not be null; an unknown one gives
    // 0.
    uint32_t FindCapabilityId(const char* name) override
    {
        auto it = mCapabilityIds.find(name);
        return it == mCapabilityIds.end() ? 0u : it->second;
    }
    bool HasBlockData(uint32_t, uint32_t) override { return true; }
    bool GetPartBox(uint32_t instance, uint32_t, const float*, uint32_t, float boxMin[3], float boxMax[3]) override
    {
        // Boxes are found by instance alone. Without an entry the call fails and leaves both
        // outputs as they were.
        auto it = mBoxes.find(instance);
        if (it == mBoxes.end())
            return false;
        for (int i = 0; i < 3; ++i)
        {
            boxMin[i] = it->second.first[i];
            boxMax[i] = it->second.second[i];
        }
        return true;
    }
    bool TorsoClearsGround(Skinner::ISkinRigblock* const*, int32_t) override { return mTorsoClears; }

    std::vector<int32_t> mOrder; // empty: the parts' own order
    int32_t mLeading = -1;       // -1: every part
    std::vector<uint8_t> mOrderedKinds;
    std::map<uint32_t, uint32_t> mCapabilityValues;
    std::map<std::string, uint32_t> mCapabilityIds;
    // Instance to the box's minimum and maximum; each vector needs at least three floats, since
    // GetPartBox reads that many.
    std::map<uint32_t, std::pair<std::vector<float>, std::vector<float>>> mBoxes;
    bool mTorsoClears = false;
};

// Property lists by (instance, group); the caller receives a reference.
class FakePropertyManager : public IPropertyManager
{
public:
    ~FakePropertyManager()
    {
        for (auto& [key, list] : mLists)
            list->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        auto it = mLists.find({instance, group});
        // On failure list is left unchanged, so the caller must go by the return value.
        if (it == mLists.end())
            return false;
        list = it->second;
        // This reference belongs to the caller, who has to release it; the manager's own keeps the
        // list alive until the destructor.
        list->AddRef();
        return true;
    }
    // The returned pointer carries no reference of its own: it is for filling the list while the
    // manager lives.
    cPropertyList* Add(uint32_t instance, uint32_t group)
    {
        auto* list = new cPropertyList();
        list->AddRef();
        mLists[{instance, group}] = list;
        return list;
    }

    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
};

} // namespace SkinTest
