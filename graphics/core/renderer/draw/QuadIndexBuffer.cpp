/*
 * Hands out one counted 16-bit index buffer that turns each run of four vertices into two
 * triangles. The first Acquire creates and fills it, later ones only raise the count, and the
 * Release that brings the count back to zero frees it, so an Acquire after that builds it anew.
 */
#include "graphics/core/renderer/draw/QuadIndexBuffer.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <cstring>

namespace Materials {

namespace {

class cQuadIndexBuffer final : public IQuadIndexBuffer
{
public:
    tz::graphics::IndexBuffer* Acquire() override
    {
        if (mUses == 0)
        {
            const uint32_t format = D3DFMT_INDEX16;
            if (!tz::graphics::IndexBuffer::Init(&mBuffer, &format, kSharedQuadIndices, D3DUSAGE_WRITEONLY, 4))
                return nullptr;
            tz::graphics::IndexBufferLock lock{};
            if (!mBuffer.Lock(tz::graphics::kBufferWrite, &lock) || !lock.data)
            {
                // The count is still zero here, so the next Acquire tries again from the start.
                mBuffer.Release();
                return nullptr;
            }
            auto* indices = static_cast<uint16_t*>(lock.data);
            for (uint32_t q = 0; q < kSharedQuads; ++q)
            {
                // The last quad, q = 2045, starts at vertex 8180 and ends at 8183, which fits 16
                // bits.
                const uint16_t k = uint16_t(q * 4);
                const uint16_t quad[6] = {k, uint16_t(k + 1), uint16_t(k + 2), k, uint16_t(k + 2), uint16_t(k + 3)};
                std::memcpy(indices + q * 6, quad, sizeof quad);
            }
            mBuffer.Unlock(&lock);
        }
        ++mUses;
        return &mBuffer;
    }

    void Release() override
    {
        // An unmatched Release would otherwise wrap the unsigned count.
        if (mUses == 0)
            return;
        if (--mUses == 0)
            mBuffer.Release();
    }

private:
    tz::graphics::IndexBuffer mBuffer{};
    uint32_t mUses = 0;
};

} // namespace

IQuadIndexBuffer& SharedQuadIndexBuffer()
{
    static cQuadIndexBuffer buffer;
    return buffer;
}

} // namespace Materials
