/*
 * Checks the cache that turns image paths into reference-counted images around game textures. A
 * path is parsed into a group and an instance, the texture source is asked for them, and the
 * renderer wraps what it finds. The cache keeps a reference of its own, so an image outlives its
 * users until a prune drops it. Tests count source queries, renderer calls and entries to tell a
 * cache hit from new work.
 */
#include "ui/flash/host/FlashImageLoader.h"
#include "compat/flashkit/KitRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace FlashKit;

namespace {

class cTextures : public IFlashTextureSource
{
public:
    bool FindTexture(uint32_t instance, uint32_t group, cFlashGameTexture& out) override
    {
        // Noted before the search, so misses are counted as well as hits.
        mAsked.emplace_back(instance, group);
        const auto found = mTextures.find({instance, group});
        if (found == mTextures.end())
            return false;
        out = found->second;
        return true;
    }
    std::map<std::pair<uint32_t, uint32_t>, cFlashGameTexture> mTextures;
    std::vector<std::pair<uint32_t, uint32_t>> mAsked;
};

class FlashImageLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTextures.mTextures[{0x1234, 0xABCD}] = cFlashGameTexture{&mDeviceTexture, 64, 32};
        mTextures.mTextures[{0x5678, 0xABCD}] = cFlashGameTexture{&mDeviceTexture, 16, 16};
        mLoader.SetRenderer(&mRenderer);
    }
    int mDeviceTexture = 0;
    cTextures mTextures;
    cStockRenderer mRenderer;
    // Declared last and so destroyed first, while the source and the renderer it points to still
    // exist.
    cFlashImageLoader mLoader{&mTextures};
};

TEST_F(FlashImageLoaderTest, AnImageAskedTwiceIsWrappedOnce)
{
    cKitImage* first = mLoader.LoadImage("img://0x0000abcd!0x00001234.dds");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 64u);
    EXPECT_EQ(first->GetHeight(), 32u);
    ASSERT_NE(first->GetTexture(), nullptr);
    EXPECT_EQ(first->GetTexture()->GetDeviceTexture(), &mDeviceTexture);
    // Upper-case digits and no extension still name the same texture, so this must hit the cache.
    cKitImage* second = mLoader.LoadImage("img://0x0000ABCD!0x00001234");
    EXPECT_EQ(second, first);
    EXPECT_EQ(mRenderer.Calls(), std::vector<std::string>{"CreateTexture(64x32)"});
    EXPECT_EQ(mTextures.mAsked.size(), 1u);
    EXPECT_EQ(mLoader.EntryCount(), 1u);
    EXPECT_EQ(first->GetRefCount(), 3); // the cache's and ours twice
    first->Release();
    second->Release();
}

TEST_F(FlashImageLoaderTest, ATargetIsPointedAtTheCachedTexture)
{
    cKitImage* cached = mLoader.LoadImage("img://0x0000abcd!0x00001234.dds");
    ASSERT_NE(cached, nullptr);
    auto* target = new cKitImage;
    // The caller's image takes over the kit texture already made for 0x1234. It gets an entry of
    // its own, which makes two, but no second CreateTexture call.
    cKitImage* answer = mLoader.Lookup(0x1234, 0xABCD, "replaced", target);
    EXPECT_EQ(answer, target);
    EXPECT_EQ(target->GetTexture(), cached->GetTexture());
    EXPECT_EQ(target->GetWidth(), 64u);
    EXPECT_EQ(mLoader.EntryCount(), 2u);
    EXPECT_EQ(mRenderer.Calls().size(), 1u);
    // A target for a texture not yet cached is pointed at the new kit texture.
    auto* other = new cKitImage;
    EXPECT_EQ(mLoader.Lookup(0x5678, 0xABCD, "other", other), other);
    EXPECT_EQ(other->GetWidth(), 16u);
    EXPECT_EQ(mLoader.EntryCount(), 3u);
    // The answer and the target are one object holding two references of ours, one from new and
    // one from Lookup. The same goes for "other", hence its two releases.
    answer->Release();
    other->Release();
    target->Release();
    other->Release();
    cached->Release();
}

TEST_F(FlashImageLoaderTest, MissingTexturesAndRefusedWrapsGiveNoImage)
{
    EXPECT_EQ(mLoader.LoadImage("img://0x0000abcd!0x00009999.dds"), nullptr);
    EXPECT_EQ(mLoader.LoadImage(nullptr), nullptr);
    EXPECT_EQ(mLoader.LoadImage(""), nullptr);
    // The source does have this texture, so the null comes from the failed wrap. A failure leaves
    // no entry behind.
    mRenderer.FailNextTextures(1);
    EXPECT_EQ(mLoader.LoadImage("img://0x0000abcd!0x00001234.dds"), nullptr);
    EXPECT_EQ(mLoader.EntryCount(), 0u);
    mLoader.SetRenderer(nullptr);
    EXPECT_EQ(mLoader.LoadImage("img://0x0000abcd!0x00001234.dds"), nullptr);
}

TEST_F(FlashImageLoaderTest, PrunesRunOnEvery122ndCallAndKeepHeldImages)
{
    cKitImage* held = mLoader.LoadImage("img://0x0000abcd!0x00001234.dds");
    cKitImage* dropped = mLoader.LoadImage("img://0x0000abcd!0x00005678.dds");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(dropped, nullptr);
    dropped->Release(); // only the cache holds it now
    for (int32_t call = 1; call <= 121; ++call)
        mLoader.Prune(false);
    // A call with true neither prunes nor counts: both entries survive it, and the next call with
    // false is still the 122nd.
    mLoader.Prune(true);
    EXPECT_EQ(mLoader.EntryCount(), 2u);
    mLoader.Prune(false); // the 122nd
    EXPECT_EQ(mLoader.EntryCount(), 1u);
    // The hit adds a reference, so the image now needs two releases: one for this call and one for
    // the load at the top.
    EXPECT_EQ(mLoader.Lookup(0x1234, 0xABCD, "again", nullptr), held);
    held->Release();
    // The next prune is 122 calls later.
    held->Release();
    for (int32_t call = 1; call <= 121; ++call)
        mLoader.Prune(false);
    EXPECT_EQ(mLoader.EntryCount(), 1u);
    mLoader.Prune(false);
    EXPECT_EQ(mLoader.EntryCount(), 0u);
}

} // namespace
