#pragma once
// The image loader of the Flash movies: an image address names a game texture by its base
// name as resource-key text ("img://0x0000abcd!0x00001234.dds": group, "!", instance), and
// each game texture is made a kit texture once: the cache hands out the image it made, or
// points a target image at the cached texture. The cache is pruned every 122nd call: the
// images nobody but the cache holds go, the others stay in order. Main thread only.

#include "compat/flashkit/KitImage.h"

#include <cstdint>
#include <string>
#include <vector>

// A game texture as the image loader needs it.
struct cFlashGameTexture
{
    void* mpDeviceTexture = nullptr;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
};

// Where the game textures come from (the texture manager).
class IFlashTextureSource
{
public:
    // The texture of (instance, group), loaded now when it was not yet; false when none exists.
    virtual bool FindTexture(uint32_t instance, uint32_t group, cFlashGameTexture& out) = 0;

protected:
    ~IFlashTextureSource() = default;
};

class cFlashImageLoader final : public FlashKit::IImageLoader
{
public:
    static constexpr size_t kNameCharacters = 127;
    static constexpr uint32_t kPruneCadence = 120;

    explicit cFlashImageLoader(IFlashTextureSource* source = nullptr) : mpSource(source) {}
    ~cFlashImageLoader();
    cFlashImageLoader(const cFlashImageLoader&) = delete;
    cFlashImageLoader& operator=(const cFlashImageLoader&) = delete;

    void SetRenderer(FlashKit::IKitRenderer* renderer) { mpRenderer = renderer; }
    FlashKit::IKitRenderer* GetRenderer() const { return mpRenderer; }
    void SetTextureSource(IFlashTextureSource* source) { mpSource = source; }

    // The image of the address (one reference for the caller), or null.
    FlashKit::cKitImage* LoadImage(const char* url) override;
    // The image of the texture (instance, group): the target pointed at it when given, else
    // the cache's image; one reference for the caller; null when there is no such texture or
    // the renderer cannot wrap it.
    FlashKit::cKitImage* Lookup(uint32_t instance, uint32_t group, const char* name, FlashKit::cKitImage* target);
    // Releases every entry.
    void Clear();
    // Called once a frame (force false); force does nothing.
    void Prune(bool force);
    size_t EntryCount() const { return mEntries.size(); }

private:
    struct cEntry
    {
        FlashKit::cKitTexture* mpTexture = nullptr;
        std::string mName;
        FlashKit::cKitImage* mpImage = nullptr;
        uint32_t mInstance = 0;
        uint32_t mGroup = 0;
    };
    void Append(FlashKit::cKitTexture* texture, const char* name, FlashKit::cKitImage* image, uint32_t instance,
                uint32_t group);

    IFlashTextureSource* mpSource;
    FlashKit::IKitRenderer* mpRenderer = nullptr;
    std::vector<cEntry> mEntries;
    uint32_t mCalls = 0;
};
