/*
 * Checks how class factories are registered with a priority, found by class id or name, and used
 * to create objects and interfaces. The local Factory reports a fixed map of ids and names and
 * makes Object instances, which count themselves in gLiving so that leaks show. Factories live on
 * the test's stack and are passed by pointer. A created object starts without references, so the
 * test that receives it takes one and releases it to destroy the object.
 */
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Zo;

namespace {

// Shared by the tests in this file, so each one that creates objects must bring it back to 0 or a
// later check fails.
int gLiving = 0;

class Object : public IClassObject
{
public:
    Object(uint32_t classId, void* argument, const void* factory) : mClassId(classId), mpArgument(argument), mpFactory(factory)
    {
        ++gLiving;
    }
    ~Object() override { --gLiving; }
    int32_t AddRef() override { return ++mCount; }
    // Deletes at zero or below. An object that was never referenced goes from 0 to -1 here and is
    // destroyed as well, so a single Release is enough to discard a fresh one.
    int32_t Release() override
    {
        if (--mCount <= 0)
        {
            delete this;
            return 0;
        }
        return mCount;
    }
    // Answers interface 1 (itself) and 42 only.
    void* AsInterface(uint32_t id) override { return id == 1 || id == 42 ? this : nullptr; }

    uint32_t mClassId;
    void* mpArgument;
    const void* mpFactory;
    int32_t mCount = 0;
};

class Factory : public IClassFactory
{
public:
    explicit Factory(std::map<uint32_t, const char*> classes) : mClasses(std::move(classes)) {}
    // Fills at most capacity slots but returns the full number of classes, so the caller must
    // clamp the result before reading the array. With 70 classes and room for 64, it writes 64 ids
    // and returns 70. The map iterates in ascending order, which decides the ids that fit.
    uint32_t GetClassIds(uint32_t* ids, uint32_t capacity) override
    {
        uint32_t count = 0;
        for (const auto& [id, name] : mClasses)
        {
            if (count < capacity)
                ids[count] = id;
            ++count; // a factory may report more than fitted
        }
        return count;
    }
    // Counts the call before looking at the id, so mCreated also shows requests for unknown
    // classes, and 0 proves that the factory was never asked.
    IClassObject* CreateObject(uint32_t classId, void* argument) override
    {
        ++mCreated;
        return mClasses.count(classId) ? new Object(classId, argument, this) : nullptr;
    }
    // Gives null both for an unknown id and for a class stored without a name; a caller cannot
    // tell the two apart.
    const char* GetClassName(uint32_t classId) override
    {
        auto it = mClasses.find(classId);
        return it == mClasses.end() ? nullptr : it->second;
    }
    std::map<uint32_t, const char*> mClasses;
    int mCreated = 0;
};

} // namespace

TEST(ClassFactoryRegistryTest, HighestPriorityWinsAndUnregisteringFallsBack)
{
    ClassFactoryRegistry registry;
    Factory low({{7, "Seven"}}), high({{7, "Seven"}, {8, nullptr}});
    ASSERT_TRUE(registry.RegisterFactory(&low, 0));
    // The higher priority is registered last, so its win cannot come from being first.
    ASSERT_TRUE(registry.RegisterFactory(&high, 5));
    EXPECT_EQ(registry.FindFactoryById(7), &high);
    uint32_t id = 0;
    EXPECT_EQ(registry.FindFactoryByName("Seven", &id), &high);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(registry.FindFactoryByName("seven", nullptr), nullptr); // names are exact
    // Each factory has its own entry for "Seven", which makes two; the lower one has to stay in
    // the table for the fallback below.
    EXPECT_EQ(registry.GetNameEntryCount(), 2u); // class 8 has no name

    EXPECT_TRUE(registry.UnregisterFactory(&high));
    EXPECT_EQ(registry.FindFactoryById(7), &low);
    EXPECT_EQ(registry.FindFactoryById(8), nullptr);
    EXPECT_EQ(registry.FindFactoryByName("Seven", nullptr), &low);
    EXPECT_TRUE(registry.UnregisterFactory(&low));
    EXPECT_EQ(registry.GetIdEntryCount(), 0u);
    EXPECT_TRUE(registry.UnregisterFactory(&low)); // ids no longer in the tables are passed over
}

