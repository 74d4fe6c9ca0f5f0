/*
 * Registers all the modules from a core that is not yet running, then checks that the type
 * registry and the keyframe scheme table hold the expected functions. It compares function
 * pointers as well as presence, so a type registered with another type's handlers fails too.
 */
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/animation/TzWareModules.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"

#include <gtest/gtest.h>

using namespace tz::anim;

TEST(TzWareModulesTest, StartsTheCoreAndRegistersEveryModule)
{
    // Requires that no earlier test in the process left the core started, since the point is that
    // registration starts it.
    ASSERT_EQ(tz::core::GetCoreGlobals().registry, nullptr);
    ASSERT_TRUE(RegisterTzWareModules());
    using tz::core::TypeRegistry;
    ASSERT_NE(TypeRegistry::Find(tz::collision::kKDTreeMeshTypeId), nullptr);
    EXPECT_EQ(TypeRegistry::Find(tz::collision::kKDTreeMeshTypeId)->Fixup, tz::collision::KDTreeMesh::Fixup);
    EXPECT_NE(TypeRegistry::Find(tz::collision::kVolumeObjectTypeId), nullptr);
    EXPECT_EQ(TypeRegistry::Find(kAnimationTypeId)->Fixup, Animation::Fixup);
    EXPECT_EQ(TypeRegistry::Find(kInterpolatorTypeId)->Fixup, Interpolator::Fixup);
    EXPECT_EQ(TypeRegistry::Find(kSkeletonToPaletteTypeId)->Unfix, SkeletonTypes::UnfixPalette);
    EXPECT_EQ(TypeRegistry::Find(kPointerRecord2TypeId)->Refix, SkeletonTypes::RefixPointer);
    ASSERT_NE(FindKeyframeScheme(kRotationTranslationScheme), nullptr);
    EXPECT_EQ(FindKeyframeScheme(kRotationTranslationScheme)->Interpolate, InterpolateRotationTranslationKey);
    EXPECT_EQ(FindKeyframeScheme(kGenericScheme), GetGenericScheme());
    EXPECT_NE(tz::collision::GetVolumeType(tz::collision::kTriangleVolume), nullptr);
    // Running again re-registers without duplicates.
    EXPECT_TRUE(RegisterTzWareModules());
    // Stops the core that registration started, so that later tests in the same process find it
    // down.
    tz::core::Shutdown();
}
