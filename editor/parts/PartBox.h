#pragma once
// An axis-aligned box of a part: minimum corner then maximum corner. Empty (the constructor's
// value) while the minimum is +FLT_MAX and the maximum -FLT_MAX.

#include <cfloat>

struct PartBox
{
    float mMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float mMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};

    static PartBox Cube(float half);
    static PartBox FromArray(const float box[6]);

    // Minimum x above maximum x.
    bool IsEmpty() const { return mMin[0] > mMax[0]; }
    // Empty, unbounded in x, or with any corner not a number.
    bool IsDegenerate() const;
    // The point itself when empty; otherwise each minimum component lowered or, failing that,
    // the maximum raised.
    void AddPoint(const float p[3]);
    // The other box when this one is empty; otherwise the component-wise hull.
    void Unite(const PartBox& other);
    void GetCentre(float out[3]) const;
    float DiagonalLength() const;
};
