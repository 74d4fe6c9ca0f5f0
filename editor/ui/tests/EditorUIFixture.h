#pragma once
// Test support of the editor UI: a property manager that also lists the instances of a group
// (in the order the lists were added), a message server put in place for the test that records
// what is sent, and makers of the property lists palettes, pages and item lists are read from.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "editor/ui/CounterChangedMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace EditorUITest {

inline constexpr uint32_t kListType = 0x00B1B104u;

class ListingPropertyManager : public KernelTest::FakePropertyManager
{
public:
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        const auto it = mGroups.find(group);
        if (it == mGroups.end())
            return false;
        instances = it->second;
        return !instances.empty();
    }
    // A new empty list (instance, group), registered and listed; the manager keeps it.
    cPropertyList* Make(uint32_t instance, uint32_t group)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({instance, kListType, group});
        Add(list);
        list->Release();
        mGroups[group].push_back(instance);
        return list;
    }

private:
    std::map<uint32_t, std::vector<uint32_t>> mGroups;
};

inline void SetInt32(cPropertyList* list, uint32_t id, int32_t value)
{
    list->SetProperty(id, ZoVariant(value));
}
inline void SetUInt32(cPropertyList* list, uint32_t id, uint32_t value)
{
    list->SetProperty(id, ZoVariant(value));
}
inline void SetBool(cPropertyList* list, uint32_t id, bool value)
{
    list->SetProperty(id, ZoVariant(value));
}
inline void SetKey(cPropertyList* list, uint32_t id, Zo::ResourceKey key)
{
    ZoVariant::Key stored{};
    std::memcpy(stored.mIds, &key, sizeof stored.mIds); // instance, type, group
    ZoVariant value;
    value.SetKey(stored);
    list->SetProperty(id, value);
}
inline void SetKeys(cPropertyList* list, uint32_t id, const std::vector<Zo::ResourceKey>& keys)
{
    cPropertyList::SetArrayKey(list, id, uint32_t(keys.size()), keys.data());
}
inline void SetInt32s(cPropertyList* list, uint32_t id, const std::vector<int32_t>& values)
{
    ZoVariant array;
    array.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.data(), 4,
                 uint32_t(values.size()));
    list->SetProperty(id, array);
}

// Records every message of the ids it is given, in arrival order: its id and, for a counter
// notice, its source and counter (read while it is delivered).
class RecordingHandler : public Zo::Messaging::IHandler
{
public:
    struct Received
    {
        uint32_t mId = 0;
        const void* mSource = nullptr;
        uint32_t mCounter = 0;
    };
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        Received received{id, nullptr, 0};
        if (const auto* counter = dynamic_cast<const cCounterChangedMessage*>(message))
        {
            received.mSource = counter->GetSource();
            received.mCounter = counter->GetCounterId();
        }
        mReceived.push_back(received);
        return false;
    }
    std::vector<Received> mReceived;
};

// A message server in place for the test's length.
class ServerInPlace
{
public:
    ServerInPlace() : mPrevious(GetMessageManager()) { SetMessageManager(&mServer); }
    ~ServerInPlace() { SetMessageManager(mPrevious); }
    ServerInPlace(const ServerInPlace&) = delete;
    ServerInPlace& operator=(const ServerInPlace&) = delete;
    Zo::Messaging::MessageServer& operator*() { return mServer; }
    Zo::Messaging::MessageServer* operator->() { return &mServer; }

private:
    Zo::Messaging::MessageServer* mPrevious;
    Zo::Messaging::MessageServer mServer;
};

// Sets an App property for the test's length and removes it after.
class AppBoolInPlace
{
public:
    AppBoolInPlace(uint32_t id, bool value) : mId(id) { AppPropertyList().SetProperty(id, ZoVariant(value)); }
    ~AppBoolInPlace() { AppPropertyList().RemoveProperty(mId); }
    AppBoolInPlace(const AppBoolInPlace&) = delete;
    AppBoolInPlace& operator=(const AppBoolInPlace&) = delete;

private:
    uint32_t mId;
};

} // namespace EditorUITest
