#pragma once
// A texture manager for tests: hands out its one texture for every key, with a use for the
// caller, and records the keys asked for. It stands in the App's slot while it lives.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/ITextureManager.h"
#include "graphics/core/textures/Texture.h"

#include <vector>

struct TestTexture final : cTexture
{
    TestTexture() { mUseCount = 1; } // the manager's own use
    ~TestTexture() = default;
};

class FakeTextures final : public ITextureManager
{
public:
    FakeTextures() : mPrevious(GetTextureManager()) { SetTextureManager(static_cast<ITextureManager*>(this)); }
    ~FakeTextures() { SetTextureManager(mPrevious); }
    FakeTextures(const FakeTextures&) = delete;
    FakeTextures& operator=(const FakeTextures&) = delete;
    ITexture* GetTexture(Zo::ResourceKey key, uint32_t flags) override
    {
        mKeys.push_back(key);
        (void)flags;
        mTexture.AddUse();
        return &mTexture;
    }
    TestTexture mTexture;
    std::vector<Zo::ResourceKey> mKeys;

private:
    void* mPrevious;
};
