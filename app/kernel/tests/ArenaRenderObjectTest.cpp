#include "app/kernel/render/ArenaRenderObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

class Registry : public IArenaTypeRegistry
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t mRefCount = 1;
};

// Records every call; the dictionary and arena are the first block of their sets.
class Services : public IArenaServices
{
public:
    void* GetTypeTable(IArenaTypeRegistry* registry) override
    {
        mCalls.push_back("table");
        EXPECT_EQ(registry, mExpectedRegistry);
        return &mTypeTable;
    }
    void GetDictionaryLayout(uint32_t typeCount, ArenaBlockLayout& out) override
    {
        mCalls.push_back("dictionary layout " + std::to_string(typeCount));
        out.mSize[0] = 64;
        out.mAlignment[0] = 16;
        out.mSize[2] = 8; // block 1 and 3 stay null
        out.mAlignment[2] = 8;
    }
    void* BuildDictionary(void* const (&blocks)[4], const uint32_t* types, uint32_t typeCount) override
    {
        mCalls.push_back("dictionary");
        mTypes.assign(types, types + typeCount);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);
        EXPECT_EQ(blocks[1], nullptr);
        EXPECT_NE(blocks[2], nullptr);
        return blocks[0];
    }
    void GetArenaLayout(uint32_t entries, uint32_t tag, void* dictionary, ArenaBlockLayout& out) override
    {
        mCalls.push_back("arena layout " + std::to_string(entries));
        EXPECT_EQ(tag, 0xCAFED00Du);
        mDictionary = dictionary;
        for (int i = 0; i < 4; ++i) {
            out.mSize[i] = 32 * (i + 1);
            out.mAlignment[i] = size_t(64) >> i;
        }
    }
    void* CreateArena(void* const (&blocks)[4], uint32_t entries, uint32_t tag, void* dictionary) override
    {
        mCalls.push_back("arena " + std::to_string(entries));
        EXPECT_EQ(tag, 0xCAFED00Du);
        EXPECT_EQ(dictionary, mDictionary);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % (size_t(64) >> i), 0u) << i;
        return mRefuseArena ? nullptr : blocks[0];
    }
    bool RegisterArena(void* typeTable, void* arena) override
    {
        mCalls.push_back("register");
        EXPECT_EQ(typeTable, &mTypeTable);
        mArena = arena;
        return true;
    }
    bool AddObject(void* arena, const ArenaObjectRecord& record) override
    {
        mCalls.push_back("add " + std::to_string(record.mType));
        EXPECT_EQ(arena, mArena);
        return record.mType != mRefusedType;
    }
    void DestroyArena(void* arena) override
    {
        mCalls.push_back("destroy");
        EXPECT_EQ(arena, mArena);
    }

    IArenaTypeRegistry* mExpectedRegistry = nullptr;
    int mTypeTable = 0;
    void* mDictionary = nullptr;
    void* mArena = nullptr;
    bool mRefuseArena = false;
    uint32_t mRefusedType = 0xFFFFFFFF;
    std::vector<uint32_t> mTypes;
    std::vector<std::string> mCalls;
};

class ArenaRenderObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.mExpectedRegistry = &mRegistry;
        mPrevious = SetArenaServices(&mServices);
        SetArenaMainThread();
    }
    void TearDown() override { SetArenaServices(mPrevious); }

    Registry mRegistry;
    Services mServices;
    IArenaServices* mPrevious = nullptr;
    const ArenaObjectRecord mRecords[4] = {{7, nullptr, 0, 0}, {3, nullptr, 0, 0}, {7, nullptr, 0, 0},
                                           {9, nullptr, 0, 0}};
};

