/*
 * Keeps the use counts of textures right as holder pointers change.
 */
#include "graphics/core/textures/Texture.h"

void cTexture::DropUse()
{
    int32_t count = mUseCount.load();
    // A failed exchange reloads count, so the limit is tested again on the fresh value.
    while (count > 1 && !mUseCount.compare_exchange_weak(count, count - 1))
    {
    }
}

void cTexture::ReleaseUse()
{
    DropUse();
}

void TexturePtrAssign(cTexture*& holder, cTexture* texture)
{
    // Added before the old use is dropped, so assigning a holder its own texture leaves the count
    // unchanged.
    if (texture)
        texture->AddUse();
    if (holder)
        holder->DropUse();
    holder = texture;
}

void TexturePtrCopy(cTexture*& holder, cTexture* const& source)
{
    TexturePtrAssign(holder, source);
}
