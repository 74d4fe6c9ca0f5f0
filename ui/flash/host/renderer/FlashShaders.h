#pragma once
// The HLSL texts of the Flash renderer's eight vertex and nineteen pixel programs (Direct3D 9
// shader model 3, entry "main").
//
// Constant registers shared by the vertex programs: c1 colour, c2 colour-transform multiply,
// c3 colour-transform add, c4-c5 first texture-coordinate generator, c6-c7 second, c8-c11 the
// model-view-projection rows, and from c12 the batch table `skin` (27 entries of 9 registers:
// 0 multiply, 1 add, 2-3 texture generator rows, 4 unused, 5-8 position rows). A batched
// vertex carries its entry's register offset in the first byte of its BINORMAL input.
//
// Values passed to the pixel programs: COLOR0 vertex colour, COLOR1 factors, TEXCOORD0 and
// TEXCOORD1 the two texture coordinates, TEXCOORD2 and TEXCOORD3 the colour transform.

#include <cstdint>

namespace FlashRenderer {

inline constexpr uint32_t kVertexProgramCount = 8;
inline constexpr uint32_t kPixelProgramCount = 19;
inline constexpr uint32_t kBatchSize = 27;
inline constexpr uint32_t kBatchEntryRegisters = 9;
inline constexpr uint32_t kSkinRegister = 12;

extern const char* const kVertexPrograms[kVertexProgramCount];
extern const char* const kPixelPrograms[kPixelProgramCount];

} // namespace FlashRenderer
