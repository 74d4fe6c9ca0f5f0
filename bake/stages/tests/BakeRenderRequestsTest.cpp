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
    // An empty mode or side leaves that property out of the list, which tests the defaults: with
    // neither set, the draw is mode 0 at 256. Modes 3 and -1 expect an empty list of draws, yet
    // the request must still return true.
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
        // An absent mode is labelled -9 because -1 is a real row of the table.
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
    // The shader data is compared by address, not by its four values, so the array is static and
    // outlives the slot's use of it.
    static const float kLeft[4] = {1, 2, 3, 4};
    // Mode 0 draws and mode 3 draws nothing, so together they show that the clearing does not
    // depend on a draw.
    for (int32_t mode : {0, 3})
    {
        // Set again on each pass, since the request of the pass before has cleared the slot. The
        // assertion that follows proves it was filled, so the null found later comes from the
        // request itself.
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

// The draw's parameter is the settings' float 0x05B9A4FB; without one (or with a value of
// another type) it is the float of bit pattern 0x40B1A842, 5.551789283752441 (Python:
// struct.unpack('<f', struct.pack('<I', 0x40B1A842))).
TEST(BakeRenderRequests, TheSecondRequestDrawsTheFinalColourTargetWithTheSettingsParameter)
{
    // The floats are compared exactly, so the literal carries enough digits to give the very bit
    // pattern named above.
    const float kDefault = 5.551789283752441f;
    const struct
    {
        const char* mName;
        std::optional<ZoVariant> mValue;
        float mParameter;
    } cases[] = {
        {"absent", std::nullopt, kDefault},
        {"a float", ZoVariant(2.5f), 2.5f},
        {"a negative float", ZoVariant(-0.125f), -0.125f},
        {"an int32", ZoVariant(int32_t(7)), kDefault},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        auto* settings = new cPropertyList;
        settings->AddRef();
        if (c.mValue)
            settings->SetProperty(kPropFinalDrawParameter, *c.mValue);
        cRecordingRenderer renderer;
        EXPECT_TRUE(MakeSecondRenderRequest(renderer, settings));
        // One entry means exactly one final draw, announced with kMsgBakeDrawn; the check on
        // mDrawn below shows that the first request's kind of draw was not made as well.
        EXPECT_EQ(renderer.mFinal, (std::vector<uint32_t>{kMsgBakeDrawn}));
        EXPECT_EQ(renderer.mFinalParameters, (std::vector<float>{c.mParameter}));
        EXPECT_TRUE(renderer.mDrawn.empty());
        settings->Release();
    }
    // A null list is accepted and gives the same parameter as a list without the property.
    cRecordingRenderer none;
    EXPECT_TRUE(MakeSecondRenderRequest(none, nullptr));
    EXPECT_EQ(none.mFinalParameters, (std::vector<float>{kDefault}));
}

} // namespace
