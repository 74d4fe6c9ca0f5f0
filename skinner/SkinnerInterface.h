#pragma once
// What the editor's skin part reads of the skinner's results: the skin mesh's triangles as
// arrays (positions and normals, three floats each, and parallel position and normal index
// lists in which every three entries form a triangle) and the skin point query, which answers
// for a point of the skin the parts that own it as (id, weight) pairs; an id's low 31 bits are
// a part index, bit 31 set meaning an index into the skin order of the request's parts.

#include <cstdint>
#include <vector>

struct SkinTriangleArrays
{
    const float* mPositions = nullptr;
    uint32_t mPositionCount = 0;
    const float* mNormals = nullptr;
    uint32_t mNormalCount = 0;
    const uint32_t* mPositionIndices = nullptr;
    const uint32_t* mNormalIndices = nullptr;
    uint32_t mIndexCount = 0;
};

struct SkinPointWeight
{
    uint32_t mId = 0;
    float mWeight = 0;
};

inline constexpr uint32_t kSkinPointIdMapped = 0x80000000u;

class ISkinPointQuery
{
public:
    // The owners of the skin at the point; false (out untouched) when it finds none.
    virtual bool QueryPoint(const float point[3], std::vector<SkinPointWeight>& out) = 0;

protected:
    ~ISkinPointQuery() = default;
};
