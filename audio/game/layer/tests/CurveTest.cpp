/*
 * Builds a Curve from raw points, a float array property and text, then evaluates it at, between
 * and beyond its points. Points are x, y pairs; values between two points are interpolated
 * linearly, and inputs outside the range take the y of the nearest end.
 */
#include "audio/game/layer/Curve.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include <gtest/gtest.h>

using namespace Audio;

TEST(Curve, TheDefaultIsTheIdentityBetweenZeroAndOne)
{
    const Curve curve;
    const float cases[][2] = {{-5.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(curve.Evaluate(c[0]), c[1]) << c[0];
}

TEST(Curve, PointsFromAFloatArray)
{
    auto* list = new ResourceConfiguration;
    list->AddRef();
    const float points[4] = {0.0f, 0.0f, 10.0f, 1.0f};
    ZoVariant array;
    array.Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap, points, 4, 4);
    list->SetValue(0x1E4DB1EB, array);
    Curve curve;
    ASSERT_TRUE(curve.LoadFromProperty(list, 0x1E4DB1EB));
    EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5.0f), 0.5f);
    EXPECT_EQ(curve.Evaluate(10.0f), 1.0f);
    EXPECT_EQ(curve.Evaluate(20.0f), 1.0f);
    float first = -1, last = -1;
    EXPECT_TRUE(curve.GetFirstX(first));
    EXPECT_TRUE(curve.GetLastX(last));
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(last, 10.0f);

    // A missing array: the identity again, and false.
    EXPECT_FALSE(curve.LoadFromProperty(list, 0x2406A047));
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_FALSE(curve.LoadFromProperty(nullptr, 0x1E4DB1EB));
    list->Release();
}

TEST(Curve, TextSplitsAtTheFirstCharacterThatIsNoLetterOrDigit)
{
    Curve curve;
    ASSERT_TRUE(curve.Parse("0 1 100 0.5"));
    EXPECT_EQ(curve.SegmentCount(), 2u);
    // The points are (0, 1) and (100, 0.5), so halfway gives 1 - 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(curve.Evaluate(50.0f), 0.75f);
    EXPECT_EQ(curve.Evaluate(200.0f), 0.5f);

    // Three numbers: refused, the curve stays.
    EXPECT_FALSE(curve.Parse("0 1 2"));
    EXPECT_FLOAT_EQ(curve.Evaluate(50.0f), 0.75f);
    // A first number with a point splits at the point: "0", "5 1" is two fields, one point.
    ASSERT_TRUE(curve.Parse("0.5 1"));
    EXPECT_EQ(curve.SegmentCount(), 1u);
    // The one point is (0, 5), and x = 3 lies past it and takes its y.
    EXPECT_EQ(curve.Evaluate(3.0f), 5.0f);
    EXPECT_FALSE(curve.Parse("5")) << "a single field";
}

TEST(Curve, AnEmptyCurveGivesZero)
{
    Curve curve;
    // Returns false but still replaces the default identity with no points, which is why 0.5 now
    // gives 0.
    EXPECT_FALSE(curve.SetPoints(nullptr, 0));
    EXPECT_EQ(curve.SegmentCount(), 0u);
    EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
    float x = 0;
    EXPECT_FALSE(curve.GetFirstX(x));
    EXPECT_FALSE(curve.GetLastX(x));
}

TEST(Curve, MorePointsThanTheInlineRoom)
{
    float points[2 * 60];
    for (int i = 0; i < 60; ++i)
    {
        // The points lie on y = 2x, so 50.5 gives 101; x = 100 is past the last point (59, 118)
        // and gives 118.
        points[2 * i] = float(i);
        points[2 * i + 1] = float(2 * i);
    }
    Curve curve;
    ASSERT_TRUE(curve.SetPoints(points, 60));
    EXPECT_FLOAT_EQ(curve.Evaluate(50.5f), 101.0f);
    // The copy must carry the points beyond the inline room too: 58.25 is read between the last
    // two.
    const Curve copy = curve;
    EXPECT_FLOAT_EQ(copy.Evaluate(58.25f), 116.5f);
    EXPECT_EQ(copy.Evaluate(100.0f), 118.0f);
}
