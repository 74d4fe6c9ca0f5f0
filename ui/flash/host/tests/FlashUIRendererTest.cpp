#include "ui/flash/host/FlashUI.h"

#include "app/kernel/DirectPropertyList.h"
#include "compat/flashkit/KitRenderer.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include <gtest/gtest.h>

using namespace FlashKit;

namespace {

// Sets an App bool property for the scope of a test.
class cAppBool
{
public:
    cAppBool(uint32_t id, bool value) : mId(id) { AppPropertyList().SetProperty(id, ZoVariant(value)); }
    ~cAppBool() { AppPropertyList().RemoveProperty(mId); }

private:
    uint32_t mId;
};

TEST(FlashUIRendererTest, InitChoosesTheRendererByTheAppProperty)
{
    {
        cAppBool stock(cFlashUI::kPropertyGameRenderer, false);
        cMovieStore kit;
        cFlashUI ui;
        ASSERT_TRUE(ui.Init(kit, 320, 240));
        ASSERT_NE(ui.GetDrawRenderer(), nullptr);
        EXPECT_EQ(ui.GetGameRenderer(), nullptr);
        EXPECT_STREQ(ui.GetDrawRenderer()->GetName(), "the kit's");
        ui.Render(1.0f);
        ui.Render(2.0f);
        EXPECT_EQ(static_cast<cStockRenderer*>(ui.GetDrawRenderer())->Displays(), 2u);
    }
    {
        // No device is open here: the game's renderer stays unbound and the UI draws nothing.
        cAppBool game(cFlashUI::kPropertyGameRenderer, true);
        cMovieStore kit;
        cFlashUI ui;
        ASSERT_TRUE(ui.Init(kit, 320, 240));
        ASSERT_NE(ui.GetGameRenderer(), nullptr);
        EXPECT_EQ(ui.GetDrawRenderer(), ui.GetGameRenderer());
        EXPECT_FALSE(ui.GetGameRenderer()->IsBound());
        ui.Render(1.0f);
        FlashKit::cRenderStats stats;
        ui.GetGameRenderer()->GetRenderStats(stats, false);
        EXPECT_EQ(stats.primitives, 0u);
    }
}

TEST(FlashUIRendererTest, EachFrameGivesTheRendererTheSevenSwitchesOfTheAppProperties)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cAppBool batching(0x992BF11C, true);
    cAppBool masks(0x04ED92E2, false);
    cAppBool wireframe(0xF5CD480F, true);
    cAppBool lines(0xC99215F6, false);
    cMovieStore kit;
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 320, 240));
    ui.Render(1.0f);
    uint8_t switches[7] = {9, 9, 9, 9, 9, 9, 9};
    ui.GetDrawRenderer()->GetDrawSwitches(switches);
    const uint8_t expected[7] = {0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(switches[i], expected[i]) << i;
}

} // namespace
