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
    static constexpr uint32_t kOwnPosition = 0xFFFFFFFFu;
    static constexpr uint32_t kNoStandIn = 0xFFFFFFFEu;

    std::vector<uint32_t> mPositionOf; // per corner
    std::vector<int32_t> mTwin;        // per corner, -1 on a boundary
    RefCountedArray mPositions;
    // Per position, when any position is not finite: the position that stands in for it
    // (kOwnPosition: itself; kNoStandIn: the origin).
    std::vector<uint32_t> mStandIn;

    // Element i of the position stream ((0, 0, 0) when it has no such element); a position
    // with a coordinate that is not finite reads as its stand-in.
    void Position(uint32_t i, float out[3]) const;
};

// The corners of a part with a position index array (usage position, index 0). False
// without one. A position with a coordinate that is not finite is welded, for charting
// only, onto a finite corner of the first triangle that uses it (the origin when none has
// one), so that it leaves the triangles around it degenerate instead of every chart's sums
// not a number.
bool ReadChartCorners(const cMeshData& mesh, int32_t part, ChartCorners& out);
