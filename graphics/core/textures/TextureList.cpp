/*
 * Keeps textures in use for as long as the list lives. Textures added directly go into one vector
 * and those named by a property list into another, and the destructor gives back one use for each
 * element of both.
 */
#include "graphics/core/textures/TextureList.h"

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"

namespace OV::Graphics {

TextureList* TextureList::Create(cTextureManager* manager)
{
    auto* list = new TextureList(manager);
    list->AddRef();
    return list;
}

void* TextureList::QueryInterface(uint32_t id)
{
    return id == 0xAE9CB0FA || id == 0xEE3F516E || id == 0x0591EFE2 ? this : nullptr;
}

TextureList::~TextureList()
{
    for (cTexture* texture : mTextures)
        texture->ReleaseUse();
    for (cTexture* texture : mListed)
        texture->ReleaseUse();
}

void TextureList::AddTexture(cTexture* texture)
{
    if (!texture)
        return;
    // A texture added twice takes two uses, which matches the two elements the destructor goes
    // through.
    texture->AddUse();
    mTextures.push_back(texture);
}

void TextureList::AddTexturesFromPropertyList(const cPropertyList* list)
{
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (!mManager || !cPropertyList::GetArrayKey(list, kPropTextureKeys, count, keys))
        return;
    // Keys for which the manager gives no texture are skipped, so mListed can be shorter than the
    // key array.
    for (uint32_t i = 0; i < count; ++i)
        if (cTexture* texture = mManager->GetTexture(keys[i], 0))
            mListed.push_back(texture); // GetTexture gave the use
}

void TextureList::AddTexturesFromProperties(IPropertyManager* properties, uint32_t instance, uint32_t group)
{
    if (!properties)
        return;
    cPropertyList* list = nullptr;
    if (!properties->GetPropertyList(instance, group == kPropertyGroup ? kTextureListGroup : group, list) || !list)
        return;
    AddTexturesFromPropertyList(list);
    // Only the property list is released; the textures found in it stay held through mListed.
    list->Release();
}

} // namespace OV::Graphics
