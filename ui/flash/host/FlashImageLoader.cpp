/*
 * Resolves image addresses to kit images and caches them by texture instance and group. LoadImage
 * parses the address into a key and passes it to Lookup, which answers from mEntries or has the
 * renderer wrap the game texture and appends an entry. Each entry owns one reference on its image
 * and one on its texture, given back by Clear or Prune. The source and renderer must be set before
 * a new texture can be made.
 */
#include "ui/flash/host/FlashImageLoader.h"

#include "ui/flash/host/FlashFileOpener.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>

cFlashImageLoader::~cFlashImageLoader() { Clear(); }

FlashKit::cKitImage* cFlashImageLoader::LoadImage(const char* url)
{
    if (!url)
        return nullptr;
    const std::u16string base = ConvertToString16FromString8(FlashBaseName(url));
    Zo::ResourceKey key{};
    if (!ResourceKeyFromString(key, base.c_str(), 0, 0))
        return nullptr;
    return Lookup(key.mInstance, key.mGroup, url, nullptr);
}

void cFlashImageLoader::Append(FlashKit::cKitTexture* texture, const char* name, FlashKit::cKitImage* image,
                               uint32_t instance, uint32_t group)
{
    cEntry entry;
    entry.mpTexture = texture;
    entry.mName = name ? name : "";
    if (entry.mName.size() > kNameCharacters)
        entry.mName.resize(kNameCharacters);
    entry.mpImage = image;
    entry.mInstance = instance;
    entry.mGroup = group;
    // The vector grows to twice its size, from 1.
    if (mEntries.size() == mEntries.capacity())
        mEntries.reserve(std::max<size_t>(1, mEntries.capacity() * 2));
    mEntries.push_back(std::move(entry));
}

FlashKit::cKitImage* cFlashImageLoader::Lookup(uint32_t instance, uint32_t group, const char* name,
                                               FlashKit::cKitImage* target)
{
    for (const cEntry& entry : mEntries)
    {
        if (entry.mInstance != instance || entry.mGroup != group)
            continue;
        if (!target)
        {
            entry.mpImage->AddRef();
            return entry.mpImage;
        }
        target->SetTexture(entry.mpTexture, entry.mpTexture->GetWidth(), entry.mpTexture->GetHeight());
        // The new entry needs its own references on texture and target; the second AddRef on the
        // target is the caller's.
        entry.mpTexture->AddRef();
        target->AddRef();
        // Append may move the vector and leave entry dangling, so the loop is left without
        // touching it again.
        Append(entry.mpTexture, name, target, instance, group);
        target->AddRef();
        return target;
    }
    cFlashGameTexture game;
    if (!mpSource || !mpRenderer || !mpSource->FindTexture(instance, group, game) || !game.mpDeviceTexture)
        return nullptr;
    FlashKit::cKitTexture* texture = mpRenderer->CreateTexture(game.mpDeviceTexture, game.mWidth, game.mHeight);
    if (!texture)
        return nullptr;
    FlashKit::cKitImage* image = target;
    if (image)
    {
        image->SetTexture(texture, game.mWidth, game.mHeight);
        image->AddRef();
    }
    else
    {
        image = new FlashKit::cKitImage(game.mWidth, game.mHeight);
        image->SetTexture(texture, game.mWidth, game.mHeight);
    }
    // The entry takes over the texture reference from CreateTexture and one on the image; the
    // AddRef after it is the caller's.
    Append(texture, name, image, instance, group);
    image->AddRef();
    return image;
}

void cFlashImageLoader::Clear()
{
    for (cEntry& entry : mEntries)
    {
        entry.mpImage->Release();
        entry.mpTexture->Release();
    }
    mEntries.clear();
}

void cFlashImageLoader::Prune(bool force)
{
    if (force)
        return;
    // 121 calls raise mCalls from 0 to 121, and the next one gets past this test and prunes.
    if (mCalls <= kPruneCadence)
    {
        ++mCalls;
        return;
    }
    mCalls = 0;
    // One reference is the entry's own, so a count above one means the image is held elsewhere
    // too.
    const auto held = [](const cEntry& entry) { return entry.mpImage->GetRefCount() > 1; };
    std::vector<cEntry> kept;
    for (cEntry& entry : mEntries)
    {
        if (held(entry))
        {
            kept.push_back(std::move(entry));
            continue;
        }
        entry.mpImage->Release();
        entry.mpTexture->Release();
    }
    mEntries = std::move(kept);
}
