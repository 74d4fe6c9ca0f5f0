#pragma once
// Vertex layouts named by format texts such as "V3FN3FC4BT2F": consecutive three-character
// tokens, each a letter (V position, N normal, C/L colour, T texture coordinates, I blend
// indices, W blend weights, P point size, G tangent, B binormal), a count digit and a type
// letter (F floats, B bytes, H half floats, S shorts). "STR" moves the following elements to
// the next stream; "T0" followed by any character skips one texture-coordinate slot. One or
// two trailing characters are ignored. At most 14 elements and 8 texture tokens.
//
// Shared declarations live in a cache keyed by the upper-cased text. Main thread only.

#include <cstdint>

namespace tz::graphics {
struct VertexDeclaration;
}

inline constexpr uint32_t kMaxFormatElements = 14;
inline constexpr uint32_t kMaxFormatTextureTokens = 8;
inline constexpr uint16_t kShaderDataIDPackedNormals = 556;

// A new declaration for the text exactly as written (DestroyVertexDeclaration frees it).
// Null for a null or empty text, one without elements, one beyond the limits, a letter or
// type letter outside the tables, or when the graphics core refuses the layout.
tz::graphics::VertexDeclaration* ParseVertexFormat(const char* text);
// The shared declaration of the text (upper-cased first); null when it does not parse.
tz::graphics::VertexDeclaration* GetVertexDeclaration(const char* text);
// The first cached declaration equal to the given one, or null.
tz::graphics::VertexDeclaration* FindEquivalentVertexDeclaration(const tz::graphics::VertexDeclaration* declaration);
// Same pointer, or both present with equal strides, counts and element bytes.
bool VertexDeclarationsEqual(const tz::graphics::VertexDeclaration* a, const tz::graphics::VertexDeclaration* b);
// Writes the low byte of each element's offset; returns the element count (0 for null).
uint32_t GetVertexElementOffsets(const tz::graphics::VertexDeclaration* declaration, uint8_t* offsets);
// Destroys every cached declaration and empties the cache.
void ClearVertexDeclarationCache();
// The number of texts in the cache.
uint32_t GetVertexDeclarationCacheSize();
// Points shader-data id 556 at the value 1 when the first normal element is four unsigned
// bytes, so that shaders unpack byte normals.
void SelectPackedNormalMode(const tz::graphics::VertexDeclaration* declaration);
