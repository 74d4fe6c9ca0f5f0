#pragma once
// cPaintStampMesh: the stamps queued by the painter and the skin triangles they cover,
// re-expressed in texture space. Every emitted vertex sits at its skin texture coordinate and
// carries the brush coordinates of its surface point, a facing weight and the stamp's
// colours; the vertices of one stamp form one batch (split every 36,000 vertices), and the
// stamp pass draws the batches.
//
// A stamp's triangles are found by a depth-first flood over the skin from the stamp's
// triangle: through an edge while one of its ends still faces the stamp, into triangles whose
// brush-space image may overlap the brush square.

#include "skinner/paint/PaintBrush.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Skinner {

class cSkinMesh;

// The device reads it as "V2FC4BC4BT2FT1F".
struct PaintVertex
{
    float mU, mV;         // skin texture coordinate
    uint32_t mColour0;    // the stamp's colour 0
    uint32_t mColour1;    // the stamp's colour 1
    float mBrushU, mBrushV;
    float mWeight;        // facing weight
};
static_assert(sizeof(PaintVertex) == 28);
static_assert(offsetof(PaintVertex, mColour0) == 8 && offsetof(PaintVertex, mColour1) == 12 &&
              offsetof(PaintVertex, mBrushU) == 16 && offsetof(PaintVertex, mWeight) == 24);
inline constexpr const char* kPaintVertexFormat = "V2FC4BC4BT2FT1F";

struct PaintBatch
{
    int32_t mFirst = 0;
    int32_t mCount = 0; // a multiple of 3, at most kPaintBatchLimit
    uint8_t mDiffuseBlend = 0, mSpecularBlend = 0, mBumpBlend = 0, mTintMode = 0;
    PaintBrushTextures mTextures;
};

inline constexpr int32_t kPaintBatchLimit = 36000;

// (0.8 pi/2 - FastAcos(n . N)) / (0.3 pi/2): 1 at 45 degrees, 0 at 72, not clamped.
float FacingWeight(const float n[3], const float stampNormal[3]);
// The polynomial arc cosine of the paint variables.
float FastAcos(float x);

class cPaintStampMesh
{
public:
    cPaintStampMesh();

    // Queues a stamp; nothing for a brush whose size or aspect is not above 0, or without a
    // triangle.
    void AppendStamp(const PaintBrush& brush, const PaintBrushTextures& textures, int32_t triangle, const float p[3],
                     const float n[3], const float tu[3], const float tv[3]);
    // Appends the triangles and batch of one stamp.
    void BuildStamp(const cSkinMesh& mesh, const PaintStamp& stamp);
    // Empties vertices, batches and stamps (the vertex and batch storage stays).
    void Clear();
    void SwapContents(cPaintStampMesh& other);

    std::vector<PaintVertex> mVertices;
    std::vector<PaintBatch> mBatches;
    std::deque<PaintStamp> mStamps;

private:
    struct StackEntry
    {
        int32_t mCorner, mA, mB;
    };
    // Scratch kept between builds: a visited flag per skin triangle and the flood stack.
    std::vector<uint8_t> mVisited;
    std::vector<StackEntry> mStack;
};

} // namespace Skinner
