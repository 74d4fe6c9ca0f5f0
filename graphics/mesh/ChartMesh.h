#pragma once
// What the chart code reads of a mesh part: the position element of every corner (through
// the main index list and the part's position index array) and the corner across each
// edge from the part's adjacency stream.

#include "app/kernel/render/RefCountedArray.h"

#include <cstdint>
#include <vector>

class cMeshData;

// Position elements of the part's corners for stream `stream`; without a position index
// array the vertex number itself unless requireIndexArray. False when the part does not use
// the stream, lacks the required array or an index falls outside its array.
bool CornerPositions(const cMeshData& mesh, int32_t part, int32_t stream, std::vector<uint32_t>& out,
                     bool requireIndexArray = false);

struct ChartCorners
{
    std::vector<uint32_t> mPositionOf; // per corner
    std::vector<int32_t> mTwin;        // per corner, -1 on a boundary
    RefCountedArray mPositions;

    // Element i of the position stream ((0, 0, 0) when it has no such element).
    void Position(uint32_t i, float out[3]) const;
};

// The corners of a part with a position index array (usage position, index 0). False
// without one.
bool ReadChartCorners(const cMeshData& mesh, int32_t part, ChartCorners& out);
