/*
 * Serves lookups from a map that is filled once, in the constructor, and holds one reference to
 * each of its lists. Each successful lookup adds a reference for the caller, so a list can outlive
 * the fake that made it.
 */
#pragma once
// A property manager holding empty property lists of the lighting group under the given
// instance ids, for tests of the lighting manager and its worlds.

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/lighting/sh/LightingSetup.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

class cSetupListsFake final : public IPropertyManager
{
public:
    explicit cSetupListsFake(std::initializer_list<uint32_t> instances)
    {
        for (uint32_t instance : instances)
        {
            auto* list = new cPropertyList;
            list->AddRef();
            list->SetResourceKey(Zo::ResourceKey{instance, kPropertyListTypeId, kLightingSetupGroup});
            mLists[instance] = list;
        }
    }
    ~cSetupListsFake()
    {
        for (auto& entry : mLists)
            entry.second->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    // On success the caller owns a reference and must Release it. For another group or an unknown
    // id, list is left untouched.
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        auto found = mLists.find(instance);
        if (group != kLightingSetupGroup || found == mLists.end())
            return false;
        list = found->second;
        list->AddRef();
        return true;
    }
    // The ids come in ascending order, as the map sorts them. Another group also returns true,
    // with an empty vector.
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        instances.clear();
        if (group == kLightingSetupGroup)
            for (auto& entry : mLists)
                instances.push_back(entry.first);
        return true;
    }
    std::map<uint32_t, cPropertyList*> mLists;
};
