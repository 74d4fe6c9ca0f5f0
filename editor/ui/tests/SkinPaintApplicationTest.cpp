// A skin paint applied to a display model: the colour each channel takes.

#include "editor/model/SkinPaintApplication.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SkinPaintApplicationTest, EachChannelTakesItsColourAndTheModelKeepsItsOpacity)
{
    const float one[3] = {0.25f, 0.5f, 0.75f};
    const float two[3] = {1.0f, 0.0f, 0.5f};
    const struct
    {
        int32_t mChannel;
        bool mApplied;
        std::vector<float> mColour;
    } cases[] = {
        {-1, true, {0.25f, 0.5f, 0.75f, 0.5f}}, // every channel: the first colour
        {0, true, {0.25f, 0.5f, 0.75f, 0.5f}},
        {1, true, {1.0f, 0.0f, 0.5f, 0.5f}},
        {2, false, {1.0f, 1.0f, 1.0f, 0.5f}}, // no such channel: left as it is
        {-2, false, {1.0f, 1.0f, 1.0f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        EditorUITest::FakeModel model;
        model.mColour[3] = 0.5f;
        EXPECT_EQ(ApplySkinPaintToModel(0x4A0B4001u, one, two, nullptr, &model, c.mChannel), c.mApplied)
            << c.mChannel;
        EXPECT_EQ(std::vector<float>(model.mColour, model.mColour + 4), c.mColour) << c.mChannel;
    }
    EXPECT_FALSE(ApplySkinPaintToModel(0x4A0B4001u, one, two, nullptr, nullptr, -1));
    // A paint that makes the model opaque sets its opacity to 1 with the colour.
    EditorUITest::FakeModel model;
    model.mColour[3] = 0.5f;
    EXPECT_TRUE(ApplySkinPaintToModel(0x4A0B4001u, one, two, nullptr, &model, 1, true));
    EXPECT_EQ(std::vector<float>(model.mColour, model.mColour + 4), (std::vector<float>{1.0f, 0.0f, 0.5f, 1.0f}));
}

} // namespace
