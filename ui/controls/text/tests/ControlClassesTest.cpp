#include <gtest/gtest.h>

#include <cstdint>

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/CascadeEffect.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/ImageCursorProvider.h"
#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/Navigators.h"
#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/text/ControlClasses.h"

namespace Zo::AxlWin {
namespace {

TEST(ControlClassesTest, ProceduresAreMadeByName)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterControlClasses());
    struct Case
    {
        const char* mName;
        uint32_t mClassId;
    };
    for (const Case& c : {Case{"FadeEffect", kCID_FadeEffect}, Case{"InflateEffect", kCID_InflateEffect},
                          Case{"SimpleLayout", kCID_SimpleLayout}, Case{"ProportionalLayout", kCID_ProportionalLayout},
                          Case{"ExplicitNavigator", kCID_ExplicitNavigator},
                          Case{"RelativeNavigator", kCID_RelativeNavigator},
                          Case{"RotateEffect", kCID_RotateEffect}, Case{"GlideEffect", kCID_GlideEffect},
                          Case{"ModulateEffect", kCID_ModulateEffect},
                          Case{"PerspectiveEffect", kCID_PerspectiveEffect},
                          Case{"CascadeEffect", kCID_CascadeEffect}})
    {
        uint32_t id = 0;
        ASSERT_NE(registry.FindFactoryByName(c.mName, &id), nullptr) << c.mName;
        EXPECT_EQ(id, c.mClassId);
        auto* procedure = static_cast<IWinProc*>(registry.CreateInterfaceByName(c.mName, kIID_IWinProc, nullptr));
        ASSERT_NE(procedure, nullptr) << c.mName;
        procedure->AddRef();
        auto* serializable = static_cast<ISerializable*>(procedure->AsInterface(kIID_ISerializable));
        ASSERT_NE(serializable, nullptr);
        EXPECT_EQ(serializable->GetClassID(), c.mClassId);
        procedure->Release();
    }
    auto* cursors = static_cast<ISerializable*>(
        registry.CreateInterfaceByName("ImageCursorProvider", kIID_ISerializable, nullptr));
    ASSERT_NE(cursors, nullptr);
    cursors->AddRef();
    EXPECT_EQ(cursors->GetClassID(), kCID_ImageCursorProvider);
    cursors->Release();
    SetClassFactoryRegistry(before);
}

} // namespace
} // namespace Zo::AxlWin
