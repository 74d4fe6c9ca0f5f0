// Fuzz target: light property lists and rendering configs as packed property-list bytes. The
// list is read, then made into a light by the light renderer (under every key the property
// manager is asked for, so a "lights" key array naming the list itself is followed too) and
// read as a toon shading rendering config. Nothing may crash, and the texels stay bytes the
// config's values give or the defaults.
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/pipeline/addons/GameRenderAddOns.h"
#include "graphics/renderers/pipeline/addons/ToonShadingAddOn.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

class Manager : public IPropertyManager
{
public:
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t, uint32_t, cPropertyList*& list) override
    {
        if (!mList)
            return false;
        list = mList;
        list->AddRef();
        return true;
    }
    cPropertyList* mList = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static Manager manager;
    SetPropertyManager(&manager);
    auto* list = new cPropertyList();
    list->AddRef();
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        stream.Write(data, uint32_t(size));
    stream.SetPosition(0);
    if (list->Read(&stream)) {
        manager.mList = list;
        {
            LightRenderer renderer(nullptr);
            if (LightRenderer::Light* light = renderer.CreateLightFromProperties({1, 0, 0}))
                if (light->mType < 0 || light->mType > 3 || light->mPropertyList != list)
                    std::abort();
            uint32_t n = 0;
            const Zo::ResourceKey* keys = nullptr;
            if (cPropertyList::GetArrayKey(list, GameRenderAddOns::LightsArrayId(), n, keys) && keys)
                for (uint32_t i = 0; i < n && i < 64; ++i)
                    renderer.CreateLightFromProperties(keys[i]);
        }
        std::vector<uint32_t> texels(size_t(GameRenderAddOns::cToonShadingAddOn::kRows) *
                                     GameRenderAddOns::cToonShadingAddOn::kColumns);
        std::map<uint32_t, uint8_t> columns;
        const uint32_t read = GameRenderAddOns::cToonShadingAddOn::ReadConfig(list, texels.data(), columns);
        if (read > GameRenderAddOns::cToonShadingAddOn::kColumns || columns.size() > read)
            std::abort();
        // Row 3 never changes.
        for (uint32_t c = 0; c < GameRenderAddOns::cToonShadingAddOn::kColumns; ++c)
            if (texels[3 * GameRenderAddOns::cToonShadingAddOn::kColumns + c] != 0xFF000000u)
                std::abort();
        manager.mList = nullptr;
    }
    list->Release();
    SetPropertyManager(nullptr);
    return 0;
}
