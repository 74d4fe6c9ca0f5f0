// The game's class factories: ids, names, allocation and the one-time registration.

#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/root/GameWindowClassTable.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/WinProcBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

using namespace Zo;
using namespace Zo::AxlWin;

// The interface id that the two factories below demand of their objects; the win proc rows of the
// class table use the same value.
constexpr uint32_t kIID_WinProc = 0x2F009DD0u;

// A win proc whose class asks for 8-byte alignment.
class alignas(8) cEightProc final : public WinProcBase
{
public:
    uint32_t GetEventMask() override { return 0; }
    // The cast picks the IWinProc part of the object before it turns into a void pointer, since a
    // caller casts the result straight back to that type.
    void* AsInterface(uint32_t id) override { return id == kIID_WinProc ? static_cast<IWinProc*>(this) : nullptr; }
    double mValue = 0.0;
};

// An object without the win proc view.
class cNoProc final : public WinProcBase
{
public:
    uint32_t GetEventMask() override { return 0; }
    // Answering null to every id makes the factory's check for the wanted interface fail.
    void* AsInterface(uint32_t) override { return nullptr; }
};

// Counts both forms of Alloc alike, so a test can tell which allocator was used without caring
// whether the factory asked for an alignment.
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
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 40
        // bytes at 16 become (40 + 15) / 16 * 16 = 48.
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    // Blocks from malloc and from aligned_alloc may both go to free, so Free need not know which
    // Alloc made them.
    void Free(void* block, size_t) override { std::free(block); }
    int mAllocs = 0;
};

// The factories live at file scope because the registry test hands out their addresses, and they
// must outlast each registry that holds them.
tGameWindowClassFactory<cEightProc> gEight(0x4E7E00A1u, "cEightProc", "AxlWin/cEightProc", 8, kIID_WinProc);
tGameWindowClassFactory<cNoProc> gNoProc(0x4E7E00A2u, "cNoProc", "AxlWin/cNoProc", 4, kIID_WinProc);

TEST(GameWindowClasses, GetClassIDsCountsOneAndWritesOnlyWithRoom)
{
    // The sevens are markers: a slot that still holds 7 was not written.
    uint32_t ids[2] = {7, 7};
    EXPECT_EQ(gEight.GetClassIds(nullptr, 0), 1u);
    // Even with no room the answer is 1, so the result says how many classes there are, not how
    // many ids were written.
    EXPECT_EQ(gEight.GetClassIds(ids, 0), 1u);
    EXPECT_EQ(ids[0], 7u);
    EXPECT_EQ(gEight.GetClassIds(ids, 2), 1u);
    EXPECT_EQ(ids[0], 0x4E7E00A1u);
    EXPECT_EQ(ids[1], 7u);
    // The name comes back for id 0 too, as the factory serves a single class.
    EXPECT_STREQ(gEight.GetClassName(0), "cEightProc");
}

