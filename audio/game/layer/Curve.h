// Audio::Curve: a piecewise-linear function of one float, from a configuration's float array
// (x, y pairs) or from text. Constant before the first point and after the last, linear in
// between. A new curve is the identity on [0, 1]. Up to 43 points live inside the curve.
#pragma once

#include <cstdint>
#include <vector>

namespace Audio
{

class IPropertyList;

class Curve
{
public:
    static constexpr uint32_t kInlineSegments = 43;

    struct Segment
    {
        float mX, mY, mPreviousX, mPreviousY, mSlope;
    };

    Curve();
    Curve(const Curve& other) { *this = other; }
    Curve& operator=(const Curve& other);

    // Rebuilds the curve from count (x, y) pairs; true when at least one segment results.
    // Points are expected in increasing x.
    bool SetPoints(const float* points, uint32_t count);
    // The value at x; an empty curve gives 0.
    float Evaluate(float x) const;
    bool GetFirstX(float& out) const;
    bool GetLastX(float& out) const;
    // Resets to the identity, then takes the float array under the id, when there is one.
    bool LoadFromProperty(const IPropertyList* list, uint32_t id);
    // Numbers split at the delimiter (0: the first character that is neither a letter nor a
    // digit), read as pairs. An odd number of fields fails and keeps the curve.
    bool Parse(const char* text, char delimiter = 0);

    uint32_t SegmentCount() const { return mCount; }
    const Segment& GetSegment(uint32_t i) const { return Data()[i]; }

private:
    Segment* Data() { return mCount <= kInlineSegments ? mInline : mHeap.data(); }
    const Segment* Data() const { return mCount <= kInlineSegments ? mInline : mHeap.data(); }
    void Resize(uint32_t count);

    Segment mInline[kInlineSegments];
    std::vector<Segment> mHeap; // used beyond the inline room
    uint32_t mCount = 0;
};

} // namespace Audio
