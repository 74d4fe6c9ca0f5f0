/*
 * Builds and grows axis-aligned boxes whose empty state is an inverted range, so growing can start
 * from a default box: the first point or box replaces that state and later ones widen it.
 */
#include "editor/parts/PartBox.h"

#include <cmath>

PartBox PartBox::Cube(float half)
{
    PartBox box;
    for (int i = 0; i < 3; ++i)
    {
        box.mMin[i] = -half;
        box.mMax[i] = half;
    }
    return box;
}

PartBox PartBox::FromArray(const float box[6])
{
    PartBox out;
    for (int i = 0; i < 3; ++i)
    {
        out.mMin[i] = box[i];
        out.mMax[i] = box[3 + i];
    }
    return out;
}

bool PartBox::IsDegenerate() const
{
    // Tested first because every ordered comparison with NaN is false, so IsEmpty would not notice
    // it.
    for (int i = 0; i < 3; ++i)
        if (std::isnan(mMin[i]) || std::isnan(mMax[i]))
            return true;
    return IsEmpty() || mMin[0] == -FLT_MAX || mMax[0] == FLT_MAX;
}

void PartBox::AddPoint(const float p[3])
{
    if (IsEmpty())
    {
        for (int i = 0; i < 3; ++i)
            mMin[i] = mMax[i] = p[i];
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        // While minimum is at most maximum, a point can't lie beyond both sides, so one branch
        // suffices: 0 to 2 given 3 becomes 0 to 3.
        if (p[i] < mMin[i])
            mMin[i] = p[i];
        else if (p[i] > mMax[i])
            mMax[i] = p[i];
    }
}

void PartBox::Unite(const PartBox& other)
{
    if (IsEmpty())
    {
        *this = other;
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        mMin[i] = std::fmin(mMin[i], other.mMin[i]);
        mMax[i] = std::fmax(mMax[i], other.mMax[i]);
    }
}

void PartBox::GetCentre(float out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = (mMin[i] + mMax[i]) * 0.5f;
}

float PartBox::DiagonalLength() const
{
    const float x = mMax[0] - mMin[0], y = mMax[1] - mMin[1], z = mMax[2] - mMin[2];
    return std::sqrt(x * x + y * y + z * z);
}
