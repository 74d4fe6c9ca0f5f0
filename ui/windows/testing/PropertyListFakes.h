/*
 * Stands in for the property manager with a map from instance and group to a reference-counted
 * list. Tests fill a list through List and the static setters, and the code under test reads the
 * same object through GetPropertyList, so later edits show up there too. The store owns one
 * reference to each list it holds.
 */
#pragma once
// A property manager for the tests that holds property lists by instance and group, made on
// first use; the lists are released with the store.

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

namespace UIWindowsTesting {

class cPropertyListStore final : public IPropertyManager
{
public:
    cPropertyListStore() = default;
    ~cPropertyListStore()
    {
        for (auto& entry : mLists)
            entry.second->Release();
    }
    cPropertyListStore(const cPropertyListStore&) = delete;
    cPropertyListStore& operator=(const cPropertyListStore&) = delete;

    uint32_t GetPropertyType(uint32_t) override { return 0; }
    // A hit hands the caller a reference of its own to release; a miss returns false and leaves
    // the output pointer as it was.
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        const auto found = mLists.find({instance, group});
        if (found == mLists.end())
            return false;
        found->second->AddRef();
        list = found->second;
        return true;
    }

    // The list of the key, made empty when absent.
    cPropertyList& List(uint32_t instance, uint32_t group = 0)
    {
        // Indexing the map inserts a null pointer for a new key, and binding it by reference lets
        // the new list be stored straight into that slot.
        cPropertyList*& list = mLists[{instance, group}];
        if (!list) {
            list = new cPropertyList;
            list->AddRef();
        }
        return *list;
    }
    // Drops only the store's reference, so a list obtained through GetPropertyList outlives this,
    // while a plain reference from List may not.
    void Remove(uint32_t instance, uint32_t group = 0)
    {
        const auto found = mLists.find({instance, group});
        if (found == mLists.end())
            return;
        found->second->Release();
        mLists.erase(found);
    }

    static void SetUInt32Array(cPropertyList& list, uint32_t id, std::initializer_list<uint32_t> values)
    {
        ZoVariant array;
        array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.begin(), 4,
                     uint32_t(values.size()));
        list.SetProperty(id, array);
    }
    static void SetBool(cPropertyList& list, uint32_t id, bool value) { list.SetProperty(id, ZoVariant(value)); }
    static void SetInt32(cPropertyList& list, uint32_t id, int32_t value) { list.SetProperty(id, ZoVariant(value)); }
    // A localized text property: (string table, string id).
    static void SetText(cPropertyList& list, uint32_t id, uint32_t table, uint32_t stringId)
    {
        const uint32_t pair[2] = {table, stringId};
        ZoVariant text;
        // One element of 8 bytes: the table and string id travel together as a single text value,
        // not as an array of two.
        text.Assign(kVariantTypeText, kVariantFlagHeap | kVariantFlagCopy, pair, 8, 1);
        list.SetProperty(id, text);
    }

private:
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
};

} // namespace UIWindowsTesting
