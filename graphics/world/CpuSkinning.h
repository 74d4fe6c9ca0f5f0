#pragma once
// Vertex skinning on the processor: every vertex blends the skin-matrix palette entries
// its blend indices name by its blend weights, and its position, normal and tangent are
// transformed by the blend. A blend index is a register number of the palette (4 floats
// per register); a matrix takes the three registers from its index on, so the bone at
// palette position k is index 3k. Register rows r0..r2 transform a point p as
// (r0.xyz . p + r0.w, r1.xyz . p + r1.w, r2.xyz . p + r2.w); directions use xyz only.

#include <cstdint>

// One element stream of a mesh: element i lies at data + i * stride. data is null when the
// element is absent.
struct StreamView
{
    uint32_t count = 0;
    uint8_t* data = nullptr;
    uint16_t elementSize = 0;
    uint16_t stride = 0;
    const void* owner = nullptr;

    bool Present() const { return data != nullptr; }
    uint8_t* At(uint32_t i) const { return data + static_cast<uintptr_t>(i) * stride; }
};

// The palette as the skinning reads it: registers of 4 floats. An influence whose matrix
// does not lie wholly inside the palette contributes nothing.
struct SkinPaletteView
{
    const float* registers = nullptr;
    uint32_t registerCount = 0;
};

// The App property that turns on the per-axis normal correction (true when absent).
inline constexpr uint32_t kPropSkinNormalCorrection = 0xECE4A7A5;

struct SkinStreams
{
    StreamView indices, weights;
    StreamView positionIn, positionOut;
    StreamView normalIn, normalOut;
    StreamView tangentIn, tangentOut;
};

// The kernels. The vertex count is the input positions' count (reduced to what every
// stream in use holds); positions are always written as 3 floats, normals and tangents only
// when their output stream is present. Return 0.
// Byte indices and byte weights (value / 255), normals packed in 4 bytes (b / 127 - 1 on
// read; trunc(c * 127) + 127 on write, fourth byte 0).
int32_t SkinVerticesByte4Packed(const SkinStreams& s, uint32_t influences, const SkinPaletteView& palette,
                                bool correction);
// Byte indices and byte weights, normals as 3 floats.
int32_t SkinVerticesByte4(const SkinStreams& s, uint32_t influences, const SkinPaletteView& palette,
                          bool correction);
// Unsigned 16-bit indices (short2: 2, short4: 4) and influences floats of weight.
int32_t SkinVerticesShort(const SkinStreams& s, uint32_t influences, const SkinPaletteView& palette,
                          bool correction);

// Reads the correction property, then runs the kernel of the blend-index element type:
// ubyte4 with a packed 4-byte input normal the packed kernel, ubyte4 otherwise the byte
// kernel, short2 or short4 the 16-bit kernel; the kernel's result. Any other type skins
// nothing and is returned as it came.
int32_t SkinMeshOnCpu(uint32_t influences, int32_t indexType, const SkinStreams& streams,
                      const SkinPaletteView& palette);