TEST(ClassFactoryRegistryTest, EqualPrioritiesKeepTheFirstRegisteredAcrossGrowth)
{
    ClassFactoryRegistry registry;
    Factory first({{3, "Three"}}), second({{3, "Three"}}), third({{3, "Three"}});
    registry.RegisterFactory(&first, 1);
    registry.RegisterFactory(&second, 1);
    // Many more classes make both tables grow several times.
    std::map<uint32_t, const char*> many;
    static std::vector<std::string> names;
    names.clear();
    for (uint32_t i = 0; i < 60; ++i)
        names.push_back("Class" + std::to_string(i));
    // The pointers are taken in a second loop, once the vector has stopped growing. Growth moves
    // the strings, and the characters of a short string may move with it, which would leave
    // earlier pointers dangling.
    for (uint32_t i = 0; i < 60; ++i)
        many[100 + i] = names[i].c_str();
    Factory bulk(many);
    registry.RegisterFactory(&bulk, 0);
    // Registered after the growth, so the insertion works on a chain that has already been carried
    // over into larger tables.
    registry.RegisterFactory(&third, 1);
    EXPECT_EQ(registry.FindFactoryById(3), &first);
    EXPECT_EQ(registry.FindFactoryByName("Three", nullptr), &first);
    EXPECT_EQ(registry.FindFactoryByName("Class59", nullptr), &bulk);
    // A new entry goes right after the first entry of its key: the chain reads first, third,
    // second, so the third comes next.
    EXPECT_TRUE(registry.UnregisterFactory(&first));
    EXPECT_EQ(registry.FindFactoryById(3), &third);
    EXPECT_TRUE(registry.UnregisterFactory(&third));
    EXPECT_EQ(registry.FindFactoryByName("Three", nullptr), &second);
}

TEST(ClassFactoryRegistryTest, OnlyTheFirst64IdsAreRegistered)
{
    std::map<uint32_t, const char*> classes;
    for (uint32_t i = 1; i <= 70; ++i)
        classes[i] = nullptr;
    Factory big(classes);
    ClassFactoryRegistry registry;
    registry.RegisterFactory(&big, 0);
    EXPECT_EQ(registry.GetIdEntryCount(), 64u);
    // The ids run upwards from 1, so 64 is the last one that fits and 65 the first one dropped.
    EXPECT_EQ(registry.FindFactoryById(64), &big);
    EXPECT_EQ(registry.FindFactoryById(65), nullptr);
}

TEST(ClassFactoryRegistryTest, CreationByIdAndByName)
{
    ClassFactoryRegistry registry;
    Factory factory({{10, "Button"}, {11, "Slider"}}), other({{12, "Label"}});
    registry.RegisterFactory(&factory, 0);
    int argument = 0;

    IClassObject* made = registry.CreateObjectById(11, &argument);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Object*>(made)->mClassId, 11u);
    EXPECT_EQ(static_cast<Object*>(made)->mpArgument, &argument);
    EXPECT_EQ(registry.QueryDefaultInterface(made), made);
    EXPECT_EQ(registry.QueryDefaultInterface(nullptr), nullptr);
    // The count goes from 0 to 1 and back to 0, which deletes the object; the pointer must not be
    // used again until it is reassigned.
    made->AddRef();
    made->Release();

    made = registry.CreateObjectByName("Button", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Object*>(made)->mClassId, 10u);
    made->AddRef();
    made->Release();

    EXPECT_EQ(registry.CreateObjectById(99, nullptr), nullptr);
    EXPECT_EQ(registry.CreateObjectByName("Nothing", nullptr), nullptr);
    EXPECT_EQ(registry.CreateObjectByName(nullptr, nullptr), nullptr);

    // An explicit factory that does not name the class: null, without asking the tables.
    EXPECT_EQ(registry.CreateObjectByName("Button", nullptr, &other), nullptr);
    EXPECT_EQ(other.mCreated, 0);
    made = registry.CreateObjectByName("Label", nullptr, &other); // not registered, yet asked
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Object*>(made)->mpFactory, &other);
    made->AddRef();
    made->Release();
    EXPECT_EQ(gLiving, 0);
}

TEST(ClassFactoryRegistryTest, CreateInterfaceDestroysObjectsWithoutTheInterface)
{
    ClassFactoryRegistry registry;
    Factory factory({{10, "Button"}});
    registry.RegisterFactory(&factory, 0);
    // The factory does make an object for class 10, but it answers null for interface 77. The
    // caller gets only null and could not free it, so the registry has to destroy it; gLiving
    // shows that it did.
    EXPECT_EQ(registry.CreateInterfaceById(10, 77, nullptr), nullptr);
    EXPECT_EQ(registry.CreateInterfaceByName("Button", 77, nullptr), nullptr);
    EXPECT_EQ(gLiving, 0);
    void* answered = registry.CreateInterfaceById(10, 42, nullptr);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(gLiving, 1);
    // The cast from void* is valid because AsInterface returned the address of the Object itself.
    static_cast<Object*>(answered)->AddRef();
    static_cast<Object*>(answered)->Release();
    EXPECT_EQ(gLiving, 0);
}

TEST(ClassFactoryRegistryTest, GlobalRegistry)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    EXPECT_EQ(GetClassFactoryRegistry(), &registry);
    // The former registry must be put back before the local one goes out of scope, or the global
    // pointer would refer to a dead stack object.
    EXPECT_EQ(SetClassFactoryRegistry(before), &registry);
}
