/*
 * Turns a rendering config into a small lookup texture and picks one of its columns when the
 * pipeline script asks for a toon type. Creation parses both keys, enters the add-on in the live
 * table, fills the texture, and then hooks up the script function and the property-list message.
 * Later refills also run through Fill, where ReadConfig builds texels and column map from the same
 * list. The script function holds the add-on as a raw context pointer, so destruction clears that
 * function before the object is deleted.
 */
#include "graphics/renderers/pipeline/addons/ToonShadingAddOn.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace GameRenderAddOns {

namespace {

uint32_t NameId(const char* text)
{
    return Zo::StdC::FNV1HashString8NoCase(text);
}

// Alpha lands in the top byte, as A8R8G8B8 texels need: Pack(76, 76, 0, 0) gives 0x004C4C00.
uint32_t Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

void SetToonTypeFunction(void* context, uint32_t id, uint32_t, IViewer* const*, FrameStatistics*)
{
    static_cast<cToonShadingAddOn*>(context)->SetToonType(id);
}

} // namespace

uint8_t cToonShadingAddOn::ToByte(float v)
{
    // The negated test also catches NaN, which fails every comparison and has no defined
    // conversion to an integer.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    // The fraction is cut, not rounded: 0.5 gives 127 from 127.5.
    return uint8_t(v * 255.0f);
}

cToonShadingAddOn::~cToonShadingAddOn()
{
    // The handler must go before the object does, or the server would keep a pointer to a deleted
    // add-on. The flag limits this to an add-on whose AddHandler succeeded.
    if (mHandlerAdded)
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(this, kPropertyListChanged, Zo::Messaging::kPriorityAny);
    TexturePtrAssign(mTexture, nullptr);
}

void cToonShadingAddOn::Fill()
{
    cTextureManager* textures = LightRendererServices::Textures();
    if (!mTexture && textures) {
        cTexture* made = textures->CreateTexture(mPalette.mInstance, mPalette.mGroup, kColumns, kRows, 1,
                                                 tz::graphics::kRasterTexture, kFormat, 0);
        if (made) {
            textures->LoadTextureNamed(made, "ToonControl");
            TexturePtrAssign(mTexture, made);
        }
    }
    if (!mTexture)
        return;
    // A texture kept from an earlier fill is loaded again when its loaded bit is clear, before its
    // raster is asked for.
    if (!(mTexture->GetState() & cTexture::kStateLoaded) && textures)
        textures->LoadTexture(mTexture);
    // Emptied before the lock, so that after a failed lock each toon type falls back to column 0
    // and not to a column of the previous config.
    mColumns.clear();
    tz::graphics::Raster* raster = mTexture->GetRaster();
    tz::graphics::RasterLock lock{};
    if (!raster || !raster->Lock(tz::graphics::kLockWrite, 0, &lock) || !lock.pixels)
        return;
    std::vector<uint32_t> texels(size_t(kRows) * kColumns);
    cPropertyList* list = nullptr;
    IPropertyManager* manager = GetPropertyManager();
    if (!manager || !manager->GetPropertyList(mConfig.mInstance, mConfig.mGroup, list))
        list = nullptr;
    ReadConfig(list, texels.data(), mColumns);
    if (list)
        list->Release();
    // Rows are copied one at a time because the raster's pitch may exceed the 256 x 4 = 1024 bytes
    // that a row holds.
    for (uint32_t row = 0; row < kRows; ++row)
        std::memcpy(lock.pixels + size_t(row) * lock.rowPitch, texels.data() + size_t(row) * kColumns,
                    kColumns * sizeof(uint32_t));
    raster->Unlock(&lock);
}

