// The editor configurations of the creature types in the default data's package, read by the
// mode as the program reads them.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/tools/PartBudget.h"
#include "editor/tools/tests/support/EditorDataPackage.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;

struct SampleData : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        LoadDefaultPropertyLists(lists, {0x40600100u});
        SetPropertyManager(&lists);
    }
    KernelTest::FakePropertyManager lists;
};

TEST_F(SampleData, BothCreatureConfigurationsHoldTheEditorSettings)
{
    for (const uint32_t type : {0x465C50BAu, 0xF86BD1D6u})
    {
        auto* info = new cEditorCreatureInfo;
        info->mModelType = int32_t(type);
        mode->SetCreatureInfo(info);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        ASSERT_NE(mode->GetConfiguration(), nullptr) << std::hex << type;
        const auto& settings = mode->GetSettings();
        EXPECT_EQ(mode->GetModelTypeId(), type);
        EXPECT_EQ(settings.mEditorModelType, 0x2B978C46u); // "crt"
        EXPECT_EQ(settings.mSaveDatabaseGroup, 0x04729A47u);
        EXPECT_FLOAT_EQ(settings.mWheelTimeLimit, 0.3f);
        EXPECT_FLOAT_EQ(settings.mWheelMoveTolerance, 10.0f);
        EXPECT_EQ(settings.mLimitCount1, 40);
        EXPECT_EQ(mode->GetBudget()->GetCount(0), 5000);
        EXPECT_EQ(mode->GetBudget()->GetCount(4), 2000);
        EXPECT_EQ(mode->GetBudget()->GetCount(5), 30);
        Zo::ResourceKey camera;
        EXPECT_TRUE(cPropertyList::GetKey(mode->GetConfiguration(), 0x300DB745u, camera));
        EXPECT_EQ(camera.mInstance, 0x2678728Bu);
        EXPECT_EQ(camera.mGroup, 0x40410100u);
        bool spine = false;
        EXPECT_TRUE(cPropertyList::GetBool(mode->GetConfiguration(), 0x100DE9E3u, spine));
        EXPECT_TRUE(spine);
        // Every tool of the editor's tools, and for the game's creatures its two placement tools.
        std::vector<uint32_t> tools{0x855DE44Du, 0xBB46D99Au, 0x9F48C094u, 0xE931544Du, 0x67B68E4Du,
                                    0x8665F54Du, 0xA9910288u, 0x1B73114Cu, 0x5FDE642Eu, 0x2D35AF62u,
                                    0x9ED74A02u, 0xF48AB41Cu, 0x6125EE88u};
        if (type == 0xF86BD1D6u)
            tools.insert(tools.end(), {0xFAB2A3D8u, 0x58891023u});
        EXPECT_EQ(settings.mEnabledTools, tools);
        manager->SetModeById(kTrundleModeId);
    }
}

} // namespace
