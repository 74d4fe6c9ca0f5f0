#pragma once
// The reader of relocatable game models (GameModelFormat.h) into cGameModelAsset.
//
// Refused (false, the asset left empty): a wrong magic, header word or version; a data area
// or relocation table outside the bytes read; a relocation entry out of range; a broken or
// missing slot, a negative count, or an array or text outside the data area; an element list
// without its terminator; vertex data shorter than count x stride, or an index naming no
// vertex; a mesh or material index
// out of range; an item range past its mesh's indices; collision nodes that do not form the
// full depth-first tree, or triangles naming vertices that do not exist. More than 64 custom
// floats or 8 textures are cut to 64 and 8.

#include "graphics/renderers/resources/GameModelAsset.h"

#include <cstddef>
#include <cstdint>

namespace Zo {
struct ResourceKey;
namespace IO {
class IStream;
}
} // namespace Zo
struct GameModelContext;

namespace GameModelReader {

inline constexpr uint32_t kMostCustomFloats = 64;
inline constexpr uint32_t kMostTextures = 8;
inline constexpr uint32_t kShaderDataCustomParams = 518;

// Reads the whole stream and fills the asset (cleared first); the asset's key is set.
bool ReadGameModelBuffer(Zo::IO::IStream* stream, cGameModelAsset& asset, const Zo::ResourceKey& key,
                         const GameModelContext& context);
// The same from a file image in memory.
bool ReadGameModelImage(const uint8_t* image, size_t size, cGameModelAsset& asset, const GameModelContext& context);

// Loads every not-yet-loaded texture of the model's texture sets through the texture manager.
void LoadLevelModelTextures(const cGameModelAsset& asset, const GameModelContext& context);

// The program-wide parameter arrays, shared by every model whose materials give the same key.
size_t ModelMaterialParamCacheSize();

} // namespace GameModelReader
