// The sprite bake's outputs: the four keys beside the model's, the properties naming them with
// the half-extent, and the mip chains of a captured view, read back through libsquish.
// Expected values by hand.
#include "bake/stages/sprites/SpriteOutputs.h"

#include "app/kernel/PropertyList.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <vector>

namespace {

using namespace BakeSprites;
using OV::Graphics::cImageLevel;
using OV::Graphics::cMipChain;

const Zo::ResourceKey kModel{0x0000BEEFu, 0x1A99B06Bu, 0x40625A11u};

TEST(SpriteOutputs, TheKeysAreTheModelsWithTheirLowSixteenBitsAndTheRasterType)
{
    const struct
    {
        int32_t mPass;
        bool mSide;
        uint32_t mGroup;
    } cases[] = {
        {0, false, 0x40622800u},
        {0, true, 0x40622801u},
        {1, false, 0x40622C00u},
        {1, true, 0x40622C01u},
    };
    for (const auto& c : cases) {
        const Zo::ResourceKey key = SpriteKey(kModel, kSpritePasses[c.mPass], c.mSide);
        EXPECT_EQ(key, (Zo::ResourceKey{0x0000BEEFu, 0x2F4E681Cu, c.mGroup})) << std::hex << key.mGroup;
    }
}

TEST(SpriteOutputs, TheListNamesTheTopViewsAndTheSideAtlasesFirstPassFirstWithTheHalfExtent)
{
    auto* owned = new cPropertyList;
    owned->AddRef();
    cPropertyList& list = *owned;
    WriteSpriteProperties(list, kModel, 3.0f);
    const struct
    {
        uint32_t mId;
        uint32_t mGroups[2];
    } arrays[] = {{0xD124FCE7u, {0x40622800u, 0x40622C00u}}, {0xD124FCE4u, {0x40622801u, 0x40622C01u}}};
    for (const auto& a : arrays) {
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        EXPECT_TRUE(cPropertyList::GetArrayKey(&list, a.mId, count, keys)) << std::hex << a.mId;
        EXPECT_EQ(count, 2u);
        if (count != 2)
            continue;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(keys[i], (Zo::ResourceKey{0x0000BEEFu, 0x2F4E681Cu, a.mGroups[i]})) << std::hex << a.mId;
    }
    float t = 0;
    EXPECT_TRUE(cPropertyList::GetFloat(&list, 0x04057881u, t));
    EXPECT_EQ(t, 3.0f);
    owned->Release();
}

TEST(SpriteOutputs, AViewsMipsAreCompressedByThePassesFormatOrKeptWithANegativeOne)
{
    // A 4 x 4 view of grey 0x80 at alpha 0x40: every level of its chain is that grey.
    cImageLevel* image = cImageLevel::Create(4, 4, 2);
    for (size_t i = 0; i < image->mPixels.size(); i += 4)
        image->mPixels[i] = image->mPixels[i + 1] = image->mPixels[i + 2] = 0x80, image->mPixels[i + 3] = 0x40;
    const struct
    {
        int32_t mFormat;
        int32_t mKind;
        int mSquish; // 0: not decoded
    } cases[] = {{6, 6, squish::kDxt5}, {4, 4, squish::kDxt1}, {-1, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.mFormat);
        cMipChain* holder = nullptr;
        ASSERT_TRUE(BuildSpriteMips(image, c.mFormat, 50, &holder));
        ASSERT_NE(holder, nullptr);
        ASSERT_EQ(holder->mLevels.size(), 3u);
        int32_t side = 4;
        for (cImageLevel* level : holder->mLevels) {
            EXPECT_EQ(level->mKind, c.mKind);
            EXPECT_EQ(level->mWidth, side);
            side /= 2;
        }
        uint8_t rgba[16 * 4] = {};
        if (c.mSquish) {
            squish::Decompress(rgba, holder->mLevels[0]->mPixels.data(), c.mSquish);
            EXPECT_NEAR(rgba[0], 0x80, 4);
            EXPECT_NEAR(rgba[5], 0x80, 4);
            // DXT5 keeps the alpha; DXT1 has none below opaque without its transparent colour.
            if (c.mKind == 6) {
                EXPECT_NEAR(rgba[3], 0x40, 2);
            }
        } else {
            EXPECT_EQ(holder->mLevels[2]->mPixels, (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x40}));
        }
        holder->Release();
    }
    // From its second level: the 2 x 2 and the 1 x 1, compressed; no fourth level to start at.
    cMipChain* fromSecond = nullptr;
    ASSERT_TRUE(BuildSpriteMips(image, 4, 50, &fromSecond, 1));
    ASSERT_EQ(fromSecond->mLevels.size(), 2u);
    EXPECT_EQ(fromSecond->mLevels[0]->mWidth, 2);
    EXPECT_EQ(fromSecond->mLevels[0]->mKind, 4);
    EXPECT_EQ(fromSecond->mLevels[1]->mWidth, 1);
    fromSecond->Release();
    cMipChain* past = reinterpret_cast<cMipChain*>(1);
    EXPECT_FALSE(BuildSpriteMips(image, 4, 50, &past, 3));
    EXPECT_EQ(past, nullptr);
    image->Release();
    cMipChain* none = reinterpret_cast<cMipChain*>(1);
    EXPECT_FALSE(BuildSpriteMips(nullptr, 6, 50, &none));
    EXPECT_EQ(none, nullptr);
}

} // namespace
