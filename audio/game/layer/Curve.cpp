/*
 * Builds and evaluates a piecewise-linear function kept as one segment per point. A segment holds
 * its point, the point before it and the slope between them, so Evaluate needs only the one
 * segment its binary search finds. Loading from a property and parsing text both end in SetPoints,
 * which rebuilds the whole curve.
 */
#include "audio/game/layer/Curve.h"

#include "audio/game/layer/PropertyList.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Audio
{

Curve::Curve()
{
    const float identity[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    SetPoints(identity, 2);
}

Curve& Curve::operator=(const Curve& other)
{
    // Without this test Resize would wipe the segments before they are copied onto themselves.
    if (this == &other)
        return *this;
    Resize(other.mCount);
    std::memcpy(Data(), other.Data(), sizeof(Segment) * mCount);
    return *this;
}

void Curve::Resize(uint32_t count)
{
    // The count must be set before Data() is called, because Data() chooses the inline array or
    // the heap by it: 43 segments are inline, 44 are on the heap.
    mCount = count;
    if (count > kInlineSegments)
        mHeap.assign(count, Segment{});
    else
        mHeap.clear();
    Segment* segments = Data();
    for (uint32_t i = 0; i < count; ++i)
        segments[i] = Segment{};
}

bool Curve::SetPoints(const float* points, uint32_t count)
{
    if (points == nullptr)
        count = 0;
    Resize(count);
    Segment* segments = Data();
    for (uint32_t i = 0; i < count; ++i)
    {
        const float x = points[2 * i], y = points[2 * i + 1];
        // The first point has no predecessor, so it gets one just to its left at the same y. dy is
        // then 0 and the segment is flat.
        const float previousX = i == 0 ? x - 1e-10f : points[2 * i - 2];
        const float previousY = i == 0 ? y : points[2 * i - 1];
        const float dy = y - previousY, dx = x - previousX;
        if (std::fabs(dy) < 1e-10f)
            segments[i] = Segment{x, y, previousX, previousY, 0.0f};
        else if (dx > dy * 1e-10f)
            segments[i] = Segment{x, y, previousX, previousY, dy / dx};
    }
    return count != 0;
}

float Curve::Evaluate(float x) const
{
    const Segment* segments = Data();
    const uint32_t n = mCount;
    if (n == 0)
        return 0.0f;
    if (n < 2)
        return segments[0].mY;
    // Finds the first segment whose point lies beyond x, or the last one if there is none. With
    // points at 0, 1 and 2, both x = 1 and x = 1.5 give segment 2, which starts at the point at 1.
    uint32_t lo = 0, hi = n - 1;
    while (lo < hi)
    {
        const uint32_t mid = (lo + hi) / 2;
        if (segments[mid].mX > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0)
        return segments[0].mY;
    if (lo == n - 1 && x >= segments[n - 1].mX)
        return segments[n - 1].mY;
    // On the identity curve x = 0.25 finds segment 1 with previous point (0, 0) and slope 1,
    // giving 0.25.
    const Segment& s = segments[lo];
    return (x - s.mPreviousX) * s.mSlope + s.mPreviousY;
}

bool Curve::GetFirstX(float& out) const
{
    if (mCount == 0)
        return false;
    out = Data()[0].mX;
    return true;
}

bool Curve::GetLastX(float& out) const
{
    if (mCount == 0)
        return false;
    out = Data()[mCount - 1].mX;
    return true;
}

bool Curve::LoadFromProperty(const IPropertyList* list, uint32_t id)
{
    *this = Curve();
    uint32_t count = 0;
    const float* data = nullptr;
    if (list == nullptr || !list->GetFloatArray(id, count, data) || data == nullptr)
        return false;
    // The array's count is in floats, so 5 floats make 2 points and the last is dropped. A single
    // float makes none and leaves the curve empty, not the identity.
    return SetPoints(data, count / 2);
}

bool Curve::Parse(const char* text, char delimiter)
{
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(text);
    if (delimiter == 0)
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!letterOrDigit)
            {
                delimiter = text[i];
                break;
            }
        }
    std::vector<float> numbers;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The end of the text closes the last field as a delimiter would: "0,0,1,2" gives four
        // numbers and two points. Text without a delimiter is one field, which fails as an odd
        // count.
        if (i < length && (delimiter == 0 || text[i] != delimiter))
            continue;
        // Up to 127 characters of a field are read.
        std::string field(text + start, std::min<size_t>(i - start, 127));
        numbers.push_back(float(Zo::StdC::Atof(field.c_str())));
        start = i + 1;
    }
    if (numbers.size() % 2 != 0)
        return false;
    return SetPoints(numbers.data(), uint32_t(numbers.size() / 2));
}

} // namespace Audio
