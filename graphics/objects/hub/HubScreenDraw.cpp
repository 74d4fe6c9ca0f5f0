/*
 * Draws the hub's quads at once, resolving the material and texture ids on each call so that no
 * pointer is kept between draws. Both draws go through the same material lookup and do nothing
 * when it fails, while a missing texture still lets the arrow be drawn. The single drawer has no
 * state of its own.
 */
#include "graphics/objects/hub/HubScreenDraw.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/renderer/draw/ScreenQuads.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/TextureManager.h"

#include <cstring>

namespace {

constexpr uint32_t kArrowFormat = 1; // position and two texture coordinates, 20 bytes

// The load test comes first, so an id that is not loaded gives null and never reaches GetMaterial.
Materials::cMaterial* FindMaterial(uint32_t id)
{
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    return materials && materials->IsMaterialLoaded(id) ? materials->GetMaterial(id) : nullptr;
}

class cShippedHubScreenDraw final : public IHubScreenDraw
{
public:
    void DrawScreenQuad(uint32_t materialId, const float colour[4], const float origin[2],
                        const float size[2]) override
    {
        if (Materials::cMaterial* material = FindMaterial(materialId))
            Materials::DrawScreenRect(nullptr, material, colour, origin, size, nullptr);
    }
    void DrawArrowQuad(uint32_t materialId, uint32_t textureId, const float vertices[20]) override
    {
        Materials::cBufferDraw* draw = Materials::GetBufferDraw();
        Materials::cMaterial* material = FindMaterial(materialId);
        if (!draw || !material)
            return;
        cGraphicsSystem* graphics = GetGraphicsSystem();
        cTextureManager* textures = graphics ? graphics->GetTextureManager() : nullptr;
        // Texture id 0 skips the lookup, and the null texture is passed on to Draw.
        cTexture* texture = textures && textureId ? textures->GetTexture(textureId, 0, 0) : nullptr;
        void* data = nullptr;
        uint32_t stride = 0;
        // The copy below writes 80 bytes, four vertices of 20, so a buffer with any other stride
        // must not reach it.
        if (!draw->LockVertices(kArrowFormat, 4, &data, &stride) || stride != 20)
        {
            draw->Unlock();
            return;
        }
        std::memcpy(data, vertices, 20 * sizeof(float));
        draw->Draw(Materials::kDrawQuads, material, texture, nullptr);
    }
};

} // namespace

IHubScreenDraw& ShippedHubScreenDraw()
{
    static cShippedHubScreenDraw draw;
    return draw;
}