TEST_F(ArenaRenderObjectTest, BuildsInOrderAndFreesEverythingWithTheLastReference)
{
    cArenaRenderObject* object = nullptr;
    ASSERT_TRUE(CreateArenaObject(object, &mRegistry, mRecords, 4, nullptr, -1, "model"));
    EXPECT_EQ(mServices.mTypes, (std::vector<uint32_t>{7, 3, 9})); // each type once, first seen first
    EXPECT_EQ(mServices.mCalls,
              (std::vector<std::string>{"table", "dictionary layout 3", "dictionary", "arena layout 16", "arena 16",
                                        "register", "add 7", "add 3", "add 7", "add 9"}));
    EXPECT_EQ(mRegistry.mRefCount, 2);
    EXPECT_EQ(object->QueryInterface(cArenaRenderObject::kTypeId), object);
    EXPECT_EQ(object->QueryInterface(kCachedObjectInterfaceId), object);
    EXPECT_EQ(object->QueryInterface(0x12345678), nullptr);
    EXPECT_EQ(object->GetArena(), object->GetArenaBlocks()[0]);
    EXPECT_EQ(object->GetDictionary(), object->GetDictionaryBlocks()[0]);
    EXPECT_EQ(object->GetRefCount(), 1);

    mServices.mCalls.clear();
    object->Release();
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(mRegistry.mRefCount, 1);
}

TEST_F(ArenaRenderObjectTest, GivenTypesAreUsedAndRefusedStepsHandOutNothing)
{
    const uint32_t types[] = {3, 7, 9, 11};
    cArenaRenderObject* object = nullptr;
    ASSERT_TRUE(CreateArenaObject(object, &mRegistry, mRecords, 4, types, 4, "given"));
    EXPECT_EQ(mServices.mTypes, (std::vector<uint32_t>{3, 7, 9, 11}));
    object->Release();

    struct Case
    {
        bool refuseArena;
        uint32_t refusedType;
    };
    for (const Case c : {Case{true, 0xFFFFFFFF}, Case{false, 3}}) {
        mServices.mRefuseArena = c.refuseArena;
        mServices.mRefusedType = c.refusedType;
        mServices.mCalls.clear();
        cArenaRenderObject* failed = nullptr;
        EXPECT_FALSE(CreateArenaObject(failed, &mRegistry, mRecords, 4, nullptr, -1, "refused"));
        EXPECT_EQ(failed, nullptr);
        EXPECT_EQ(mRegistry.mRefCount, 1) << "the registry is given back";
        // An arena that was made is destroyed again.
        const bool made = !c.refuseArena;
        EXPECT_EQ(mServices.mCalls.back() == "destroy", made);
    }
    SetArenaServices(nullptr);
    cArenaRenderObject* none = nullptr;
    EXPECT_FALSE(CreateArenaObject(none, &mRegistry, mRecords, 4, nullptr, -1, "no services"));
    EXPECT_FALSE(CreateArenaObject(none, nullptr, mRecords, 4, nullptr, -1, "no registry"));
}

TEST_F(ArenaRenderObjectTest, ReleasedOffTheMainThreadTheArenaWaitsForIt)
{
    cArenaRenderObject* object = nullptr;
    ASSERT_TRUE(CreateArenaObject(object, &mRegistry, mRecords, 1, nullptr, -1, "threaded"));
    mServices.mCalls.clear();
    std::thread([object] { object->Release(); }).join();
    EXPECT_TRUE(mServices.mCalls.empty());
    EXPECT_EQ(mRegistry.mRefCount, 2);
    RunPendingArenaReleases();
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(mRegistry.mRefCount, 1);
}

TEST(ArenaBlocksTest, OnlyBlocksOneAndThreeAreFreedForTheirOwner)
{
    ArenaBlockLayout layout;
    for (int i = 0; i < 4; ++i) {
        layout.mSize[i] = 16;
        layout.mAlignment[i] = 16;
    }
    void* blocks[4];
    ASSERT_TRUE(AllocateArenaBlocks(layout, blocks));
    void* const kept[2] = {blocks[0], blocks[2]};
    FreeArenaBlocksOneAndThree(blocks);
    EXPECT_EQ(blocks[0], kept[0]);
    EXPECT_EQ(blocks[1], nullptr);
    EXPECT_EQ(blocks[2], kept[1]);
    EXPECT_EQ(blocks[3], nullptr);
    FreeArenaBlocks(blocks);
    EXPECT_EQ(blocks[0], nullptr);

    layout.mAlignment[2] = 24; // not a power of two
    EXPECT_FALSE(AllocateArenaBlocks(layout, blocks));
    for (void* block : blocks)
        EXPECT_EQ(block, nullptr);
}

} // namespace