TEST(GameWindowClasses, CreateInstanceAlignsAndUsesTheGivenOrTheFrameworkAllocator)
{
    cCountingAllocator given, framework;
    // The framework allocator is global, so the earlier one is kept and put back at the end,
    // before the two local allocators go out of scope.
    ICoreAllocator* before = GetAllocator();
    SetAllocator(&framework);
    for (int i = 0; i < 4; ++i)
    {
        // Rounds 1 and 3 pass an allocator, rounds 0 and 2 pass null and fall back to the
        // framework's, which gives the two counts of 2 below.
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
    // A registry of the test's own shows exactly what the two calls add and keeps the test classes
    // out of the shared one.
    Zo::ClassFactoryRegistry registry;
    Zo::ClassFactoryRegistry* before = Zo::SetClassFactoryRegistry(&registry);
    IClassFactory* table[] = {&gEight, &gNoProc};
    // The caller owns the flag that makes the registration happen once: the first call sets it,
    // and the second then returns 0 without going through the table.
    bool done = false;
    EXPECT_EQ(RegisterClassTable(table, 2, done), 2u);
    EXPECT_EQ(RegisterClassTable(table, 2, done), 0u);
    IClassObject* object = registry.CreateObjectById(0x4E7E00A1u, nullptr);
    ASSERT_NE(object, nullptr);
    object->AddRef();
    object->Release();
    // The local registry must not stay current once the test returns.
    Zo::SetClassFactoryRegistry(before);
}

// What a factory in the table is expected to report and to make.
struct ClassRow
{
    uint32_t mId;
    const char* mpName;
    // The interface id for which the object must answer with its own address.
    uint32_t mCast;
    bool mBehaviour; // a framework object with its own property table
};

// The game's classes in their registration order.
constexpr ClassRow kClassRows[] = {
    {0x0106f61e, "cOVUIFrameSequencer", 0x0105a94b, false},
    {0x0279bf9e, "cOVUILaunchScreenWinProc", 0x2f009dd0, false},
    {0x0106f14b, "cOVUIAnimatedIconWin", 0xeeee8218, false},
    {0x0876b326, "cOVUILayoutContainerWin", 0xeeee8218, false},
    {0x010ede03, "cOVUIProgressBarWin", 0xeeee8218, false},
    {0x0109c69d, "cOVUIVariableWidthDrawable", 0x6ec581fd, false},
    {0x053eb32a, "cOVUIStdDrawable", 0x6ec581fd, false},
    {0x0540037e, "cOVUIStdDrawableImageInfo", 0xee3f516e, false},
    {0x015cbbd6, "cOVUIProgressBarGradientWin", 0xeeee8218, false},
    {0x04c04b4e, "cOVUIPopupMenuItemWin", 0xeeee8218, false},
    {0x04c04b4d, "cOVUIPopupMenuWin", 0xeeee8218, false},
    {0x02086743, "cOVUIRotateEffect", 0x2f009dd0, false},
    {0x086c70f3, "cOVUITransformEffect", 0x2f009dd0, false},
    {0x0238ea36, "cOVUIPlexaEffect", 0x2f009dd0, false},
    {0x02c200ce, "cOVUIMaterialEffect", 0x2f009dd0, false},
    {0x085a147e, "cOVUISoundEffect", 0x2f009dd0, false},
    {0x02bcfc0e, "cOVUIMaterialWinProc", 0x2f009dd0, false},
    {0x02bcfc18, "cOVUILayerIdWinProc", 0x2f009dd0, false},
    {0x0372e920, "cOVUITooltipWinProc", 0x2f009dd0, false},
    {0x039a721c, "cOVUITextWin", 0xeeee8218, false},
    {0x04ea92a3, "cOVUILayoutZoom", 0x2f009dd0, false},
    {0x024ba741, "cOVUIBehaviorEventBase", 0x2f009dd0, true},
    {0x0255e38e, "cOVUIBehaviorWinEventBase", 0x2f009dd0, true},
    {0x025611ed, "cOVUIBehaviorWinBoolStateEvent", 0x2f009dd0, true},
    {0x033c9c5b, "cOVUIBehaviorPredicateWinState", 0xee3f516e, true},
    {0x0254cb67, "cOVUIBehaviorActionWinInterpolator", 0xee3f516e, true},
    {0x033f7ad6, "cOVUIBehaviorActionWinState", 0xee3f516e, true},
    {0x0253acd2, "cOVUIBehaviorTimeFunctionRamp", 0xee3f516e, true},
    {0x0253add9, "cOVUIBehaviorTimeFunctionSmoothRamp", 0xee3f516e, true},
    {0x0269a661, "cOVUIBehaviorTimeFunctionDampedPeriodic", 0xee3f516e, true},
    {0x0254aa82, "cOVUIBehaviorWinInterpolatorShadeColor", 0xee3f516e, true},
    {0x0269efe5, "cOVUIBehaviorWinInterpolatorScale", 0xee3f516e, true},
};

// Walks the real table beside kClassRows. The table may leave rows out, but what it holds must
// keep the order of the rows, and each factory must make an object that fits its row.
TEST(GameWindowClasses, TheTableKeepsTheGameOrderAndEachFactoryMakesItsObject)
{
    size_t count = 0;
    IClassFactory* const* table = GetGameWindowClassTable(count);
    ASSERT_NE(table, nullptr);
    size_t next = 0; // every entry comes later in the order than the one before
    for (size_t i = 0; i < count; ++i) {
        IClassFactory* factory = table[i];
        ASSERT_NE(factory, nullptr) << i;
        uint32_t id = 0;
        ASSERT_EQ(factory->GetClassIds(&id, 1), 1u);
        size_t row = next;
        // The search starts after the last match and never goes back. If the table held rows 0, 2,
        // 1, next would be 3 after the second entry, row 1 would not be found and the assert below
        // would stop the test.
        while (row < std::size(kClassRows) && kClassRows[row].mId != id)
            ++row;
        ASSERT_LT(row, std::size(kClassRows)) << std::hex << id << " is out of order or unknown";
        next = row + 1;
        const ClassRow& expected = kClassRows[row];
        EXPECT_STREQ(factory->GetClassName(id), expected.mpName);

        IClassObject* object = factory->CreateObject(id, nullptr);
        ASSERT_NE(object, nullptr) << expected.mpName;
        object->AddRef();
        // Comparing with the object's own address demands more than a non-null answer: the
        // interface must sit at the very start of the object.
        EXPECT_EQ(object->AsInterface(expected.mCast), static_cast<void*>(object)) << expected.mpName;
        if (expected.mBehaviour) {
            // The pointer passes through void, so the cast is right only if AsInterface returned
            // the ISerializable part itself.
            auto* serializable = static_cast<ISerializable*>(object->AsInterface(kIID_ISerializable));
            ASSERT_NE(serializable, nullptr) << expected.mpName;
            EXPECT_NE(object->AsInterface(0xAE9CB0FAu), nullptr) << expected.mpName;
            ClassValueRef descriptor;
            serializable->GetClassDescriptor(descriptor);
            ASSERT_NE(descriptor.mpType, nullptr) << expected.mpName;
            // The id appears twice, in the descriptor and in the type it points to, and both must
            // agree with the factory.
            EXPECT_EQ(descriptor.mClassId, id) << expected.mpName;
            EXPECT_EQ(descriptor.mpType->mClassId, id) << expected.mpName;
            EXPECT_NE(descriptor.mpType->mpPostLoad, nullptr) << expected.mpName;
        }
        object->Release();
    }
    // Only a full table has to end on the last row; a shorter one may stop earlier or skip rows,
    // so nothing is checked for it here.
    if (count == std::size(kClassRows)) {
        EXPECT_EQ(next, count);
    }
}

} // namespace
