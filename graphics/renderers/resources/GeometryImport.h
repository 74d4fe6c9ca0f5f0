#pragma once
// A game model (old format) built from geometry text (PGeometry.h): vertices turned to
// (x, -z, y, -u, 1 - v) with the winding reversed, face and vertex normals, one 32-byte vertex
// buffer (position, texture coordinate, normal), one 16-bit index buffer with the triangles
// of level materials 0 to 15 in turn, and per non-empty level material one draw with material
// 0x41A17EC1 and a material information whose texture set shows the level material's texture.

#include <cstddef>
#include <cstdint>

namespace Zo::IO {
class IStream;
}
class cGameModel;
struct GameModelContext;

namespace GeometryImport {

inline constexpr uint32_t kLevelMaterialId = 0x41A17EC1;

// The texture instance (type 0x2F4E681C, group 0) of a level material 0-15.
uint32_t LevelMaterialTexture(uint32_t levelMaterial);

// Reads the rest of the stream as text; false (the model cleared) when it does not parse or a
// buffer cannot be made.
bool ImportGeometryModel(Zo::IO::IStream* stream, cGameModel& model, const GameModelContext& context);
bool ImportGeometryText(const char* text, size_t length, cGameModel& model, const GameModelContext& context);

} // namespace GeometryImport
