#pragma once
// Immediate drawing: a caller picks one of fourteen fixed vertex formats, locks room for
// vertices (and, optionally, 16-bit indices) in large dynamic buffers, writes them and draws
// with a primitive code and, optionally, a material's state for the current pass and a
// texture. Locks fill the buffers front to back (no-overwrite locks) and restart at the
// beginning with one discarding lock when they would run past the end. In a strip batch,
// strips are joined by two degenerate vertices into one draw.

#include "graphics/core/renderer/DrawStatistics.h"

#include <cstdint>
#include <memory>
#include <vector>

class cTexture;

namespace tz::graphics {
struct IndexBuffer;
struct IndexBufferLock;
struct VertexBuffer;
struct VertexDeclaration;
}

namespace Materials {

struct cMaterial;

inline constexpr uint32_t kBufferDrawFormats = 14;
inline constexpr uint32_t kBufferDrawNoFormat = 14;
// The paint targets' vertex: position (three floats), two texture coordinates (two and three
// floats), colour; 36 bytes.
inline constexpr uint32_t kBufferDrawPaintFormat = 13;
inline constexpr uint32_t kBufferDrawVertices = 8184;
inline constexpr uint32_t kBufferDrawIndices = 49104;

// Primitive codes.
enum : uint32_t
{
    kDrawPoints = 0,
    kDrawLines = 1,
    kDrawTriangles = 2,
    kDrawQuads = 3,
    kDrawStrip = 4,
    kDrawFan = 5,
    kDrawNone = 6,
};

// The format names and strides of the fourteen slots.
const char* BufferDrawFormatName(uint32_t format);
uint32_t BufferDrawFormatStride(uint32_t format);

class cBufferDraw
{
public:
    cBufferDraw();
    ~cBufferDraw();

    // Makes the declarations and buffers; false when the device refuses them.
    bool Create();
    void Destroy();

    // Selects the slot and locks count vertices; false (and unlocked) unless all were granted.
    bool LockVertices(uint32_t format, uint32_t count, void** data, uint32_t* stride);
    // Locks count vertices in the current slot (clamped to the buffer); the number granted.
    uint32_t LockMore(uint32_t count, void** data, uint32_t* stride, cDrawStatistics* statistics);
    // Vertices and indices together; false past either buffer or when a lock fails. Indices
    // count from the first vertex of the pending draw.
    bool LockWithIndices(uint32_t vertexCount, void** vertices, uint32_t* stride, uint32_t indexCount,
                         uint16_t** indices, cDrawStatistics* statistics);
    void Unlock();

    void DrawPlain(uint32_t primitive, cDrawStatistics* statistics);
    void DrawMaterial(uint32_t primitive, const cMaterial* material, cDrawStatistics* statistics);
    // Unlocks, applies the material's state for the current pass (the state its pass entry
    // names when enabled, else state 0), binds the texture to stage 0 and draws.
    void Draw(uint32_t primitive, const cMaterial* material, cTexture* texture, cDrawStatistics* statistics);

    void BeginBatch(uint32_t primitive, uint32_t format);
    void EndBatch(cDrawStatistics* statistics);

    float mPixelOffset[2] = {};

    // For tests: the write and drawn positions of a slot, the index positions.
    uint32_t WritePosition(uint32_t format) const;
    uint32_t DrawnPosition(uint32_t format) const;
    tz::graphics::VertexBuffer* Buffer(uint32_t format) const;

private:
    struct cSlot;
    void DrawPending(cDrawStatistics* statistics);
    uint8_t* LockSlot(cSlot& slot, uint32_t count);

    std::vector<std::unique_ptr<cSlot>> mSlots;
    std::unique_ptr<tz::graphics::IndexBuffer> mIndices;
    std::unique_ptr<tz::graphics::IndexBufferLock> mIndexLock;
    tz::graphics::IndexBuffer* mQuads = nullptr;
    uint32_t mIndexWrite = 0, mIndexDrawn = 0;
    uint32_t mFormat = kBufferDrawNoFormat;
    uint32_t mPrimitive = kDrawNone;
    bool mVerticesLocked = false, mIndicesLocked = false;
    bool mBatching = false;
};

// The global instance (graphics start-up and shutdown).
cBufferDraw* BufferDrawCreate();
void BufferDrawDestroy();
cBufferDraw* GetBufferDraw();

} // namespace Materials
