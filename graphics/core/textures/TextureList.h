#pragma once
// A reference-counted list of textures: textures added one by one, and the textures a property
// list names in its key array 0x07DE923D. The list holds a use of each until it ends.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

class cPropertyList;
class cTexture;
class cTextureManager;
class IPropertyManager;

namespace OV::Graphics {

class TextureList : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    static constexpr uint32_t kTypeId = 0x347223D2;
    static constexpr uint32_t kPropTextureKeys = 0x07DE923D;
    static constexpr uint32_t kPropertyGroup = 0x40464100;
    static constexpr uint32_t kTextureListGroup = 0x40464200;

    // One reference; the manager gives the textures of property lists.
    static TextureList* Create(cTextureManager* manager);
    // The list itself for its interface ids (0xAE9CB0FA, 0xEE3F516E, 0x0591EFE2), else null.
    void* QueryInterface(uint32_t id);

    // Holds a use of the texture; null is ignored.
    void AddTexture(cTexture* texture);
    void AddTexturesFromPropertyList(const cPropertyList* list);
    // The list of the key from the property manager, group 0x40464100 read as 0x40464200.
    void AddTexturesFromProperties(IPropertyManager* properties, uint32_t instance, uint32_t group);

    const std::vector<cTexture*>& Textures() const { return mTextures; }
    const std::vector<cTexture*>& ListedTextures() const { return mListed; }

protected:
    ~TextureList() override;

private:
    explicit TextureList(cTextureManager* manager) : mManager(manager) {}

    cTextureManager* mManager;
    std::vector<cTexture*> mTextures;
    std::vector<cTexture*> mListed;
};

} // namespace OV::Graphics
