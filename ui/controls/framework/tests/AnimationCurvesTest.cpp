/*
 * Checks that a registry can create both curve classes by id and that their key lists survive
 * being set and copied out. Objects come either from a locally installed registry or straight from
 * NewAllocated. They start at a count of 0, so a test adds one reference and its Release ends the
 * object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/AnimationCurves.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {
namespace {

TEST(AnimationCurvesTest, ANewCurveHasModeOneAndNoKeys)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterCoreClasses());
    for (uint32_t id : {kCID_AnimationCurve, kCID_AnimationPath2D})
    {
        IClassObject* object = registry.CreateObjectById(id, nullptr);
        ASSERT_NE(object, nullptr) << id;
        auto* serializable = static_cast<ISerializable*>(object->AsInterface(kIID_ISerializable));
        ASSERT_NE(serializable, nullptr);
        EXPECT_EQ(serializable->GetClassID(), id);
        EXPECT_EQ(object->AddRef(), 1); // the count starts at 0
        ClassValueRef ref;
        serializable->GetClassDescriptor(ref);
        EXPECT_EQ(ref.mClassId, id);
        EXPECT_EQ(ref.mpType->mClassId, id);
        object->Release();
    }
    IClassObject* object = registry.CreateObjectById(kCID_AnimationCurve, nullptr);
    auto* curve = static_cast<AnimationCurve*>(object);
    curve->AddRef();
    EXPECT_EQ(curve->GetMode(), 1);
    EXPECT_EQ(curve->GetKeyCount(), 0u);
    EXPECT_EQ(curve->AsInterface(kIID_IAnimationCurve), static_cast<void*>(curve));
    EXPECT_EQ(curve->AsInterface(kIID_IAnimationPath2D), nullptr);
    curve->Release();
    // registry ends with this scope, so the former pointer goes back before that.
    SetClassFactoryRegistry(before);
}

TEST(AnimationCurvesTest, KeysKeepTheirOrderAndCopyOutByCapacity)
{
    auto* curve = NewAllocated<AnimationCurve>("test", nullptr);
    curve->AddRef();
    const CurveKey keys[3] = {{0.5f, 2.0f}, {0.0f, -1.0f}, {1.0f, 4.25f}};
    curve->SetKeys(keys, 3);
    // A null buffer with capacity 0 asks for the count alone, which lets a caller size its array.
    EXPECT_EQ(curve->GetKeys(nullptr, 0), 3u);
    CurveKey out[3] = {};
    EXPECT_EQ(curve->GetKeys(out, 2), 3u); // copies two, tells three
    // The key at 0.5 stays ahead of the one at 0: SetKeys does not sort by time.
    EXPECT_EQ(out[0].mTime, 0.5f);
    EXPECT_EQ(out[1].mValue, -1.0f);
    // The third slot lies past the capacity of 2 and keeps its zeros, though keys[2] is {1, 4.25}.
    EXPECT_EQ(out[2].mTime, 0.0f);
    EXPECT_EQ(out[2].mValue, 0.0f);
    // A count of 0 empties the list even though the pointer is not null.
    curve->SetKeys(keys, 0);
    EXPECT_EQ(curve->GetKeyCount(), 0u);
    curve->Release();

    auto* path = NewAllocated<AnimationPath2D>("test", nullptr);
    path->AddRef();
    const PathKey points[2] = {{0.0f, {10.0f, 20.0f}}, {2.0f, {-5.0f, 7.5f}}};
    path->SetKeys(points, 2);
    PathKey back[2];
    ASSERT_EQ(path->GetKeys(back, 2), 2u);
    EXPECT_EQ(back[1].mPosition[0], -5.0f);
    EXPECT_EQ(back[1].mPosition[1], 7.5f);
    path->Release();
}

} // namespace
} // namespace Zo::AxlWin
