// A description store of plain lists, for the parser's tests.
#pragma once

#include "effects/Description.h"
#include "effects/core/IDescriptionStore.h"

#include <vector>

namespace PlexaTesting
{

// Keeps one list for each type number, with descriptions and resources indexed separately. An
// index is a position in its type's list, and it stays valid because the store never removes
// anything before it is destroyed.
class cTestStore final : public Plexa::IDescriptionStore
{
public:
    ~cTestStore()
    {
        // Gives back the one reference that Add took for each element. The lists are public, so
        // anything a test puts in directly must bring a reference of its own.
        for (auto* lists : {&mDescriptions, &mResources})
            for (auto& list : *lists)
                for (Plexa::cDescription* d : list)
                    d->Release();
    }
    int32_t AddDescription(uint32_t type, Plexa::cDescription* description) override
    {
        return Add(mDescriptions, type, description);
    }
    Plexa::cDescription* GetDescription(int32_t index, uint32_t type) const override
    {
        return Get(mDescriptions, index, type);
    }
    int32_t AddResourceDescription(uint32_t type, Plexa::cDescription* description) override
    {
        return Add(mResources, type, description);
    }
    Plexa::cDescription* GetResourceDescription(int32_t index, uint32_t type) const override
    {
        return Get(mResources, index, type);
    }

    std::vector<std::vector<Plexa::cDescription*>> mDescriptions = std::vector<std::vector<Plexa::cDescription*>>(64);
    std::vector<std::vector<Plexa::cDescription*>> mResources = std::vector<std::vector<Plexa::cDescription*>>(32);

private:
    using Lists = std::vector<std::vector<Plexa::cDescription*>>;
    static int32_t Add(Lists& lists, uint32_t type, Plexa::cDescription* description)
    {
        // A type past the last list, such as 64 for descriptions, gives -1, and no reference is
        // taken.
        if (type >= lists.size())
            return -1;
        description->AddRef();
        lists[type].push_back(description);
        return int32_t(lists[type].size() - 1);
    }
    static Plexa::cDescription* Get(const Lists& lists, int32_t index, uint32_t type)
    {
        // The test for a negative index comes before the cast, which would turn -1 into a huge
        // number. The pointer returned is borrowed: no reference is added for the caller.
        if (type >= lists.size() || index < 0 || size_t(index) >= lists[type].size())
            return nullptr;
        return lists[type][size_t(index)];
    }
};

} // namespace PlexaTesting
