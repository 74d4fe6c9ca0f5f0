#include "compat/flashkit/MovieView.h"

#include <gtest/gtest.h>

using namespace FlashKit;

TEST(MovieViewTest, HitTestsByModeAgainstTheShapes)
{
    cMovieView view;
    EXPECT_FALSE(view.HitTest(0.0f, 0.0f, kHitTestBounds));
    view.AddShape({10.0f, 10.0f, 20.0f, 20.0f, true, false, "shape"});
    view.AddShape({40.0f, 30.0f, 50.0f, 40.0f, false, true, "shape"});
    struct cCase
    {
        float mX, mY;
        uint32_t mMode;
        bool mHit;
    };
    const cCase kCases[] = {
        {30.0f, 25.0f, kHitTestBounds, true},       // between the shapes, inside their union
        {30.0f, 25.0f, kHitTestShapes, false},
        {10.0f, 20.0f, kHitTestShapes, true},       // on the edge
        {45.0f, 35.0f, kHitTestShapes, false},      // the invisible shape
        {45.0f, 35.0f, kHitTestButtonEvents, true},
        {15.0f, 15.0f, kHitTestButtonEvents, false},
        {51.0f, 35.0f, kHitTestBounds, false},
    };
    for (const cCase& c : kCases)
        EXPECT_EQ(view.HitTest(c.mX, c.mY, c.mMode), c.mHit) << c.mX << "," << c.mY << " mode " << c.mMode;
    EXPECT_EQ(view.HitTests().size(), 8u);
}

TEST(MovieViewTest, EventsAreRecordedInOrder)
{
    cMovieView view;
    cViewEvent down;
    down.mType = kEventMouseDown;
    down.mX = 3.0f;
    cViewEvent key;
    key.mType = kEventKeyDown;
    key.mKeyCode = 0x41;
    EXPECT_TRUE(view.HandleEvent(down));
    EXPECT_TRUE(view.HandleEvent(key));
    ASSERT_EQ(view.Events().size(), 2u);
    EXPECT_EQ(view.Events()[0], down);
    EXPECT_EQ(view.Events()[1], key);
}

// A running program moves the pointer and advances every frame: the records keep only their
// newest entries, so they stay bounded.
TEST(MovieViewTest, RecordsKeepTheirNewestEntriesOnly)
{
    cMovieView view;
    const size_t many = 3 * cMovieView::kRecordLimit;
    for (size_t i = 0; i < many; ++i) {
        view.HitTest(0.0f, 0.0f, uint32_t(i));
        view.Advance(float(i));
    }
    EXPECT_LE(view.HitTests().size(), cMovieView::kRecordLimit);
    EXPECT_LE(view.Advances().size(), cMovieView::kRecordLimit);
    ASSERT_FALSE(view.HitTests().empty());
    EXPECT_EQ(view.HitTests().back(), uint32_t(many - 1));
    EXPECT_EQ(view.Advances().back(), float(many - 1));
    // What is kept runs in order up to the newest.
    EXPECT_EQ(view.HitTests().front(), uint32_t(many - view.HitTests().size()));
}
