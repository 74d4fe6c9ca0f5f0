// The game's class factories: ids, names, allocation and the one-time registration.

#include "ui/windows/core/GameWindowClasses.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/WinProcBase.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Zo;
using namespace Zo::AxlWin;

constexpr uint32_t kIID_WinProc = 0x2F009DD0u;

// A win proc whose class asks for 8-byte alignment.
class alignas(8) cEightProc final : public WinProcBase
{
public:
    uint32_t GetEventMask() override { return 0; }
    void* AsInterface(uint32_t id) override { return id == kIID_WinProc ? static_cast<IWinProc*>(this) : nullptr; }
    double mValue = 0.0;
};

// An object without the win proc view.
class cNoProc final : public WinProcBase
{
public:
    uint32_t GetEventMask() override { return 0; }
    void* AsInterface(uint32_t) override { return nullptr; }
};

class cCountingAllocator final : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char*, int) override
    {
        ++mAllocs;
        return std::malloc(size);
    }
    void* Alloc(size_t size, const char*, int, size_t align, size_t) override
    {
        ++mAllocs;
        align = align < 16 ? 16 : align;
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    void Free(void* block, size_t) override { std::free(block); }
    int mAllocs = 0;
};

tGameWindowClassFactory<cEightProc> gEight(0x4E7E00A1u, "cEightProc", "AxlWin/cEightProc", 8, kIID_WinProc);
tGameWindowClassFactory<cNoProc> gNoProc(0x4E7E00A2u, "cNoProc", "AxlWin/cNoProc", 4, kIID_WinProc);

TEST(GameWindowClasses, GetClassIDsCountsOneAndWritesOnlyWithRoom)
{
    uint32_t ids[2] = {7, 7};
    EXPECT_EQ(gEight.GetClassIds(nullptr, 0), 1u);
    EXPECT_EQ(gEight.GetClassIds(ids, 0), 1u);
    EXPECT_EQ(ids[0], 7u);
    EXPECT_EQ(gEight.GetClassIds(ids, 2), 1u);
    EXPECT_EQ(ids[0], 0x4E7E00A1u);
    EXPECT_EQ(ids[1], 7u);
    EXPECT_STREQ(gEight.GetClassName(0), "cEightProc");
}

TEST(GameWindowClasses, CreateInstanceAlignsAndUsesTheGivenOrTheFrameworkAllocator)
{
    cCountingAllocator given, framework;
    ICoreAllocator* before = GetAllocator();
    SetAllocator(&framework);
    for (int i = 0; i < 4; ++i)
    {
        IClassObject* object = gEight.CreateObject(0, i % 2 ? &given : nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 8, 0u);
        object->AddRef();
        object->Release();
    }
    EXPECT_EQ(given.mAllocs, 2);
    EXPECT_EQ(framework.mAllocs, 2);
    // Without the view the object goes again.
    EXPECT_EQ(gNoProc.CreateObject(0, nullptr), nullptr);
    SetAllocator(before);
}

TEST(GameWindowClasses, RegisteringTwiceRegistersNothing)
{
    Zo::ClassFactoryRegistry registry;
    Zo::ClassFactoryRegistry* before = Zo::SetClassFactoryRegistry(&registry);
    IClassFactory* table[] = {&gEight, &gNoProc};
    bool done = false;
    EXPECT_EQ(RegisterClassTable(table, 2, done), 2u);
    EXPECT_EQ(RegisterClassTable(table, 2, done), 0u);
    IClassObject* object = registry.CreateObjectById(0x4E7E00A1u, nullptr);
    ASSERT_NE(object, nullptr);
    object->AddRef();
    object->Release();
    Zo::SetClassFactoryRegistry(before);
}

} // namespace
