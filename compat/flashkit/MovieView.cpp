/*
 * Answers point queries by walking the view's shape list, whose order is the stacking order, and
 * logs each hit test's mode and each event in capped records.
 */
#include "compat/flashkit/MovieView.h"

#include <algorithm>

namespace FlashKit {

namespace {

bool Inside(float x, float y, float left, float top, float right, float bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

} // namespace

bool cMovieView::HitTest(float x, float y, uint32_t mode) const
{
    // Recorded before any return, so misses and unknown modes are logged too; TopMostShape logs
    // nothing.
    Record(mHitTests, mode);
    if (mode == kHitTestBounds)
    {
        // Guards the mShapes[0] reads that seed the union.
        if (mShapes.empty())
            return false;
        // Hidden shapes count here, and so do gaps: with shapes spanning x 0 to 10 and 20 to 30, x
        // = 15 is inside.
        float left = mShapes[0].mLeft, top = mShapes[0].mTop, right = mShapes[0].mRight, bottom = mShapes[0].mBottom;
        for (const cShape& shape : mShapes)
        {
            left = std::min(left, shape.mLeft);
            top = std::min(top, shape.mTop);
            right = std::max(right, shape.mRight);
            bottom = std::max(bottom, shape.mBottom);
        }
        return Inside(x, y, left, top, right, bottom);
    }
    for (const cShape& shape : mShapes)
    {
        // An unknown mode matches no shape, so the answer is false.
        const bool counts = mode == kHitTestShapes ? shape.mVisible : mode == kHitTestButtonEvents && shape.mButtonEvents;
        if (counts && Inside(x, y, shape.mLeft, shape.mTop, shape.mRight, shape.mBottom))
            return true;
    }
    return false;
}

// The result points into mShapes, so a later AddShape may leave it dangling.
const cShape* cMovieView::TopMostShape(float xTwips, float yTwips, bool testAll) const
{
    // Shapes are in pixels: 200 twips become 10.
    const float x = xTwips / 20.0f, y = yTwips / 20.0f;
    for (auto shape = mShapes.rbegin(); shape != mShapes.rend(); ++shape)
    {
        const bool counts = testAll ? shape->mVisible : shape->mButtonEvents;
        if (counts && Inside(x, y, shape->mLeft, shape->mTop, shape->mRight, shape->mBottom))
            return &*shape;
    }
    return nullptr;
}

bool cMovieView::HandleEvent(const cViewEvent& event)
{
    Record(mEvents, event);
    return true;
}

} // namespace FlashKit
