#pragma once
// The container movie's view in the headless kit: the input events the game sends it, in
// order, and hit tests of a point against the shapes a test places on it. The kit's own
// numbers (event codes, hit-test modes) are below.
//
// Hit tests: mode 0 asks whether the point lies inside the bounds of all the movie's content
// (the union of its shapes), mode 3 whether it lies on a visible shape, mode 2 whether it lies
// on a shape that takes button events. A shape's bounds include their edges.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

enum : uint32_t
{
    kEventMouseMove = 1,
    kEventMouseDown = 2,
    kEventMouseUp = 3,
    kEventKeyDown = 5,
    kEventKeyUp = 6,
    kEventChar = 13,
};

// Scale modes and alignments of the view.
enum : uint32_t
{
    kScaleNoScale = 0,
    kScaleShowAll = 1,
    kScaleExactFit = 2,
    kScaleNoBorder = 3,
    kAlignCenter = 0,
    kAlignTopLeft = 5,
};

struct cViewport
{
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool operator==(const cViewport&) const = default;
};

enum : uint32_t
{
    kHitTestBounds = 0,
    kHitTestButtonEvents = 2,
    kHitTestShapes = 3,
};

struct cViewEvent
{
    uint32_t mType = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    uint32_t mButton = 0;
    uint32_t mKeyCode = 0;
    uint32_t mCharacter = 0;
    uint32_t mModifiers = 0;
    uint32_t mKeyboard = 0;
    bool operator==(const cViewEvent&) const = default;
};

struct cShape
{
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;
    bool mVisible = true;
    bool mButtonEvents = false;
    // The entity the shape belongs to (its instance name under the root).
    std::string mName;
};

class cMovieView
{
public:
    // The records below keep at most this many newest entries each: a running program hit-tests
    // and passes events on every pointer move and advances every frame.
    static constexpr size_t kRecordLimit = 4096;

    void AddShape(const cShape& shape) { mShapes.push_back(shape); }
    bool HitTest(float x, float y, uint32_t mode) const;
    // The top-most shape under the point given in twips (1/20 pixel), the later of two
    // overlapping shapes being above: with testAll every visible shape counts, else only the
    // shapes that take button events. Null when none.
    const cShape* TopMostShape(float xTwips, float yTwips, bool testAll) const;
    const std::vector<cShape>& Shapes() const { return mShapes; }
    // Records the event; the kit answers whether it took it (always, headless).
    bool HandleEvent(const cViewEvent& event);
    const std::vector<cViewEvent>& Events() const { return mEvents; }
    void ClearEvents() { mEvents.clear(); }
    // Hit tests asked, in order, as the mode numbers.
    const std::vector<uint32_t>& HitTests() const { return mHitTests; }

    // The frames: each advance's seconds, in order, and the number of displays.
    void Advance(float seconds) { Record(mAdvances, seconds); }
    void Display() { ++mDisplays; }
    const std::vector<float>& Advances() const { return mAdvances; }
    int32_t Displays() const { return mDisplays; }
    void SetBackgroundAlpha(float alpha) { mBackgroundAlpha = alpha; }
    float GetBackgroundAlpha() const { return mBackgroundAlpha; }
    void SetViewport(const cViewport& viewport) { mViewport = viewport; }
    const cViewport& GetViewport() const { return mViewport; }
    void SetScaleMode(uint32_t mode) { mScaleMode = mode; }
    uint32_t GetScaleMode() const { return mScaleMode; }
    void SetAlignment(uint32_t alignment) { mAlignment = alignment; }
    uint32_t GetAlignment() const { return mAlignment; }

private:
    // Appends, first dropping the older half once the limit is reached.
    template <class T>
    static void Record(std::vector<T>& list, const T& value)
    {
        if (list.size() >= kRecordLimit)
            list.erase(list.begin(), list.begin() + std::ptrdiff_t(kRecordLimit / 2));
        list.push_back(value);
    }

    std::vector<cShape> mShapes;
    std::vector<cViewEvent> mEvents;
    mutable std::vector<uint32_t> mHitTests;
    std::vector<float> mAdvances;
    int32_t mDisplays = 0;
    float mBackgroundAlpha = 1.0f;
    cViewport mViewport;
    uint32_t mScaleMode = kScaleShowAll;
    uint32_t mAlignment = kAlignCenter;
};

} // namespace FlashKit
