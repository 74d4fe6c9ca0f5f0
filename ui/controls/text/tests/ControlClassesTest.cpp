/*
 * Checks that RegisterControlClasses makes the standard classes available by name and by id, in a
 * fixed order, and without repeating the general drawables after the core classes. Each test
 * installs a registry of its own as the process-wide one, runs the registration against it and
 * puts the previous one back at the end. Order is observed through a registry that notes each
 * factory's class name before passing it on to the real one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/CascadeEffect.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/ImageCursorProvider.h"
#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/Navigators.h"
#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/text/ControlClasses.h"

#include <string>
#include <vector>

namespace Zo::AxlWin {
namespace {

TEST(ControlClassesTest, ProceduresAreMadeByName)
{
    ClassFactoryRegistry registry;
    // The registry lives on the stack, so the previous one is kept and has to be put back before
    // this one goes out of scope.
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
        // The lookup also reports the class id, which ties the name to the right constant and not
        // merely to some factory.
        ASSERT_NE(registry.FindFactoryByName(c.mName, &id), nullptr) << c.mName;
        EXPECT_EQ(id, c.mClassId);
        auto* procedure = static_cast<IWinProc*>(registry.CreateInterfaceByName(c.mName, kIID_IWinProc, nullptr));
        ASSERT_NE(procedure, nullptr) << c.mName;
        // The test takes its own reference before using the object and gives it up with the
        // Release at the end of the round.
        procedure->AddRef();
        // Asking the object itself for its class id shows that the factory built the class it is
        // registered for, which the lookup alone would not prove.
        auto* serializable = static_cast<ISerializable*>(procedure->AsInterface(kIID_ISerializable));
        ASSERT_NE(serializable, nullptr);
        EXPECT_EQ(serializable->GetClassID(), c.mClassId);
        procedure->Release();
    }
    // The cursor provider is requested as ISerializable directly, not as a window procedure, so it
    // is checked outside the loop.
    auto* cursors = static_cast<ISerializable*>(
        registry.CreateInterfaceByName("ImageCursorProvider", kIID_ISerializable, nullptr));
    ASSERT_NE(cursors, nullptr);
    cursors->AddRef();
    EXPECT_EQ(cursors->GetClassID(), kCID_ImageCursorProvider);
    cursors->Release();
    SetClassFactoryRegistry(before);
}

// Records the class name of every factory in the order they are registered.
class cRecordingRegistry final : public ClassFactoryRegistry
{
public:
    // Asks the factory for one class id and notes the name that belongs to it. The name is noted
    // before the base class is called, so the list shows the attempts in order, whatever the
    // registration returns.
    bool RegisterFactory(IClassFactory* factory, int32_t priority) override
    {
        uint32_t id = 0;
        if (factory && factory->GetClassIds(&id, 1) > 0)
            if (const char* name = factory->GetClassName(id))
                mNames.emplace_back(name);
        return ClassFactoryRegistry::RegisterFactory(factory, priority);
    }
    std::vector<std::string> mNames;
};

// Mirrors the sequence of calls in RegisterControlClasses. ImageDrawable and StdDrawable both come
// from the single drawables step, which is why they stand together between the button drawables
// and WinTextEdit.
const std::vector<std::string> kControlClassOrder{
    "FadeEffect", "WinText", "InflateEffect", "WinButton", "ButtonDrawableStandard", "ButtonDrawableRadio",
    "ImageDrawable", "StdDrawable", "WinTextEdit", "WinGrid", "ConsoleWindow", "RotateEffect", "SimpleLayout",
    "ProportionalLayout", "WinScrollbar", "ScrollbarDrawable", "ExplicitNavigator", "RelativeNavigator",
    "PerspectiveEffect", "CascadeEffect", "ModulateEffect", "GlideEffect", "FrameDrawable", "WinComboBox",
    "ComboBoxDrawable", "WinDialog", "DialogDrawable", "WinSpinner", "SpinnerDrawable", "WinSlider", "SliderDrawable",
    "WinTreeView", "TreeNode", "TreeExpanderDrawable", "WatchGraph", "WatchWindow", "WinMessageBox",
    "ImageCursorProvider"};

// Covers both branches of the drawables step: first with an empty registry, where the pair is
// registered at its place, then after the core classes, where it is left out.
TEST(ControlClassesTest, TheControlClassesAreRegisteredInTheirOrder)
{
    cRecordingRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterControlClasses());
    EXPECT_EQ(registry.mNames, kControlClassOrder);
    SetClassFactoryRegistry(before);

    // After the core classes the general drawables are not registered a second time.
    cRecordingRegistry both;
    before = SetClassFactoryRegistry(&both);
    ASSERT_TRUE(RegisterCoreClasses());
    // Marks where the core names end, so that the names after this position are those the control
    // registration added.
    const size_t core = both.mNames.size();
    ASSERT_TRUE(RegisterControlClasses());
    std::vector<std::string> controls(both.mNames.begin() + std::ptrdiff_t(core), both.mNames.end());
    std::vector<std::string> expected;
    // The expected list is the full order less the two drawables; the order of the remaining names
    // must not change.
    for (const std::string& name : kControlClassOrder)
        if (name != "ImageDrawable" && name != "StdDrawable")
            expected.push_back(name);
    EXPECT_EQ(controls, expected);
    SetClassFactoryRegistry(before);
}

TEST(ControlClassesTest, TheNewControlsAreMadeByNameWithTheirViews)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterControlClasses());
    struct Case
    {
        const char* mName;
        uint32_t mClassId;
        uint32_t mView;
    };
    // The ids are written out as numbers instead of using the constants, so a change to a class id
    // or to an interface id makes this test fail.
    for (const Case& c : {Case{"WinDialog", 0x0F0B8B73u, 0x6F0B8AC9u}, Case{"DialogDrawable", 0x6F0C7AEAu, 0x6F0C6FF6u},
                          Case{"FrameDrawable", 0x030D54B9u, 0x030D54ACu}, Case{"WinSpinner", 0x4F063BB3u, 0xAF062E1Du},
                          Case{"SpinnerDrawable", 0xEF063C4Au, 0x6F0631DFu}, Case{"WinSlider", 0x2F00BDB3u, 0x0F00A8A0u},
                          Case{"SliderDrawable", 0xEF034604u, 0x4F00A9EBu}, Case{"WinTreeView", 0xF02AFF4Bu, 0xB02AECECu},
                          Case{"TreeNode", 0x702C5143u, 0xD02AFC2Bu}, Case{"TreeExpanderDrawable", 0xF02C7C44u, 0x6EC581FDu},
                          Case{"WatchGraph", 0x0295571Au, 0x02955717u}, Case{"WatchWindow", 0x6FB339C9u, 0x8FB339CDu},
                          Case{"WinMessageBox", 0x6F38282Bu, 0x6F38045Fu}})
    {
        // The object is created by id; the name is looked up separately below and has to lead to
        // the same id.
        auto* object = static_cast<ISerializable*>(registry.CreateInterfaceById(c.mClassId, kIID_ISerializable, nullptr));
        ASSERT_NE(object, nullptr) << c.mName;
        object->AddRef();
        EXPECT_EQ(object->GetClassID(), c.mClassId) << c.mName;
        // The third number of the case is an interface the object must answer to besides
        // ISerializable.
        EXPECT_NE(object->AsInterface(c.mView), nullptr) << c.mName;
        uint32_t id = 0;
        EXPECT_NE(registry.FindFactoryByName(c.mName, &id), nullptr);
        EXPECT_EQ(id, c.mClassId);
        object->Release();
    }
    SetClassFactoryRegistry(before);
}

} // namespace
} // namespace Zo::AxlWin
