#pragma once
// cStampPassJob: draws the drawing stamp mesh's batches into the painter's targets, one
// channel at a time, in chunks of at most 36,000 vertices uploaded through the painter's
// vertex buffer:
//   pass 1 diffuse target, red-green-blue: diffuse brush (tint mode not 1)
//   pass 2 specular-bump target, red: specular-bump brush
//   pass 3 specular-bump target, blue: specular-bump brush (bump blend)
//   pass 4 specular-bump target, green: diffuse brush as the tint mask (tint mode not 0)
//   passes 5-7 masks target red, blue, green: shiny and effects brushes where present
// Runs of batches that would draw alike are merged into one draw. Six failed locks in a row
// give up on the run's stamps.

#include "skinner/paint/PaintJob.h"

#include <cstddef>
#include <cstdint>

namespace Skinner {

class cPaintStampMesh;
struct PaintBatch;

inline constexpr uint32_t kPropTintStrength = 0x633C096A;

// The materials of the blend modes.
uint32_t DiffuseBlendMaterial(uint32_t mode);
uint32_t SpecularBlendMaterial(uint32_t mode);
uint32_t BumpBlendMaterial(uint32_t mode);

// A copy for write-combined memory: streaming stores (aligned addresses), else memcpy.
void StreamCopy(void* destination, const void* source, size_t bytes);

class cStampPassJob final : public cPaintJob
{
public:
    cStampPassJob(IPaintContext* context, cPaintStampMesh* mesh, bool skipTint);

    bool Step() override;
    bool StepOnce();

    int32_t GetPass() const { return mPass; }
    int32_t GetBatchesDone() const { return mBatchesDone; }
    int32_t GetChunkBase() const { return mChunkBase; }
    int32_t GetChunkVertexCount() const { return mChunkVertices; }

private:
    bool Upload();
    void DrawPass();
    bool DrawnInPass(const PaintBatch& batch) const;

    cPaintStampMesh* mMesh;
    int32_t mPass = 0;
    int32_t mChunkBase = 0;
    int32_t mChunkVertices = 0;
    int32_t mChunkBatches = 0;
    int32_t mBatchesDone = 0;
    int32_t mLockFailures = 0;
    bool mSkipTint;
};

} // namespace Skinner
