#pragma once
// A property manager for tests: declared types by id and lists by (instance, group), put in
// place as the App's property manager for the life of the object.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include <cctype>
#include <map>
#include <string>
#include <utility>

namespace KernelTest {

class FakePropertyManager : public IPropertyManager
{
public:
    FakePropertyManager() : mPrevious(GetPropertyManager()) { SetPropertyManager(this); }
    ~FakePropertyManager()
    {
        SetPropertyManager(mPrevious);
        for (auto& entry : mLists)
            entry.second->Release();
    }
    FakePropertyManager(const FakePropertyManager&) = delete;
    FakePropertyManager& operator=(const FakePropertyManager&) = delete;

    uint32_t GetPropertyType(uint32_t id) override
    {
        const auto it = mTypes.find(id);
        return it == mTypes.end() ? 0 : it->second;
    }

    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        const auto it = mLists.find({instance, group});
        if (it == mLists.end())
            return false;
        list = it->second;
        list->AddRef();
        return true;
    }

    bool AddPropertyList(cPropertyList* list, uint32_t instance, uint32_t group) override
    {
        if (!list)
            return false;
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        list->AddRef();
        cPropertyList*& slot = mLists[{instance, group}];
        if (slot)
            slot->Release();
        slot = list;
        return true;
    }

    uint32_t GetPropertyID(const char* name) override
    {
        std::string lower = name ? name : "";
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const auto it = mIds.find(lower);
        return it == mIds.end() ? 0 : it->second;
    }

    const char* GetPropertyName(uint32_t id) const override
    {
        for (const auto& [name, named] : mIds)
            if (named == id)
                return name.c_str();
        return nullptr;
    }

    void Declare(uint32_t id, uint32_t type) { mTypes[id] = type; }
    // Declares a property name (lower case) for its id.
    void Name(const char* lowerName, uint32_t id) { mIds[lowerName] = id; }
    // Registers list (holding a reference) under its key, letting go of a list it replaces.
    void Add(cPropertyList* list)
    {
        list->AddRef();
        cPropertyList*& slot = mLists[{list->GetResourceKey().mInstance, list->GetResourceKey().mGroup}];
        if (slot)
            slot->Release();
        slot = list;
    }

private:
    IPropertyManager* mPrevious;
    std::map<uint32_t, uint32_t> mTypes;
    std::map<std::string, uint32_t> mIds;
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
};

// Holds one reference to a new list for the length of a test.
template <typename T>
class Held
{
public:
    template <typename... Args>
    explicit Held(Args... args) : mList(new T(args...))
    {
        mList->AddRef();
    }
    ~Held() { mList->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return mList; }
    T* get() const { return mList; }
    T& operator*() const { return *mList; }

private:
    T* mList;
};

} // namespace KernelTest