// Writes the defaults and empties the map before looking at the list, so each early return leaves
// a complete default texture with no toon type mapped. Nothing is taken from the list until all
// seven arrays have passed their checks.
uint32_t cToonShadingAddOn::ReadConfig(const cPropertyList* list, uint32_t* texels,
                                       std::map<uint32_t, uint8_t>& columns)
{
    auto texel = [texels](uint32_t row, uint32_t column) -> uint32_t* { return texels + row * kColumns + column; };
    const uint32_t defaults[kRows] = {Pack(76, 76, 0, 0), Pack(0, 0, 0, 51), Pack(0, 255, 0, 51), Pack(0, 0, 0, 255)};
    for (uint32_t row = 0; row < kRows; ++row)
        for (uint32_t c = 0; c < kColumns; ++c)
            *texel(row, c) = defaults[row];
    columns.clear();
    if (!list)
        return 0;
    const void* types = nullptr;
    const void* internalColour = nullptr;
    const void* internalWidth = nullptr;
    const void* externalColour = nullptr;
    const void* externalWidth = nullptr;
    const void* sensitivity = nullptr;
    const void* cleanup = nullptr;
    const PropertyArrayRequest requests[] = {
        {NameId("ToonType"), kVariantTypeKey, &types},
        {NameId("ToonInternalColor"), kVariantTypeColorRGB, &internalColour},
        {NameId("ToonInternalWidth"), kVariantTypeFloat, &internalWidth},
        {NameId("ToonExternalColor"), kVariantTypeColorRGB, &externalColour},
        {NameId("ToonExternalWidth"), kVariantTypeFloat, &externalWidth},
        {NameId("ToonSensitivity"), kVariantTypeFloat, &sensitivity},
        {NameId("ToonCleanup"), kVariantTypeFloat, &cleanup},
        {0, 0, nullptr},
    };
    // Types past column 255 are dropped, which also keeps the index within the map's uint8_t: 300
    // types give n = 256.
    const uint32_t n = std::min(cPropertyList::GetArrays(list, requests), kColumns);
    // Elements are read at their type's size: a stored array of narrower elements is refused.
    for (const PropertyArrayRequest& r : requests) {
        const ZoVariant* value = nullptr;
        // A key is three 32-bit words and a colour three floats, so both need 12 bytes; the
        // closing request has id 0 and is skipped.
        const uint32_t need = r.mType == kVariantTypeKey ? 12u : r.mType == kVariantTypeColorRGB ? 12u : 4u;
        if (r.mId && (!list->GetProperty(r.mId, value) || !value || value->GetElementSize() != need))
            return 0;
    }
    if (!n || !types || !internalColour || !internalWidth || !externalColour || !externalWidth || !sensitivity ||
        !cleanup)
        return 0;
    const auto* keys = static_cast<const Zo::ResourceKey*>(types);
    const auto* ic = static_cast<const float*>(internalColour);
    const auto* iw = static_cast<const float*>(internalWidth);
    const auto* ec = static_cast<const float*>(externalColour);
    const auto* ew = static_cast<const float*>(externalWidth);
    const auto* se = static_cast<const float*>(sensitivity);
    const auto* cl = static_cast<const float*>(cleanup);
    for (uint32_t i = 0; i < n; ++i) {
        *texel(0, i) = Pack(ToByte(se[i] * 0.001f), ToByte(cl[i]), 0, 0);
        *texel(1, i) = Pack(ToByte(ic[3 * i]), ToByte(ic[3 * i + 1]), ToByte(ic[3 * i + 2]), ToByte(iw[i] * 0.2f));
        *texel(2, i) = Pack(ToByte(ec[3 * i]), ToByte(ec[3 * i + 1]), ToByte(ec[3 * i + 2]), ToByte(ew[i] * 0.2f));
        // Only the instance identifies a toon type. When one is listed twice, the later column
        // wins.
        columns[keys[i].mInstance] = uint8_t(i);
    }
    return n;
}

void cToonShadingAddOn::SetRenderingConfig(const Zo::ResourceKey& key)
{
    // An unchanged key costs no refill; new contents under the same key arrive through
    // HandleMessage.
    if (key.mInstance == mConfig.mInstance && key.mType == mConfig.mType && key.mGroup == mConfig.mGroup)
        return;
    mConfig = key;
    Fill();
}

void cToonShadingAddOn::SetToonType(uint32_t id)
{
    const auto it = mColumns.find(id);
    const uint32_t column = it == mColumns.end() ? 0 : it->second;
    // The half addresses the centre of the texel, away from its neighbours: column 3 gives 3.5 /
    // 256.
    mToonData[0] = (float(column) + 0.5f) / float(kColumns);
    SetShaderData(kShaderDataToonType, mToonData, true);
}

bool cToonShadingAddOn::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kPropertyListChanged)
        return false;
    // The type in slot 0 is not compared. A message of another class fails the cast and causes no
    // refill, yet still counts as handled.
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    // Slots: type, group, instance.
    if (basic && basic->GetUInt32(1) == mConfig.mGroup && basic->GetUInt32(2) == mConfig.mInstance)
        Fill();
    return true;
}

cToonShadingAddOn* ToonAddOn(uint32_t instance)
{
    return dynamic_cast<cToonShadingAddOn*>(Find(instance));
}

bool CreateToonShadingAddOn(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string* arguments,
                            uint32_t count)
{
    RenderPipeline::IGameRenderPipeline* game = pipeline ? RenderPipeline::AsGameRenderPipeline(pipeline) : nullptr;
    if (!instance || !game || count > 2 || (count && !arguments))
        return false;
    // Both keys start at their defaults and are parsed before anything is allocated, so a bad
    // argument returns with nothing to undo.
    Zo::ResourceKey palette{NameId("toonIdPalette"), 0, 0};
    Zo::ResourceKey config{NameId("DefaultRenderingConfig"), 0, 0};
    if (count >= 1 && !ResourceKeyFromNarrowString(palette, arguments[0].c_str(), 0, 0))
        return false;
    if (count >= 2 && !ResourceKeyFromNarrowString(config, arguments[1].c_str(), 0, 0))
        return false;
    auto* addOn = new cToonShadingAddOn;
    addOn->mPalette = palette;
    addOn->mConfig = config;
    addOn->mRegistered = true;
    *instance = Adopt(addOn);
    addOn->Fill();
    game->SetCustomFunction("setToonType", &SetToonTypeFunction, addOn);
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        addOn->mHandlerAdded = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(addOn),
                                                  cToonShadingAddOn::kPropertyListChanged);
    return true;
}

void DestroyToonShadingAddOn(uint32_t instance, Materials::IRenderPipeline* pipeline)
{
    cToonShadingAddOn* addOn = ToonAddOn(instance);
    if (!addOn)
        return;
    addOn->mRegistered = false;
    // Must precede Drop: the pipeline's entry holds the add-on's address as its context.
    if (RenderPipeline::IGameRenderPipeline* game =
            pipeline ? RenderPipeline::AsGameRenderPipeline(pipeline) : nullptr)
        game->ClearCustom("setToonType");
    addOn->mColumns.clear();
    Drop(instance); // removes the handler and releases the texture
}

} // namespace GameRenderAddOns
