#pragma once
// The render types: the numbers of the renderer's layers and the names of a pipeline
// script's pass functions ("render" table keys). Lookup by name is exact (case-sensitive).

#include <cstdint>

namespace RenderPipeline {

inline constexpr uint32_t kRenderTypeCount = 43;
// What an unknown name maps to: no render type, never registered.
inline constexpr uint32_t kNoRenderType = 41;
inline constexpr uint32_t kPreRenderJob = 0x80000000u;
inline constexpr uint32_t kPostRenderJob = 0x80000001u;

struct cRenderType
{
    uint32_t mNumber;
    const char* mName;
};

// The 43 entries in table order.
const cRenderType* RenderTypeTable();
// The number of the name, or kNoRenderType.
uint32_t RenderTypeFromName(const char* name);
// The name of the number, or null when it is none of the 43.
const char* RenderTypeName(uint32_t number);

} // namespace RenderPipeline
