#pragma once
// cTargetRenderLayer: one frame of the animated-image export: a model world drawn into
// "LargeThumbnailRTT" and copied into one square tile of the "EditGIFExportRTT" atlas.

#include "graphics/lighting/bake/BakeJob.h"

#include <cstdint>

class cModelWorld;
class cViewer;

namespace Bake {

class cBakeManager;

class cTargetRenderLayer final : public cBakeJob
{
public:
    static constexpr uint32_t kPropTilesPerRow = 0x05893EE8;
    static constexpr uint32_t kPropTileSize = 0x05893ED4;
    static constexpr uint32_t kPropClearColour = 0x05D2C54B;

    explicit cTargetRenderLayer(cBakeManager* manager) : mManager(manager) {}
    // Only when not set up; the source is referenced.
    void SetUp(cViewer* viewer, cModelWorld* source, int32_t tileIndex);
    void ClearSetUp() { mSetUp = false; }
    void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) override;
    bool IsSetUp() const { return mSetUp; }

    // The tile's viewport (x, y, width, height) for index, tiles per row (0 counts as 1) and
    // tile size.
    static void TileRect(int32_t index, uint32_t perRow, uint32_t size, int32_t out[4]);

private:
    ~cTargetRenderLayer() override;

    cBakeManager* mManager;
    bool mSetUp = false;
    cModelWorld* mSource = nullptr;
    cViewer* mViewer = nullptr;
    int32_t mTile = 0;
};

} // namespace Bake
