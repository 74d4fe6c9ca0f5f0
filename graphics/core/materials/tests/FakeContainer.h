/*
 * Serves a test's own vector of type and object pairs through the container interface and counts
 * references without acting on the count. The objects are borrowed raw pointers. mRefs starts at 1
 * for the test's own hold, so a test can check that takes and releases balance.
 */
#pragma once
// A material container whose table a test fills; it lives in the test (Release never deletes).

#include "graphics/core/materials/IMaterialContainer.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace MaterialTest {

class cFakeContainer : public Materials::IMaterialContainer
{
public:
    explicit cFakeContainer(Zo::ResourceKey key) : mKey(key) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    Zo::ResourceKey GetKey() const override { return mKey; }
    uint32_t GetElementCount() const override { return uint32_t(mElements.size()); }
    bool GetElement(uint32_t index, uint32_t& type, void*& object) const override
    {
        // A refused index leaves type and object as the caller had them.
        if (index >= mElements.size())
            return false;
        type = mElements[index].first;
        object = mElements[index].second;
        return true;
    }
    Zo::ResourceKey mKey;
    std::vector<std::pair<uint32_t, void*>> mElements;
    int32_t mRefs = 1;
};

} // namespace MaterialTest
