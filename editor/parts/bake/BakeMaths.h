#pragma once
// The small routines the bake kernels and the bake and export code share: bone-weighted
// skinning of a point and its normal, packed normals, the box projection, the order of vertex
// tuples and a few geometry helpers. All of them are pure functions of their arguments.
//
// A vertex element's data is read through a RefCountedArray view (item i at data + i x
// stride); a bone palette is such a view of 3x4 float matrices stored row by row, each row
// (a, b, c, t) giving one output coordinate a*x + b*y + c*z + t.

#include "app/kernel/render/RefCountedArray.h"

#include <cstddef>
#include <cstdint>

class cPropertyList;
struct Matrix3;

// A packed normal byte b decodes to b x kPackedNormalScale - 1 (the float nearest 1/127).
inline constexpr float kPackedNormalScale = 0.007874016f;

// The four projection parameters: scale u, scale v and two offsets (for the cylindrical and
// radial projections, the coordinates of the axis).
struct UVProjectionParams
{
    float mScaleU = 1;
    float mScaleV = 1;
    float mOffsetA = 0;
    float mOffsetB = 0;
};

// The bake settings record the callers pass; the kernels read only its coordinate scale,
// which multiplies both coordinates of every result.
struct BakeSettings
{
    uint32_t mWords[4] = {};
    float mCoordinateScale = 1;
};
static_assert(sizeof(BakeSettings) == 20);

// One mesh corner named by its indices into the elements; the last two words are carried for
// the caller.
struct VertexTuple
{
    uint32_t mPosition = 0;
    uint32_t mNormal = 0xFFFFFFFF;
    uint32_t mWeights = 0;
    uint32_t mBlendIndices = 0;
    uint32_t mSlot = 0;
    uint32_t mSpare = 0;
};
static_assert(sizeof(VertexTuple) == 24);

// Skins a point and its normal by one to four bones: M = sum of weight_i x palette[bone_i],
// position out = M (x, y, z, 1), normal out = M (nx, ny, nz, 0), neither renormalised. The
// bone numbers are palette item numbers. Returns outPosition.
float* SkinVertex1(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                   const float weights[1], const uint32_t bones[1], const RefCountedArray& palette);
float* SkinVertex2(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                   const float weights[2], const uint32_t bones[2], const RefCountedArray& palette);
float* SkinVertex3(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                   const float weights[3], const uint32_t bones[3], const RefCountedArray& palette);
float* SkinVertex4(float outPosition[3], float outNormal[3], const float position[3], const float normal[3],
                   const float weights[4], const uint32_t bones[4], const RefCountedArray& palette);

// The box projection: the dominant axis of the normal (every axis that ties) picks the two
// position coordinates that become (u, v), scaled by the parameters' scales and the settings'
// coordinate scale; the offsets are not used. A zero normal gives (x su k, 0). Returns outUV.
float* ProjectBoxUV(float outUV[2], const float position[3], const float normal[3], const UVProjectionParams& params,
                    const BakeSettings& settings);

// Decodes bytes 0, 1 and 2 of word into x, y and z (byte 3 is not used); returns byte 2.
uint32_t DecodePackedNormal(uint32_t word, float out[3]);
// Decodes the 32-bit word at item index of view.
void ReadPackedNormal(float out[3], const RefCountedArray& view, size_t index);

// Normal index, then position, then blend indices, then weights, all unsigned; the carried
// words take no part.
bool VertexTupleLess(const VertexTuple& a, const VertexTuple& b);
// Sorts [first, last) in that order.
void SortVertexTuples(VertexTuple* first, VertexTuple* last);

// Boxes of six floats (min x, y, z, max x, y, z): true when they overlap or touch on all
// three axes.
bool BoxesOverlap(const float a[6], const float b[6]);

// The property's 32-bit integer when the list exists and holds one, else fallback.
int32_t GetInt32OrDefault(const cPropertyList* list, uint32_t id, int32_t fallback);

// Every element of m times factor. Returns out (which may be m).
Matrix3& ScaleMatrix3(Matrix3& out, const Matrix3& m, float factor);

// The horizontal reach of two box lists at height h: (a, b) with a the largest reach of the
// boxes of the first list that lie above the ground and span h - 0.05 to h + 0.05, b that of
// the boxes of the second that lie above the ground and reach h. A box's reach is the largest
// of max x, max y, -min x and -min y. (0, 0) when either list is missing.
void GetHorizontalReachAt(float out[2], const float (*first)[6], size_t firstCount, const float (*second)[6],
                          size_t secondCount, float h);
