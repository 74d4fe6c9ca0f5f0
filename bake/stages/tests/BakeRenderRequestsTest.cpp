// The bake's render requests: the mode names the targets drawn (none for another mode), the
// side comes from the settings, 256 when absent, and the second request draws the final
// colour target.
#include "bake/stages/render/BakeRenderRequests.h"
#include "bake/stages/tests/RecordingRenderer.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/system/ShaderData.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace BakeRender;

namespace {

using BakeRenderTest::cRecordingRenderer;
using BakeRenderTest::Drawn;

TEST(BakeRenderRequests, TheModeAndSideOfTheSettingsNameTheDraw)
{
    const struct
    {
        std::optional<int32_t> mMode;
        std::optional<int32_t> mSide;
        std::vector<Drawn> mDrawn;
    } cases[] = {
        {std::nullopt, std::nullopt, {{256, 0, kMsgBakeSplatterDone}}},
        {1, 128, {{128, 1, kMsgBakeSplatterDone}}},
        {2, std::nullopt, {{256, 2, kMsgBakeSplatterDone}}},
        {3, 512, {}},
        {-1, 512, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mMode.value_or(-9));
        auto* settings = new cPropertyList;
        settings->AddRef();
        if (c.mMode)
            settings->SetProperty(kPropBakeMode, ZoVariant(int32_t(*c.mMode)));
        if (c.mSide)
            settings->SetProperty(kPropBakeSide, ZoVariant(int32_t(*c.mSide)));
        cRecordingRenderer renderer;
        EXPECT_TRUE(MakeFirstRenderRequest(renderer, settings));
        EXPECT_EQ(renderer.mDrawn, c.mDrawn);
        settings->Release();
    }
    cRecordingRenderer none;
    EXPECT_TRUE(MakeFirstRenderRequest(none, nullptr)); // no settings: mode 0 at 256
    EXPECT_EQ(none.mDrawn, (std::vector<Drawn>{{256, 0, kMsgBakeSplatterDone}}));
}

TEST(BakeRenderRequests, TheFirstRequestClearsShaderData537WhateverItDraws)
{
    static const float kLeft[4] = {1, 2, 3, 4};
    for (int32_t mode : {0, 3})
    {
        SetShaderData(kShaderDataBakeExtra, kLeft);
        ASSERT_EQ(GetShaderData(kShaderDataBakeExtra), kLeft);
        auto* settings = new cPropertyList;
        settings->AddRef();
        settings->SetProperty(kPropBakeMode, ZoVariant(mode));
        cRecordingRenderer renderer;
        EXPECT_TRUE(MakeFirstRenderRequest(renderer, settings));
        EXPECT_EQ(GetShaderData(kShaderDataBakeExtra), nullptr) << mode;
        settings->Release();
    }
}

TEST(BakeRenderRequests, TheSecondRequestDrawsTheFinalColourTarget)
{
    cRecordingRenderer renderer;
    EXPECT_TRUE(MakeSecondRenderRequest(renderer));
    EXPECT_EQ(renderer.mFinal, (std::vector<uint32_t>{kMsgBakeDrawn}));
    EXPECT_TRUE(renderer.mDrawn.empty());
}

} // namespace
