/*
 * Holds the render textures of the save process by instance id and passes screen requests on to
 * the live editor screen. Each texture in the map carries one use, which is dropped when the
 * texture is released, replaced or still present at destruction. Pixels can be read back only for
 * an instance that is in the map at that moment.
 */
#include "editor/mode/game/GameEditorSaveServices.h"

#include "app/kernel/AppServiceTables.h"
#include "editor/mode/game/GameEditorScreen.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/TextureUtilities.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstring>

namespace {

// 32-bit ARGB, and the same without alpha.
constexpr uint32_t kFormatArgb = 21;
constexpr uint32_t kFormatXrgb = 22;

} // namespace

cGameEditorSaveServices::~cGameEditorSaveServices()
{
    for (auto& [instance, texture] : mRenderTextures)
        texture->DropUse();
}

cTextureManager* cGameEditorSaveServices::Textures() const
{
    // A manager given at construction wins. Otherwise the graphics system is asked on each call,
    // so this object may be made before that system exists.
    if (mpTextures)
        return mpTextures;
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetTextureManager() : nullptr;
}

bool cGameEditorSaveServices::CreateRenderTexture(uint32_t instance, uint32_t group, int32_t size)
{
    (void)group;
    cTextureManager* textures = Textures();
    if (!textures || size <= 0)
        return false;
    // The texture already under the instance goes first; overwriting its map entry would lose the
    // use held on it. It also means that a failed creation leaves the instance with no texture at
    // all.
    ReleaseRenderTexture(instance);
    cTexture* texture = OV::Graphics::GetOrCreateRenderTexture(textures, instance, uint32_t(size), uint32_t(size),
                                                               kFormatArgb, OV::Graphics::kMatchSize |
                                                                                OV::Graphics::kMatchFormat);
    if (!texture)
        return false;
    mRenderTextures[instance] = texture;
    return true;
}

void cGameEditorSaveServices::ReleaseRenderTexture(uint32_t instance)
{
    const auto found = mRenderTextures.find(instance);
    if (found == mRenderTextures.end())
        return;
    found->second->DropUse();
    mRenderTextures.erase(found);
}

bool cGameEditorSaveServices::ReadTexturePixels(uint32_t texture, uint32_t& width, uint32_t& height,
                                                std::vector<uint8_t>& pixels)
{
    const auto found = mRenderTextures.find(texture);
    tz::graphics::Raster* raster = found == mRenderTextures.end() ? nullptr : found->second->GetRaster();
    if (!raster || (raster->format != kFormatArgb && raster->format != kFormatXrgb))
        return false;
    // A raster without width or height gives an empty buffer and is refused before the read. The
    // outputs are assigned only after the read has succeeded, so a failure leaves them unchanged.
    std::vector<uint32_t> words(size_t(raster->width) * raster->height);
    if (words.empty() || !raster->GetPixels(words.data(), 0))
        return false;
    width = raster->width;
    height = raster->height;
    // Each pixel as blue, green, red and alpha bytes; without alpha the pixel is opaque.
    pixels.resize(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
    {
        // The word 0x80FF4020 becomes the bytes 20 40 FF 80. In the format without alpha,
        // 0x00FF4020 first gets its top byte set and becomes 20 40 FF FF.
        const uint32_t argb = raster->format == kFormatXrgb ? words[i] | 0xFF000000u : words[i];
        pixels[i * 4 + 0] = uint8_t(argb);
        pixels[i * 4 + 1] = uint8_t(argb >> 8);
        pixels[i * 4 + 2] = uint8_t(argb >> 16);
        pixels[i * 4 + 3] = uint8_t(argb >> 24);
    }
    return true;
}

bool cGameEditorSaveServices::HasScreen()
{
    return HasLiveEditorScreen();
}

bool cGameEditorSaveServices::IsScreenEnabled()
{
    return IsLiveEditorScreenEnabled();
}

void cGameEditorSaveServices::SetScreenEnabled(bool on)
{
    SetLiveEditorScreenEnabled(on);
}

void cGameEditorSaveServices::ShowStatus(const std::u16string& text)
{
    ShowLiveEditorScreenStatus(text);
}

void cGameEditorSaveServices::OpenExportDialog()
{
    OpenLiveEditorScreenExportDialog();
}

void cGameEditorSaveServices::SetUndoButton(bool enabled)
{
    // The first argument picks the button: false is undo, true is redo.
    SetLiveEditorScreenHistoryButton(false, enabled);
}

void cGameEditorSaveServices::SetRedoButton(bool enabled)
{
    SetLiveEditorScreenHistoryButton(true, enabled);
}
