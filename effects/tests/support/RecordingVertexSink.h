#pragma once
// Test tool of streaming kernels: a particle vertex sink that grants up to a limit, keeps every
// block it handed out and decodes vertices of the plain layout (position, packed colour,
// texture coordinate at byte offsets 0, 12 and 16; 24 bytes a vertex).

#include "graphics/objects/IEffectsRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Plexa::Testing
{

struct PlainVertex
{
    float mPosition[3];
    uint32_t mColour;
    float mUV[2];
};
static_assert(sizeof(PlainVertex) == 24);

class cRecordingVertexSink final : public IParticleVertexSink
{
public:
    static constexpr uint32_t kStride = 24;
    static constexpr int32_t kLayout[3] = {0, 12, 16};

    explicit cRecordingVertexSink(uint32_t verticesPerParticle = 4) : mPerParticle(verticesPerParticle) {}

    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        mAsked.push_back(count);
        const uint32_t granted = std::min(count, mLimit);
        mLimit -= granted;
        mGranted.push_back(granted);
        mBlocks.push_back(std::make_unique<std::vector<PlainVertex>>(size_t(granted) * mPerParticle));
        *vertices = mBlocks.back()->data();
        *stride = kStride;
        return granted;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override { ++mFlushes; }

    // Every vertex of every block, in order.
    std::vector<PlainVertex> Vertices() const
    {
        std::vector<PlainVertex> all;
        for (const auto& block : mBlocks)
            all.insert(all.end(), block->begin(), block->end());
        return all;
    }

    uint32_t mLimit = 1u << 20;
    uint32_t mPerParticle;
    int32_t mFlushes = 0;
    std::vector<uint32_t> mAsked;
    std::vector<uint32_t> mGranted;
    std::vector<std::unique_ptr<std::vector<PlainVertex>>> mBlocks;
};

} // namespace Plexa::Testing
