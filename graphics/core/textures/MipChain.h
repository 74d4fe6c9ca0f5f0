#pragma once
// Mip chains of image levels: box-filtered downsampling, colour bleeding into transparent
// texels, the stored chain record and the texture made from a chain.
//
// Stored chain (little-endian u32 words):
//   0 1, 4 width of level 0, 8 height of level 0, 12 level count, 16 8,
//   20 texture format (28 A8, 21 ARGB, or "DXT1"/"DXT3"/"DXT5" first character lowest)
//   24 per level: byte count, then the level's bytes

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo {
struct ResourceKey;
}
namespace Zo::IO {
class IStream;
}
namespace Zo::Messaging {
class IMessageRC;
}
class IDatabase;
class cTexture;
class cTextureManager;

namespace OV::Graphics {

class cImageLevel;

// A reference-counted array of levels, each half the one before, of one kind.
class cMipChain : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    static cMipChain* Create(); // one reference
    // Holds a reference to the level.
    void Add(cImageLevel* level);

    std::vector<cImageLevel*> mLevels;

protected:
    ~cMipChain() override;
};

// The destination must be half the source each way (equal where the source is 1) and of the
// same kind, 1 or 2; false otherwise.
bool DownsampleLevel(const cImageLevel* source, cImageLevel* destination);

// Composites the smaller kind-2 level under the larger one's transparent texels (colour
// additions saturate at 255).
void BleedLevel(const cImageLevel* small, cImageLevel* large);

// Builds the full chain of a square power-of-two level 0 (kind 2, or kind 1 without bleeding);
// *chain receives it with a reference. With a message id the work is queued and the message
// posted with data when it ends; with 0 it runs here and answers whether every step was done.
bool BuildMipChain(cImageLevel* level0, cMipChain** chain, uint32_t messageId, Zo::Messaging::IMessageRC* data);
bool BuildMipChainWithBleeding(cImageLevel* level0, cMipChain** chain, uint32_t messageId,
                               Zo::Messaging::IMessageRC* data);

// The texture format code of a level kind, 0 for none.
uint32_t TextureFormatOfKind(int32_t kind);

// Writes the stored chain; false (nothing written) when the chain is not a valid chain.
bool WriteMipChain(const cMipChain* chain, Zo::IO::IStream* stream);
// Writes the chain as the record of the key in the database, at once or, asynchronously, on a
// job thread (the answer is then whether the job was queued; saves run in their order).
bool SaveMipChain(cMipChain* chain, const Zo::ResourceKey& key, IDatabase* database, bool asynchronous);

// A texture of the manager with the chain's levels (kinds 2, 4, 5, 6) under the key, loaded,
// with one use held; null for kind 1, an empty chain or no manager.
cTexture* CreateTextureFromChain(cTextureManager* manager, const cMipChain* chain, uint32_t instance,
                                 uint32_t group);

} // namespace OV::Graphics
