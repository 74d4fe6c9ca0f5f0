/*
 * Stateless lookups that stand between the scene renderers and the engine's managers. The managers
 * are fetched anew at each call and nothing is cached here, so a lookup that fails because a
 * service is not up yet can succeed later. Names from data tables pass through FieldText, NameId
 * and FindTexture in turn, with id 0 meaning no texture along the way.
 */
#include "graphics/renderers/scene/SceneServices.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "graphics/world/plexa/PlexaGraphicsHost.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace SceneRender {

Materials::cMaterialManager* SceneMaterials()
{
    return RenderPipeline::ServiceMaterials();
}

cTextureManager* SceneTextures()
{
    return RenderPipeline::ServiceTextures();
}

Materials::cMaterial* FindOrCreateMaterial(uint32_t id)
{
    Materials::cMaterialManager* materials = SceneMaterials();
    return materials ? materials->GetMaterial(id) : nullptr;
}

bool FindMaterialEntry(uint32_t id, cMaterialEntry& out)
{
    out = {};
    // A missing host and a host of another class both end up null here. The reset above has
    // already run, so a caller that ignores the result still sees null pointers.
    auto* host = dynamic_cast<cPlexaGraphicsHost*>(GetPlexaGraphicsHost());
    const cPlexaGraphicsHost::EffectMaterial* entry = host ? host->FindEffectMaterial(id) : nullptr;
    if (!entry)
        return false;
    out.material = entry->material;
    out.info = entry->info;
    return true;
}

cTexture* FindTexture(uint32_t instance)
{
    cTextureManager* textures = SceneTextures();
    return textures && instance != 0 ? textures->GetTexture(instance, 0, cTextureManager::kLoadNow) : nullptr;
}

bool HasPass(const Materials::cMaterial* material, int32_t pass)
{
    // The range test comes before the index, so a pass number such as -1 answers false instead of
    // reading outside mPasses.
    return material && pass >= 0 && uint32_t(pass) < Materials::kMaterialStates && material->mPasses[pass].mEnabled != 0;
}

bool AppSwitch(uint32_t id)
{
    return AppPropertyList().GetBool(id);
}

void SetWorld(const float matrix[16])
{
    D3DMATRIX world;
    std::memcpy(&world, matrix, sizeof world);
    tz::graphics::SetWorldMatrix(world, 2); // a general matrix
}

uint32_t NameId(const char* name)
{
    return name && name[0] ? Zo::StdC::FNV1HashString8NoCase(name) : 0u;
}

std::string FieldText(const char (&text)[64])
{
    return std::string(text, strnlen(text, sizeof text));
}

} // namespace SceneRender
